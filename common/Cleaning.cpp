#include "Cleaning.h"

#include "FolderOps.h"
#include "SaveFile.h"

#include "Fncts/Remove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace common {

namespace {

// A folder of sound copies that a killed card save left: one isSoundCopyName
// names, a folder itself, holding at most one regular file and nothing else.
bool isSoundCopyLeftover(const QString& path)
{
    if (entryKind(path) != EntryKind::Folder)
        return false;
    const std::optional<QStringList> names = plainListFolder(path);
    if (!names || names->size() > 1)
        return false;
    return names->isEmpty() || entryKind(QDir(path).filePath(names->first())) == EntryKind::File;
}

} // namespace

void cleanLeftovers(const QString& folder, CleanScope scope)
{
    const FolderLock lock(folder, FolderLock::Kind::ExclusiveIfFree);
    if (!lock.held())
        return;
    // Unfinished commits first: what one could not finish or undo is kept.
    const QStringList needed = recoverUnfinishedCommits(folder);
    const std::optional<QStringList> names = plainListFolder(folder);
    if (!names)
        return;
    const QDir dir(folder);
    for (const QString& name : *names) {
        if (needed.contains(name))
            continue;
        const QString path = dir.filePath(name);
        if (isStagingName(name)) {
            // A file or a link (removed itself); a folder, FIFO or device is not ours.
            const EntryKind kind = entryKind(path);
            if (kind == EntryKind::File || kind == EntryKind::Link)
                QFile::remove(path);
        } else if (scope == CleanScope::GamesFolder && isSwapWorkName(name)) {
            if (entryKind(path) == EntryKind::Folder)
                undoKilledSwap(folder, path);
        } else if (scope != CleanScope::SavedFiles && isSoundCopyName(name)) {
            if (isSoundCopyLeftover(path))
                Fncts::RemoveFileOrFolder(QFileInfo(path), false);
        }
    }
}

} // namespace common
