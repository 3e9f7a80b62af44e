#pragma once

// The cleaning of what killed writes of ours left in a folder, by the kind
// of folder: one place that tells what is looked for where. It builds on the
// recovery of each writer (SaveFile.h: FileSwap's commits; FolderOps.h: the
// copy-then-swap work folders); the writers call it on the folder they are
// about to write in.

#include "FolderEntries.h"

#include <QString>

namespace common {

// Undoes what killed writes of ours left in folder, unless a running write
// holds it (the cleaning takes the folder's lock exclusively, or does
// nothing). Only what the scope names is looked at, and only an entry of the
// very shape our writes leave is touched; anything else is the user's and is
// left whole. Links are removed themselves, never followed.
// - Unfinished FileSwap commits are finished or undone first.
// - A staged file is removed when it is a regular file or a link and no
//   unfinished commit needs it.
// - A sound-copy folder (CardGame, GamesFolder) is removed when it is a
//   folder itself holding at most one regular file and nothing else.
// - A work folder (GamesFolder) is ours when it is empty, or holds a valid
//   "name" record (a regular file itself, at most 4096 bytes, valid UTF-8,
//   one entry name) and besides it only "copy" (a folder itself) and "old".
//   When the recorded name is taken and "copy" is there, nothing is removed.
//   Otherwise "old" goes back under the recorded name when that name is free
//   (the copy is never put in place), or is removed when the name is taken
//   (the swap finished); then the rest of the work folder is removed.
// Reports nothing.
void cleanLeftovers(const QString& folder, CleanScope scope);

} // namespace common
