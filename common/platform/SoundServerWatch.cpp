#include "platform/SoundServerWatch.h"

#include "platform/ThreadStates.h"
#include "platform/Ticks.h"

#include <QList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// One of the process's connections to the sound server, as of a look.
struct Connection
{
    pid_t server = 0; // the process that listens on the server's socket
    int unread = 0;   // bytes sent to it that it has not read yet
};

// The process's connections to the sound server: its connected unix stream
// sockets whose peer is the server's socket. Sockets are only looked at,
// never used: another thread may close one meanwhile, which is then left
// out or read as another.
std::vector<Connection> serverConnections()
{
    std::vector<Connection> connections;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return connections;
    const std::vector<QByteArray> listed = soundServerSocketPaths();
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == own)
            continue;
        const int fd = int(number);
        struct stat status = {};
        int type = 0;
        socklen_t typeSize = sizeof type;
        if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)
            || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_un peer = {};
        socklen_t peerSize = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || peer.sun_family != AF_UNIX
            || peerSize <= socklen_t(offsetof(sockaddr_un, sun_path)) || peer.sun_path[0] == '\0')
            continue;
        const QByteArray path(peer.sun_path, qsizetype(::strnlen(peer.sun_path, sizeof peer.sun_path)));
        if (!isSoundServerSocket(path, listed))
            continue;
        ucred credentials = {};
        socklen_t credentialsSize = sizeof credentials;
        int unread = 0;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &credentialsSize) != 0 || credentials.pid <= 0
            || ::ioctl(fd, SIOCOUTQ, &unread) != 0)
            continue;
        connections.push_back({credentials.pid, unread});
    }
    ::closedir(folder);
    return connections;
}

// The server that, as of now, shows that it hangs on one of its
// connections: stopped, or idle with bytes of ours unread; 0 when none does.
pid_t hungServer(const std::vector<Connection>& connections)
{
    std::vector<pid_t> servers;
    for (const Connection& connection : connections) {
        if (std::find(servers.begin(), servers.end(), connection.server) == servers.end())
            servers.push_back(connection.server);
    }
    for (const pid_t server : servers) {
        const std::optional<std::vector<ThreadState>> threads = threadStates(server);
        if (!threads)
            continue;
        const bool stopped = std::any_of(threads->begin(), threads->end(), [](const ThreadState& thread) {
            return thread.state == 'T' || thread.state == 't';
        });
        if (stopped)
            return server;
        const bool waitedFor = std::any_of(connections.begin(), connections.end(), [server](const Connection& c) {
            return c.server == server && c.unread > 0;
        });
        if (waitedFor && waitOutside(*threads))
            return server;
    }
    return 0;
}

std::mutex g_mutex;
// The first look of the run of looks that saw this server hang; -1 when the
// last look saw none.
qint64 g_hungSince = -1;
pid_t g_hungServer = 0;

} // namespace

std::vector<QByteArray> soundServerSocketPaths()
{
    std::vector<QByteArray> paths;
    const QList<QByteArray> entries = qgetenv("PULSE_SERVER").simplified().split(' ');
    for (QByteArray entry : entries) {
        // "{machine}" before an entry names the machine it is for.
        if (entry.startsWith('{')) {
            const qsizetype close = entry.indexOf('}');
            entry = close < 0 ? QByteArray() : entry.mid(close + 1);
        }
        if (entry.startsWith("unix:"))
            entry = entry.mid(5);
        if (entry.startsWith('/'))
            paths.push_back(entry);
    }
    return paths;
}

bool isSoundServerSocket(const QByteArray& peerPath, const std::vector<QByteArray>& listed)
{
    if (!listed.empty())
        return std::find(listed.begin(), listed.end(), peerPath) != listed.end();
    return peerPath.endsWith("/pulse/native");
}

SoundServerLook lookAtSoundServer()
{
    const std::vector<Connection> connections = serverConnections();
    SoundServerLook look;
    look.watched = !connections.empty();
    const pid_t server = look.watched ? hungServer(connections) : 0;
    look.hung = server != 0;
    const std::lock_guard lock(g_mutex);
    if (!look.hung) {
        g_hungSince = -1;
        return look;
    }
    const qint64 now = msNow();
    if (g_hungSince < 0 || g_hungServer != server)
        g_hungSince = now;
    g_hungServer = server;
    look.hungMs = now - g_hungSince;
    return look;
}

} // namespace platform
