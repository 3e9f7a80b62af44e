/*
 * Draws the card parts, the program icon and the board background with QPainter and returns each
 * as a new QImage, without touching the disk. The functions can be called in any order, as they
 * share only constants and helpers: paintBack serves both the full-size card and the small one in
 * the icon, and drawLattice serves the card back and the board. Nothing depends on time or a
 * random seed, so repeated calls draw the same picture.
 */
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace resgen {

namespace {

const QColor kFrameColour(0x2e, 0x3a, 0x4b);
const QColor kFrameLine(0xd4, 0xb0, 0x5a);
const QColor kBackTop(0x1f, 0x3f, 0x7f);
const QColor kBackBottom(0x2d, 0x5f, 0xa8);
const QColor kGold(0xf2, 0xd2, 0x7a);
const QColor kGoldDark(0xb8, 0x89, 0x2e);
const QColor kCream(0xfb, 0xf7, 0xec);

// cardFrame and cardShape both build on this radius, so the frame's corners follow the curve of
// the mask. The frame image itself keeps square, opaque outer corners.
constexpr qreal kCardRadius = 10.0;
constexpr qreal kFrameWidth = 4.0;

QRectF cardRect()
{
    return QRectF(0, 0, kCardWidth, kCardHeight);
}

// Diagonal lattice over the given area, drawn with the painter's current pen.
void drawLattice(QPainter& p, const QRectF& area, qreal step)
{
    // The lines run at 45 degrees, so each moves sideways by the area's height. Offsets from -span
    // to span are more than enough to reach both corners, and lines stick out of the area: the
    // caller has to clip, or let the image edge do it. step must be above zero or the loop does
    // not end.
    const qreal span = area.width() + area.height();
    for (qreal k = -span; k <= span; k += step) {
        p.drawLine(QPointF(area.left() + k, area.top()), QPointF(area.left() + k + area.height(), area.bottom()));
        p.drawLine(QPointF(area.right() - k, area.top()), QPointF(area.right() - k - area.height(), area.bottom()));
    }
}

// The patterned back of a card, in a w x h rectangle at the painter's origin.
void paintBack(QPainter& p, qreal w, qreal h)
{
    // All measures below are for a card 100 wide and are scaled by k. The icon passes a width of
    // 44, so k is 0.44 and the margin of 9 becomes 3.96.
    const qreal k = w / kCardWidth;
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, kBackTop);
    bg.setColorAt(1, kBackBottom);
    p.fillRect(QRectF(0, 0, w, h), bg);

    const QRectF panel(9 * k, 9 * k, w - 18 * k, h - 18 * k);
    QPainterPath panelPath;
    panelPath.addRoundedRect(panel, 5 * k, 5 * k);
    // The saved state confines the clip to the lattice. Without the restore, the gold outline
    // drawn next would lose its outer half.
    p.save();
    p.setClipPath(panelPath);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.0 * k));
    drawLattice(p, panel, 11 * k);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 1.5 * k));
    p.drawPath(panelPath);

    // Centre medallion: a gold disc holding a four-pointed star.
    const QPointF c(w / 2, h / 2);
    QRadialGradient disc(c, 18 * k);
    disc.setColorAt(0, QColor(0xfb, 0xe7, 0xa6));
    disc.setColorAt(1, kGold);
    p.setBrush(disc);
    p.setPen(QPen(kGoldDark, 1.5 * k));
    p.drawEllipse(c, 17 * k, 17 * k);
    QPolygonF star;
    for (int i = 0; i < 8; ++i) {
        const qreal r = (i % 2 == 0 ? 12.0 : 4.0) * k;
        // Points lie 45 degrees apart, with tips at radius 12 and notches at 4. Subtracting a
        // quarter turn puts point 0 straight above the centre, since y grows downwards.
        const qreal a = i * std::numbers::pi / 4 - std::numbers::pi / 2;
        star << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    p.setBrush(kBackBottom);
    p.setPen(QPen(kBackTop, 1.0 * k));
    p.drawPolygon(star);
}

