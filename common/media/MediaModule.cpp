// The module of the sound and HTTP services (see platform/MediaBackend.h):
// everything that needs Qt Multimedia or Qt Network. Built as
// libbdx_media.so beside the programs and loaded on first use.

#include "platform/MediaBackend.h"
#include "platform/Timings.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

using platform::ClipEvents;
using platform::HttpReply;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The media framework's own thread. Everything of Qt Multimedia is made,
// asked, stopped and destroyed there: the question of the audio outputs,
// the players, the devices they read, the sound effects. Each of these may
// wait for the sound server, which may hang at any moment (a stopped
// daemon): the main thread only hands work over and never waits for it. The
// players' reads of their devices are served there too, never queued behind
// the main thread's work. As the application object goes it asks the thread
// to end, and waits a short bound; one held by a hung server is left.
class MediaThread
{
public:
    // Main thread, once, the application object alive.
    void start()
    {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("bdx media"));
        m_home = new QObject;
        m_home->moveToThread(m_thread);
        m_thread->start();
        qAddPostRoutine(&MediaThread::endAtTheApplicationsEnd);
    }

    // Any thread: work runs on the media thread, after the work handed
    // over before it; never waits. False, the work dropped, when the thread
    // does not run or ends.
    bool post(std::function<void()> work)
    {
        if (m_home == nullptr || m_ending.load())
            return false;
        if (m_posted.load() == m_done.load())
            m_progressMs = nowMs();
        ++m_posted;
        QMetaObject::invokeMethod(
            m_home,
            [this, work = std::move(work)] {
                work();
                m_progressMs = nowMs();
                ++m_done;
            },
            Qt::QueuedConnection);
        return true;
    }

    // Any thread: work handed over has waited there past a load's bound (the
    // thread waits for a sound server that hangs).
    bool held() const
    {
        return m_posted.load() != m_done.load()
            && nowMs() - m_progressMs.load() > platform::timings::kSoundLoadTimeoutMs;
    }

    // The media thread: a context of its own, for timers.
    QObject* home() const { return m_home; }

    // Media thread: whether events may still be handed to the main thread.
    bool mainListens() const { return !m_ending.load(); }

    static MediaThread& instance()
    {
        static MediaThread thread;
        return thread;
    }

private:
    // Main thread, as the application object goes: the thread ends once the
    // work handed over before is done, or is left past the bound.
    static void endAtTheApplicationsEnd()
    {
        MediaThread& media = instance();
        if (media.m_thread == nullptr || media.m_ending.exchange(true))
            return;
        QThread* thread = media.m_thread;
        QMetaObject::invokeMethod(media.m_home, [thread] { thread->quit(); }, Qt::QueuedConnection);
        // One already held is not waited for.
        if (!media.held())
            thread->wait(QDeadlineTimer(platform::timings::kMediaEndWaitMs));
    }

    // Never destroyed: a thread held by a hung server is left to the
    // process's end.
    QThread* m_thread = nullptr;
    QObject* m_home = nullptr;
    std::atomic<bool> m_ending{false};
    std::atomic<qint64> m_posted{0};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_progressMs{0};
};

MediaThread& mediaThread()
{
    return MediaThread::instance();
}

// Media thread: what a player tells goes to the main thread, as long as it
// listens.
void tellMain(std::function<void()> told)
{
    if (!told || !mediaThread().mainListens())
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(told), Qt::QueuedConnection);
}

// The same events, told on the main thread.
ClipEvents toldOnMain(ClipEvents events)
{
    ClipEvents told;
    if (events.stopped)
        told.stopped = [stopped = std::move(events.stopped)] { tellMain(stopped); };
    if (events.durationMs)
        told.durationMs = [duration = std::move(events.durationMs)](qint64 d) {
            tellMain([duration, d] { duration(d); });
        };
    if (events.progressed)
        told.progressed = [progressed = std::move(events.progressed)] { tellMain(progressed); };
    return told;
}

// The source address the media player is given beside the device it reads
// (it takes none without one): it names no file, so nothing is looked up or
// opened by it.
QUrl readBytesSource()
{
    return QUrl(QStringLiteral("bdx-bytes:sound"));
}

