#pragma once

// Folder operations that both programs build on: copying a folder's content
// (links as links), telling whether two folders overlap, hidden temporary
// names, renaming without replacing, and putting a complete copy in place of
// a folder entry (copy, then swap). Paths are absolute; nothing here shows a
// message. Every routine may run on a worker thread except runOffMainThread.

#include "SaveFile.h"

#include <QString>

#include <functional>

namespace common {

// Copies one regular file; false on failure. Runs on a worker thread.
using CopyFile = std::function<bool(const QString& from, const QString& to)>;

// QFile::copy: the copy of every program; tests pass one that fails.
bool plainCopyFile(const QString& from, const QString& to);


// Copies the content of folder from into the existing folder to: files
// through copyFile, links as links (never followed), sub-folders in turn.
// A FIFO, device or socket fails the copy. False on the first failure.
bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile);

// True when the two cleaned absolute paths are the same folder or one lies
// inside the other. Pass canonical paths to see through links.
bool sameOrNested(const QString& a, const QString& b);

// The canonical path of an existing folder (links resolved); empty when the
// path is none, gone or not a folder.
QString canonicalFolder(const QString& path);

// A name the card-game lists pass over: one that begins with ".".
bool isHiddenName(const QString& name);

// A path in folder with a hidden name (".tag-N") that holds nothing yet.
QString freeHiddenPath(const QString& folder, const QString& tag);

// Renames the entry from to the path to, in one step and never over an
// existing entry (the system call would silently replace an empty folder).
// A link is renamed itself. False when to exists or the rename fails.
bool renameEntry(const QString& from, const QString& to);

// What copyThenSwap reports.
enum class SwapResult {
    Done,
    CopyFailed,       // nothing changed; the partial copy is removed
    CannotMoveAside,  // the old entry stays whole; the copy is removed
    SwapFailed,       // the copy could not take the name; the old entry is put back
};

// Makes parent/name a complete copy of the folder source. The copy is built
// under a hidden name in parent; only once it is complete is an old entry
// of that name moved aside (with replace; without, it fails the swap), the
// copy renamed and the old entry removed. A failure anywhere leaves the old
// entry (if any) as it was. The caller has checked that source and parent do
// not overlap and that name is a checked path component.
SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace = true);

// Runs work on a worker thread while the main thread keeps handling events
// (so the windows repaint), the menus held back (Fncts::DrapMenu cleared,
// then given back); its result. Main thread only.
bool runOffMainThread(const std::function<bool()>& work);

} // namespace common
