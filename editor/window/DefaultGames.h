#pragma once

// The card games the editor must not change, under the names its saving and
// deletion use; the rule itself is common's (ProtectedGames.h).

#include "ProtectedGames.h"

#include <QString>

namespace bdxcreator {

// The default card game of the editor: never written into, renamed or deleted.
inline QString nomJeuDefaut() { return QLatin1String(common::kNomJeuDefautEditeur); }
// The game's default card game: the game cannot start without it, so it is
// never deleted.
inline QString nomJeuDefautJeu() { return QLatin1String(common::kNomJeuDefaut); }

// Exact names: "classic" is another card game.
inline bool isWriteProtectedGame(const QString& name) { return common::isReadOnlyGame(name); }
inline bool isDeleteProtectedGame(const QString& name) { return common::isUndeletableGame(name); }

} // namespace bdxcreator
