#include "SoundServer.h"

#include "TestSupport.h"
#include "platform/ThreadStates.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The programs' sink, and the control's beside it (ControlledPlays.h).
const char kSink[] = "bdx_null";
const char kControlSink[] = "bdx_control";

// Where a unix socket at path is, in place; false when the path does not fit.
bool socketPlace(const QByteArray& path, sockaddr_un& place)
{
    place = {};
    place.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof(place.sun_path))
        return false;
    std::memcpy(place.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// A unix socket bound at path, not listening yet, closed on exec; -1 where it
// cannot be (errno tells why).
int boundSocket(const QByteArray& path)
{
    sockaddr_un place;
    if (!socketPlace(path, place)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int bound = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bound >= 0 && ::bind(bound, reinterpret_cast<const sockaddr*>(&place), sizeof(place)) != 0) {
        const int error = errno;
        ::close(bound);
        errno = error;
        return -1;
    }
    return bound;
}

// After a fork (only calls that are safe there): tells the test a
// process's id on ready.
void tellId(int ready, pid_t pid)
{
    if (::write(ready, &pid, sizeof pid) != ssize_t(sizeof pid))
        ::_exit(1);
}

// After a fork: keeps only the descriptors a and b, the standard streams
// going nowhere.
void keepOnly(int a, int b)
{
    const int nowhere = ::open("/dev/null", O_RDWR);
    if (nowhere < 0)
        ::_exit(1);
    for (int stream = 0; stream < 3; ++stream) {
        if (::dup2(nowhere, stream) < 0)
            ::_exit(1);
    }
    unsigned from = 3;
    for (const int kept : {std::min(a, b), std::max(a, b)}) {
        if (kept < int(from))
            continue;
        if (unsigned(kept) > from)
            ::close_range(from, unsigned(kept) - 1, 0);
        from = unsigned(kept) + 1;
    }
    ::close_range(from, ~0U, 0);
}

// After a fork, in a process that listens on listening: hands the socket
// over as a desktop's service manager does: it makes a child that serves it (serve(),
// which does not return) and ends with it, tells the child's id on ready,
// and rests, holding the socket, until it ends with the test or is killed.
// Neither holds anything else of the test's (a pipe the test waits to see
// closed would stay open). It never waits for its child, whose id stays
// the child's until this parent goes.
template <typename Serve>
[[noreturn]] void handOver(int listening, int ready, Serve serve)
{
    keepOnly(listening, ready);
    const pid_t parent = ::getpid();
    // A fork of a fork: none of the handlers a program registers for its
    // forks runs here.
    const pid_t child = ::_Fork();
    if (child == 0) {
        endWithParent(parent);
        serve();
    }
    if (child < 0)
        ::_exit(1);
    tellId(ready, child);
    ::close(ready);
    for (;;)
        ::pause();
}

// Forks a process that ends with the test, listens on listening (bound;
// the test's own copy is closed) and does work(ready) (only calls that are
// safe after a fork), which tells a process's id on ready and does not
// return. The forked process's id goes
// to forked; the id told is returned, -1 where none came within the bound.
template <typename Work>
pid_t forkListening(int listening, pid_t& forked, Work work)
{
    int ready[2] = {-1, -1};
    forked = -1;
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(listening);
        return -1;
    }
    const pid_t test = ::getpid();
    forked = ::fork();
    if (forked == 0) {
        endWithParent(test);
        if (::listen(listening, 64) != 0)
            ::_exit(1);
        work(ready[1]);
        ::_exit(1);
    }
    ::close(listening);
    ::close(ready[1]);
    pollfd watched {ready[0], POLLIN, 0};
    int polled = 0;
    while (forked > 0 && (polled = ::poll(&watched, 1, kWaitBoundMs)) < 0 && errno == EINTR) {
    }
    pid_t told = -1;
    if (polled != 1 || ::read(ready[0], &told, sizeof told) != ssize_t(sizeof told))
        told = -1;
    ::close(ready[0]);
    return told > 0 ? told : -1;
}

