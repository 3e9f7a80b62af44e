#pragma once

#include <QString>

// The card games that the programs keep as they are.
namespace common {

// The game's default card game, which it loads when no other can be: it cannot
// start without it.
inline constexpr char kNomJeuDefaut[] = "Classic";
// The editor's sample card game, never changed by the editor.
inline constexpr char kNomJeuDefautEditeur[] = "V o Dudozer";

// True for a card game the editor never writes into, renames or deletes.
bool isReadOnlyGame(const QString& gameName);
// True for a card game the editor never deletes nor deletes anything in: the
// read-only one and the game's default.
bool isUndeletableGame(const QString& gameName);

} // namespace common
