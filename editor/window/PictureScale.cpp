/*
 * Converts between pixel extents and the integer slider value of the picture scale, and gives the
 * steps and the text of that value.
 */
#include "window/PictureScale.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace bdxcreator {

int fitScaleValue(int canvasExtent, int sourceExtent)
{
    if (sourceExtent <= 0)
        return kScaleOne;
    // Rounded up to offset the truncation in scaledExtent: 100 over 300 gives 3334, shown as 100
    // pixels, where 3333 would show 99. The qint64 keeps the product from overflowing int.
    const double wanted = std::ceil(double(qint64(canvasExtent) * kScaleOne) / double(sourceExtent));
    return int(std::clamp(wanted, double(kScaleMin), double(kScaleMax)));
}

int scaledExtent(int value, int sourceExtent)
{
    return int(std::trunc(double(value) / kScaleOne * double(sourceExtent)));
}

QString scalePercentText(int value)
{
    return QString::number(double(value) / 100.0, 'f', 2) + QStringLiteral(" %");
}

int steppedScaleValue(int value, bool up, bool alt, bool shift)
{
    const int step = alt ? 1 : shift ? 1000 : 100;
    // From 1, a plain step up gives 101 and a step down stays at 1.
    return std::clamp(up ? value + step : value - step, kScaleMin, kScaleMax);
}

int centreCoordinate(int canvasExtent)
{
    return qRound(canvasExtent / 2.0);
}

} // namespace bdxcreator
