#include "Fncts/Remove.h"

#include "FolderEntries.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "platform/Launcher.h"

#include <QDir>

#include <filesystem>
#include <system_error>
#include <vector>

namespace Fncts {

namespace {

namespace fs = std::filesystem;

// Whether the entry itself (not a link's target) is still there.
bool entryExists(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    return !ec && fs::exists(status);
}

// Ends a removal on an error of the file system; the result is a failure.
bool abandon(bool cancellable)
{
    if (cancellable)
        ArretUrg = true;
    return true;
}

bool removeEntry(const fs::path& path, bool cancellable, const DeleteEntry& deleteEntry)
{
    if (cancellable && ArretUrg)
        return true;
    bool failed = false;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return abandon(cancellable);
    if (fs::is_directory(status)) {
        std::vector<fs::path> files;
        std::vector<fs::path> folders;
        fs::directory_iterator it(path, ec);
        if (ec)
            return abandon(cancellable);
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                return abandon(cancellable);
            // symlink_status: a link to a folder is deleted as a link.
            const fs::file_status entryStatus = it->symlink_status(ec);
            if (ec)
                return abandon(cancellable);
            (fs::is_directory(entryStatus) ? folders : files).push_back(it->path());
        }
        if (ec)
            return abandon(cancellable);
        for (const fs::path& file : files) {
            if (!deleteEntry(file))
                failed = true;
        }
        for (const fs::path& folder : folders) {
            if (failed)
                break;
            failed = removeEntry(folder, cancellable, deleteEntry);
        }
    }
    // Attempted in every case: a folder that is still full is simply not deleted.
    const bool deleted = deleteEntry(path);
    if (!failed)
        failed = !deleted || entryExists(path);
    return failed;
}

} // namespace

bool plainDeleteEntry(const fs::path& path)
{
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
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

bool RemoveFileOrFolder(const fs::path& item, bool cancellable, const DeleteEntry& deleteEntry)
{
    if (cancellable && ArretUrg)
        return true;
    if (item.empty())
        return abandon(cancellable);
    return removeEntry(item, cancellable, deleteEntry);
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
