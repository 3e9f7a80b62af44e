#pragma once

// Reading the header of a WAV or AIFF file: is it a sound, and how long is it.
// Reentrant, on any thread; reads only the header chunks of a regular file
// (a FIFO or a device is refused without being opened, and an open that
// would wait for another process's lease on the file fails at once). The
// sound service uses it to refuse damaged files and to know a clip's length.
// Tests: nothing to substitute; feed it bytes.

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

} // namespace platform
