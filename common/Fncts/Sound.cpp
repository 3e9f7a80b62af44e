#include "Fncts/Sound.h"

#include "platform/MainThread.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace Fncts {

namespace {

// Tick of the last sound played; the lowest value stands for "never", so
// that the first request always plays.
std::atomic<qint64> g_lastPlay{std::numeric_limits<qint64>::min()};

// Copies played over their original are kept until they end. Main thread.
std::vector<platform::SoundRef>& liveCopies()
{
    static std::vector<platform::SoundRef> copies;
    return copies;
}

platform::SoundRef playCopyOf(const platform::SoundRef& sound)
{
    auto& copies = liveCopies();
    std::erase_if(copies, [](const platform::SoundRef& c) { return !c->isPlaying(); });
    // Made from the sound as it was read: its file is not opened again.
    platform::SoundRef copy = sound->copy();
    if (!copy)
        return nullptr;
    copy->play();
    copies.push_back(copy);
    return copy;
}

void waitWhilePlaying(const platform::SoundRef& sound)
{
    if (!sound)
        return;
    // isPlaying() is bounded by the clip's length, and so is this wait.
    while (sound->isPlaying())
        platform::waitMs(platform::timings::kPollStepMs);
}

} // namespace

void PlayT(const platform::SoundRef& sound, bool wait)
{
    if (!sound)
        return;
    const qint64 last = g_lastPlay.load();
    if (last != std::numeric_limits<qint64>::min()
        && platform::ticksNow() <= last + platform::timings::kPlayGuardTicks)
        return;
    try {
        platform::SoundRef played = sound;
        if (!sound->isPlaying()) {
            sound->play();
        } else if (platform::isMainThread()) {
            played = playCopyOf(sound);
            if (!played)
                return;
        } else {
            // Clips are made on the main thread: hand the copy over to it.
            played = nullptr;
            platform::postToMain([sound] { playCopyOf(sound); });
        }
        if (wait)
            waitWhilePlaying(played ? played : sound);
        g_lastPlay = platform::ticksNow();
    } catch (...) {
        // The sound service never fails towards the caller.
    }
}

} // namespace Fncts
