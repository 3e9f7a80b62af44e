#include "BigPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <array>

#include <cstdlib>
#include <functional>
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

// The LZW-coded image data of a GIF frame of count pixels (codes of up to 12
// bits, the table cleared when full), each pixel's palette entry (0 to 3)
// given by pixelAt: its code size, its blocks and their end.
QByteArray gifImageData(qint64 count, const std::function<int(qint64)>& pixelAt)
{
    constexpr int minCodeSize = 2;
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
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
    int prefix = pixelAt(0);
    for (qint64 i = 1; i < count; ++i) {
        const int pixel = pixelAt(i);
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

    QByteArray out(1, char(minCodeSize));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        out.append(char(n));
        out.append(data.constData() + i, n);
    }
    out.append(char(0));
    return out;
}

// A GIF whose logical screen is screen, with a global palette of 4 entries
// (the corner's colour, the rest's, black, black) whose second is the
// background, and one frame at frame, whose first coded pixels pixelAt gives
// (the frame's pixels past them are left to the decoder). A disposal of 0
// to 7 comes before the frame in a graphic control.
QByteArray gifBytes(QSize screen, QRect frame, qint64 coded, const std::function<int(qint64)>& pixelAt,
                    int disposal = -1)
{
    QByteArray out("GIF89a");
    appendLe(out, quint32(screen.width()), 2);
    appendLe(out, quint32(screen.height()), 2);
    out.append(char(0x81)); // a global palette of 4 entries
    out.append(char(1)); // the background
    out.append(char(0));
    for (const QColor& c : { kBigPictureCorner, kBigPictureRest, QColor(Qt::black), QColor(Qt::black) }) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    if (disposal >= 0) {
        out.append("\x21\xf9\x04", 3);
        out.append(char(disposal << 2));
        out.append(QByteArray(4, '\0')); // no delay, no transparency, the end
    }
    out.append(',');
    appendLe(out, quint32(frame.x()), 2);
    appendLe(out, quint32(frame.y()), 2);
    appendLe(out, quint32(frame.width()), 2);
    appendLe(out, quint32(frame.height()), 2);
    out.append(char(0));
    out.append(gifImageData(coded, pixelAt));
    out.append(';');
    return out;
}

// A GIF of one frame as large as its screen.
bool writeGif(const QString& path, QSize size)
{
    const int w = size.width();
    const QByteArray out = gifBytes(size, QRect(QPoint(0, 0), size), qint64(w) * size.height(),
                                    [w](qint64 i) { return inCorner(int(i % w), int(i / w)) ? 0 : 1; });
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.flush();
}

void appendBe(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendPngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBe(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    appendBe(out, crc32(typed));
}

// The bits of a deflate stream, first bit lowest.
class BitWriter
{
public:
    // A value of count bits, its lowest bit first (header fields, extra bits).
    void put(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code of count bits, its highest bit first.
    void code(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_current));
        return m_bytes;
    }

private:
    void bit(quint32 b)
    {
        m_current |= quint8(b << m_count);
        if (++m_count == 8) {
            m_bytes.append(char(m_current));
            m_current = 0;
            m_count = 0;
        }
    }
    QByteArray m_bytes;
    quint8 m_current = 0;
    int m_count = 0;
};

