// The module of the sound and HTTP services (see platform/MediaBackend.h):
// everything that needs the media library (GStreamer), Qt Multimedia or Qt
// Network. Built as libbdx_media.so beside the programs and loaded on first
// use.

#include "platform/MediaBackend.h"
#include "platform/Timings.h"

#include <gst/gst.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// The media framework's own thread. Every player is made, played, stopped
// and destroyed there, and the audio outputs asked for: each of these may
// wait for the sound server, which may hang at any moment (a stopped
// daemon): the main thread only hands work over and never waits for it.
// What the players' pipelines tell comes there too. As the application
// object goes it asks the thread to end, and waits a short bound; one held
// by a hung server is left.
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

    // Media thread: the media library's own start (the load of its plugins)
    // begins only while the application object lives; false, not begun,
    // once it goes. endLoad() tells it is over.
    bool beginLoad()
    {
        const std::lock_guard lock(m_loadMutex);
        if (m_ending.load())
            return false;
        m_loading = true;
        return true;
    }
    void endLoad()
    {
        {
            const std::lock_guard lock(m_loadMutex);
            m_loading = false;
        }
        m_loaded.notify_all();
    }

    // Never destroyed: the thread, when a hung server holds it, may still
    // look at its locks as the process ends.
    static MediaThread& instance()
    {
        static auto* const thread = new MediaThread;
        return *thread;
    }

private:
    // Main thread, as the application object goes: the thread ends once the
    // work handed over before is done, or is left past the bound.
    static void endAtTheApplicationsEnd()
    {
        MediaThread& media = instance();
        if (media.m_thread == nullptr)
            return;
        {
            std::unique_lock lock(media.m_loadMutex);
            if (media.m_ending.exchange(true))
                return;
            // A start of the library under way is waited for: its loads of
            // plugins beside the process's end of its libraries (a program
            // that returns from main) aborted the process. It waits for no
            // sound server.
            media.m_loaded.wait_for(lock, std::chrono::milliseconds(platform::timings::kMediaLoadEndWaitMs),
                                    [&media] { return !media.m_loading; });
        }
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
    std::mutex m_loadMutex;
    std::condition_variable m_loaded;
    bool m_loading = false; // under m_loadMutex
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

// The same events, those of the main thread told there; begun and ended
// are told at once, where they are learnt.
ClipEvents toldOnMain(ClipEvents events)
{
    ClipEvents told;
    told.begun = std::move(events.begun);
    told.ended = std::move(events.ended);
    if (events.stopped)
        told.stopped = [stopped = std::move(events.stopped)](quint64 play) {
            tellMain([stopped, play] { stopped(play); });
        };
    if (events.durationMs)
        told.durationMs = [duration = std::move(events.durationMs)](qint64 d) {
            tellMain([duration, d] { duration(d); });
        };
    if (events.progressed)
        told.progressed = [progressed = std::move(events.progressed)] { tellMain(progressed); };
    return told;
}

// The media library's own player (playbin) plays each sound from what the
// program opened: its source is fed the bytes of the device handed over,
// never a name. Its audio sink gives the pipeline its clock, as the library's
// player does by default: a pipeline run on another clock (Qt's player runs
// every pipeline on the system clock) makes the sink follow that clock, and
// at a sound server whose time moves in long steps (a sink that renders in
// long blocks, as a null, network or Bluetooth sink does when no client asks
// for a low latency) it skipped pieces of every sound all along and cut its
// end: a 1 s sound heard 0.1 to 0.9 s.
constexpr char kFedSource[] = "appsrc://";
// What the source is fed at a time.
constexpr qint64 kFedChunkBytes = 64 * 1024;

// The bytes of a sound file as the program opened it, read from any of the
// library's threads, one read at a time; each source reads from its own
// place. The device belongs to no thread, so that it may go on whichever
// thread lets the bytes go last.
class SoundBytes
{
public:
    explicit SoundBytes(QIODevice* device)
        : m_device(device)
    {
        m_device->moveToThread(nullptr);
    }

    QByteArray read(qint64 at, qint64 most)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_device->seek(at))
            return {};
        return m_device->read(most);
    }

    qint64 size() const { return m_device->size(); }

private:
    std::mutex m_mutex;
    const std::unique_ptr<QIODevice> m_device;
};

// One source's feed: the bytes, and how far it has read them.
struct Feed
{
    std::shared_ptr<SoundBytes> bytes;
    qint64 at = 0;
};

