/*
 * Reads and writes colours as "&c" followed by red, green, blue and alpha, two upper-case
 * hexadecimal digits each. Alpha passes through AlphaStoredQt in both directions, so it survives a
 * round trip only where applying that twice gives the starting value.
 */
#include "Fncts/Colours.h"

namespace Fncts {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool ColConvLire(QColor& colour, const QString& text)
{
    if (text.size() != 10 || !text.startsWith(QLatin1String("&c")))
        return false;
    // Checking every digit first leaves colour untouched on failure and keeps the -1 of
    // ColConvHexDec out of QColor.
    for (qsizetype i = 2; i < 10; ++i) {
        if (hexDigit(text[i]) < 0)
            return false;
    }
    const int red = ColConvHexDec(text.mid(2, 2));
    const int green = ColConvHexDec(text.mid(4, 2));
    const int blue = ColConvHexDec(text.mid(6, 2));
    const int alpha = ColConvHexDec(text.mid(8, 2));
    colour = QColor(red, green, blue, AlphaStoredQt(alpha));
    return true;
}

QString ColConvEcrire(const QColor& colour)
{
    // Upper case is required because hexDigit refuses "a" to "f"; 10 becomes "0A".
    const auto pair = [](int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("&c") + pair(colour.red()) + pair(colour.green()) + pair(colour.blue())
        + pair(AlphaStoredQt(colour.alpha()));
}

qint16 ColConvHexDec(const QString& text)
{
    // Short text is padded on the left and only the last two characters count: "" gives 0, "A"
    // gives 10, "1FF" gives 255.
    const QString padded = QStringLiteral("00").left(qMax<qsizetype>(0, 2 - text.size())) + text;
    const int high = hexDigit(padded[padded.size() - 2]);
    const int low = hexDigit(padded[padded.size() - 1]);
    if (high < 0 || low < 0)
        return -1;
    return static_cast<qint16>(high * 16 + low);
}

} // namespace Fncts