// The recorder stands for the listener's ears, which a busy machine does not
// starve: it runs before the busy work where the user may raise a priority
// (root), and as it is elsewhere. The sound server does the same itself.
void recorderStart(pid_t test)
{
    endWithParent(test);
    ::setpriority(PRIO_PROCESS, 0, -15);
}

// The recording's samples a second.
constexpr int kRate = 8000;
// Sound above silence: a 10 ms span whose loudest sample passes this.
constexpr int kSpanSamples = kRate / 100;
constexpr int kSilenceBound = 300;
// A sound has ended after this much silence.
constexpr qint64 kSoundEndedMs = 600;

// Stops a child started here: asked first, then killed.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kWaitBoundMs)) {
        process.kill();
        process.waitForFinished(kWaitBoundMs);
    }
}

} // namespace

SoundServer::SoundServer(Use use, Listener listener)
    : m_folder(QDir::tempPath() + QStringLiteral("/pulse-XXXXXX"))
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the sound server: ") + m_folder.errorString();
        return;
    }
    const QDir folder(m_folder.path());
    for (const char* sub : {"runtime", "config", "home", "state"}) {
        if (!folder.mkpath(QLatin1String(sub))) {
            m_error = QStringLiteral("no folder %1 for the sound server").arg(QLatin1String(sub));
            return;
        }
        QFile::setPermissions(folder.filePath(QLatin1String(sub)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString socket = folder.filePath(QStringLiteral("native"));
    // The server's outputs are two sinks that play nowhere: the programs'
    // (the default) and the control's; its clients come through the socket,
    // with no key.
    QFile script(folder.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly)
        || script.write(QStringLiteral("load-module module-null-sink sink_name=%1 rate=44100 channels=2\n"
                                       "load-module module-null-sink sink_name=%3 rate=44100 channels=2\n"
                                       "load-module module-native-protocol-unix socket=%2 auth-anonymous=1\n"
                                       "set-default-sink %1\n")
                            .arg(QLatin1String(kSink), socket, QLatin1String(kControlSink))
                            .toUtf8())
            < 0) {
        m_error = QStringLiteral("the sound server's script cannot be written");
        return;
    }
    script.close();

    // Everything the server keeps goes to its folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), folder.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Its log goes to a file, which nobody needs to read for it to go on.
    const QString log = folder.filePath(QStringLiteral("server.log"));
    // Not a system-wide server: a daemon of the user running the test, root
    // included, that never exits on its own, with the script above alone.
    // It raises its priority and runs its sink in real time where the user
    // may (root), as a desktop's server does, so that a machine busy with
    // other work does not starve it; elsewhere it runs as it is.
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                          QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                          QStringLiteral("--high-priority=yes"), QStringLiteral("--realtime=yes"),
                          QStringLiteral("--log-target=file:") + log, QStringLiteral("--log-level=info"),
                          QStringLiteral("--file=") + script.fileName()};
    if (listener == Listener::HandedOver) {
        // As a desktop's server, it shares memory with its clients: what
        // they send it goes through that memory, and nothing lies unread on
        // the socket while it does not read.
        startHandedOver(QStringLiteral("pulseaudio"), arguments, environment);
        if (!m_error.isEmpty())
            return;
    } else {
        // What its clients send comes through its socket.
        arguments << QStringLiteral("--disable-shm=yes");
        m_daemon.setProcessEnvironment(environment);
        endWithTest(m_daemon);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("pulseaudio"), arguments);
        if (!m_daemon.waitForStarted(kWaitBoundMs)) {
            m_error = QStringLiteral("pulseaudio cannot be started (scripts/install-deps installs it): ")
                + m_daemon.errorString();
            return;
        }
    }
    // Its log tells once it serves.
    QByteArray told;
    const bool ready = waitUntil([&] {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            told = file.readAll();
        return told.contains("Daemon startup complete") || !running();
    });
    if (!ready || !running()) {
        m_error = QStringLiteral("the sound server did not start:\n") + QString::fromLocal8Bit(told.right(2000));
        stop();
        return;
    }
    if (use == Use::Default) {
        qputenv("PULSE_SERVER", address().toLocal8Bit());
        qputenv(kTestSoundServer, address().toLocal8Bit());
    }
}

