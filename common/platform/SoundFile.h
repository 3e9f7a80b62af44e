#pragma once

// Reading sound files: the header of a WAV or AIFF file (is it a sound, and
// how long is it), and a sound file opened as a clip plays it. Reentrant, on
// any thread; only regular files are read (a FIFO or a device is refused
// without being opened, and an open that would wait for another process's
// lease on the file fails at once). The sound service uses it to refuse
// damaged files, to know a clip's length and to hand the media player the
// open file it plays.
// Tests: nothing to substitute; feed it bytes or files.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

namespace common {
class FileDescriptor;
}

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

// A sound file as the program opened it, for a clip. The media player reads
// it through the descriptor of that open, never by its name, whatever its
// format, the program's own sounds included.
struct SoundData
{
    QString path;                                      // the file's name, as the clip tells it
    std::shared_ptr<const common::FileDescriptor> file; // the open file
    qint64 size = 0;                                   // the file's size at that open
    qint64 durationMs = -1;                            // as its header gives it; -1 when unknown
    bool wave = false;                                 // a WAV, by its name
    bool shipped = false;                              // one of the program's own sounds
};

// Whether path names a WAV file (by its extension).
bool isWaveName(const QString& path);

// Opens path for a clip, within common::kMaxSoundFileBytes, through an open
// that never waits, and reads its header; the file stays open. Nothing when
// the file cannot be opened at once (another process's lease, not a regular
// file, larger than the cap) or read, and for a WAV whose header is damaged.
// A WAV whose header claims more data than the file holds is kept, its
// length that of the data it holds.
std::optional<SoundData> readSound(const QString& path);

// A device, open for reading, over the sound's open file from its start to
// its size at the open. Each device reads at its own place.
std::unique_ptr<QIODevice> soundDevice(const SoundData& sound);

} // namespace platform
