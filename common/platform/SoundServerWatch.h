#pragma once

// Whether the sound server hangs, as the process's own connections to it
// show: the process that serves a connection is stopped, or bytes that this
// process sent on it lie unread while that process neither runs, stands
// ready to run nor waits for the disk. A server that is only slow (a busy
// machine) stands ready to run as soon as bytes come to it, and reads them
// once it runs: a busy machine never shows as a hang, whatever its load.
//
// The process that serves a connection is the one that holds its other end,
// whether the server listened on its socket itself or was handed it by the
// desktop's service manager; while the server has not yet taken the
// connection, every process that holds the socket it waits at serves it,
// and it hangs only where none of them is at work. A connection whose other
// end no process can be found holding (a server of another user) is not
// watched.
//
// The sound server is the one the media library's client connects to: the
// unix sockets that PULSE_SERVER names, else the "native" socket of a
// runtime folder "pulse" (the client's own default); a server reached
// otherwise (over the network) is not watched.
//
// A look asks no file system: the process's connections are found by a
// thread of the watch's own from the names of its open descriptors
// (/proc/self/fd), the other ends' holders once per connection, and each
// look reads the connections it knows through the kernel's socket
// diagnostics, never through a descriptor. A connection made since the last
// search is seen once the next one, asked by a look, has ended.
//
// Use: lookAtSoundServer() at each look, on any thread; a hang lasts from
// the first look of an unbroken run of looks that saw it: each within
// timings::kSoundHangLookGapMs of the one before, or later where the
// server has not run at all since (stopped all along). A server that ran
// meanwhile may have answered: a later look starts a new run. Linux (/proc).

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace platform {

struct SoundServerLook
{
    // The process has a connection to a sound server it knows, and a
    // process that serves it.
    bool watched = false;
    // The server shows that it hangs, and has shown it for hungMs (msNow()
    // milliseconds) from the first of the unbroken run of looks that saw it.
    bool hung = false;
    qint64 hungMs = 0;
};
SoundServerLook lookAtSoundServer();

// The socket paths taken for the sound server's: those PULSE_SERVER lists
// (its "unix:" entries and bare paths), or none where it lists none.
std::vector<QByteArray> soundServerSocketPaths();

// Whether a peer's socket path is the sound server's (above).
bool isSoundServerSocket(const QByteArray& peerPath, const std::vector<QByteArray>& listed);

} // namespace platform
