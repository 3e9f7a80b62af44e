#pragma once

// Rewriting every text card of a card game with one format: which files of
// "Cartes" are text cards to rewrite, what each becomes, and the walk that
// rewrites them in place.

#include "app/TextImport.h"
#include "window/CardFileReplace.h"

#include "CardGameFormat.h"
#include "SaveFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace bdxcreator {

// The format the text cards take.
struct ReformatFormat
{
    FittingKeys keys;
    // A header is made from the settings (a text card is shown on a pair's
    // row); false: every card loses its header.
    bool headerFromSettings = false;
    // The shown card's settings; its size is replaced card by card with the
    // automatic size.
    common::TextCardHeader header;
};

// A card file's name split as the rewrite keeps it: the file is written back
// as stem + suffix + ".txt".
struct ReformatName
{
    QString stem;   // the pair's name
    QString suffix; // "-" and the pair suffix, letter case as in the name
};

// The parts of a file name that the card-game reader takes for a text card
// (extension ".txt" in any letter case, a pair suffix, a name fit for a
// path); nothing for a hidden name, "Thumbs.db" or any other name.
std::optional<ReformatName> reformatName(const QString& fileName);

// A card file's text without its header: read as UTF-8 (a byte-order mark
// dropped), line ends made CR, and a first line that begins with "#" removed;
// with one word per line, sent through ReplEspEoF.
QString textWithoutHeader(const QByteArray& content, bool oneWordPerLine);

// The new content of a card file: its text under the format's header (or the
// automatic size's), built by the text-card writer.
QString reformattedCardText(const QByteArray& content, const ReformatFormat& format);

// What the walk does to the disk. Empty members take the real operations.
struct ReformatIo
{
    // Reads a whole card file; nothing when it cannot be read. Default: a
    // regular file within the text-card cap.
    std::function<std::optional<QByteArray>(const QString& path)> read;
    // Whether files of the folder can be replaced. Default: it is writable.
    std::function<bool(const QString& folder)> canReplaceIn;
    common::SwapOps ops;
};

// Rewrites every text card of cardsFolder with the format, through ReSauvTxt.
// The names are listed once before the walk. A link, anything but a regular
// file, a file that cannot be read and every file of a folder whose files
// cannot be replaced are left as they are, without a message.
void reformatTextCards(const QString& cardsFolder, const ReformatFormat& format, const SaveDialogContext& context,
                       const ReformatIo& io = {});

} // namespace bdxcreator