// A zlib stream of count zero bytes: one deflate block of its own codes, in
// which the zero (code 10), the match of 258 bytes (0) at distance 1 (0) and
// the block's end (11) are all there is, so that 258 zeros take two bits.
QByteArray zlibZeros(qint64 count)
{
    BitWriter bits;
    bits.put(1, 1); // the last block
    bits.put(2, 2); // its own codes
    bits.put(286 - 257, 5);
    bits.put(1 - 1, 5);
    bits.put(18 - 4, 4);
    // The lengths of the code-length codes, in their order 16, 17, 18, 0, 8,
    // 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1: only 18 (code 0), 2 (code
    // 11) and 1 (code 10) are used.
    constexpr std::array<int, 18> order {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (const int symbol : order)
        bits.put(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
    const auto length = [&bits](int value) { bits.code(value == 1 ? 0b10 : 0b11, 2); };
    const auto zeros = [&bits](int run) { // 11 to 138 unused symbols
        bits.code(0, 1);
        bits.put(quint32(run - 11), 7);
    };
    // Literal and length codes: 0 of 2 bits, 1 to 255 unused, 256 of 2 bits,
    // 257 to 284 unused, 285 (a length of 258) of 1 bit; distance code 0 of 1 bit.
    length(2);
    zeros(138);
    zeros(117);
    length(2);
    zeros(28);
    length(1);
    length(1);

    const auto literalZero = [&bits] { bits.code(0b10, 2); };
    literalZero();
    qint64 left = count - 1;
    for (; left >= 258; left -= 258)
        bits.code(0, 2); // 258 bytes back at distance 1
    for (; left > 0; --left)
        literalZero();
    bits.code(0b11, 2); // the end of the block

    QByteArray out("\x78\x01", 2);
    out.append(bits.finish());
    // Adler-32 of zeros: its sum stays 1, its second sum counts the bytes.
    appendBe(out, quint32(count % 65521) << 16 | 1u);
    return out;
}

// How a forged JPEG's components are laid out: as Qt writes a colour
// picture (three, the two of colour at half the resolution each way), or
// grey, or three at full resolution, or four at full resolution (a CMYK
// picture, its fourth never coded), or as Qt writes it with its first scan
// holding the first component alone, so that the others come in scans of
// their own.
enum class JpegLayout { AsWritten, Grey, FullColour, FourComponents, ScansApart };

// A JPEG of 64 x 64 pixels whose frame header claims size, its components
// laid out as layout says; empty on a failure.
QByteArray forgedJpeg(QSize size, bool progressive, JpegLayout layout = JpegLayout::AsWritten)
{
    QImage picture(64, 64, layout == JpegLayout::Grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    picture.fill(kBigPictureRest);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        return {};
    const QByteArray bytes = buffer.data();
    QByteArray out = bytes.left(2);
    bool framed = false;
    // The segments after the start: a marker, then a length that counts itself.
    for (qsizetype at = 2; at + 4 <= bytes.size();) {
        const quint8 marker = quint8(bytes[at + 1]);
        if (quint8(bytes[at]) != 0xff)
            return {};
        const qsizetype length = (quint8(bytes[at + 2]) << 8) | quint8(bytes[at + 3]);
        QByteArray segment = bytes.mid(at, 2 + length);
        if (marker == 0xc0 || marker == 0xc2) { // a baseline or progressive frame
            if ((marker == 0xc2) != progressive || segment.size() < 10)
                return {};
            segment[5] = char(size.height() >> 8);
            segment[6] = char(size.height() & 0xff);
            segment[7] = char(size.width() >> 8);
            segment[8] = char(size.width() & 0xff);
            if (layout == JpegLayout::FullColour || layout == JpegLayout::FourComponents) {
                for (qsizetype c = 11; c < segment.size(); c += 3)
                    segment[c] = char(0x11);
            }
            if (layout == JpegLayout::FourComponents) {
                segment.append("\x04\x11\x00", 3);
                segment[3] = char(segment.size() - 2);
                segment[9] = char(4);
            }
            framed = true;
        }
        if (marker == 0xda) { // the first scan, and the coded data up to the end
            if (!framed)
                return {};
            if (layout == JpegLayout::ScansApart) {
                const int components = quint8(segment[4]);
                const QByteArray first = segment.mid(5, 2);
                const QByteArray spectrum = segment.mid(5 + 2 * components);
                segment = QByteArray("\xff\xda\x00\x08\x01", 5) + first + spectrum;
            }
            return out + segment + bytes.mid(at + 2 + length);
        }
        out += segment;
        at += 2 + length;
    }
    return {};
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The bytes of a row of width pixels of bits each, the filter byte aside.
qint64 rowBytes(qint64 width, int bits)
{
    return (width * bits + 7) / 8;
}

// The bytes that a PNG's data inflates to: each row of each pass (all the
// picture's rows, or the seven passes of an interlaced one), its filter
// byte and its pixels.
qint64 pngDataBytes(QSize size, int bits, bool interlaced)
{
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (!interlaced)
        return h * (1 + rowBytes(w, bits));
    // Each pass's first column and row and its steps.
    constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 total = 0;
    for (const auto& pass : passes) {
        const qint64 columns = w > pass[0] ? (w - pass[0] + pass[2] - 1) / pass[2] : 0;
        const qint64 rows = h > pass[1] ? (h - pass[1] + pass[3] - 1) / pass[3] : 0;
        if (columns > 0)
            total += rows * (1 + rowBytes(columns, bits));
    }
    return total;
}

QByteArray zeroPng(QSize size, const ZeroPng& kind)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBe(header, quint32(size.width()));
    appendBe(header, quint32(size.height()));
    header.append(char(kind.bitDepth));
    header.append(char(kind.colourType));
    header.append("\x00\x00", 2); // deflate, the usual filters
    header.append(char(kind.interlaced ? 1 : 0));
    appendPngChunk(out, "IHDR", header);
    if (kind.colourType == 3)
        appendPngChunk(out, "PLTE", QByteArray(3, '\0'));
    if (kind.keyed) {
        // Black is the transparent colour; a palette's one entry is transparent.
        const int bytes = kind.colourType == 0 ? 2 : kind.colourType == 2 ? 6 : 1;
        appendPngChunk(out, "tRNS", QByteArray(bytes, '\0'));
    }
    const int channels = kind.colourType == 2 ? 3 : kind.colourType == 4 ? 2 : kind.colourType == 6 ? 4 : 1;
    appendPngChunk(out, "IDAT", zlibZeros(pngDataBytes(size, channels * kind.bitDepth, kind.interlaced)));
    appendPngChunk(out, "IEND", {});
    return out;
}

QByteArray blackPng(QSize size, bool sixteenBits)
{
    return zeroPng(size, sixteenBits ? ZeroPng {16, 2} : ZeroPng {8, 0});
}

// An icon (type 1) or cursor (type 2) directory whose one entry says 256 x
// 256 and holds picture, a PNG.
QByteArray wrappedPicture(const QByteArray& picture, int type)
{
    QByteArray out;
    appendLe(out, 0, 2);
    appendLe(out, quint32(type), 2);
    appendLe(out, 1, 2); // one entry
    appendLe(out, 0, 1); // its width and height: 0 stands for 256
    appendLe(out, 0, 1);
    appendLe(out, 0, 1); // no palette
    appendLe(out, 0, 1);
    appendLe(out, 1, 2); // an icon's planes, a cursor's hot spot
    appendLe(out, 32, 2); // an icon's bits a pixel, a cursor's hot spot
    appendLe(out, quint32(picture.size()), 4);
    appendLe(out, 22, 4); // where the picture begins: right after the entry
    return out + picture;
}

// A BMP of one bit a pixel stored top-down, whose header claims size: Qt
// reads its height as negative. It holds one byte of its rows; Qt's decoder
// fills the rest.
QByteArray topDownBmp(QSize size)
{
    QByteArray out("BM");
    constexpr quint32 pixels = 14 + 40 + 2 * 4;
    appendLe(out, pixels + 1, 4);
    appendLe(out, 0, 4);
    appendLe(out, pixels, 4);
    appendLe(out, 40, 4);
    appendLe(out, quint32(size.width()), 4);
    appendLe(out, quint32(-size.height()), 4); // negative: the first row first
    appendLe(out, 1, 2);
    appendLe(out, 1, 2);
    appendLe(out, 0, 4); // no compression
    appendLe(out, 0, 4);
    appendLe(out, 2835, 4);
    appendLe(out, 2835, 4);
    appendLe(out, 2, 4);
    appendLe(out, 0, 4);
    appendLe(out, quint32(kBigPictureCorner.rgb() & 0xffffff), 4);
    appendLe(out, quint32(kBigPictureRest.rgb() & 0xffffff), 4);
    out.append(char(0));
    return out;
}

// A TIFF directory's entry: its tag, its type (3: 16 bits, 4: 32 bits) and
// its values.
struct TiffEntry
{
    quint16 tag;
    quint16 type;
    std::vector<quint32> values;
};

// A little-endian TIFF of one directory of entries and of the strips given,
// each the index of its bytes among blobs: the strips' offsets and byte
// counts are entries of its own. The values that do not fit in their entry
// come after the directory, then each blob once.
QByteArray tiffBytes(std::vector<TiffEntry> entries, const std::vector<QByteArray>& blobs,
                     const std::vector<size_t>& strips)
{
    entries.push_back({273, 4, std::vector<quint32>(strips.size())});
    entries.push_back({279, 4, std::vector<quint32>(strips.size())});
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    const auto bytesOf = [](const TiffEntry& entry) { return quint32((entry.type == 3 ? 2 : 4) * entry.values.size()); };
    quint32 at = 8 + 2 + quint32(entries.size()) * 12 + 4;
    std::vector<quint32> outside(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (bytesOf(entries[i]) > 4) {
            outside[i] = at;
            at += (bytesOf(entries[i]) + 1) & ~1u;
        }
    }
    std::vector<quint32> blobAt;
    for (const QByteArray& blob : blobs) {
        blobAt.push_back(at);
        at += quint32(blob.size());
    }
    for (TiffEntry& entry : entries) {
        for (size_t k = 0; k < strips.size(); ++k) {
            if (entry.tag == 273)
                entry.values[k] = blobAt[strips[k]];
            if (entry.tag == 279)
                entry.values[k] = quint32(blobs[strips[k]].size());
        }
    }

    QByteArray out("II*\0", 4);
    appendLe(out, 8, 4); // the directory, right after this header
    appendLe(out, quint32(entries.size()), 2);
    const auto appendValues = [&out](const TiffEntry& entry) {
        for (const quint32 value : entry.values)
            appendLe(out, value, entry.type == 3 ? 2 : 4);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        appendLe(out, entries[i].tag, 2);
        appendLe(out, entries[i].type, 2);
        appendLe(out, quint32(entries[i].values.size()), 4);
        if (outside[i] != 0) {
            appendLe(out, outside[i], 4);
        } else {
            const qsizetype start = out.size();
            appendValues(entries[i]);
            out.append(QByteArray(4 - (out.size() - start), '\0'));
        }
    }
    appendLe(out, 0, 4); // no other directory
    for (size_t i = 0; i < entries.size(); ++i) {
        if (outside[i] != 0) {
            appendValues(entries[i]);
            if (out.size() % 2 != 0)
                out.append('\0');
        }
    }
    for (const QByteArray& blob : blobs)
        out.append(blob);
    return out;
}

QByteArray zeroTiff(QSize size, const ZeroTiff& kind)
{
    const quint32 width = quint32(size.width());
    const quint32 height = quint32(size.height());
    const quint32 rows = kind.rowsPerStrip > 0 ? std::min(quint32(kind.rowsPerStrip), height) : height;
    const quint16 samples = quint16(kind.samples);
    std::vector<TiffEntry> entries {
        {256, 4, {width}},
        {257, 4, {height}},
        {258, 3, std::vector<quint32>(samples, quint32(kind.bitsPerSample))},
        {259, 3, {8}}, // deflate
        {262, 3, {quint32(kind.photometric)}},
        {277, 3, {samples}},
        {278, 4, {rows}},
        {284, 3, {1}}, // samples of a pixel side by side
        {339, 3, std::vector<quint32>(samples, quint32(kind.sampleFormat))},
    };
    if (kind.alpha)
        entries.push_back({338, 3, {2}}); // the last sample is alpha, not premultiplied
    const qint64 row = rowBytes(width, kind.samples * kind.bitsPerSample);
    // The full strips share their bytes; a last one shorter has its own.
    std::vector<QByteArray> blobs {zlibZeros(rows * row)};
    std::vector<size_t> strips((height + rows - 1) / rows, 0);
    if (height % rows != 0) {
        blobs.push_back(zlibZeros(qint64(height % rows) * row));
        strips.back() = 1;
    }
    return tiffBytes(std::move(entries), blobs, strips);
}

// A TIFF of 8-bit grey of size, every pixel black, held in one strip
// compressed with deflate: a few hundred KB, read in one read, decoded
// without any other.
QByteArray tiffOneStrip(QSize size)
{
    return zeroTiff(size, ZeroTiff {});
}

// A TIFF of 8-bit grey whose header claims a width of 2^31 + size's width,
// past what an int holds (Qt reads it as negative), and size's height; it
// holds no rows.
QByteArray tiffPastAnInt(QSize size)
{
    const quint32 height = quint32(size.height());
    return tiffBytes({{256, 4, {0x80000000u + quint32(size.width())}},
                      {257, 4, {height}},
                      {258, 3, {8}},
                      {259, 3, {1}}, // no compression
                      {262, 3, {1}},
                      {277, 3, {1}},
                      {278, 4, {height}}},
                     {QByteArray()}, {0});
}

} // namespace

bool writeForgedPicture(const QString& path, const QByteArray& kind, QSize size)
{
    if (kind == "grey")
        return writeBlackPng(path, size);
    if (kind == "ico" || kind == "cur")
        return writeBytes(path, wrappedPicture(blackPng(size, false), kind == "ico" ? 1 : 2));
    if (kind == "top-down")
        return writeBytes(path, topDownBmp(size));
    if (kind == "tiff-past-int")
        return writeBytes(path, tiffPastAnInt(size));
    if (kind == "tiff-one-strip")
        return writeBytes(path, tiffOneStrip(size));
    if (kind == "png-16-rgb")
        return writeZeroPng(path, size, ZeroPng {16, 2});
    if (kind == "tiff-16-rgb")
        return writeZeroTiff(path, size, ZeroTiff {16, 3, 2, false, 64});
    if (kind == "tiff-rgb-one-strip")
        return writeZeroTiff(path, size, ZeroTiff {8, 3, 2});
    // The frame's pixels in the corner's colour; the screen beyond it in
    // the background's, the rest's.
    const auto corner = [](qint64) { return 0; };
    if (kind == "gif-screen")
        return writeBytes(path, gifBytes(size, QRect(0, 0, 10, 10), 100, corner));
    if (kind == "gif-no-screen")
        return writeBytes(path, gifBytes(QSize(0, 0), QRect(QPoint(0, 0), size), 100, corner));
    if (kind == "gif-restored")
        return writeBytes(path, gifBytes(size, QRect(QPoint(0, 0), size), 100, corner, 3));
    if (kind == "gif-restored-corner")
        return writeBytes(path, gifBytes(size, QRect(0, 0, 10, 10), 100, corner, 3));
    const std::pair<const char*, JpegLayout> layouts[] = {
        {"", JpegLayout::AsWritten},
        {"-grey", JpegLayout::Grey},
        {"-full-colour", JpegLayout::FullColour},
        {"-four-components", JpegLayout::FourComponents},
        {"-scans-apart", JpegLayout::ScansApart},
    };
    for (const auto& [suffix, layout] : layouts) {
        for (const bool progressive : {false, true}) {
            if (kind == QByteArray(progressive ? "progressive" : "baseline") + suffix)
                return writeBytes(path, forgedJpeg(size, progressive, layout));
        }
    }
    return false;
}

QSize forgedHeaderSize(const QByteArray& kind, QSize size)
{
    if (kind == "ico" || kind == "cur")
        return QSize(256, 256);
    if (kind == "top-down")
        return QSize(size.width(), -size.height());
    if (kind == "tiff-past-int")
        return QSize(int(0x80000000u + quint32(size.width())), size.height());
    if (kind == "gif-screen" || kind == "gif-restored-corner")
        return QSize(10, 10);
    return size;
}

bool writeZeroPng(const QString& path, QSize size, const ZeroPng& kind)
{
    return writeBytes(path, zeroPng(size, kind));
}

bool writeZeroTiff(const QString& path, QSize size, const ZeroTiff& kind)
{
    return writeBytes(path, zeroTiff(size, kind));
}

bool writeBlackPng(const QString& path, QSize size, bool sixteenBits)
{
    return writeBytes(path, blackPng(size, sixteenBits));
}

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

bool writePhoto(const QString& path, QSize size, int seed, bool progressive)
{
    QImage picture(size, QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise & 15);
            line[3 * x] = uchar((x * 255 / size.width() + seed * 40 + grain) & 0xff);
            line[3 * x + 1] = uchar((y * 255 / size.height() + grain) & 0xff);
            line[3 * x + 2] = uchar(((x + y) / 16 + grain) & 0xff);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture);
}

bool nearColour(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace testsupport
