#pragma once

// Folder operations that both programs build on: listing and copying a
// folder's content (links as links), telling whether two folders overlap,
// hidden temporary names, renaming without replacing, putting a complete copy
// in place of a folder entry (copy, then swap), and undoing what a killed
// write of ours left in a folder. Paths are absolute; nothing here shows a
// message. Every routine may run on a worker thread except runOffMainThread.

#include "SaveFile.h" // entryExists: whether a name is taken

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace common {

// Copies one regular file; false on failure. Runs on a worker thread.
using CopyFile = std::function<bool(const QString& from, const QString& to)>;

// QFile::copy: the copy of every program; tests pass one that fails.
bool plainCopyFile(const QString& from, const QString& to);


// The names a folder holds ("." and ".." left out), in no order; nothing when
// the folder cannot be opened or read to its end. Tests pass one that fails.
using ListFolder = std::function<std::optional<QStringList>(const QString& folder)>;

// The system's listing, which reports a read error (QDir gives an empty list).
std::optional<QStringList> plainListFolder(const QString& folder);

// Copies the content of folder from into the existing folder to: files
// through copyFile, links as links (never followed), sub-folders in turn.
// What a killed write of ours left (isLeftoverName) is not copied. A folder
// that cannot be listed, a FIFO, device or socket fails the copy. False on the
// first failure.
bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile,
                       const ListFolder& listFolder = plainListFolder);

// True when the two cleaned absolute paths are the same folder or one lies
// inside the other. Pass canonical paths to see through links.
bool sameOrNested(const QString& a, const QString& b);

// The canonical path of an existing folder (links resolved); empty when the
// path is none, gone or not a folder.
QString canonicalFolder(const QString& path);

// A name that stands for one entry of its folder: not empty, not "." or
// "..", no "/" nor NUL. Looser than a checked component: a name read from the
// folder's own listing may hold "\" or another control character.
bool isOneEntryName(const QString& name);

// A name the card-game lists pass over: one that begins with ".".
bool isHiddenName(const QString& name);

// A path in folder with a hidden name (".tag-N") that holds nothing yet.
QString freeHiddenPath(const QString& folder, const QString& tag);

// Renames the entry from to the path to, in one step and never over an
// existing entry (the system call would silently replace an empty folder).
// A link is renamed itself. False when to exists or the rename fails.
bool renameEntry(const QString& from, const QString& to);

// What copyThenSwap reports.
enum class SwapResult {
    Done,
    CopyFailed,       // nothing changed; the partial copy is removed
    CannotMoveAside,  // the old entry stays whole; the copy is removed
    SwapFailed,       // the copy could not take the name; the old entry is put back
};

// The steps by which copyThenSwap and FolderBuild put their work on disk and
// move it in. Tests replace some of them to see their order or make one
// fail; a member left empty is the real one.
struct FolderSwapOps
{
    // Puts a regular file's content, or a folder's names, on disk.
    std::function<bool(const QString& path)> sync;
    // renameEntry.
    std::function<bool(const QString& from, const QString& to)> rename;
};

// Makes parent/name a complete copy of the folder source. The work happens in
// a hidden work folder of parent (".bdx-swap-N"): the name is recorded in
// "name" first, the copy is built there as "copy" and put on disk (every
// file and folder synced); once it is complete an old entry of that name
// moved aside to "old" (with replace; without, it fails the swap), the copy
// renamed to the name, parent synced, and the work folder removed. A failure
// anywhere leaves the old entry (if any) as it was. The leftovers of parent
// are cleaned first, and parent is locked (shared) while the work lasts. The
// caller has checked that source and parent do not overlap and that name is
// a checked path component.
SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace = true,
                        const ListFolder& listFolder = plainListFolder, const FolderSwapOps& ops = {});

// What a killed write of ours may leave in a folder, by name: a staged file
// (".bdx-save-<letters and digits>.tmp", FileSwap and saveFileAtomically),
// a FileSwap's commit record (isCommitRecordName),
// a copy-then-swap work folder (".bdx-swap-<digits>"), or the folder of the
// sound copies of the editor's card save (".TampSon1-" or ".TampSon2-" and
// six letters or digits). The patterns are short and fixed, whatever the
// length of the name written. A name alone does not make an entry ours: see
// cleanLeftovers for what the cleaning removes.
bool isLeftoverName(const QString& name);
// Whether name is that of a staged file.
bool isStagingName(const QString& name);

