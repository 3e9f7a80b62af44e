#pragma once

// Folder operations that both programs build on: copying a folder's content
// (links as links), telling whether two folders overlap, renaming without
// replacing, putting a complete copy in place of a folder entry (copy, then
// swap) or building a new folder aside, and undoing what a killed one of
// these left. Paths are absolute; nothing here shows a message. Every
// routine may run on a worker thread except runOffMainThread.

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "Fncts/Remove.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace common {

// Gives the copy of a regular file, through its own open descriptor, what it
// keeps of its source: start is the fstat of the source's descriptor taken
// when its copy began. Runs on a worker thread.
using FinishCopy = std::function<void(int copy, const struct stat& start)>;

// Copies the bytes of the regular file name (as the file system gives it) of
// the folder open as from to a new file of that name in the folder open as
// to, and calls finish on the copy; false on failure (the copy may be left,
// for the caller to remove with its folder). Runs on a worker thread.
using CopyFile = std::function<bool(int from, int to, const std::filesystem::path& name, const FinishCopy& finish)>;

// The copy of every program, into a new file (never over an existing entry)
// that its owner alone may read and write until finish gives it its mode.
// It takes what the file held when its copy began: at most the size that
// the opened file had then, its holes left as holes (the copy ends at that
// size); a file whose size or modification time is no longer the same once
// its bytes are copied and finish has run fails the copy. Tests pass one
// that fails, or that changes the source meanwhile.
bool plainCopyFile(int from, int to, const std::filesystem::path& name, const FinishCopy& finish = {});
// plainCopyFile telling blockRead the bytes of each block it reads (tests
// grow the file there).
bool plainCopyFileTold(int from, int to, const std::filesystem::path& name, const FinishCopy& finish,
                       const std::function<void(std::size_t bytes)>& blockRead);

// Makes copyName, a new entry of the folder open as folder, a copy of its
// entry name that stands for it for a while: a link as a link (its text),
// a regular file's bytes as plainCopyFile takes them, synced to disk, with
// the file's own permission bits (no set-user-ID, set-group-ID or sticky
// bit) whatever the umask, and its modification time. The copy is the
// user's, whoever owns the file. A mode or a time that the disk refuses
// leaves what it made. False on failure (the copy may be left), and for a
// folder, a FIFO, a device or a socket.
bool copyEntryBeside(int folder, const std::filesystem::path& name, const std::filesystem::path& copyName);

// The steps by which a copy gives its entries their modes and modification
// times, and by which copyThenSwap and FolderBuild put their work on disk and
// move it in. Each reaches its entries through the descriptor of the folder
// that holds them, an entry named by one name (tests tell the folder by
// testsupport::entryPath). Tests replace some of them to see their order or
// make one fail; a member left empty is the real one.
struct FolderSwapOps
{
    // syncEntryAt: puts a regular file's content, or a folder's names, on
    // disk; name "." is the folder itself.
    std::function<bool(int folder, const std::filesystem::path& name)> sync;
    // renameEntryAt.
    std::function<bool(int fromFolder, const std::filesystem::path& from, int toFolder,
                       const std::filesystem::path& to)>
        rename;
    // Deletes one entry of the work folder when it is removed, or one
    // leftover that a cleaning removes (Fncts::plainDeleteEntry).
    Fncts::DeleteEntry deleteEntry;
    // Tells a mount point in what is to be removed, which the check refuses
    // and the removal never enters (isMountPoint).
    MountProbe mountPoint;
    // Gives a copied file, or a copied folder, its permission bits (fchmod on
    // the copy's own descriptor: a link put in its place is never followed).
    std::function<bool(int copy, mode_t mode)> setFileMode;
    std::function<bool(int copy, mode_t mode)> setFolderMode;
    // Gives a copied file or folder its modification time (futimens on its
    // own descriptor, the access time left as it is).
    std::function<bool(int copy, const timespec& modified)> setTime;
    // Called by a cleaning between a look and the act that rests on it, on
    // the folder it cleans (open as folder): with ".", once it holds the
    // folder's lock, before it looks at anything there; with a staged file's
    // name, once that file's owner and kind are read, before it is removed.
    // The real one does nothing; tests change the folder there.
    std::function<void(int folder, const std::filesystem::path& name)> looked;
};
// ops with the real step for each member it leaves empty.
FolderSwapOps completedSwapOps(FolderSwapOps ops);