QPainterPath heartPath(const QPointF& c, qreal s)
{
    // A heart 1 unit wide, centred on c, scaled by s.
    const auto at = [&](qreal x, qreal y) { return c + QPointF(x * s, y * s); };
    QPainterPath path;
    // Starts at the bottom tip, climbs the left side to the dip at the top, then mirrors the same
    // control points down the right side. Both halves must be changed together to stay symmetric.
    path.moveTo(at(0, 0.48));
    path.cubicTo(at(-0.62, 0.06), at(-0.72, -0.38), at(-0.48, -0.56));
    path.cubicTo(at(-0.26, -0.74), at(-0.04, -0.62), at(0, -0.38));
    path.cubicTo(at(0.04, -0.62), at(0.26, -0.74), at(0.48, -0.56));
    path.cubicTo(at(0.72, -0.38), at(0.62, 0.06), at(0, 0.48));
    path.closeSubpath();
    return path;
}

} // namespace

QImage cardFrame()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(kFrameColour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrameLine, 1.0));
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by the same 1.5 as the rectangle, which keeps the corners concentric. The
    // line covers about 1 to 2 pixels from the edge, inside the 4 pixel ring that survives the
    // clearing below.
    p.drawRoundedRect(cardRect().adjusted(1.5, 1.5, -1.5, -1.5), kCardRadius - 1.5, kCardRadius - 1.5);

    // Clear mode erases whatever the shape covers, so the brush colour does not matter, but there
    // must be a brush. The hole is 92 x 134 with a corner radius of 6.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(cardRect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth),
                      kCardRadius - kFrameWidth, kCardRadius - kFrameWidth);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage cardShape()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(cardRect(), kCardRadius, kCardRadius);
    p.end();
    // Antialiased edge pixels become greys between black and white.
    return img.convertToFormat(QImage::Format_Grayscale8);
}

QImage cardBack()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A new QImage has undefined pixels; the opaque gradient that paintBack lays down first covers
    // them all.
    paintBack(p, kCardWidth, kCardHeight);
    return img;
}

QImage blankCard()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_RGB32);
    img.fill(kCream);
    return img;
}

