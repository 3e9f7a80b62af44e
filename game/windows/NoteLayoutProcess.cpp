#include "windows/NoteLayoutProcess.h"

#include "ReadFile.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace brindlex::notices {

namespace {

// The largest message the process sends: a name that the note gives, at
// most 4 MiB read as UTF-16, with room.
constexpr qsizetype kLargestMessage = 16 * 1024 * 1024;

// The processes killed whose end the system has not told yet: each goes once
// it has, or, at the application's end, once it has been waited for (a
// killed process ends within milliseconds).
class KilledProcesses : public QObject
{
public:
    static void take(QProcess* process)
    {
        static QPointer<KilledProcesses> killed;
        if (!killed)
            killed = new KilledProcesses(QCoreApplication::instance());
        process->setParent(killed);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }

    ~KilledProcesses() override
    {
        for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
            process->waitForFinished(1000);
    }

private:
    using QObject::QObject;
};

QSize sizeOf(const QVariant& picture)
{
    if (picture.typeId() == QMetaType::QPixmap)
        return picture.value<QPixmap>().size();
    return picture.value<QImage>().size();
}

} // namespace

QSize noteViewSize(const QTextEdit& view)
{
    const QRect contents = view.contentsRect();
    return {std::max(1, contents.width() - view.verticalScrollBar()->sizeHint().width()),
            std::max(1, contents.height())};
}

NoteLayoutProcess::NoteLayoutProcess(NoteDocument::Resources resources, QObject* parent)
    : QObject(parent)
    , m_resources(std::move(resources))
    , m_process(new QProcess(this))
    , m_stepWait(new QTimer(this))
    , m_stepDeadline(new QTimer(this))
{
    m_stepWait->setSingleShot(true);
    m_stepWait->setInterval(kNoteStepWaitMs);
    connect(m_stepWait, &QTimer::timeout, this, &NoteLayoutProcess::fail);
    m_stepDeadline->setSingleShot(true);
    m_stepDeadline->setInterval(kNoteStepDeadlineMs);
    connect(m_stepDeadline, &QTimer::timeout, this, &NoteLayoutProcess::fail);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &NoteLayoutProcess::received);
    connect(m_process, &QProcess::finished, this, &NoteLayoutProcess::fail);
    connect(m_process, &QProcess::errorOccurred, this, &NoteLayoutProcess::fail);
}

NoteLayoutProcess::~NoteLayoutProcess()
{
    // Killed, and reaped once the system says it has ended: the main thread
    // does not wait for it.
    m_process->disconnect(this);
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    KilledProcesses::take(m_process);
}

void NoteLayoutProcess::start(const QString& html, const QUrl& base, const QFont& font, QSize view)
{
    m_base = base;
    m_askedWidth = view.width();
    // Its UTF-8, half the bytes of its UTF-16.
    begin(noteMessage(NoteMessage::Note, html.toUtf8(), font, view.width(), view.height()));
}

void NoteLayoutProcess::startText(const QString& text, const QFont& font, int boldLength, QSize view)
{
    m_plain = true;
    m_askedWidth = view.width();
    begin(noteMessage(NoteMessage::Text, text.toUtf8(), font, boldLength, view.width(), view.height()));
}

void NoteLayoutProcess::begin(const QByteArray& message)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlexNote"),
                     {QString::number(::getpid())});
    step(message);
}

void NoteLayoutProcess::layOut(QSize view)
{
    if (m_failed || view.width() == m_askedWidth)
        return;
    m_askedWidth = view.width();
    if (m_stepping) {
        m_next = view;
        return;
    }
    step(noteMessage(NoteMessage::Width, view.width(), view.height()));
}

void NoteLayoutProcess::step(const QByteArray& message)
{
    // A process that could not start has failed already.
    if (m_failed)
        return;
    m_stepping = true;
    m_stepWait->start();
    m_stepDeadline->start();
    send(message);
}

void NoteLayoutProcess::send(const QByteArray& message)
{
    if (!m_failed)
        m_process->write(message);
}

void NoteLayoutProcess::received()
{
    m_buffer += m_process->readAllStandardOutput();
    // It has not gone silent; its deadline stays.
    if (m_stepping)
        m_stepWait->start();
    while (!m_failed) {
        const std::optional<qsizetype> length = noteMessageLength(m_buffer);
        if (!length)
            return;
        if (*length <= 0 || *length > kLargestMessage) {
            fail();
            return;
        }
        if (m_buffer.size() < kNoteMessageHead + *length)
            return;
        const QByteArray message = m_buffer.mid(kNoteMessageHead, *length);
        m_buffer.remove(0, kNoteMessageHead + *length);
        if (!answer(message))
            fail();
    }
}

bool NoteLayoutProcess::answer(const QByteArray& message)
{
    QUrl name;
    qint64 processorMs = 0;
    int width = 0;
    const NoteMessage kind = noteMessageKind(message);
    switch (kind) {
    case NoteMessage::SheetAsked:
    case NoteMessage::PictureAsked: {
        // Each name once: a reading of the note asks each name once, and an
        // answer given again would cost the main thread and its memory anew.
        // A text asks for nothing.
        if (!m_stepping || m_plain || !readNoteFields(message, name) || m_asked.contains({int(kind), name}))
            return false;
        m_asked.insert({int(kind), name});
        // As the note's document resolves it, against its base.
        name = m_base.resolved(name);
        if (kind == NoteMessage::SheetAsked) {
            const QByteArray sheet = m_resources(QTextDocument::StyleSheetResource, name).toByteArray();
            // What a note's sheets may hold together, whatever names lead
            // to them.
            m_sheetBytes += sheet.size();
            if (m_sheetBytes > common::kMaxNoticeBytes)
                return false;
            m_sheets.insert(name, sheet);
            send(noteMessage(NoteMessage::Sheet, sheet));
        } else {
            QSize size = sizeOf(m_resources(QTextDocument::ImageResource, name));
            if (size.isEmpty())
                size = QSize(1, 1);
            m_pictures.insert(name, size);
            send(noteMessage(NoteMessage::Picture, size));
        }
        return true;
    }
    case NoteMessage::Read:
        // What the showing then tells is what counts.
        return readNoteFields(message, processorMs);
    case NoteMessage::LaidOut:
        if (!m_stepping || !readNoteFields(message, width, processorMs) || processorMs > kNoteLayoutBoundMs)
            return false;
        m_stepping = false;
        m_stepWait->stop();
        m_stepDeadline->stop();
        m_fitWidth = width;
        if (m_next)
            step(noteMessage(NoteMessage::Width, m_next->width(), m_next->height()));
        m_next.reset();
        emit laidOut(width);
        return true;
    default:
        return false;
    }
}

void NoteLayoutProcess::fail()
{
    if (std::exchange(m_failed, true))
        return;
    m_stepping = false;
    m_next.reset();
    m_stepWait->stop();
    m_stepDeadline->stop();
    m_process->kill();
    emit failed();
}

} // namespace brindlex::notices
