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

// Opens a regular file of at most maxBytes for reading: a link is followed
// unless refused; anything but a regular file is refused without waiting on
// it, and so is another user's file when owner asks for the user's own. fd
// holds the open descriptor and size the file's size when Ok.
ReadStatus openRegularFile(const QString& path, qint64 maxBytes, FileLinks links, FileOwner owner,
                           std::optional<FileDescriptor>& fd, qint64& size)
{
    fd.reset();
    if (path.isEmpty())
        return ReadStatus::Missing;
    const QByteArray native = QFile::encodeName(path);

    // Look before opening: opening some devices already does something.
    const bool follow = links == FileLinks::Follow;
    struct stat before {};
    if ((follow ? ::stat(native.constData(), &before) : ::lstat(native.constData(), &before)) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    if (!S_ISREG(before.st_mode))
        return ReadStatus::NotRegular;

    // Non-blocking, so that a file swapped for a FIFO meanwhile cannot hang,
    // nor an open that would break another process's lease on the file;
    // a file swapped for a link meanwhile fails to open when links are refused.
    const ReadStatus status = [&] {
        fd.emplace(::open(native.constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW)));
        if (fd->get() < 0) {
            if (errno == ELOOP && !follow)
                return ReadStatus::NotRegular;
            return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        }
        struct stat opened {};
        if (::fstat(fd->get(), &opened) != 0)
            return ReadStatus::Unreadable;
        if (!S_ISREG(opened.st_mode))
            return ReadStatus::NotRegular;
        if (owner == FileOwner::EffectiveUser && !isOwnEntry(fd->get()))
            return ReadStatus::NotOwn;
        if (opened.st_size > maxBytes)
            return ReadStatus::TooLarge;
        size = opened.st_size;
        return ReadStatus::Ok;
    }();
    if (status != ReadStatus::Ok)
        fd.reset();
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

// Reads the whole of an open file of size bytes and of at most maxBytes.
ReadStatus readOpenFile(int fd, qint64 size, qint64 maxBytes, QByteArray& bytes)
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

} // namespace

ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, FileLinks links, FileOwner owner)
{
    bytes.clear();
    std::optional<FileDescriptor> fd;
    qint64 size = 0;
    const ReadStatus status = openRegularFile(path, maxBytes, links, owner, fd, size);
    if (status != ReadStatus::Ok)
        return status;
    return readOpenFile(fd->get(), size, maxBytes, bytes);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FileLinks links, FileOwner owner)
{
    QByteArray bytes;
    if (readRegularFile(path, maxBytes, bytes, links, owner) != ReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

ReadStatus readRegularFileStart(const QString& path, qint64 headBytes, QByteArray& bytes, qint64& size)
{
    bytes.clear();
    std::optional<FileDescriptor> fd;
    const ReadStatus status =
        openRegularFile(path, std::numeric_limits<qint64>::max(), FileLinks::Follow, FileOwner::Anyone, fd, size);
    if (status != ReadStatus::Ok)
        return status;
    QByteArray buffer;
    if (!readUpTo(fd->get(), headBytes, std::min<qint64>(headBytes, std::max<qint64>(size, 4096)), buffer))
        return ReadStatus::Unreadable;
    bytes = buffer;
    return ReadStatus::Ok;
}

void allowLargePictures()
{
    // In megabytes (of 2^20 bytes), rounded up.
    constexpr qint64 bytes = kMaxPicturePixels * kWidestDecodedPixelBytes;
    QImageReader::setAllocationLimit(int((bytes + (1 << 20) - 1) >> 20));
}

std::optional<QSize> decodablePictureSize(QImageReader& reader)
{
    const QSize own = reader.size();
    if (!own.isValid() || qint64(own.width()) * own.height() > kMaxPicturePixels)
        return std::nullopt;
    return own;
}

QImage decodePictureBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    if (!decodablePictureSize(reader))
        return {};
    return reader.read();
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
    if (openRegularFile(path, kMaxPictureFileBytes, FileLinks::Follow, FileOwner::Anyone, fd, size) != ReadStatus::Ok)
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
    qint64 size = 0;
    const ReadStatus status = openRegularFile(path, maxBytes, FileLinks::Follow, FileOwner::Anyone, fd, size);
    if (status != ReadStatus::Ok)
        return status;
    struct stat opened {};
    if (::fstat(fd->get(), &opened) != 0)
        return ReadStatus::Unreadable;
    identity = {quint64(opened.st_dev), quint64(opened.st_ino)};
    if (known && known(identity))
        return ReadStatus::Ok;
    return readOpenFile(fd->get(), size, maxBytes, bytes);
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

QImage decodePictureWithin(const QByteArray& bytes, QSize bound)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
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
