#pragma once

#include "FolderEntries.h"

#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <functional>

// Removing a file or a whole folder tree, and showing an item's folder in the
// desktop's file manager.
namespace Fncts {

// Deletes one entry (a file, a link or an empty folder), name as the file
// system gives it, of the folder open as the descriptor folder, and says
// whether that worked. The removal below uses the file system; tests pass
// one that fails on chosen entries, or changes the tree meanwhile.
using DeleteEntry = std::function<bool(int folder, const std::filesystem::path& name)>;

// The file system's deletion of one entry: unlinkat, a link never followed.
bool plainDeleteEntry(int folder, const std::filesystem::path& name);

// Deletes item: a file, a link (never its target) or a folder with all it
// holds, files first, then each sub-folder in turn, each entry by the name
// its listing gives (its bytes, whatever their encoding). Below item, every
// folder is opened through the one that holds it, a link or a mount point
// never entered, and every entry is deleted by its name in its folder's
// descriptor: a folder swapped for a link meanwhile is deleted as a link,
// and nothing outside item is touched. A mount point (mountPoint) is not
// entered: it fails the removal. Returns false on complete success and true
// on failure, which may leave part of the tree deleted; a folder stops at
// its first sub-folder that fails. With cancellable set, an abort request
// (Fncts::ArretUrg) already made deletes nothing and gives true, and a
// folder that cannot be listed makes the request.
bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable);
bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable, const DeleteEntry& deleteEntry);
// The same for a path named as the file system gives it (an empty one is none).
bool RemoveFileOrFolder(const std::filesystem::path& item, bool cancellable,
                        const DeleteEntry& deleteEntry = plainDeleteEntry,
                        const common::MountProbe& mountPoint = common::isMountPoint);
// The same for the entry name of the folder open as folder.
bool RemoveEntryAt(int folder, const std::filesystem::path& name, bool cancellable,
                   const DeleteEntry& deleteEntry = plainDeleteEntry,
                   const common::MountProbe& mountPoint = common::isMountPoint);

// The same for the entry name of the folder open as folder that a check
// read as expected (its identity, from a descriptor of its own): the name is
// looked at again before anything goes, the folder it names opened and its
// identity matched through that descriptor (after the look for a mount
// point), and the name looked at once more before the entry itself goes. An
// entry renamed into its place meanwhile is left whole, and the removal
// fails.
bool RemoveCheckedEntryAt(int folder, const std::filesystem::path& name, const common::FileIdentity& expected,
                          const DeleteEntry& deleteEntry = plainDeleteEntry,
                          const common::MountProbe& mountPoint = common::isMountPoint);
// The same for the entry name of the folder open as folder that the caller
// opened as entry (common::openEntryAt, whose open refused a mount's root)
// and checked: the name is looked at again before anything goes (it must
// still name entry), what entry holds is removed through that descriptor,
// never through its name, and the name looked at once more before the
// entry itself goes.
bool RemoveOpenedEntryAt(int folder, const std::filesystem::path& name, int entry,
                         const DeleteEntry& deleteEntry = plainDeleteEntry,
                         const common::MountProbe& mountPoint = common::isMountPoint);

// Opens the folder that holds item (item itself when it is "/") in the file
// manager; the item is not selected. A failure is not reported.
void RevealEltFinder(const QFileInfo& item);

} // namespace Fncts
