#include "ProtectedGames.h"

namespace common {

// Game names compare exactly, as the folder names they are.
bool isReadOnlyGame(const QString& gameName)
{
    return gameName == QLatin1String(kNomJeuDefautEditeur);
}

bool isUndeletableGame(const QString& gameName)
{
    return isReadOnlyGame(gameName) || gameName == QLatin1String(kNomJeuDefaut);
}

} // namespace common