// Data of a signal handler, deleted with the handler.
template <class T>
void deleteHandlerData(gpointer data, GClosure*)
{
    delete static_cast<T*>(data);
}

// The source's thread: the next bytes, then the stream's end.
void feedSource(GstElement* source, guint, gpointer data)
{
    auto* feed = static_cast<Feed*>(data);
    const QByteArray chunk = feed->bytes->read(feed->at, kFedChunkBytes);
    GstFlowReturn flow = GST_FLOW_OK;
    if (chunk.isEmpty()) {
        g_signal_emit_by_name(source, "end-of-stream", &flow);
        return;
    }
    feed->at += chunk.size();
    GstBuffer* buffer = gst_buffer_new_memdup(chunk.constData(), gsize(chunk.size()));
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    gst_buffer_unref(buffer);
}

// Each new source of the player reads the sound from its start, as a
// stream: the parsers read it as it comes, on the source's own thread.
void setUpSource(GstElement*, GstElement* source, gpointer data)
{
    const std::shared_ptr<SoundBytes>& bytes = *static_cast<std::shared_ptr<SoundBytes>*>(data);
    gst_util_set_object_arg(G_OBJECT(source), "stream-type", "stream");
    g_object_set(source, "size", gint64(bytes->size()), nullptr);
    g_signal_connect_data(source, "need-data", G_CALLBACK(feedSource), new Feed{bytes, 0},
                          deleteHandlerData<Feed>, GConnectFlags(0));
}

// What a pipeline's bus tells, handed to the media thread: the kind of
// message alone, and when it was posted (nowMs()), as long as the pipeline
// listens.
using BusListener = std::function<void(GstMessageType, qint64 atMs)>;

GstBusSyncReply tellBus(GstBus*, GstMessage* message, gpointer data)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR || type == GST_MESSAGE_ASYNC_DONE
        || type == GST_MESSAGE_DURATION_CHANGED) {
        QMetaObject::invokeMethod(
            mediaThread().home(),
            [listener = *static_cast<std::weak_ptr<BusListener>*>(data), type, at = nowMs()] {
                if (const std::shared_ptr<BusListener> told = listener.lock())
                    (*told)(type, at);
            },
            Qt::QueuedConnection);
    }
    // A message dropped here is the handler's to free.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// A player of the media library over bytes, made, driven and dropped on the
// media thread, where what its bus tells comes too. audioSink: the library's
// own choice when nullptr. Dropped, it stops at once and goes with what it
// holds.
class Pipeline
{
public:
    Pipeline(std::shared_ptr<SoundBytes> bytes, GstElement* audioSink, BusListener listener)
        : m_listener(std::make_shared<BusListener>(std::move(listener)))
    {
        GstElement* playbin = gst_element_factory_make("playbin", nullptr);
        if (playbin == nullptr) {
            if (audioSink != nullptr)
                gst_object_unref(gst_object_ref_sink(audioSink));
            return;
        }
        m_element = GST_ELEMENT(gst_object_ref_sink(playbin));
        gst_util_set_object_arg(G_OBJECT(m_element), "flags", "audio");
        if (audioSink != nullptr)
            g_object_set(m_element, "audio-sink", audioSink, nullptr);
        g_signal_connect_data(m_element, "source-setup", G_CALLBACK(setUpSource),
                              new std::shared_ptr<SoundBytes>(std::move(bytes)),
                              deleteHandlerData<std::shared_ptr<SoundBytes>>, GConnectFlags(0));
        g_object_set(m_element, "uri", kFedSource, nullptr);
        GstBus* bus = gst_element_get_bus(m_element);
        gst_bus_set_sync_handler(bus, tellBus, new std::weak_ptr<BusListener>(m_listener),
                                 [](gpointer data) { delete static_cast<std::weak_ptr<BusListener>*>(data); });
        gst_object_unref(bus);
    }

    ~Pipeline()
    {
        m_listener.reset();
        if (m_element == nullptr)
            return;
        // Its threads stopped first, its audio sink still open: a looping
        // play's next pass, being readied as the play was dropped, asked its
        // sink what it takes once the sink had closed, and the library's
        // sound client then aborted the program.
        gst_element_set_state(m_element, GST_STATE_READY);
        gst_element_set_state(m_element, GST_STATE_NULL);
        gst_object_unref(m_element);
    }

    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // nullptr when the library has no player.
    GstElement* element() const { return m_element; }

