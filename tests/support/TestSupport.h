#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

class QProcess;

namespace testsupport {

// Folder that holds the programs and the files laid beside them by the build.
QString binDir();

// Sets up what a test program needs when it is run by hand rather than by
// ctest: the offscreen platform with the tests' 1920x1080 screen, the fonts
// of the shipped pictures. Values already set are kept. Call first in
// main(), before the application object exists.
void prepareEnvironment();

// The bound of every wait for an event: ten times what a quiet machine
// needs, sanitizers and load included.
inline constexpr int kWaitBoundMs = 20000;

// The process, not yet started, ends with the test that starts it, even one
// killed: the system kills it (SIGKILL) as the test's thread that started it
// ends, so that it never outlives the test's folder.
void endWithTest(QProcess& process);
// The same, called in a child just forked (only calls that are safe after a
// fork): it is killed as the thread of the process parent that forked it
// ends, whatever its state (a stopped process keeps any other signal
// pending for good), or ends at once where parent has already ended.
void endWithParent(pid_t parent);

// Whether a live process holds a kernel lock (flock) on the file at path;
// the file is opened without following a link or blocking.
bool isLockedByAProcess(const QString& path);

// Handles events until done() holds or timeoutMs pass; whether it holds.
// Unlike QTest::qWaitFor, which sleeps 10 ms between its looks, it sleeps
// only until the next event: a worker that posts a request per step to the
// main thread is served at once, not once every 10 ms.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitBoundMs);

// The calling thread's processor time, in ms.
qint64 threadWorkMs();
// The processor time of this process's children that have ended and been
// waited for, in ms.
qint64 endedChildrenWorkMs();

// While it is set, every write that would make a file longer than its bound
// fails, even for root (the process's file-size limit, with the signal it
// raises ignored). restore() puts the previous limit back and tells whether
// it could; the destructor does it when restore() was not called.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(qint64 bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool isSet() const { return m_set; }
    bool restore();

private:
    bool m_set = false;
    quint64 m_previous = 0;
};

} // namespace testsupport
