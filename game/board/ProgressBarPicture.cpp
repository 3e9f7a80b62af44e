#include "board/ProgressBarPicture.h"

#include "TextCardRenderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstring>

namespace brindlex {

namespace {

constexpr int kBarWidth = 400;
constexpr int kBarHeight = 64;

QFont barFont(int pixelSize)
{
    return common::textCardFont(pixelSize, true);
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal arc, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, arc / 2, arc / 2);
    painter.fillPath(path, colour);
}

// Baselines of the percentage and the caption, measured as the picture measures them.
int percentBaseline(const QFont& font, const QString& text)
{
    const int h = QFontMetrics(font).boundingRect(QRect(0, 0, kBarWidth, 1000), Qt::TextWordWrap, text).height();
    return h / 2 - 3 + kBarHeight / 4;
}

void drawCentred(QPainter& painter, const QFont& font, const QString& text, int baseline)
{
    painter.setFont(font);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    painter.drawText(QPoint((kBarWidth - width) / 2, baseline), text);
}

} // namespace

QImage newProgressBarPicture()
{
    QImage bar(kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied);
    bar.fill(Qt::transparent);
    return bar;
}

void AfficherProgressBar(QImage& bar, qint16 percent, const QString& caption, qint16 luminance)
{
    if (bar.isNull())
        return;
    const QString percentText = QString::number(percent) + u'%';
    const QFont big = barFont(16);
    const QFont small = barFont(14);
    const int percentY = percentBaseline(big, percentText);
    const int captionY = kBarHeight - 12;

    // The mask: black opaque, white transparent, grey levels in between. Its
    // rim and inner bar are the same for every bar: drawn once.
    static const QImage maskRims = [] {
        QImage rims(kBarWidth, kBarHeight, QImage::Format_RGB32);
        rims.fill(Qt::white);
        QPainter p(&rims);
        p.setRenderHint(QPainter::Antialiasing);
        fillRounded(p, QRectF(0, 0, kBarWidth, kBarHeight / 2), 8, Qt::black);
        fillRounded(p, QRectF(4, 4, kBarWidth - 8, kBarHeight / 2 - 8), 2, QColor(100, 100, 100));
        return rims;
    }();
    // A bar is drawn some twenty times per load: the two working pictures are
    // kept by the drawing thread, since fresh memory costs more to map than
    // the drawing itself.
    thread_local QImage mask;
    thread_local QImage picture;
    if (mask.size() != maskRims.size())
        mask = QImage(maskRims.size(), maskRims.format());
    std::memcpy(mask.bits(), maskRims.constBits(), std::size_t(maskRims.sizeInBytes()));
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        drawCentred(p, big, percentText, percentY);
        drawCentred(p, small, caption, captionY);
    }

    if (picture.isNull())
        picture = QImage(kBarWidth, kBarHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal filled = (kBarWidth - 8) * qBound(0, int(percent), 100) / 100.0;
        if (filled > 0)
            fillRounded(p, QRectF(4, 4, filled, kBarHeight / 2 - 8), 2, QColor(200, 200, 200));
        p.setPen(Qt::white);
        drawCentred(p, big, percentText, percentY);
        p.setPen(luminance > 127 ? Qt::black : Qt::white);
        drawCentred(p, small, caption, captionY);
    }

    // Written in place when nobody else holds the bar (the caller alternates
    // two bars while the board shows one).
    if (!bar.isDetached() || bar.size() != QSize(kBarWidth, kBarHeight)
        || bar.format() != QImage::Format_ARGB32_Premultiplied)
        bar = QImage(kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kBarHeight; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(bar.scanLine(y));
        for (int x = 0; x < kBarWidth; ++x)
            out[x] = qPremultiply(qRgba(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), 255 - qGray(m[x])));
    }
}

qint16 GetLuminance(const QImage& background)
{
    const int x0 = background.width() / 2 - 32;
    const int y0 = background.height() / 2 - 32;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (int i = 4; i <= 60; i += 8) {
        for (int j = 4; j <= 60; j += 8) {
            const int x = x0 + i;
            const int y = y0 + j;
            if (!background.valid(x, y))
                continue; // a picture smaller than 64 x 64 counts its missing samples as black
            const QRgb c = background.pixel(x, y);
            red += qRed(c);
            green += qGreen(c);
            blue += qBlue(c);
        }
    }
    return static_cast<qint16>((red / 64 + green / 64 + blue / 64) / 3);
}

int progressPercent(int i, int n)
{
    return n > 0 ? qRound(i * 100.0 / n) : 0;
}

int progressStep(int n)
{
    return qRound(n * 0.125);
}

bool progressReported(int percent, int step)
{
    return step == 0 ? percent == 0 : percent % step == 0;
}

} // namespace brindlex