    bool setState(GstState state)
    {
        return m_element != nullptr && gst_element_set_state(m_element, state) != GST_STATE_CHANGE_FAILURE;
    }

    // Once prerolled: whether the sound goes to an output. Where no audio
    // sink opens (the sound server gone, no sound device), the library's
    // automatic choice puts a stand-in that drops the sound in time: the
    // play would run the sound's whole length, heard by nobody. True when no
    // sink is known yet.
    bool reachesAnOutput() const
    {
        GstElement* sink = nullptr;
        if (m_element != nullptr)
            g_object_get(m_element, "audio-sink", &sink, nullptr);
        if (sink == nullptr)
            return true;
        bool dropped = isStandIn(sink);
        if (!dropped && GST_IS_BIN(sink)) {
            GstIterator* children = gst_bin_iterate_recurse(GST_BIN(sink));
            GValue child = G_VALUE_INIT;
            while (!dropped && gst_iterator_next(children, &child) == GST_ITERATOR_OK) {
                dropped = isStandIn(GST_ELEMENT(g_value_get_object(&child)));
                g_value_reset(&child);
            }
            g_value_unset(&child);
            gst_iterator_free(children);
        }
        gst_object_unref(sink);
        return !dropped;
    }

    // Milliseconds, -1 when unknown.
    qint64 durationMs() const
    {
        gint64 ns = -1;
        if (m_element == nullptr || !gst_element_query_duration(m_element, GST_FORMAT_TIME, &ns) || ns < 0)
            return -1;
        return ns / GST_MSECOND;
    }

private:
    static bool isStandIn(GstElement* element)
    {
        const GstElementFactory* factory = gst_element_get_factory(element);
        if (factory == nullptr)
            return false;
        const gchar* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
        return g_strcmp0(name, "fakesink") == 0 || g_strcmp0(name, "fakeaudiosink") == 0;
    }

    GstElement* m_element = nullptr;
    std::shared_ptr<BusListener> m_listener;
};

// A looping play: as a pass ends, the next one is queued from the sound's
// start, without a gap (the library's thread that reads the sound asks).
void queueNextPass(GstElement* playbin, gpointer data)
{
    if (static_cast<std::shared_ptr<std::atomic<bool>>*>(data)->get()->load())
        g_object_set(playbin, "uri", kFedSource, nullptr);
}

// The sound of one play on its way to its sink, as the library's thread
// that takes it there sees it.
struct Flow
{
    // Buffers handed on so far, by every play of the player.
    std::shared_ptr<std::atomic<quint64>> flowed;
    // The last play silenced (ClipPlayer::silence()), and this one.
    std::shared_ptr<std::atomic<quint64>> silenced;
    quint64 play = 0;
};

// Counts the buffers of sound that a player hands on to its sink, which
// take it as the sound server takes them: a count that moves tells that the
// play goes on. The sink's own time is never asked for it: reading it as it
// plays moved it ahead of what the server had played (at a server whose time
// moves in steps), and the play then ended before its last tenth of a second.
// Once the play is silenced, its sound goes no further: a server that hung
// and answers again gets none of it, even before the framework's thread,
// held meanwhile, drops the play.
void watchFlow(GstElement* playbin, Flow flow)
{
    GstElement* counter = gst_element_factory_make("identity", nullptr);
    if (counter == nullptr)
        return;
    if (GstPad* pad = gst_element_get_static_pad(counter, "src")) {
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                const Flow& flow = *static_cast<Flow*>(data);
                if (flow.silenced->load() >= flow.play)
                    return GST_PAD_PROBE_DROP;
                ++*flow.flowed;
                return GST_PAD_PROBE_OK;
            },
            new Flow(std::move(flow)), [](gpointer data) { delete static_cast<Flow*>(data); });
        gst_object_unref(pad);
    }
    g_object_set(playbin, "audio-filter", counter, nullptr);
}

