#pragma once

// The windowless rules of the best scores: the rows that the scores window
// shows, the place of a finished game, the insertion of a new best score and
// the cleaning of a typed name.

#include "windows/ScoresFile.h"

#include <QString>

#include <array>

namespace brindlex {

// One row of the scores list: the place number, the name, the time text with
// its trailing blank, and the score, held with the row but not shown.
struct ScoresRow
{
    QString numero;
    QString nom;
    QString temps;
    QString score;
    bool operator==(const ScoresRow&) const = default;
};

using ScoresRows = std::array<ScoresRow, ScoresTable::NbSlots>;

// The 20 rows of the list. With complete, or with a rang outside 0 to 19, the
// table as it stands; otherwise the finished game of tpsChrono seconds at row
// rang, without a name, and the later slots pushed one row down.
ScoresRows scoresRows(const ScoresTable& table, int rang, double tpsChrono, bool complete);

// The slot that a score text takes: the first whose stored score is greater
// than or equal to it, compared as texts; -1 when there is none.
int placeOf(const ScoresTable& table, const QString& scoreText);

// Inserts an entry at slot rang (0 to 19); the later entries move one slot
// down and the last one leaves the table.
void insertEntry(ScoresTable& table, int rang, const QString& nom, const QString& chrono,
                 const QString& score);

// True when some slot holds a name.
bool hasAnyName(const ScoresTable& table);

// The text without NUL, Tab, LF and CR, cut to its first maxLen characters. A
// character outside the basic plane counts as one and is never cut in half.
QString VerifTexte(const QString& text, int maxLen);

} // namespace brindlex