// One of the program's own WAV sounds, through QSoundEffect, by its name.
// Media thread only.
class EffectPlayer final
{
public:
    EffectPlayer(const QUrl& shippedWave, ClipEvents events)
        : m_effect(new QSoundEffect)
    {
        m_effect->setSource(shippedWave);
        QSoundEffect* e = m_effect.get();
        QObject::connect(e, &QSoundEffect::playingChanged, e, [e, stopped = std::move(events.stopped)] {
            if (!e->isPlaying() && stopped)
                stopped();
        });
    }

    ~EffectPlayer()
    {
        m_effect->disconnect();
        m_effect->stop();
    }

    void play(bool looping)
    {
        m_effect->setLoopCount(looping ? QSoundEffect::Infinite : 1);
        m_effect->stop();
        m_effect->play();
    }

    void stop() { m_effect->stop(); }
    void setVolume(float volume) { m_effect->setVolume(volume); }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

// A media player that goes, with what it owns (its device, its audio output).
// Media thread only. The media library's player leaves its decoder's outputs
// in place when it is destroyed, and removes them only once its own object is
// gone: each removal then runs its handler on that object, freed memory,
// which crashed the program now and then at a turn followed by a new deal.
// Emptied of its source first, the player removes them itself, alive.
// Emptying it stops it, which waits up to a second for a player that plays
// (it reads on this thread): a player goes once stopped, at once when it is
// (a player that never played, or that ended or failed), else muted at the
// end of its current pass. Players are no one's children: one still playing
// when the application ends is left to the process's end, never destroyed.
void dropPlayer(QMediaPlayer* player)
{
    if (player == nullptr)
        return;
    player->disconnect();
    // Held here until they go (never destroyed itself), so that one left at
    // the end is still known.
    static auto* const going = new std::vector<QMediaPlayer*>;
    going->push_back(player);
    const auto empty = [player] {
        player->setSource(QUrl());
        std::erase(*going, player);
        delete player;
    };
    if (player->playbackState() == QMediaPlayer::StoppedState || player->mediaStatus() == QMediaPlayer::InvalidMedia
        || player->error() != QMediaPlayer::NoError) {
        empty();
        return;
    }
    if (QAudioOutput* output = player->audioOutput())
        output->setMuted(true);
    player->setLoops(1);
    // Out of the player's own signals, once.
    const auto later = [guard = QPointer<QMediaPlayer>(player), empty] {
        QTimer::singleShot(0, mediaThread().home(), [guard, empty] {
            if (guard)
                empty();
        });
    };
    QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [later](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState)
            later();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, later);
}

// Any other sound, through QMediaPlayer, from a device over the file the
// program opened. Media thread only. The player's pipeline reads the device
// on this thread: a play or a stop asked of the player while it still reads
// the file's start (after it was made, or after a stop) makes the thread
// wait for that read, which it is itself to serve, until the player gives up
// a second later. So a play asked for before the first read waits for it,
// and the player is never stopped: a stop mutes it and tells its end, and
// its owner drops it (dropPlayer()) unless another play comes first. The
// audio output and the device are the player's children: they go after it.
// A player that fails before it has read the file's start, or stops reading
// it before then, is made again, a few times, over the same device from its
// start: the media library's parser of an AIFF, which pulls the file's bytes
// on a thread of its own, may hand its sound on before the library has
// linked the player's output; it then stops, and the player stays loading
// for good, silent, and tells nothing (one play in 20 to 60 here; a new
// player plays).
class DevicePlayer final
{
public:
    DevicePlayer(QIODevice* device, ClipEvents events)
        : m_stopped(std::move(events.stopped))
        , m_duration(std::move(events.durationMs))
        , m_progressed(std::move(events.progressed))
    {
        makePlayer(device);
    }

    ~DevicePlayer()
    {
        // The watch goes with its owner; the player may stay a while.
        delete m_watch.data();
        // Dropped as it is, untold: a stop could wait on the pipeline.
        dropPlayer(m_player.data());
    }

