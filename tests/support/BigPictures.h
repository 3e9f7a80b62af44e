#pragma once

// Large picture files, cheap to make: two flat colours, the top-left corner
// (a card's size, 100 x 142) in one and the rest in the other, in every
// picture format the programs read.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace testsupport {

inline const QColor kBigPictureCorner(30, 60, 200);
inline const QColor kBigPictureRest(200, 40, 30);

// Writes such a picture of size into path; format is a file extension:
// "jpg", "png", "tif", "bmp" (24 bits a pixel) or "gif". False on a failure.
bool writeBigPicture(const QString& path, const QByteArray& format, QSize size);

// A picture whose header claims size, written in a few hundred bytes to a
// few hundred KB, so that a decode would ask for gigabytes: kind "baseline"
// or "progressive" is a JPEG of 64 x 64 pixels whose frame header claims
// size; "baseline-grey" and "progressive-grey" the same of one component;
// "-full-colour" after either, of three at full resolution (where Qt writes
// the two of colour at half the resolution each way); "-four-components",
// of four at full resolution, the fourth never coded (a CMYK picture);
// "-scans-apart", as Qt writes it but with its first scan holding the first
// component alone; "grey" is writeBlackPng's grey PNG of size; "ico" and "cur" an icon
// and a cursor whose one entry says 256 x 256 and holds that grey PNG;
// "top-down" a BMP of one bit a pixel, its first row first, of a few dozen
// bytes; "tiff-past-int" a TIFF whose width is 2^31 more than size's, which
// Qt reads as negative; "tiff-one-strip" a TIFF of 8-bit grey of size, all
// black, in one strip compressed with deflate (a few hundred KB for 200
// MP); "png-16-rgb" a black PNG of 16-bit RGB and "tiff-16-rgb" a black
// TIFF of 16-bit RGB in strips of 64 rows, both a few hundred KB to a few
// MB, which Qt decodes at 8 bytes a pixel; "tiff-rgb-one-strip" a black
// TIFF of 8-bit RGB in one strip, which libtiff decodes whole beside the
// picture; "gif-screen" a GIF of a few dozen bytes whose logical
// screen is size and whose one frame is 10 x 10 at its top-left corner, in
// kBigPictureCorner, its background kBigPictureRest; "gif-no-screen" a GIF
// whose screen is 0 x 0 and whose one frame is size, its data cut short
// after 100 pixels; "gif-restored" a GIF whose screen is size and whose one
// frame, as large, is to be restored to what it covers once shown (disposal
// 3), cut short after 100 pixels; "gif-restored-corner" the same with the
// frame of "gif-screen". False on a failure.
bool writeForgedPicture(const QString& path, const QByteArray& kind, QSize size);

// The size that Qt reads from the header of such a picture: size, 256 x 256
// for an icon or cursor, a negative height for the top-down BMP, a negative
// width for the TIFF past an int and the frame, 10 x 10, for "gif-screen"
// and "gif-restored-corner".
QSize forgedHeaderSize(const QByteArray& kind, QSize size);

// A PNG whose every sample is zero: black, and transparent where it has
// alpha. bitDepth is its bits a sample, colourType PNG's colour type (0
// grey, 2 RGB, 3 a palette of one colour, 4 grey and alpha, 6 RGB and
// alpha); keyed gives it a transparent colour (black), interlaced its
// seven passes.
struct ZeroPng
{
    int bitDepth = 8;
    int colourType = 0;
    bool keyed = false;
    bool interlaced = false;
};
// Such a PNG of size: a few hundred KB to a few MB whatever its size, since
// its zeros compress about a thousand times. False on a failure.
bool writeZeroPng(const QString& path, QSize size, const ZeroPng& kind);

// A TIFF whose every sample is zero, its strips compressed with deflate:
// bitsPerSample bits a sample, samples a pixel, photometric TIFF's
// interpretation (1 grey, black as zero; 2 RGB), the last sample alpha when
// alpha says so, rowsPerStrip rows a strip (0: the whole picture in one),
// sampleFormat TIFF's (1 unsigned integers, 3 floating point).
struct ZeroTiff
{
    int bitsPerSample = 8;
    int samples = 1;
    int photometric = 1;
    bool alpha = false;
    int rowsPerStrip = 0;
    int sampleFormat = 1;
};
// Such a TIFF of size: a few hundred KB to a few MB whatever its size. False
// on a failure.
bool writeZeroTiff(const QString& path, QSize size, const ZeroTiff& kind);

// A PNG of size whose every pixel is black, 8-bit grey or, with sixteenBits,
// 16-bit RGB: a few hundred KB whatever its size, since its zeros compress
// about a thousand times.
bool writeBlackPng(const QString& path, QSize size, bool sixteenBits = false);

// A photo-like JPEG of size, baseline or progressive: smooth shades with fine
// grain, so that it compresses and decodes as a photo does (a flat colour
// would decode far faster than a photo); seed shifts its shades. False on a
// failure.
bool writePhoto(const QString& path, QSize size, int seed, bool progressive = false);

// Whether two colours differ by at most tolerance in each of red, green and blue
// (a JPEG does not keep a colour exactly).
bool nearColour(const QColor& a, const QColor& b, int tolerance = 12);

} // namespace testsupport
