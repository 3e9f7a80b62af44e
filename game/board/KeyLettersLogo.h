#pragma once

// The key letters drawn on the face-down cards and the logo drawn on the
// board: pixels of the board picture, which the canvas shows when repainted.

#include "TextCardRenderer.h"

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

// The text routine of the cards' titles, shared with the editor.
using common::PositionCr;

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
