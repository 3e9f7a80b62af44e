#include "BigPictures.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>
#include <vector>

namespace testsupport {

namespace {

constexpr QSize kCorner(100, 142);

bool inCorner(int x, int y)
{
    return x < kCorner.width() && y < kCorner.height();
}

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// An uncompressed BMP of 24 bits a pixel, written a row at a time.
bool writeBmp(const QString& path, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    const qint64 rowBytes = (qint64(w) * 3 + 3) & ~qint64(3);
    QByteArray header("BM");
    appendLe(header, quint32(54 + rowBytes * h), 4);
    appendLe(header, 0, 4);
    appendLe(header, 54, 4);
    appendLe(header, 40, 4);
    appendLe(header, quint32(w), 4);
    appendLe(header, quint32(h), 4); // positive: the last row first
    appendLe(header, 1, 2);
    appendLe(header, 24, 2);
    appendLe(header, 0, 4); // no compression
    appendLe(header, quint32(rowBytes * h), 4);
    appendLe(header, 2835, 4);
    appendLe(header, 2835, 4);
    appendLe(header, 0, 4);
    appendLe(header, 0, 4);

    const auto row = [&](bool withCorner) {
        QByteArray bytes(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const QColor& c = withCorner && x < kCorner.width() ? kBigPictureCorner : kBigPictureRest;
            bytes[3 * x] = char(c.blue());
            bytes[3 * x + 1] = char(c.green());
            bytes[3 * x + 2] = char(c.red());
        }
        return bytes;
    };
    const QByteArray cornerRow = row(true);
    const QByteArray plainRow = row(false);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        return false;
    for (int y = h - 1; y >= 0; --y) {
        const QByteArray& bytes = y < kCorner.height() ? cornerRow : plainRow;
        if (file.write(bytes) != bytes.size())
            return false;
    }
    return file.flush();
}

// A GIF of two palette entries, its pixels LZW-coded (codes of up to 12 bits,
// the table cleared when full).
bool writeGif(const QString& path, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    QByteArray out("GIF89a");
    appendLe(out, quint32(w), 2);
    appendLe(out, quint32(h), 2);
    out.append(char(0x81)); // a global palette of 4 entries
    out.append(char(0));
    out.append(char(0));
    for (const QColor& c : { kBigPictureCorner, kBigPictureRest, QColor(Qt::black), QColor(Qt::black) }) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append(',');
    appendLe(out, 0, 4);
    appendLe(out, quint32(w), 2);
    appendLe(out, quint32(h), 2);
    out.append(char(0));

    constexpr int minCodeSize = 2;
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
    out.append(char(minCodeSize));
    std::vector<int> child(4096 * 4, -1);
    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    int codeSize = minCodeSize + 1;
    int next = endCode + 1;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    put(clearCode);
    int prefix = 0; // the first pixel lies in the corner
    for (qint64 i = 1; i < qint64(w) * h; ++i) {
        const int pixel = inCorner(int(i % w), int(i / w)) ? 0 : 1;
        int& known = child[size_t(prefix) * 4 + size_t(pixel)];
        if (known >= 0) {
            prefix = known;
            continue;
        }
        put(prefix);
        known = next;
        if (next >= (1 << codeSize))
            ++codeSize;
        if (++next == 4096) {
            put(clearCode);
            std::fill(child.begin(), child.end(), -1);
            codeSize = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = pixel;
    }
    put(prefix);
    put(endCode);
    if (bitCount > 0)
        data.append(char(bits & 0xff));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        out.append(char(n));
        out.append(data.constData() + i, n);
    }
    out.append(char(0));
    out.append(';');

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

} // namespace

bool writeBigPicture(const QString& path, const QByteArray& format, QSize size)
{
    if (format == "bmp")
        return writeBmp(path, size);
    if (format == "gif")
        return writeGif(path, size);
    // Three bytes a pixel: the least memory Qt's writers take.
    QImage picture(size, QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    picture.fill(kBigPictureRest);
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(QPoint(0, 0), kCorner), kBigPictureCorner);
    }
    QImageWriter writer(path, format == "jpg" ? QByteArray("jpeg") : format == "tif" ? QByteArray("tiff") : format);
    if (format == "tif")
        writer.setCompression(1); // LZW: a flat colour takes little room
    return writer.write(picture);
}

bool nearColour(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace testsupport
