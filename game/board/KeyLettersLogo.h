#pragma once

// The key letters drawn on the face-down cards and the logo drawn on the
// board: pixels of the board picture, which the canvas shows when repainted.

#include <QFont>
#include <QImage>
#include <QString>

namespace brindlex {

class PlayHost;

// The font of the key letters: the interface font, 44 pixels. Main thread
// (workers are given it).
QFont policeTouches();

// Draws the badge of one key letter with its top-left corner at (x, y) into
// board: a translucent white square with rounded corners and the letter in
// near-black. Safe on any thread (it touches only the picture given).
void AfficherLaTouche(QImage& board, const QString& lettre, int x, int y, const QFont& police);

// The 1-based position of the first carriage return of text; without one,
// length + 1 when length is 1 or more, else 0.
qint16 PositionCr(const QString& text, qint16 length);

class KeyLettersLogo
{
public:
    explicit KeyLettersLogo(PlayHost& host);

    // Puts the letters on every face-down card on the board, or takes them
    // off (the cell is redrawn from the background and the card back),
    // following the setting; then the whole canvas repaints. Main thread.
    void AfficherTouches();
    // Draws the logo into the board picture, or copies the background back
    // over its square. No repaint. Main thread.
    void AfficherLogo(bool show);

    // The logo's square on a board of the given size.
    static QRect carreLogo(int largeur, int hauteur);

private:
    PlayHost& m_host;
};

} // namespace brindlex
