/*
 * Keeps one process-wide clock behind a mutex, read in milliseconds or sixtieths of a second, and
 * sleeps against it. At a speed above 0 the waits poll the clock between short sleeps until it
 * reaches their end. At speed 0 they move the clock forward themselves and return, so no real time
 * passes.
 */
#include "platform/Ticks.h"

#include "platform/Timings.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

// The clock is a base reading plus, at a speed above 0, the real time since
// the last change of speed divided by the speed.
struct Clock
{
    std::mutex mutex;
    QElapsedTimer real;
    double speed = 1.0;
    double baseMs = 0.0;

    Clock() { real.start(); }

    double nowMsLocked() const
    {
        if (speed <= 0.0)
            return baseMs;
        // Dividing matches the waits, which multiply their sleeps by the speed: at speed 2, 1000
        // real ms add 500 here.
        return baseMs + double(real.nsecsElapsed()) / 1.0e6 / speed;
    }
};

Clock& clock()
{
    static Clock c;
    return c;
}

} // namespace

qint64 msNow()
{
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    return qint64(std::floor(c.nowMsLocked()));
}

qint64 ticksNow()
{
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    return qint64(std::floor(c.nowMsLocked() * 60.0 / 1000.0));
}

void setSpeed(double speed)
{
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    // Banks the time run at the old speed before the speed changes; otherwise that stretch would
    // be counted again at the new speed and the reading would jump.
    c.baseMs = c.nowMsLocked();
    c.speed = std::max(0.0, speed);
    c.real.restart();
}

double speed()
{
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    return c.speed;
}

void advanceMs(qint64 ms)
{
    if (ms <= 0)
        return;
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    c.baseMs += double(ms);
}

void advanceTicks(qint64 ticks)
{
    if (ticks <= 0)
        return;
    Clock& c = clock();
    std::lock_guard lock(c.mutex);
    // Whole ticks: land on the next tick boundary so the reading moves by ticks.
    const double nowTicks = c.nowMsLocked() * 60.0 / 1000.0;
    // From 2.5 ticks, advancing by 1 adds half a tick and lands on 3. The tiny extra keeps
    // rounding from leaving the reading just below the boundary.
    c.baseMs += (std::floor(nowTicks) + double(ticks) - nowTicks) * 1000.0 / 60.0 + 1e-6;
}

void waitMs(qint64 ms)
{
    if (ms <= 0)
        return;
    if (speed() <= 0.0) {
        advanceMs(ms);
        return;
    }
    const qint64 end = msNow() + ms;
    for (qint64 left = ms; left > 0; left = end - msNow())
        QThread::usleep(quint64(std::min<double>(double(left), timings::kPollStepMs) * speed() * 1000.0) + 1);
}

void waitTicks(qint64 ticks)
{
    if (ticks <= 0)
        return;
    if (speed() <= 0.0) {
        advanceTicks(ticks);
        return;
    }
    const qint64 end = ticksNow() + ticks;
    while (ticksNow() < end)
        QThread::usleep(quint64(1000.0 * speed()) + 1);
}

// The former speed is read before the body replaces it, so nested scopes must end in reverse
// order.
ScopedSpeed::ScopedSpeed(double speed)
    : m_previous(platform::speed())
{
    setSpeed(speed);
}

ScopedSpeed::~ScopedSpeed()
{
    setSpeed(m_previous);
}

} // namespace platform
