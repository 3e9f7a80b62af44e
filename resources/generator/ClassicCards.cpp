/*
 * Draws sixteen card scenes with QPainter and packs them into the image, text and sound files of
 * sixteen pairs. classicCards walks its table of pairs, asks classicPicture for each pair's image,
 * encodes it as PNG and returns two files per pair, numbered 1 and 2. classicPicture finds the
 * scene by name, lays the background, then runs the scene's drawing on top. The two tables are
 * joined by the pair name alone, so a pair needs the same spelling in both. Drawings use fixed,
 * unscaled coordinates on a field 100 by 142.
 */
#include "ClassicCards.h"

#include "Output.h"
#include "Pictures.h"
#include "Sounds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace resgen {

namespace {

using Drawing = std::function<void(QPainter&)>;

struct Scene
{
    const char* pairName;
    QColor top;
    QColor bottom;
    // Called with the background already painted; each drawing sets its own pen and brush, so it
    // does not depend on those it is given.
    Drawing draw;
};

// Round caps carry a line half its width past both ends, and round joins keep the sharp tips of
// stars and sails from growing long mitres.
QPen outline(const QColor& c, qreal width = 2.0)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Walks 2 * points corners at equal angles, the outer radius on even ones and the inner on odd.
// With 5 points the step is 36 degrees; the first corner is at -90 degrees, straight up, since y
// grows downwards.
QPolygonF starPolygon(const QPointF& c, qreal outer, qreal inner, int points)
{
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = i * std::numbers::pi / points - std::numbers::pi / 2;
        star << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return star;
}

// The gradient is set in card coordinates, not relative to the shape, so callers pass the y of the
// shape's top and bottom; outside that span the end colours continue.
QLinearGradient vertical(qreal top, qreal bottom, const QColor& a, const QColor& b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Fills the card from a low hill down to y 142. The curve ends 4 below top and crests 1 above it:
// top 104 gives 108 at the sides and 103 in the middle. The pen is left off, so a caller that
// wants outlines must set one afterwards.
void grass(QPainter& p, qreal top, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath ground;
    ground.moveTo(0, top + 4);
    ground.quadTo(50, top - 6, 100, top + 4);
    ground.lineTo(100, 142);
    ground.lineTo(0, 142);
    ground.closeSubpath();
    p.drawPath(ground);
}

void soleil(QPainter& p)
{
    const QPointF c(50, 71);
    p.setPen(outline(QColor(0xd9, 0x77, 0x06), 1.5));
    p.setBrush(QColor(0xf5, 0x9e, 0x0b));
    // Twelve rays 30 degrees apart, each a triangle with its base at radius 26, 0.2 radian to
    // either side, and its tip at 40. The disc has radius 22, so a ring of background shows
    // between it and the rays.
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * std::numbers::pi / 6;
        const qreal w = 0.2;
        QPolygonF ray;
        ray << c + QPointF(26 * std::cos(a - w), 26 * std::sin(a - w)) << c + QPointF(40 * std::cos(a), 40 * std::sin(a))
            << c + QPointF(26 * std::cos(a + w), 26 * std::sin(a + w));
        p.drawPolygon(ray);
    }
    QRadialGradient disc(c - QPointF(6, 6), 28);
    disc.setColorAt(0, QColor(0xff, 0xf1, 0x8a));
    disc.setColorAt(1, QColor(0xfb, 0xbf, 0x24));
    p.setBrush(disc);
    p.setPen(outline(QColor(0xd9, 0x77, 0x06)));
    p.drawEllipse(c, 22, 22);
}

void lune(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf7, 0xd6));
    const QPointF stars[] = {{24, 30}, {80, 34}, {22, 112}, {78, 114}, {70, 22}};
    for (const QPointF& s : stars)
        p.drawPolygon(starPolygon(s, 5, 2, 5));
    QPainterPath disc;
    disc.addEllipse(QPointF(46, 72), 27, 27);
    QPainterPath bite;
    bite.addEllipse(QPointF(60, 62), 23, 23);
    p.setBrush(vertical(45, 99, QColor(0xfe, 0xf0, 0x8a), QColor(0xfa, 0xcc, 0x15)));
    p.setPen(outline(QColor(0xca, 0x8a, 0x04)));
    // The bite's centre lies up and right of the disc's, about 17 away, with radius 23 against 27,
    // so the subtraction leaves a crescent open to the upper right.
    p.drawPath(disc.subtracted(bite));
}

