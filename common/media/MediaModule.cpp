// The module of the sound and HTTP services (see platform/MediaBackend.h):
// everything that needs Qt Multimedia or Qt Network. Built as
// libbdx_media.so beside the programs and loaded on first use.

#include "platform/MediaBackend.h"
#include "platform/Timings.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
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
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using platform::ClipEvents;
using platform::HttpReply;

// The source address the media player is given beside the device it reads
// (it takes none without one): it names no file, so nothing is looked up or
// opened by it.
QUrl readBytesSource()
{
    return QUrl(QStringLiteral("bdx-bytes:sound"));
}

// One of the program's own WAV sounds, through QSoundEffect, by its name.
// The effect is a child of the application object and goes with the player.
class EffectPlayer final : public platform::ClipPlayer
{
public:
    EffectPlayer(const QUrl& shippedWave, ClipEvents events)
    {
        m_effect = new QSoundEffect(QCoreApplication::instance());
        m_effect->setSource(shippedWave);
        QSoundEffect* e = m_effect;
        QObject::connect(e, &QSoundEffect::playingChanged, e, [e, stopped = std::move(events.stopped)] {
            if (!e->isPlaying() && stopped)
                stopped();
        });
    }

    ~EffectPlayer() override
    {
        if (m_effect) {
            m_effect->stop();
            delete m_effect.data();
        }
    }

    void play(bool looping) override
    {
        if (!m_effect)
            return;
        m_effect->setLoopCount(looping ? QSoundEffect::Infinite : 1);
        m_effect->stop();
        m_effect->play();
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    void setVolume(float volume) override
    {
        if (m_effect)
            m_effect->setVolume(volume);
    }

private:
    QPointer<QSoundEffect> m_effect;
};

// A media player that goes, with what it owns (its device, its audio output).
// The media library's player leaves its decoder's outputs in place when it is
// destroyed, and removes them only once its own object is gone: each removal
// then runs its handler on that object, freed memory, which crashed the
// program now and then at a turn followed by a new deal. Emptied of its
// source first, the player removes them itself, alive. Emptying it stops it,
// which waits up to a second for a player that plays (it needs the main
// thread to read on): a player goes once stopped, at once when it is (a
// player that never played, or that ended or failed), else muted at the end
// of its current pass. Players are no one's children: one still playing when
// the application ends is left to the process's end, never destroyed.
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
        if (QCoreApplication::instance() != nullptr)
            QTimer::singleShot(0, QCoreApplication::instance(), [guard, empty] {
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
// program opened. The player's pipeline reads the device on the main thread:
// a play or a stop asked of the player while it still reads the file's start
// (after it was made, or after a stop) makes the main thread wait for that
// read, which it is itself to serve, until the player gives up a second
// later. So a play asked for before the first read waits for it, and the
// player is never stopped: a stop mutes it and tells its end, and its owner
// drops it (dropPlayer()) unless another play comes first. The audio output
// and the device are the player's children: they go after it.
class DevicePlayer final : public platform::ClipPlayer
{
public:
    DevicePlayer(std::unique_ptr<QIODevice> device, ClipEvents events)
        : m_stopped(std::move(events.stopped))
    {
        m_player = new QMediaPlayer;
        m_device = device.release();
        m_device->setParent(m_player);
        m_output = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_output);
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player,
                         [duration = std::move(events.durationMs)](qint64 d) {
                             if (d > 0 && duration)
                                 duration(d);
                         });
        QObject::connect(m_player, &QMediaPlayer::positionChanged, m_player,
                         [progressed = std::move(events.progressed)](qint64) {
                             if (progressed)
                                 progressed();
                         });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::EndOfMedia) {
                m_ready = true;
                if (m_wanted)
                    startNow();
            } else if (s == QMediaPlayer::InvalidMedia) {
                ended();
            }
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player, [this] { ended(); });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player,
                         [this](QMediaPlayer::PlaybackState s) {
                             if (s == QMediaPlayer::StoppedState && !m_wanted)
                                 ended();
                         });
        m_player->setSourceDevice(m_device, readBytesSource());
    }

    ~DevicePlayer() override
    {
        // Dropped as it is, untold: a stop could wait on the pipeline.
        dropPlayer(m_player.data());
    }

    void play(bool looping) override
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

    void stop() override
    {
        m_wanted = false;
        if (m_output)
            m_output->setMuted(true);
        ended();
    }

    void setVolume(float volume) override
    {
        if (m_output)
            m_output->setVolume(volume);
    }

private:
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
    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
    QPointer<QIODevice> m_device;
    bool m_ready = false;   // the player has read the file's start
    bool m_wanted = false;  // a play waits for that read
    bool m_looping = false;
    bool m_failed = false;  // the file cannot be played: every play ends at once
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

// Whether the main thread may make a media player (to play or to probe).
bool playersMayBeMade()
{
    const Outputs outputs = g_outputs.load();
    return outputs == Outputs::Present || outputs == Outputs::Absent;
}

// Whether a sound can be heard. A sound effect or a player made without an
// audio output never plays, and Qt warns on the terminal for each one it
// makes: without an output none is made, and the warning is given once.
// Until the framework has started, a sound is silent.
bool audioOutputPresent()
{
    const Outputs outputs = g_outputs.load();
    if (outputs == Outputs::Present)
        return true;
    if (outputs == Outputs::Unknown)
        return false;
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("No audio device detected");
    }
    return false;
}

// Asks the media player whether it can play what device reads, within
// timeoutMs. The player owns the device, and goes as any other
// (dropPlayer()).
bool probeWithPlayer(std::unique_ptr<QIODevice> device, int timeoutMs)
{
    auto* player = new QMediaPlayer;
    QIODevice* read = device.release();
    read->setParent(player);
    QEventLoop loop;
    bool playable = false;
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) {
            playable = player->hasAudio();
            loop.quit();
        } else if (s == QMediaPlayer::InvalidMedia) {
            loop.quit();
        }
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    player->setSourceDevice(read, readBytesSource());
    if (player->mediaStatus() == QMediaPlayer::LoadingMedia || player->mediaStatus() == QMediaPlayer::NoMedia)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    else
        playable = player->mediaStatus() == QMediaPlayer::LoadedMedia && player->hasAudio();
    dropPlayer(player);
    return playable;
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
        return std::make_unique<EffectPlayer>(shippedWave, std::move(events));
    }

    std::unique_ptr<platform::ClipPlayer> player(std::unique_ptr<QIODevice> device, ClipEvents events) override
    {
        if (!audioOutputPresent())
            return nullptr;
        return std::make_unique<DevicePlayer>(std::move(device), std::move(events));
    }

    bool probe(std::unique_ptr<QIODevice> device, int timeoutMs) override
    {
        // Without a player nothing can tell: the file is taken as a sound,
        // which plays silently as every sound does then.
        if (!playersMayBeMade())
            return true;
        return probeWithPlayer(std::move(device), timeoutMs);
    }

    void startFramework() override
    {
        // Asking for the outputs connects to the sound server and starts the
        // framework; the first audio output made loads the rest of it (its
        // plugins), on the calling thread.
        QElapsedTimer asked;
        asked.start();
        const bool present = !QMediaDevices::audioOutputs().isEmpty();
        if (present) {
            const QAudioOutput output;
        }
        g_outputs = present ? Outputs::Present
            : asked.elapsed() <= platform::timings::kSoundLoadTimeoutMs ? Outputs::Absent
                                                                       : Outputs::Unanswered;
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
