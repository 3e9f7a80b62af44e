#include "platform/SingleInstance.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "ReadFile.h"
#include "SaveFile.h"
#include "platform/Timings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <memory>

namespace platform {

namespace {

using common::FileDescriptor;

const QByteArray kRequest(kForwardRequest);
const QByteArray kAnswer(kForwardAnswer);
const QByteArray kClosing(kClosingAnswer);

// The longest socket path the system takes (the terminating NUL excluded).
constexpr qsizetype kMaxSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

// The channel file holds one path.
constexpr qint64 kMaxChannelFileBytes = 4096;

// Set once the program's close has begun: the channel then answers
// kClosingAnswer.
std::atomic<bool> g_closing { false };

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool entryStat(const QString& path, struct stat& st)
{
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

// A folder itself (not a link), the user's, that nobody else can read,
// write or enter: where a socket may be listened on and trusted.
bool isPrivateFolder(const QString& folder)
{
    struct stat st {};
    return QFileInfo(folder).isAbsolute() && entryStat(folder, st) && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A folder of the user's in which nobody else can add, remove or rename an
// entry: where a file naming the channel may be trusted.
bool isClosedToOthers(const QString& folder)
{
    struct stat st {};
    return ::stat(nativePath(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 022) == 0;
}

// A socket of the user's, in a private folder, at a path the system takes.
bool isTrustedSocket(const QString& path)
{
    struct stat st {};
    return nativePath(path).size() <= kMaxSocketPath && entryStat(path, st) && S_ISSOCK(st.st_mode)
        && st.st_uid == ::geteuid() && isPrivateFolder(QFileInfo(path).absolutePath());
}

// The user's runtime folders, each only when it is private: the
// environment's, then /run/user/<uid>, which a start whose environment
// lacks the variable still finds.
QStringList runtimeFolders()
{
    QStringList folders;
    const QString candidates[] = { qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                   QStringLiteral("/run/user/") + QString::number(::geteuid()) };
    for (const QString& folder : candidates) {
        if (!folder.isEmpty() && !folders.contains(folder) && isPrivateFolder(folder))
            folders << folder;
    }
    return folders;
}

// The channel's name in a runtime folder: one per program and preferences
// folder.
QString runtimeSocketName(const QString& programName, const QString& prefsFolder)
{
    const QByteArray key = QCryptographicHash::hash(nativePath(QFileInfo(prefsFolder).canonicalFilePath()),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    return programName + QLatin1Char('-') + QString::fromLatin1(key) + QStringLiteral(".socket");
}

// The socket that the channel file names, when the file can be trusted (the
// user's, in a folder and with modes that nobody else can write, read
// without following a link or waiting) and the socket too.
QString namedSocket(const QString& channelFile, const QString& prefsFolder)
{
    struct stat st {};
    if (!isClosedToOthers(prefsFolder) || !entryStat(channelFile, st) || !S_ISREG(st.st_mode)
        || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return QString();
    std::optional<QByteArray> line = common::readRegularFile(channelFile, kMaxChannelFileBytes,
                                                             common::FileLinks::Refuse);
    if (!line || !line->endsWith('\n'))
        return QString();
    line->chop(1);
    if (line->isEmpty() || line->contains('\n') || line->contains('\0'))
        return QString();
    const QString path = QFile::decodeName(*line);
    return isTrustedSocket(path) ? path : QString();
}

// The sockets a start tries, in order: the one the channel file names, then
// the runtime folders' own.
QStringList socketsToAsk(const QString& programName, const QString& prefsFolder, const QString& channelFile)
{
    QStringList paths;
    if (const QString named = namedSocket(channelFile, prefsFolder); !named.isEmpty())
        paths << named;
    for (const QString& runtime : runtimeFolders()) {
        const QString path = common::EntryFolder(runtime).filePath(runtimeSocketName(programName, prefsFolder));
        if (!paths.contains(path) && isTrustedSocket(path))
            paths << path;
    }
    return paths;
}

// Whether the process at the other end of a connected local socket is the
// user's.
bool peerIsUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Whether the start at the other end of a connection still waits for the
// answer: a start that gave up has closed its end, which reads as the end
// of the stream right after its request.
bool peerStillWaits(qintptr descriptor)
{
    char next = 0;
    const ssize_t peeked = ::recv(int(descriptor), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// The window a later start brings forward: the open modal box, else the main
// window, restored when minimized. Where the window manager refuses to
// activate it, it is marked as needing attention (the mark goes when it is
// activated).
void bringForward()
{
    QMainWindow* mainWindow = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible()) {
            mainWindow = window;
            break;
        }
    }
    if (mainWindow && mainWindow->isMinimized())
        mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = mainWindow;
    if (!target)
        return;
    if (target->isMinimized())
        target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->raise();
    target->activateWindow();
    QApplication::alert(target);
}

void drop(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

// One connection to the channel: the fixed request, from the user's
// process, read within the bound, is answered, and brings the window
// forward unless the program is closing; anything else is dropped, and so is
// a request whose start no longer waits.
void serveConnection(QLocalSocket* socket, const QString& programName)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsUser(socket->socketDescriptor())) {
        drop(socket);
        return;
    }
    QTimer::singleShot(timings::kChannelIdleMs, socket, [socket] { drop(socket); });
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received, programName] {
        received->append(socket->read(kRequest.size() + 1 - received->size()));
        if (*received == kRequest) {
            if (socket->bytesAvailable() > 0 || !peerStillWaits(socket->socketDescriptor())) {
                drop(socket);
                return;
            }
            if (g_closing) {
                socket->write(kClosing);
            } else {
                QMetaObject::invokeMethod(QCoreApplication::instance(), [programName] {
                    bringForward();
                    qInfo("%s: brought forward by another start", qPrintable(programName));
                }, Qt::QueuedConnection);
                socket->write(kAnswer);
            }
            socket->disconnectFromServer();
        } else if (!kRequest.startsWith(*received)) {
            drop(socket);
        }
    });
}

// The channel's thread: listens at path and answers until the thread is
// asked to quit. It runs while this process holds the lock, so a socket
// left at path by a killed run is ours to remove. Qt's server stops
// listening, without a signal, when an accept fails (out of descriptors):
// it listens again after each connection and every kChannelRelistenMs, and
// keeps few connections open.
void serveChannel(const QString& path, const QString& programName, std::promise<bool>& listening)
{
    QLocalServer server;
    const auto listen = [&server, &path] {
        if (server.isListening())
            return;
        QLocalServer::removeServer(path);
        server.listen(path);
    };
    listen();
    listening.set_value(server.isListening());
    std::deque<QPointer<QLocalSocket>> open;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            serveConnection(socket, programName);
            open.emplace_back(socket);
        }
        std::erase_if(open, [](const QPointer<QLocalSocket>& socket) { return socket.isNull(); });
        while (open.size() > std::size_t(timings::kChannelMaxConnections)) {
            if (QLocalSocket* oldest = open.front())
                drop(oldest);
            open.pop_front();
        }
        listen();
    });
    QTimer relisten;
    QObject::connect(&relisten, &QTimer::timeout, &server, listen);
    relisten.start(timings::kChannelRelistenMs);
    QEventLoop loop;
    loop.exec();
}

enum class Reply { None, Forwarded, Closing };

// Asks the program listening at path to come forward, before the deadline.
// Only a process of the user is asked.
Reply askToComeForward(const QString& path, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remainingMs(deadline)) || !peerIsUser(socket.socketDescriptor()))
        return Reply::None;
    socket.write(kRequest);
    QByteArray reply;
    for (;;) {
        reply.append(socket.read(kClosing.size() - reply.size()));
        if (reply == kAnswer)
            return Reply::Forwarded;
        if (reply == kClosing)
            return Reply::Closing;
        if (!kAnswer.startsWith(reply) && !kClosing.startsWith(reply))
            return Reply::None;
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline))) {
            reply.append(socket.read(kClosing.size() - reply.size()));
            return reply == kAnswer ? Reply::Forwarded : reply == kClosing ? Reply::Closing : Reply::None;
        }
    }
}

