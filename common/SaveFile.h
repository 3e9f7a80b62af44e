#pragma once

// Writing files whole: one file (saveFileAtomically) or several files of one
// folder as one unit (FileSwap), and the recovery of a FileSwap commit that
// a kill cut short.

#include "FolderEntries.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace common {

// Writes content to path in one go through a staged file beside it (a name
// isStagingName knows), synced, then renamed over the old one: a failed write
// leaves the old file whole. A link to a file is written through. The folder's
// leftovers are cleaned first, and the folder is locked (shared) while the
// staged file exists. False on any failure (a short write included).
bool saveFileAtomically(const QString& path, const QByteArray& content);

// The file operations of a FileSwap. Tests replace some of them to make a
// step fail or to look at the folder between steps; a member left empty is
// the real one.
struct SwapOps
{
    // Writes content whole into a file that does not exist yet, synced to
    // disk; false on any failure, a short write (full disk) included. May
    // leave a partial file.
    std::function<bool(const QString& path, const QByteArray& content)> writeNew;
    // The same for a commit's record, the file made for its user alone
    // (0600, whatever the umask): the cleaning trusts only a record that no
    // one else could have written (isOwnRecord).
    std::function<bool(const QString& path, const QByteArray& content)> writeRecord;
    // Renames from to to in one step, replacing a file or a link (never its
    // target) that bears the name to.
    std::function<bool(const QString& from, const QString& to)> renameOver;
    // Deletes one file or link (never a link's target, never a folder).
    std::function<bool(const QString& path)> removeFile;
    // Gives the file or link existing (never followed) the second name
    // newName, which does not exist yet; false where the file system has no
    // such links, or refuses one (a file of another user's that the user may
    // not write, where the kernel protects hard links).
    std::function<bool(const QString& existing, const QString& newName)> link;
    // Makes newName, which does not exist yet, a copy of the file or link
    // existing (never followed) in the same folder, synced to disk, with
    // the file's own mode and time (copyEntryBeside); false on any
    // failure. May leave a partial copy.
    std::function<bool(const QString& existing, const QString& newName)> copy;
    // Gives the entries a and b of one folder each other's names in one step
    // (files or links, never followed); false where the file system cannot.
    std::function<bool(const QString& a, const QString& b)> exchange;
    // Puts the folder's names (new, renamed, removed) on disk.
    std::function<bool(const QString& folder)> syncFolder;
};
const SwapOps& defaultSwapOps();

// The steps by which a killed commit is finished or undone, each on entries
// of the folder open as folder, named by their names there (a link is never
// followed): renameOver replaces an entry of the name to, removeFile deletes
// a file or a link (never a folder), syncFolder puts the folder's names on
// disk. Tests replace some of them to make a step fail or to change the
// folder between steps; a member left empty is the real one.
struct RecoveryOps
{
    std::function<bool(int folder, const std::filesystem::path& from, const std::filesystem::path& to)> renameOver;
    std::function<bool(int folder, const std::filesystem::path& name)> removeFile;
    std::function<bool(int folder)> syncFolder;
};

// What the cleaning of a folder leaves of the leftovers of its commits once
// recoverUnfinishedCommits has finished or undone what it could: a record
// left, and every staged and kept name it may name.
struct NeededLeftovers
{
    // Records left, and the staged and kept names that those it read list.
    QStringList names;
    // A record is left whose names the cleaning cannot tell (another
    // owner's, which it may not read; one it may not trust; one it cannot
    // read as a record whole): it may name any staged name of its folder,
    // the old card of a save of another user's among them (a second name of
    // the user's own card, so the user's own file), and none goes while it
    // is there.
    bool everyStagedName = false;

    bool contains(const QString& name) const
    {
        return names.contains(name) || (everyStagedName && isStagingName(name));
    }
};

// Finishes or undoes every unfinished FileSwap commit recorded in the folder
// open as folder (one that a kill or a failed undo left), the caller holding
// the folder's exclusive lock on that descriptor: every look and step goes
// through it, whatever the folder's path names meanwhile. A record that is
// not one of ours is left alone: one of another owner than the effective
// user, one with a second name or that another user may write (a record
// commit() writes has one name and is its user's alone: isOwnRecord), or one
// that does not read as a record commit() writes. So is a record of ours
// that was written for another folder (it names the folder it was written
// for by its inode and birth time: another user who may write in two
// folders of the user's may move it from one to the other); and one of an
// earlier version, which names no folder, unless no one but the user may
// write the folder (isOwnPrivateFolder), where no one else can have moved it
// in. A record that names no entry (cut short before its first step) acts on
// nothing but itself, and goes wherever it lies. A record names every file
// its commit took by its inode and birth time: the old file each name held,
// the file that keeps it meanwhile (a second name of it, or a copy, which
// may have changed places with it), and each new file. A commit whose every
// target holds its new file is finished: the files it still owes removed,
// then the kept files, each only while its name holds it, whoever owns it.
// Any other is undone, and only while every name still holds what the
// commit, or an undo of it, left there: each target its new file (its old
// file still kept) or its old one, each file to remove that file, each kept
// name what it kept or nothing. A card that the user renamed, removed or replaced since, or
// whose kind the user changed, leaves a name that holds something else, or
// nothing: the undo is not begun, as it would put the old card back beside
// the user's, and the record stays with every file it names. A save of
// root's in a user's card game keeps the user's card by a second name of
// it, which root puts back. A record of an earlier version names the kept
// files alone, or none: its commit is undone while a staged file of ours is
// left, else finished, with the user's own entries alone (a regular file of
// the user's, or a link of the user's, but at a staged file's name), and
// with the very kept files it names, whoever owns them; one that names none
// is stopped by a kept file of another owner. Another user's entry there,
// or a folder, is never renamed, replaced or removed: in a folder anyone may
// write into, another user may take a name the commit freed (a staged name
// once renamed, a kept name once put back or removed, a removed card's
// name). A commit whose undo would act on one is not undone, and its record
// stays. A record goes only while its name still names the file read as the
// record. Returns what the cleaning must leave (NeededLeftovers): a record
// left alone, or whose commit could not be finished or undone, with every
// staged and kept name it lists, or every staged name of the folder where
// the record cannot be read.
NeededLeftovers recoverUnfinishedCommits(int folder, const RecoveryOps& ops = {});