// The server is started as a desktop starts it on demand: a process that
// ends with the test listens on its socket and starts it with the socket
// handed over. Its words and environment are made before the fork; its own
// id is written in after.
void SoundServer::startHandedOver(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        m_error = QStringLiteral("%1 cannot be found (scripts/install-deps installs it)").arg(program);
        return;
    }
    std::vector<QByteArray> words{QFile::encodeName(path)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    QProcessEnvironment handed = environment;
    handed.insert(QStringLiteral("LISTEN_FDS"), QStringLiteral("1"));
    handed.remove(QStringLiteral("LISTEN_PID"));
    handed.remove(QStringLiteral("LISTEN_FDNAMES"));
    std::vector<QByteArray> entries;
    for (const QString& entry : handed.toStringList())
        entries.push_back(entry.toLocal8Bit());
    constexpr char kListenPid[] = "LISTEN_PID=";
    char listenPid[sizeof kListenPid + 20] = {};
    std::memcpy(listenPid, kListenPid, sizeof kListenPid);
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (QByteArray& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(listenPid);
    envp.push_back(nullptr);
    const QByteArray socket = QFile::encodeName(QDir(m_folder.path()).filePath(QStringLiteral("native")));
    const int listening = boundSocket(socket);
    if (listening < 0) {
        m_error = QStringLiteral("the sound server's socket cannot be bound: ")
            + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const auto serve = [&] {
        // The socket is its descriptor 3, kept on exec.
        if (listening == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(listening, 3) < 0)
            ::_exit(127);
        char digits[20];
        int count = 0;
        for (pid_t own = ::getpid(); own > 0 || count == 0; own /= 10)
            digits[count++] = char('0' + own % 10);
        char* at = listenPid + sizeof kListenPid - 1;
        while (count > 0)
            *at++ = digits[--count];
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    };
    m_handedOver = forkListening(listening, m_parent,
                                 [&](int ready) { handOver(listening, ready, serve); });
    if (m_handedOver < 0)
        m_error = QStringLiteral("the process that hands the sound server its socket did not start it");
}

SoundServer::~SoundServer()
{
    stop();
}

void SoundServer::stop()
{
    goOn();
    if (m_parent <= 0) {
        stopProcess(m_daemon);
        return;
    }
    // The server is asked to end first; its parent, killed, takes it along
    // where it has not.
    if (running())
        ::kill(m_handedOver, SIGTERM);
    waitUntil([this] { return !running(); });
    ::kill(m_parent, SIGKILL);
    ::waitpid(m_parent, nullptr, 0);
    m_parent = -1;
    m_handedOver = -1;
}

bool SoundServer::running() const
{
    if (m_parent <= 0)
        return m_daemon.state() == QProcess::Running;
    const char state = m_handedOver > 0 ? processState(m_handedOver) : 0;
    return state != 0 && state != 'Z';
}

qint64 SoundServer::processId() const
{
    return m_parent > 0 ? qint64(m_handedOver) : m_daemon.processId();
}

char processState(qint64 pid)
{
    // The process's state is its first thread's, whose id is its own.
    const std::optional<std::vector<platform::ThreadState>> threads = platform::threadStates(pid);
    if (!threads)
        return 0;
    const auto first = std::find_if(threads->begin(), threads->end(),
                                    [pid](const platform::ThreadState& thread) { return thread.id == pid; });
    return first == threads->end() ? 0 : first->state;
}

bool SoundServer::hang()
{
    const qint64 pid = processId();
    return running() && ::kill(pid_t(pid), SIGSTOP) == 0 && waitUntil([pid] { return processState(pid) == 'T'; });
}

bool SoundServer::goOn()
{
    return running() && ::kill(pid_t(processId()), SIGCONT) == 0;
}

QString SoundServer::address() const
{
    return QStringLiteral("unix:") + QDir(m_folder.path()).filePath(QStringLiteral("native"));
}

QString SoundServer::sinkName(Sink sink)
{
    return QLatin1String(sink == Sink::Control ? kControlSink : kSink);
}

QString SoundServer::monitor(Sink sink)
{
    return sinkName(sink) + QStringLiteral(".monitor");
}

HungSoundServer::HungSoundServer()
    : m_folder(QDir::tempPath() + QStringLiteral("/hung-XXXXXX"))
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the hung server: ") + m_folder.errorString();
        return;
    }
    m_listening = boundSocket(QFile::encodeName(QDir(m_folder.path()).filePath(QStringLiteral("native"))));
    if (m_listening < 0 || ::listen(m_listening, 64) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("the hung server cannot listen: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_taker = std::thread([this] { takeConnections(); });
}

HungSoundServer::~HungSoundServer()
{
    if (m_taker.joinable()) {
        const char stop = 0;
        while (::write(m_stop[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_taker.join();
    }
    for (int fd : m_held)
        ::close(fd);
    for (int fd : {m_listening, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QString HungSoundServer::address() const
{
    return QStringLiteral("unix:") + QDir(m_folder.path()).filePath(QStringLiteral("native"));
}

// Takes each connection and keeps it open, never reading nor writing, until
// told to stop.
void HungSoundServer::takeConnections()
{
    for (;;) {
        pollfd watched[2] = {{m_listening, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        const int connection = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            m_held.push_back(connection);
            ++m_taken;
        }
    }
}

namespace {

// The stand-in's own work, after a fork (only calls that are safe there):
// takes each connection on listening and tells it with a byte, or takes
// none; rests or works all along.
[[noreturn]] void standIn(int listening, ServerStandIn::Mode mode, bool takes)
{
    const auto take = [listening] {
        const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            const char taken = 't';
            if (::write(connection, &taken, 1) != 1)
                ::_exit(1);
        }
    };
    if (mode == ServerStandIn::Mode::Working) {
        if (takes && ::fcntl(listening, F_SETFL, O_NONBLOCK) != 0)
            ::_exit(1);
        volatile unsigned long work = 0;
        for (;;) {
            for (int i = 0; i < 100000; ++i)
                work = work + 1;
            if (takes)
                take();
        }
    }
    for (;;) {
        if (takes)
            take();
        else
            ::pause();
    }
}

} // namespace

ServerStandIn::ServerStandIn(Mode mode, Listener listener, bool takes)
    : m_folder(QDir::tempPath() + QStringLiteral("/standin-XXXXXX"))
    , m_mode(mode)
    , m_takes(takes)
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no folder for the stand-in: ") + m_folder.errorString();
        return;
    }
    m_path = QFile::encodeName(QDir(m_folder.path()).filePath(QStringLiteral("native")));
    const int listening = boundSocket(m_path);
    if (listening < 0) {
        m_error = QStringLiteral("the stand-in cannot bind: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The process that listens tells the stand-in's id once it does: it
    // listens itself, or its idle parent listens and hands it the socket.
    pid_t first = -1;
    const pid_t told = forkListening(listening, first, [&](int ready) {
        if (listener == Listener::HandedOver)
            handOver(listening, ready, [&] { standIn(listening, mode, takes); });
        tellId(ready, ::getpid());
        standIn(listening, mode, takes);
    });
    if (listener == Listener::HandedOver)
        m_parent = first;
    if (told < 0) {
        m_child = first;
        m_error = QStringLiteral("the stand-in did not start");
        return;
    }
    m_child = told;
    // Told it listens, it may not rest yet (on a busy machine it may wait
    // to run): a resting stand-in is one the system shows asleep, and so is
    // the parent that handed it its socket.
    const auto asleep = [](pid_t pid) { return pid <= 0 || processState(pid) == 'S'; };
    if (mode == Mode::Resting && !waitUntil([&] { return asleep(m_child) && asleep(m_parent); })) {
        m_error = QStringLiteral("the stand-in did not come to rest");
        return;
    }
    if (listener == Listener::HandedOver && !waitUntil([&] { return asleep(m_parent); })) {
        m_error = QStringLiteral("the parent that handed the stand-in its socket did not come to rest");
        return;
    }
    m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + m_path);
}

ServerStandIn::~ServerStandIn()
{
    for (int connection : m_connections)
        ::close(connection);
    for (const pid_t pid : {m_child, m_parent}) {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::kill(pid, SIGCONT);
        }
    }
    // The stand-in is the parent's child where it was handed its socket;
    // it goes with that parent.
    const pid_t own = m_parent > 0 ? m_parent : m_child;
    if (own > 0)
        ::waitpid(own, nullptr, 0);
    if (m_hadServer)
        qputenv("PULSE_SERVER", m_previousServer);
    else
        qunsetenv("PULSE_SERVER");
}

int ServerStandIn::connect()
{
    sockaddr_un place;
    if (!socketPlace(m_path, place))
        return -1;
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return -1;
    m_connections.push_back(connection);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&place), sizeof(place)) != 0)
        return -1;
    if (!m_takes)
        return connection;
    pollfd watched {connection, POLLIN, 0};
    char taken = 0;
    if (::poll(&watched, 1, kWaitBoundMs) != 1 || ::read(connection, &taken, 1) != 1)
        return -1;
    if (m_mode == Mode::Resting && !waitUntil([pid = m_child] { return processState(pid) == 'S'; }))
        return -1;
    return connection;
}

bool ServerStandIn::send(int connection, int bytes)
{
    const QByteArray sent(bytes, 'b');
    return ::write(connection, sent.constData(), std::size_t(sent.size())) == sent.size();
}

bool ServerStandIn::stop()
{
    if (m_child <= 0 || ::kill(m_child, SIGSTOP) != 0)
        return false;
    return waitUntil([pid = m_child] { return processState(pid) == 'T'; });
}

bool ServerStandIn::goOn()
{
    return m_child > 0 && ::kill(m_child, SIGCONT) == 0;
}

SinkRecording::SinkRecording(const SoundServer& server, Listening listening, Sink sink)
{
    if (!server.error().isEmpty())
        m_error = server.error();
    else
        start(server.address(), listening, sink);
}

SinkRecording::SinkRecording(const QString& address, Listening listening, Sink sink)
{
    start(address, listening, sink);
}

void SinkRecording::start(const QString& address, Listening listening, Sink sink)
{
    m_recorder.setChildProcessModifier([test = ::getpid()] { recorderStart(test); });
    m_recorder.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("--server=") + address, QStringLiteral("--device=") + SoundServer::monitor(sink),
                          QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                          QStringLiteral("--channels=1"), QStringLiteral("--raw")};
    if (listening == Listening::Closely)
        arguments << QStringLiteral("--latency-msec=20");
    m_recorder.start(QStringLiteral("parec"), arguments);
    if (!m_recorder.waitForStarted(kWaitBoundMs))
        m_error = QStringLiteral("parec cannot be started (scripts/install-deps installs it): ") + m_recorder.errorString();
}

SinkRecording::~SinkRecording()
{
    stopProcess(m_recorder);
}

namespace {

// The loudest sample of count samples from at.
int peakOf(const qint16* samples, qsizetype at, qsizetype count)
{
    const auto [low, high] = std::minmax_element(samples + at, samples + at + count);
    return std::max(-int(*low), int(*high));
}

} // namespace

void SinkRecording::take()
{
    if (m_recorder.state() != QProcess::NotRunning || m_recorder.bytesAvailable() > 0)
        m_samples += m_recorder.readAllStandardOutput();
    // Each 10 ms span's loudest sample, once, as the samples come.
    const auto* samples = reinterpret_cast<const qint16*>(m_samples.constData());
    const qsizetype count = m_samples.size() / 2;
    for (qsizetype at = m_from + qsizetype(m_peaks.size()) * kSpanSamples; at + kSpanSamples <= count;
         at += kSpanSamples)
        m_peaks.push_back(peakOf(samples, at, kSpanSamples));
}

bool SinkRecording::waitStarted()
{
    if (!m_error.isEmpty())
        return false;
    // The null sink's monitor gives silence while nothing plays: the
    // recorder's first samples tell it records; 200 ms of silence that
    // nothing played before still plays.
    constexpr qsizetype kQuiet = 8 * 200;
    const bool quiet = waitUntil([this] {
        take();
        const qsizetype count = m_samples.size() / 2;
        if (count < kQuiet)
            return m_recorder.state() == QProcess::NotRunning;
        return peakOf(reinterpret_cast<const qint16*>(m_samples.constData()), count - kQuiet, kQuiet) <= kSilenceBound;
    });
    if (!quiet || m_samples.size() / 2 < kQuiet)
        m_error = QStringLiteral("the recorder gave no silence to start from (%1 ms recorded)").arg(m_samples.size() / 16);
    m_from = m_samples.size() / 2;
    m_peaks.clear();
    m_soundsTaken = 0;
    return m_error.isEmpty();
}

bool SinkRecording::waitHeard(qint64 ms)
{
    // The sound takes its own length to be heard, whatever the machine's
    // speed: the bound is beyond it.
    return waitUntil([&] { return heardMs() >= ms || m_recorder.state() == QProcess::NotRunning; },
                     int(ms) + kWaitBoundMs)
        && heardMs() >= ms;
}

bool SinkRecording::waitRecorded(qint64 ms)
{
    const qint64 until = recordedMs() + ms;
    return waitUntil([&] { return recordedMs() >= until || m_recorder.state() == QProcess::NotRunning; },
                     int(ms) + kWaitBoundMs)
        && recordedMs() >= until;
}

qint64 SinkRecording::heardMs()
{
    take();
    return 10 * std::count_if(m_peaks.begin(), m_peaks.end(), [](int peak) { return peak > kSilenceBound; });
}

std::vector<qint64> SinkRecording::heardSpans(qint64 gapMs)
{
    take();
    std::vector<qint64> spans;
    qint64 quiet = gapMs;
    for (const int peak : m_peaks) {
        if (peak <= kSilenceBound) {
            quiet += 10;
            continue;
        }
        if (quiet >= gapMs)
            spans.push_back(0);
        spans.back() += 10;
        quiet = 0;
    }
    return spans;
}

std::vector<std::pair<qint64, qint64>> SinkRecording::heardPieces(qint64 gapMs)
{
    take();
    std::vector<std::pair<qint64, qint64>> pieces;
    qint64 quiet = gapMs;
    for (std::size_t i = 0; i < m_peaks.size(); ++i) {
        if (m_peaks[i] <= kSilenceBound) {
            quiet += 10;
            continue;
        }
        if (quiet >= gapMs)
            pieces.emplace_back(10 * qint64(i), 0);
        pieces.back().second += 10;
        quiet = 0;
    }
    return pieces;
}

qint64 SinkRecording::quietMs()
{
    take();
    const auto loud = std::find_if(m_peaks.rbegin(), m_peaks.rend(), [](int peak) { return peak > kSilenceBound; });
    return 10 * qint64(loud - m_peaks.rbegin());
}

qint64 SinkRecording::waitNextSound(qint64 clipMs)
{
    // Past the gap that sets stretches apart: a sound heard in two pieces
    // is one sound, its first piece what was heard of it.
    constexpr qint64 kEndedMs = 600;
    const std::size_t before = m_soundsTaken;
    waitUntil([&] { return heardSpans().size() > before && quietMs() >= kEndedMs; }, int(clipMs) + kWaitBoundMs);
    const std::vector<qint64> spans = heardSpans();
    if (spans.size() <= before)
        return 0;
    m_soundsTaken = spans.size();
    return spans[before];
}

bool SinkRecording::waitQuiet(qint64 ms)
{
    return waitUntil([&] { return quietMs() >= ms || m_recorder.state() == QProcess::NotRunning; },
                     int(ms) + kWaitBoundMs)
        && quietMs() >= ms;
}

qint64 SinkRecording::clickMs(int peak)
{
    take();
    return 10 * std::count_if(m_peaks.begin(), m_peaks.end(), [peak](int p) { return p > peak; });
}

SinkRecording::Sound SinkRecording::soundFrom(qint64 fromMs, int clickPeak, qint64 pieceGapMs, qint64 clicksWithinMs)
{
    take();
    Sound sound;
    qint64 quiet = 0;
    bool lastClicked = false; // the last span above silence is a click
    for (auto i = std::size_t(std::max<qint64>(fromMs, 0) / 10); i < m_peaks.size(); ++i) {
        const bool loud = m_peaks[i] > kSilenceBound;
        if (sound.beganMs < 0) {
            if (!loud)
                continue;
            sound.beganMs = 10 * qint64(i);
        }
        if (!loud) {
            quiet += 10;
            if (quiet >= kSoundEndedMs) {
                sound.ended = true;
                break;
            }
            continue;
        }
        if (sound.pieces == 0 || quiet >= pieceGapMs)
            ++sound.pieces;
        quiet = 0;
        sound.endMs = 10 * qint64(i + 1);
        sound.heardMs += 10;
        if (sound.pieces == 1)
            sound.firstPieceMs += 10;
        lastClicked = m_peaks[i] > clickPeak && 10 * qint64(i) - sound.beganMs < clicksWithinMs;
        if (lastClicked) {
            if (sound.clickMs == 0)
                sound.firstClickMs = 10 * qint64(i) - sound.beganMs;
            sound.clickMs += 10;
        }
    }
    if (sound.firstClickMs == 0)
        sound.edgeClickMs += 10;
    if (lastClicked && sound.endMs - 10 > sound.beganMs)
        sound.edgeClickMs += 10;
    return sound;
}

qint64 SinkRecording::heardMsFrom(qint64 fromMs)
{
    take();
    const auto from = std::min(m_peaks.size(), std::size_t(std::max<qint64>(fromMs, 0) / 10));
    return 10 * std::count_if(m_peaks.begin() + qsizetype(from), m_peaks.end(), [](int peak) { return peak > kSilenceBound; });
}

std::vector<std::vector<int>> SinkRecording::toneLevels(const std::vector<int>& frequencies, qint64 windowMs)
{
    take();
    const qsizetype window = qsizetype(windowMs) * kRate / 1000;
    if (window < 2)
        return {};
    // Each window weighed by a Hann window, so that a tone's level leaks
    // little into the frequencies beside it.
    std::vector<double> weights(std::size_t(window), 0.0);
    double weight = 0.0;
    for (qsizetype n = 0; n < window; ++n) {
        weights[std::size_t(n)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(n) / double(window - 1));
        weight += weights[std::size_t(n)];
    }
    const auto* samples = reinterpret_cast<const qint16*>(m_samples.constData()) + m_from;
    const qsizetype count = m_samples.size() / 2 - m_from;
    std::vector<std::vector<int>> levels;
    for (qsizetype at = 0; at + window <= count; at += window) {
        std::vector<int> level;
        level.reserve(frequencies.size());
        // The Goertzel filter of each frequency over the window.
        for (const int hz : frequencies) {
            const double coefficient = 2.0 * std::cos(2.0 * M_PI * double(hz) / kRate);
            double last = 0.0;
            double before = 0.0;
            for (qsizetype n = 0; n < window; ++n) {
                const double next = weights[std::size_t(n)] * samples[at + n] + coefficient * last - before;
                before = last;
                last = next;
            }
            const double power = last * last + before * before - coefficient * last * before;
            level.push_back(int(2.0 * std::sqrt(std::max(power, 0.0)) / weight));
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

qint64 SinkRecording::recordedMs()
{
    take();
    return (m_samples.size() / 2 - m_from) / 8;
}

} // namespace testsupport
