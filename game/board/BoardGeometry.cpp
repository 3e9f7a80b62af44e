/*
 * Converts between canvas points and the 8 x 4 grid of cells, and computes the orders, places and
 * curves of the deal and the step sizes of the flip. Each result depends on the arguments alone,
 * so the functions can be called in any order. A flight is built in stages: positionTas gives its
 * start, quadrant the relative direction, vol the ellipse and etape the points along it.
 */
#include "board/BoardGeometry.h"

#include <QColor>

#include <cmath>
#include <numbers>

namespace brindlex::geometrie {

Case caseSous(int x, int y, int px, int py)
{
    // floor is needed because integer division rounds towards zero: with px 16, x = 15 gives -0.01
    // and so column -1, where -1 / 100 would give 0.
    return Case{int(std::floor(double(x - px) / kCarteL)), int(std::floor(double(y - py) / kCarteH))};
}

bool surPlateau(const Case& c)
{
    return c.colonne >= 0 && c.colonne < kColonnes && c.rangee >= 0 && c.rangee < kRangees;
}

QRect rectCase(int colonne, int rangee, int px, int py)
{
    return QRect(px + kCarteL * colonne, py + kCarteH * rangee, kCarteL, kCarteH);
}

bool pointSurCarte(const QImage& masque, int x, int y, int px, int py)
{
    const Case c = caseSous(x, y, px, py);
    // As caseSous rounds down, mx stays within 0 to 99 and my within 0 to 141, even for cells off
    // the board; callers test surPlateau themselves.
    const int mx = x - px - kCarteL * c.colonne;
    const int my = y - py - kCarteH * c.rangee;
    if (masque.isNull() || !masque.valid(mx, my))
        return false;
    return masque.pixel(mx, my) == qRgba(255, 255, 255, 255);
}

int arrondi(double v)
{
    return int(std::lround(v));
}

std::vector<int> ordreDistribution(int mode, int nbCartes)
{
    static const std::vector<int> spirale32{0,  1,  2,  3,  4,  5,  6,  7,  15, 23, 31, 30, 29, 28, 27, 26,
                                            25, 24, 16, 8,  9,  10, 11, 12, 13, 14, 22, 21, 20, 19, 18, 17};
    static const std::vector<int> spirale16{2,  3,  4,  5,  13, 21, 29, 28, 27, 26, 18, 10, 11, 12, 20, 19,
                                            17, 9,  1,  6,  14, 22, 30, 25, 24, 16, 8,  0,  7,  15, 23, 31};
    static const std::vector<int> spirale24{1,  2,  3,  4,  5,  6,  14, 22, 30, 29, 28, 27, 26, 25, 17, 9,
                                            10, 11, 12, 13, 21, 20, 19, 18, 16, 8,  0,  7,  15, 23, 31, 24};
    std::vector<int> ordre;
    switch (mode) {
    case 0:
    case 1:
        // The first 16 entries of spirale16 fill columns 2 to 5 and the first 24 of spirale24
        // columns 1 to 6, so a smaller deal lies centred. Counts of 17 to 31 use spirale24, those
        // under 16 the full spiral.
        if (nbCartes < 16 || nbCartes == 32)
            return spirale32;
        return nbCartes == 16 ? spirale16 : spirale24;
    case 3:
        for (int c = 0; c < kColonnes; ++c)
            for (int r = 0; r < kRangees; ++r)
                ordre.push_back(indexCase(c, r));
        return ordre;
    default:
        for (int i = 0; i < kNbCases; ++i)
            ordre.push_back(i);
        return ordre;
    }
}

std::array<bool, 4> tableCourbes(int mode)
{
    switch (mode) {
    case 0:
        return {true, false, true, false};
    case 1:
        return {false, true, false, true};
    case 3:
        return {true, true, true, true};
    default:
        return {false, false, false, false};
    }
}

QPoint positionTas(int position, int px, int py)
{
    // Outer piles stand 20 pixels clear of the 800 x 568 grid: -120 is a card width plus 20, 588
    // is 568 + 20. Position 5 gives 820, 213; a position outside 0 to 8 falls back to the centre,
    // 4.
    static constexpr std::array<int, 3> xs{-120, 350, 820};
    static constexpr std::array<int, 3> ys{-162, 213, 588};
    const int p = position < 0 || position > 8 ? 4 : position;
    return QPoint(px + xs[std::size_t(p % 3)], py + ys[std::size_t(p / 3)]);
}

int nbPasVol(int nbPas, int dx, int dy)
{
    // The count grows with distance: for nbPas 20, a flight with dx + dy = 400 takes 20 steps, and
    // one of no length 15.
    return arrondi(double(nbPas) * double(dx + dy + 1200) / 1600.0);
}

int quadrant(const QPoint& tas, const QPoint& destination)
{
    if (tas.x() < destination.x())
        return tas.y() < destination.y() ? 2 : 1;
    return tas.y() < destination.y() ? 3 : 0;
}

Vol vol(const QPoint& tas, const QPoint& destination, int nbPas, bool courbe)
{
    constexpr double pi = std::numbers::pi;
    const int q = quadrant(tas, destination);
    Vol v;
    v.demiAxeX = std::abs(destination.x() - tas.x());
    v.demiAxeY = std::abs(destination.y() - tas.y());
    v.nbPas = nbPas;
    // Both cases start at the pile and end at the cell. Without courbe the card leaves vertically
    // and arrives horizontally; with it, the reverse. Centre, start angle and sweep sign must
    // therefore change together.
    if (!courbe) {
        v.centre = QPoint(destination.x(), tas.y());
        v.angleDepart = (q == 0 || q == 3) ? 0.0 : -pi;
    } else {
        v.centre = QPoint(tas.x(), destination.y());
        v.angleDepart = (q == 0 || q == 1) ? pi / 2 : -pi / 2;
    }
    v.balayage = (courbe == (q == 0 || q == 2)) ? pi / 2 : -pi / 2;
    return v;
}

QPoint Vol::etape(int i) const
{
    // The exponent 0.7 makes the card start fast and slow down: halfway through the steps it has
    // covered about 62% of the sweep. nbPas must be above 0, as it divides.
    const double a = angleDepart + std::pow(double(i), 0.7) * (balayage / std::pow(double(nbPas), 0.7));
    return QPoint(centre.x() + arrondi(demiAxeX * std::cos(a)), centre.y() + arrondi(demiAxeY * std::sin(a)));
}

int hauteurEtape(int j, int nbPas)
{
    // With 10 steps, step 5 gives 35.5, rounded to 36, and step 10 the full 71.
    return nbPas > 0 ? arrondi(double(j) * (double(kDemiCarteH) / double(nbPas))) : 0;
}

int nbPasRetour(int s)
{
    return int(std::floor(double(s) * 0.7));
}

} // namespace brindlex::geometrie
