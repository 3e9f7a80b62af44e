#pragma once

// The rules of importing a tab-separated text file as text cards that need
// no window: the file's lines, the two cells of a line and the one-word-per-
// line form of a text.

#include <QByteArray>
#include <Qt>
#include <QString>
#include <QStringList>

#include <utility>

namespace bdxcreator {

// The lines of an imported file: read as UTF-8 with a leading BOM dropped;
// CR, LF and CR LF each end a line; an empty line counts, but a line end at
// the very end only ends the last line (an empty file, or one holding a
// single line end, is one empty line).
QStringList importedLines(const QByteArray& content);

// The texts of card 1 and card 2 of a line: its first and second
// Tab-separated fields, a missing field empty, further fields ignored.
std::pair<QString, QString> importedCells(const QString& line);

// One word per line: CRs become blanks, the text is trimmed of blanks, runs of
// blanks shrink to one, and every blank becomes a CR. Only the plain blank
// counts; Tab and LF stay.
QString ReplEspEoF(const QString& text);

// The proposed name of an imported card game: the file's name less its
// extension, followed by "-" and a two-digit number when the file makes more
// than one card game (counter above 0).
QString importedGameName(const QString& fileBaseName, qint16 counter);

// How the texts of an import or a reformat are fitted, from the modifier keys
// held when the user answers the command's question.
struct FittingKeys
{
    bool oneWordPerLine = false;
    bool fillHeight = false; // the words fill the card's height
    bool widestWord = false; // the longest word fills the card's width
    bool autoSize = false;   // each card gets its own size
    bool title = false;      // the first line is a title
};

// Shift: automatic size when a text card is shown, nothing else. Otherwise the
// OS key asks for one word per line, and with a text card shown the shortcut
// key fills the height and Alt fits the widest word.
FittingKeys fittingKeys(Qt::KeyboardModifiers held, bool shortcutKeyHeld, bool textCardShown, bool title);
// The same, with the keys held now.
FittingKeys heldFittingKeys(bool textCardShown, bool title);

// The name the questions give the OS key.
QString osKeyName();

} // namespace bdxcreator