void etoile(QPainter& p)
{
    p.setBrush(vertical(36, 110, QColor(0xff, 0xe0, 0x66), QColor(0xf5, 0x9f, 0x00)));
    p.setPen(outline(QColor(0xb4, 0x53, 0x09)));
    p.drawPolygon(starPolygon(QPointF(50, 75), 37, 15, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(43, 66), 5, 3);
}

void coeur(QPainter& p)
{
    // The outline starts at the bottom tip, climbs the left side to the notch at (50, 56) and
    // returns down the right. The right half mirrors the left about x 50 (26 and 74, 12 and 88),
    // so a change on one side needs its mirror on the other.
    QPainterPath heart;
    heart.moveTo(50, 104);
    heart.cubicTo(18, 82, 12, 58, 26, 48);
    heart.cubicTo(38, 39, 48, 45, 50, 56);
    heart.cubicTo(52, 45, 62, 39, 74, 48);
    heart.cubicTo(88, 58, 82, 82, 50, 104);
    heart.closeSubpath();
    p.setBrush(vertical(40, 104, QColor(0xf4, 0x3f, 0x5e), QColor(0xbe, 0x12, 0x3c)));
    p.setPen(outline(QColor(0x88, 0x13, 0x37)));
    p.drawPath(heart);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(32, 57), 5, 7);
}

void maison(QPainter& p)
{
    grass(p, 104, QColor(0x86, 0xc5, 0x5a));
    const QColor dark(0x4a, 0x2c, 0x17);
    p.setPen(outline(dark, 1.5));
    p.setBrush(QColor(0x9a, 0x34, 0x12));
    // Painted before the roof, which hides its lower end: the roof's slope crosses the chimney at
    // about 51 to 59, and the chimney runs down to 62.
    p.drawRect(QRectF(62, 44, 8, 18));
    p.setBrush(QColor(0xf6, 0xe7, 0xc8));
    p.drawRect(QRectF(26, 68, 48, 38));
    QPolygonF roof;
    roof << QPointF(18, 70) << QPointF(50, 40) << QPointF(82, 70);
    p.setBrush(QColor(0xc2, 0x41, 0x0c));
    p.drawPolygon(roof);
    p.setBrush(QColor(0x7c, 0x4a, 0x1e));
    p.drawRoundedRect(QRectF(44, 84, 12, 22), 2, 2);
    p.setBrush(QColor(0x93, 0xc5, 0xfd));
    p.drawRect(QRectF(30, 76, 10, 10));
    p.drawRect(QRectF(60, 76, 10, 10));
    p.drawLine(QPointF(35, 76), QPointF(35, 86));
    p.drawLine(QPointF(65, 76), QPointF(65, 86));
}

