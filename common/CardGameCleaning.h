#pragma once

#include <QString>

namespace common {

// Undoes what killed saves of the editor left in the card game's folder
// gameFolder and in its "Cartes" (cleanLeftovers, each folder under its own
// lock), so that what is read next is all old or all new: called before
// anything in them is read. Only a folder itself is cleaned (the editor never
// writes through a link), and nothing in the read-only game (isReadOnlyGame),
// which the editor never writes. A folder the cleaning cannot change, or that
// a running write holds, is left as it is. Runs on any thread.
void cleanCardGame(const QString& gameFolder, const QString& gameName);

} // namespace common