    void play(bool looping)
    {
        if (m_failed) {
            ended();
            return;
        }
        m_looping = looping;
        m_wanted = true;
        if (m_ready)
            startNow();
    }

    void stop()
    {
        m_wanted = false;
        if (m_output)
            m_output->setMuted(true);
        ended();
    }

    void setVolume(float volume)
    {
        m_volume = volume;
        if (m_output)
            m_output->setVolume(volume);
    }

private:
    // How many times a player that fails before it has read the file's
    // start is made again.
    static constexpr int kRemakes = 4;

    void makePlayer(QIODevice* device)
    {
        m_player = new QMediaPlayer;
        m_device = device;
        m_device->setParent(m_player);
        m_output = new QAudioOutput(m_player);
        m_output->setVolume(m_volume);
        m_player->setAudioOutput(m_output);
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this](qint64 d) {
            if (d > 0 && m_duration)
                m_duration(d);
        });
        QObject::connect(m_player, &QMediaPlayer::positionChanged, m_player, [this](qint64) {
            if (m_progressed)
                m_progressed();
        });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::EndOfMedia) {
                m_ready = true;
                if (m_wanted)
                    startNow();
            } else if (s == QMediaPlayer::InvalidMedia) {
                failed();
            }
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player, [this] { failed(); });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player,
                         [this](QMediaPlayer::PlaybackState s) {
                             if (s == QMediaPlayer::StoppedState && !m_wanted)
                                 ended();
                         });
        m_player->setSourceDevice(m_device, readBytesSource());
        // Until it has read the file's start: made again when its reads
        // stop a while (a slow read goes on moving).
        if (m_remakes < kRemakes) {
            auto* watch = new QTimer(m_player);
            m_watch = watch;
            watch->setInterval(platform::timings::kPlayerStillMs);
            QObject::connect(watch, &QTimer::timeout, watch, [this, watch, last = qint64(-1)]() mutable {
                if (m_ready || !m_device) {
                    watch->stop();
                    return;
                }
                if (std::exchange(last, m_device->pos()) == m_device->pos()) {
                    watch->stop();
                    failed();
                }
            });
            watch->start();
        }
    }

    // The player failed: before it read the file's start, it is made again
    // (out of its own signals), unless it was made again enough already.
    void failed()
    {
        if (m_remaking)
            return;
        if (m_ready || m_remakes >= kRemakes || !m_device) {
            ended();
            return;
        }
        ++m_remakes;
        m_remaking = true;
        const std::weak_ptr<int> alive = m_alive;
        QTimer::singleShot(0, mediaThread().home(), [this, alive, failedPlayer = m_player] {
            // Its owner went meanwhile, with the player.
            if (alive.expired() || !failedPlayer)
                return;
            QIODevice* device = m_device.data();
            device->setParent(nullptr);
            delete m_watch.data();
            dropPlayer(failedPlayer.data());
            m_remaking = false;
            if (!device->seek(0)) {
                delete device;
                m_failed = true;
                ended();
                return;
            }
            makePlayer(device);
            // A new try: the play goes on (a clip dropped meanwhile is kept
            // for it).
            if (m_progressed)
                m_progressed();
        });
    }

    void startNow()
    {
        m_wanted = false;
        if (!m_player || !m_output)
            return;
        m_output->setMuted(false);
        m_player->setLoops(m_looping ? QMediaPlayer::Infinite : 1);
        m_player->setPosition(0);
        m_player->play();
    }

    // Told once per play: its end, its stop, or a file the player cannot play.
    void ended()
    {
        if (m_player && (m_player->mediaStatus() == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError))
            m_failed = true;
        m_wanted = false;
        if (m_stopped)
            m_stopped();
    }

    std::function<void()> m_stopped;
    std::function<void(qint64)> m_duration;
    std::function<void()> m_progressed;
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
    QPointer<QIODevice> m_device;
    QPointer<QTimer> m_watch; // until the player has read the file's start
    float m_volume = 1.0f;
    bool m_ready = false;    // the player has read the file's start
    bool m_wanted = false;   // a play waits for that read
    bool m_looping = false;
    bool m_failed = false;   // the file cannot be played: every play ends at once
    bool m_remaking = false; // a failed player is being made again
    int m_remakes = 0;
    const std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Players whose thread ended before they went: kept, never destroyed.