void arbre(QPainter& p)
{
    grass(p, 110, QColor(0x7c, 0xb3, 0x42));
    p.setPen(outline(QColor(0x5b, 0x37, 0x14), 1.5));
    p.setBrush(QColor(0x8b, 0x5a, 0x2b));
    p.drawRect(QRectF(44, 76, 12, 36));
    QPainterPath crown;
    crown.addEllipse(QPointF(50, 54), 22, 22);
    crown.addEllipse(QPointF(33, 70), 16, 15);
    crown.addEllipse(QPointF(67, 70), 16, 15);
    crown.addEllipse(QPointF(50, 74), 16, 12);
    // The overlapping ellipses must count as one filled shape: the default odd-even rule would
    // leave holes where two overlap. simplified() below then merges them, so that the outline pen
    // does not draw the inner edges.
    crown.setFillRule(Qt::WindingFill);
    p.setBrush(vertical(30, 88, QColor(0x4a, 0xde, 0x80), QColor(0x15, 0x80, 0x3d)));
    p.setPen(outline(QColor(0x16, 0x65, 0x34)));
    p.drawPath(crown.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xef, 0x44, 0x44));
    p.drawEllipse(QPointF(40, 56), 3, 3);
    p.drawEllipse(QPointF(60, 64), 3, 3);
    p.drawEllipse(QPointF(48, 76), 3, 3);
}

void fleur(QPainter& p)
{
    const QPointF c(50, 56);
    p.setPen(outline(QColor(0x15, 0x80, 0x3d), 4));
    p.drawLine(QPointF(50, 70), QPointF(50, 120));
    p.setPen(outline(QColor(0x16, 0x65, 0x34), 1.5));
    p.setBrush(QColor(0x22, 0xc5, 0x5e));
    p.save();
    p.translate(60, 100);
    p.rotate(-35);
    p.drawEllipse(QPointF(0, 0), 12, 5);
    p.restore();
    p.setPen(outline(QColor(0xbe, 0x18, 0x5d), 1.5));
    p.setBrush(QColor(0xf4, 0x72, 0xb6));
    for (int i = 0; i < 6; ++i) {
        // save and restore make each petal start from the unturned card. Without them the turns
        // would add up: the third petal would stand at 0 + 60 + 120 = 180 degrees instead of 120,
        // and the translation would repeat as well.
        p.save();
        p.translate(c);
        p.rotate(i * 60);
        p.drawEllipse(QPointF(0, -15), 8, 14);
        p.restore();
    }
    p.setBrush(QColor(0xfa, 0xcc, 0x15));
    p.setPen(outline(QColor(0xca, 0x8a, 0x04), 1.5));
    p.drawEllipse(c, 9, 9);
}

void poisson(QPainter& p)
{
    p.setPen(outline(QColor(255, 255, 255, 200), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(34, 44), 4, 4);
    p.drawEllipse(QPointF(40, 33), 3, 3);
    p.drawEllipse(QPointF(45, 24), 2, 2);

    const QColor dark(0xc2, 0x41, 0x0c);
    p.setPen(outline(dark));
    p.setBrush(QColor(0xf9, 0x73, 0x16));
    QPolygonF tail;
    tail << QPointF(68, 72) << QPointF(88, 57) << QPointF(84, 72) << QPointF(88, 87);
    // The tail is painted before the body so that the body, which reaches x 72, covers the joint
    // at 68.
    p.drawPolygon(tail);
    p.setBrush(vertical(56, 88, QColor(0xfd, 0xba, 0x74), QColor(0xea, 0x58, 0x0c)));
    p.drawEllipse(QRectF(16, 56, 56, 32));
    p.setBrush(QColor(0xfb, 0x92, 0x3c));
    QPolygonF fin;
    fin << QPointF(40, 58) << QPointF(52, 46) << QPointF(56, 59);
    p.drawPolygon(fin);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From -60
    // over 120 degrees this draws just the right-hand side of the ellipse, as the gill line.
    p.drawArc(QRectF(30, 62, 12, 20), -60 * 16, 120 * 16);
    p.setBrush(Qt::white);
    p.setPen(outline(QColor(0x43, 0x14, 0x07), 1.2));
    p.drawEllipse(QPointF(26, 68), 4, 4);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(25, 68), 1.8, 1.8);
}

