#pragma once

// What the main thread did between its waits for events, as the system
// counted it: how long it was held (running, or waiting for something other
// than its events: a lock, a thread, a sound server, a disk), and how long
// it waited so. The time it stood ready to run on a busy machine is left
// out, so that neither figure grows with the load: a program that holds its
// main thread on a sound server shows a long wait on any machine; one that
// only runs slower for the load does not.
// Of that wait, the stall: the time its process had nothing of its own to
// do, no thread of it running, ready to run or waiting for the disk (the
// watchers here left out; platform/ThreadStates.h), so that it waited on
// another process (a sound server) or a timer of its own. A busy machine or
// disk slows the program's own work, which the main thread may wait for (its
// workers, the media library's start, its writes): that wait is no stall.
//
// Use: made on the main thread, it watches it from then on, from a thread of
// its own that looks every millisecond at the system call the main thread is
// in: a stretch is the time between two of its waits for events (the event
// loop's poll), the stretch under way counting too. The test's own code
// between its waits is counted as well: measure around what the program does
// (clicks, events), not around the test's waits for processes.

#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace testsupport {

// A thread's time as the system counted it, in nanoseconds: the clock's
// (CLOCK_MONOTONIC) when read, and the thread's time running and ready to
// run (not running) so far.
struct ThreadTimes
{
    qint64 wallNs = 0;
    qint64 runNs = 0;
    qint64 readyNs = 0;

    // The time the thread waited (neither running nor ready to run) since
    // the reading before.
    qint64 waitedSinceNs(const ThreadTimes& before) const
    {
        return wallNs - before.wallNs - (runNs - before.runNs) - (readyNs - before.readyNs);
    }
};

// The times of the main thread of the process pid (this one, or a child of
// the test); nothing once it has ended.
std::optional<ThreadTimes> mainThreadTimes(qint64 pid);

// From its making, the stalls of the main thread of another process pid
// (a child of the test), looked at every millisecond from a thread of its
// own until that process ends or this goes.
class ProcessStalls
{
public:
    explicit ProcessStalls(qint64 pid);
    ~ProcessStalls();
    ProcessStalls(const ProcessStalls&) = delete;
    ProcessStalls& operator=(const ProcessStalls&) = delete;

    // In all, so far.
    qint64 stalledMs() const { return m_stalledNs.load() / 1000000; }

private:
    std::atomic<qint64> m_stalledNs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

class MainThreadWaits
{
public:
    MainThreadWaits();
    ~MainThreadWaits();
    MainThreadWaits(const MainThreadWaits&) = delete;
    MainThreadWaits& operator=(const MainThreadWaits&) = delete;

    // The longest wait within one stretch, in milliseconds.
    qint64 longestWaitMs() const;
    // The longest stretch, its run and wait (what the thread was held for,
    // its readiness left out), in milliseconds.
    qint64 longestHeldMs() const;
    // The longest stall within one stretch, in milliseconds.
    qint64 longestStallMs() const;

private:
    void watch();

    mutable std::mutex m_mutex;
    std::optional<ThreadTimes> m_start; // of the stretch under way
    ThreadTimes m_last;                 // the last look
    qint64 m_longestWaitNs = 0;
    qint64 m_longestHeldNs = 0;
    qint64 m_stallNs = 0; // of the stretch under way
    qint64 m_longestStallNs = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};

// While it lives, the main thread is kept busy as a loaded machine keeps it:
// it works heldMs on nothing, then handles its events for a moment, over and
// over, so that whatever waits for it there waits that long. Made on the
// main thread.
class BusyMainThread
{
public:
    explicit BusyMainThread(int heldMs = 100);
    BusyMainThread(const BusyMainThread&) = delete;
    BusyMainThread& operator=(const BusyMainThread&) = delete;

private:
    QTimer m_timer;
};

} // namespace testsupport
