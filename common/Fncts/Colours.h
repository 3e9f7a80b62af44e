#pragma once

#include <QColor>
#include <QString>

// Colour texts of the stored files: "&c" then red, green, blue and alpha as
// upper-case hexadecimal pairs, alpha last, where alpha 00 is opaque.
namespace Fncts {

// Sets colour from a colour text and returns true; returns false and leaves
// colour as it was when the text is not a valid colour text.
bool ColConvLire(QColor& colour, const QString& text);

// The colour text of colour: "&c" and eight upper-case hexadecimal digits
// (red, green, blue, stored alpha); opaque white gives "&cFFFFFF00".
QString ColConvEcrire(const QColor& colour);

// The value 0 to 255 of the last two characters of text read as hexadecimal
// digits (a shorter text is padded with "0" in front), or -1 when one of them
// is not a digit.
qint16 ColConvHexDec(const QString& text);

// Converts between the stored alpha byte (00 opaque) and Qt's alpha (255
// opaque); the conversion is its own inverse.
constexpr int AlphaStoredQt(int alpha)
{
    return 255 - alpha;
}

} // namespace Fncts
