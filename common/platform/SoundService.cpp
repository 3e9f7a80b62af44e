#include "platform/SoundService.h"

#include "platform/MainThread.h"
#include "platform/MediaBackend.h"
#include "platform/SoundFile.h"
#include "platform/SoundServerWatch.h"
#include "platform/ThreadStates.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <vector>

namespace platform {

namespace {

// The steady clock, in milliseconds, whatever the speed of the tick clock:
// the media player's own bounds run on real time.
qint64 realMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One clip: its state, shared with the player's events, is atomic, so that
// workers can start, stop and watch the clip and drop it on any thread. The
// player (media module) is asked for on the main thread only, and plays on
// the media framework's own thread: no call to it waits. A clip gets its
// player when it plays. A sound shipped with the program keeps it; any other
// sound's player goes once the play has ended: a card game's sounds cost no
// player until they are heard, and a deal, a change of card game or the
// program's end drops only the players of sounds still playing. A clip
// dropped while it plays goes on to its end first. Every bound on a play
// counts from its sound's begin, which the player tells, or its end.
class QtSoundClip final : public SoundClip
{
    struct State
    {
        std::atomic<qint64> durationMs{-1};
        std::atomic<int> volume{100};
        // The number of the play under way, 0 when none: a play that finds
        // no player, or whose player tells its end, ends only itself, never
        // a play asked after it.
        std::atomic<quint64> playing{0};
        std::atomic<quint64> plays{0};
        // The number of the last play whose sound has begun at an output,
        // and when, on the tick clock and on the real one.
        std::atomic<qint64> begunMs{0};
        std::atomic<qint64> begunRealMs{0};
        std::atomic<quint64> begun{0};
        // The number of the last play counted as ended while it waited on
        // the sound server: the turn it held went on without it.
        std::atomic<quint64> givenUp{0};
        // How long the play under way, until it begins, has waited on
        // something outside the program, as of its last look.
        std::atomic<qint64> waitedMs{0};
        std::atomic<qint64> lookedMs{0};
        // When the play under way was asked, on the tick clock.
        std::atomic<qint64> askedMs{0};
        std::atomic<bool> looping{false};
    };

    // Main thread only.
    struct Backend : std::enable_shared_from_this<Backend>
    {
        SoundData sound;
        std::shared_ptr<State> state;
        std::unique_ptr<ClipPlayer> player;
        bool active = false;      // a play asked of the player that has not ended
        quint64 number = 0;       // the number of the last play asked of it
        QElapsedTimer waiting;    // until it begins: since it was asked, or the server last showed a hang
        QElapsedTimer progressed; // since the player last told its play went on

        ClipPlayer* ensurePlayer()
        {
            if (player)
                return player.get();
            MediaBackend* media = mediaBackend();
            if (!media)
                return nullptr;
            ClipEvents events;
            events.stopped = [weak = weak_from_this()](quint64 play) {
                if (const std::shared_ptr<Backend> b = weak.lock())
                    b->ended(play);
            };
            events.durationMs = [state = state](qint64 d) { state->durationMs = d; };
            events.progressed = [weak = weak_from_this()] {
                if (const std::shared_ptr<Backend> b = weak.lock())
                    b->progressed.start();
            };
            events.begun = [state = state](quint64 play, qint64 agoMs) {
                state->begunMs = msNow() - agoMs;
                state->begunRealMs = realMs() - agoMs;
                state->begun = play;
            };
            events.ended = [state = state](quint64 play) { state->playing.compare_exchange_strong(play, 0); };
            // Until the framework has started, and while it cannot make one,
            // no player is made: a later play makes it.
            if (std::unique_ptr<QIODevice> device = soundDevice(sound))
                player = media->player(std::move(device), std::move(events));
            if (player)
                player->setVolume(float(state->volume.load()) / 100.0f);
            return player.get();
        }

        // The play numbered number. Without a player (no audio output, the
        // framework still starting, the file not opened again) nothing
        // plays, and the play ends at once: a wait for its end goes on as
        // for a clip without a sound.
        void play(bool looping, quint64 number)
        {
            silenceStale();
            if (ClipPlayer* p = ensurePlayer()) {
                active = true;
                this->number = number;
                waiting.start();
                progressed.start();
                if (std::find_if(playing().begin(), playing().end(),
                                 [this](const std::weak_ptr<Backend>& b) { return b.lock().get() == this; })
                    == playing().end())
                    playing().push_back(weak_from_this());
                p->play(looping, number);
                return;
            }
            state->playing.compare_exchange_strong(number, 0);
        }

