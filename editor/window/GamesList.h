#pragma once

// The rows of the games popup: the card games of the games root in order,
// or one placeholder row, then the closing rows (separator, new, duplicate,
// rename, delete, separator, rebuild). Building the rows is a pure function
// of a listing of the games root.

#include "window/CardGameReading.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace bdxcreator {

// The closing rows that end every games list after its card games.
inline constexpr int kLignesCommandesJeux = 7;

// The entries of the games root, taken themselves, once what killed writes
// of ours left there is undone (common::cleanLeftovers). Runs on any thread.
std::vector<ListedItem> listGamesRoot(const QString& gamesRoot);

struct GamesList
{
    // What to tell the user before the rows are shown.
    enum class Message { None, CreerUnJeuC, DabSelDossCG };
    Message message = Message::None;
    QStringList rows;
    // The rows that are separators ("-"): shown, counted, never chosen. A
    // card game may be named "-" too, so the text does not tell them.
    QList<qsizetype> separatorRows;
    qsizetype selectedRow = 0;
};

// The rows for a games root (usable or not) holding these entries, with the
// row of currentGame (one leading "\" set aside) selected, else row 0.
GamesList buildGamesList(bool rootUsable, const std::vector<ListedItem>& entries, const QString& currentGame);

} // namespace bdxcreator
