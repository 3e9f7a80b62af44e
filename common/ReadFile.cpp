#include "ReadFile.h"

#include "CardGameFormat.h"
#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// What a file must be, beyond a regular file of at most its cap, to be read.
enum class FileOwner { Anyone, OwnRecord };

// Opens the regular file name of the folder open as folder (AT_FDCWD for a
// path) of at most maxBytes for reading: a link is followed unless refused;
// anything but a regular file is refused without waiting on it, and so is
// anything but a record of ours when owner asks for one (told by the same
// fstat that tells the file's kind and size). fd holds the open descriptor
// and opened that fstat when Ok.
ReadStatus openRegularFile(int folder, const char* name, qint64 maxBytes, FileLinks links, FileOwner owner,
                           std::optional<FileDescriptor>& fd, struct stat& opened)
{
    fd.reset();
    if (*name == '\0')
        return ReadStatus::Missing;

    // Look before opening: opening some devices already does something.
    const bool follow = links == FileLinks::Follow;
    struct stat before {};
    if (::fstatat(folder, name, &before, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    if (!S_ISREG(before.st_mode))
        return ReadStatus::NotRegular;

    // Non-blocking, so that a file swapped for a FIFO meanwhile cannot hang,
    // nor an open that would break another process's lease on the file;
    // a file swapped for a link meanwhile fails to open when links are refused.
    const ReadStatus status = [&] {
        fd.emplace(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW)));
        if (fd->get() < 0) {
            if (errno == ELOOP && !follow)
                return ReadStatus::NotRegular;
            return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        }
        if (::fstat(fd->get(), &opened) != 0)
            return ReadStatus::Unreadable;
        if (!S_ISREG(opened.st_mode) || (owner == FileOwner::OwnRecord && !isOwnRecord(opened)))
            return ReadStatus::NotRegular;
        if (opened.st_size > maxBytes)
            return ReadStatus::TooLarge;
        return ReadStatus::Ok;
    }();
    if (status != ReadStatus::Ok)
        fd.reset();
    return status;
}

ReadStatus openRegularFile(const QString& path, qint64 maxBytes, FileLinks links, std::optional<FileDescriptor>& fd,
                           qint64& size)
{
    struct stat opened {};
    const ReadStatus status =
        openRegularFile(AT_FDCWD, QFile::encodeName(path).constData(), maxBytes, links, FileOwner::Anyone, fd, opened);
    if (status == ReadStatus::Ok)
        size = opened.st_size;
    return status;
}

// Reads fd to its end, or to limit bytes, into bytes: a buffer of initial
// bytes first (at most limit), doubled as needed. False on a read error.
bool readUpTo(int fd, qint64 limit, qint64 initial, QByteArray& bytes)
{
    bytes.resize(qsizetype(std::clamp<qint64>(initial, 0, limit)));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total >= limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(total * 2, 4096))));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(qsizetype(total));
    return true;
}

// Reads the whole file open as fd, of size bytes when opened, and of at most
// maxBytes, into bytes.
ReadStatus readWhole(int fd, qint64 size, qint64 maxBytes, QByteArray& bytes)
{
    // One byte past the cap tells a file that grew beyond it.
    QByteArray buffer;
    if (!readUpTo(fd, maxBytes + 1, std::max<qint64>(size + 1, 4096), buffer))
        return ReadStatus::Unreadable;
    if (buffer.size() > maxBytes)
        return ReadStatus::TooLarge;
    bytes = buffer;
    return ReadStatus::Ok;
}

