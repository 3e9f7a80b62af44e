#pragma once

// Reading sound files: the header of a WAV or AIFF file (is it a sound, and
// how long is it), and a whole sound file as a clip plays it. Reentrant, on
// any thread; only regular files are read (a FIFO or a device is refused
// without being opened, and an open that would wait for another process's
// lease on the file fails at once). The sound service uses it to refuse
// damaged files, to know a clip's length and to hand the media player the
// bytes it plays.
// Tests: nothing to substitute; feed it bytes or files.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

struct SoundFileInfo
{
    qint64 durationMs = 0;
    int channels = 0;
    int sampleRate = 0;
};

// The header of a RIFF/WAVE ("RIFF....WAVE") or AIFF/AIFC ("FORM....AIFF")
// byte array, the start of a file of fileSize bytes (-1: bytes is the whole
// file); nothing when it is neither or its header is damaged.
std::optional<SoundFileInfo> parseSoundHeader(const QByteArray& bytes, qint64 fileSize = -1);

// The same for a file (only regular files; the first bytes are read);
// nothing when it cannot be read.
std::optional<SoundFileInfo> readSoundHeader(const QString& path);

// A sound file as the program read it, for a clip. The media player gets the
// bytes, never the name; only a WAV is read again by its name, by the sound
// effect that plays it (it takes nothing else), once its header is checked.
struct SoundData
{
    QString path;           // the file's name, as the clip tells it
    QByteArray bytes;       // the whole file; empty for a WAV
    qint64 durationMs = -1; // as its header gives it; -1 when unknown
    bool wave = false;      // a WAV, by its name
};

// Whether path names a WAV file (by its extension).
bool isWaveName(const QString& path);

// Reads path for a clip, within common::kMaxSoundFileBytes, through an open
// that never waits: the whole file, or a WAV's header. Nothing when the file
// cannot be opened at once (another process's lease, not a regular file,
// larger than the cap) or read, and for a WAV whose header is damaged.
std::optional<SoundData> readSound(const QString& path);

} // namespace platform
