#include "platform/SoundService.h"

#include "platform/MainThread.h"
#include "platform/SoundFile.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

bool isWaveName(const QString& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

// One clip over Qt Multimedia: QSoundEffect for WAV, QMediaPlayer for the
// rest. The backend objects are children of the application object and are
// only touched on the main thread; the clip's state is atomic and shared with
// the backend's signal handlers, so that workers can start, stop and watch
// the clip and drop it on any thread.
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

public:
    QtSoundClip(const QString& path, qint64 durationMs)
        : m_path(path)
    {
        m_state->durationMs = durationMs;
        QObject* owner = QCoreApplication::instance();
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        auto state = m_state;
        if (isWaveName(path)) {
            m_effect = new QSoundEffect(owner);
            m_effect->setSource(url);
            QSoundEffect* e = m_effect;
            QObject::connect(e, &QSoundEffect::playingChanged, e, [state, e] {
                if (!e->isPlaying() && !state->looping)
                    state->playing = false;
            });
        } else {
            m_output = new QAudioOutput(owner);
            m_player = new QMediaPlayer(owner);
            m_player->setAudioOutput(m_output);
            m_player->setSource(url);
            QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [state](qint64 d) {
                if (d > 0)
                    state->durationMs = d;
            });
            QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player,
                             [state](QMediaPlayer::PlaybackState s) {
                                 if (s == QMediaPlayer::StoppedState && !state->looping)
                                     state->playing = false;
                             });
        }
        applyVolume();
    }

    ~QtSoundClip() override
    {
        QPointer<QSoundEffect> effect = m_effect;
        QPointer<QMediaPlayer> player = m_player;
        QPointer<QAudioOutput> output = m_output;
        auto drop = [effect, player, output] {
            if (effect) {
                effect->stop();
                delete effect.data();
            }
            if (player) {
                player->stop();
                delete player.data();
            }
            delete output.data();
        };
        if (isMainThread())
            drop();
        else
            postToMain(drop);
    }

    QString filePath() const override { return m_path; }

    void play() override { start(false); }
    void playLooping() override { start(true); }

    void stop() override
    {
        m_state->looping = false;
        m_state->playing = false;
        onBackend([](QSoundEffect* e, QMediaPlayer* p) {
            if (e)
                e->stop();
            if (p)
                p->stop();
        });
    }

    void setVolume(int volume) override
    {
        m_state->volume = clampVolume(volume);
        applyVolume();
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
        onBackend([looping](QSoundEffect* e, QMediaPlayer* p) {
            if (e) {
                e->setLoopCount(looping ? QSoundEffect::Infinite : 1);
                e->stop();
                e->play();
            }
            if (p) {
                p->setLoops(looping ? QMediaPlayer::Infinite : 1);
                p->setPosition(0);
                p->play();
            }
        });
    }

    void applyVolume()
    {
        const float v = float(m_state->volume.load()) / 100.0f;
        onBackend([v](QSoundEffect* e, QMediaPlayer* p) {
            if (e)
                e->setVolume(v);
            if (p && p->audioOutput())
                p->audioOutput()->setVolume(v);
        });
    }

    template <class Fn>
    void onBackend(Fn fn)
    {
        QPointer<QSoundEffect> effect = m_effect;
        QPointer<QMediaPlayer> player = m_player;
        auto call = [effect, player, fn] { fn(effect.data(), player.data()); };
        if (isMainThread())
            call();
        else
            postToMain(call);
    }

    const QString m_path;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QPointer<QSoundEffect> m_effect;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
};

// Asks the media backend whether it can play path, within timeoutMs.
bool probeWithPlayer(const QString& path, int timeoutMs)
{
    QMediaPlayer player;
    QEventLoop loop;
    bool playable = false;
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) {
            playable = player.hasAudio();
            loop.quit();
        } else if (s == QMediaPlayer::InvalidMedia) {
            loop.quit();
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (player.mediaStatus() == QMediaPlayer::LoadingMedia || player.mediaStatus() == QMediaPlayer::NoMedia)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    else
        playable = player.mediaStatus() == QMediaPlayer::LoadedMedia && player.hasAudio();
    return playable;
}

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
        return probeWithPlayer(path, timeoutMs);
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
