#include "platform/SoundServerWatch.h"

#include "platform/ThreadStates.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QList>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// A socket's connection states, as the kernel tells them (those of TCP).
constexpr quint8 kEstablished = 1;
constexpr quint8 kListening = 10;

// A unix socket as the kernel's socket diagnostics tell it.
struct UnixSocket
{
    quint32 inode = 0;
    quint8 type = 0;
    quint8 state = 0;
    // The socket at the other end; 0 where there is none, or where the
    // server has not taken the connection yet.
    quint32 peer = 0;
    // The address it is bound to; a connection that a server took shares
    // its listening socket's.
    QByteArray name;
    // The bytes sent on it that the other end has not read.
    quint32 unread = 0;
};

// The kernel's socket diagnostics (sock_diag) of unix sockets: what a socket
// is, found by its inode, without a descriptor of it and without asking any
// file system.
class Diagnostics
{
public:
    Diagnostics()
        : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG))
    {
    }
    ~Diagnostics()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    bool available() const { return m_fd >= 0; }

    // The unix socket of inode; nothing where there is none (closed, or not
    // a unix socket), which none tells, or where the kernel did not answer.
    std::optional<UnixSocket> socket(quint32 inode, bool* none = nullptr)
    {
        std::vector<UnixSocket> found;
        const Answer answer = inode == 0 ? Answer::None : ask(inode, 0, found);
        if (none != nullptr)
            *none = answer == Answer::None;
        if (answer != Answer::Told || found.empty())
            return std::nullopt;
        return found.front();
    }

    // Every listening unix socket.
    std::vector<UnixSocket> listening()
    {
        std::vector<UnixSocket> found;
        if (ask(0, 1u << kListening, found) != Answer::Told)
            found.clear();
        return found;
    }

private:
    enum class Answer { Told, None, Failed };

    // Asks for the socket of inode, or for all those in states where inode
    // is 0. The kernel answers as it is asked: nothing here waits.
    Answer ask(quint32 inode, quint32 states, std::vector<UnixSocket>& found)
    {
        if (m_fd < 0)
            return Answer::Failed;
        struct
        {
            nlmsghdr header;
            unix_diag_req request;
        } message = {};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        message.header.nlmsg_flags = NLM_F_REQUEST | (inode == 0 ? NLM_F_DUMP : 0);
        message.request.sdiag_family = AF_UNIX;
        message.request.udiag_states = inode == 0 ? states : ~0u;
        message.request.udiag_ino = inode;
        message.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER | UDIAG_SHOW_RQLEN;
        // Any socket of that inode, whatever its cookie.
        message.request.udiag_cookie[0] = ~0u;
        message.request.udiag_cookie[1] = ~0u;
        sockaddr_nl kernel = {};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(m_fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel)
            != ssize_t(sizeof message))
            return Answer::Failed;
        alignas(nlmsghdr) char buffer[32768];
        for (;;) {
            const ssize_t received = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received <= 0)
                return Answer::Failed;
            int left = int(received);
            for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, left);
                 header = NLMSG_NEXT(header, left)) {
                if (header->nlmsg_type == NLMSG_DONE)
                    return Answer::Told;
                if (header->nlmsg_type == NLMSG_ERROR) {
                    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
                    return header->nlmsg_len >= NLMSG_LENGTH(sizeof *error) && error->error == -ENOENT
                        ? Answer::None
                        : Answer::Failed;
                }
                if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY
                    || header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
                    continue;
                found.push_back(read(header));
                if (inode != 0)
                    return Answer::Told;
            }
        }
    }

    static UnixSocket read(const nlmsghdr* header)
    {
        const auto* about = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
        UnixSocket socket;
        socket.inode = about->udiag_ino;
        socket.type = about->udiag_type;
        socket.state = about->udiag_state;
        int left = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *about));
        for (auto* attribute = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(about)
                                                                 + NLMSG_ALIGN(sizeof *about));
             RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
            const auto* data = static_cast<const char*>(RTA_DATA(attribute));
            const std::size_t size = RTA_PAYLOAD(attribute);
            if (attribute->rta_type == UNIX_DIAG_NAME) {
                // A path ends at its first NUL; an abstract name begins with one.
                socket.name = QByteArray(data, qsizetype(size));
                if (!socket.name.isEmpty() && socket.name.at(0) != '\0')
                    socket.name.truncate(qsizetype(::strnlen(data, size)));
            } else if (attribute->rta_type == UNIX_DIAG_PEER && size >= sizeof socket.peer) {
                std::memcpy(&socket.peer, data, sizeof socket.peer);
            } else if (attribute->rta_type == UNIX_DIAG_RQLEN && size >= sizeof(unix_diag_rqlen)) {
                unix_diag_rqlen queues = {};
                std::memcpy(&queues, data, sizeof queues);
                socket.unread = queues.udiag_wqueue;
            }
        }
        return socket;
    }

    int m_fd;
};