// Copies the content of folder from into the existing folder to: files
// through copyFile, links as links (never followed), sub-folders in turn,
// each opened through the one that holds it (a link put in place of one
// meanwhile is refused, never read through), both trees walked by their
// folders' descriptors,
// every entry under the very name the listing gives (its bytes, whatever
// their encoding). The copy belongs to the user who makes it: each file
// takes the permission bits of its source less the process's umask, its
// owner always reading and writing; each folder, to included, the same with
// its owner always reading, writing and searching; no set-user-ID,
// set-group-ID or sticky bit comes from the source. Each new folder is made
// with that mode at once, and changed only where the folder made differs, so
// that the set-group-ID bit it takes from its parent stays whoever makes it.
// Each file keeps the modification time that its copy read with its bytes,
// each folder its own (set once it holds everything, to's last).
// The umask is read once per call from /proc/self/status, never set. What a
// killed write of ours left (isLeftoverName) is not copied. A mode or a time
// that the target refuses (a disk that keeps none) leaves what the target
// made, and the copy goes on; a folder that cannot be listed or made, a
// file whose bytes cannot be copied, or a FIFO, device or socket fail it.
// False on the first failure.
bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile,
                       const ListFolder& listFolder = listFolderEntries, const FolderSwapOps& ops = {});

// Gives every folder of the tree folder (a folder itself; links never
// followed) its owner's read, write and search, so that what it holds can be
// removed: called before a card game, or what a copy moved aside, is
// removed. A folder whose mode cannot be changed is left as it is. Each mode
// is changed through the descriptor of the folder's parent, the entry never
// followed: a link put in place of a folder meanwhile keeps its target as it
// is. looked, when given, is called between the look at a folder that lacks
// a right and its change (tests swap the folder there).
void openUpFolders(const std::filesystem::path& folder,
                   const std::function<void(const std::filesystem::path& folder)>& looked = {});
// The same for the entry name of the folder open as parent (an O_PATH
// descriptor will do).
void openUpFolders(int parent, const std::filesystem::path& name);
// The same for the folder that the caller opened as entry (an O_PATH
// descriptor will do: common::openEntryAt): the folder itself through that
// descriptor, its name never looked up again, so that another folder
// renamed into its place meanwhile keeps its modes. Anything but a folder
// is left as it is.
void openUpFolders(int entry);

// True when the two cleaned absolute paths are the same folder or one lies
// inside the other. Pass canonical paths to see through links.
bool sameOrNested(const QString& a, const QString& b);

// The canonical path of an existing folder (links resolved); empty when the
// path is none, gone or not a folder.
QString canonicalFolder(const QString& path);

// Renames the entry from to the path to, in one step and never over an
// existing entry (the system call would silently replace an empty folder).
// A link is renamed itself. False when to exists or the rename fails.
bool renameEntry(const QString& from, const QString& to);
// The same for the entry from of the folder open as fromFolder, renamed to
// the name to of the folder open as toFolder (AT_FDCWD for a path).
bool renameEntryAt(int fromFolder, const std::filesystem::path& from, int toFolder, const std::filesystem::path& to);

// Puts the regular file or folder name of the folder open as folder ("."
// for folder itself) on disk: its content, or its names. A link is never
// followed, and anything else is refused (false), opened without waiting. A
// file system that cannot sync keeps no more to sync: true.
bool syncEntryAt(int folder, const std::filesystem::path& name);

// What copyThenSwap reports.
enum class SwapResult {
    Done,
    CopyFailed,       // nothing changed; the partial copy is removed
    CannotMoveAside,  // the old entry stays whole: it could not be moved aside, or
                      // this user could not wholly remove it (Fncts::canRemoveWhole,
                      // checked before anything is copied); the copy is removed
    OldKept,          // the copy took the name, but the old entry could not be wholly
                      // removed: the swap is undone, what is left of the old entry back
                      // under its name and the copy removed (a step of that undo that
                      // fails leaves the work folder to the next cleaning)
    SwapFailed,       // the copy could not take the name; the old entry is put back, or,
                      // when it cannot be, kept aside with the copy for the next cleaning
};

