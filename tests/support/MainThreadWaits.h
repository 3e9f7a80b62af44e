#pragma once

// What the main thread did between its waits for events, as the system
// counted it: how long it ran, and how long it waited for something other
// than its events (a lock, a thread, a sound server, a disk), neither
// running nor ready to run. A busy machine makes such a stretch longer by
// the time the thread stood ready to run, which is counted apart, so that
// neither figure grows with the load: a program that holds its main thread
// on a sound server shows a long wait on any machine; one that only runs
// slower for the load does not.
//
// Use: made on the main thread, it watches the stretches between the event
// loop's waits from then on (the event dispatcher's aboutToBlock and awake);
// the stretch under way counts too. The test's own code between its waits
// is counted as well: measure around what the program does (clicks, events),
// not around the test's waits for processes.

#include <QMetaObject>
#include <QtGlobal>

#include <optional>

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

// The calling thread's times.
ThreadTimes ownThreadTimes();
// The times of the main thread of the process pid (another process, a child
// of the test); nothing once it has ended.
std::optional<ThreadTimes> mainThreadTimes(qint64 pid);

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

private:
    struct Stretch
    {
        qint64 runNs = 0;
        qint64 waitNs = 0;
    };
    Stretch stretchTo(const ThreadTimes& end) const;
    void startStretch();
    void endStretch();

    ThreadTimes m_start;
    bool m_inStretch = false;
    qint64 m_longestWaitNs = 0;
    qint64 m_longestHeldNs = 0;
    QMetaObject::Connection m_aboutToBlock;
    QMetaObject::Connection m_awake;
};

} // namespace testsupport
