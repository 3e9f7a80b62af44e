#pragma once

#include "FolderOps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace common {

class FolderLock; // FolderOps.h, which includes this header

// Writes content to path in one go through a staged file beside it (a name
// isStagingName knows), synced, then renamed over the old one: a failed write
// leaves the old file whole. A link to a file is written through. The folder's
// leftovers are cleaned first, and the folder is locked (shared) while the
// staged file exists. False on any failure (a short write included).
bool saveFileAtomically(const QString& path, const QByteArray& content);

// The file operations of a FileSwap. Tests replace some of them to make a
// write, a rename or a removal fail (or to look at the folder between steps).
struct SwapOps
{
    // Writes content whole into a file that does not exist yet; false on any
    // failure, a short write (full disk) included. May leave a partial file.
    std::function<bool(const QString& path, const QByteArray& content)> writeNew;
    // Renames from to to in one step, replacing a file or a link (never its
    // target) that bears the name to.
    std::function<bool(const QString& from, const QString& to)> renameOver;
    // Deletes one file or link (never a link's target, never a folder).
    std::function<bool(const QString& path)> removeFile;
};
const SwapOps& defaultSwapOps();

// Whether name is that of a FileSwap's commit record (see FileSwap::commit).
bool isCommitRecordName(const QString& name);

// Finishes or undoes every unfinished FileSwap commit recorded in folder (one
// that a kill or a failed undo left), the caller holding the folder's
// exclusive lock. Returns the names of folder that a commit which could not
// be finished or undone still needs: a cleaning never removes them.
QStringList recoverUnfinishedCommits(const QString& folder, const SwapOps& ops = defaultSwapOps());

// Whether path names an entry, a link counting as itself (a dangling link
// takes its name).
bool entryExists(const QString& path);
// Whether path names a folder itself (a link to a folder is not one).
bool isFolderEntry(const QString& path);

// Replaces several files at once without ever leaving one of them torn:
//
//   FileSwap swap;
//   const int card = swap.add();
//   if (!swap.stageContent(card, folder + "/Lion-1.png", bytes)) ...   // nothing changed
//   swap.removeAfter(card, folder + "/Lion-1.jpg");                     // consented
//   const auto status = swap.commit();
//
// Each new file is written whole under a fresh temporary name beside its
// target, beginning with "." (a hidden name that neither program takes for a
// card; see isStagingName). The first staging in a folder cleans its leftovers,
// then locks it (shared) for the swap's lifetime. commit() renames every staged file over its target, then deletes the
// files of other names that each entry was given, for the entries whose rename
// worked. Whatever fails, or wherever the process is killed, each target name
// holds its old file or its new one whole; what may be left over bears a "."
// name. Temporaries that were not swapped in are deleted by commit() and by
// the destructor.
class FileSwap
{
public:
    enum class Status { Done, RenameFailed, RemovalFailed };

    explicit FileSwap(SwapOps ops = defaultSwapOps());
    ~FileSwap();
    FileSwap(const FileSwap&) = delete;
    FileSwap& operator=(const FileSwap&) = delete;

    // A new entry (one card); its number is the index of its status.
    int add();
    // Writes content beside target for entry. False when it could not be
    // written whole; nothing is then left beside target.
    bool stageContent(int entry, const QString& target, const QByteArray& content);
    // Moves the file source (a private copy, in the same file system) beside
    // target for entry. False when it could not be moved.
    bool stageFile(int entry, const QString& target, const QString& source);
    // A file of another name that entry's new file replaces: deleted once
    // every staged file is in place.
    void removeAfter(int entry, const QString& path);

    // The temporary name of entry's staged file, empty when none.
    QString stagedPath(int entry) const;

    // Swaps every staged file in, then deletes the files to remove, except a
    // name that one of these renames has written (the same file as the file
    // system compares names, letter case ignored where it ignores it). One status
    // per entry: Done, RenameFailed (the old file stays and none of the
    // entry's removals are made) or RemovalFailed (the new file is in place
    // but a file to remove is still there).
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
    void holdFolderOf(const QString& target);

    SwapOps m_ops;
    std::vector<FolderLock> m_locks;
    QStringList m_lockedFolders;
    std::vector<Entry> m_entries;
};

} // namespace common
