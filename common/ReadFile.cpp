#include "ReadFile.h"

#include "CardGameFormat.h"
#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <limits>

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

// The size that Qt's GIF decoder fills for a picture whose reader gives
// frame: the logical screen of the GIF's header, as a whole, whatever its
// first frame (the reader gives the frame's extent instead when the screen
// seems too large for the frame, or a side of it is 0). Side by side, the
// larger of the screen and frame, which is never less than what is
// decoded. Nothing when the device does not start with a GIF's header.
std::optional<QSize> gifFilledSize(QIODevice* device, QSize frame)
{
    if (!device || device->isSequential())
        return std::nullopt;
    const qint64 at = device->pos();
    if (!device->seek(0))
        return std::nullopt;
    // The signature, then the screen's width and height, little-endian.
    const QByteArray header = device->read(10);
    if (!device->seek(at) || header.size() < 10 || !header.startsWith("GIF8"))
        return std::nullopt;
    const auto side = [&header](int at) { return int(quint8(header[at]) | quint8(header[at + 1]) << 8); };
    return QSize(std::max(side(6), frame.width()), std::max(side(8), frame.height()));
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
    // Qt's reader gives a GIF's first frame, its decoder fills the screen.
    if (format == "gif" && own.isValid()) {
        const std::optional<QSize> filled = gifFilledSize(reader.device(), own);
        if (!filled)
            return std::nullopt;
        own = *filled;
    }
    if (!own.isValid() || qint64(own.width()) * own.height() > kMaxPicturePixels)
        return std::nullopt;
    return own;
}

namespace {

// Decodes the picture of a regular file of at most the picture cap, straight
// from the file. prepare sets the reader up, given the picture's own size.
template<typename Prepare>
PictureFile decodePictureFile(const QString& path, const Prepare& prepare)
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
    prepare(reader, *own);
    result.image = reader.read();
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
    });
}

PictureFile readPictureCovering(const QString& path, QSize area)
{
    return decodePictureFile(path, [area](QImageReader& reader, QSize own) {
        const qint64 w = own.width();
        const qint64 h = own.height();
        if (w * h <= kFullSizePicturePixels || w <= area.width() || h <= area.height() || area.isEmpty())
            return;
        // The side that reaches its extent of area first sets the scale; the
        // other is rounded up, so that it still covers area.
        const QSize reduced = w * area.height() <= h * area.width()
            ? QSize(area.width(), int((h * area.width() + w - 1) / w))
            : QSize(int((w * area.height() + h - 1) / h), area.height());
        reader.setScaledSize(reduced);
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
    const QSize shown = sizeWithin(*own, bound);
    // Qt's JPEG decoder reduces as it decodes, and so does its PNG decoder,
    // row by row, for a picture it decodes to 32 bits a pixel. The others
    // decode whole, and their own reduction is the smooth one.
    const QImage::Format decoded = reader.imageFormat();
    const bool reducedAsDecoded = reader.format() == "jpeg"
        || (reader.format() == "png" && (decoded == QImage::Format_RGB32 || decoded == QImage::Format_ARGB32));
    if (shown != *own && reducedAsDecoded)
        reader.setScaledSize(shown);
    QImage picture = reader.read();
    if (picture.isNull() || picture.size() == shown)
        return picture;
    const QSize step(std::min(picture.width(), 2 * shown.width()), std::min(picture.height(), 2 * shown.height()));
    if (step != picture.size())
        picture = picture.scaled(step, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