// The inode of the socket that the descriptor entry of the folder folder
// (a /proc/PID/fd) links to; 0 when it is no socket. The link's text is
// procfs's own: no file system is asked.
quint32 socketAt(int folder, const char* entry)
{
    char link[64] = {};
    const ssize_t size = ::readlinkat(folder, entry, link, sizeof link - 1);
    static constexpr char kPrefix[] = "socket:[";
    if (size <= 0 || std::strncmp(link, kPrefix, sizeof kPrefix - 1) != 0)
        return 0;
    char* end = nullptr;
    const unsigned long inode = std::strtoul(link + sizeof kPrefix - 1, &end, 10);
    return end != nullptr && *end == ']' && inode <= std::numeric_limits<quint32>::max() ? quint32(inode) : 0;
}

// Calls fn(descriptor entry) for each entry of a process's descriptor
// folder, until it returns true; false when the folder cannot be read (the
// process gone, or another user's).
template <class Fn>
bool forEachDescriptor(const QByteArray& folder, Fn fn)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_name[0] != '.' && fn(::dirfd(entries), entry->d_name))
            break;
    }
    ::closedir(entries);
    return true;
}

// Whether the process pid holds the socket of inode.
bool holds(pid_t pid, quint32 inode)
{
    bool held = false;
    forEachDescriptor("/proc/" + QByteArray::number(pid) + "/fd", [&](int folder, const char* entry) {
        held = socketAt(folder, entry) == inode;
        return held;
    });
    return held;
}

// The processes that hold the socket of inode, of those this process may
// look at: the first of first that does, else the first found; or every
// one where every is set.
std::vector<pid_t> holdersOf(quint32 inode, const std::vector<pid_t>& first, bool every)
{
    std::vector<pid_t> found;
    if (!every) {
        for (const pid_t pid : first) {
            if (holds(pid, inode))
                return {pid};
        }
    }
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr)
        return found;
    const pid_t own = ::getpid();
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == own || !holds(pid_t(pid), inode))
            continue;
        found.push_back(pid_t(pid));
        if (!every)
            break;
    }
    ::closedir(processes);
    return found;
}

// The path of the socket that the connection of descriptor fd, whose
// inode is inode, reached; empty when that descriptor is no longer it.
QByteArray reachedPath(int folder, const char* entry, int fd, quint32 inode)
{
    sockaddr_un peer = {};
    socklen_t size = sizeof peer;
    // A socket's own call, which no file system answers; the descriptor,
    // closed and reused meanwhile, is seen to be another by its link after.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX
        || size <= socklen_t(offsetof(sockaddr_un, sun_path)) || peer.sun_path[0] == '\0'
        || socketAt(folder, entry) != inode)
        return QByteArray();
    return QByteArray(peer.sun_path, qsizetype(::strnlen(peer.sun_path, sizeof peer.sun_path)));
}

// One of the process's connections to the sound server.
struct Connection
{
    quint32 inode = 0; // the process's end
    quint32 peer = 0;  // the other end, 0 while the server has not taken it
    // Who serves it: the process that holds the other end, or, until the
    // server takes it, every process that holds the socket it waits at.
    // None: it cannot be watched (another user's server), or not as yet (the
    // server had not installed the other end when searched): searched for
    // again from retryMs, less often each time.
    std::vector<pid_t> servers;
    int tries = 0;
    qint64 retryMs = 0;
};

