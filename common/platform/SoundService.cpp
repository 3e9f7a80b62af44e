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

bool isWaveName(const QString& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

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
        QUrl file;
        bool wave = false;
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
            player = media->player(file, wave, std::move(events));
            if (player)
                player->setVolume(float(state->volume.load()) / 100.0f);
            return player.get();
        }
    };

public:
    QtSoundClip(const QString& path, qint64 durationMs)
        : m_path(path)
    {
        m_state->durationMs = durationMs;
        m_backend->file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        m_backend->wave = isWaveName(path);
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

class QtSoundService final : public SoundService
{
public:
    SoundRef open(const QString& path) override
    {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || QCoreApplication::instance() == nullptr)
            return nullptr;
        qint64 duration = -1;
        if (isWaveName(path)) {
            // QSoundEffect reads WAV only; a damaged header is refused here
            // rather than failing silently later.
            const auto header = readSoundHeader(path);
            if (!header)
                return nullptr;
            duration = header->durationMs;
        } else if (const auto header = readSoundHeader(path)) {
            duration = header->durationMs;
        }
        auto* clip = new QtSoundClip(path, duration);
        // The last holder may be a worker; the clip hands its backend to the
        // main thread itself.
        return SoundRef(clip);
    }

    bool probe(const QString& path, int timeoutMs) override
    {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || info.size() == 0)
            return false;
        if (readSoundHeader(path))
            return true;
        if (isWaveName(path))
            return false;
        MediaBackend* media = mediaBackend();
        return media && media->probe(QUrl::fromLocalFile(info.absoluteFilePath()), timeoutMs);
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
    return callOnMain<SoundRef>([path] { return sounds().open(path); }, timings::kMainThreadCallTimeoutMs)
        .value_or(nullptr);
}

bool probeSound(const QString& path)
{
    // Headers are read on the calling thread; only files that need the media
    // backend (or an installed double) go to the main thread.
    if (g_installed.load() == nullptr && readSoundHeader(path))
        return true;
    return callOnMain<bool>([path] { return sounds().probe(path, timings::kSoundProbeTimeoutMs); },
                            timings::kMainThreadCallTimeoutMs + timings::kSoundProbeTimeoutMs)
        .value_or(false);
}

} // namespace platform
