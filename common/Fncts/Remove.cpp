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

// Whether the entry open as fd is expected (every entry is when nothing is).
bool isExpected(int fd, const common::FileIdentity* expected)
{
    struct stat info {};
    return !expected || (::fstat(fd, &info) == 0 && common::identityOf(info) == *expected);
}

// Removes the entry name of the open folder parent with all it holds, when
// given only while it is expected; true on failure.
bool removeAt(int parent, const fs::path& name, const Removal& removal, const common::FileIdentity* expected = nullptr)
{
    if (removal.cancellable && ArretUrg)
        return true;
    bool failed = false;
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || expected)
            return abandon(removal.cancellable);
    } else if (expected && common::identityOf(info) != *expected) {
        return abandon(removal.cancellable);
    } else if (S_ISDIR(info.st_mode)) {
        // What another file system holds, or a folder bound here, is not the tree's.
        if (removal.mountPoint(parent, name))
            return abandon(removal.cancellable);
        const FileDescriptor folder(common::openFolderAt(parent, name, true));
        if (folder.get() < 0 || !isExpected(folder.get(), expected))
            return abandon(removal.cancellable);
        const std::optional<std::vector<fs::path>> names = common::listEntriesOf(folder.get());
        if (!names)
            return abandon(removal.cancellable);
        std::vector<fs::path> folders;
        for (const fs::path& entry : *names) {
            struct stat entryInfo {};
            // A link to a folder is deleted as a link.
            if (::fstatat(folder.get(), entry.c_str(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entryInfo.st_mode))
                folders.push_back(entry);
            else if (!removal.deleteEntry(folder.get(), entry))
                failed = true;
        }
        for (const fs::path& entry : folders) {
            if (failed)
                break;
            failed = removeAt(folder.get(), entry, removal);
        }
    }
    // Attempted in every case: a folder that is still full is simply not deleted.
    const bool deleted = expected ? common::deleteCheckedEntryAt(parent, name, *expected, removal.deleteEntry)
                                  : removal.deleteEntry(parent, name);
    if (!failed)
        failed = !deleted || entryExistsAt(parent, name);
    return failed;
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
    return removeAt(folder, name, Removal { false, deleteEntry, mountPoint }, &expected);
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