// The processor time of the calling thread so far, in microseconds.
qint64 threadCpuUs()
{
    timespec time = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The process's connections to the sound server, as a thread of the watch's
// own last found them: looks take them from here, and ask for a new search
// when the last one is old or no longer holds.
class Watch
{
public:
    // The connections found; a new search is asked for where the last one
    // ended timings::kSoundServerSearchGapMs ago or more, and fifty times
    // its own processor time (many open files make a search longer, and
    // then rarer), or where asked.
    std::vector<Connection> connections(bool searchNow)
    {
        const std::lock_guard lock(m_mutex);
        const qint64 gapMs = std::max<qint64>(timings::kSoundServerSearchGapMs, 50 * m_searchCostUs / 1000);
        if (searchNow || steadyMs() - m_searchedMs >= gapMs) {
            // The thread that searches starts with the first search asked
            // for; one that the system refused (too many threads for the
            // moment) is asked for again at the next, the server unwatched
            // meanwhile.
            if (!m_started) {
                try {
                    std::thread([this] { searchAlways(); }).detach();
                    m_started = true;
                } catch (const std::system_error&) {
                    m_searchedMs = steadyMs();
                    return m_connections;
                }
            }
            m_wanted = true;
            m_wake.notify_one();
        }
        return m_connections;
    }

private:
    void searchAlways()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_wanted; });
                m_wanted = false;
            }
            const qint64 from = threadCpuUs();
            std::vector<Connection> found = search();
            const qint64 cost = threadCpuUs() - from;
            const std::lock_guard lock(m_mutex);
            m_connections = std::move(found);
            m_searchedMs = steadyMs();
            m_searchCostUs = cost;
        }
    }

    // The search thread's own: the process's connections to the server
    // among its open sockets. A connection is kept as it was found while
    // its other end stays the same, and its server is searched for once.
    std::vector<Connection> search()
    {
        Diagnostics diagnostics;
        if (!diagnostics.available())
            return {};
        const std::vector<QByteArray> listed = soundServerSocketPaths();
        // Another server named: what was known was known of the former.
        if (listed != m_listed) {
            m_listed = listed;
            m_known.clear();
            m_others.clear();
        }
        std::vector<Connection> found;
        std::set<quint32> others;
        forEachDescriptor("/proc/self/fd", [&](int folder, const char* entry) {
            const quint32 inode = socketAt(folder, entry);
            if (inode == 0)
                return false;
            if (m_others.count(inode) != 0) {
                others.insert(inode);
                return false;
            }
            bool none = false;
            const std::optional<UnixSocket> socket = diagnostics.socket(inode, &none);
            if (!socket) {
                if (none)
                    others.insert(inode);
                return false;
            }
            if (socket->type != SOCK_STREAM || socket->state == kListening) {
                others.insert(inode);
                return false;
            }
            // Not connected yet: looked at again at the next search.
            if (socket->state != kEstablished)
                return false;
            const auto known = std::find_if(m_known.begin(), m_known.end(),
                                            [inode](const Connection& c) { return c.inode == inode; });
            const bool same = known != m_known.end() && known->peer == socket->peer;
            if (same && (!known->servers.empty() || steadyMs() < known->retryMs)) {
                found.push_back(*known);
                return false;
            }
            QByteArray path;
            if (socket->peer != 0) {
                const std::optional<UnixSocket> peer = diagnostics.socket(socket->peer);
                if (!peer)
                    return false;
                // A pair of the process's own, or a peer bound to nothing:
                // no server's, for good.
                if (peer->name.isEmpty()) {
                    others.insert(inode);
                    return false;
                }
                path = peer->name;
            } else {
                path = reachedPath(folder, entry, std::atoi(entry), inode);
                if (path.isEmpty())
                    return false;
            }
            if (!isSoundServerSocket(path, listed)) {
                others.insert(inode);
                return false;
            }
            Connection connection{inode, socket->peer, {}};
            connection.servers =
                socket->peer != 0 ? holdersOf(socket->peer, m_servers, false) : listenersOf(diagnostics, path);
            for (const pid_t server : connection.servers) {
                if (std::find(m_servers.begin(), m_servers.end(), server) == m_servers.end())
                    m_servers.insert(m_servers.begin(), server);
            }
            if (connection.servers.empty()) {
                connection.tries = same ? known->tries + 1 : 0;
                connection.retryMs = steadyMs() + (qint64(timings::kSoundServerSearchGapMs) << std::min(connection.tries, 7));
            }
            found.push_back(std::move(connection));
            return false;
        });
        m_known = found;
        m_others = std::move(others);
        return found;
    }

    // Every process that holds a listening socket bound to path. Those of
    // each such socket are searched for among all processes once, and then
    // again only where one of them no longer holds it (a server started
    // anew is handed the same socket).
    std::vector<pid_t> listenersOf(Diagnostics& diagnostics, const QByteArray& path)
    {
        std::vector<pid_t> holders;
        for (const UnixSocket& socket : diagnostics.listening()) {
            if (socket.name != path)
                continue;
            std::vector<pid_t>& known = m_listeners[socket.inode];
            const bool hold = !known.empty() && std::all_of(known.begin(), known.end(), [&socket](pid_t pid) {
                return holds(pid, socket.inode);
            });
            if (!hold)
                known = holdersOf(socket.inode, {}, true);
            for (const pid_t holder : known) {
                if (std::find(holders.begin(), holders.end(), holder) == holders.end())
                    holders.push_back(holder);
            }
        }
        return holders;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_started = false;
    bool m_wanted = false;
    qint64 m_searchedMs = std::numeric_limits<qint64>::min() / 2;
    qint64 m_searchCostUs = 0;
    std::vector<Connection> m_connections;

    // The search thread's alone.
    std::vector<QByteArray> m_listed;
    std::vector<Connection> m_known;
    std::set<quint32> m_others; // the process's sockets that are no connection to the server
    std::vector<pid_t> m_servers; // the servers found, the latest first
    std::map<quint32, std::vector<pid_t>> m_listeners;
};

