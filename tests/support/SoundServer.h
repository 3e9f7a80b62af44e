#pragma once

// A sound server of the test program's own, to hear what the programs play:
// PulseAudio with two null sinks as its only outputs (the programs' and the
// control's), started as the user running the test (root included) on a
// socket in a folder of the test program's own folder, and stopped with the
// test (or by the system when the test dies first). Made before the
// programs' sound service first runs, it is the server they play to
// (PULSE_SERVER). It listens on its socket itself, or is handed it as a
// desktop starts it (Listener). A recording of a sink's monitor tells what
// was heard.
//
// Use: a SoundServer for the test program's life (initTestCase), QVERIFY2 on
// its error(); then plays judged beside the control (ControlledPlays.h), or,
// where no play is judged whole, a SinkRecording started (waitStarted)
// before the sound, and waitHeard() for the span the sound should fill.

#include <QByteArray>
#include <QMetaType>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// The state letter of a process ('T' stopped, 'Z' ended, not yet waited
// for), 0 when there is none.
char processState(qint64 pid);

// The variable that gives the processes a test starts the address of its
// sound server.
inline constexpr char kTestSoundServer[] = "BDX_TEST_SOUND_SERVER";

// The server's two sinks: the programs' (where they play, by default), and
// the control's beside it, recorded apart (ControlledPlays.h).
enum class Sink { Program, Control };

// How a server comes by its socket: it listens on it itself, or it is handed
// it as a desktop's service manager hands a sound server its socket when it
// starts it on demand (descriptor 3, LISTEN_FDS=1, LISTEN_PID its own id):
// an idle parent that listens on it made the server, and holds the socket
// all along, resting. A client's peer credentials then name that parent.
// A SoundServer so started also shares memory with its clients, as a
// desktop's does.
enum class Listener { Itself, HandedOver };

class SoundServer
{
public:
    // The server the programs play to (PULSE_SERVER), or, aside, only the
    // processes a test starts with its address.
    enum class Use { Default, Aside };

    explicit SoundServer(Use use = Use::Default, Listener listener = Listener::Itself);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty once the server runs; else why it does not (a row that needs it
    // fails with this).
    QString error() const { return m_error; }
    // "unix:" and its socket.
    QString address() const;
    // The server's process (never the parent that handed it its socket).
    qint64 processId() const;
    // A sink's name, and the source that records what it plays.
    static QString sinkName(Sink sink);
    static QString monitor(Sink sink = Sink::Program);
    // The server stops answering, as a hung daemon does (SIGSTOP, once the
    // system shows it stopped), until it goes on (SIGCONT); it goes on
    // before it is stopped.
    bool hang();
    bool goOn();

private:
    bool running() const;
    void stop();
    void startHandedOver(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment);

    QTemporaryDir m_folder;
    // The server where it listens itself; else the server handed its
    // socket, and the parent that handed it (a child of the test's, which
    // keeps the server's end unreaped: its id stays the server's).
    QProcess m_daemon;
    pid_t m_handedOver = -1;
    pid_t m_parent = -1;
    QString m_error;
};

// A sound server that has hung: a socket, in a folder of the test program's
// own, that takes every connection and never answers, as a stale socket of a
// hung daemon does. The processes the test starts play to it when their
// environment names its address in kTestSoundServer.
class HungSoundServer
{
public:
    HungSoundServer();
    ~HungSoundServer();
    HungSoundServer(const HungSoundServer&) = delete;
    HungSoundServer& operator=(const HungSoundServer&) = delete;

    // Empty once it listens; else why it does not.
    QString error() const { return m_error; }
    // "unix:" and its socket.
    QString address() const;
    // How many connections it took so far.
    int connections() const { return m_taken; }

private:
    void takeConnections();

    QTemporaryDir m_folder;
    int m_listening = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_taken{0};
    std::vector<int> m_held;
    std::thread m_taker;
    QString m_error;
};

// A stand-in for a sound server's process, to tell its hang
// (platform/SoundServerWatch.h): a process of its own on a socket in a
// folder of the test program's own, which PULSE_SERVER names while the
// stand-in lives. It listens on the socket itself, or is handed it as a
// desktop's service manager hands a sound server its socket: an idle
// parent made it and listens, and holds it all along. It takes each
// connection and never reads it, or takes none, so that what a client
// sends lies unread. It rests all along (waits on nothing), or works all
// along (a server that a busy machine keeps from its clients); stop() stops
// it as a hung daemon is stopped.
class ServerStandIn
{
public:
    enum class Mode { Resting, Working };
    using Listener = testsupport::Listener;

    explicit ServerStandIn(Mode mode, Listener listener = Listener::Itself, bool takes = true);
    ~ServerStandIn();
    ServerStandIn(const ServerStandIn&) = delete;
    ServerStandIn& operator=(const ServerStandIn&) = delete;

