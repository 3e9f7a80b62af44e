/*
 * Mounts a folder through bindfs and can freeze that process, so that code looking at entries
 * under the mount blocks. The constructor starts a keeper thread, which forks bindfs, hands back
 * its id through a promise and waits for its end; the constructor then polls until the mount shows
 * or bindfs has ended. Entries are made in the folder behind the mount and held open through it. A
 * stop starts a second thread that resumes bindfs at the bound, and goOn() must join it before
 * another stop or the destruction.
 */
#include "StuckFileSystem.h"

#include "FolderEntries.h"
#include "SoundServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char kFiles[] = "files";
const char kMount[] = "mount";

} // namespace

StuckFileSystem::StuckFileSystem()
    : m_folder(QDir::tempPath() + QStringLiteral("/stuck-XXXXXX"))
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()) {
        m_error = QStringLiteral("needs bindfs and fusermount3 (scripts/install-deps installs them), which are missing");
        return;
    }
    const QDir folder(m_folder.path());
    if (!m_folder.isValid() || !folder.mkdir(QLatin1String(kFiles)) || !folder.mkdir(QLatin1String(kMount))) {
        m_error = QStringLiteral("no folder for the stuck file system: ") + m_folder.errorString();
        return;
    }
    // No attributes kept: each look at an entry's is asked of bindfs.
    std::vector<std::string> arguments{
        QFile::encodeName(bindfs).toStdString(), "-f", "-o", "auto_unmount,attr_timeout=0",
        QFile::encodeName(folder.filePath(QLatin1String(kFiles))).toStdString(),
        QFile::encodeName(folder.filePath(QLatin1String(kMount))).toStdString()};
    // The keeper makes this log bindfs's standard error; it is read back below only when the mount
    // did not come.
    const std::string log = QFile::encodeName(folder.filePath(QStringLiteral("bindfs.log"))).toStdString();
    std::promise<pid_t> started;
    std::future<pid_t> pid = started.get_future();
    try {
        m_keeper = std::thread(&StuckFileSystem::keep, this, std::move(started), std::move(arguments), log);
    } catch (const std::system_error& e) {
        m_error = QStringLiteral("no thread to start bindfs: ") + QString::fromLocal8Bit(e.what());
        return;
    }
    // Blocks until the keeper has forked or failed. A positive value is the process id, anything
    // else a negated errno: a fork refused with EAGAIN (11) arrives as -11, and strerror(11) gives
    // the text.
    m_bindfs = pid.get();
    if (m_bindfs <= 0) {
        m_error = QStringLiteral("bindfs cannot be started: ") + QString::fromLocal8Bit(std::strerror(-m_bindfs));
        return;
    }
    // fusermount3 mounts it, or tells why it cannot as bindfs ends.
    if (!waitUntil([this] { return m_ended.load() || mounted(); }) || !mounted()) {
        QFile told(QFile::decodeName(QByteArray::fromStdString(log)));
        const QByteArray why = told.open(QIODevice::ReadOnly) ? told.readAll().trimmed() : QByteArray();
        m_error = QStringLiteral("needs a file system mounted through FUSE, which cannot be mounted here (%1)")
                      .arg(why.isEmpty() ? QStringLiteral("bindfs did not mount it in time") : QString::fromLocal8Bit(why));
    }
}

StuckFileSystem::~StuckFileSystem()
{
    // Not joinable when the constructor returned before the thread ran: there is then no process
    // to end.
    if (m_keeper.joinable()) {
        // First of all, since closing the held entries and unmounting both need bindfs to answer.
        goOn();
        m_held.clear();
        // Lazily: a process forked while entries were held, still holding
        // them, does not keep it mounted.
        if (mounted()) {
            QProcess unmount;
            unmount.start(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), QDir(m_folder.path()).filePath(QLatin1String(kMount))});
            unmount.waitForFinished(kWaitBoundMs);
        }
        if (m_bindfs > 0) {
            ::kill(m_bindfs, SIGTERM);
            if (!waitUntil([this] { return m_ended.load(); }))
                ::kill(m_bindfs, SIGKILL);
        }
        // Joined before the waitpid below, which frees the id: until then the signals above cannot
        // reach another process that was given the same number.
        m_keeper.join();
        if (m_bindfs > 0)
            ::waitpid(m_bindfs, nullptr, 0);
    }
    // Never removed through a mount that stayed.
    if (mounted())
        m_folder.setAutoRemove(false);
}

