#include "Cleaning.h"

#include "CardGameFormat.h"
#include "FolderOps.h"
#include "ProtectedGames.h"
#include "SaveFile.h"

#include "Fncts/Remove.h"

#include <QFile>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace common {

namespace {

namespace fs = std::filesystem;

// What our writes may leave in a kind of folder: a set, each kind holding
// only what the writes made there leave.
struct Leftovers
{
    bool stagedFiles = false;
    bool commitRecords = false;
    bool soundCopies = false;
    bool workFolders = false;
};

constexpr Leftovers leftoversIn(CleanScope kind)
{
    switch (kind) {
    case CleanScope::SavedFiles:
        return {.stagedFiles = true};
    case CleanScope::CardGame:
        return {.stagedFiles = true, .commitRecords = true, .soundCopies = true};
    case CleanScope::CardFiles:
        return {.stagedFiles = true, .commitRecords = true};
    case CleanScope::GamesFolder:
        return {.workFolders = true};
    }
    return {};
}

// A folder of sound copies that a killed card save left: one isSoundCopyName
// names, a folder itself, holding at most one regular file and nothing else.
bool isSoundCopyLeftover(const QString& path)
{
    if (entryKind(path) != EntryKind::Folder)
        return false;
    // The file is looked at by the name the listing gives, whatever its bytes.
    const fs::path folder = fsPath(path);
    const std::optional<std::vector<fs::path>> names = plainListEntries(folder);
    if (!names || names->size() > 1)
        return false;
    std::error_code error;
    return names->empty() || (fs::is_regular_file(fs::symlink_status(folder / names->front(), error)) && !error);
}

} // namespace

void cleanLeftovers(const QString& folder, CleanScope kind)
{
    const Leftovers look = leftoversIn(kind);
    const FolderLock lock(folder, FolderLock::Kind::ExclusiveIfFree);
    if (!lock.held())
        return;
    // Unfinished commits first: what one could not finish or undo is kept.
    const QStringList needed = look.commitRecords ? recoverUnfinishedCommits(folder) : QStringList();
    std::optional<QStringList> names = plainListFolder(folder);
    if (!names)
        return;
    // In the order of the names, whatever order the file system lists them
    // in: what one entry's undoing finds of another's is the same everywhere.
    names->sort();
    const EntryFolder dir(folder);
    for (const QString& name : std::as_const(*names)) {
        if (needed.contains(name))
            continue;
        const QString path = dir.filePath(name);
        if (look.stagedFiles && isStagingName(name)) {
            // A file or a link (removed itself); a folder, FIFO or device is not ours.
            const EntryKind entry = entryKind(path);
            if (entry == EntryKind::File || entry == EntryKind::Link)
                QFile::remove(path);
        } else if (look.workFolders && isSwapWorkName(name)) {
            if (entryKind(path) == EntryKind::Folder)
                undoKilledSwap(folder, path);
        } else if (look.soundCopies && isSoundCopyName(name)) {
            if (isSoundCopyLeftover(path))
                Fncts::RemoveFileOrFolder(fsPath(path), false);
        }
    }
}

void cleanCardGame(const QString& gameFolder, const QString& gameName)
{
    if (isReadOnlyGame(gameName) || !isFolderEntry(gameFolder))
        return;
    cleanLeftovers(gameFolder, CleanScope::CardGame);
    const QString cards = EntryFolder(gameFolder).filePath(kCartesFolderName);
    if (isFolderEntry(cards))
        cleanLeftovers(cards, CleanScope::CardFiles);
}

} // namespace common