std::vector<std::shared_ptr<void>>& keptToTheEnd()
{
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    return *kept;
}

// The main thread's hold on a player of the media thread: each call hands
// its work over and returns. The player is made there first, and goes there
// when the hold goes; what it tells comes on the main thread.
template <class Player>
class MediaThreadPlayer final : public platform::ClipPlayer
{
public:
    // make: media thread, the player.
    explicit MediaThreadPlayer(std::function<std::unique_ptr<Player>()> make)
    {
        onPlayer([make = std::move(make)](std::unique_ptr<Player>& player) { player = make(); });
    }

    ~MediaThreadPlayer() override
    {
        // Once the thread has ended, the player is left as it is, never
        // destroyed here: its destruction may wait for the sound server.
        if (!onPlayer([](std::unique_ptr<Player>& player) { player.reset(); }))
            keptToTheEnd().push_back(m_slot);
    }

    void play(bool looping) override
    {
        onPlayer([looping](std::unique_ptr<Player>& player) {
            if (player)
                player->play(looping);
        });
    }

    void stop() override
    {
        onPlayer([](std::unique_ptr<Player>& player) {
            if (player)
                player->stop();
        });
    }

    void setVolume(float volume) override
    {
        onPlayer([volume](std::unique_ptr<Player>& player) {
            if (player)
                player->setVolume(volume);
        });
    }

private:
    template <class Fn>
    bool onPlayer(Fn work)
    {
        return mediaThread().post([slot = m_slot, work = std::move(work)] { work(*slot); });
    }

    // Media thread only; shared with the work handed over, so that work
    // still waiting when the hold goes finds it.
    const std::shared_ptr<std::unique_ptr<Player>> m_slot = std::make_shared<std::unique_ptr<Player>>();
};

// A device handed over to the media thread: moved to it from the main
// thread, and deleted there unless a player took it.
struct HandedDevice
{
    explicit HandedDevice(std::unique_ptr<QIODevice> d)
        : device(d.release())
    {
        if (QObject* home = mediaThread().home())
            device->moveToThread(home->thread());
    }
    ~HandedDevice() { delete device; }
    HandedDevice(const HandedDevice&) = delete;
    HandedDevice& operator=(const HandedDevice&) = delete;

    QIODevice* take() { return std::exchange(device, nullptr); }

    QIODevice* device;
};

// What the thread that starts the media framework learnt of the system's
// audio outputs. The main thread never asks the media library itself: the
// question, and the making of any player or sound effect, waits for the
// sound server, which may never answer (a hung server, or the stale socket
// of a hung daemon, holds it for half a minute at a time, over and over).
enum class Outputs
{
    Unknown,  // the framework still starts: nothing is made
    Present,  // sounds play
    Absent,   // no output, told at once: players may still read a file
    Unanswered // no output, told only after a load's bound: nothing is made
};
std::atomic<Outputs> g_outputs{Outputs::Unknown};

// Whether a player may be made now (to play or to probe): the framework
// knows its outputs, and its thread is not held by a hung sound server.
bool playersMayBeMade()
{
    const Outputs outputs = g_outputs.load();
    return (outputs == Outputs::Present || outputs == Outputs::Absent) && !mediaThread().held();
}

// Whether a sound can be heard. A sound effect or a player made without an
// audio output never plays, and Qt warns on the terminal for each one it
// makes: without an output none is made, and the warning is given once.
// Until the framework has started, and while its thread is held, a sound is
// silent.
bool audioOutputPresent()
{
    const Outputs outputs = g_outputs.load();
    if (outputs == Outputs::Present)
        return !mediaThread().held();
    if (outputs == Outputs::Unknown)
        return false;
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("No audio device detected");
    }
    return false;
}

