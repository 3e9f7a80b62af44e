#pragma once

// The card games the editor must not change, until the shared helper lands.

#include <QString>

namespace bdxcreator {

// The default card game of the editor: never written into, renamed or deleted.
inline QString nomJeuDefaut() { return QStringLiteral("V o Dudozer"); }
// The game's default card game: the game cannot start without it, so it is
// never deleted.
inline QString nomJeuDefautJeu() { return QStringLiteral("Classic"); }

// Exact names: "classic" is another card game.
inline bool isWriteProtectedGame(const QString& name) { return name == nomJeuDefaut(); }
inline bool isDeleteProtectedGame(const QString& name)
{
    return name == nomJeuDefaut() || name == nomJeuDefautJeu();
}

} // namespace bdxcreator