void bateau(QPainter& p)
{
    const QColor wood(0x92, 0x40, 0x0e);
    p.setPen(outline(QColor(0x57, 0x31, 0x0e), 2.5));
    p.drawLine(QPointF(50, 34), QPointF(50, 92));
    p.setPen(outline(QColor(0x47, 0x55, 0x69), 1.5));
    p.setBrush(QColor(0xff, 0xfb, 0xf0));
    QPolygonF big;
    big << QPointF(53, 38) << QPointF(53, 86) << QPointF(80, 86);
    p.drawPolygon(big);
    p.setBrush(QColor(0xfc, 0xa5, 0xa5));
    QPolygonF small;
    small << QPointF(47, 46) << QPointF(47, 86) << QPointF(26, 86);
    p.drawPolygon(small);
    p.setBrush(QColor(0xef, 0x44, 0x44));
    QPolygonF flag;
    flag << QPointF(50, 34) << QPointF(62, 38) << QPointF(50, 42);
    p.drawPolygon(flag);
    p.setPen(outline(QColor(0x57, 0x31, 0x0e), 1.5));
    p.setBrush(wood);
    QPolygonF hull;
    hull << QPointF(18, 90) << QPointF(82, 90) << QPointF(72, 106) << QPointF(28, 106);
    p.drawPolygon(hull);

    QPainterPath sea;
    sea.moveTo(0, 104);
    for (int i = 0; i < 5; ++i)
        sea.quadTo(i * 20 + 10, 98 + (i % 2) * 10, i * 20 + 20, 104);
    sea.lineTo(100, 142);
    sea.lineTo(0, 142);
    sea.closeSubpath();
    p.setPen(outline(QColor(0x1e, 0x40, 0xaf), 1.5));
    p.setBrush(vertical(98, 142, QColor(0x3b, 0x82, 0xf6), QColor(0x1e, 0x3a, 0x8a)));
    // Painted last so that the water covers the bottom of the hull, which goes down to 106.
    p.drawPath(sea);
}

void nuage(QPainter& p)
{
    p.setPen(outline(QColor(0x0e, 0x74, 0x90), 1.2));
    p.setBrush(QColor(0x38, 0xbd, 0xf8));
    const QPointF drops[] = {{36, 98}, {52, 106}, {66, 96}};
    for (const QPointF& d : drops) {
        QPainterPath drop;
        drop.moveTo(d + QPointF(0, -8));
        drop.cubicTo(d + QPointF(4, -2), d + QPointF(5, 4), d);
        drop.cubicTo(d + QPointF(-5, 4), d + QPointF(-4, -2), d + QPointF(0, -8));
        // The shape is lowered by 4: the drop listed at 98 has its tip at 98 - 8 + 4 = 94, clear
        // of the cloud's base at 86.
        p.drawPath(drop.translated(0, 4));
    }
    QPainterPath cloud;
    cloud.addEllipse(QPointF(34, 72), 15, 14);
    cloud.addEllipse(QPointF(51, 62), 20, 19);
    cloud.addEllipse(QPointF(68, 71), 15, 14);
    cloud.addRoundedRect(QRectF(20, 70, 62, 16), 8, 8);
    cloud.setFillRule(Qt::WindingFill);
    p.setPen(outline(QColor(0x94, 0xa3, 0xb8)));
    p.setBrush(vertical(42, 86, Qt::white, QColor(0xe2, 0xe8, 0xf0)));
    p.drawPath(cloud.simplified());
}

