// The cost of a look at the sound server (platform::lookAtSoundServer(), as a
// sound card's turn makes one every 10 ms while it waits on a play), with
// other files open beside the connection: 10, 100 and 1000 regular files of
// a temporary folder, and 1000 sockets (socketpairs, which the watch's
// search classifies as it does any socket). For each, the process connects
// to a stand-in sound server (a resting process of its own on a socket that
// PULSE_SERVER names, which takes the connection and never reads it) and
// times the looks until the first that watches the connection (the
// search's latency, no search in the 200 ms before the connection), for
// each of several connections, each to a new stand-in; then many looks in a
// row, with the server resting and then stopped (a look that sees the hang
// reads the server's thread states). It prints the median and the mean
// microseconds per look, the median and the longest time until a
// connection was first watched, and the processor time that the process's
// other threads (the watch's search) took beside the looks with the server
// resting, in percent of a core.
//
// Run: <build>/bin/bench_soundwatch [looks per case, default 20000] [connections per case, default 5]

#include "SoundServer.h"
#include "SoundTiming.h"
#include "platform/SoundServerWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

// Descriptors the process holds beside its connection, closed with it.
class OtherFiles
{
public:
    enum class Kind { Regular, Sockets };

    OtherFiles(Kind kind, int count)
    {
        if (kind == Kind::Sockets) {
            for (int i = 0; i < count; i += 2) {
                int pair[2] = {-1, -1};
                if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                    return;
                m_fds.insert(m_fds.end(), {pair[0], pair[1]});
            }
            return;
        }
        const int folder = m_folder.isValid()
            ? ::open(QFile::encodeName(m_folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        if (folder < 0)
            return;
        for (int i = 0; i < count; ++i) {
            const int fd = ::openat(folder, QByteArray::number(i).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                break;
            m_fds.push_back(fd);
        }
        ::close(folder);
    }
    ~OtherFiles()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }
    OtherFiles(const OtherFiles&) = delete;
    OtherFiles& operator=(const OtherFiles&) = delete;

    int count() const { return int(m_fds.size()); }

private:
    QTemporaryDir m_folder;
    std::vector<int> m_fds;
};

// The processor time that who (RUSAGE_SELF, RUSAGE_THREAD) has used, in
// microseconds.
double cpuUs(int who)
{
    rusage usage = {};
    ::getrusage(who, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e6 + double(usage.ru_utime.tv_usec)
        + double(usage.ru_stime.tv_usec);
}

struct Looks
{
    double medianUs = -1;
    double meanUs = -1;
    // The processor time of the process's other threads (the watch's search)
    // meanwhile, in percent of the looks' time: a look asks for a search
    // where the last ended 100 ms ago or more (and fifty times that search's
    // processor time), so the figure is the same at a turn's 100 looks a
    // second.
    double othersPercent = -1;
    int unwatched = 0; // looks that did not watch the connection
    int wrong = 0;     // looks that told a hang where there was none, or none where there was
};

Looks timeLooks(int looks, bool stopped)
{
    std::vector<double> times;
    times.reserve(std::size_t(looks));
    Looks result;
    const double processFrom = cpuUs(RUSAGE_SELF);
    const double threadFrom = cpuUs(RUSAGE_THREAD);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < looks; ++i) {
        const Clock::time_point from = Clock::now();
        const platform::SoundServerLook look = platform::lookAtSoundServer();
        times.push_back(microsecondsSince(from));
        result.unwatched += look.watched ? 0 : 1;
        result.wrong += look.hung == stopped ? 0 : 1;
    }
    const double othersUs = cpuUs(RUSAGE_SELF) - processFrom - (cpuUs(RUSAGE_THREAD) - threadFrom);
    result.othersPercent = 100 * othersUs / microsecondsSince(start);
    result.meanUs = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    result.medianUs = median(std::move(times));
    return result;
}

struct Case
{
    const char* title;
    OtherFiles::Kind kind;
    int count;
};

// One case: connections each to a new stand-in, each timed until first
// watched; then, on the last, the looks in a row. False when a stand-in or
// a connection failed, or a connection was not watched within the bound.
bool run(const Case& c, int looks, int connections)
{
    std::vector<double> firstWatchedMs;
    std::optional<Looks> resting;
    std::optional<Looks> stopped;
    int others = 0;
    for (int round = 0; round < connections; ++round) {
        // The stand-in before the other files: it holds none of them.
        testsupport::ServerStandIn server(testsupport::ServerStandIn::Mode::Resting);
        if (!server.error().isEmpty()) {
            std::printf("%s: %s\n", c.title, qPrintable(server.error()));
            return false;
        }
        const OtherFiles files(c.kind, c.count);
        others = files.count();
        // The last search long over: the first look after the connection
        // asks for one at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (server.connect() < 0) {
            std::printf("%s: no connection to the stand-in\n", c.title);
            return false;
        }
        const Clock::time_point connected = Clock::now();
        while (!platform::lookAtSoundServer().watched) {
            if (microsecondsSince(connected) > testsupport::kWaitBoundMs * 1000.0) {
                std::printf("%s: the connection was not watched within %d ms\n", c.title, testsupport::kWaitBoundMs);
                return false;
            }
        }
        firstWatchedMs.push_back(microsecondsSince(connected) / 1000);
        if (round + 1 < connections)
            continue;
        resting = timeLooks(looks, false);
        if (!server.stop()) {
            std::printf("%s: the stand-in did not stop\n", c.title);
            return false;
        }
        stopped = timeLooks(looks, true);
        server.goOn();
    }
    const double longestMs = *std::max_element(firstWatchedMs.begin(), firstWatchedMs.end());
    std::printf("%-22s %5d open  %8.1f %8.1f  %8.1f %8.1f  %8.2f %8.2f  %7.1f", c.title, others, resting->medianUs,
                resting->meanUs, stopped->medianUs, stopped->meanUs, median(firstWatchedMs), longestMs,
                resting->othersPercent);
    if (resting->unwatched + resting->wrong + stopped->unwatched + stopped->wrong > 0)
        std::printf("  (resting: %d unwatched, %d hung; stopped: %d unwatched, %d not hung)", resting->unwatched,
                    resting->wrong, stopped->unwatched, stopped->wrong);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int looks = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int connections = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 5;
    // Room for the thousand other files beside the process's own.
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The watch's own thread started before the first case.
    platform::lookAtSoundServer();
    const Case cases[] = {
        {"10 regular files", OtherFiles::Kind::Regular, 10},
        {"100 regular files", OtherFiles::Kind::Regular, 100},
        {"1000 regular files", OtherFiles::Kind::Regular, 1000},
        {"1000 sockets", OtherFiles::Kind::Sockets, 1000},
    };
    std::printf("%d looks a case; the first watched over %d connections, each to a new stand-in\n", looks,
                connections);
    std::printf("%-22s %10s  %17s  %17s  %17s  %7s\n", "other files", "", "look, us", "server stopped, us",
                "first watched, ms", "search");
    std::printf("%-22s %10s  %8s %8s  %8s %8s  %8s %8s  %7s\n", "", "", "median", "mean", "median", "mean", "median",
                "longest", "% cpu");
    bool ok = true;
    for (const Case& c : cases)
        ok = run(c, looks, connections) && ok;
    return ok ? 0 : 1;
}
