// Feeds arbitrary bytes to the WAV/AIFF header reader, as the start of a file
// of the given size and as a whole file: it must never crash, hang or report
// a nonsensical clip.

#include "platform/SoundFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const qint64 fileSize : {qint64(-1), qint64(size), qint64(size) * 4 + 1000}) {
        const auto info = platform::parseSoundHeader(bytes, fileSize);
        if (info && (info->durationMs < 0 || info->channels <= 0 || info->sampleRate <= 0))
            std::abort();
    }
    return 0;
}
