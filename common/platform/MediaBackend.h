#pragma once

// The parts of the sound and update-check services that need Qt Multimedia
// and Qt Network live in a module, loaded on first use from beside the
// program ("libbdx_media.so"): a program starts without loading those
// libraries and the sound system, which cost more than the rest of its start.
//
// Use: the sound and HTTP services (SoundService.cpp, HttpGet.cpp) call
// mediaBackend(); nothing else needs to. A program may hold the media back
// during its start (holdMedia()): clips are then made without their players,
// and requests wait, until releaseMedia(); playing or probing a sound loads
// the module at once all the same.
// Tests: the services have doubles (setSounds, setHttp); the real services
// load the module from the test's own folder, or use a backend double that
// setMediaBackend() installs in its place.

#include "platform/HttpGet.h"

#include <QIODevice>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace platform {

// One sound file's player, asked on the main thread. No call waits: the
// player is made, played, stopped and destroyed on the media framework's own
// thread, which may wait for the sound server.
class ClipPlayer
{
public:
    virtual ~ClipPlayer() = default;
    // Plays the sound from its start; play names this play in what the
    // player tells of it (ClipEvents).
    virtual void play(bool looping, quint64 play) = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0; // 0 to 1
    // Any thread, at once, whatever the framework's thread is doing (held by
    // a sound server that hangs): the play named, asked before, is heard no
    // more from here on. What it had not handed to the sound server yet is
    // dropped, a play not yet made is never made, and it ends as soon as the
    // framework's thread gets to it.
    virtual void silence(quint64 play) = 0;
};

// What a player reports.
struct ClipEvents
{
    // On the main thread:
    // the play ended (played to its end, stopped, failed or silenced);
    std::function<void(quint64 play)> stopped;
    std::function<void(qint64)> durationMs;  // the length, once known
    std::function<void()> progressed;        // the play went on (its position moved)
    // At once, on the media library's thread that learns it; these must be
    // safe on any thread and never wait:
    // the play's sound began at an output, which took it, agoMs ago;
    std::function<void(quint64 play, qint64 agoMs)> begun;
    // the play has ended: its last sample played, stopped, failed or
    // silenced.
    std::function<void(quint64 play)> ended;
};

// Error codes of an HTTP reply that the services set themselves (the values
// of Qt Network's reply errors).
inline constexpr int kHttpProtocolUnknownError = 301;
inline constexpr int kHttpUnknownNetworkError = 99;
// No answer within the request's time bound.
inline constexpr int kHttpTimeoutError = 4;

class MediaBackend
{
public:
    virtual ~MediaBackend() = default;
    // Every sound, the program's own included, plays through a player of
    // the media library, from a device over the file the program opened
    // (SoundFile.h), which the player owns and reads on the library's own
    // threads: the player is never given a name to open. Each play runs
    // from the sound's start, at once (one under way starts again); a stop
    // silences it at once. A player dropped is heard no more. nullptr when
    // no player can be made, or the system has no audio output (told once
    // on the terminal). While the framework's thread is held by a sound
    // server that hangs, what the player is asked waits there, and is done
    // once the server answers: a play silenced meanwhile is never made.
    virtual std::unique_ptr<ClipPlayer> player(std::unique_ptr<QIODevice> device, ClipEvents events) = 0;
    // Main thread: whether the media library finds audio in what device
    // reads, decided within timeoutMs on the framework's thread while the
    // main thread handles its events, played nowhere; true when no player can
    // be made to tell (the framework still starts, the sound server did not
    // answer, or it hangs). The player owns the device: it may outlive the
    // answer.
    virtual bool probe(std::unique_ptr<QIODevice> device, int timeoutMs) = 0;
    // Main thread, once: starts the media framework's own thread, which asks
    // for the system's audio outputs (waiting for the sound server) and then
    // makes and drives every player. Until it has its answer no player is
    // made (nullptr), nor after an answer that
    // came only past a load's bound. As the application object goes, the
    // thread is asked to end, and waited for a short bound.
    virtual void startFramework() = 0;
    // Any thread: whether startFramework() has its answer.
    virtual bool started() = 0;
    // One GET of a fetchable address (see HttpGet.h): done runs once on the
    // main thread, unless context is destroyed first.
    virtual void get(const QUrl& url, int timeoutMs, QObject* context,
                     std::function<void(const HttpReply&)> done) = 0;
};

// Main thread: the backend, the module being loaded on the first call, which
// also starts the media framework on a thread of its own; nullptr (and a
// warning, once) when it cannot be loaded.
MediaBackend* mediaBackend();

// Main thread, at the program's very end, once its application object is
// gone and what the program writes is written: once the media module was
// loaded, the process ends here at once with status, without the media
// library's own end at the process's exit. That end would wait as long as
// the media framework's thread waits for a sound server that does not answer
// or hangs, and its teardown of the sound server connection races with that
// connection's own thread: it aborted the game now and then after its close.
// Otherwise (no sound nor update check was ever asked) it returns.
void endIfMediaLoaded(int status);

// Tests: backend stands in for the module until nullptr is set again.
void setMediaBackend(MediaBackend* backend);

// Main thread. While held, work given to whenMediaReleased() waits; release
// runs it, in order, and ends the hold for good.
void holdMedia();
void releaseMedia();
bool mediaHeld();
void whenMediaReleased(std::function<void()> work);

} // namespace platform

// The module's entry point.
extern "C" platform::MediaBackend* bdxMediaBackend();