void montagne(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfd, 0xe0, 0x47));
    p.drawEllipse(QPointF(76, 34), 10, 10);
    p.setPen(outline(QColor(0x33, 0x41, 0x55), 1.5));
    p.setBrush(QColor(0x64, 0x74, 0x8b));
    QPolygonF back;
    back << QPointF(4, 112) << QPointF(34, 58) << QPointF(64, 112);
    p.drawPolygon(back);
    p.setBrush(QColor(0x47, 0x55, 0x69));
    QPolygonF front;
    front << QPointF(28, 112) << QPointF(62, 42) << QPointF(96, 112);
    p.drawPolygon(front);
    p.setBrush(Qt::white);
    QPolygonF snow;
    // The first two points lie on the left slope: 17.5 below the peak the slope is 17.5 * 34 / 70
    // = 8.5 to the left, giving (53.5, 59.5). If the mountain moves, the snow must be worked out
    // again.
    snow << QPointF(62, 42) << QPointF(53.5, 59.5) << QPointF(58, 57) << QPointF(62, 62) << QPointF(66, 56)
         << QPointF(70.5, 58.5);
    p.drawPolygon(snow);
    QPolygonF snowBack;
    snowBack << QPointF(34, 58) << QPointF(27.5, 69.7) << QPointF(31, 68) << QPointF(35, 71) << QPointF(38.8, 66.6);
    p.drawPolygon(snowBack);
    // Comes after the mountains so that the hill, cresting at 109, hides the middle of their base
    // line at 112.
    grass(p, 110, QColor(0x65, 0xa3, 0x0d));
}

void pomme(QPainter& p)
{
    p.setPen(outline(QColor(0x5b, 0x37, 0x14), 3));
    p.drawLine(QPointF(50, 56), QPointF(53, 42));
    p.setPen(outline(QColor(0x16, 0x65, 0x34), 1.2));
    p.setBrush(QColor(0x22, 0xc5, 0x5e));
    p.save();
    p.translate(62, 46);
    p.rotate(-25);
    p.drawEllipse(QPointF(0, 0), 9, 4.5);
    p.restore();
    QPainterPath apple;
    apple.addEllipse(QPointF(40, 78), 21, 23);
    apple.addEllipse(QPointF(60, 78), 21, 23);
    apple.setFillRule(Qt::WindingFill);
    QRadialGradient red(QPointF(40, 68), 36);
    red.setColorAt(0, QColor(0xf8, 0x71, 0x71));
    red.setColorAt(1, QColor(0xb9, 0x1c, 0x1c));
    p.setBrush(red);
    p.setPen(outline(QColor(0x7f, 0x1d, 0x1d)));
    p.drawPath(apple.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QPointF(32, 70), 4, 7);
}

void parapluie(QPainter& p)
{
    p.setPen(outline(QColor(0x81, 0x8c, 0xf8), 1.2));
    for (int i = 0; i < 7; ++i) {
        const qreal x = 12 + i * 13;
        p.drawLine(QPointF(x, 18 + (i % 3) * 6), QPointF(x - 4, 30 + (i % 3) * 6));
    }
    p.setPen(outline(QColor(0x37, 0x41, 0x51), 3));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(50, 66), QPointF(50, 108));
    p.drawArc(QRectF(42, 102, 10, 12), 180 * 16, 180 * 16);

    QPainterPath canopy;
    canopy.moveTo(16, 70);
    // The negative sweep goes clockwise, over the top from (16, 70) to (84, 70). The scallops then
    // run back from right to left, each 68 / 4 = 17 wide, and end at the start point.
    canopy.arcTo(QRectF(16, 40, 68, 60), 180, -180);
    const int scallops = 4;
    const qreal w = 68.0 / scallops;
    for (int i = 0; i < scallops; ++i) {
        const qreal x = 84 - i * w;
        canopy.quadTo(x - w / 2, 62, x - w, 70);
    }
    canopy.closeSubpath();
    p.setBrush(vertical(40, 70, QColor(0xa7, 0x8b, 0xfa), QColor(0x6d, 0x28, 0xd9)));
    p.setPen(outline(QColor(0x4c, 0x1d, 0x95)));
    p.drawPath(canopy);
    p.setPen(outline(QColor(0x4c, 0x1d, 0x95), 1.2));
    // The ribs aim at the joints between scallops, x 33, 50 and 67. An even number of scallops
    // keeps a joint at 50, over the shaft.
    for (int i = 1; i < scallops; ++i)
        p.drawLine(QPointF(50, 41), QPointF(16 + i * w, 68));
    p.setBrush(QColor(0x4c, 0x1d, 0x95));
    p.drawEllipse(QPointF(50, 38), 2.5, 2.5);
}