QImage soundCard()
{
    QImage img(kCardWidth, kCardHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kCardHeight);
    bg.setColorAt(0, QColor(0xf1, 0xee, 0xff));
    bg.setColorAt(1, QColor(0xdc, 0xd6, 0xfa));
    p.fillRect(cardRect(), bg);

    const QColor ink(0x4a, 0x3f, 0x8f);
    // Loudspeaker: a box and its cone.
    p.setPen(QPen(ink.darker(130), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    QPolygonF speaker;
    speaker << QPointF(24, 62) << QPointF(36, 62) << QPointF(52, 48) << QPointF(52, 94) << QPointF(36, 80)
            << QPointF(24, 80);
    p.drawPolygon(speaker);
    // Three waves, growing.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The radii are 10, 19 and 28 around (52, 71), the middle of the cone's mouth, so the
        // widest wave ends at x = 80.
        const qreal r = 10 + 9 * i;
        p.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree: from -45 degrees, a sweep of 90 opens
        // the wave to the right.
        p.drawArc(QRectF(52 - r, 71 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    // Two small notes above.
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(ink);
    p.drawEllipse(QPointF(30, 36), 4.5, 3.5);
    p.drawEllipse(QPointF(46, 32), 4.5, 3.5);
    p.drawLine(QPointF(34, 36), QPointF(34, 20));
    p.drawLine(QPointF(50, 32), QPointF(50, 16));
    p.drawLine(QPointF(34, 20), QPointF(50, 16));
    return img;
}

QImage appIcon(int size, int scale)
{
    const int pixels = size * scale;
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The area outside the tile is never painted, so it has to be cleared here to stay
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 128 x 128 grid. Size 48 at scale 2 gives 96 pixels and a
    // factor of 0.75.
    p.scale(pixels / 128.0, pixels / 128.0);

    // Rounded tile.
    QLinearGradient tile(0, 4, 0, 124);
    tile.setColorAt(0, QColor(0x34, 0x9c, 0x8e));
    tile.setColorAt(1, QColor(0x1c, 0x5d, 0x6b));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 26, 26);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(QRectF(10, 8, 108, 46), 22, 22);

    // Nearly the proportions of a real card: 142 x 0.44 is 62.48.
    const QSizeF card(44, 62.5);
    // Leaves the origin at the card's top left corner, with the card turned about its own centre.
    // The changed transform stays on the painter, so each call needs a save before it and a
    // restore after the card is drawn.
    const auto placeCard = [&p, card](const QPointF& centre, qreal angle) {
        p.translate(centre);
        p.rotate(angle);
        p.translate(-card.width() / 2, -card.height() / 2);
        // Soft shadow first.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(QRectF(QPointF(2, 3), card), 5, 5);
    };

    // The card lying face down.
    p.save();
    placeCard(QPointF(50, 66), -14);
    QPainterPath backShape;
    backShape.addRoundedRect(QRectF(QPointF(0, 0), card), 5, 5);
    // This inner save drops the rounded clip again but keeps the card's placement, which the
    // outline still needs.
    p.save();
    p.setClipPath(backShape);
    paintBack(p, card.width(), card.height());
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf8, 0xf4, 0xe8), 1.6));
    p.drawPath(backShape);
    p.restore();

    // The card turned up, with a heart.
    p.save();
    placeCard(QPointF(78, 62), 10);
    p.setBrush(kCream);
    p.setPen(QPen(kFrameColour, 1.6));
    p.drawRoundedRect(QRectF(QPointF(0, 0), card), 5, 5);
    QLinearGradient red(0, 18, 0, 46);
    red.setColorAt(0, QColor(0xf4, 0x3f, 0x5e));
    red.setColorAt(1, QColor(0xbe, 0x12, 0x3c));
    p.setBrush(red);
    p.setPen(QPen(QColor(0x88, 0x13, 0x37), 1.2));
    // The tip lies 14.4 below the heart's centre, at y = 46.65, just past the end of the red
    // gradient, where its last colour carries on.
    p.drawPath(heartPath(QPointF(card.width() / 2, card.height() / 2 + 1), 30));
    p.restore();

    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage defaultBackground()
{
    QImage img(kBoardWidth, kBoardHeight, QImage::Format_RGB32);
    {
        // The painter lives only in this block, so painting is over before the loop below edits
        // the pixels directly.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius is about 566, while the farthest corner is about 531 from the centre, so the
        // darkest colour is approached but not quite reached.
        QRadialGradient glow(QPointF(kBoardWidth / 2.0, kBoardHeight * 0.45), kBoardWidth * 0.68);
        glow.setColorAt(0.0, QColor(0x3f, 0x82, 0x71));
        glow.setColorAt(0.6, QColor(0x2b, 0x62, 0x58));
        glow.setColorAt(1.0, QColor(0x19, 0x3e, 0x3a));
        p.fillRect(img.rect(), glow);
        p.setPen(QPen(QColor(255, 255, 255, 9), 1.0));
        drawLattice(p, QRectF(img.rect()), 36);
    }
    // A faint, fixed grain so that the cloth does not look flat.
    uint32_t state = 0x0bd1f00du;
    for (int y = 0; y < img.height(); ++y) {
        // Format_RGB32 stores one QRgb per pixel, which this cast relies on.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
            // every platform.
            state = state * 1664525u + 1013904223u;
            // Uses the top byte because the low bits of such a generator repeat quickly. The
            // result is -3 to 3: a top byte of 200 leaves 4, which gives 1.
            const int d = static_cast<int>((state >> 24) % 7) - 3;
            const QRgb c = line[x];
            // The same shift on all three channels changes brightness and hardly the hue. Without
            // the clamp, qRgb would keep only the low byte and a dark pixel could turn bright.
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
    return img;
}

} // namespace resgen
