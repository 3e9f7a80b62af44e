#pragma once

// The tick clock (sixtieths of a second since the program started) and every
// wait of the programs.
//
// Use: platform::ticksNow() to read the clock; platform::waitMs() for fixed
// waits, platform::waitTicks() for waits counted in sixtieths (slept as
// ticks * 16 ms). A worker that must be woken early sleeps through
// WorkerThread::Sleep instead.
//
// Tests: set the speed to 0 (platform::ScopedSpeed speed(0.0);). The clock then
// stands still except when a wait or advanceTicks() moves it: every wait
// returns at once after moving the clock by the time it would have slept, so
// the code under test sees time pass without the test sleeping. A speed above
// 0 scales real waits (1 is the program's own speed).

#include <QtGlobal>

namespace platform {

// Sixtieths of a second since the program started (or the virtual clock at
// speed 0). Monotonic; safe on any thread.
qint64 ticksNow();

// Milliseconds on the same clock.
qint64 msNow();

// 1 by default. 0: waits return at once and move the virtual clock.
void setSpeed(double speed);
double speed();

// Moves the clock forward (tests, at speed 0).
void advanceTicks(qint64 ticks);
void advanceMs(qint64 ms);

// Waits ms milliseconds (scaled by the speed). Does not return to the event
// loop.
void waitMs(qint64 ms);

// Waits until ticksNow() has moved by ticks.
void waitTicks(qint64 ticks);

// Sets a speed for its lifetime and restores the former one.
class ScopedSpeed
{
public:
    explicit ScopedSpeed(double speed);
    ~ScopedSpeed();
    ScopedSpeed(const ScopedSpeed&) = delete;
    ScopedSpeed& operator=(const ScopedSpeed&) = delete;

private:
    double m_previous;
};

} // namespace platform
