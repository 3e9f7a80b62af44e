#pragma once

// Showing a row of the cards popup: where the row's card files lie, which
// picture sizes fit the row, and the notice as the text area shows it.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace bdxcreator {

// The file of one card of a row: in the game folder (the notice, "Fond",
// "Dos") or in its "Cartes" (a pair's cards); none for a card without file.
struct CardFileRef
{
    enum class Place { None, GameFolder, CardFolder };
    Place place = Place::None;
    QString name;
};

struct RowFiles
{
    CardFileRef card1;
    CardFileRef card2;
};

// The files of row, whose text and per-row entries are given. A card whose
// extension entry is empty has no file; a blank pair row (text beginning with
// "\") has none.
RowFiles rowFiles(qsizetype row, const QString& rowText, const QString& c1ext, const QString& c2ext, bool ordered);

// The path of a card's file in the game gameName of gamesRoot, or the empty
// text when it has none: no such game, "Cartes" or file, or a link on the way.
// In "Cartes" the name is matched ignoring letter case, exact spelling first,
// as the game pairs names.
QString cardFilePath(const QString& gamesRoot, const QString& gameName, const CardFileRef& file);

// Whether a card showing a picture of that size text ("100x142", "0x0") is
// modified for its row: it does not fit and is saved redrawn.
bool card1Misfits(qsizetype row, const QString& sizeText);
bool card2Misfits(qsizetype row, const QString& sizeText);

// The one beep and box that report the card files of the shown pair that
// could not be read or decoded: their names, one a line, then a line end and
// Txt_FichNonConform.
void alerteFichiersNonLus(const QStringList& fileNames, QWidget* parent);

// The notice as the text area shows it: decoded as UTF-8, line ends made CR,
// trailing CRs cut to exactly one (none for an empty text).
QString noticeAreaText(const QByteArray& bytes);
// The notice file read with the notice cap; the empty text when it cannot be
// read (missing, not a regular file, too large).
QString readNoticeArea(const QString& path);

} // namespace bdxcreator
