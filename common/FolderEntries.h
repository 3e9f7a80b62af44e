#pragma once

// What every write of a file or a folder builds on, and the cleaning of what
// a killed one left: entries looked at themselves (a link is never
// followed), a folder's listing, the hidden names our writes give what they
// leave for a while, the lock a write holds on its folder, and the kinds of
// folder our writes write in. Paths are absolute; nothing here shows a
// message. Every routine may run on a worker thread.

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <compare>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace common {

// A path as the file system names it (its bytes in the file-name encoding).
std::filesystem::path fsPath(const QString& path);

// The text of a name or path the file system gave, to look at or to show. A
// name that is not in the file-name encoding (UTF-8) does not give its bytes
// back: whatever walks, copies or removes entries keeps the file system's
// own names (std::filesystem paths) instead.
QString nameText(const std::filesystem::path& path);

// A folder whose entries are named by their names as a listing or a record
// gives them. Unlike QDir::filePath, a name that begins with ":" (a resource
// path to Qt) still names an entry of the folder.
class EntryFolder
{
public:
    explicit EntryFolder(const QString& folder);
    // The path of the entry name (one entry, isOneEntryName) of the folder.
    QString filePath(const QString& name) const;

private:
    QString m_prefix; // the folder and one "/"
};

// Whether path names an entry, a link counting as itself (a dangling link
// takes its name).
bool entryExists(const QString& path);
// Whether path names a folder itself (a link to a folder is not one).
bool isFolderEntry(const QString& path);

// What an entry is, the entry itself (a link is a link). An entry that
// cannot be looked at is Other, which no rule takes for ours.
enum class EntryKind { Missing, File, Link, Folder, Other };
EntryKind entryKind(const QString& path);

// Which file an entry is: its device and inode, as stat tells them.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
FileIdentity identityOf(const struct stat& info);
// The identity of the entry name of the folder open as folder (AT_FDCWD for
// a path), the entry itself (a link is a link); nothing when it cannot be
// looked at.
std::optional<FileIdentity> entryIdentityAt(int folder, const std::filesystem::path& name);

// Whether the file or folder open as fd belongs to the effective user, as
// fstat on that descriptor tells (never a second look at a path). A cleaning
// acts only on such leftovers: another user's, in a folder that both may
// write (a sticky one), is data, whatever its name and content; root's
// cleaning keeps to root's own. When it does, identity (if given) receives
// the entry's identity from the same fstat.
bool isOwnEntry(int fd, FileIdentity* identity = nullptr);
// Whether no one but the owner of the entry that info describes may write
// it: no write right for its group or for others in its mode. An access
// list that lets another user or group write shows in the group's bits (the
// list's mask).
bool onlyOwnerWrites(const struct stat& info);
// Whether info, one fstat of the descriptor a file is read through, shows a
// record of ours: a regular file of the effective user's with one name, that
// no one else may write (onlyOwnerWrites). A record our writes make has one
// name and is made 0600, whatever the umask: a file of the user's that
// another user may write, into which that user wrote a record and which they
// linked or moved under a record's name, is data, whatever it holds.
bool isOwnRecord(const struct stat& info);
// Whether the folder open as fd belongs to the effective user and no one else
// may write it (onlyOwnerWrites), as one fstat of fd tells: a work folder or
// a folder of sound copies of ours, which our writes make 0700 whatever the
// umask. One that another user may write can hold what that user put there,
// and can be moved by that user into another folder (a folder moved to
// another folder needs write on itself), a folder of the user's included.
// When it is one, identity (if given) receives its identity from that fstat.
bool isOwnPrivateFolder(int fd, FileIdentity* identity = nullptr);
// What the entry name of the folder open as folder is, the entry itself (a
// link is a link), when it belongs to the effective user (isOwnEntry, on a
// descriptor of the entry itself); Other when another user owns it. When it
// is the user's, identity (if given) receives its identity from that look.
EntryKind ownEntryKind(int folder, const std::filesystem::path& name, FileIdentity* identity = nullptr);

// Deletes the entry name of the folder open as folder through deleteEntry
// only when its identity, read again under that name just before, is
// expected: a leftover checked through a descriptor of its own goes as that
// very entry, never as one renamed into its place meanwhile. False when it
// differs, or the deletion fails.
bool deleteCheckedEntryAt(int folder, const std::filesystem::path& name, const FileIdentity& expected,
                          const std::function<bool(int folder, const std::filesystem::path& name)>& deleteEntry);

// The names a folder holds as the file system gives them, byte for byte
// ("." and ".." left out), in no order; nothing when the folder cannot be
// opened or read to its end.
std::optional<std::vector<std::filesystem::path>> plainListEntries(const std::filesystem::path& folder);
// The same of the folder open as the descriptor folder (left open).
std::optional<std::vector<std::filesystem::path>> listEntriesOf(int folder);

// Opens the folder name of the open folder parent to list it and go down
// (O_RDONLY): the entry itself, a link refused (ELOOP); with sameMount, a
// folder that is the root of another mount is refused too (EXDEV). openat2
// refuses both in one call where the kernel has it; elsewhere openat with
// O_NOFOLLOW, and a look at the mount of what it opened. -1 on failure.
int openFolderAt(int parent, const std::filesystem::path& name, bool sameMount);

// Opens the entry name of the open folder parent itself, to check it and act
// on it through that one descriptor (O_PATH: a link is opened as the link,
// no right on the entry is needed, nothing is read, no FIFO waited on); the
// root of another mount is refused (EXDEV), as openFolderAt refuses it. -1
// on failure.
int openEntryAt(int parent, const std::filesystem::path& name);
// The file or folder open as entry (an O_PATH descriptor will do) opened
// again with flags: the very file the descriptor names, through
// /proc/self/fd, never a name looked up again. Its mode is checked as for
// any open. A link is refused (ELOOP). -1 on failure.
int reopenEntry(int entry, int flags);
// Gives the file or folder open as entry (an O_PATH descriptor will do) the
// permission bits mode, never a link or its target; false on failure.
bool changeModeOf(int entry, mode_t mode);

// The folder path opened for the *at calls on its entries only (O_PATH: no
// right to read or search it needed); -1 when it cannot be.
int openFolderPath(const std::filesystem::path& folder);
// path without a trailing separator, whose filename() is then its name.
std::filesystem::path withName(const std::filesystem::path& path);

// Whether the entry name of the open folder parent is the root of a mount:
// another file system, or a folder of the same one bound there. statx tells
// it by the mount-root attribute, or by a mount id other than parent's; the
// device number serves only where it tells neither. A link is none.
bool isMountPoint(int parent, const std::filesystem::path& name);
// The look for a mount point of a removal and its check (isMountPoint);
// tests pass one that reports a folder of their choice.
using MountProbe = std::function<bool(int parent, const std::filesystem::path& name)>;

// The listing of a walk that copies a folder, open as the descriptor folder
// (path names it, for tests to tell it): listFolderEntries; tests pass one
// that fails.
using ListFolder = std::function<std::optional<std::vector<std::filesystem::path>>(
    int folder, const std::filesystem::path& path)>;
// listEntriesOf(folder).
std::optional<std::vector<std::filesystem::path>> listFolderEntries(int folder, const std::filesystem::path& path);

// The names of plainListEntries as texts (nameText), for a look at a folder
// whose entries of ours have names in the file-name encoding.
std::optional<QStringList> plainListFolder(const QString& folder);
// The same of the folder open as the descriptor folder (left open).
std::optional<QStringList> listNamesOf(int folder);

// A name that stands for one entry of its folder: not empty, not "." or
// "..", no "/" nor NUL. Looser than a checked component: a name read from the
// folder's own listing may hold "\" or another control character.
bool isOneEntryName(const QString& name);

// A name the card-game lists pass over: one that begins with ".".
bool isHiddenName(const QString& name);

// Whether name is reserved for the programs beside the games root root: the
// name of an entry of root's parent folder (where the programs keep their
// own folders beside the games), which a card game may not take.
bool isReservedBesideRoot(const QString& root, const QString& name);

// A path in folder named prefix, a random base-36 number and suffix, that
// holds nothing yet: short and fixed in length, whatever is written.
QString freeRandomPath(const QString& folder, QLatin1String prefix, QLatin1String suffix);
// Whether name is one freeRandomPath gives: prefix, lower-case letters and
// digits (at least one), suffix.
bool isRandomName(const QString& name, QLatin1String prefix, QLatin1String suffix);

// What a killed write of ours may leave in a folder, by name: a staged file
// (".bdx-save-<letters and digits>.tmp", FileSwap and saveFileAtomically),
// a FileSwap's commit record (isCommitRecordName),
// a copy-then-swap work folder (".bdx-swap-<digits>"), or the folder of the
// sound copies of the editor's card save (".TampSon1-" or ".TampSon2-" and
// six letters or digits). The patterns are short and fixed, whatever the
// length of the name written. A name alone does not make an entry ours: see
// cleanLeftovers (Cleaning.h) for what the cleaning removes.
bool isLeftoverName(const QString& name);
// Whether name is that of a staged file.
bool isStagingName(const QString& name);
// Whether name is that of a FileSwap's commit record (".bdx-commit-" letters
// and digits ".tmp"; see FileSwap::commit).
bool isCommitRecordName(const QString& name);
// The name of the n-th copy-then-swap work folder (".bdx-swap-N", n from 1).
QString swapWorkName(int n);
// Whether name is that of a copy-then-swap work folder.
bool isSwapWorkName(const QString& name);
// Whether name is that of a folder of sound copies of the editor's card save.
bool isSoundCopyName(const QString& name);

// A staging name in folder that holds nothing yet.
QString freeStagingPath(const QString& folder);
// A staging name (isStagingName) of a random number, for a folder just made
// (the caller's exclusive create tells a name taken).
QString newStagingName();
// A commit record's name in folder that holds nothing yet.
QString freeCommitRecordPath(const QString& folder);
// The hidden tag of the work folders (".bdx-swap-N").
inline constexpr QLatin1String kSwapWorkTag("bdx-swap");

// A lock on a folder, held from construction to destruction (flock on the
// folder itself: nothing is written, and the system drops it when the
// process dies). Each write holds a shared one on the folder it writes in
// while its temporaries exist; the cleaning takes an exclusive one if no
// write holds the folder, and otherwise leaves it alone. A shared lock that
// the file system cannot give, or that is not free within
// kFolderLockWaitMs (another user's process can hold any folder it can
// read), is not held, and the write goes on without it. No lock here waits
// on the kernel.
class FolderLock
{
public:
    enum class Kind { Shared, ExclusiveIfFree };
    FolderLock(const QString& folder, Kind kind);
    // The same on the folder open as the descriptor folder (an O_PATH one
    // will do): the very folder the caller works in, whatever its path
    // names meanwhile.
    FolderLock(int folder, Kind kind);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock& operator=(FolderLock&&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    void take(Kind kind);

    int m_fd = -1;
};

// The kinds of folder our writes write in. Each is cleaned only of what
// those writes leave there (cleanLeftovers, Cleaning.h).
enum class CleanScope {
    SavedFiles,  // the preferences and scores folders: saveFileAtomically
    CardGame,    // a card game's folder: FileSwap, the sound copies of the card save
    CardFiles,   // a card game's "Cartes": FileSwap
    GamesFolder, // the games root, a folder a card game is exported into: copyThenSwap, FolderBuild
};

} // namespace common
