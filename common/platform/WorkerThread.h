#pragma once

// A worker thread that suspends itself and is resumed from the main thread.
//
// Use: give the thread its work (setRun, or override work()) and Start() it. The
// work may call, on its own thread only, Suspend() (state 2 until the main
// thread calls Resume()) and Sleep(ms) (state 3; Resume() or a stop request
// cuts it short). State() can be read from any thread. Before the owner goes
// away it calls finish(): a stop request, a resume of whatever is suspended or
// sleeping, and a join bounded by a time limit. The destructor does the same,
// so no running thread is ever destroyed. An exception that escapes the work
// is caught and logged; the state then becomes 4 as after a normal end.
//
// The work should test stopRequested() after each Suspend()/Sleep() and end
// soon when it is set (Suspend() and Sleep() return false then).
//
// suspended() is emitted on the worker's thread as it enters state 2, and
// QThread::finished once its work has ended (state 4): whoever must act once
// the worker waits or has ended connects to them, queued (and for
// suspended(), calls settle() before reading the state).
//
// Tests use the class itself; at speed 0 (platform/Ticks.h) Sleep returns at
// once.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

namespace platform {

class WorkerThread : public QThread
{
    Q_OBJECT
public:
    enum StateCode : int {
        Running = 0,
        Waiting = 1,
        Suspended = 2,
        Sleeping = 3,
        NotRunning = 4,
    };

    explicit WorkerThread(QObject* parent = nullptr);
    ~WorkerThread() override;

    // The work done by work() when it is not overridden.
    void setRun(std::function<void(WorkerThread&)> fn);

    // 0 running, 1 waiting, 2 suspended, 3 sleeping, 4 not running.
    int State() const { return m_state.load(); }

    // Starts the work (state 0 from this call on). Clears an earlier stop
    // request. Does nothing while the thread still runs. Use this rather
    // than QThread::start().
    void Start();

    // On the worker's own thread: waits in state 2 until Resume() or a stop
    // request. Returns false when woken by the stop request.
    bool Suspend();

    // On the worker's own thread: waits up to ms (scaled by the speed) in
    // state 3; Resume() or a stop request ends the wait early. Returns false
    // when woken by the stop request.
    bool Sleep(qint64 ms);

    // On the worker's own thread: sleeps in steps of stepMs (scaled by the
    // speed; at speed 0 each step moves the clock and yields) as long as
    // waiting() holds, and reads state 3 throughout, its looks at waiting()
    // included: a thread that waits so for another's end never holds up
    // whoever waits while a worker runs. Resume() cuts a step short. Returns
    // false when a stop request ends the wait.
    bool SleepWhile(const std::function<bool()>& waiting, qint64 stepMs);

    // Returns once the thread is out of its change of state: after a
    // suspended() call has arrived, State() then reads 2 (or later states).
    void settle();

    // Wakes the thread when it is suspended or sleeping; otherwise nothing.
    void Resume();

    // Asks the work to end; wakes a suspended or sleeping thread.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }

    // Stop request, then waits at most timeoutMs for the thread to end.
    // Returns true when the thread has ended.
    bool finish(int timeoutMs);

signals:
    // On the worker's thread, as State() becomes 2 (both under one lock):
    // whoever sees state 2 finds this already posted, and a Resume() from
    // state 2 on is never lost. Connect queued.
    void suspended();

protected:
    // The work; by default calls the function given to setRun().
    virtual void work();

private:
    void run() final;
    bool waitForWake(int sleepingState, qint64 timeoutMs);

    std::function<void(WorkerThread&)> m_work;
    std::atomic<int> m_state{NotRunning};
    std::atomic<bool> m_stop{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_wakeRequested = false; // guarded by m_mutex
};

} // namespace platform
