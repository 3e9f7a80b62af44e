#include "platform/WorkerThread.h"

#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QtDebug>

#include <exception>

namespace platform {

WorkerThread::WorkerThread(QObject* parent)
    : QThread(parent)
{
}

WorkerThread::~WorkerThread()
{
    if (isRunning() && !finish(timings::kThreadJoinTimeoutMs)) {
        // The work ignores its stop request: destroying a running QThread would
        // abort the program, so wait for it rather than crash.
        qWarning("WorkerThread: the work did not end within the bound; waiting for it");
        wait();
    }
}

void WorkerThread::setRun(std::function<void(WorkerThread&)> fn)
{
    m_work = std::move(fn);
}

void WorkerThread::Start()
{
    if (isRunning())
        return;
    m_stop = false;
    {
        QMutexLocker lock(&m_mutex);
        m_wakeRequested = false;
    }
    // Running from now on, so that whoever watches the state never sees the
    // gap between start() and run().
    m_state = Running;
    start();
}

void WorkerThread::run()
{
    m_state = Running;
    try {
        work();
    } catch (const std::exception& e) {
        qWarning("WorkerThread: the work ended with an exception: %s", e.what());
    } catch (...) {
        qWarning("WorkerThread: the work ended with an exception");
    }
    m_state = NotRunning;
}

void WorkerThread::work()
{
    if (m_work)
        m_work(*this);
}

bool WorkerThread::waitForWake(int sleepingState, qint64 timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    // Announced under the lock, together with the state: whoever sees state 2
    // finds the announcement already posted, and whoever receives it and
    // calls settle() finds state 2. A Resume() once the state is 2 sets the
    // wake flag, which the wait below finds.
    if (sleepingState == Suspended)
        emit suspended();
    m_state = sleepingState;
    if (timeoutMs < 0) {
        while (!m_wakeRequested && !m_stop)
            m_wake.wait(&m_mutex);
    } else {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_wakeRequested && !m_stop && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
    }
    m_wakeRequested = false;
    m_state = Running;
    return !m_stop;
}

bool WorkerThread::Suspend()
{
    Q_ASSERT(QThread::currentThread() == this);
    return waitForWake(Suspended, -1);
}

bool WorkerThread::Sleep(qint64 ms)
{
    Q_ASSERT(QThread::currentThread() == this);
    const double s = platform::speed();
    if (s <= 0.0) {
        // Tests: the wait passes at once on the virtual clock, but the state
        // still goes through "sleeping" and other threads get a turn.
        platform::advanceMs(ms);
        const bool go = waitForWake(Sleeping, 0);
        QThread::yieldCurrentThread();
        return go;
    }
    return waitForWake(Sleeping, qint64(double(ms) * s));
}

bool WorkerThread::SleepWhile(const std::function<bool()>& waiting, qint64 stepMs)
{
    Q_ASSERT(QThread::currentThread() == this);
    QMutexLocker lock(&m_mutex);
    m_state = Sleeping;
    while (!m_stop) {
        // Looked at without the lock: waiting() may read what other threads
        // change, but never this thread's state.
        lock.unlock();
        const bool more = waiting();
        const double s = platform::speed();
        if (more && s <= 0.0) {
            platform::advanceMs(stepMs);
            QThread::yieldCurrentThread();
        }
        lock.relock();
        if (!more)
            break;
        if (s > 0.0) {
            const QDeadlineTimer deadline(qint64(double(stepMs) * s));
            while (!m_wakeRequested && !m_stop && !deadline.hasExpired())
                m_wake.wait(&m_mutex, deadline);
        }
        m_wakeRequested = false;
    }
    m_wakeRequested = false;
    m_state = Running;
    return !m_stop;
}

void WorkerThread::settle()
{
    QMutexLocker lock(&m_mutex);
}

void WorkerThread::Resume()
{
    QMutexLocker lock(&m_mutex);
    const int state = m_state.load();
    if (state == Suspended || state == Sleeping) {
        m_wakeRequested = true;
        m_wake.wakeAll();
    }
}

void WorkerThread::requestStop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

bool WorkerThread::finish(int timeoutMs)
{
    requestStop();
    if (!isRunning())
        return true;
    return wait(QDeadlineTimer(timeoutMs));
}

} // namespace platform
