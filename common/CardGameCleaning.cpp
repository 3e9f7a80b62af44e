#include "CardGameCleaning.h"

#include "CardGameFormat.h"
#include "FolderOps.h"
#include "ProtectedGames.h"
#include "SaveFile.h"

#include <QDir>

namespace common {

void cleanCardGame(const QString& gameFolder, const QString& gameName)
{
    if (isReadOnlyGame(gameName) || !isFolderEntry(gameFolder))
        return;
    cleanLeftovers(gameFolder, CleanScope::CardGame);
    const QString cards = QDir(gameFolder).filePath(kCartesFolderName);
    if (isFolderEntry(cards))
        cleanLeftovers(cards, CleanScope::SavedFiles);
}

} // namespace common
