#include "Cleaning.h"

#include "CardGameFormat.h"
#include "FileDescriptor.h"
#include "FolderOps.h"
#include "ProtectedGames.h"
#include "SaveFile.h"

#include "Fncts/Remove.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A folder of sound copies that a killed card save left: the entry name of
// the folder open as folder, one isSoundCopyName names, a folder itself of
// the effective user's that no one else may write (isOwnPrivateFolder, on
// the descriptor it is listed through), holding at most one regular file and
// nothing else. Our card save makes it 0700 whatever the umask; a folder of
// the user's that another user may write can be moved in by that user, with
// a file that user may not remove in it. Its identity, as that descriptor
// gives it, when it is one; nothing otherwise.
std::optional<FileIdentity> soundCopyLeftover(int folder, const fs::path& name)
{
    const FileDescriptor copies(openFolderAt(folder, name, true));
    FileIdentity identity;
    if (!isOwnPrivateFolder(copies.get(), &identity))
        return std::nullopt;
    // The file is looked at by the name the listing gives, whatever its bytes.
    const std::optional<std::vector<fs::path>> names = listEntriesOf(copies.get());
    if (!names || names->size() > 1)
        return std::nullopt;
    struct stat info {};
    if (names->empty()
        || (::fstatat(copies.get(), names->front().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)))
        return identity;
    return std::nullopt;
}

} // namespace

void cleanLeftovers(const QString& folder, CleanScope kind, const FolderSwapOps& givenOps)
{
    const Leftovers look = leftoversIn(kind);
    // Opened once: locked, listed, looked at and acted on through this one
    // descriptor of the folder.
    const FileDescriptor at(::open(fsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0)
        return;
    const FolderLock lock(at.get(), FolderLock::Kind::ExclusiveIfFree);
    if (!lock.held())
        return;
    const FolderSwapOps ops = completedSwapOps(givenOps);
    ops.looked(at.get(), ".");
    // Unfinished commits first, in the folder locked: what one could not
    // finish or undo is kept.
    NeededLeftovers needed = look.commitRecords ? recoverUnfinishedCommits(at.get()) : NeededLeftovers();
    std::optional<QStringList> names = listNamesOf(at.get());
    if (!names)
        return;
    // A record where the writes of this kind of folder make none is read by
    // no one here, and may name any staged file beside it (a file saved
    // through a link into a card game's folder cleans that folder).
    if (!look.commitRecords && std::any_of(names->cbegin(), names->cend(), isCommitRecordName))
        needed.everyStagedName = true;
    // In the order of the names, whatever order the file system lists them
    // in: what one entry's undoing finds of another's is the same everywhere.
    names->sort();
    // Each leftover goes as the entry its owner was read from: its name is
    // looked at again just before, and must still name that entry.
    for (const QString& name : std::as_const(*names)) {
        if (needed.contains(name))
            continue;
        const fs::path entry = fsPath(name);
        if (look.stagedFiles && isStagingName(name)) {
            // A file or a link of the user's (removed itself); a folder, FIFO,
            // device or another user's entry is not ours.
            FileIdentity identity;
            const EntryKind kind = ownEntryKind(at.get(), entry, &identity);
            if (kind == EntryKind::File || kind == EntryKind::Link) {
                ops.looked(at.get(), entry);
                deleteCheckedEntryAt(at.get(), entry, identity, ops.deleteEntry);
            }
        } else if (look.workFolders && isSwapWorkName(name)) {
            undoKilledSwap(folder, at.get(), entry, ops);
        } else if (look.soundCopies && isSoundCopyName(name)) {
            if (const std::optional<FileIdentity> copies = soundCopyLeftover(at.get(), entry))
                Fncts::RemoveCheckedEntryAt(at.get(), entry, *copies, ops.deleteEntry, ops.mountPoint);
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
