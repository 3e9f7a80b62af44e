#pragma once

// Card games that this user cannot wholly remove: each row lays one hazard
// out in an existing card game, and runs a command as the user it is about.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "FolderEntries.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class RemovalHazard
{
public:
    enum Kind {
        // "Cartes" owned by root, 0755 and its files 0644, as a program run
        // under sudo leaves it.
        ForeignFolder,
        // "Cartes" root's and 1777, one card file of another user in it
        // (0644).
        ForeignFileInSticky,
        // A folder of the user's at 0000, "Notes", holding one of root's (0755):
        // the check must look inside, then give "Notes" its mode back.
        ForeignFolderInClosed,
        // One card file immutable.
        ImmutableFile,
        // "Cartes" append-only.
        AppendOnlyFolder,
        // The folder that holds the card game append-only.
        AppendOnlyHolder,
        // A tmpfs holding a file mounted on a folder of "Cartes" (root only).
        TmpfsMount,
        // A folder outside the tree, holding a file, bound on a folder of
        // "Cartes": the same file system (root only).
        BindMount,
        // A folder of "Cartes" holding a file, which mountProbe() reports as
        // a mount point: the rows of a machine where the test may not mount.
        ReportedMount,
    };

    // The normal user that the owners' rows run as, and another one.
    static constexpr uid_t kUser = 60401;
    static constexpr uid_t kOther = 60402;

    // Adds the column "hazard" (a Kind) and one row per kind, its name
    // prefixed by prefix.
    static void addRows(const char* prefix = "");

    explicit RemovalHazard(Kind kind)
        : m_kind(kind)
    {
    }
    // Takes the immutable and append-only attributes off every entry of the
    // tree it was laid out in, wherever the command left them, and unmounts
    // what it mounted, so that the tree can be removed whatever the outcome.
    ~RemovalHazard();
    RemovalHazard(const RemovalHazard&) = delete;
    RemovalHazard& operator=(const RemovalHazard&) = delete;

    // Lays the hazard out in game (a card game of the tree root, holding
    // "Cartes" and a file in it). For the owners' rows, everything of root
    // becomes kUser's first, as root alone can do. Empty when done; else why
    // it cannot be laid out here, for the row to skip with.
    QString layOut(const QString& root, const QString& game);

    // Runs command as the owners' rows' user (effective ids switched and
    // switched back), as the process's own user for the other rows.
    void run(const std::function<void()>& command) const;

    // Gives every entry of the tree root, root included, to kUser (as root
    // alone can); false when it cannot.
    static bool giveToUser(const QString& root);

    // Runs command with the process's effective ids those of the normal
    // user kUser (root only), and root's back after; false when they could
    // not be switched (command not run).
    static bool runAsUser(const std::function<void()>& command);
    // The same as the normal user user, a member of groups besides its own
    // (a group whose card game it shares with another user).
    static bool runAsUser(uid_t user, const std::vector<gid_t>& groups, const std::function<void()>& command);

    // Every entry of folder, byte for byte (exactTreeOf), then each file's
    // and folder's mode, owner and modification time: what must be as it was.
    static QList<QByteArray> stateOf(const QString& folder);

    // The look for mount points to give the command: the real one, or for
    // ReportedMount one that also reports the folder it laid out.
    common::MountProbe mountProbe() const;

private:
    bool forOwners() const { return m_kind <= ForeignFolderInClosed; }
    QString mount(const QString& game);

    Kind m_kind;
    QString m_root;
    QString m_mounted; // the folder mounted on
    std::unique_ptr<QTemporaryDir> m_outside; // the folder bound
};

// nobody's uid (and gid): another user who may write where anyone may.
inline constexpr uid_t kNobody = 65534;

// Runs work as the user user and gives its result: here when the tests run
// as a normal user, else in a child process that takes that user's uid and
// gid and no other group (root's, or a normal user's that root took for a
// while: RemovalHazard::runAsUser).
bool asUser(uid_t user, const std::function<bool()>& work);

// What another user may make under a free name of a folder that anyone may
// write into.
enum class ForeignEntry { Folder, File, Link };
// Makes, as the user other, an entry of the kind at path: a folder holding
// that user's "sien.txt", a file holding "sien", or a link to mayNotRemove
// (a file of the user's beside it, by its name). Made by that user for real
// when the tests run as root, who first finds that they may not remove
// mayNotRemove (in a sticky folder); when the tests run as a normal user, by
// that user, as their own. True when done.
bool makeAsAnotherUser(uid_t other, const QString& path, ForeignEntry kind, const QString& mayNotRemove);
// The columns "normalUser" (a bool: else the user running the tests, root
// in CI; the other user then nobody, else RemovalHazard::kOther) and
// "entry" (a ForeignEntry as an int) of a table, a row for each.
void addForeignEntryRows();
// Why the row cannot run here; empty when it can. Only root takes a normal
// user's ids, and only root makes another user's file or link: the tests'
// own user would make their own, which is theirs to remove.
QString whyNotHere(bool normalUser, ForeignEntry entry);
// The other user of such a row.
inline uid_t otherUserOf(bool normalUser)
{
    return normalUser ? RemovalHazard::kOther : kNobody;
}
// The entry at path itself (a link not followed) as a test compares it:
// its owner, mode and inode, then what it holds (exactTreeOf for a folder,
// the bytes of a file, the text of a link).
QList<QByteArray> entryStateOf(const QString& path);

// Another user's renames of entries of the user's (each move a path and
// the path it is renamed to): made by the user other for real when the
// tests run as root, who first finds that they may not remove mayNotRemove
// (a file of the user's in a sticky folder); when the tests run as a normal
// user, by that user, which leaves the same. True when done.
bool moveAsAnotherUser(uid_t other, const QList<std::pair<QString, QString>>& moves, const QString& mayNotRemove);
// The same for the entries names of the folder from, each moved into the
// folder to under its name.
bool moveAsAnotherUser(uid_t other, const QString& from, const QStringList& names, const QString& to,
                       const QString& mayNotRemove);

// A folder swapped, once, for a link to a folder outside it, as a sync
// client, a script or another user with write access above it may do at
// any moment: the folder and a link made beside it exchanged in one step
// (RENAME_EXCHANGE), so that the folder's path names the outside folder and
// the folder itself goes on beside it, under the link's name.
class FolderSwappedForLink
{
public:
    FolderSwappedForLink(const QString& folder, const QString& outside)
        : m_folder(folder)
        , m_outside(outside)
    {
    }

    // Makes the exchange the first time; whether it is made.
    bool swap();
    bool swapped() const { return m_swapped; }
    // Where the folder itself is once swapped.
    QString movedTo() const { return m_folder + QStringLiteral("-vrai"); }

    // The real look for mount points, which makes the swap at its first
    // call: within a removal's check, once the command has found the folder
    // that holds the card game, before it moves or removes anything.
    common::MountProbe swappingAtTheCheck();

private:
    QString m_folder;
    QString m_outside;
    bool m_swapped = false;
};

} // namespace testsupport
