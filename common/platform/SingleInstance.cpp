#include "platform/SingleInstance.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "ReadFile.h"
#include "platform/Timings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPointer>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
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

// How many connections the channel's listening socket queues.
constexpr int kListenBacklog = 50;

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

QString errorText(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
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

sockaddr_un socketAddress(const QByteArray& native)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(std::min<qsizetype>(native.size(), kMaxSocketPath)));
    return address;
}

// Whether a program listens on the socket at path: only a connect that is
// refused shows that nothing does (a full queue is a live listener).
enum class Listener { None, Live, Unknown };
Listener listenerAt(const QString& path)
{
    const QByteArray native = nativePath(path);
    if (native.size() > kMaxSocketPath)
        return Listener::Unknown;
    const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return Listener::Unknown;
    const sockaddr_un address = socketAddress(native);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Listener::Live;
    if (errno == ECONNREFUSED)
        return Listener::None;
    return errno == EAGAIN || errno == EINPROGRESS ? Listener::Live : Listener::Unknown;
}

// Removes the socket at path when it is the user's and nothing listens on
// it; true when nothing lies at path afterwards.
bool removeDeadSocket(const QString& path)
{
    struct stat st {};
    if (!entryStat(path, st))
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid() || listenerAt(path) != Listener::None)
        return false;
    return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT;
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

// The temporary folders where a channel's own folder may be made: the
// environment's, then /tmp.
QStringList temporaryFolders()
{
    // Qt gives no path for a temporary folder that does not exist.
    QStringList folders;
    if (const QString temp = QDir::tempPath(); QFileInfo(temp).isAbsolute() && temp != QLatin1String("/tmp"))
        folders << temp;
    return folders << QStringLiteral("/tmp");
}

// Whether folder is one that a run of the program made for its channel: a
// folder named "<program>-XXXXXX" in a temporary folder.
bool isMadeChannelFolder(const QString& programName, const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.fileName().startsWith(programName + QLatin1Char('-')))
        return false;
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    for (const QString& temp : temporaryFolders()) {
        if (!parent.isEmpty() && parent == QFileInfo(temp).canonicalFilePath())
            return true;
    }
    return false;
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
    Held,          // this process holds the lock
    HeldByOther,   // a live process of the user holds it
    HeldByAnother, // a live process holds it, and the file is another uid's
    Again,         // the place changed, or was cleared: look again
    Busy,          // another start is taking it over: look again
    Unguarded,     // it cannot be locked, taken over or proved free
};

struct LockLook
{
    LockState state;
    std::unique_ptr<FileDescriptor> fd = {};
    QString why = {};
    uid_t owner = 0;
};

// The lock's place: its name in the preferences folder, open as folder.
struct LockPlace
{
    QString folderPath;
    int folder;
    QByteArray name;
    const SingleInstance::Seams& seams;
};