// Media thread: asks a media player whether it can play what device reads,
// within timeoutMs; answer gets the reply once. The player owns the device,
// and goes as any other (dropPlayer()).
void probeWithPlayer(QIODevice* device, int timeoutMs, std::function<void(bool)> answer)
{
    auto* player = new QMediaPlayer;
    device->setParent(player);
    auto replied = std::make_shared<bool>(false);
    const auto reply = [player, replied, answer = std::move(answer)](bool playable) {
        if (std::exchange(*replied, true))
            return;
        answer(playable);
        // Out of the player's own signals.
        QTimer::singleShot(0, mediaThread().home(), [guard = QPointer<QMediaPlayer>(player)] {
            if (guard)
                dropPlayer(guard.data());
        });
    };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player, reply](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia)
            reply(player->hasAudio());
        else if (s == QMediaPlayer::InvalidMedia)
            reply(false);
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [reply] { reply(false); });
    QTimer::singleShot(timeoutMs, player, [reply] { reply(false); });
    player->setSourceDevice(device, readBytesSource());
    if (player->mediaStatus() != QMediaPlayer::LoadingMedia && player->mediaStatus() != QMediaPlayer::NoMedia)
        reply(player->mediaStatus() == QMediaPlayer::LoadedMedia && player->hasAudio());
}