Watch& watch()
{
    // Never destroyed: its thread waits on it for the process's life.
    static Watch* const instance = new Watch;
    return *instance;
}

// A connection as a look saw it.
struct Looked
{
    const std::vector<pid_t>* servers = nullptr;
    quint32 unread = 0;
};

// A server that shows that it hangs: the least of the processes that serve
// the connection, and how many times they have run so far (timesRun()).
struct Hung
{
    pid_t server = 0;
    std::optional<quint64> timesRun;
};

// The server that, as of now, shows that it hangs on one of the connections
// looked at: every process that serves the connection is stopped, or idle
// with bytes of ours unread. Nothing when none does.
std::optional<Hung> hungServer(const std::vector<Looked>& looked)
{
    std::map<pid_t, std::optional<std::vector<ThreadState>>> states;
    for (const Looked& connection : looked) {
        const bool hangs = std::all_of(connection.servers->begin(), connection.servers->end(), [&](pid_t server) {
            auto threads = states.find(server);
            if (threads == states.end())
                threads = states.emplace(server, threadStates(server)).first;
            if (!threads->second)
                return false;
            const bool stopped = std::any_of(threads->second->begin(), threads->second->end(),
                                             [](const ThreadState& t) { return t.state == 'T' || t.state == 't'; });
            return stopped || (connection.unread > 0 && waitOutside(*threads->second));
        });
        if (!hangs)
            continue;
        Hung hung{*std::min_element(connection.servers->begin(), connection.servers->end()), quint64(0)};
        for (const pid_t server : *connection.servers) {
            const std::optional<quint64> times = timesRun(server);
            hung.timesRun = times && hung.timesRun ? std::optional<quint64>(*hung.timesRun + *times) : std::nullopt;
        }
        return hung;
    }
    return std::nullopt;
}

std::mutex g_mutex;
// The first look of the run of looks that saw this server hang; -1 when the
// last look saw none. The last look of the run, and how many times the
// server had run then.
qint64 g_hungSince = -1;
qint64 g_lastHungLook = 0;
Hung g_hung;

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
    Watch& w = watch();
    const std::vector<Connection> connections = w.connections(false);
    std::optional<Diagnostics> diagnostics;
    std::vector<Looked> looked;
    bool changed = false;
    for (const Connection& connection : connections) {
        if (connection.servers.empty())
            continue;
        if (!diagnostics)
            diagnostics.emplace();
        const std::optional<UnixSocket> socket = diagnostics->socket(connection.inode);
        if (!socket || socket->peer != connection.peer) {
            changed = true;
            // Taken by the server since: those that held the socket it
            // waited at serve it until the next search.
            if (!socket || connection.peer != 0)
                continue;
        }
        looked.push_back({&connection.servers, socket->unread});
    }
    if (changed)
        w.connections(true);
    SoundServerLook look;
    look.watched = !looked.empty();
    const std::optional<Hung> hung = look.watched ? hungServer(looked) : std::nullopt;
    look.hung = hung.has_value();
    const std::lock_guard lock(g_mutex);
    if (!hung) {
        g_hungSince = -1;
        return look;
    }
    // The same hang goes on where looks came close together, or where the
    // server has not run at all since the last look that saw it (stopped
    // all along); a server that ran meanwhile may have answered.
    const qint64 now = msNow();
    const bool unbroken = now - g_lastHungLook <= timings::kSoundHangLookGapMs
        || (hung->timesRun && g_hung.timesRun && *hung->timesRun == *g_hung.timesRun);
    if (g_hungSince < 0 || g_hung.server != hung->server || !unbroken)
        g_hungSince = now;
    g_lastHungLook = now;
    g_hung = *hung;
    look.hungMs = now - g_hungSince;
    return look;
}

} // namespace platform
