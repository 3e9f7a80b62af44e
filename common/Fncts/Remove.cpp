#include "Fncts/Remove.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "platform/Launcher.h"

#include <QDir>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Fncts {

namespace {

namespace fs = std::filesystem;
using common::FileDescriptor;

// Ends a removal on an error of the file system; the result is a failure.
bool abandon(bool cancellable)
{
    if (cancellable)
        ArretUrg = true;
    return true;
}

// Whether the entry name of the open folder folder (a link itself) is still there.
bool entryExistsAt(int folder, const fs::path& name)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

struct Removal
{
    bool cancellable;
    const DeleteEntry& deleteEntry;
    const common::MountProbe& mountPoint;
};

bool removeAt(int parent, const fs::path& name, const Removal& removal);

// Removes what the open folder folder holds: every file first, then each
// sub-folder with all it holds, stopping at the first that fails. Whether
// something failed; nothing when the folder cannot be listed (nothing of it
// is then touched).
std::optional<bool> removeHoldings(int folder, const Removal& removal)
{
    const std::optional<std::vector<fs::path>> names = common::listEntriesOf(folder);
    if (!names)
        return std::nullopt;
    bool failed = false;
    std::vector<fs::path> folders;
    for (const fs::path& entry : *names) {
        struct stat entryInfo {};
        // A link to a folder is deleted as a link.
        if (::fstatat(folder, entry.c_str(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entryInfo.st_mode))
            folders.push_back(entry);
        else if (!removal.deleteEntry(folder, entry))
            failed = true;
    }
    for (const fs::path& entry : folders) {
        if (failed)
            break;
        failed = removeAt(folder, entry, removal);
    }
    return failed;
}

// Deletes the entry name of the open folder parent once what it held is
// removed (failed when some of it is left), only while it is expected when
// given; true on failure.
bool deleteItself(int parent, const fs::path& name, const Removal& removal, bool failed,
                  const common::FileIdentity* expected = nullptr)
{
    // Attempted in every case: a folder that is still full is simply not deleted.
    const bool deleted = expected ? common::deleteCheckedEntryAt(parent, name, *expected, removal.deleteEntry)
                                  : removal.deleteEntry(parent, name);
    if (!failed)
        failed = !deleted || entryExistsAt(parent, name);
    return failed;
}

// Removes the entry name of the open folder parent with all it holds; true
// on failure.
bool removeAt(int parent, const fs::path& name, const Removal& removal)
{
    if (removal.cancellable && ArretUrg)
        return true;
    bool failed = false;
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return abandon(removal.cancellable);
    } else if (S_ISDIR(info.st_mode)) {
        // What another file system holds, or a folder bound here, is not the tree's.
        if (removal.mountPoint(parent, name))
            return abandon(removal.cancellable);
        const FileDescriptor folder(common::openFolderAt(parent, name, true));
        const std::optional<bool> held = folder.get() < 0 ? std::nullopt : removeHoldings(folder.get(), removal);
        if (!held)
            return abandon(removal.cancellable);
        failed = *held;
    }
    return deleteItself(parent, name, removal, failed);
}

// Removes the entry name of the open folder parent that the caller opened
// as entry: what it holds through entry, then its name while it still names
// entry; true on failure.
bool removeOpenedAt(int parent, const fs::path& name, int entry, const Removal& removal)
{
    struct stat info {};
    if (::fstat(entry, &info) != 0)
        return abandon(removal.cancellable);
    const common::FileIdentity identity = common::identityOf(info);
    // Its name looked at again before anything goes: another entry renamed
    // into its place is left whole, and so is the entry, under its new name.
    if (common::entryIdentityAt(parent, name) != identity)
        return abandon(removal.cancellable);
    bool failed = false;
    if (S_ISDIR(info.st_mode)) {
        const FileDescriptor folder(common::reopenEntry(entry, O_RDONLY | O_DIRECTORY));
        const std::optional<bool> held = folder.get() < 0 ? std::nullopt : removeHoldings(folder.get(), removal);
        if (!held)
            return abandon(removal.cancellable);
        failed = *held;
    }
    return deleteItself(parent, name, removal, failed, &identity);
}

} // namespace

bool plainDeleteEntry(int folder, const fs::path& name)
{
    if (::unlinkat(folder, name.c_str(), 0) == 0)
        return true;
    return errno == EISDIR && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable)
{
    return RemoveFileOrFolder(item, cancellable, plainDeleteEntry);
}

bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable, const DeleteEntry& deleteEntry)
{
    // An item that is none gives the empty path, which names nothing.
    const fs::path path = IsNone(item) ? fs::path() : common::fsPath(QDir::cleanPath(item.absoluteFilePath()));
    return RemoveFileOrFolder(path, cancellable, deleteEntry);
}

bool RemoveFileOrFolder(const fs::path& item, bool cancellable, const DeleteEntry& deleteEntry,
                        const common::MountProbe& mountPoint)
{
    if (cancellable && ArretUrg)
        return true;
    const fs::path path = common::withName(item);
    if (!path.has_filename() || path.filename() == "." || path.filename() == "..")
        return abandon(cancellable);
    // The top item alone is reached by its path: what lies below it, through
    // the descriptors of its folders.
    const FileDescriptor parent(common::openFolderPath(path.parent_path()));
    if (parent.get() < 0)
        return abandon(cancellable);
    return RemoveEntryAt(parent.get(), path.filename(), cancellable, deleteEntry, mountPoint);
}

bool RemoveEntryAt(int folder, const fs::path& name, bool cancellable, const DeleteEntry& deleteEntry,
                   const common::MountProbe& mountPoint)
{
    if (cancellable && ArretUrg)
        return true;
    return removeAt(folder, name, Removal { cancellable, deleteEntry, mountPoint });
}

bool RemoveCheckedEntryAt(int folder, const fs::path& name, const common::FileIdentity& expected,
                          const DeleteEntry& deleteEntry, const common::MountProbe& mountPoint)
{
    const FileDescriptor entry(common::openEntryAt(folder, name));
    struct stat info {};
    if (entry.get() < 0 || ::fstat(entry.get(), &info) != 0 || common::identityOf(info) != expected
        || (S_ISDIR(info.st_mode) && mountPoint(folder, name)))
        return true;
    return RemoveOpenedEntryAt(folder, name, entry.get(), deleteEntry, mountPoint);
}

bool RemoveOpenedEntryAt(int folder, const fs::path& name, int entry, const DeleteEntry& deleteEntry,
                         const common::MountProbe& mountPoint)
{
    return removeOpenedAt(folder, name, entry, Removal { false, deleteEntry, mountPoint });
}

void RevealEltFinder(const QFileInfo& item)
{
    if (IsNone(item))
        return;
    const QString path = QDir::cleanPath(item.absoluteFilePath());
    if (path != QLatin1String("/"))
        platform::launcher().openFolder(QFileInfo(path).absolutePath());
    else
        platform::launcher().openFolder(path);
}

} // namespace Fncts
