#pragma once

// The rules of importing a tab-separated text file as text cards that need
// no window: the file's lines, the two cells of a line and the one-word-per-
// line form of a text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

namespace bdxcreator {

// The lines of an imported file: read as UTF-8 with a leading BOM dropped;
// CR, LF and CR LF each end a line; an empty line counts, and a line end at
// the very end makes a last, empty line (an empty file is one empty line).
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

} // namespace bdxcreator