void champignon(QPainter& p)
{
    grass(p, 106, QColor(0x4d, 0x7c, 0x0f));
    p.setPen(outline(QColor(0xa1, 0x62, 0x07), 1.5));
    p.setBrush(vertical(70, 108, QColor(0xff, 0xfb, 0xeb), QColor(0xfd, 0xe6, 0x8a)));
    QPainterPath stem;
    stem.moveTo(40, 72);
    stem.lineTo(60, 72);
    stem.quadTo(64, 96, 62, 106);
    stem.lineTo(38, 106);
    stem.quadTo(36, 96, 40, 72);
    p.drawPath(stem);

    QPainterPath cap;
    cap.moveTo(16, 76);
    cap.arcTo(QRectF(16, 38, 68, 76), 180, -180);
    // The underside bows up to 72 in the middle, so the cap, painted after the stem, covers the
    // stem's top edge.
    cap.quadTo(50, 68, 16, 76);
    cap.closeSubpath();
    p.setBrush(vertical(38, 76, QColor(0xef, 0x44, 0x44), QColor(0xb9, 0x1c, 0x1c)));
    p.setPen(outline(QColor(0x7f, 0x1d, 0x1d)));
    p.drawPath(cap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xfb, 0xf5));
    p.drawEllipse(QPointF(34, 58), 5, 4.5);
    p.drawEllipse(QPointF(52, 48), 6, 5);
    p.drawEllipse(QPointF(68, 60), 4.5, 4);
    p.drawEllipse(QPointF(50, 64), 3.5, 3);
    p.drawEllipse(QPointF(24, 70), 2.5, 2.5);
}

void cloche(QPainter& p)
{
    p.setPen(outline(QColor(0x0e, 0x74, 0x90), 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 52, 16, 32), 110 * 16, 140 * 16);
    p.drawArc(QRectF(76, 52, 16, 32), -70 * 16, 140 * 16);

    const QColor dark(0x92, 0x40, 0x0e);
    p.setPen(outline(dark, 2.5));
    p.drawEllipse(QPointF(50, 34), 5, 5);
    p.setPen(outline(dark, 1.5));
    p.setBrush(dark);
    // Painted before the bell, whose rim at 94 covers the upper part, so the clapper shows only
    // below it.
    p.drawEllipse(QPointF(50, 98), 6, 6);
    QPainterPath bell;
    bell.moveTo(50, 38);
    bell.cubicTo(30, 38, 31, 62, 29, 80);
    bell.quadTo(28, 88, 20, 94);
    bell.lineTo(80, 94);
    bell.quadTo(72, 88, 71, 80);
    bell.cubicTo(69, 62, 70, 38, 50, 38);
    bell.closeSubpath();
    QLinearGradient gold(22, 0, 78, 0);
    gold.setColorAt(0, QColor(0xd9, 0x77, 0x06));
    gold.setColorAt(0.35, QColor(0xfd, 0xe0, 0x47));
    gold.setColorAt(1, QColor(0xb4, 0x53, 0x09));
    p.setBrush(gold);
    p.setPen(outline(dark));
    p.drawPath(bell);
    p.drawLine(QPointF(26, 86), QPointF(74, 86));
}

