#pragma once

// What loading a file into a card decides, apart from the window: the kind of
// a card file, the two pictures a card keeps, the card's text from a rendered
// text card, and whether a drop onto card 1 is taken.

#include "FileType.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace bdxcreator {

// The largest card canvas, the background's: a picture larger than it both
// ways is opened reduced to cover it when it is too large to keep at its own
// size (common::readPictureCovering).
inline constexpr QSize kPictureArea{832, 600};

// "CarteTypeImg", "CarteTypeTxt" or "CarteTypeSon" for a card file's
// extension (letter case ignored); empty for any other.
QString cardKindText(const QString& extension);

// The size text of a card's picture: "100x142"; "0x0" for none.
QString cardSizeText(QSize size);

// A new 32-bit picture of picture's size with picture drawn into it at full
// size (transparent where it is), keeping its resolution; at72Dpi sets 72
// dots per inch both ways. A null picture for a null one.
QImage cardPictureCopy(const QImage& picture, bool at72Dpi);

// A text card's text as the card keeps it: the text of its file after the
// header line, every line as read (CR line ends), then one CR.
QString cardTextOf(const QString& cardText);

// The card's text colour after a load: the file's colour when it names one
// (opaque), else the card's last colour switched off (its red, green and
// blue kept, fully transparent).
QColor loadedTextColour(const QColor& fileColour, const QColor& cardColour);

// The file type of the open-file dialog for a row of the cards list: the
// notice takes texts, the background and back pictures, the pairs every card
// file.
const FileTypes::FileType& openFileTypeForRow(int row);

// The state a drop onto card 1 is judged on.
struct DropContext
{
    bool drapMenu = false;    // the menus-enabled flag
    bool gameCurrent = false; // a card game is shown
    bool rootUsable = false;  // the games root is a usable folder
    bool card1Empty = false;
    int row = -1;             // row of the cards list
};

enum class DropMessage { None, CreerUnJeuC, DabSelDossCG, CarteDoitVide, DropQueFichImgFdDos, DropQueFichImgTxtSon };

// What a drop does: a beep and a message, or the file to open in card 1.
struct DropDecision
{
    bool beep = false;
    DropMessage message = DropMessage::None;
    QFileInfo file; // none unless the drop is taken
};

// Judges a drop of the local files files. A link is followed once (a link
// that leads to a link, or to a folder, is refused); more than one file is
// refused. extInFileType(extension, picturesOnly) is the application's test
// of an extension.
DropDecision decideDrop(const DropContext& context, const QStringList& files,
                        const std::function<bool(const QString& extension, bool picturesOnly)>& extInFileType);

} // namespace bdxcreator
