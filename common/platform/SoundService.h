#pragma once

// Sound clips: open a sound file, play it once or in a loop, stop it, set its
// volume, ask whether it still plays; and probe whether a file is a sound.
//
// Use: a SoundRef is a shared clip. Its play/stop/volume calls are safe on
// any thread (the main thread asks, and the media framework's own thread
// plays, so that a sound server that hangs never holds a program), and
// isPlaying() is bounded by the clip's length and the bound on its begin, so
// a wait on isPlaying() always ends; a play that nothing plays (no audio output, or the play
// failed) ends at once. Clips are created on the main thread: there,
// call platform::sounds().open(path), or openRead() with what readSound()
// read on a worker (SoundFile.h); the program's own sounds through
// openShipped(); on a worker, platform::openSound(path) reads the file and
// asks the main thread for the clip, waiting (bounded). Do not hold a lock
// that the main thread may need while a worker waits in openSound(). The
// last reference to a clip may be dropped on any thread; a clip dropped while
// it plays is heard to its end.
// A sound file is read once, through an open that never waits and within
// the sound cap (readSound()): a file that cannot be read so is no sound,
// whatever its format, and the media player reads the file so opened, a WAV
// as any other. A WAV's or an AIFF's header is read when it is opened (a
// damaged WAV header refuses the file); other formats only when they play,
// so check them first with probe()/probeSound().
//
// Tests: install a recording double via platform::setSounds(&d) (the double in
// tests/support does it for its lifetime): its clips count plays and stops and
// follow the tick clock, so isPlaying() ends when the clock passes the clip's
// length. nullptr restores the Qt Multimedia service.

#include "platform/SoundFile.h"

#include <QString>

#include <memory>

namespace platform {

class SoundClip
{
public:
    virtual ~SoundClip() = default;

    virtual QString filePath() const = 0;
    // A new clip of the same sound as it was read, at this clip's volume: its
    // file is not opened again.
    virtual std::shared_ptr<SoundClip> copy() const = 0;
    virtual void play() = 0;
    virtual void playLooping() = 0;
    virtual void stop() = 0;
    // 0 (silent) to 100 (full); out-of-range values are clamped.
    virtual void setVolume(int volume) = 0;
    virtual int volume() const = 0;
    // True from play() until stop(), the clip's end, or at the latest its
    // length (plus a margin) after its sound began at an output; a looping
    // clip plays until stopped. A play that cannot be heard ends at once: no
    // player can be made (no audio output, the framework not started), or
    // the media library tells that the play failed or that nothing takes
    // its sound (the sound server gone). A play that waits on a sound
    // server that has shown it hangs for timings::kSoundHangBoundMs
    // (SoundServerWatch.h), to begin or to go on, has ended then (a loop
    // only while the server hangs); and so has one that has not begun
    // without a hang shown once the program has waited long on something
    // outside it (timings::kSoundBeginWaitBoundMs; ThreadStates.h). Whatever
    // the program does, a play that is not a loop and has not begun has
    // ended once that bound and its length (a load's bound while unknown)
    // have passed since it was asked. Such a play goes on all the same, and
    // is heard should the server answer, unless another sound is played
    // meanwhile: the newer sound silences it. Asked on another thread than
    // the main thread, the end comes once the main thread has handled the
    // play.
    virtual bool isPlaying() const = 0;
    // Length in milliseconds, or -1 while unknown.
    virtual qint64 durationMs() const = 0;
};

using SoundRef = std::shared_ptr<SoundClip>;

class SoundService
{
public:
    virtual ~SoundService() = default;
    // Main thread. nullptr when path is not a sound file that can be read
    // (readSound()).
    virtual SoundRef open(const QString& path) = 0;
    // Main thread: the clip of a sound read beforehand, on any thread; its
    // file is not opened again.
    virtual SoundRef openRead(const SoundData& sound) = 0;
    // Main thread: a WAV sound shipped with the program (its resources),
    // read and played as open() reads and plays a sound; its clip keeps its
    // player from its first play on. Never for a file from outside the
    // program.
    virtual SoundRef openShipped(const QString& path) = 0;
    // Main thread. Whether path is a playable sound, decided within timeoutMs.
    virtual bool probe(const QString& path, int timeoutMs) = 0;
};

SoundService& sounds();
void setSounds(SoundService* service);

// Any thread: reads path on the calling thread and makes its clip on the
// main thread (asking it and waiting, bounded, from a worker). nullptr when
// it cannot be read or the main thread did not answer in time.
SoundRef openSound(const QString& path);

// Main thread: when the program's own service plays the sounds, loads the
// media module, which starts the media framework on a thread of its own, so
// that the first sound played does not wait for it. A sound played before
// the framework has started is silent.
void prepareSounds();

// Main thread: whether the sounds played now can be heard as the system
// allows: the framework has started (prepareSounds()), or a double plays
// them.
bool soundsStarted();

// Any thread: whether path is a playable sound, within the probe bound.
bool probeSound(const QString& path);

// Clamps a volume to 0..100.
int clampVolume(int volume);

} // namespace platform