void tambour(QPainter& p)
{
    const QColor wood(0x78, 0x35, 0x0f);
    p.setPen(outline(wood, 3));
    p.drawLine(QPointF(24, 36), QPointF(46, 62));
    p.drawLine(QPointF(78, 34), QPointF(58, 60));
    p.setPen(outline(wood, 1.2));
    p.setBrush(QColor(0xfe, 0xf3, 0xc7));
    p.drawEllipse(QPointF(24, 36), 4, 4);
    p.drawEllipse(QPointF(78, 34), 4, 4);

    const QColor dark(0x7f, 0x1d, 0x1d);
    p.setPen(outline(dark));
    p.setBrush(vertical(70, 110, QColor(0xef, 0x44, 0x44), QColor(0x99, 0x1b, 0x1b)));
    QPainterPath body;
    body.moveTo(22, 70);
    body.lineTo(22, 104);
    body.arcTo(QRectF(22, 96, 56, 16), 180, 180);
    body.lineTo(78, 70);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(outline(QColor(0xfe, 0xf3, 0xc7), 1.5));
    for (int i = 0; i < 5; ++i) {
        const qreal x = 22 + i * 14;
        p.drawLine(QPointF(x, 76), QPointF(x + 7, 104));
        if (i < 4)
            p.drawLine(QPointF(x + 7, 104), QPointF(x + 14, 76));
    }
    p.setPen(outline(dark));
    p.setBrush(QColor(0xfe, 0xf9, 0xee));
    // The skin comes last: its ellipse, 62 to 78, hides the straight top edge of the body at 70.
    p.drawEllipse(QRectF(22, 62, 56, 16));
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. Names
// must stay plain ASCII, as classicPicture reads them as Latin-1; the accented form belongs to the
// text card.
const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all = {
        {"Soleil", QColor(0xff, 0xf3, 0xc4), QColor(0xff, 0xd9, 0x8a), soleil},
        {"Lune", QColor(0x1e, 0x2a, 0x55), QColor(0x36, 0x40, 0x7a), lune},
        {"Etoile", QColor(0xe0, 0xec, 0xff), QColor(0xb9, 0xd2, 0xff), etoile},
        {"Coeur", QColor(0xff, 0xe4, 0xea), QColor(0xff, 0xc2, 0xcf), coeur},
        {"Maison", QColor(0xdf, 0xf3, 0xff), QColor(0xc7, 0xe9, 0xff), maison},
        {"Arbre", QColor(0xe8, 0xf7, 0xff), QColor(0xd6, 0xf0, 0xff), arbre},
        {"Fleur", QColor(0xf3, 0xe8, 0xff), QColor(0xe9, 0xd5, 0xff), fleur},
        {"Poisson", QColor(0xd7, 0xf0, 0xff), QColor(0x8f, 0xd3, 0xf4), poisson},
        {"Bateau", QColor(0xe0, 0xf2, 0xfe), QColor(0xba, 0xe6, 0xfd), bateau},
        {"Nuage", QColor(0xbf, 0xe3, 0xff), QColor(0x8c, 0xc8, 0xf5), nuage},
        {"Montagne", QColor(0xdb, 0xea, 0xfe), QColor(0xfe, 0xf3, 0xc7), montagne},
        {"Pomme", QColor(0xfe, 0xf9, 0xc3), QColor(0xfd, 0xe6, 0x8a), pomme},
        {"Parapluie", QColor(0xe0, 0xe7, 0xff), QColor(0xc7, 0xd2, 0xfe), parapluie},
        {"Champignon", QColor(0xec, 0xfc, 0xcb), QColor(0xd9, 0xf9, 0x9d), champignon},
        {"Cloche", QColor(0xe0, 0xf2, 0xfe), QColor(0xba, 0xe6, 0xfd), cloche},
        {"Tambour", QColor(0xff, 0xed, 0xd5), QColor(0xfe, 0xd7, 0xaa), tambour},
    };
    return all;
}

// Text card: a centred bold title in the given size and colour. The header
// follows the text-card form: "#ch", the size, "&c" and RRGGBB.
QByteArray textCard(const QString& word, int size, const char* colour)
{
    // The second arg call fills %2 and %3 in one pass, so a percent sign in the word is not taken
    // for a place marker. Étoile in size 22 gives #ch22&c1F3A9C, then the word on the next line.
    const QString text = QStringLiteral("#ch%1&c%2\n%3\n").arg(size).arg(QLatin1String(colour), word);
    return text.toUtf8();
}

} // namespace

