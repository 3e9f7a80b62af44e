// Reads arbitrary text as a colour text and as a pair of hexadecimal digits:
// a refused text leaves the colour alone, an accepted one is exactly the
// "&c" form and writes back to itself.

#include "Fncts/Colours.h"

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const qint16 value = Fncts::ColConvHexDec(text);
    if (value < -1 || value > 255)
        std::abort();

    const QColor before(1, 2, 3, 4);
    QColor colour = before;
    if (!Fncts::ColConvLire(colour, text)) {
        if (colour != before)
            std::abort();
        return 0;
    }
    const QString back = QStringLiteral("&c%1%2%3%4")
                             .arg(colour.red(), 2, 16, QLatin1Char('0'))
                             .arg(colour.green(), 2, 16, QLatin1Char('0'))
                             .arg(colour.blue(), 2, 16, QLatin1Char('0'))
                             .arg(Fncts::AlphaStoredQt(colour.alpha()), 2, 16, QLatin1Char('0'))
                             .toUpper()
                             .replace(QLatin1String("&C"), QLatin1String("&c"));
    if (back != text)
        std::abort();
    return 0;
}
