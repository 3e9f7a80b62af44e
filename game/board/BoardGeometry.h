#pragma once

// The board's geometry as play sees it: the cell under a point, the rule that
// decides whether a point lies on a card (the card mask), the deal's cell
// orders, pile places and flight paths, and the step heights of a card flip.
// Pure functions over integers and pictures: no window, no thread.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <vector>

namespace brindlex::geometrie {

inline constexpr int kColonnes = 8;
inline constexpr int kRangees = 4;
inline constexpr int kNbCases = kColonnes * kRangees;
inline constexpr int kCarteL = 100;
inline constexpr int kCarteH = 142;
inline constexpr int kDemiCarteH = 71; // pivot of the flip animation

struct Case
{
    int colonne = 0;
    int rangee = 0;
    friend bool operator==(const Case&, const Case&) = default;
};

// The cell under canvas point (x, y) for the board origin (px, py); points
// left of or above the board give -1 and less.
Case caseSous(int x, int y, int px, int py);
bool surPlateau(const Case& c);
// The rectangle of cell (colonne, rangee) in board coordinates.
QRect rectCase(int colonne, int rangee, int px, int py);
inline int indexCase(int colonne, int rangee) { return rangee * kColonnes + colonne; }

// The mask rule: the point (x, y) of the board lies on the card of its cell
// only where the mask pixel at the same place within the card is exactly
// opaque white. Any other colour, or a point outside the mask, is off the card.
bool pointSurCarte(const QImage& masque, int x, int y, int px, int py);

// Rounding to the nearest whole number, halves away from zero (35.5 gives 36).
int arrondi(double v);

// Dealing.

// The 32 cell indexes in the order in which mode 0 to 4 deals them, for a deal
// of nbCartes cards (the spiral orders depend on it).
std::vector<int> ordreDistribution(int mode, int nbCartes);
// The curve table of modes 0 to 3 (mode 4 draws its own), by quadrant.
std::array<bool, 4> tableCourbes(int mode);
// The place of pile position 0 to 8 (a 3 x 3 grid around the board).
QPoint positionTas(int position, int px, int py);
// The step count of a flight: Round(n * (dx + dy + 1200) / 1600).
int nbPasVol(int nbPas, int dx, int dy);
// Where the pile lies relative to the destination: 0 right below, 1 left
// below, 2 left above, 3 right above ("right" and "below" include level).
int quadrant(const QPoint& tas, const QPoint& destination);

// A card's flight from the pile to its cell along a quarter of an ellipse.
struct Vol
{
    QPoint centre;
    int demiAxeX = 0;
    int demiAxeY = 0;
    double angleDepart = 0.0;
    double balayage = 0.0; // +pi/2 turns clockwise on the screen
    int nbPas = 0;

    // The place of step i (1 to nbPas - 1); step 0 is the pile, step nbPas the cell.
    QPoint etape(int i) const;
};
Vol vol(const QPoint& tas, const QPoint& destination, int nbPas, bool courbe);

// Card flip.

// The height of step j of a phase whose unit is 71 / steps.
int hauteurEtape(int j, int nbPas);
// The turn-back step count of a flip of s steps: Floor(0.7 * s).
int nbPasRetour(int s);

} // namespace brindlex::geometrie