// Makes parent/name a complete copy of the folder source. parent is opened once
// (links on its path followed there, as a path is), and everything after, from
// the check of the old entry to the removal of the work, goes through that
// descriptor and name: a folder above parent renamed, or parent swapped for a
// link, meanwhile takes nothing of the work elsewhere. The work happens in a
// hidden work folder of parent (".bdx-swap-N", made for the user alone, 0700,
// its record 0600, whatever the umask): the name is recorded in "name"
// first, the copy is built there as "copy" and put on disk (every file and
// folder synced); once it is complete an old entry of that name moved aside to
// "old" (with replace; without, it fails the swap), the copy renamed to the
// name, parent synced, and the work folder removed. A failure anywhere leaves
// the old entry (if any) as it was, or, when it cannot be put back, the work
// folder whole for the next cleaning; a failed sync before the rename is a
// CopyFailed. When parent cannot be synced after the rename, the result is Done
// and the work folder (its record, and "old" when an entry was replaced) stays
// for the next cleaning of parent, which removes it. The leftovers of parent
// are cleaned first (a GamesFolder), and parent is locked (shared) while the
// work lasts. The caller has checked that source and parent do not overlap and
// that name is a checked path component. A replacement whose old entry this
// user could not wholly remove (Fncts::canRemoveWhole) copies nothing and gives
// CannotMoveAside; one whose old entry cannot then be wholly removed all the
// same is undone and gives OldKept; one whose old entry is gone, only its
// record or work folder left, is Done. The copy takes its modes and
// modification times as copyFolderContent gives them. An old entry whose owner
// may not write to it is given that right before it is moved aside (its mode
// back when the move fails, never through a link put in its place), and its
// folders their owner's full rights before it is removed.
SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace = true,
                        const ListFolder& listFolder = listFolderEntries, const FolderSwapOps& ops = {});

// A new folder parent/name built in full under a hidden work folder of parent
// (".bdx-swap-N", made as copyThenSwap makes it, its "name" record written
// first, the folder built as its "copy", which keeps the modes the umask
// gives it) and moved in under its name only when complete, never over an
// existing entry. parent is opened once, and the work folder made, the build
// moved in and the work removed through that descriptor, as copyThenSwap does;
// what is written into the build reaches it by its path(). A kill leaves no
// entry of that name, and the next cleaning of parent removes the work. parent
// is cleaned first, and locked (shared) while the build lasts. The work is
// removed unless placed. What is written into the build is put on disk by its
// writer (FileSwap syncs its files and their folder); place() syncs the built
// folder before it moves it in (a failed sync there is Placed::Failed), and
// parent after (a failed sync there still gives Placed::Done: the folder has
// its name, and nothing was replaced).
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
    FileDescriptor m_folder { -1 }; // parent, opened once
    std::unique_ptr<FolderLock> m_lock;
    QString m_parent;
    QString m_name;
    QString m_work; // the work folder's path; empty when not valid
    std::filesystem::path m_workName; // its name in parent
    FileDescriptor m_workFolder { -1 };
};

// Undoes what a killed copy-then-swap or folder build left in work, a work
// folder (isSwapWorkName) of the folder open as holder, when the work folder
// is ours, the caller holding that folder's exclusive lock. The rule:
// cleanLeftovers (Cleaning.h). The work folder is opened once through
// holder: its owner, its mode and its record are read through that
// descriptor (a work folder or record that another user may write is not
// ours), and every step acts through it and holder (the folder the caller
// locked, never opened again by its path), the work folder itself removed
// only while its name still names that folder. folder is holder's path,
// which tells only the names reserved beside it. Its renames, syncs and deletions go
// through ops (tests kill it between its steps, or rename a folder there).
void undoKilledSwap(const QString& folder, int holder, const std::filesystem::path& work,
                    const FolderSwapOps& ops = {});

// Runs work on a worker thread while the main thread keeps handling events
// (so the windows repaint), the menus held back (Fncts::DrapMenu cleared,
// then given back); its result. Main thread only.
bool runOffMainThread(const std::function<bool()>& work);

} // namespace common
