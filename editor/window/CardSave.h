#pragma once

// Saving the pair or item that the main window shows into the current card
// game, as one transaction: every question of both cards is asked and both
// new files are written beside their targets before anything of the folder
// changes; a declined question or a failed write leaves the folder as it was.
// The window hands its state over as a plain record and applies the outcome.

#include "window/CardFileReplace.h"

#include "SaveFile.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>

namespace bdxcreator {

// One card of the window as the save reads it.
struct SaveCardState
{
    bool modified = false;  // DrapSauverCart1 / DrapSauverCart2
    QString kind;           // TypCart1 / TypCart2: "CarteTypeImg", "CarteTypeTxt", "CarteTypeSon" or empty
    QFileInfo elt;          // C1_Elt / C2_Elt: the file the card was loaded from, or none
    QFileInfo former;       // the card's file in the card game before the save: the one it showed
                            // when its row was loaded (it follows swaps), not a file opened into it
    QImage picture;         // ImgCarte1 / ImgCarte2
    QPoint centre;          // Canv1X, Canv1Y / Canv2X, Canv2Y
    QString typeName;       // text of PopMenuTypFichC1 / PopMenuTypFichC2
    QString textContent;    // a text card's file content as FaireFtext builds it
    QString unreadFile;     // the card's file that could not be read when shown; empty when read
};

struct SaveState
{
    QString dossJeux;       // the games folder's path; empty for none
    QString nomJeuCour;
    int row = -1;           // selected row of PopupCartes
    QString rowText;        // its text
    QString pairName;       // TxtFieldNomC
    bool unordered = true;  // RdButtOrdo(0) is set
    bool shownUnordered = true; // the row's own ordering, as it was shown
    QColor coulFondCanv;
    QSize canvasSize;       // CanvC1's size
    std::array<SaveCardState, 2> cards;
};

struct SaveOutcome
{
    bool refused = false;   // the target or the pair name was refused: nothing done
    QString result1;        // "" failed or declined, "." no file, else the card's extension
    QString result2;
    bool clearFlags = false; // both modified flags are cleared
    bool reread = false;    // FairePopCartes(True, False, rowToSelect) follows
    QString rowToSelect;
};

// Where the card view draws a picture whose centre is at centre: half its size
// rounded as Qt rounds (halves away from zero).
QPoint cardPictureTopLeft(QSize pictureSize, QPoint centre);

// The stored picture of a picture card: canvasSize at 72 dots per inch, the
// background colour, and the picture drawn unscaled where the view shows it.
QImage savedCardPicture(QSize canvasSize, const QColor& background, const QImage& picture, QPoint centre);

// True when pairName + "-1" (or any suffix) and a card extension make a card
// file name that both programs read back as that pair: not empty, no leading
// "." or "\", no "/" or control character, not a caption of the fixed rows.
bool isSavablePairName(const QString& pairName);

// The save of the shown row (ending text editing is the window's, before).
SaveOutcome ActSauvF(const SaveState& state, QWidget* parent, const common::SwapOps& ops = common::defaultSwapOps());

} // namespace bdxcreator
