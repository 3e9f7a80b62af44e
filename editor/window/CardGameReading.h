#pragma once

// Reading a card-game folder into the editor's main window: its notice,
// background and card back, the scan and checks of its card files, the pair
// list that the cards popup shows, and the counts and scores-file name of the
// game. The reading is a pure function of a listing of the folder and of the
// answers to its alerts; listing the folder and deleting what the user
// refuses are separate routines.

#include "CardGameFormat.h"
#include "FolderEntries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace bdxcreator {

// One entry of a folder, taken itself: a link is not followed.
struct ListedItem
{
    QString name;            // the name as a text
    bool link = false;       // a symbolic link
    bool usableLink = false; // a link whose target exists and is not itself a link
    bool folder = false;     // a folder (never set for a link)
    bool hidden = false;     // hidden on this platform
    std::filesystem::path entry; // the name as the listing gave it, byte for byte
};

// Which entry of its folder a reading found: its device and inode, the
// entry itself (a link is not followed).
using EntryIdentity = common::FileIdentity;

// What the reading needs of the disk.
struct CardGameListing
{
    // The game's entry in the games root as it was found, whatever it is;
    // nothing when there was none.
    std::optional<EntryIdentity> identity;
    // The game folder exists, is a folder and is not a link.
    bool gameFolder = false;
    // The entries of the game folder that bear the name of a fixed item (the
    // notice, "Fond" or "Dos" with a picture extension), exact spelling.
    std::vector<ListedItem> fixedItems;
    // The folder "Cartes" of the game folder exists and is not a link.
    bool cardFolder = false;
    // Its entries in the order of the game's listing.
    std::vector<ListedItem> cardItems;
};

// The games root's child named gameName and its "Cartes", each cleaned of
// what killed writes left (common::cleanCardGame) before it is listed. A name that
// is not one checked path component gives a missing game. Runs on any thread.
CardGameListing listCardGame(const QString& gamesRoot, const QString& gameName);

// The game folder (empty when gameName is refused) and its "Cartes".
QString gameFolderPath(const QString& gamesRoot, const QString& gameName);
QString cardFolderPath(const QString& gamesRoot, const QString& gameName);

// The editor's picture extensions in the order of the "Fond" and "Dos" search.
const QStringList& editorImgExt();

struct ReadingRequest
{
    QString gameName;     // WinMain.NomJeuCour
    bool rootUsable = false;
    bool alerts = false;  // whether refused items are reported
    QString rowToSelect;  // the text of the row to end on
    bool liveEvents = true; // App.initProg: else the reading ends on row 0
};

// Shows one alert with "Ok" and "Ne plus alerter" and gives the button pressed
// (1, 2, or 0 when the box was closed otherwise).
using AlertAnswer = std::function<int(const QString& message)>;

struct CardGameReading
{
    // One entry per row of the cards popup, same index as the row.
    QStringList rows;
    QStringList PopC1ext;
    QStringList PopC2ext;
    QList<bool> PopOrdo;
    qsizetype selectedRow = 3;
    qsizetype cardCount = 0;  // accepted card files
    qsizetype pairCount = 0;  // pair rows
    QString countsText;       // LabNbCartes
    QString scoreText;        // LabScore
    common::DealKinds kinds;
    // Refused while alerts were on: offered for deletion afterwards, each
    // named as shown and as its listing gave it.
    struct Refused
    {
        QString name;
        std::filesystem::path entry;
        bool operator==(const Refused&) const = default;
    };
    std::vector<Refused> refusedGameItems;
    std::vector<Refused> refusedCardItems;
};

CardGameReading readCardGame(const CardGameListing& listing, const ReadingRequest& request,
                             const AlertAnswer& alert);

// The text of a blank pair row: "\" + "Paire " + the row number less 2 in two digits.
QString blankPairRow(qsizetype row);

// LabScore's text for a game and the kinds of its cards.
QString scoreLabelText(const QString& gameName, const common::DealKinds& kinds);

// The offers to delete what a reading refused: first the items of the game
// folder, then those of "Cartes", one question each. offer shows the question
// ("Ne pas supprimer", "Supprimer") and gives the button; failed tells that a
// deletion failed. Nothing is offered in a game that the editor never deletes.
struct DeletionDialogs
{
    std::function<int(const QString& message)> offer;
    std::function<void()> failed;
};
void offerDeletions(const CardGameReading& reading, const QString& gamesRoot, const QString& gameName,
                    const DeletionDialogs& dialogs);

} // namespace bdxcreator
