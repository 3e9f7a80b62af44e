#pragma once

#include <QFileInfo>
#include <QString>

#include <filesystem>
#include <functional>

// Removing a file or a whole folder tree, and showing an item's folder in the
// desktop's file manager.
namespace Fncts {

// Deletes one entry (a file, a link or an empty folder), named as the file
// system gives it, and says whether that worked. The removal below uses the
// file system; tests pass one that fails on chosen entries.
using DeleteEntry = std::function<bool(const std::filesystem::path& path)>;

// The file system's deletion of one entry (never following a link).
bool plainDeleteEntry(const std::filesystem::path& path);

// Deletes item: a file, a link (never its target) or a folder with all it
// holds, files first, then each sub-folder in turn, each entry by the name
// its listing gives (its bytes, whatever their encoding). Returns false on
// complete success and true on failure, which may leave part of the tree
// deleted; a folder stops at its first sub-folder that fails. With
// cancellable set, an abort request (Fncts::ArretUrg) already made deletes
// nothing and gives true, and a folder that cannot be listed makes the
// request.
bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable);
bool RemoveFileOrFolder(const QFileInfo& item, bool cancellable, const DeleteEntry& deleteEntry);
// The same for a path named as the file system gives it (an empty one is none).
bool RemoveFileOrFolder(const std::filesystem::path& item, bool cancellable,
                        const DeleteEntry& deleteEntry = plainDeleteEntry);

// Opens the folder that holds item (item itself when it is "/") in the file
// manager; the item is not selected. A failure is not reported.
void RevealEltFinder(const QFileInfo& item);

} // namespace Fncts