// Compares the scenes' names in table order and paints the first match; an unknown name returns a
// null image.
QImage classicPicture(const QString& pairName)
{
    for (const Scene& scene : scenes()) {
        if (pairName != QLatin1String(scene.pairName))
            continue;
        QImage img(kCardWidth, kCardHeight, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A new QImage holds undefined pixels, so this fill over the whole rectangle must come
        // first.
        p.fillRect(img.rect(), vertical(0, kCardHeight, scene.top, scene.bottom));
        QRadialGradient glow(QPointF(50, 71), 52);
        glow.setColorAt(0, QColor(255, 255, 255, 90));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        // White fades from alpha 90 at the centre to 0 at radius 52; past that the fill stays
        // transparent and the corners keep the plain background.
        p.fillRect(img.rect(), glow);
        scene.draw(p);
        return img;
    }
    return {};
}

std::vector<GeneratedFile> classicCards()
{
    enum class Second { Picture, Text, SoundFirst };
    // word, size and colour are read only for Second::Text and stay null or 0 otherwise; a Text
    // row needs all three.
    struct Pair
    {
        const char* name;
        Second kind;
        const char* word;   // French name shown on the text card
        int size;
        const char* colour; // RRGGBB of the text card
    };
    static const Pair pairs[] = {
        {"Soleil", Second::Picture, nullptr, 0, nullptr},
        {"Lune", Second::Picture, nullptr, 0, nullptr},
        {"Etoile", Second::Text, "Étoile", 22, "1F3A9C"},
        {"Coeur", Second::Picture, nullptr, 0, nullptr},
        {"Maison", Second::Text, "Maison", 18, "9A3412"},
        {"Arbre", Second::Text, "Arbre", 22, "166534"},
        {"Fleur", Second::Picture, nullptr, 0, nullptr},
        {"Poisson", Second::Text, "Poisson", 16, "C2410C"},
        {"Bateau", Second::Picture, nullptr, 0, nullptr},
        {"Nuage", Second::Text, "Nuage", 20, "0E7490"},
        {"Montagne", Second::Picture, nullptr, 0, nullptr},
        {"Pomme", Second::Text, "Pomme", 17, "B91C1C"},
        {"Parapluie", Second::Text, "Parapluie", 13, "5B21B6"},
        {"Champignon", Second::Picture, nullptr, 0, nullptr},
        {"Cloche", Second::SoundFirst, nullptr, 0, nullptr},
        {"Tambour", Second::SoundFirst, nullptr, 0, nullptr},
    };

    std::vector<GeneratedFile> files;
    for (const Pair& pair : pairs) {
        const QString name = QLatin1String(pair.name);
        // Encoded once, so both cards of a Picture pair hold identical bytes. A name without a
        // scene would pass a null image to encodeImage.
        const QByteArray picture = encodeImage(classicPicture(name), "png");
        switch (pair.kind) {
        case Second::Picture:
            files.push_back({name + QStringLiteral("-1.png"), picture});
            files.push_back({name + QStringLiteral("-2.png"), picture});
            break;
        case Second::Text:
            files.push_back({name + QStringLiteral("-1.png"), picture});
            files.push_back({name + QStringLiteral("-2.txt"),
                             textCard(QString::fromUtf8(pair.word), pair.size, pair.colour)});
            break;
        case Second::SoundFirst:
            // Any name but Cloche gets the drum roll, so another sound pair needs its own choice
            // here.
            files.push_back({name + QStringLiteral("-1.wav"),
                             encodeWav(name == QLatin1String("Cloche") ? bellRing() : drumRoll())});
            files.push_back({name + QStringLiteral("-2.png"), picture});
            break;
        }
    }
    return files;
}

} // namespace resgen
