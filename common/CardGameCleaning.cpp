/*
 * Cleans the game's folder first, then the card folder inside it, each only if it is a folder
 * entry, and returns at once for read-only games.
 */
#include "CardGameCleaning.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "ProtectedGames.h"
#include "SaveFile.h"


namespace common {

void cleanCardGame(const QString& gameFolder, const QString& gameName)
{
    if (isReadOnlyGame(gameName) || !isFolderEntry(gameFolder))
        return;
    cleanLeftovers(gameFolder, CleanScope::CardGame);
    const QString cards = EntryFolder(gameFolder).filePath(kCartesFolderName);
    if (isFolderEntry(cards))
        cleanLeftovers(cards, CleanScope::CardFiles);
}

} // namespace common