// A sound, from a device over the file the program opened. Media thread
// only. Each play runs a pipeline of its own from the sound's start; a stop,
// and a play asked for while one plays, drop that one at once. A file the
// library cannot play, a sound server that goes, or one gone before the play
// (no output takes the sound), ends the play at once; the next play tries
// again (the server may be back). A play silenced (silenced: the last one,
// set on any thread) is never made, or goes no further and is dropped.
class SoundPlayer final
{
public:
    SoundPlayer(QIODevice* device, ClipEvents events, std::shared_ptr<std::atomic<quint64>> silenced)
        : m_stopped(std::move(events.stopped))
        , m_duration(std::move(events.durationMs))
        , m_progressed(std::move(events.progressed))
        , m_begun(std::move(events.begun))
        , m_ended(std::move(events.ended))
        , m_bytes(std::make_shared<SoundBytes>(device))
        , m_silenced(std::move(silenced))
    {
        // While it plays, the sound flowing to its sink tells that the play
        // goes on.
        m_flow.setInterval(platform::timings::kPlayerFlowMs);
        QObject::connect(&m_flow, &QTimer::timeout, &m_flow, [this] {
            if (m_flowed->load() != std::exchange(m_lastFlowed, m_flowed->load()) && m_progressed)
                m_progressed();
        });
    }

    void play(bool looping, quint64 play)
    {
        m_pipeline.reset();
        m_play = play;
        *m_looping = looping;
        if (silenced()) {
            finish();
            return;
        }
        m_pipeline = std::make_unique<Pipeline>(m_bytes, nullptr,
                                                [this](GstMessageType type, qint64 at) { told(type, at); });
        GstElement* playbin = m_pipeline->element();
        if (playbin == nullptr) {
            finish();
            return;
        }
        g_signal_connect_data(playbin, "about-to-finish", G_CALLBACK(queueNextPass),
                              new std::shared_ptr<std::atomic<bool>>(m_looping),
                              deleteHandlerData<std::shared_ptr<std::atomic<bool>>>, GConnectFlags(0));
        g_object_set(playbin, "volume", double(m_volume), nullptr);
        watchFlow(playbin, Flow{m_flowed, m_silenced, play});
        // The state change may have waited for a sound server that hung
        // meanwhile, and the play been silenced.
        if (!m_pipeline->setState(GST_STATE_PLAYING) || silenced()) {
            finish();
            return;
        }
        m_flow.start();
    }

    void stop()
    {
        *m_looping = false;
        finish();
    }

    // The play under way, once silenced, goes.
    void dropSilenced()
    {
        if (m_pipeline && silenced())
            finish();
    }

    void setVolume(float volume)
    {
        m_volume = volume;
        if (m_pipeline)
            g_object_set(m_pipeline->element(), "volume", double(volume), nullptr);
    }

private:
    bool silenced() const { return m_silenced->load() >= m_play; }

    // at: when the pipeline posted it (nowMs()).
    void told(GstMessageType type, qint64 at)
    {
        if (silenced()) {
            finish();
            return;
        }
        switch (type) {
        case GST_MESSAGE_ASYNC_DONE:
            // Prerolled, its sink chosen: a play that no output takes is
            // over at once (the next play tries again: the server may be
            // back).
            if (!m_pipeline->reachesAnOutput()) {
                finish();
                break;
            }
            // A sound server that hangs takes the play and never readies
            // it: the play has begun only now.
            if (m_begun)
                m_begun(m_play, std::max<qint64>(nowMs() - at, 0));
            [[fallthrough]];
        case GST_MESSAGE_DURATION_CHANGED:
            if (const qint64 duration = m_pipeline->durationMs(); duration > 0 && m_duration)
                m_duration(duration);
            break;
        case GST_MESSAGE_EOS:
            // Its sink has played the last sample.
        case GST_MESSAGE_ERROR:
            finish();
            break;
        default:
            break;
        }
    }

    // The play under way ends: its end told first, since its pipeline's
    // going waits for the sound server. Told for its end, its stop, its
    // silence, or a file that cannot be played.
    void finish()
    {
        m_flow.stop();
        if (m_ended)
            m_ended(m_play);
        if (m_stopped)
            m_stopped(m_play);
        m_pipeline.reset();
    }

    std::function<void(quint64)> m_stopped;
    std::function<void(qint64)> m_duration;
    std::function<void()> m_progressed;
    std::function<void(quint64, qint64)> m_begun;
    std::function<void(quint64)> m_ended;
    const std::shared_ptr<SoundBytes> m_bytes;
    const std::shared_ptr<std::atomic<quint64>> m_silenced;
    // Read by the library's thread as a pass ends.
    const std::shared_ptr<std::atomic<bool>> m_looping = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<Pipeline> m_pipeline; // the play under way
    quint64 m_play = 0;                    // its name
    // Counted by the library's thread that takes the sound to the sink.
    const std::shared_ptr<std::atomic<quint64>> m_flowed = std::make_shared<std::atomic<quint64>>(0);
    QTimer m_flow;
    quint64 m_lastFlowed = 0;
    float m_volume = 1.0f;
};

