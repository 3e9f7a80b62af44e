#include "platform/SoundService.h"

#include "platform/MainThread.h"
#include "platform/MediaBackend.h"
#include "platform/SoundFile.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// One clip: its state, shared with the player's events, is atomic, so that
// workers can start, stop and watch the clip and drop it on any thread. The
// player (media module) is made and touched on the main thread only: when
// the clip is made, or while the media are held at start, when they are
// released or the clip first plays.
class QtSoundClip final : public SoundClip
{
    struct State
    {
        std::atomic<qint64> durationMs{-1};
        std::atomic<qint64> startedMs{0};
        std::atomic<int> volume{100};
        std::atomic<bool> playing{false};
        std::atomic<bool> looping{false};
    };

    // Main thread only.
    struct Backend
    {
        SoundData sound;
        std::shared_ptr<State> state;
        std::unique_ptr<ClipPlayer> player;
        bool made = false;

        ClipPlayer* ensurePlayer()
        {
            if (made)
                return player.get();
            made = true;
            MediaBackend* media = mediaBackend();
            if (!media)
                return nullptr;
            ClipEvents events;
            events.stopped = [state = state] {
                if (!state->looping)
                    state->playing = false;
            };
            events.durationMs = [state = state](qint64 d) { state->durationMs = d; };
            // A WAV by its name (its header was checked), the rest from the
            // file as it was opened.
            if (sound.wave) {
                player = media->effect(QUrl::fromLocalFile(QFileInfo(sound.path).absoluteFilePath()), std::move(events));
            } else if (std::unique_ptr<QIODevice> device = soundDevice(sound)) {
                player = media->player(std::move(device), std::move(events));
            }
            if (player)
                player->setVolume(float(state->volume.load()) / 100.0f);
            return player.get();
        }
    };

public:
    explicit QtSoundClip(const SoundData& sound)
        : m_path(sound.path)
    {
        m_state->durationMs = sound.durationMs;
        m_backend->sound = sound;
        m_backend->state = m_state;
        // Made on the main thread (see SoundService).
        whenMediaReleased([weak = std::weak_ptr<Backend>(m_backend)] {
            if (const std::shared_ptr<Backend> backend = weak.lock())
                backend->ensurePlayer();
        });
    }

    ~QtSoundClip() override
    {
        // The player goes on the main thread.
        if (isMainThread())
            m_backend.reset();
        else
            postToMain([backend = std::move(m_backend)]() mutable { backend.reset(); });
    }

    QString filePath() const override { return m_path; }

    void play() override { start(false); }
    void playLooping() override { start(true); }

    void stop() override
    {
        m_state->looping = false;
        m_state->playing = false;
        onBackend([](Backend& b) {
            if (b.player)
                b.player->stop();
        });
    }

    void setVolume(int volume) override
    {
        m_state->volume = clampVolume(volume);
        const float v = float(m_state->volume.load()) / 100.0f;
        onBackend([v](Backend& b) {
            if (b.player)
                b.player->setVolume(v);
        });
    }

    int volume() const override { return m_state->volume; }

    bool isPlaying() const override
    {
        if (!m_state->playing)
            return false;
        if (m_state->looping)
            return true;
        const qint64 duration = m_state->durationMs;
        const qint64 bound = (duration >= 0 ? duration : timings::kSoundLoadTimeoutMs) + timings::kSoundEndMarginMs;
        return msNow() - m_state->startedMs < bound;
    }

    qint64 durationMs() const override { return m_state->durationMs; }

private:
    void start(bool looping)
    {
        m_state->looping = looping;
        m_state->startedMs = msNow();
        m_state->playing = true;
        // A clip played while the media are held gets its player now.
        onBackend([looping](Backend& b) {
            if (ClipPlayer* player = b.ensurePlayer())
                player->play(looping);
        });
    }

    template <class Fn>
    void onBackend(Fn fn)
    {
        if (isMainThread()) {
            fn(*m_backend);
            return;
        }
        postToMain([backend = m_backend, fn] { fn(*backend); });
    }

    const QString m_path;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::shared_ptr<Backend> m_backend = std::make_shared<Backend>();
};

// Main thread: whether a sound read is playable, a header that was read
// telling it at once.
bool probeRead(const SoundData& sound, int timeoutMs)
{
    if (sound.durationMs >= 0)
        return true;
    if (sound.wave || sound.size == 0)
        return false;
    MediaBackend* media = mediaBackend();
    const std::unique_ptr<QIODevice> device = soundDevice(sound);
    return media && device && media->probe(*device, timeoutMs);
}

class QtSoundService final : public SoundService
{
public:
    SoundRef open(const QString& path) override
    {
        const std::optional<SoundData> sound = readSound(path);
        return sound ? openRead(*sound) : nullptr;
    }

    SoundRef openRead(const SoundData& sound) override
    {
        if (QCoreApplication::instance() == nullptr)
            return nullptr;
        // The last holder may be a worker; the clip hands its backend to the
        // main thread itself.
        return std::make_shared<QtSoundClip>(sound);
    }

    bool probe(const QString& path, int timeoutMs) override
    {
        const std::optional<SoundData> sound = readSound(path);
        return sound && probeRead(*sound, timeoutMs);
    }
};

std::atomic<SoundService*> g_installed{nullptr};

} // namespace

int clampVolume(int volume)
{
    return std::clamp(volume, 0, 100);
}

SoundService& sounds()
{
    static QtSoundService qtService;
    SoundService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setSounds(SoundService* service)
{
    g_installed = service;
}

SoundRef openSound(const QString& path)
{
    if (isMainThread())
        return sounds().open(path);
    // Read here, so that the main thread only makes the clip.
    std::optional<SoundData> sound = readSound(path);
    if (!sound)
        return nullptr;
    return callOnMain<SoundRef>([sound = std::move(*sound)] { return sounds().openRead(sound); },
                                timings::kMainThreadCallTimeoutMs)
        .value_or(nullptr);
}

bool probeSound(const QString& path)
{
    const auto onMain = [](std::function<bool()> probe) {
        return callOnMain<bool>(std::move(probe), timings::kMainThreadCallTimeoutMs + timings::kSoundProbeTimeoutMs)
            .value_or(false);
    };
    // An installed double answers for the path itself.
    if (g_installed.load() != nullptr)
        return onMain([path] { return sounds().probe(path, timings::kSoundProbeTimeoutMs); });
    // Read on the calling thread; only a file that needs the media backend goes
    // to the main thread.
    std::optional<SoundData> sound = readSound(path);
    if (!sound)
        return false;
    if (sound->durationMs >= 0)
        return true;
    return onMain([sound = std::move(*sound)] { return probeRead(sound, timings::kSoundProbeTimeoutMs); });
}

} // namespace platform
