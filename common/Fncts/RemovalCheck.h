#pragma once

#include "FolderEntries.h"

#include <filesystem>

// Whether a whole tree can be removed by this user, told before anything of
// it is touched.
namespace Fncts {

// True when this process's user can remove item (a file, a link or a folder
// with all it holds, never following a link), as RemoveFileOrFolder would
// after common::openUpFolders:
// - the folder that holds item is writable and searchable;
// - every folder of item is writable and searchable by the user
//   (faccessat with the effective ids: modes, ACLs and read-only mounts), or
//   the user owns it and so can make it so, or it is another's that the
//   user can list and that is empty (its name goes with its folder's
//   write right, which the walk has checked); one the user owns but may not
//   read is given its owner's read and search while it is looked at, and its
//   mode back after;
// - no entry, nor the folder that holds item, carries the immutable or
//   append-only attribute;
// - no entry of a sticky folder belongs to someone else where the folder is
//   not the user's either;
// - no folder, item included, is a mount point (mountPoint): what another
//   file system holds, or a folder bound there, is not the tree's.
// A folder that cannot be listed gives false. Root (euid 0) owns all. What
// changes after the check, or an I/O error, is for the removal to report.
bool canRemoveWhole(const std::filesystem::path& item, const common::MountProbe& mountPoint = common::isMountPoint);
// The same for the entry name of the folder open as folder (an O_PATH
// descriptor will do), which holds it.
bool canRemoveWhole(int folder, const std::filesystem::path& name,
                    const common::MountProbe& mountPoint = common::isMountPoint);
// The same for the entry of the folder open as folder that the caller
// opened as entry (common::openEntryAt, whose open refused a mount's root):
// the entry itself is looked at, read and given its mode back through that
// descriptor, its name never looked up again, so that another entry renamed
// into its place meanwhile is neither looked at nor changed.
bool canRemoveWhole(int folder, int entry, const common::MountProbe& mountPoint = common::isMountPoint);

} // namespace Fncts