// Media thread: asks the media library whether it finds audio in what
// device reads, within timeoutMs, played nowhere (no sound server is asked);
// answer gets the reply once.
class SoundProbe final
{
public:
    static void start(QIODevice* device, int timeoutMs, std::function<void(bool)> answer)
    {
        auto* probe = new SoundProbe(device, std::move(answer));
        QTimer::singleShot(timeoutMs, &probe->m_context, [probe] { probe->reply(false); });
        if (!probe->m_pipeline.setState(GST_STATE_PAUSED))
            probe->reply(false);
    }

private:
    SoundProbe(QIODevice* device, std::function<void(bool)> answer)
        : m_answer(std::move(answer))
        , m_pipeline(std::make_shared<SoundBytes>(device), gst_element_factory_make("fakesink", nullptr),
                     [this](GstMessageType type, qint64) { told(type); })
    {
    }

    void told(GstMessageType type)
    {
        if (type == GST_MESSAGE_ASYNC_DONE) {
            gint streams = 0;
            g_object_get(m_pipeline.element(), "n-audio", &streams, nullptr);
            reply(streams > 0);
        } else if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
            reply(false);
        }
    }

    void reply(bool playable)
    {
        if (std::exchange(m_replied, true))
            return;
        m_answer(playable);
        // Out of its own handlers.
        QTimer::singleShot(0, mediaThread().home(), [this] { delete this; });
    }

    std::function<void(bool)> m_answer;
    Pipeline m_pipeline;
    QObject m_context; // its bound's timer goes with it
    bool m_replied = false;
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
    // make: media thread, the player, which drops the plays numbered up
    // to silenced.
    MediaThreadPlayer(std::function<std::unique_ptr<Player>()> make, std::shared_ptr<std::atomic<quint64>> silenced)
        : m_silenced(std::move(silenced))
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

    void play(bool looping, quint64 play) override
    {
        onPlayer([looping, play](std::unique_ptr<Player>& player) {
            if (player)
                player->play(looping, play);
        });
    }

    void silence(quint64 play) override
    {
        quint64 last = m_silenced->load();
        while (last < play && !m_silenced->compare_exchange_weak(last, play)) {
        }
        onPlayer([](std::unique_ptr<Player>& player) {
            if (player)
                player->dropSilenced();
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
    // Any thread: the last play silenced, which the player reads.
    const std::shared_ptr<std::atomic<quint64>> m_silenced;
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
// question, and the making of any player, waits for the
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

// Whether a sound can be heard. A player made without an audio output never
// plays: without an output none is made, and the terminal is told once.
// Until the framework has started, a sound is silent. While its thread is
// held by a sound server that hangs, players are made all the same: their
// work waits there, and once the server answers the last sound asked is
// heard (those it followed are silenced before they are made).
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
    std::unique_ptr<platform::ClipPlayer> player(std::unique_ptr<QIODevice> device, ClipEvents events) override
    {
        if (!audioOutputPresent() || !device)
            return nullptr;
        auto silenced = std::make_shared<std::atomic<quint64>>(0);
        return std::make_unique<MediaThreadPlayer<SoundPlayer>>(
            [device = std::make_shared<HandedDevice>(std::move(device)), events = toldOnMain(std::move(events)),
             silenced] { return std::make_unique<SoundPlayer>(device->take(), events, silenced); },
            silenced);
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
                SoundProbe::start(device->take(), timeoutMs, [answer, waiting](bool playable) {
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
        // Asking for the outputs connects to the sound server; then the media
        // library starts and its first player loads its plugins, on the media
        // thread. Only the server's answer counts against a load's bound: the
        // library's start (a scan of its plugins after an update may take
        // seconds) would else make an output taken as unanswered.
        thread.post([] {
            QElapsedTimer asked;
            asked.start();
            const bool present = !QMediaDevices::audioOutputs().isEmpty();
            const bool answered = asked.elapsed() <= platform::timings::kSoundLoadTimeoutMs;
            if (!mediaThread().beginLoad())
                return;
            gst_init(nullptr, nullptr);
            if (GstElement* player = gst_element_factory_make("playbin", nullptr))
                gst_object_unref(gst_object_ref_sink(player));
            g_outputs = present ? Outputs::Present : answered ? Outputs::Absent : Outputs::Unanswered;
            mediaThread().endLoad();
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