        // How long a play that goes on alone (its clip dropped) may go on
        // from now. Until it begins, as long as the sound server shows that
        // it hangs (it is heard should the server answer), and then up to
        // twice a load's bound. Once begun, up to the length that the player
        // reports, once it knows it (a WAV's or an AIFF's header tells it at
        // once), else a load's bound, plus a load's bound; and while the
        // player tells it goes on (a busy machine stretches it), up to a
        // load's bound after it last told so.
        qint64 leftMs()
        {
            if (state->begun != number) {
                if (lookAtSoundServer().hung)
                    waiting.start();
                return 2 * timings::kSoundLoadTimeoutMs - waiting.elapsed();
            }
            const qint64 duration = state->durationMs;
            const qint64 bound =
                (duration >= 0 ? duration : timings::kSoundLoadTimeoutMs) + timings::kSoundLoadTimeoutMs;
            return std::max(bound - (realMs() - state->begunRealMs), timings::kSoundLoadTimeoutMs - progressed.elapsed());
        }

        // From the player: the play numbered play ended or was stopped. A
        // media player goes once out of its signal, unless another play came
        // meanwhile.
        void ended(quint64 play)
        {
            if (play != number)
                return;
            active = false;
            if (sound.shipped || QCoreApplication::instance() == nullptr)
                return;
            QTimer::singleShot(0, QCoreApplication::instance(), [weak = weak_from_this()] {
                if (const std::shared_ptr<Backend> b = weak.lock(); b && !b->active)
                    b->finish();
            });
        }

        void finish()
        {
            active = false;
            player.reset();
            std::erase(lingering(), shared_from_this());
        }

        // As a play is asked: the plays still under way whose turn went on
        // without them (counted as ended while they waited on a sound server
        // that hangs), or that wait on one that hangs now, are heard no
        // more, whenever the server answers: once a newer sound has been
        // asked, the older is stale. A loop plays until stopped.
        void silenceStale()
        {
            const SoundServerLook server = lookAtSoundServer();
            const bool hangs = server.hung && server.hungMs >= timings::kSoundHangBoundMs;
            std::erase_if(playing(), [](const std::weak_ptr<Backend>& weak) {
                const std::shared_ptr<Backend> b = weak.lock();
                return !b || !b->active;
            });
            for (const std::weak_ptr<Backend>& weak : playing()) {
                const std::shared_ptr<Backend> b = weak.lock();
                State& st = *b->state;
                if (!b->player || st.looping || (st.givenUp != b->number && !hangs))
                    continue;
                st.givenUp = b->number;
                b->player->silence(b->number);
            }
        }
    };

    // The backends with a play asked that had not ended when last looked at.
    static std::vector<std::weak_ptr<Backend>>& playing()
    {
        static std::vector<std::weak_ptr<Backend>> backends;
        return backends;
    }

    // The backends of clips dropped while they play, until their play ends.
    static std::vector<std::shared_ptr<Backend>>& lingering()
    {
        static std::vector<std::shared_ptr<Backend>> backends;
        return backends;
    }

    // Main thread: the backend of a clip that goes.
    static void retire(std::shared_ptr<Backend> backend)
    {
        // Past the application's end nothing plays on.
        if (!backend || !backend->active || !backend->player || backend->state->looping
            || QCoreApplication::instance() == nullptr)
            return;
        // It plays on to its end, or at the latest to its bound.
        lingering().push_back(backend);
        watchRetired(backend);
    }

    // Main thread: ends a retired clip's play once its bound has passed, and
    // else looks again when it passes: the player may have reported the
    // play's begin or length meanwhile (an MP3's or an AAC's, once it has
    // read it), or that the play went on.
    static void watchRetired(const std::shared_ptr<Backend>& backend)
    {
        const qint64 left = backend->leftMs();
        if (left <= 0) {
            backend->finish();
            return;
        }
        QTimer::singleShot(int(std::min<qint64>(left, std::numeric_limits<int>::max())), QCoreApplication::instance(),
                           [weak = std::weak_ptr<Backend>(backend)] {
                               if (const std::shared_ptr<Backend> b = weak.lock())
                                   watchRetired(b);
                           });
    }

public:
    explicit QtSoundClip(const SoundData& sound)
        : m_sound(sound)
    {
        m_state->durationMs = sound.durationMs;
        m_backend->sound = sound;
        m_backend->state = m_state;
    }

