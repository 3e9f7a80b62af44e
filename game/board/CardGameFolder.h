#pragma once

#include "CardGameFormat.h"
#include "ReadFile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Reading and validating a card-game folder. Everything here is reentrant and
// meant for the loading worker: no widget, no pixmap, no timer; the questions and
// warnings go through the callbacks, which the worker turns into its requests.
namespace brindlex {

// A whole number drawn at random between low and high, both included.
using RandomDraw = std::function<int(int low, int high)>;
// A generator seeded by the system, so that every load draws differently.
RandomDraw systemRandomDraw();

// The bounded readers and their caps live in common/ReadFile.
using common::kMaxPictureFileBytes;
using common::kMaxTextCardBytes;
using common::readPictureCorner;
using common::readRegularFile;

// Size of the card back and of the board background.
inline constexpr QSize kCardSize{100, 142};
inline constexpr QSize kBoardSize{832, 600};


// One recognised card file of the "Cartes" folder.
struct CardFile
{
    QString name;       // the entry's own name, extension included
    QString path;       // the entry's path (a link is opened as its target)
    QString baseName;   // name less its own extension
    QString pairName;
    QChar suffix;       // '1', '2', 'A' or 'B'
    common::CardKind kind = common::CardKind::None; // from the target's extension
};

// -1 no pair notes, 0 "NotesCartes", 9..19 the smallest "NotesCartes#n" present.
qint16 detectPairNotes(const QString& gameFolder);

// The card back ("Dos") or the background ("Fond") of the folder.
struct FolderPicture
{
    QString path;            // the item used; empty when the built-in picture is to be used
    QImage image;            // its top-left area of the expected size, all that is shown of it
    bool sizeWarning = false; // not of the expected size
    bool unreadable = false;  // the item exists but is no readable picture: the load fails
};
// stem is "Dos" or "Fond". Candidates are stem + each picture extension in order
// (those without a decoder here are passed over), then stem alone; the first
// usable one is read.
FolderPicture readFolderPicture(const QString& gameFolder, const QString& stem, QSize expected);

// Callbacks of the listing: a progress percentage to show, and a question about
// an unusable item with OK and Cancel (returns 2 for Cancel).
struct ListingCallbacks
{
    std::function<void(int percent)> progress;
    std::function<int(const QString& message)> ask;
};

enum class ItemProblem { Alias, Type, Name };
struct ItemIssue
{
    QString itemName;
    ItemProblem problem;
    QString message; // as shown to the player
};

struct CardListing
{
    QString cartesPath;
    int itemCount = 0;        // items of "Cartes", skipped ones included
    int recognisedCount = 0;  // may exceed 32
    std::vector<CardFile> recognised; // the first 32, in listing order
    std::vector<ItemIssue> issues;
    bool cancelled = false;
};

// Lists "Cartes" (a link to a folder is followed). Items are taken in name order.
// The listing stops at a Cancel answer, or when *cancel becomes true; either way
// the progress ends with 100.
CardListing listCards(const QString& gameFolder, const ListingCallbacks& callbacks,
                      const std::atomic_bool* cancel = nullptr);

// The message of a wrong count of recognised card files.
QString countMessage(int recognisedCount);

struct Pairing
{
    std::vector<CardFile> pairs; // entries 2m and 2m + 1 are partners
    QString error;               // the message of the first pairing fault found
    bool ok() const { return error.isEmpty(); }
};
// Builds the pair list from exactly 32 recognised card files, drawing the order at random.
Pairing pairCards(std::vector<CardFile> recognised, const RandomDraw& random);

struct ValidationCallbacks
{
    ListingCallbacks listing;
    std::function<void(const QString& message)> warn; // a size warning (OK only)
};

struct CardGameFolderResult
{
    bool ok = false;
    bool cancelled = false;  // ended by Cancel with fewer than 32 card files: no message
    QString failureMessage;  // wrong count or pairing fault
    qint16 TaillTextPaire = -1;
    FolderPicture dos;
    FolderPicture fond;
    std::vector<QString> warnings;
    CardListing listing;
    std::vector<CardFile> pairList;
};

// The whole validation of a card-game folder in the order of a load: pair
// notes, card back, background (skipped when blankBackground), listing, count
// and pairing. A missing folder or an unreadable "Dos"/"Fond" fails it.
CardGameFolderResult validateCardGameFolder(const QString& gameFolder, bool blankBackground,
                                            const ValidationCallbacks& callbacks, const RandomDraw& random,
                                            const std::atomic_bool* cancel = nullptr);

} // namespace brindlex
