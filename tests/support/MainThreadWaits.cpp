#include "MainThreadWaits.h"

#include "platform/ThreadStates.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A schedstat file's times (running, ready to run), read with the clock.
std::optional<ThreadTimes> readTimes(const QByteArray& path)
{
    ThreadTimes times;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    times.wallNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    std::FILE* file = std::fopen(path.constData(), "re");
    if (file == nullptr)
        return std::nullopt;
    long long run = 0;
    long long ready = 0;
    const bool read = std::fscanf(file, "%lld %lld", &run, &ready) == 2;
    std::fclose(file);
    if (!read)
        return std::nullopt;
    times.runNs = run;
    times.readyNs = ready;
    return times;
}

QByteArray taskFile(qint64 pid, const char* name)
{
    return "/proc/" + QByteArray::number(pid) + "/task/" + QByteArray::number(pid) + "/" + name;
}

// Whether the main thread waits for its events: it is in the event loop's
// poll (the first field of its syscall file; "running" when it is in none).
bool waitsForEvents(const QByteArray& path)
{
    std::FILE* file = std::fopen(path.constData(), "re");
    if (file == nullptr)
        return false;
    char first[32] = {};
    const bool read = std::fscanf(file, "%31s", first) == 1;
    std::fclose(file);
    if (!read)
        return false;
    char* end = nullptr;
    const long number = std::strtol(first, &end, 10);
    if (end == first)
        return false;
    return number == SYS_poll || number == SYS_ppoll || number == SYS_select || number == SYS_pselect6
        || number == SYS_epoll_wait || number == SYS_epoll_pwait;
}

// The name of the threads that watch a process here: they are the test's,
// not the program's.
constexpr char kWatcherName[] = "bdx test watch";

// Whether the process waits on something outside it (ThreadStates.h), its
// watchers left out.
bool waitsOutside(qint64 pid)
{
    std::optional<std::vector<platform::ThreadState>> threads = platform::threadStates(pid);
    if (!threads)
        return false;
    std::erase_if(*threads, [](const platform::ThreadState& thread) { return thread.name == kWatcherName; });
    return platform::waitOutside(*threads);
}

// What the main thread of the process pid waited from before to now (two
// readings of its times), when the process waits outside now; else 0.
qint64 stalledSinceNs(qint64 pid, const ThreadTimes& before, const ThreadTimes& now)
{
    const qint64 waited = now.waitedSinceNs(before);
    return waited > 0 && waitsOutside(pid) ? waited : 0;
}

void nameWatcher()
{
    ::pthread_setname_np(::pthread_self(), kWatcherName);
}

} // namespace

std::optional<ThreadTimes> mainThreadTimes(qint64 pid)
{
    return readTimes(taskFile(pid, "schedstat"));
}

ProcessStalls::ProcessStalls(qint64 pid)
{
    m_watcher = std::thread([this, pid] {
        nameWatcher();
        std::optional<ThreadTimes> last = mainThreadTimes(pid);
        while (last && !m_stop.load()) {
            const timespec step {0, 1000000};
            ::nanosleep(&step, nullptr);
            const std::optional<ThreadTimes> now = mainThreadTimes(pid);
            if (now)
                m_stalledNs += stalledSinceNs(pid, *last, *now);
            last = now;
        }
    });
}

ProcessStalls::~ProcessStalls()
{
    m_stop = true;
    m_watcher.join();
}

MainThreadWaits::MainThreadWaits()
{
    // The stretch under way: the caller's.
    m_start = mainThreadTimes(::getpid());
    m_last = m_start.value_or(ThreadTimes {});
    m_watcher = std::thread([this] { watch(); });
}

MainThreadWaits::~MainThreadWaits()
{
    m_stop = true;
    m_watcher.join();
}

void MainThreadWaits::watch()
{
    nameWatcher();
    const qint64 pid = ::getpid();
    const QByteArray syscall = taskFile(pid, "syscall");
    while (!m_stop.load()) {
        const timespec step {0, 1000000};
        ::nanosleep(&step, nullptr);
        const bool idle = waitsForEvents(syscall);
        const std::optional<ThreadTimes> now = mainThreadTimes(pid);
        if (!now)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_start) {
            const qint64 run = now->runNs - m_start->runNs;
            const qint64 wait = now->waitedSinceNs(*m_start);
            m_longestWaitNs = std::max(m_longestWaitNs, wait);
            m_longestHeldNs = std::max(m_longestHeldNs, run + wait);
            m_stallNs += stalledSinceNs(pid, m_last, *now);
            m_longestStallNs = std::max(m_longestStallNs, m_stallNs);
            if (idle)
                m_start.reset();
        } else if (!idle) {
            m_start = now;
            m_stallNs = 0;
        }
        m_last = *now;
    }
}

qint64 MainThreadWaits::longestWaitMs() const
{
    const std::lock_guard lock(m_mutex);
    return m_longestWaitNs / 1000000;
}

qint64 MainThreadWaits::longestHeldMs() const
{
    const std::lock_guard lock(m_mutex);
    return m_longestHeldNs / 1000000;
}

qint64 MainThreadWaits::longestStallMs() const
{
    const std::lock_guard lock(m_mutex);
    return m_longestStallNs / 1000000;
}

BusyMainThread::BusyMainThread(int heldMs)
{
    // Its events are handled between two turns: a few milliseconds.
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [heldMs] {
        const std::chrono::steady_clock::time_point until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(heldMs);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    m_timer.start();
}

} // namespace testsupport