bool statAt(const LockPlace& place, struct stat& st)
{
    return ::fstatat(place.folder, place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int lockNow(int fd)
{
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Whether a live process holds a kernel lock on a file.
enum class Holding { Free, Held, Changed, Unknown };

struct LockTest
{
    Holding holding;
    std::unique_ptr<FileDescriptor> kept = {}; // Free: the file, locked by this process
    QString why = {};
};

// Whether /proc/locks lists the locks of every process: only in the first
// PID namespace, whose number the kernel fixes.
bool procListsEveryLock()
{
    char link[64] = {};
    const ssize_t size = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return size > 0 && std::strcmp(link, "pid:[4026531836]") == 0;
}

struct ListedLock
{
    qint64 pid;
    QByteArray device; // "MAJ:MIN", in hex, as listed
    quint64 inode;
};

// The locks /proc/locks lists ("1: FLOCK  ADVISORY  WRITE 13736 fe:00:11182706
// 0 EOF"; a waiting lock has "->" before its kind); nothing when it cannot be
// read.
std::optional<std::vector<ListedLock>> listedLocks()
{
    const FileDescriptor fd(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    std::vector<ListedLock> locks;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QList<QByteArray> parts = fields[i].split(':');
            bool isInode = false;
            if (parts.size() != 3)
                continue;
            const quint64 inode = parts[2].toULongLong(&isInode);
            if (isInode)
                locks.push_back({ fields[i - 1].toLongLong(), parts[0] + ':' + parts[1], inode });
            break;
        }
    }
    return locks;
}

// A record lock of this process on one byte of the open folder while it
// lives: it shows how /proc/locks lists the folder's file system (on some
// file systems not as stat numbers them). A record lock never meets the
// flock of the folder's lock, which any user who can read the folder may
// hold; nothing else of the programs takes one on a folder.
class FolderRecordLock
{
public:
    explicit FolderRecordLock(int folder)
        : m_folder(folder)
    {
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        m_held = ::fcntl(m_folder, F_SETLK, &lock) == 0;
    }
    ~FolderRecordLock()
    {
        if (!m_held)
            return;
        struct flock lock {};
        lock.l_type = F_UNLCK;
        lock.l_whence = SEEK_SET;
        lock.l_len = 1;
        ::fcntl(m_folder, F_SETLK, &lock);
    }
    FolderRecordLock(const FolderRecordLock&) = delete;
    FolderRecordLock& operator=(const FolderRecordLock&) = delete;

private:
    int m_folder;
    bool m_held = false;
};

// Whether a live process holds a lock on file, where this process cannot
// open it: from /proc/locks. A lock of this process on the folder (its
// record lock, or the folder's lock that the take-over holds) shows how the
// locks of the folder's file system are listed there. Where the list cannot
// prove the file free, it is not.
LockTest testInProcLocks(const LockPlace& place, const struct stat& file)
{
    if (!procListsEveryLock())
        return { Holding::Unknown, {}, QStringLiteral("/proc/locks lists no lock of another PID namespace") };
    struct stat folder {};
    if (::fstat(place.folder, &folder) != 0 || folder.st_dev != file.st_dev)
        return { Holding::Unknown, {}, QStringLiteral("its file system cannot be looked at") };
    const FolderRecordLock shown(place.folder);
    const std::optional<std::vector<ListedLock>> locks = listedLocks();
    if (!locks)
        return { Holding::Unknown, {}, QStringLiteral("/proc/locks cannot be read") };
    QByteArray device;
    for (const ListedLock& lock : *locks) {
        if (lock.pid == ::getpid() && lock.inode == folder.st_ino)
            device = lock.device;
    }
    if (device.isEmpty())
        return { Holding::Unknown, {}, QStringLiteral("/proc/locks does not list the folder's lock") };
    for (const ListedLock& lock : *locks) {
        if (lock.device == device && lock.inode == file.st_ino)
            return { Holding::Held };
    }
    return { Holding::Free };
}

// Whether a live process holds a lock on the regular file seen at the lock's
// place: tried through a descriptor that only reads (flock needs no more),
// else looked up in /proc/locks. A file found free stays locked by this
// process while it is removed.
LockTest testKernelLock(const LockPlace& place, const struct stat& seen)
{
    const int opened = ::openat(place.folder, place.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        if (errno == ENOENT || errno == ELOOP)
            return { Holding::Changed };
        if (errno == EACCES || errno == EPERM)
            return testInProcLocks(place, seen);
        return { Holding::Unknown, {}, QStringLiteral("cannot be opened: ") + errorText() };
    }
    auto fd = std::make_unique<FileDescriptor>(opened);
    struct stat st {};
    if (::fstat(fd->get(), &st) != 0 || !sameFile(st, seen))
        return { Holding::Changed };
    const int error = lockNow(fd->get());
    if (error == 0)
        return { Holding::Free, std::move(fd) };
    if (error == EWOULDBLOCK)
        return { Holding::Held };
    return { Holding::Unknown, {}, QStringLiteral("cannot be locked: ") + errorText(error) };
}

// A lock file of the user's opened: locked, if no live process holds it, and
// checked to be still the file at the path, so that two starts never lock
// two files.
LockLook lockOpened(std::unique_ptr<FileDescriptor> fd, const LockPlace& place)
{
    struct stat opened {};
    if (::fstat(fd->get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()
        || opened.st_nlink != 1)
        return { LockState::Again };
    if (place.seams.lockOpened)
        place.seams.lockOpened();
    const int error = lockNow(fd->get());
    struct stat atPath {};
    if (!statAt(place, atPath) || !sameFile(atPath, opened))
        return { LockState::Again };
    if (error == 0)
        return { LockState::Held, std::move(fd) };
    if (error == EWOULDBLOCK)
        return { LockState::HeldByOther };
    return { LockState::Unguarded, {}, QStringLiteral("cannot be locked: ") + errorText(error) };
}

// What a live lock on a file owned by owner means: the user's running
// program, or a run of another uid.
LockLook heldBy(uid_t owner)
{
    if (owner == ::geteuid())
        return { LockState::HeldByOther };
    return { LockState::HeldByAnother, {}, {}, owner };
}

// What lies at the lock's place and is not a lock file this process can
// open and lock (a file of another user, one the user cannot open or with
// other names, a link, a FIFO, a folder) is removed, if no live process
// holds a lock on it, while the folder is locked against another start doing
// the same at once. A regular file's kernel lock is tested first, whoever
// holds the folder: a live lock is a running program, never waited out.
// It is tested again under the folder's lock, on the file that is at the
// place now, so that a number that the file system gave again cannot make a
// live lock look like the one seen; the file stays locked by this process
// until its name is gone. A file with other names loses this name only, and
// nothing is written into it. The next look makes a new lock. A folder that
// is not empty is never removed.
LockLook takeOver(const LockPlace& place, const struct stat& seen)
{
    if (S_ISREG(seen.st_mode)) {
        // A file found free is let go here: the test under the folder's lock decides.
        const LockTest first = testKernelLock(place, seen);
        if (first.holding == Holding::Changed)
            return { LockState::Again };
        if (first.holding == Holding::Held)
            return heldBy(seen.st_uid);
    }
    const common::FolderLock guard(place.folderPath, common::FolderLock::Kind::ExclusiveIfFree);
    if (!guard.held())
        return { LockState::Busy };
    if (place.seams.takingOver)
        place.seams.takingOver();
    struct stat now {};
    if (!statAt(place, now))
        return errno == ENOENT ? LockLook { LockState::Again } : LockLook { LockState::Unguarded, {}, errorText() };
    if (!sameFile(now, seen) || (now.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
        return { LockState::Again };
    std::unique_ptr<FileDescriptor> locked;
    if (S_ISREG(now.st_mode)) {
        LockTest test = testKernelLock(place, now);
        switch (test.holding) {
        case Holding::Changed:
            return { LockState::Again };
        case Holding::Held:
            return heldBy(now.st_uid);
        case Holding::Unknown:
            return { LockState::Unguarded, {}, QStringLiteral("is left in place, as it may be held by a running program (")
                                                   + test.why + QLatin1Char(')') };
        case Holding::Free:
            locked = std::move(test.kept);
            break;
        }
    }
    if (place.seams.removing)
        place.seams.removing();
    if (::unlinkat(place.folder, place.name.constData(), S_ISDIR(now.st_mode) ? AT_REMOVEDIR : 0) != 0)
        return { LockState::Unguarded, {}, QStringLiteral("cannot be replaced: ") + errorText() };
    return { LockState::Again };
}

// One look at the lock's place. The place is opened only without following
// a link or waiting, and for the lock only once fstatat has shown a regular
// file of the user with no other name (or nothing, when it is made).
LockLook lookAtLock(const LockPlace& place)
{
    constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    struct stat seen {};
    if (!statAt(place, seen)) {
        if (errno != ENOENT)
            return { LockState::Unguarded, {}, errorText() };
        const int fd = ::openat(place.folder, place.name.constData(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return errno == EEXIST ? LockLook { LockState::Again }
                                   : LockLook { LockState::Unguarded, {}, QStringLiteral("cannot be made: ") + errorText() };
        return lockOpened(std::make_unique<FileDescriptor>(fd), place);
    }
    if (S_ISREG(seen.st_mode) && seen.st_uid == ::geteuid() && seen.st_nlink == 1) {
        const int fd = ::openat(place.folder, place.name.constData(), kOpenFlags);
        if (fd >= 0)
            return lockOpened(std::make_unique<FileDescriptor>(fd), place);
        if (errno == ENOENT || errno == ELOOP)
            return { LockState::Again };
        // A file that its modes keep the user from writing: its kernel lock
        // is tested in the take-over.
        if (errno != EACCES && errno != EPERM)
            return { LockState::Unguarded, {}, QStringLiteral("cannot be opened: ") + errorText() };
    }
    return takeOver(place, seen);
}

// The lock's content, for the reader only: the process, the program and
// the machine. Nothing decides by it. Written only into a file with no
// other name.
void writeLockInfo(int fd, const QString& programName)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink != 1)
        return;
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' + programName.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, info.constData(), size_t(info.size()), 0) == info.size())
        ::fchmod(fd, 0600);
}

// What a killed run left of its channel, which the lock's holder removes:
// the socket that its channel file names, when nothing listens on it, and
// the folder it made for it, when no live program holds that folder.
void removeLeftChannel(const QString& programName, const QString& prefsFolder, const QString& channelFile)
{
    const QString socket = namedSocket(channelFile, prefsFolder);
    if (socket.isEmpty() || !removeDeadSocket(socket))
        return;
    const QString folder = QFileInfo(socket).absolutePath();
    if (!isMadeChannelFolder(programName, folder))
        return;
    const FileDescriptor fd(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0 && lockNow(fd.get()) == 0)
        ::rmdir(nativePath(folder).constData());
}

} // namespace

// The channel of the running program: its listening socket, the folder it
// made for it (locked, so that no cleaner of the temporary folder ages it),
// and the channel file that names it. Made on the main thread; served on the
// channel's thread; destroyed once that thread has ended.
class SingleInstance::Channel
{
public:
    Channel(QString programName, QString prefsFolder, int prefsFolderFd, QByteArray channelName)
        : m_name(std::move(programName))
        , m_prefs(std::move(prefsFolder))
        , m_prefsFd(::fcntl(prefsFolderFd, F_DUPFD_CLOEXEC, 0))
        , m_channelName(std::move(channelName))
    {
    }

    ~Channel()
    {
        closeListening();
        releaseMadeFolder();
        struct stat st {};
        if (m_named && ::fstatat(m_prefsFd.get(), m_channelName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(st, m_channelStat))
            ::unlinkat(m_prefsFd.get(), m_channelName.constData(), 0);
    }

    // Listens at the first place that takes the socket, and names it in the
    // channel file (a line on the terminal where the file cannot be
    // written). False when no place takes it.
    bool open()
    {
        if (!listenSomewhere()) {
            removeChannelFile();
            return false;
        }
        QString why;
        if (!writeChannelFile(why))
            qWarning("%s: %s cannot be written (%s); only a start with the same runtime folder finds this %s.",
                     qPrintable(m_name),
                     qPrintable(QDir::toNativeSeparators(common::EntryFolder(m_prefs).filePath(QFile::decodeName(m_channelName)))),
                     qPrintable(why), qPrintable(m_name));
        return true;
    }

    // The channel's thread: answers until the thread is asked to quit, and
    // every kChannelRelistenMs looks whether its socket is still the one at
    // its path (a cleaner of the temporary folder may remove it), else
    // listens again and names the new one. It keeps few connections open; a
    // connection that cannot be accepted for want of descriptors waits for
    // the next look.
    void serve()
    {
        QObject connections;
        std::deque<QPointer<QLocalSocket>> open;
        std::unique_ptr<QSocketNotifier> notifier;
        const auto acceptAll = [&] {
            while (m_listen) {
                const int fd = ::accept4(m_listen->get(), nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK)
                        notifier->setEnabled(false);
                    break;
                }
                auto* socket = new QLocalSocket(&connections);
                if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
                    ::close(fd);
                    delete socket;
                    continue;
                }
                serveConnection(socket, m_name);
                open.emplace_back(socket);
                std::erase_if(open, [](const QPointer<QLocalSocket>& s) { return s.isNull(); });
                while (open.size() > std::size_t(timings::kChannelMaxConnections)) {
                    if (QLocalSocket* oldest = open.front())
                        drop(oldest);
                    open.pop_front();
                }
            }
        };
        const auto watch = [&] {
            notifier.reset();
            if (!m_listen)
                return;
            notifier = std::make_unique<QSocketNotifier>(qintptr(m_listen->get()), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), acceptAll);
        };
        watch();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &look, [&] {
            if (!isStillOurs()) {
                closeListening();
                QString why;
                if (listenSomewhere())
                    writeChannelFile(why);
                watch();
            } else if (notifier && !notifier->isEnabled()) {
                notifier->setEnabled(true);
            }
        });
        look.start(timings::kChannelRelistenMs);
        QEventLoop loop;
        loop.exec();
        notifier.reset();
    }

private:
    // The socket at the channel's path is still the one it listens on.
    bool isStillOurs() const
    {
        struct stat st {};
        return m_listen && entryStat(m_path, st) && S_ISSOCK(st.st_mode) && sameFile(st, m_socket);
    }

    // Listens at path, once whatever a dead program left there is removed.
    bool listenAt(const QString& path)
    {
        const QByteArray native = nativePath(path);
        if (native.size() > kMaxSocketPath || !removeDeadSocket(path))
            return false;
        auto fd = std::make_unique<FileDescriptor>(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_un address = socketAddress(native);
        if (fd->get() < 0 || ::bind(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        struct stat st {};
        if (::listen(fd->get(), kListenBacklog) != 0 || !entryStat(path, st)) {
            ::unlink(native.constData());
            return false;
        }
        m_listen = std::move(fd);
        m_path = path;
        m_socket = st;
        return true;
    }

    // The places in order: the runtime folders, the folder made before,
    // a folder made in the temporary folder, then in /tmp.
    bool listenSomewhere()
    {
        for (const QString& runtime : runtimeFolders()) {
            if (listenAt(common::EntryFolder(runtime).filePath(runtimeSocketName(m_name, m_prefs))))
                return true;
        }
        const QString socketName = m_name + QStringLiteral(".socket");
        if (isMadeFolderOurs() && listenAt(common::EntryFolder(m_madePath).filePath(socketName)))
            return true;
        for (const QString& temp : temporaryFolders()) {
            QByteArray pattern = nativePath(common::EntryFolder(temp).filePath(m_name + QStringLiteral("-XXXXXX")));
            if (::mkdtemp(pattern.data()) == nullptr)
                continue;
            const QString made = QFile::decodeName(pattern);
            auto fd = std::make_unique<FileDescriptor>(
                ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd->get() < 0 || lockNow(fd->get()) != 0 || !isPrivateFolder(made)
                || !listenAt(common::EntryFolder(made).filePath(socketName))) {
                ::rmdir(pattern.constData());
                continue;
            }
            releaseMadeFolder();
            m_madeFolder = std::move(fd);
            m_madePath = made;
            return true;
        }
        return false;
    }

    bool isMadeFolderOurs() const
    {
        struct stat held {};
        struct stat atPath {};
        return m_madeFolder && ::fstat(m_madeFolder->get(), &held) == 0 && entryStat(m_madePath, atPath)
            && sameFile(held, atPath);
    }

    // Stops listening; the socket goes when it is still ours at its path.
    void closeListening()
    {
        if (isStillOurs())
            ::unlink(nativePath(m_path).constData());
        m_listen.reset();
    }

    void releaseMadeFolder()
    {
        if (isMadeFolderOurs())
            ::rmdir(nativePath(m_madePath).constData());
        m_madeFolder.reset();
        m_madePath.clear();
    }

    void removeChannelFile()
    {
        struct stat st {};
        if (::fstatat(m_prefsFd.get(), m_channelName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(m_prefsFd.get(), m_channelName.constData(), 0);
    }

    // Names the socket in the channel file beside the lock, where nobody
    // else can write. The lock's holder writes it without the folder's lock
    // (it is its own file): whatever has the name (a link, an empty folder,
    // a file with other names) loses it, and a new file is made, so nothing
    // is written through it.
    bool writeChannelFile(QString& why)
    {
        m_named = false;
        if (!isClosedToOthers(m_prefs))
            return true;
        const int folder = m_prefsFd.get();
        const char* name = m_channelName.constData();
        struct stat st {};
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (::unlinkat(folder, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
                why = errorText();
                return false;
            }
        }
        const FileDescriptor fd(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0) {
            why = errorText();
            return false;
        }
        const QByteArray line = nativePath(m_path) + '\n';
        // Made 0600 whatever the umask (a disk that keeps no modes refuses it).
        ::fchmod(fd.get(), 0600);
        if (::write(fd.get(), line.constData(), size_t(line.size())) != line.size()
            || ::fstat(fd.get(), &m_channelStat) != 0) {
            why = errorText();
            ::unlinkat(folder, name, 0);
            return false;
        }
        m_named = true;
        return true;
    }

    const QString m_name;
    const QString m_prefs;
    const FileDescriptor m_prefsFd;
    const QByteArray m_channelName;
    std::unique_ptr<FileDescriptor> m_listen;
    QString m_path;
    struct stat m_socket {};
    std::unique_ptr<FileDescriptor> m_madeFolder;
    QString m_madePath;
    bool m_named = false;
    struct stat m_channelStat {};
};

SingleInstance::SingleInstance(QString programName)
    : SingleInstance(std::move(programName), Seams {})
{
}

SingleInstance::SingleInstance(QString programName, Seams seams)
    : m_name(std::move(programName))
    , m_seams(std::move(seams))
{
}

SingleInstance::~SingleInstance()
{
    if (m_channelThread) {
        m_channelThread->quit();
        m_channelThread->wait();
        m_channelThread.reset();
    }
    m_channel.reset();
    if (m_lock) {
        // Removed while still held, and only when it is still ours.
        struct stat held {};
        struct stat atPath {};
        const QByteArray name = nativePath(m_lockName);
        if (::fstat(m_lock->get(), &held) == 0
            && ::fstatat(m_folder->get(), name.constData(), &atPath, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, atPath))
            ::unlinkat(m_folder->get(), name.constData(), 0);
        m_lock.reset();
    }
}

void SingleInstance::announceClosing()
{
    g_closing = true;
}

SingleInstance::Start SingleInstance::start(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        qWarning("%s: the preferences folder %s does not exist; running without the check for another running %s.",
                 qPrintable(m_name), qPrintable(QDir::toNativeSeparators(folder)), qPrintable(m_name));
        return Start::Run;
    }
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    const common::EntryFolder entries(folderPath);
    m_lockName = m_name + QStringLiteral(".lock");
    const QString lockPath = entries.filePath(m_lockName);
    const QString channelName = m_name + QStringLiteral(".channel");
    const QString channelFile = entries.filePath(channelName);
    m_folder = std::make_unique<FileDescriptor>(
        ::open(nativePath(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_folder->get() < 0) {
        qWarning("%s: %s cannot be opened: %s; running without the check for another running %s.", qPrintable(m_name),
                 qPrintable(QDir::toNativeSeparators(folderPath)), qPrintable(errorText()), qPrintable(m_name));
        return Start::Run;
    }
    const LockPlace place { folderPath, m_folder->get(), nativePath(m_lockName), m_seams };
    const int closingWaitMs = m_seams.closingWaitMs > 0 ? m_seams.closingWaitMs : timings::kClosingWaitMs;
    const int closingAskMs = m_seams.closingAskMs > 0 ? m_seams.closingAskMs : timings::kClosingAskMs;
    QDeadlineTimer deadline(timings::kForwardAnswerMs);
    // Of a take-over: from the first look that found the place changing.
    QDeadlineTimer takeOverDeadline;
    bool changing = false;
    // Once the running program has said that it is closing: it is asked
    // again every closingAskMs, and waited for while it says so.
    bool closing = false;
    QDeadlineTimer closingDeadline;
    QDeadlineTimer nextAsk(0);
    for (;;) {
        LockLook look = lookAtLock(place);
        const bool wasChanging = std::exchange(changing, look.state == LockState::Again || look.state == LockState::Busy);
        switch (look.state) {
        case LockState::Held:
            m_lock = std::move(look.fd);
            writeLockInfo(m_lock->get(), m_name);
            g_closing = false;
            openChannel(folderPath, channelName);
            return Start::Run;
        case LockState::Unguarded:
            qWarning("%s: %s %s; running without the check for another running %s.", qPrintable(m_name),
                     qPrintable(QDir::toNativeSeparators(lockPath)), qPrintable(look.why), qPrintable(m_name));
            return Start::Run;
        case LockState::HeldByAnother:
            m_holder = look.owner;
            return Start::OtherUser;
        case LockState::Again:
        case LockState::Busy:
            if (!wasChanging)
                takeOverDeadline = QDeadlineTimer(timings::kForwardAnswerMs);
            if (takeOverDeadline.hasExpired()) {
                if (look.state == LockState::Busy)
                    qWarning("%s: the folder of %s stays locked by another process, and nothing was removed; running "
                             "without the check for another running %s.",
                             qPrintable(m_name), qPrintable(QDir::toNativeSeparators(lockPath)), qPrintable(m_name));
                else
                    qWarning("%s: %s could not be taken over in time; running without the check for another running %s.",
                             qPrintable(m_name), qPrintable(QDir::toNativeSeparators(lockPath)), qPrintable(m_name));
                return Start::Run;
            }
            break;
        case LockState::HeldByOther:
            if (!closing || nextAsk.hasExpired()) {
                for (const QString& socket : socketsToAsk(m_name, folderPath, channelFile)) {
                    const Reply reply = askToComeForward(socket, closing ? closingDeadline : deadline);
                    if (reply == Reply::Forwarded)
                        return Start::Forwarded;
                    if (reply == Reply::Closing) {
                        // It ends within its close's bounds, then this
                        // start runs, unless another start did: that one
                        // is asked to come forward.
                        if (!closing)
                            qInfo("%s is closing; this start runs once it has ended.", qPrintable(m_name));
                        closing = true;
                        closingDeadline = QDeadlineTimer(closingWaitMs);
                        break;
                    }
                }
                nextAsk = QDeadlineTimer(closingAskMs);
            }
            if (closing && closingDeadline.hasExpired())
                return Start::ClosingSilent;
            if (!closing && deadline.hasExpired())
                return Start::NoAnswer;
            break;
        }
        QThread::msleep(timings::kForwardStepMs);
    }
}

int SingleInstance::exitStatus(Start result) const
{
    switch (result) {
    case Start::Run:
    case Start::Forwarded:
        return 0;
    case Start::NoAnswer:
        qWarning("%s is already running but did not answer; nothing was started.", qPrintable(m_name));
        return 1;
    case Start::ClosingSilent:
        qWarning("%s is closing but no longer answers; nothing was started.", qPrintable(m_name));
        return 1;
    case Start::OtherUser:
        qWarning("%s is already running as another user (uid %u) on this preferences folder; nothing was started.",
                 qPrintable(m_name), unsigned(m_holder));
        return 1;
    }
    return 1;
}

void SingleInstance::openChannel(const QString& folderPath, const QString& channelName)
{
    removeLeftChannel(m_name, folderPath, common::EntryFolder(folderPath).filePath(channelName));
    auto channel = std::make_unique<Channel>(m_name, folderPath, m_folder->get(), nativePath(channelName));
    if (!channel->open())
        return;
    m_channel = std::move(channel);
    m_channelThread.reset(QThread::create([channel = m_channel.get()] { channel->serve(); }));
    m_channelThread->start();
    // From the quit on, a later start hears that this program is closing
    // and waits for it to end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { announceClosing(); });
}

} // namespace platform