std::optional<OwnRecord> readRecordAt(int folder, const char* name, qint64 maxBytes)
{
    std::optional<FileDescriptor> fd;
    struct stat opened {};
    OwnRecord record;
    if (openRegularFile(folder, name, maxBytes, FileLinks::Refuse, FileOwner::OwnRecord, fd, opened) != ReadStatus::Ok
        || readWhole(fd->get(), opened.st_size, maxBytes, record.bytes) != ReadStatus::Ok)
        return std::nullopt;
    record.identity = identityOf(opened);
    return record;
}

} // namespace

ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, FileLinks links)
{
    bytes.clear();
    std::optional<FileDescriptor> fd;
    qint64 size = 0;
    const ReadStatus status = openRegularFile(path, maxBytes, links, fd, size);
    if (status != ReadStatus::Ok)
        return status;
    return readWhole(fd->get(), size, maxBytes, bytes);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FileLinks links)
{
    QByteArray bytes;
    if (readRegularFile(path, maxBytes, bytes, links) != ReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

std::optional<OwnRecord> readOwnRecord(const QString& path, qint64 maxBytes)
{
    return readRecordAt(AT_FDCWD, QFile::encodeName(path).constData(), maxBytes);
}

std::optional<OwnRecord> readOwnRecordAt(int folder, const std::filesystem::path& name, qint64 maxBytes)
{
    return readRecordAt(folder, name.c_str(), maxBytes);
}

ReadStatus readRegularFileStart(const QString& path, qint64 headBytes, QByteArray& bytes, qint64& size,
                                std::optional<FileDescriptor>* kept)
{
    bytes.clear();
    std::optional<FileDescriptor> fd;
    const ReadStatus status = openRegularFile(path, std::numeric_limits<qint64>::max(), FileLinks::Follow, fd, size);
    if (status != ReadStatus::Ok)
        return status;
    QByteArray buffer;
    if (!readUpTo(fd->get(), headBytes, std::min<qint64>(headBytes, std::max<qint64>(size, 4096)), buffer))
        return ReadStatus::Unreadable;
    bytes = buffer;
    if (kept)
        *kept = std::move(fd);
    return ReadStatus::Ok;
}

void allowLargePictures()
{
    // In megabytes (of 2^20 bytes), rounded up.
    constexpr qint64 bytes = kMaxPicturePixels * kWidestDecodedPixelBytes;
    QImageReader::setAllocationLimit(int((bytes + (1 << 20) - 1) >> 20));
}

namespace {

// A device's bytes from its start, read in chunks, one at a time.
class ChunkedBytes
{
public:
    explicit ChunkedBytes(QIODevice& device)
        : m_device(device)
    {
    }

    // The next byte, or -1 at the end of the bytes or on a read error.
    int next()
    {
        if (m_at == m_chunk.size()) {
            m_chunk = m_device.read(64 * 1024);
            m_at = 0;
            if (m_chunk.isEmpty())
                return -1;
        }
        return quint8(m_chunk[m_at++]);
    }

    // Passes count bytes; false when the bytes end first.
    bool skip(int count)
    {
        for (; count > 0; --count) {
            if (next() < 0)
                return false;
        }
        return true;
    }

private:
    QIODevice& m_device;
    QByteArray m_chunk;
    qsizetype m_at = 0;
};

// What Qt's GIF decoder holds as it decodes a GIF's first frame, the only
// one read: its logical screen whole, at 4 bytes a pixel, whatever the
// frame, and, when the frame is to be restored to what it covers once shown
// (disposal 3), a copy of the area of the screen it covers, at 4 bytes a
// pixel too.
struct GifLayout
{
    QSize screen; // as the header gives it
    qint64 restoredPixels = 0;
};

// The layout of the GIF whose bytes in reads from their start: false when
// they do not start with a GIF's header.
bool readGifLayout(ChunkedBytes& in, GifLayout& layout)
{
    // The signature, the screen's width and height (little-endian), its
    // flags, background and aspect.
    int header[13];
    for (int& byte : header) {
        byte = in.next();
        if (byte < 0)
            return false;
    }
    if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F' || header[3] != '8')
        return false;
    layout.screen = QSize(header[6] | header[7] << 8, header[8] | header[9] << 8);
    if ((header[10] & 0x80) != 0 && !in.skip(3 << ((header[10] & 7) + 1)))
        return true;

    // Extensions up to the first frame; the last graphic control among them
    // gives the frame's disposal. Past the bytes' end, or at the trailer or
    // a byte the decoder refuses, there is no frame and nothing restored.
    bool restores = false;
    const auto skipBlocks = [&in] {
        for (;;) {
            const int size = in.next();
            if (size <= 0)
                return size == 0;
            if (!in.skip(size))
                return false;
        }
    };
    for (;;) {
        const int introducer = in.next();
        if (introducer == 0x21) {
            const int label = in.next();
            if (label == 0xf9) {
                const int size = in.next();
                const int flags = size > 0 ? in.next() : -1;
                if (size < 0 || (size > 0 && (flags < 0 || !in.skip(size - 1))))
                    return true;
                // Without a byte of flags Qt takes a stale one: the worst is counted.
                restores = size == 0 || ((flags >> 2) & 7) == 3;
            }
            if (label < 0 || !skipBlocks())
                return true;
            continue;
        }
        if (introducer != 0x2c)
            return true;
        int descriptor[9];
        for (int& byte : descriptor) {
            byte = in.next();
            if (byte < 0)
                return true;
        }
        if (!restores)
            return true;
        // The area that Qt copies aside: the frame's, within the screen the
        // decoder fills (the frame's extent where a side of the screen is 0).
        const qint64 left = descriptor[0] | descriptor[1] << 8;
        const qint64 top = descriptor[2] | descriptor[3] << 8;
        const qint64 width = descriptor[4] | descriptor[5] << 8;
        const qint64 height = descriptor[6] | descriptor[7] << 8;
        const auto covered = [](qint64 start, qint64 extent, qint64 side) {
            if (side <= 0)
                side = start + extent;
            if (side <= 0)
                return qint64(0);
            const qint64 first = std::min(side - 1, start);
            const qint64 last = std::min(side - 1, std::max<qint64>(0, std::min(start + extent, side) - 1));
            return std::max<qint64>(0, last - first + 1);
        };
        layout.restoredPixels =
            covered(left, width, layout.screen.width()) * covered(top, height, layout.screen.height());
        return true;
    }
}

// What read gives of device, read from its start, the device then left
// where it was; nothing when it cannot be read so.
template<typename Read>
auto readFromStart(QIODevice* device, const Read& read) -> decltype(read(std::declval<QIODevice&>()))
{
    if (!device || device->isSequential())
        return std::nullopt;
    const qint64 at = device->pos();
    if (!device->seek(0))
        return std::nullopt;
    auto result = read(*device);
    if (!device->seek(at))
        return std::nullopt;
    return result;
}

// The layout of the GIF that device holds, read from its start and then
// left where it was: nothing when it does not start with a GIF's header.
std::optional<GifLayout> gifLayout(QIODevice* device)
{
    return readFromStart(device, [](QIODevice& bytes) -> std::optional<GifLayout> {
        ChunkedBytes in(bytes);
        GifLayout layout;
        if (!readGifLayout(in, layout))
            return std::nullopt;
        return layout;
    });
}

// What libjpeg keeps of a JPEG that it reads in more than one scan (a
// progressive one, or one whose first scan leaves out a component): every
// coefficient of the picture, 2 bytes each, 64 to a block, each component's
// blocks at its own resolution, rounded up to its sampling factors. A JPEG
// of one scan keeps none: its rows are decoded as they are read. Nothing
// when the bytes that in reads from their start do not reach a frame and
// its first scan, as libjpeg reads them.
std::optional<qint64> readJpegCoefficientBytes(ChunkedBytes& in)
{
    if (in.next() != 0xff || in.next() != 0xd8)
        return std::nullopt;
    struct Sampling
    {
        qint64 h;
        qint64 v;
    };
    std::vector<Sampling> components;
    qint64 width = 0;
    qint64 height = 0;
    bool progressive = false;
    for (;;) {
        // libjpeg passes over anything up to a marker's 0xff, and over fill bytes.
        int marker = in.next();
        while (marker >= 0 && marker != 0xff)
            marker = in.next();
        while (marker == 0xff)
            marker = in.next();
        if (marker < 0 || marker == 0xd9)
            return std::nullopt;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue; // a marker without a length
        const int high = in.next();
        const int low = in.next();
        if (low < 0 || (high << 8 | low) < 2)
            return std::nullopt;
        int left = (high << 8 | low) - 2;
        const auto byte = [&in, &left] {
            --left;
            return left >= 0 ? in.next() : -1;
        };
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && components.empty()) {
            progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            int header[6];
            for (int& value : header)
                value = byte();
            if (header[5] < 0)
                return std::nullopt;
            height = header[1] << 8 | header[2];
            width = header[3] << 8 | header[4];
            for (int c = 0; c < header[5]; ++c) {
                byte();
                const int factors = byte();
                byte();
                if (factors < 0)
                    return std::nullopt;
                components.push_back({std::max(1, factors >> 4), std::max(1, factors & 15)});
            }
        } else if (marker == 0xda) {
            const int inScan = byte();
            if (components.empty() || inScan < 0)
                return std::nullopt;
            if (!progressive && inScan >= int(components.size()))
                return 0;
            qint64 maxH = 1;
            qint64 maxV = 1;
            for (const Sampling& c : components) {
                maxH = std::max(maxH, c.h);
                maxV = std::max(maxV, c.v);
            }
            const auto blocks = [](qint64 pixels, qint64 factor, qint64 largest) {
                const qint64 count = (pixels * factor + largest * 8 - 1) / (largest * 8);
                return (count + factor - 1) / factor * factor;
            };
            qint64 total = 0;
            for (const Sampling& c : components)
                total += blocks(width, c.h, maxH) * blocks(height, c.v, maxV);
            return total * 64 * 2;
        }
        if (left > 0 && !in.skip(left))
            return std::nullopt;
    }
}

// jpegCoefficientBytes of the JPEG that device holds, read from its start
// and then left where it was.
std::optional<qint64> jpegCoefficientBytes(QIODevice* device)
{
    return readFromStart(device, [](QIODevice& bytes) {
        ChunkedBytes in(bytes);
        return readJpegCoefficientBytes(in);
    });
}

// The first directory of a TIFF, as far as what its decoder holds goes.
struct TiffLayout
{
    qint64 width = 0; // as Qt reads it
    qint64 height = 0;
    qint64 bits = 1; // the widest sample's
    qint64 samples = 1;
    qint64 compression = 1;
    qint64 planar = 1;
    qint64 rowsPerStrip = 0xffffffff;
    qint64 tileWidth = 0;
    qint64 tileLength = 0;
    qint64 largestStored = 0; // the largest strip or tile as stored
};

// A TIFF's bytes read where asked from device: a classic TIFF or a BigTIFF,
// in either byte order.
class TiffBytes
{
public:
    explicit TiffBytes(QIODevice& device)
        : m_device(device)
    {
    }

    // Its header read: false when it is not a TIFF's.
    bool open()
    {
        const QByteArray header = read(0, 16);
        if (header.size() < 8 || (!header.startsWith("II") && !header.startsWith("MM")))
            return false;
        m_little = header[0] == 'I';
        const qint64 version = value(header, 2, 2);
        m_big = version == 43;
        if (version == 42)
            m_directory = value(header, 4, 4);
        else if (m_big && header.size() == 16)
            m_directory = value(header, 8, 8);
        else
            return false;
        return true;
    }

    // Each entry of the first directory, given to each as its tag, its
    // values' count and a reader of its values; false when the directory
    // cannot be read.
    bool entries(const std::function<bool(int, qint64, const std::function<bool(qint64, qint64&)>&)>& each)
    {
        const int countBytes = m_big ? 8 : 2;
        const int entryBytes = m_big ? 20 : 12;
        const QByteArray count = read(m_directory, countBytes);
        if (count.size() != countBytes)
            return false;
        const qint64 entries = value(count, 0, countBytes);
        // libtiff reads a directory of at most 65535 entries.
        if (entries > 65535)
            return false;
        const QByteArray all = read(m_directory + countBytes, entries * entryBytes);
        if (all.size() != entries * entryBytes)
            return false;
        for (qint64 e = 0; e < entries; ++e) {
            const qint64 at = e * entryBytes;
            const int tag = int(value(all, at, 2));
            const int type = int(value(all, at + 2, 2));
            const qint64 values = value(all, at + 4, m_big ? 8 : 4);
            const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : type == 1 ? 1 : 0;
            const qint64 field = at + 4 + (m_big ? 8 : 4);
            const bool inside = size > 0 && values <= (m_big ? 8 : 4) / size;
            const qint64 where = inside ? -1 : value(all, field, m_big ? 8 : 4);
            // The values, read a chunk at a time where they lie outside the directory.
            QByteArray chunk;
            qint64 chunkStart = 0;
            const auto valueAt = [&](qint64 index, qint64& out) {
                if (size == 0 || index < 0 || index >= values)
                    return false;
                if (inside) {
                    out = value(all, field + index * size, size);
                    return true;
                }
                if (index * size < chunkStart || (index + 1) * size > chunkStart + chunk.size()) {
                    chunkStart = index * size;
                    chunk = read(where + chunkStart, std::min<qint64>(64 * 1024, (values - index) * size));
                    if (chunk.size() < size)
                        return false;
                }
                out = value(chunk, index * size - chunkStart, size);
                return true;
            };
            if (!each(tag, values, valueAt))
                return false;
        }
        return true;
    }

private:
    QByteArray read(qint64 offset, qint64 count)
    {
        if (offset < 0 || count < 0 || !m_device.seek(offset))
            return {};
        return m_device.read(count);
    }

    qint64 value(const QByteArray& bytes, qint64 at, int size) const
    {
        quint64 result = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = quint8(bytes[qsizetype(at + (m_little ? size - 1 - i : i))]);
            result = result << 8 | byte;
        }
        return qint64(std::min<quint64>(result, quint64(std::numeric_limits<qint64>::max())));
    }

    QIODevice& m_device;
    bool m_big = false;
    bool m_little = true;
    qint64 m_directory = 0;
};

// The strips or tiles of a TIFF of layout, each plane's apart.
qint64 tiffPieces(const TiffLayout& layout)
{
    const qint64 planes = layout.planar == 2 ? layout.samples : 1;
    if (layout.tileWidth > 0 && layout.tileLength > 0) {
        return (layout.width + layout.tileWidth - 1) / layout.tileWidth
            * ((layout.height + layout.tileLength - 1) / layout.tileLength) * planes;
    }
    const qint64 rows = std::clamp<qint64>(layout.rowsPerStrip, 1, std::max<qint64>(layout.height, 1));
    return (layout.height + rows - 1) / rows * planes;
}

// The first directory of the TIFF that device holds, read from its start
// and then left where it was; nothing when it cannot be read. own is the
// picture's size as Qt reads it, which is what is decoded.
std::optional<TiffLayout> tiffLayout(QIODevice* device, QSize own)
{
    return readFromStart(device, [own](QIODevice& bytes) -> std::optional<TiffLayout> {
        TiffBytes in(bytes);
        TiffLayout layout;
        if (!in.open())
            return std::nullopt;
        const bool read =
            in.entries([&layout](int tag, qint64 count, const std::function<bool(qint64, qint64&)>& valueAt) {
                qint64* field = tag == 259 ? &layout.compression
                    : tag == 277            ? &layout.samples
                    : tag == 278            ? &layout.rowsPerStrip
                    : tag == 284            ? &layout.planar
                    : tag == 322            ? &layout.tileWidth
                    : tag == 323            ? &layout.tileLength
                                            : nullptr;
                if (field)
                    return count == 0 || valueAt(0, *field);
                if (tag == 258) {
                    for (qint64 i = 0; i < std::min<qint64>(count, 16); ++i) {
                        qint64 bits = 0;
                        if (!valueAt(i, bits))
                            return false;
                        layout.bits = i == 0 ? bits : std::max(layout.bits, bits);
                    }
                }
                return true;
            });
        if (!read)
            return std::nullopt;
        // Qt's size is what is decoded; libtiff keeps the other fields in 16
        // or 32 bits.
        layout.width = own.width();
        layout.height = own.height();
        for (qint64* field : {&layout.bits, &layout.samples, &layout.compression, &layout.planar})
            *field = std::clamp<qint64>(*field, 0, 0xffff);
        for (qint64* field : {&layout.rowsPerStrip, &layout.tileWidth, &layout.tileLength})
            *field = std::clamp<qint64>(*field, 0, 0xffffffff);
        // The byte counts are read last, once the pieces' count says that
        // their lists are within the bound.
        const qint64 pieces = tiffPieces(layout);
        if (pieces * 16 > kMaxDecoderBytes)
            return layout;
        const bool counted = in.entries([&](int tag, qint64 count, const std::function<bool(qint64, qint64&)>& valueAt) {
            if (tag != 279 && tag != 325)
                return true;
            for (qint64 i = 0; i < std::min(count, pieces); ++i) {
                qint64 stored = 0;
                if (!valueAt(i, stored))
                    return false;
                layout.largestStored = std::max(layout.largestStored, stored);
            }
            return true;
        });
        if (!counted)
            return std::nullopt;
        return layout;
    });
}

// What libtiff holds of the TIFF that device holds beside the picture that
// Qt decodes into, when Qt reads it at 32 bits a pixel (rgba: through
// libtiff's own reading of whole strips or tiles) or not: the lists of its
// strips' or tiles' places and sizes (8 bytes each), and, where it reads one
// whole, the largest decoded and as stored. A single strip stored as it is,
// of samples side by side, is cut into strips of about 8 KB as libtiff
// reads the directory. Nothing when the directory cannot be read (tiffLayout).
std::optional<qint64> tiffDecoderExtras(QIODevice* device, QSize own, bool rgba)
{
    std::optional<TiffLayout> read = tiffLayout(device, own);
    if (!read)
        return std::nullopt;
    TiffLayout& layout = *read;
    qint64 pieces = tiffPieces(layout);
    const bool tiled = layout.tileWidth > 0 && layout.tileLength > 0;
    const qint64 row = (layout.width * layout.samples * layout.bits + 7) / 8;
    if (!tiled && pieces == 1 && layout.compression == 1 && layout.planar == 1 && row > 0) {
        layout.rowsPerStrip = std::max<qint64>(1, 8192 / row);
        pieces = tiffPieces(layout);
        layout.largestStored = std::min<qint64>(layout.largestStored, layout.rowsPerStrip * row);
    }
    qint64 extras = pieces * 16;
    if (tiled || rgba) {
        // A tile's sides may be as large as libtiff keeps: counted past the
        // bound rather than overflowing.
        qint64 tileBytes = 0;
        if (tiled
            && (__builtin_mul_overflow(layout.tileWidth, layout.samples * layout.bits, &tileBytes)
                || __builtin_mul_overflow((tileBytes + 7) / 8, layout.tileLength, &tileBytes)))
            tileBytes = kMaxDecoderBytes + 1;
        const qint64 decoded = tiled
            ? tileBytes
            : row * std::clamp<qint64>(layout.rowsPerStrip, 1, std::max<qint64>(layout.height, 1));
        // Read to the end of the file at most.
        extras += std::min(decoded, kMaxDecoderBytes + 1) + std::min(layout.largestStored, device->size());
    }
    return extras;
}

} // namespace

