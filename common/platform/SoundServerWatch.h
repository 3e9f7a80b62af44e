#pragma once

// Whether the sound server hangs, as the process's own connections to it
// show: the server's process is stopped, or bytes that this process sent it
// lie unread while none of its threads runs, stands ready to run or waits
// for the disk. A server that is only slow (a busy machine) stands ready to
// run as soon as bytes come to it, and reads them once it runs: a busy
// machine never shows as a hang, whatever its load.
//
// The sound server is the one the media library's client connects to: the
// unix sockets that PULSE_SERVER names, else the "native" socket of a
// runtime folder "pulse" (the client's own default); a server reached
// otherwise (over the network) is not watched.
//
// Use: lookAtSoundServer() at each look, on any thread; a hang lasts from
// the first look that saw it, while every look since saw it. Linux (/proc).

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace platform {

struct SoundServerLook
{
    // The process has a connection to a sound server it knows.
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
