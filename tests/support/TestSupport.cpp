/*
 * Helpers for test programs, mostly independent of one another: waiting on events, reading
 * processor time, tying child processes to the test, probing file locks, and setting the
 * environment and the file-size limit. They work on the calling thread or process as a whole, so
 * the limit and the environment variables apply to all code in it.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait now and then, so that a condition that changes without
    // an event (a worker's flag) is seen too.
    QTimer wake;
    wake.start(5);
    // The condition is looked at before the deadline, so a timeout of 0 still gets one look, and a
    // change made by the last events handled counts even if time ran out meanwhile.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // processEvents leaves out deferred deletions, so objects given to deleteLater would
        // otherwise outlive the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

qint64 threadWorkMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

qint64 endedChildrenWorkMs()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    // Each time is cut to whole milliseconds before the sum: 1 s and 250,900 µs give 1250.
    const auto ms = [](const timeval& time) { return qint64(time.tv_sec) * 1000 + time.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void endWithTest(QProcess& process)
{
    // The process number is taken here, in the parent; the modifier itself runs in the child,
    // where getpid would give the child's own.
    process.setChildProcessModifier([test = ::getpid()] { endWithParent(test); });
}

void endWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent ended before the order was given.
    if (::getppid() != parent)
        ::_exit(127);
}

bool isLockedByAProcess(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means that another open file holds the lock; other errors count as not
    // held. A lock won by this try ends with the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString binDir()
{
    return QCoreApplication::applicationDirPath();
}

void prepareEnvironment()
{
    // The default offscreen screen (800x800) is smaller than the game's
    // board: the tests' screen is the one ctest sets.
    const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
    if (plateforme.isEmpty() || plateforme == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + BDX_TESTS_DIR "/offscreen-screen.json");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu");
}

ScopedFileSizeLimit::ScopedFileSizeLimit(qint64 bytes)
{
    // By default this signal ends the process; ignored, it lets the write fail with an error
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_previous = limit.rlim_cur;
    // Only the soft limit is lowered. The hard one stays, so that the old value can be set again
    // without privileges.
    limit.rlim_cur = rlim_t(bytes);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    restore();
}

bool ScopedFileSizeLimit::restore()
{
    if (!m_set)
        return true;
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(m_previous);
    // Stays true when the call fails, so that the destructor tries once more; after a success its
    // call does nothing.
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) != 0;
    return !m_set;
}

} // namespace testsupport