std::optional<QSize> decodablePictureSize(QImageReader& reader)
{
    QSize own = reader.size();
    // Only formats whose header gives the size that is decoded, told by the
    // content: an icon's directory, say, may name a small entry that holds a
    // picture of any size.
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "gif" && format != "bmp" && format != "tiff")
        return std::nullopt;
    // Qt gives a BMP stored top-down (its first row first) a negative height;
    // it decodes at the height's size.
    if (format == "bmp" && own.height() < 0 && own.height() > std::numeric_limits<int>::min())
        own.setHeight(-own.height());
    if (!own.isValid())
        return std::nullopt;
    // What the decoder holds, in pixels of the decoded picture.
    qint64 held = qint64(own.width()) * own.height();
    // Qt's reader gives a GIF's first frame (or its extent, where the screen
    // seems too large for it or a side of it is 0), its decoder fills the
    // screen: the larger of the two, side by side, is never less than what
    // is decoded. A copy of the frame's area may come beside it.
    if (format == "gif") {
        const std::optional<GifLayout> gif = gifLayout(reader.device());
        if (!gif)
            return std::nullopt;
        own = QSize(std::max(gif->screen.width(), own.width()), std::max(gif->screen.height(), own.height()));
        held = qint64(own.width()) * own.height() + gif->restoredPixels;
    }
    if (held > kMaxPicturePixels)
        return std::nullopt;

    // What the decoder holds, in bytes: a JPEG its coefficients where it
    // reads in more than one scan (its picture is given reduced or cut to
    // what is shown); any other its picture whole, in the format Qt decodes
    // it to (a GIF at 4 bytes a pixel), and a TIFF the strips or tiles that
    // libtiff holds beside it.
    qint64 bytes = 0;
    if (format == "jpeg") {
        const std::optional<qint64> coefficients = jpegCoefficientBytes(reader.device());
        if (!coefficients)
            return std::nullopt;
        bytes = *coefficients;
    } else {
        const QImage::Format decoded = format == "gif" ? QImage::Format_ARGB32 : reader.imageFormat();
        const qint64 bits = decoded == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decoded).bitsPerPixel();
        bytes = (held * std::max<qint64>(bits, 1) + 7) / 8;
        if (format == "tiff") {
            const bool rgba = decoded == QImage::Format_RGB32 || decoded == QImage::Format_ARGB32
                || decoded == QImage::Format_ARGB32_Premultiplied;
            const std::optional<qint64> extras = tiffDecoderExtras(reader.device(), own, rgba);
            if (!extras)
                return std::nullopt;
            bytes += *extras;
        }
    }
    if (bytes > kMaxDecoderBytes)
        return std::nullopt;
    return own;
}

