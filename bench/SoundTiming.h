#pragma once

// What bench_sounds and bench_sounds_editor measure of a sound: the time
// from an action to the first sound that a recording of the benchmark's own
// sound server holds (the server's address in PULSE_SERVER), the main
// thread's longest stall meanwhile, and the process's peak memory.

#include "PeakMemory.h"
#include "SoundServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The steady clock's milliseconds (CLOCK_MONOTONIC), as other processes
// read it: the moment of a play, told to whoever records it.
inline qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The length of the sounds played, unless a case says otherwise.
constexpr int kClipMs = 1000;

// The longest time the main thread went without running its timer of 5 ms.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    qint64 longest()
    {
        m_longest = std::max(m_longest, m_since.elapsed());
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

struct Figures
{
    int clipMs = kClipMs;           // the length of the sounds played
    std::vector<double> firstSound; // ms
    std::vector<qint64> stalls;     // ms
    int silent = 0;                 // actions after which nothing was heard
    qint64 leastHeard = -1;         // the least heard of a clip, ms
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

inline void print(const Figures& f)
{
    std::vector<double> firsts = f.firstSound;
    std::sort(firsts.begin(), firsts.end());
    const qint64 stall = f.stalls.empty() ? -1 : *std::max_element(f.stalls.begin(), f.stalls.end());
    std::printf("first sound %6.1f ms (median of %zu, %.1f to %.1f), %d silent, at least %lld ms of %d heard; "
                "longest main-thread stall %lld ms; peak %.1f MB",
                median(firsts), firsts.size(), firsts.empty() ? -1.0 : firsts.front(),
                firsts.empty() ? -1.0 : firsts.back(), f.silent, qint64(f.leastHeard), f.clipMs, qint64(stall),
                peakKilobytes() / 1024.0);
}

// From the action to the first sound the recording holds; then what is heard
// of the clip until the sink has been silent for a while. An action after
// which nothing is heard within three times the clip's length counts as
// silent.
inline bool timeFirstSound(const std::function<void()>& action, Figures& figures)
{
    testsupport::SinkRecording recording(qEnvironmentVariable("PULSE_SERVER"));
    if (!recording.waitStarted()) {
        std::fprintf(stderr, "no recording: %s\n", qPrintable(recording.error()));
        return false;
    }
    StallWatch stalls;
    QElapsedTimer clock;
    stalls.start();
    clock.start();
    action();
    if (!testsupport::waitUntil([&] { return recording.heardMs() > 0; }, 3 * figures.clipMs)) {
        ++figures.silent;
        figures.stalls.push_back(stalls.longest());
        return true;
    }
    figures.firstSound.push_back(double(clock.nsecsElapsed()) / 1e6);
    // The clip's end: twice its length recorded after its start.
    const bool ended = recording.waitRecorded(2 * figures.clipMs);
    figures.stalls.push_back(stalls.longest());
    const qint64 heard = recording.heardMs();
    figures.leastHeard = figures.leastHeard < 0 ? heard : std::min(figures.leastHeard, heard);
    return ended;
}

} // namespace