// Replaces several files of one folder at once, all or nothing:
//
//   FileSwap swap(CleanScope::CardFiles);
//   const int card = swap.add();
//   if (!swap.stageContent(card, folder + "/Lion-1.png", bytes)) ...   // nothing changed
//   swap.removeAfter(card, folder + "/Lion-1.jpg");                     // consented
//   const auto status = swap.commit();
//
// Each new file is written whole under a fresh temporary name beside its
// target, beginning with "." (a hidden name that neither program takes for a
// card; see isStagingName). The first staging in a folder cleans its leftovers
// as the kind of folder the caller names (a card game's folder or its
// "Cartes"), then locks it (shared) for the swap's lifetime. commit() puts every staged
// file in place and deletes the files to remove as one unit: whatever fails,
// or wherever the process is killed, the folder then holds every old file or
// every new one (after a kill, once the next cleaning of the folder has
// finished or undone the commit from its record). What may be left over
// bears a "." name. Temporaries that were not swapped in are deleted by
// commit() and by the destructor.
class FileSwap
{
public:
    // Done: the entry's file is in place and its removals made. The others
    // tell a failed commit, after which the folder is as it was: the entry
    // whose step failed holds RenameFailed (its file could not be put in
    // place, or a step of the whole commit failed) or RemovalFailed (a file
    // to remove could not be removed, or is a folder); every other entry
    // holds Undone.
    enum class Status { Done, RenameFailed, RemovalFailed, Undone };

    // folderKind: the kind of folder the swap writes in, which its cleaning
    // looks at for what our writes there leave.
    explicit FileSwap(CleanScope folderKind, SwapOps ops = defaultSwapOps());
    ~FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // A new entry (one card); its number is the index of its status.
    int add();
    // Writes content beside target for entry. False when it could not be
    // written whole, or when target lies in another folder than what the
    // swap already holds; nothing is then left beside target.
    bool stageContent(int entry, const QString& target, const QByteArray& content);
    // Moves the file source (a private copy, in the same file system) beside
    // target for entry. False when it could not be moved, or when target lies
    // in another folder than what the swap already holds.
    bool stageFile(int entry, const QString& target, const QString& source);
    // A file of another name that entry's new file replaces, in the swap's
    // folder (elsewhere, the commit fails whole): deleted by the commit.
    void removeAfter(int entry, const QString& path);

    // The temporary name of entry's staged file, empty when none.
    QString stagedPath(int entry) const;

    // Swaps every staged file in and deletes the files to remove, except a
    // name that one of these renames writes (the same file as the file
    // system compares names, letter case ignored where it ignores it); all
    // or nothing. Before the first rename a record in the folder, made for
    // its user alone (writeRecord), names the folder as it is before the
    // first step and every step, and each file that is replaced or removed
    // is kept under a hidden name until the last step, both synced to disk
    // first, so that a failed step is undone here and a kill or a power cut
    // by the next cleaning (recoverUnfinishedCommits). A file is kept by a
    // second name of it, or where the file system refuses one, by a copy
    // that then changes places with it (where the file system can), so that
    // the file itself is kept and an undo puts it back: no name stands empty
    // at any step. One status per entry (see Status).
    std::vector<Status> commit();

    // A fresh temporary name beside target (not yet taken).
    static QString temporaryNameFor(const QString& target);

private:
    struct Entry
    {
        QString target;
        QString temp;
        QStringList removals;
    };
    void dropTemp(Entry& entry);
    // Takes path's folder as the swap's own when it has none yet: false when
    // path lies in another one.
    bool takeFolderOf(const QString& path);
    // Cleans the swap's folder once, then locks it (shared).
    void holdFolder();

    CleanScope m_folderKind;
    SwapOps m_ops;
    QString m_folder;
    std::unique_ptr<FolderLock> m_lock;
    int m_elsewhere = -1; // the first entry given a removal outside the swap's folder
    std::vector<Entry> m_entries;
};

} // namespace common