// The keeper's own thread: starts bindfs, which ends with it, and waits
// until bindfs ends. A process killed while bindfs is stopped cannot close
// what it held through bindfs until bindfs answers or ends; this thread,
// with a table of open files of its own that holds none of the process's,
// ends at once, and bindfs with it.
void StuckFileSystem::keep(std::promise<pid_t> started, std::vector<std::string> arguments, std::string log)
{
    // Gives this thread a descriptor table of its own and closes everything from 3 up in that copy
    // alone; the other threads keep theirs open.
    if (::close_range(3, ~0U, CLOSE_RANGE_UNSHARE) != 0) {
        started.set_value(-errno);
        m_ended = true;
        return;
    }
    // Built before the fork, because allocating memory in the child of a threaded process can
    // deadlock. The pointers stay good as long as arguments, which this function owns.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int told = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t test = ::getpid();
    const pid_t child = told >= 0 && nothing >= 0 ? ::fork() : -1;
    if (child == 0) {
        // Only calls that are safe after a fork.
        endWithParent(test);
        // The copies made by dup2 lack the close-on-exec flag, so they outlive execv while the
        // originals close.
        if (::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(nothing, STDOUT_FILENO) < 0 || ::dup2(told, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    // Kept at once, as the close calls below may overwrite errno.
    const int error = errno;
    for (const int fd : {told, nothing}) {
        if (fd >= 0)
            ::close(fd);
    }
    // Told before the wait below, or the constructor would stay blocked until bindfs ended.
    started.set_value(child > 0 ? child : -error);
    if (child > 0) {
        // Left to be waited for by the destructor, so that its id is not
        // another's meanwhile.
        siginfo_t ended {};
        while (::waitid(P_PID, id_t(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    m_ended = true;
}

bool StuckFileSystem::mounted() const
{
    const common::FileDescriptor folder(::open(QFile::encodeName(m_folder.path()).constData(),
                                               O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.get() >= 0 && common::isMountPoint(folder.get(), kMount);
}

// The entry is made directly in the folder behind the mount, then opened through the mount. A name
// already there fails, so each can be held once.
bool StuckFileSystem::holdOpen(const QString& name, bool folder)
{
    const QByteArray entry = QFile::encodeName(name);
    const QDir base(m_folder.path());
    const common::FileDescriptor files(
        ::open(QFile::encodeName(base.filePath(QLatin1String(kFiles))).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (files.get() < 0)
        return false;
    if (folder) {
        if (::mkdirat(files.get(), entry.constData(), S_IRWXU) != 0)
            return false;
    } else {
        const common::FileDescriptor made(
            ::openat(files.get(), entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        // Without the terminating null: sizeof is 10, and 9 bytes are written.
        static constexpr char kText[] = "held open";
        if (made.get() < 0 || ::write(made.get(), kText, sizeof kText - 1) != ssize_t(sizeof kText - 1))
            return false;
    }
    const common::FileDescriptor mount(
        ::open(QFile::encodeName(base.filePath(QLatin1String(kMount))).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (mount.get() < 0)
        return false;
    const int held = ::openat(mount.get(), entry.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (held < 0)
        return false;
    m_held.emplace_back(held);
    return true;
}

bool StuckFileSystem::stop()
{
    // Ends the thread of an earlier stop: assigning to a std::thread that is still joinable would
    // terminate the program.
    goOn();
    if (m_bindfs <= 0 || m_ended || ::kill(m_bindfs, SIGSTOP) != 0)
        return false;
    {
        // Set before the thread starts, which would otherwise find its condition met and leave
        // without guarding the stop.
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_release = std::thread([this] {
        std::unique_lock lock(m_mutex);
        // False only when the bound passed with m_stopped still true; goOn() clearing it ends the
        // wait early, and no signal is sent from here.
        if (!m_wentOn.wait_for(lock, std::chrono::milliseconds(kWaitBoundMs), [this] { return !m_stopped; })) {
            m_wentOnAlone = true;
            ::kill(m_bindfs, SIGCONT);
        }
    });
    // kill() may return before the process has stopped, so its state is polled.
    return waitUntil([pid = m_bindfs] { return processState(pid) == 'T'; });
}

// Also called with nothing stopped, by stop() and the destructor: SIGCONT leaves a running process
// as it is. False when bindfs did not start or has ended.
bool StuckFileSystem::goOn()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = false;
    }
    m_wentOn.notify_all();
    if (m_release.joinable())
        m_release.join();
    return m_bindfs > 0 && !m_ended && ::kill(m_bindfs, SIGCONT) == 0;
}

} // namespace testsupport