    ~QtSoundClip() override
    {
        // The player goes on the main thread.
        if (isMainThread())
            retire(std::move(m_backend));
        else
            postToMain([backend = std::move(m_backend)]() mutable { retire(std::move(backend)); });
    }

    QString filePath() const override { return m_sound.path; }

    SoundRef copy() const override
    {
        auto clip = std::make_shared<QtSoundClip>(m_sound);
        clip->setVolume(volume());
        return clip;
    }

    void play() override { start(false); }
    void playLooping() override { start(true); }

    void stop() override
    {
        m_state->looping = false;
        m_state->playing = 0;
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
        const quint64 playing = m_state->playing;
        if (playing == 0 || m_state->givenUp == playing)
            return false;
        const bool looping = m_state->looping;
        const bool begun = m_state->begun == playing;
        if (waitsInVain(begun, looping)) {
            // Its turn goes on without it; a loop plays on once it can.
            if (!looping)
                m_state->givenUp = playing;
            return false;
        }
        if (!begun || looping)
            return true;
        const qint64 duration = m_state->durationMs;
        const qint64 bound = (duration >= 0 ? duration : timings::kSoundLoadTimeoutMs) + timings::kSoundEndMarginMs;
        return msNow() - m_state->begunMs < bound;
    }

    qint64 durationMs() const override { return m_state->durationMs; }

private:
    // Whether the play under way waits in vain: on a sound server that has
    // shown that it hangs for the hang bound, before its sound began or
    // after; or, not begun without a hang shown, once it has waited long on
    // something outside the program (mayBegin()). A play that is not a loop
    // and has not begun waits at most the begin wait's bound plus its
    // sound's length (a load's bound while unknown) from its asking, however
    // busy the program's threads keep it.
    bool waitsInVain(bool begun, bool looping) const
    {
        if (!begun && !looping) {
            const qint64 duration = m_state->durationMs;
            const qint64 bound = timings::kSoundBeginWaitBoundMs
                + (duration >= 0 ? duration : qint64(timings::kSoundLoadTimeoutMs));
            if (msNow() - m_state->askedMs >= bound)
                return true;
        }
        const SoundServerLook server = lookAtSoundServer();
        if (server.hung)
            return server.hungMs >= timings::kSoundHangBoundMs;
        return !begun
            && !mayBegin(server.watched ? timings::kSoundBeginWaitBoundMs : timings::kSoundHangBoundMs);
    }

    // A play that has not begun yet, where the sound server shows no hang
    // (one that cannot be watched, or took the play and never answers): it
    // has waited on it while the program had nothing of its own to do (see
    // ThreadStates.h: a busy machine or disk stretches only the program's
    // own work), and counts as ended once it has waited so boundMs.
    bool mayBegin(qint64 boundMs) const
    {
        const qint64 now = msNow();
        const qint64 since = now - m_state->lookedMs.exchange(now);
        const std::optional<std::vector<ThreadState>> threads = threadStates(QCoreApplication::applicationPid());
        if (!threads || waitOutside(*threads, currentThreadId()))
            m_state->waitedMs += since;
        return m_state->waitedMs < boundMs;
    }

    void start(bool looping)
    {
        m_state->looping = looping;
        m_state->lookedMs = msNow();
        m_state->askedMs = m_state->lookedMs.load();
        m_state->waitedMs = 0;
        const quint64 number = ++m_state->plays;
        m_state->playing = number;
        // A clip played while the media are held gets its player now.
        onBackend([looping, number](Backend& b) { b.play(looping, number); });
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

    const SoundData m_sound;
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
    std::unique_ptr<QIODevice> device = soundDevice(sound);
    return media && device && media->probe(std::move(device), timeoutMs);
}

class QtSoundService final : public SoundService
{
public:
    SoundRef open(const QString& path) override
    {
        const std::optional<SoundData> sound = readSound(path);
        return sound ? openRead(*sound) : nullptr;
    }

    SoundRef openShipped(const QString& path) override
    {
        std::optional<SoundData> sound = readSound(path);
        if (!sound)
            return nullptr;
        sound->shipped = true;
        return openRead(*sound);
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

void prepareSounds()
{
    if (g_installed.load() == nullptr)
        mediaBackend();
}

bool soundsStarted()
{
    if (g_installed.load() != nullptr)
        return true;
    MediaBackend* media = mediaBackend();
    return media != nullptr && media->started();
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