// The proxy that the environment names for url ("https_proxy", "http_proxy"
// or "all_proxy", in lower or upper case; none for a host that "no_proxy"
// lists), or none. Reads variables only: never a system lookup.
QNetworkProxy environmentProxyFor(const QUrl& url)
{
    const auto variable = [](const char* name) {
        QByteArray value = qgetenv(name);
        if (value.isEmpty())
            value = qgetenv(QByteArray(name).toUpper().constData());
        return QString::fromLocal8Bit(value).trimmed();
    };
    const QString host = url.host().toLower();
    const QStringList skipped = variable("no_proxy").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString entry : skipped) {
        entry = entry.trimmed().toLower();
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (entry == QLatin1String("*") || host == entry || host.endsWith(QLatin1Char('.') + entry))
            return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    QString address = variable(url.scheme() == QLatin1String("https") ? "https_proxy" : "http_proxy");
    if (address.isEmpty())
        address = variable("all_proxy");
    if (address.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (!address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    const QUrl proxyUrl(address);
    if (!proxyUrl.isValid() || proxyUrl.host().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const bool socks = proxyUrl.scheme().startsWith(QLatin1String("socks"));
    return QNetworkProxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, proxyUrl.host(),
                         quint16(proxyUrl.port(socks ? 1080 : 8080)), proxyUrl.userName(), proxyUrl.password());
}

// One GET: calls done once and deletes the manager, which owns the reply.
class HttpRequest : public QObject
{
public:
    HttpRequest(QObject* context, std::function<void(const HttpReply&)> done)
        : QObject(context)
        , m_done(std::move(done))
    {
    }

    void start(const QUrl& url, int timeoutMs)
    {
        m_reply.url = url;
        // No system proxy lookup: Qt makes it on the calling (main) thread
        // inside get(), through a library that may wait minutes without a
        // network, and waits for it again when the program ends. A proxy set
        // in the environment is still used, since reading it cannot block.
        m_manager->setProxy(environmentProxyFor(url));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(timeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QNetworkReply* reply = m_manager->get(request);
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            if (received > platform::timings::kHttpMaxBodyBytes) {
                m_tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
        // A second bound beside the transfer timeout, for a server that keeps
        // trickling bytes.
        QTimer::singleShot(timeoutMs, this, [reply] {
            if (reply->isRunning())
                reply->abort();
        });
    }

private:
    void finished(QNetworkReply* reply)
    {
        m_reply.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_reply.headers = reply->rawHeaderPairs();
        if (m_tooLarge) {
            fail(int(QNetworkReply::UnknownContentError), QStringLiteral("Answer too large"));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(int(reply->error()), reply->errorString());
            return;
        }
        m_reply.body = reply->read(platform::timings::kHttpMaxBodyBytes);
        m_reply.ok = m_reply.status >= 200 && m_reply.status < 300;
        if (!m_reply.ok)
            m_reply.errorText = QStringLiteral("HTTP status %1").arg(m_reply.status);
        deliver();
    }

    void fail(int code, const QString& text)
    {
        m_reply.ok = false;
        m_reply.errorCode = code == 0 ? -1 : code;
        m_reply.errorText = text;
        m_reply.body.clear();
        deliver();
    }

    void deliver()
    {
        if (m_delivered)
            return;
        m_delivered = true;
        // Out of the network code's signal before the request goes away.
        QTimer::singleShot(0, this, [this] {
            auto done = std::move(m_done);
            const HttpReply reply = m_reply;
            deleteLater();
            if (done)
                done(reply);
        });
    }

    QNetworkAccessManager* m_manager = new QNetworkAccessManager(this);
    std::function<void(const HttpReply&)> m_done;
    HttpReply m_reply;
    bool m_tooLarge = false;
    bool m_delivered = false;
};

class QtMediaBackend final : public platform::MediaBackend
{
public:
    std::unique_ptr<platform::ClipPlayer> effect(const QUrl& shippedWave, ClipEvents events) override
    {
        if (!audioOutputPresent())
            return nullptr;
        return std::make_unique<MediaThreadPlayer<EffectPlayer>>(
            [shippedWave, events = toldOnMain(std::move(events))] {
                return std::make_unique<EffectPlayer>(shippedWave, events);
            });
    }

    std::unique_ptr<platform::ClipPlayer> player(std::unique_ptr<QIODevice> device, ClipEvents events) override
    {
        if (!audioOutputPresent() || !device)
            return nullptr;
        return std::make_unique<MediaThreadPlayer<DevicePlayer>>(
            [device = std::make_shared<HandedDevice>(std::move(device)), events = toldOnMain(std::move(events))] {
                return std::make_unique<DevicePlayer>(device->take(), events);
            });
    }

    bool probe(std::unique_ptr<QIODevice> device, int timeoutMs) override
    {
        // Without a player nothing can tell: the file is taken as a sound,
        // which plays silently as every sound does then.
        if (!playersMayBeMade() || !device)
            return true;
        // The answer comes from the media thread; meanwhile the main thread
        // handles its events, as the wait for a dialog does.
        struct Answer
        {
            std::atomic<bool> begun{false};
            std::atomic<bool> given{false};
            std::atomic<bool> playable{false};
        };
        const auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        const QPointer<QEventLoop> waiting(&loop);
        const bool handed = mediaThread().post(
            [answer, waiting, timeoutMs, device = std::make_shared<HandedDevice>(std::move(device))] {
                answer->begun = true;
                probeWithPlayer(device->take(), timeoutMs, [answer, waiting](bool playable) {
                    answer->playable = playable;
                    answer->given = true;
                    tellMain([waiting] {
                        if (waiting)
                            waiting->quit();
                    });
                });
            });
        if (!handed)
            return true;
        // The probe bounds itself from its start: twice that bound passed, the
        // thread did not come to it in time.
        QTimer::singleShot(2 * timeoutMs, &loop, &QEventLoop::quit);
        if (!answer->given)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A thread that did not come to it in time is held: as without a
        // player.
        return answer->given ? answer->playable.load() : !answer->begun;
    }

    void startFramework() override
    {
        MediaThread& thread = mediaThread();
        thread.start();
        // Asking for the outputs connects to the sound server and starts the
        // framework; the first audio output made loads the rest of it (its
        // plugins), on the media thread.
        thread.post([] {
            QElapsedTimer asked;
            asked.start();
            const bool present = !QMediaDevices::audioOutputs().isEmpty();
            if (present) {
                const QAudioOutput output;
            }
            g_outputs = present ? Outputs::Present
                : asked.elapsed() <= platform::timings::kSoundLoadTimeoutMs ? Outputs::Absent
                                                                           : Outputs::Unanswered;
        });
    }

    bool started() override { return g_outputs.load() != Outputs::Unknown; }

    void get(const QUrl& url, int timeoutMs, QObject* context, std::function<void(const HttpReply&)> done) override
    {
        // The request lives as a child of context and dies with it.
        auto* request = new HttpRequest(context, std::move(done));
        request->start(url, timeoutMs);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT platform::MediaBackend* bdxMediaBackend()
{
    static QtMediaBackend backend;
    return &backend;
}
