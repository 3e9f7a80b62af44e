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

// Whether two colours differ by at most tolerance in each of red, green and blue
// (a JPEG does not keep a colour exactly).
bool nearColour(const QColor& a, const QColor& b, int tolerance = 12);

} // namespace testsupport
