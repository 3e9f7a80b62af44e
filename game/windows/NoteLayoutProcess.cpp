#include "windows/NoteLayoutProcess.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTimer>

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

NoteLayoutProcess::NoteLayoutProcess(NoteDocument::Resources resources, QObject* parent)
    : QObject(parent)
    , m_resources(std::move(resources))
    , m_process(new QProcess(this))
    , m_stepWait(new QTimer(this))
{
    m_stepWait->setSingleShot(true);
    m_stepWait->setInterval(kNoteStepWaitMs);
    connect(m_stepWait, &QTimer::timeout, this, &NoteLayoutProcess::fail);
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

void NoteLayoutProcess::start(const QString& html, const QUrl& base, const QFont& font, int width)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_base = base;
    m_stepping = true;
    m_stepWait->start();
    m_process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlexNote"),
                     {QString::number(::getpid())});
    // Its UTF-8, half the bytes of its UTF-16.
    send(noteMessage(NoteMessage::Note, html.toUtf8(), font, width));
}

void NoteLayoutProcess::layOut(int width)
{
    if (m_failed)
        return;
    if (m_stepping) {
        m_nextWidth = width;
        return;
    }
    m_stepping = true;
    m_stepWait->start();
    send(noteMessage(NoteMessage::Width, width));
}

void NoteLayoutProcess::send(const QByteArray& message)
{
    if (!m_failed)
        m_process->write(message);
}

void NoteLayoutProcess::received()
{
    m_buffer += m_process->readAllStandardOutput();
    // It has not gone silent.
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
    switch (noteMessageKind(message)) {
    case NoteMessage::SheetAsked: {
        if (!readNoteFields(message, name))
            return false;
        // As the note's document resolves it, against its base.
        name = m_base.resolved(name);
        const QByteArray sheet = m_resources(QTextDocument::StyleSheetResource, name).toByteArray();
        m_sheets.insert(name, sheet);
        send(noteMessage(NoteMessage::Sheet, sheet));
        return true;
    }
    case NoteMessage::PictureAsked: {
        if (!readNoteFields(message, name))
            return false;
        name = m_base.resolved(name);
        QSize size = sizeOf(m_resources(QTextDocument::ImageResource, name));
        if (size.isEmpty())
            size = QSize(1, 1);
        m_pictures.insert(name, size);
        send(noteMessage(NoteMessage::Picture, size));
        return true;
    }
    case NoteMessage::Read:
        // What the layout then tells is what counts.
        return readNoteFields(message, processorMs);
    case NoteMessage::LaidOut:
        if (!m_stepping || !readNoteFields(message, width, processorMs))
            return false;
        m_stepping = false;
        m_stepWait->stop();
        if (m_nextWidth)
            layOut(*std::exchange(m_nextWidth, std::nullopt));
        emit laidOut(width, processorMs);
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
    m_nextWidth.reset();
    m_stepWait->stop();
    m_process->kill();
    emit failed();
}

} // namespace brindlex::notices