// A staging name in folder that holds nothing yet.
QString freeStagingPath(const QString& folder);

// A path in folder named prefix, a random base-36 number and suffix, that
// holds nothing yet: short and fixed in length, whatever is written.
QString freeRandomPath(const QString& folder, QLatin1String prefix, QLatin1String suffix);
// Whether name is one freeRandomPath gives: prefix, lower-case letters and
// digits (at least one), suffix.
bool isRandomName(const QString& name, QLatin1String prefix, QLatin1String suffix);

// A lock on a folder, held from construction to destruction (flock on the
// folder itself: nothing is written, and the system drops it when the
// process dies). Each write holds a shared one on the folder it writes in
// while its temporaries exist; the cleaning takes an exclusive one if no
// write holds the folder, and otherwise leaves it alone. A shared lock that
// the file system cannot give is not held, and the write goes on without it.
class FolderLock
{
public:
    enum class Kind { Shared, ExclusiveIfFree };
    FolderLock(const QString& folder, Kind kind);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock& operator=(FolderLock&&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A new folder parent/name built in full under a hidden work folder of parent
// (".bdx-swap-N", its "name" record written first, the folder built as its
// "copy") and moved in under its name only when complete, never over an
// existing entry: a kill leaves no entry of that name, and the next cleaning
// of parent removes the work. parent is cleaned first, and locked (shared)
// while the build lasts. The work is removed unless placed. What is written
// into the build is put on disk by its writer (FileSwap syncs its files and
// their folder); place() syncs the built folder before it moves it in, and
// parent after.
class FolderBuild
{
public:
    enum class Placed { Done, NameTaken, Failed };

    FolderBuild(const QString& parent, const QString& name, const FolderSwapOps& ops = {});
    ~FolderBuild();
    FolderBuild(const FolderBuild&) = delete;
    FolderBuild& operator=(const FolderBuild&) = delete;

    // Whether the work folder and its empty "copy" were made.
    bool isValid() const { return !m_work.isEmpty(); }
    // The folder to build in; empty when not valid.
    QString path() const;
    // Moves the built folder in as parent/name, never replacing an entry.
    Placed place();

private:
    FolderSwapOps m_ops;
    std::unique_ptr<FolderLock> m_lock;
    QString m_parent;
    QString m_name;
    QString m_work;
};

// What a cleaning looks for; each takes in the ones before it.
enum class CleanScope {
    SavedFiles,  // staged files and unfinished FileSwap commits: any folder files are saved in
    CardGame,    // and the sound copies of the editor's card save: a card game's folder
    GamesFolder, // and copy-then-swap work folders: the games root, an export's target
};

// Undoes what killed writes of ours left in folder, unless a running write
// holds it (the cleaning takes the folder's lock exclusively, or does
// nothing). Only what the scope names is looked at, and only an entry of the
// very shape our writes leave is touched; anything else is the user's and is
// left whole. Links are removed themselves, never followed.
// - Unfinished FileSwap commits are finished or undone first.
// - A staged file is removed when it is a regular file or a link and no
//   unfinished commit needs it.
// - A sound-copy folder (CardGame, GamesFolder) is removed when it is a
//   folder itself holding at most one regular file and nothing else.
// - A work folder (GamesFolder) is ours when it is empty, or holds a valid
//   "name" record (a regular file itself, at most 4096 bytes, valid UTF-8,
//   one entry name) and besides it only "copy" (a folder itself) and "old".
//   When the recorded name is taken and "copy" is there, nothing is removed.
//   Otherwise "old" goes back under the recorded name when that name is free
//   (the copy is never put in place), or is removed when the name is taken
//   (the swap finished); then the rest of the work folder is removed.
// Reports nothing.
void cleanLeftovers(const QString& folder, CleanScope scope);

// Runs work on a worker thread while the main thread keeps handling events
// (so the windows repaint), the menus held back (Fncts::DrapMenu cleared,
// then given back); its result. Main thread only.
bool runOffMainThread(const std::function<bool()>& work);

} // namespace common