namespace {

// picture, once decoded, at shown: through a nearest-pixel step to at most
// twice the size shown that keeps the decoded format (a smooth reduction of
// the whole picture would first widen it to 32 or 64 bits a pixel), then a
// smooth one.
QImage reducedPicture(QImage picture, QSize shown)
{
    if (picture.isNull() || picture.size() == shown)
        return picture;
    const QSize step(std::min(picture.width(), 2 * shown.width()), std::min(picture.height(), 2 * shown.height()));
    if (step != picture.size())
        picture = picture.scaled(step, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Qt's smooth reduction keeps some pictures of a bit a pixel at a bit a
    // pixel, in black and white whatever their two colours: below 32 bits a
    // pixel the step is widened first, which keeps every colour.
    if (picture.depth() < 32)
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture of reader, of own size, read at shown: reduced as it is
// decoded where the decoder can (JPEG, and PNG decoded to 32 bits a pixel),
// else by reducedPicture right after its decode: the other decoders decode
// whole, and a reader asked for another size would then reduce the whole
// picture smoothly, widened first.
QImage readAt(QImageReader& reader, QSize own, QSize shown)
{
    const QImage::Format decoded = reader.imageFormat();
    const bool reducedAsDecoded = reader.format() == "jpeg"
        || (reader.format() == "png" && (decoded == QImage::Format_RGB32 || decoded == QImage::Format_ARGB32));
    if (shown != own && reducedAsDecoded)
        reader.setScaledSize(shown);
    return reducedPicture(reader.read(), shown);
}

// Decodes the picture of a regular file of at most the picture cap, straight
// from the file, its size checked and its pixels read through the one open.
// read reads the picture from the reader, given the picture's own size.
template<typename Read>
PictureFile decodePictureFile(const QString& path, const Read& read)
{
    PictureFile result;
    std::optional<FileDescriptor> fd;
    qint64 size = 0;
    if (openRegularFile(path, kMaxPictureFileBytes, FileLinks::Follow, fd, size) != ReadStatus::Ok)
        return result;
    QFile file;
    if (!file.open(fd->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return result;
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const std::optional<QSize> own = decodablePictureSize(reader);
    if (!own)
        return result;
    result.image = read(reader, *own);
    result.size = *own;
    if (result.image.isNull())
        result = PictureFile();
    return result;
}

} // namespace

PictureFile readPictureCorner(const QString& path, QSize area)
{
    return decodePictureFile(path, [area](QImageReader& reader, QSize own) {
        const QRect shown = QRect(QPoint(0, 0), area).intersected(QRect(QPoint(0, 0), own));
        if (shown.size() != own && !shown.isEmpty())
            reader.setClipRect(shown);
        return reader.read();
    });
}

PictureFile readPictureCovering(const QString& path, QSize area)
{
    return decodePictureFile(path, [area](QImageReader& reader, QSize own) {
        const qint64 w = own.width();
        const qint64 h = own.height();
        if (w * h <= kFullSizePicturePixels || w <= area.width() || h <= area.height() || area.isEmpty())
            return reader.read();
        // The side that reaches its extent of area first sets the scale; the
        // other is rounded up, so that it still covers area.
        const QSize reduced = w * area.height() <= h * area.width()
            ? QSize(area.width(), int((h * area.width() + w - 1) / w))
            : QSize(int((w * area.height() + h - 1) / h), area.height());
        return readAt(reader, own, reduced);
    });
}

ReadStatus readRegularFileOnce(const QString& path, qint64 maxBytes,
                               const std::function<bool(const FileIdentity&)>& known, QByteArray& bytes,
                               FileIdentity& identity)
{
    bytes.clear();
    std::optional<FileDescriptor> fd;
    struct stat opened {};
    const ReadStatus status = openRegularFile(AT_FDCWD, QFile::encodeName(path).constData(), maxBytes,
                                              FileLinks::Follow, FileOwner::Anyone, fd, opened);
    if (status != ReadStatus::Ok)
        return status;
    identity = identityOf(opened);
    if (known && known(identity))
        return ReadStatus::Ok;
    return readWhole(fd->get(), opened.st_size, maxBytes, bytes);
}

std::optional<QSize> decodablePictureSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    return decodablePictureSize(reader);
}

QSize sizeWithin(QSize own, QSize bound)
{
    if (own.width() <= bound.width() && own.height() <= bound.height())
        return own;
    const QSize fitted = own.scaled(bound, Qt::KeepAspectRatio);
    return {std::max(fitted.width(), 1), std::max(fitted.height(), 1)};
}

QImage decodePictureWithin(QIODevice& device, QSize bound)
{
    QImageReader reader(&device);
    const std::optional<QSize> own = decodablePictureSize(reader);
    if (!own)
        return {};
    return readAt(reader, *own, sizeWithin(*own, bound));
}

namespace {

// A picture's bytes as its decoder reads them, until the decode is
// abandoned: from then on they end where the decoder has read to, and the
// decoder gives up as on a file cut short. Not a read error, which libtiff
// takes as a count of bytes read, -1, and clears the byte before its strip's
// buffer with. Not a QBuffer, which Qt's JPEG decoder would read directly
// from memory.
class AbandonableBytes : public QIODevice
{
public:
    AbandonableBytes(const QByteArray& bytes, const std::function<bool()>& abandoned,
                     const std::function<void()>& readToTheEnd)
        : m_bytes(bytes)
        , m_abandoned(abandoned)
        , m_readToTheEnd(readToTheEnd)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool atEnd() const override { return m_abandoned() || QIODevice::atEnd(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_abandoned())
            return 0;
        const qint64 count = std::clamp<qint64>(m_bytes.size() - pos(), 0, maxSize);
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        if (count > 0 && pos() + count == m_bytes.size() && m_readToTheEnd && !std::exchange(m_toldEnd, true))
            m_readToTheEnd();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& m_bytes;
    const std::function<bool()>& m_abandoned;
    const std::function<void()>& m_readToTheEnd;
    bool m_toldEnd = false;
};

} // namespace

QImage decodePictureWithin(const QByteArray& bytes, QSize bound, const std::function<bool()>& abandoned,
                           const std::function<void()>& readToTheEnd)
{
    AbandonableBytes input(bytes, abandoned, readToTheEnd);
    return decodePictureWithin(input, bound);
}

QString decodeTextCard(const QByteArray& content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return toCrLineEnds(text);
}

std::optional<QString> readTextCardFile(const QString& path, InvalidUtf8 invalid)
{
    const std::optional<QByteArray> data = readRegularFile(path, kMaxTextCardBytes);
    if (!data || (invalid == InvalidUtf8::Refused && !data->isValidUtf8()))
        return std::nullopt;
    return decodeTextCard(*data);
}

} // namespace common