    // Empty once it listens; else why it does not.
    QString error() const { return m_error; }
    // The stand-in's process, and the parent that handed it its socket
    // (-1 where it listens itself).
    qint64 processId() const { return m_child; }
    qint64 parentId() const { return m_parent; }
    // A connection of the test program's to it, as a sound client makes
    // (closed with the stand-in), once the stand-in has taken it where it
    // takes them (and a resting one rests again); -1 when it cannot be made.
    int connect();
    // Sends bytes on a connection: they lie unread.
    bool send(int connection, int bytes);
    // Stops it (SIGSTOP, once the system shows it stopped), or lets it go
    // on.
    bool stop();
    bool goOn();

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    Mode m_mode;
    bool m_takes;
    pid_t m_child = -1;
    pid_t m_parent = -1;
    std::vector<int> m_connections;
    QString m_error;
};

// How the recorder listens to the sink. Closely: it asks the server for a
// latency of 20 ms, which makes the sink render in short steps. As a
// desktop: at the recorder's default latency, as a desktop's server runs
// when no client asks for a low one; the null sink then renders in long
// blocks and the server's time moves in steps, as a sink of long buffers
// (network, Bluetooth, some USB outputs) makes it move.
enum class Listening { Closely, AsADesktop };

// What one of the server's sinks plays from the moment it starts: 8000
// samples a second, mono, 16 bits, read as the recorder delivers them.
class SinkRecording
{
public:
    explicit SinkRecording(const SoundServer& server, Listening listening = Listening::Closely,
                           Sink sink = Sink::Program);
    // The server at address ("unix:" and its socket), one that another
    // process started.
    explicit SinkRecording(const QString& address, Listening listening = Listening::Closely,
                           Sink sink = Sink::Program);
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // Waits until the recorder delivers the sink's sound, and then until the
    // sink has been silent for a while (a sound played before has ended);
    // what comes after counts. False when it does not, error() telling why.
    bool waitStarted();
    // Waits until at least ms of sound above silence were recorded (handling
    // events meanwhile); false when the bound (ms and the tests' bound of a
    // wait) passed first.
    bool waitHeard(qint64 ms);
    // Waits until ms more were recorded, silence included.
    bool waitRecorded(qint64 ms);
    // The milliseconds of sound above silence recorded since it started, in
    // spans of 10 ms.
    qint64 heardMs();
    // The milliseconds recorded since it started, silence included.
    qint64 recordedMs();
    // What was heard of each sound since it started, in order: the
    // milliseconds above silence of each stretch of sound that at least
    // gapMs of silence sets apart from the next.
    std::vector<qint64> heardSpans(qint64 gapMs = 300);
    // The same stretches, each with where it begins: the milliseconds
    // recorded since the start before it.
    std::vector<std::pair<qint64, qint64>> heardPieces(qint64 gapMs = 300);
    // The milliseconds of silence at the recording's end, since it started.
    qint64 quietMs();
    // Waits until the sound after those this has told of (from the start)
    // has been heard and has ended (handling events meanwhile), within
    // clipMs and the tests' bound of a wait: what was heard of it, the
    // milliseconds above silence of its first stretch (0 when none came).
    qint64 waitNextSound(qint64 clipMs);
    // Waits until the sink has been silent for ms (handling events
    // meanwhile), within ms and the tests' bound of a wait.
    bool waitQuiet(qint64 ms);
    // The milliseconds, in spans of 10 ms, whose loudest sample passes peak:
    // clicks, where a sound whose loudest sample is peak was cut.
    qint64 clickMs(int peak);

    // One sound as the recording holds it: its stretches of sound, one after
    // the other, until 600 ms of silence.
    struct Sound
    {
        qint64 beganMs = -1;     // where it began (recordedMs()); -1 when none did
        qint64 endMs = -1;       // where its last stretch ended
        qint64 firstPieceMs = 0; // above silence, of its first stretch (pieceGapMs of silence end one)
        int pieces = 0;          // such stretches
        qint64 heardMs = 0;      // above silence, of all of them
        qint64 clickMs = 0;      // whose loudest sample passes the peak asked for
        qint64 firstClickMs = -1; // where the first of those is, from where it began
        qint64 edgeClickMs = 0;  // of those, in its first 10 ms and its last
        bool ended = false;      // the silence after it recorded
    };
    // The first sound that began at fromMs or after (recordedMs() as it was
    // asked for: what comes later lies beyond it), clicks told past
    // clickPeak within clicksWithinMs of its beginning, its stretches set
    // apart by pieceGapMs of silence.
    Sound soundFrom(qint64 fromMs, int clickPeak, qint64 pieceGapMs = 300,
                    qint64 clicksWithinMs = std::numeric_limits<qint64>::max());
    // The milliseconds above silence recorded from fromMs on.
    qint64 heardMsFrom(qint64 fromMs);
    // Which tones sound, window by window: for each windowMs recorded since
    // it started, the level of each of frequencies (Hz, below 4000), as the
    // peak of a sine of that frequency filling the window would be. Tones
    // 150 Hz or more apart, over 50 ms, each leave the other's level under
    // a thousandth of their own.
    std::vector<std::vector<int>> toneLevels(const std::vector<int>& frequencies, qint64 windowMs = 50);
    // Whether the recorder still records.
    bool recording() const { return m_recorder.state() != QProcess::NotRunning; }
    QString error() const { return m_error; }

private:
    void start(const QString& address, Listening listening, Sink sink);
    void take();

    QProcess m_recorder;
    QByteArray m_samples;
    qsizetype m_from = 0;    // the first sample that counts
    std::vector<int> m_peaks; // the loudest sample of each 10 ms from there
    std::size_t m_soundsTaken = 0; // the stretches waitNextSound() told of
    QString m_error;
};

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::Listening)
Q_DECLARE_METATYPE(testsupport::ServerStandIn::Mode)
Q_DECLARE_METATYPE(testsupport::ServerStandIn::Listener)
