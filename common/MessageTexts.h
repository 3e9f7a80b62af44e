#pragma once

// Texts built from the text table with values: entries whose "¿%" marks are
// filled, messages joined into one box, the main window's titles, the status
// label of the card list, the end-of-game title and the place messages.
// Pure functions of their arguments; safe on any thread (the loading worker
// builds its titles and messages with them).

#include <QString>
#include <QStringList>

namespace common {

// The program's name as it begins the main window's title and fills the
// first gap of the help messages.
QString programName();

// The text rebuilt from its pieces (Fncts::FracTexte) with values[i] put
// after piece i + 1. A text with k marks takes k values; a count that does
// not match is a programming error reported by Fncts::FracTexte.
QString fillMarks(const QString& text, const QStringList& values);

// Several messages in one box: each is followed by a line end, a line that
// holds one blank and a line end, except the last.
QString joinBlankLine(const QStringList& messages);

// Joined messages shown in one box (values: the names the marks take).
QString msgScreenTooSmall();                                          // screen smaller than the board
QString msgGamesFolderMissing();                                      // games folder removed
QString msgDefaultGameMissing(const QString& defaultName);            // default card game removed
QString msgDefaultGameUnreadableAtStart(const QString& defaultName);  // default game failed at start
QString msgStartGameUnreadable(const QString& gameName);              // start game failed, default follows
QString msgPrefsGameMissing(const QString& gameName);                 // game of the preferences missing
QString msgLoadFailed(const QString& gameName);                       // a later load failed
QString msgDefaultGameLoadFailed(const QString& gameName, const QString& defaultName);
QString msgReplacementFailed();                                       // import could not replace

// The help-missing message of a program: it names the program, its about
// item (the menu item's text) and the build.
QString msgHelpNotAvailable(const QString& program, const QString& aboutItem);

// Main window titles: while a card game loads, once it is ready to deal, and
// while the player chooses the card game to load at start.
QString mainTitleLoading(const QString& gameName);
QString mainTitleReady(const QString& gameName, bool ordered);
QString mainTitleChoosing();

// Caption of the game's Edit menu item "À propos du jeu …" for a card game.
// Like every menu text made from a name, the name's "&" are doubled
// (Fncts::MenuLabEt), so that the menu shows it as it stands.
QString aboutGameMenuText(const QString& gameName);

// Caption of the card list's status label once the card files are accepted,
// and after a failed load. The label shows its text as it stands, so the
// name's "&" stay single.
QString statusFilesAccepted(const QString& gameName, int folderItems, int recognisedCards,
                            int dealtCards);
QString statusLoadFailed(const QString& gameName);

// Title line of the end-of-game dialog: the number of cards and the time.
QString endOfGameTitle(int nbCartes, double seconds);

// What the end-of-game dialog says about the place of a finished game, and
// the name of the shipped sound played first.
struct PlaceMessage
{
    QString sound;
    QString text;
};

// rang: the slot 0 to 19 the time takes, or -1 when it takes none; triche:
// a card was turned from the card list, so the time is not placed.
PlaceMessage placeMessage(bool triche, int rang);

} // namespace common
