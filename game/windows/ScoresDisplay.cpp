/*
 * Builds the rows of the scores list, finds and inserts a new entry, and cleans a typed name.
 * placeOf gives a slot that scoresRows can preview without touching the table and that insertEntry
 * then makes permanent. Its -1 is harmless to both: the first shows the table as it stands, the
 * second does nothing.
 */
#include "windows/ScoresDisplay.h"

#include "TimeText.h"

namespace brindlex {

namespace {

ScoresRow storedRow(const ScoresTable& table, int slot)
{
    // The number stays empty here; scoresRows fills it in, since a slot may appear one row lower
    // than its own.
    return {QString(), table.MNom[slot], table.MChrono[slot] + QLatin1Char(' '), table.MScore[slot]};
}

} // namespace

ScoresRows scoresRows(const ScoresTable& table, int rang, double tpsChrono, bool complete)
{
    const bool preview = !complete && rang >= 0 && rang < ScoresTable::NbSlots;
    ScoresRows rows;
    for (int j = 0; j < ScoresTable::NbSlots; ++j) {
        if (!preview || j < rang)
            rows[j] = storedRow(table, j);
        else if (j == rang)
            rows[j] = {QString(), QString(), common::timeText(tpsChrono) + QLatin1Char(' '),
                       common::scoreText(tpsChrono)};
        else
            rows[j] = storedRow(table, j - 1);
        rows[j].numero = QString::number(j + 1);
    }
    return rows;
}

int placeOf(const ScoresTable& table, const QString& scoreText)
{
    for (int j = 0; j < ScoresTable::NbSlots; ++j) {
        // Comparing texts gives the numeric order only while scores have the same zero-padded
        // width. On a tie the new score goes above the old one.
        if (QString::compare(scoreText, table.MScore[j], Qt::CaseSensitive) <= 0)
            return j;
    }
    return -1;
}

void insertEntry(ScoresTable& table, int rang, const QString& nom, const QString& chrono,
                 const QString& score)
{
    if (rang < 0 || rang >= ScoresTable::NbSlots)
        return;
    // Going from the bottom up, each slot is read before it is overwritten. The three arrays must
    // move together, as one index joins them.
    for (int j = ScoresTable::NbSlots - 1; j > rang; --j) {
        table.MNom[j] = table.MNom[j - 1];
        table.MChrono[j] = table.MChrono[j - 1];
        table.MScore[j] = table.MScore[j - 1];
    }
    table.MNom[rang] = nom;
    table.MChrono[rang] = chrono;
    table.MScore[rang] = score;
}

bool hasAnyName(const ScoresTable& table)
{
    for (const QString& nom : table.MNom) {
        if (!nom.isEmpty())
            return true;
    }
    return false;
}

QString VerifTexte(const QString& text, int maxLen)
{
    QString cleaned;
    cleaned.reserve(text.size());
    int characters = 0;
    for (qsizetype i = 0; i < text.size() && characters < maxLen; ++i) {
        const QChar c = text.at(i);
        // Tab and line ends separate fields and lines in the scores file, so a name holding one
        // would break its line. Skipped characters do not count towards maxLen.
        if (c == QChar(0) || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        cleaned += c;
        // The two halves of a surrogate pair make one character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            cleaned += text.at(++i);
        ++characters;
    }
    return cleaned;
}

} // namespace brindlex
