#include "windows/NoteLayoutProcess.h"

#include "ReadFile.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <time.h>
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

// The calling thread's processor time, in nanoseconds.
qint64 threadProcessorNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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
    connect(m_process, &QProcess::finished, this, &NoteLayoutProcess::fail);
    connect(m_process, &QProcess::errorOccurred, this, &NoteLayoutProcess::fail);
}

NoteLayoutProcess::~NoteLayoutProcess()
{
    // The channel is watched no more before it closes.
    delete std::exchange(m_readable, nullptr);
    delete std::exchange(m_writable, nullptr);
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
    // The process's input and output are the one end of a socket pair, the
    // game's the other, read and written here as the bytes come and go:
    // each question and its answer then cost the main thread a read and a
    // write, where QProcess's own channels woke its event loop thrice.
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        fail();
        return;
    }
    m_channel = common::FileDescriptor(ends[0]);
    const common::FileDescriptor child(ends[1]);
    ::fcntl(m_channel.get(), F_SETFL, ::fcntl(m_channel.get(), F_GETFL) | O_NONBLOCK);
    m_readable = new QSocketNotifier(m_channel.get(), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &NoteLayoutProcess::received);
    m_writable = new QSocketNotifier(m_channel.get(), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &NoteLayoutProcess::flush);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // In the child, between its fork and its program: only what may be
    // called there.
    m_process->setChildProcessModifier([fd = child.get()] {
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
    });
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
    if (m_failed)
        return;
    if (m_outgoing.isEmpty())
        m_outgoing = message;
    else
        m_outgoing += message;
    flush();
}

void NoteLayoutProcess::flush()
{
    while (!m_failed && m_sent < m_outgoing.size()) {
        const ssize_t put = ::send(m_channel.get(), m_outgoing.constData() + m_sent, size_t(m_outgoing.size() - m_sent),
                                   MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (put <= 0) {
            // The process no longer reads.
            fail();
            return;
        }
        m_sent += put;
    }
    // What went is let go once all has gone: a note of megabytes goes in
    // pieces of what the channel holds.
    if (m_sent == m_outgoing.size()) {
        m_outgoing.clear();
        m_sent = 0;
    }
    if (m_writable != nullptr)
        m_writable->setEnabled(!m_failed && !m_outgoing.isEmpty());
}

bool NoteLayoutProcess::readChannel()
{
    // One read a time: what remains wakes the event loop again.
    std::array<char, 64 * 1024> chunk;
    ssize_t got = -1;
    do
        got = ::read(m_channel.get(), chunk.data(), chunk.size());
    while (got < 0 && errno == EINTR);
    if (got > 0)
        m_buffer.append(chunk.data(), got);
    // Its end, or a channel that cannot be read: nothing more comes.
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

void NoteLayoutProcess::received()
{
    // The main thread's time on a question counts from where its clock stood
    // as the answer before it went, when that answer was the last thing the
    // process was told (the event loop's passing of the two), else from the
    // question's arrival.
    qint64 from = m_answeredAtNs ? *m_answeredAtNs : threadProcessorNs();
    if (!readChannel()) {
        fail();
        return;
    }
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
        const NoteMessage kind = noteMessageKind(message);
        if (!answer(message)) {
            fail();
            return;
        }
        const qint64 now = threadProcessorNs();
        if (kind == NoteMessage::SheetAsked || kind == NoteMessage::PictureAsked) {
            m_answersNs += now - from;
            // Past their budget, whatever the number of names that led there.
            if (m_answersNs > qint64(kNoteAnswersBudgetMs) * 1'000'000) {
                fail();
                return;
            }
            m_answeredAtNs = now;
        } else {
            m_answeredAtNs.reset();
        }
        from = now;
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
            // A sheet not given is empty to the reading.
            if (!sheet.isEmpty())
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
    if (m_readable != nullptr)
        m_readable->setEnabled(false);
    if (m_writable != nullptr)
        m_writable->setEnabled(false);
    m_outgoing.clear();
    m_sent = 0;
    m_stepping = false;
    m_next.reset();
    m_stepWait->stop();
    m_stepDeadline->stop();
    m_process->kill();
    emit failed();
}

} // namespace brindlex::notices
