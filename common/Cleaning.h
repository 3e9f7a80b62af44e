#pragma once

// The cleaning of what killed writes of ours left in a folder, by the kind
// of folder: one place that tells what is looked for where. It builds on the
// recovery of each writer (SaveFile.h: FileSwap's commits; FolderOps.h: the
// copy-then-swap work folders); the writers call it on the folder they are
// about to write in.

#include "FolderEntries.h"
#include "FolderOps.h"

#include <QString>

namespace common {

// Undoes what killed writes of ours left in folder, a folder of the given
// kind, unless a running write holds it (the cleaning takes the folder's lock
// exclusively, or does nothing). Each kind of folder is looked at only for
// what our writes there leave:
//   SavedFiles   staged files;
//   CardGame     staged files, commit records, sound copies;
//   CardFiles    staged files, commit records;
//   GamesFolder  work folders (whose record is staged inside them).
// Only an entry of the very shape our writes leave is touched; anything else
// is the user's and is left whole. So is an entry of another owner than the
// effective user (root's cleaning too touches only root's own): a commit
// record, a staged file, a sound-copy folder, a work folder or its record,
// each owner read through the descriptor the entry is read or acted on
// through (isOwnEntry). So is a record (a commit's, a work folder's) with a
// second name, and a record or a work folder that another user may write:
// what a cleaning reads to decide is a record of ours only when the fstat
// that reads its owner shows one name and no write right for the group or
// others (isOwnRecord), and a work folder or a sound-copy folder is ours
// only when the one that reads its owner shows no such right either
// (isOwnPrivateFolder); our writes make each for the user alone, whatever
// the umask. The folder is opened once, and every look and act goes through
// it: each leftover is removed through the descriptor its owner was read
// from, or through its name only while that name still names the entry
// checked (its device and inode read again), so that an entry renamed into
// its place meanwhile is left whole. Links are removed themselves, never
// followed.
// Its deletions go through ops, and ops.looked runs between its looks and
// its acts (tests rename entries there).
// - Unfinished FileSwap commits are finished or undone first
//   (recoverUnfinishedCommits), with the user's own files alone: what
//   another user put at a name a record lists, or a folder there, is never
//   acted on. A record acts only in the folder it was written for, and one
//   of an earlier version only in a folder that no one but the user may
//   write: one moved in from elsewhere is left alone. A record left alone,
//   or whose commit cannot be finished or undone, stays with every staged
//   and kept name it lists. A record whose names the cleaning cannot tell
//   (another owner's, one that is not ours, one it cannot read whole, or
//   one in a folder where our writes make none) may name any staged file
//   beside it, the user's own among them (the old card that a save of
//   root's keeps is a second name of the user's card): while it is there,
//   no staged file of that folder goes.
// - A staged file is removed when it is a regular file or a link and no
//   unfinished commit needs it.
// - A sound-copy folder is removed when it is a folder itself that no one
//   but the user may write (isOwnPrivateFolder) holding at most one regular
//   file and nothing else.
// - A work folder is ours when it is empty, holds only a staged file (its
//   record being written), or holds a valid "name" record (a regular file
//   itself, at most 4096 bytes, valid UTF-8, one entry name) and besides it
//   only "copy" (a folder itself) and "old". When the recorded name is free,
//   "old" goes back under it (the copy is never put in place). When the
//   name is taken and both "copy" and "old" are there, a swap failed after
//   another entry took the name: "old" goes back beside it under the first
//   free numberedGameName of it (CardGameFormat.h: "Zoo (2)", "Zoo (3)"...;
//   a name no entry bears, no other work folder records, and not reserved
//   beside the folder), is synced there, and then the work folder is
//   removed. When the name is taken otherwise, the name holds what a
//   complete swap put there (no "copy") or what was there before (no
//   "old"), and "copy" can be made again: the work folder is removed, "old"
//   with it.
// The entries are undone in the order of their names (QString order), not
// the order of the listing.
// Reports nothing.
void cleanLeftovers(const QString& folder, CleanScope kind, const FolderSwapOps& ops = {});

// Undoes what killed saves of the editor left in the card game's folder
// gameFolder (a CardGame) and in its "Cartes" (CardFiles), each folder under
// its own lock, so that what is read next is all old or all new: called
// before anything in them is read. Only a folder itself is cleaned (the
// editor never writes through a link), and nothing in the read-only game
// (isReadOnlyGame), which the editor never writes. A folder the cleaning
// cannot change, or that a running write holds, is left as it is. Runs on
// any thread.
void cleanCardGame(const QString& gameFolder, const QString& gameName);

} // namespace common