// What one look at the lock's place found.
enum class LockState {
    Held,        // this process holds the lock
    HeldByOther, // a live process of the user holds it
    Again,       // the place changed, or was cleared: look again at once
    Busy,        // another start is taking it over: look again in a step
    Unguarded,   // it cannot be locked or taken over
};

struct LockLook
{
    LockState state;
    std::unique_ptr<FileDescriptor> fd = {};
    QString why = {};
};

QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A lock file opened: locked, if no live process holds it, and checked to
// be still the file at the path, so that two starts never lock two files.
LockLook lockOpened(std::unique_ptr<FileDescriptor> fd, const QString& lockPath)
{
    struct stat opened {};
    if (::fstat(fd->get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
        return { LockState::Again };
    int result = 0;
    do
        result = ::flock(fd->get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    const int lockError = errno;
    struct stat atPath {};
    if (!entryStat(lockPath, atPath) || !sameFile(atPath, opened))
        return { LockState::Again };
    if (result == 0)
        return { LockState::Held, std::move(fd) };
    if (lockError == EWOULDBLOCK)
        return { LockState::HeldByOther };
    errno = lockError;
    return { LockState::Unguarded, {}, QStringLiteral("cannot be locked: ") + errorText() };
}

// What lies at the lock's place and cannot be a live program's lock of the
// user (a file of another user, or one the user cannot open, a link, a FIFO,
// a folder) is removed, while the folder is locked against another start
// doing the same at once, so that no start removes the lock that another
// has just made. The next look makes a new lock. A folder that is not empty
// is never removed.
LockLook takeOver(const QString& folder, const QString& lockPath, const struct stat& seen)
{
    const common::FolderLock guard(folder, common::FolderLock::Kind::ExclusiveIfFree);
    if (!guard.held())
        return { LockState::Busy };
    struct stat now {};
    if (!entryStat(lockPath, now))
        return errno == ENOENT ? LockLook { LockState::Again }
                               : LockLook { LockState::Unguarded, {}, errorText() };
    if (!sameFile(now, seen) || (now.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
        return { LockState::Again };
    const QByteArray native = nativePath(lockPath);
    if ((S_ISDIR(now.st_mode) ? ::rmdir(native.constData()) : ::unlink(native.constData())) != 0)
        return { LockState::Unguarded, {}, QStringLiteral("cannot be replaced: ") + errorText() };
    return { LockState::Again };
}

// One look at the lock's place. The path is opened only without following
// a link or waiting, and only once lstat has shown a regular file of the
// user (or nothing, when it is made).
LockLook lookAtLock(const QString& folder, const QString& lockPath)
{
    const QByteArray native = nativePath(lockPath);
    constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    struct stat seen {};
    if (::lstat(native.constData(), &seen) != 0) {
        if (errno != ENOENT)
            return { LockState::Unguarded, {}, errorText() };
        const int fd = ::open(native.constData(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return errno == EEXIST ? LockLook { LockState::Again }
                                   : LockLook { LockState::Unguarded, {}, QStringLiteral("cannot be made: ") + errorText() };
        return lockOpened(std::make_unique<FileDescriptor>(fd), lockPath);
    }
    if (S_ISREG(seen.st_mode) && seen.st_uid == ::geteuid()) {
        const int fd = ::open(native.constData(), kOpenFlags);
        if (fd >= 0)
            return lockOpened(std::make_unique<FileDescriptor>(fd), lockPath);
        if (errno == ENOENT || errno == ELOOP)
            return { LockState::Again };
        // Only a file that its modes keep the user from opening is one that
        // no program of the user can hold.
        if (errno != EACCES && errno != EPERM)
            return { LockState::Unguarded, {}, QStringLiteral("cannot be opened: ") + errorText() };
    }
    return takeOver(folder, lockPath, seen);
}

// The lock's content, for the reader only: the process, the program and
// the machine. Nothing decides by it.
void writeLockInfo(int fd, const QString& programName)
{
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' + programName.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, info.constData(), size_t(info.size()), 0) == info.size())
        ::fchmod(fd, 0600);
}

// Where this program's channel goes: a runtime folder, else a private folder
// of its own made in the temporary folder (madeFolder).
QString chooseChannelSocket(const QString& programName, const QString& prefsFolder, QString& madeFolder)
{
    for (const QString& runtime : runtimeFolders()) {
        const QString path = common::EntryFolder(runtime).filePath(runtimeSocketName(programName, prefsFolder));
        if (nativePath(path).size() <= kMaxSocketPath)
            return path;
    }
    QByteArray pattern = nativePath(QDir::tempPath() + QLatin1Char('/') + programName + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return QString();
    const QString made = QFile::decodeName(pattern);
    const QString path = common::EntryFolder(made).filePath(programName + QStringLiteral(".socket"));
    if (!isPrivateFolder(made) || nativePath(path).size() > kMaxSocketPath) {
        ::rmdir(pattern.constData());
        return QString();
    }
    madeFolder = made;
    return path;
}

// What a killed run left of its channel, which the lock's holder removes:
// the socket that its channel file names, and the folder it made for it.
void removeLeftChannel(const QString& programName, const QString& prefsFolder, const QString& channelFile)
{
    const QString socket = namedSocket(channelFile, prefsFolder);
    if (socket.isEmpty())
        return;
    ::unlink(nativePath(socket).constData());
    const QFileInfo folder(QFileInfo(socket).absolutePath());
    if (folder.fileName().startsWith(programName + QLatin1Char('-'))
        && QFileInfo(folder.absolutePath()).canonicalFilePath() == QFileInfo(QDir::tempPath()).canonicalFilePath())
        ::rmdir(nativePath(folder.absoluteFilePath()).constData());
}

// Names the channel's socket in the channel file beside the lock, where
// nobody else can write: a link or an empty folder at its place is removed
// first, so nothing is written through it.
void writeChannelFile(const QString& channelFile, const QString& prefsFolder, const QString& socket)
{
    if (!isClosedToOthers(prefsFolder))
        return;
    struct stat st {};
    if (entryStat(channelFile, st) && !S_ISREG(st.st_mode)) {
        const QByteArray native = nativePath(channelFile);
        if ((S_ISDIR(st.st_mode) ? ::rmdir(native.constData()) : ::unlink(native.constData())) != 0)
            return;
    }
    if (common::saveFileAtomically(channelFile, nativePath(socket) + '\n'))
        ::chmod(nativePath(channelFile).constData(), 0600);
}

} // namespace

SingleInstance::SingleInstance(QString programName)
    : m_name(std::move(programName))
{
}

SingleInstance::~SingleInstance()
{
    if (m_channel) {
        m_channel->quit();
        m_channel->wait();
        m_channel.reset();
    }
    if (!m_channelFile.isEmpty())
        ::unlink(nativePath(m_channelFile).constData());
    if (!m_madeFolder.isEmpty())
        ::rmdir(nativePath(m_madeFolder).constData());
    if (m_lock) {
        // Removed while still held, and only when it is still ours.
        struct stat held {};
        struct stat atPath {};
        if (::fstat(m_lock->get(), &held) == 0 && entryStat(m_lockPath, atPath) && sameFile(held, atPath))
            ::unlink(nativePath(m_lockPath).constData());
        m_lock.reset();
    }
}

void SingleInstance::announceClosing()
{
    g_closing = true;
}

SingleInstance::Start SingleInstance::start(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Start::Run;
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    const common::EntryFolder entries(folderPath);
    const QString lockPath = entries.filePath(m_name + QStringLiteral(".lock"));
    const QString channelFile = entries.filePath(m_name + QStringLiteral(".channel"));
    QDeadlineTimer deadline(timings::kForwardAnswerMs);
    bool closingHeard = false;
    for (;;) {
        LockLook look = lookAtLock(folderPath, lockPath);
        switch (look.state) {
        case LockState::Held:
            m_lock = std::move(look.fd);
            m_lockPath = lockPath;
            writeLockInfo(m_lock->get(), m_name);
            g_closing = false;
            openChannel(folderPath, channelFile);
            return Start::Run;
        case LockState::Unguarded:
            qWarning("%s: %s %s; running without the check for another running %s.", qPrintable(m_name),
                     qPrintable(QDir::toNativeSeparators(lockPath)), qPrintable(look.why), qPrintable(m_name));
            return Start::Run;
        case LockState::Again:
        case LockState::Busy:
            if (deadline.hasExpired()) {
                qWarning("%s: %s could not be taken over in time; running without the check for another running %s.",
                         qPrintable(m_name), qPrintable(QDir::toNativeSeparators(lockPath)), qPrintable(m_name));
                return Start::Run;
            }
            if (look.state == LockState::Again)
                continue;
            break;
        case LockState::HeldByOther:
            if (!closingHeard) {
                for (const QString& socket : socketsToAsk(m_name, folderPath, channelFile)) {
                    const Reply reply = askToComeForward(socket, deadline);
                    if (reply == Reply::Forwarded)
                        return Start::Forwarded;
                    if (reply == Reply::Closing) {
                        // It ends within its close's bounds, then this
                        // start runs.
                        closingHeard = true;
                        deadline = QDeadlineTimer(timings::kClosingWaitMs);
                        qInfo("%s is closing; this start runs once it has ended.", qPrintable(m_name));
                        break;
                    }
                }
            }
            if (deadline.hasExpired())
                return Start::NoAnswer;
            break;
        }
        QThread::msleep(timings::kForwardStepMs);
    }
}

int SingleInstance::exitStatus(Start result) const
{
    if (result != Start::NoAnswer)
        return 0;
    qWarning("%s is already running but did not answer; nothing was started.", qPrintable(m_name));
    return 1;
}

void SingleInstance::openChannel(const QString& folderPath, const QString& channelFile)
{
    removeLeftChannel(m_name, folderPath, channelFile);
    ::unlink(nativePath(channelFile).constData());
    QString madeFolder;
    const QString socket = chooseChannelSocket(m_name, folderPath, madeFolder);
    m_madeFolder = madeFolder;
    if (socket.isEmpty())
        return;
    auto listening = std::make_shared<std::promise<bool>>();
    std::future<bool> listens = listening->get_future();
    m_channel.reset(QThread::create([socket, name = m_name, listening] { serveChannel(socket, name, *listening); }));
    m_channel->start();
    if (!listens.get())
        return;
    m_channelFile = channelFile;
    writeChannelFile(channelFile, folderPath, socket);
    // From the quit on, a later start hears that this program is closing
    // and waits for it to end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { announceClosing(); });
}

} // namespace platform
