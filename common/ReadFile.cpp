#include "ReadFile.h"

#include "CardGameFormat.h"
#include "FileDescriptor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

ReadStatus readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, FileLinks links)
{
    bytes.clear();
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

    // Non-blocking, so that a file swapped for a FIFO meanwhile cannot hang;
    // a file swapped for a link meanwhile fails to open when links are refused.
    const FileDescriptor fd(::open(native.constData(),
                                   O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW)));
    if (fd.get() < 0) {
        if (errno == ELOOP && !follow)
            return ReadStatus::NotRegular;
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return ReadStatus::Unreadable;
    if (!S_ISREG(opened.st_mode))
        return ReadStatus::NotRegular;
    if (opened.st_size > maxBytes)
        return ReadStatus::TooLarge;

    QByteArray buffer;
    buffer.resize(qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(opened.st_size + 1, 4096))));
    qint64 total = 0;
    for (;;) {
        if (total == buffer.size()) {
            if (total > maxBytes)
                return ReadStatus::TooLarge;
            buffer.resize(qsizetype(std::min<qint64>(maxBytes + 1, total * 2)));
        }
        const ssize_t got = ::read(fd.get(), buffer.data() + total, size_t(buffer.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Unreadable;
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxBytes)
        return ReadStatus::TooLarge;
    buffer.truncate(qsizetype(total));
    bytes = buffer;
    return ReadStatus::Ok;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FileLinks links)
{
    QByteArray bytes;
    if (readRegularFile(path, maxBytes, bytes, links) != ReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

QImage readPictureFile(const QString& path)
{
    const std::optional<QByteArray> data = readRegularFile(path, kMaxPictureFileBytes);
    if (!data)
        return {};
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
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
