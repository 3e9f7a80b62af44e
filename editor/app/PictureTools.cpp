/*
 * Turns and mirrors pictures after bringing them to 32-bit ARGB. PivotImg moves the pixels itself,
 * line by line, sharing its progress counter and stop flag through Fncts; FlipImg leaves the work
 * to QImage.
 */
#include "PictureTools.h"

#include "Fncts/Flags.h"

#include <QThread>

namespace Fncts {

namespace {

// The loops below read scan lines as QRgb, which needs this exact format.
QImage argb(const QImage& picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage PivotImg(const QImage& picture, int kind, bool cancellable)
{
    if (kind < 1 || kind > 3 || picture.isNull())
        return {};
    const QImage source = argb(picture);
    if (source.isNull())
        return {};
    const int w = source.width();
    const int h = source.height();
    const bool quarter = kind != 2;
    QImage result(quarter ? h : w, quarter ? w : h, QImage::Format_ARGB32);
    if (result.isNull()) // too large to allocate
        return {};
    // A quarter turn exchanges the axes, so the two resolutions change places along with width and
    // height.
    result.setDotsPerMeterX(quarter ? source.dotsPerMeterY() : source.dotsPerMeterX());
    result.setDotsPerMeterY(quarter ? source.dotsPerMeterX() : source.dotsPerMeterY());

    const int outer = quarter ? w : h;
    // The shared variable is itself the loop counter, so progress can be read during the turn;
    // after a stop it keeps the line reached.
    for (FnctsPivImgNbre = 0; FnctsPivImgNbre < outer; ++FnctsPivImgNbre) {
        if (cancellable && ArretUrg)
            return {};
        const int n = FnctsPivImgNbre;
        // With a 3 x 2 source the result is 2 x 3. For kind 1 the bottom left pixel (0, 1) lands
        // at row 0, out[0]; for kind 3 the top right pixel (2, 0) does.
        if (kind == 1) {
            // Column x becomes row x, read from the bottom up.
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(n));
            for (int y = 0; y < h; ++y)
                out[h - 1 - y] = reinterpret_cast<const QRgb*>(source.constScanLine(y))[n];
        } else if (kind == 3) {
            // Column x becomes row W - 1 - x, read from the top down.
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(w - 1 - n));
            for (int y = 0; y < h; ++y)
                out[y] = reinterpret_cast<const QRgb*>(source.constScanLine(y))[n];
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(n));
            auto* out = reinterpret_cast<QRgb*>(result.scanLine(h - 1 - n));
            for (int x = 0; x < w; ++x)
                out[w - 1 - x] = in[x];
        }
        QThread::yieldCurrentThread();
    }
    return result;
}

QImage FlipImg(const QImage& picture, bool topBottom)
{
    if (picture.isNull())
        return {};
    // mirrored() takes the horizontal flag first, hence the negation: exactly one of the two flags
    // is true.
    QImage result = argb(picture).mirrored(!topBottom, topBottom);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    return result;
}

} // namespace Fncts
