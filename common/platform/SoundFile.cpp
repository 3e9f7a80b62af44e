/*
 * Reads a sound file's container header for its length, channel count and sample rate, and lends
 * the open file out as read-only devices. readSound opens the file once and passes its first bytes
 * to parseSoundHeader, which picks the WAV or AIFF parser by the container's marks, not by the
 * file's name. The descriptor of that open then goes into SoundData, and soundDevice makes devices
 * that share it. Because they own it jointly, a device may outlive the SoundData it came from.
 */
#include "platform/SoundFile.h"

#include "ReadFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <unistd.h>

namespace platform {

namespace {

// Enough for the format chunks of any ordinary file; the sample data is
// never read.
constexpr qint64 kHeaderBytes = 64 * 1024;

quint32 le32(const QByteArray& b, qint64 at)
{
    // The quint8 casts matter: where char is signed, a byte of 0xAC would otherwise widen to a
    // negative number and set the upper bits. The caller checks that at + 3 lies within b.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray& b, qint64 at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 be32(const QByteArray& b, qint64 at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

quint16 be16(const QByteArray& b, qint64 at)
{
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

// The 80-bit IEEE extended float of an AIFF sample rate.
double extended80(const QByteArray& b, qint64 at)
{
    const int exponent = ((quint8(b[at]) & 0x7f) << 8) | quint8(b[at + 1]);
    quint64 mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | quint8(b[at + 2 + i]);
    if (exponent == 0 && mantissa == 0)
        return 0.0;
    // Infinity and NaN become 0, which parseAiff's rate check then refuses.
    if (exponent == 0x7fff)
        return 0.0;
    // The mantissa is an integer with 63 fraction bits, hence the further 63. For 44100 the
    // exponent is 16398 and the mantissa 0xAC44 shifted left by 48: the scale is 2^-48, which
    // gives 44100 back.
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (quint8(b[at]) & 0x80) ? -value : value;
}

std::optional<SoundFileInfo> parseWave(const QByteArray& b, qint64 fileSize)
{
    bool haveFormat = false;
    quint32 byteRate = 0;
    SoundFileInfo info;
    qint64 at = 12;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const qint64 size = le32(b, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size())
                return std::nullopt;
            info.channels = le16(b, body + 2);
            // A rate above the range of int turns negative here and is refused at the data chunk.
            info.sampleRate = int(le32(b, body + 4));
            byteRate = le32(b, body + 8);
            haveFormat = true;
        } else if (id == "data") {
            // The format must come before the data, and a byteRate of 0 would divide by zero
            // below.
            if (!haveFormat || byteRate == 0 || info.channels == 0 || info.sampleRate <= 0)
                return std::nullopt;
            // A header may claim more data than the file holds.
            const qint64 available = std::max<qint64>(0, fileSize - body);
            const qint64 dataBytes = std::min(size, available);
            // 88200 bytes at 176400 bytes a second give 500 ms.
            info.durationMs = dataBytes * 1000 / qint64(byteRate);
            return info;
        }
        // Chunks are padded to an even length: a body at 20 of size 5 puts the next chunk at 26.
        // The sum is 64-bit, so a huge claimed size cannot wrap; it ends the loop instead.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<SoundFileInfo> parseAiff(const QByteArray& b)
{
    qint64 at = 12;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const qint64 size = be32(b, at + 4);
        const qint64 body = at + 8;
        if (id == "COMM") {
            if (size < 18 || body + 18 > b.size())
                return std::nullopt;
            SoundFileInfo info;
            // Read as signed, so a count of 0x8000 or more is negative and refused below.
            info.channels = qint16(be16(b, body));
            const quint32 frames = be32(b, body + 2);
            const double rate = extended80(b, body + 8);
            // The bounds rule out a division by zero and keep int(rate) in range.
            if (info.channels <= 0 || !(rate >= 1.0 && rate <= 1.0e7))
                return std::nullopt;
            info.sampleRate = int(rate);
            info.durationMs = qint64(double(frames) * 1000.0 / rate);
            return info;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<SoundFileInfo> parseSoundHeader(const QByteArray& bytes, qint64 fileSize)
{
    if (bytes.size() < 12)
        return std::nullopt;
    // Settled before parseWave, which limits the data's length by the file size.
    if (fileSize < 0)
        fileSize = bytes.size();
    const QByteArray kind = bytes.mid(8, 4);
    if (bytes.startsWith("RIFF") && kind == "WAVE")
        return parseWave(bytes, fileSize);
    if (bytes.startsWith("FORM") && (kind == "AIFF" || kind == "AIFC"))
        return parseAiff(bytes);
    return std::nullopt;
}

bool isWaveName(const QString& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

std::optional<SoundData> readSound(const QString& path)
{
    SoundData sound;
    sound.path = path;
    sound.wave = isWaveName(path);
    QByteArray header;
    std::optional<common::FileDescriptor> fd;
    if (common::readRegularFileStart(path, kHeaderBytes, header, sound.size, &fd)
            != common::ReadStatus::Ok
        || sound.size > common::kMaxSoundFileBytes)
        return std::nullopt;
    const std::optional<SoundFileInfo> info = parseSoundHeader(header, sound.size);
    // Without a readable header only a file named as WAV is refused; another format is kept with
    // durationMs at -1.
    if (info)
        sound.durationMs = info->durationMs;
    else if (sound.wave)
        return std::nullopt;
    if (fd)
        sound.file = std::make_shared<const common::FileDescriptor>(std::move(*fd));
    return sound;
}

namespace {

// Reads a sound's file through the descriptor it was opened with, up to its
// size at that open, each read at its own place (pread): several devices
// share one descriptor, and nothing opens the file again.
class SoundFileDevice final : public QIODevice
{
public:
    SoundFileDevice(std::shared_ptr<const common::FileDescriptor> file, qint64 size)
        : m_file(std::move(file))
        , m_size(size)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = pos();
        // Bytes appended to the file after the open are never read.
        const qint64 wanted = std::min(maxSize, m_size - at);
        if (wanted <= 0)
            return 0;
        for (;;) {
            const ssize_t got = ::pread(m_file->get(), data, size_t(wanted), off_t(at));
            // A read interrupted by a signal before it got anything is tried again; other errors
            // end as -1.
            if (got >= 0 || errno != EINTR)
                return got < 0 ? -1 : qint64(got);
        }
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::shared_ptr<const common::FileDescriptor> m_file;
    const qint64 m_size;
};

} // namespace

std::unique_ptr<QIODevice> soundDevice(const SoundData& sound)
{
    if (!sound.file)
        return nullptr;
    auto device = std::make_unique<SoundFileDevice>(sound.file, sound.size);
    // Unbuffered: each read goes to the file at the device's own place.
    if (!device->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return device;
}

} // namespace platform
