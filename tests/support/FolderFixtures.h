#pragma once

// Small folder trees for tests, written from a few lines in the test.

#include <QByteArray>
#include <QString>
#include <QList>
#include <QSize>
#include <QStringList>

#include <filesystem>
#include <functional>

#include <sys/types.h>

namespace testsupport {

// Makes the folders (names ending in "/") and files of a fixture under root;
// each file holds its own relative name.
bool makeTree(const QString& root, const QStringList& entries);

// A picture of one colour as PNG bytes.
QByteArray plainPng(QSize size);

// Writes the file whole, replacing it, with its folder made first. A failure
// fails the running test, naming the file, and gives false: a test slot may
// QVERIFY the result to stop there.
bool writeFile(const QString& path, const QByteArray& bytes);

// The whole file, or "<missing>" when it cannot be read, so that a comparison
// with the expected bytes shows it.
QByteArray fileBytes(const QString& path);

// Every entry of a folder tree (links and hidden entries included, links not
// followed), relative to folder, sorted; folders end with "/".
QStringList treeOf(const QString& folder);

// Copies the entries of folder from (not its sub-folders) into the new
// folder to as they are: files with their bytes, links as links, and the
// names of one file (hard links) as names of one copy. What a process killed
// at this moment would leave in from. False on any failure.
bool snapshotFolder(const QString& from, const QString& to);

// A process killed while it writes in the folder folder, as the disk then
// holds it, for the next cleaning to finish or undo. kill(), called at that
// moment, moves the folder itself aside to aside, the very folder (whose
// inode and birth time a commit's record names), and puts a copy of the
// files and links it holds (snapshotFolder) under its name, for the write
// to go on in as if nothing had happened; putBack(), once the write has let
// go of the folder (its FileSwap gone), removes that copy and puts the
// killed folder back under its name.
class KilledWrite
{
public:
    KilledWrite(const QString& folder, const QString& aside)
        : m_folder(folder)
        , m_aside(aside)
    {
    }
    // The first call only; false (the running test failed) when it could
    // not be made.
    bool kill();
    bool killed() const { return m_killed; }
    bool putBack();

private:
    QString m_folder;
    QString m_aside;
    bool m_killed = false;
};

// A save that swaps the files of the cards one and two (names) of the folder
// cards (a card game's "Cartes"), killed between its two renames as a
// KilledWrite leaves it: one holds two's file, two its own, one's old file
// waits under a hidden name beside two's new file, staged, and the commit's
// record. Killed after its renames (AfterRenames), before it removes what it
// kept: both hold their new files, and both old files wait under their
// hidden names. The names of the record and of two's staged file (freed by
// the last rename when killed after it), the staged name of one's new file,
// which the first rename freed, the hidden name one's old file waits under,
// and whether it was killed; empty (the running test failed) when it could
// not be made.
struct HalfSavedSwap
{
    QString record;
    QString staged;
    QString renamed;
    QString kept;
    bool killed = false;
};
enum class SwapKilled { BetweenRenames, AfterRenames };
HalfSavedSwap saveHalfAPairSwap(const QString& cards, const QString& one, const QString& two,
                                SwapKilled at = SwapKilled::BetweenRenames);
// The same save killed before the step-th file operation of its commit (from
// 1: each write of its record, sync, hard link, copy, exchange of places,
// rename and removal), or not killed (killed false) when it has fewer.
HalfSavedSwap saveKilledPairSwap(const QString& cards, const QString& one, const QString& two, int step);

// The line by which a commit record names the folder it was written for, as
// our commits write it: "folder", the inode of the folder at path and its
// birth time as statx gives them ("-" where the file system keeps none);
// with laterBy, a birth that many nanoseconds later, as a folder made after
// it and given the same inode has. Empty (the running test failed) when the
// folder cannot be looked at.
QByteArray recordFolderLine(const QString& folder, qint64 laterBy = 0);
// A whole commit record written for folder: its header, its folder line,
// then steps (its "move" and "remove" lines, each with its line end) and
// "end".
QByteArray commitRecordFor(const QString& folder, const QByteArray& steps);

// How another user puts a file of the user's that anyone may write under a
// record's name: linked (a second name, as the kernel lets a user link a
// file they may read and write), or moved from a folder of the user's that
// anyone may write (not sticky) on the same file system.
enum class Planted { Linked, Moved };

// The user's card game game as a share anyone may write (sticky, 1777),
// holding the user's notes ("notes.txt", 0600, "mes notes") and a file of
// the user's that anyone may write (0666): "pub.txt" in game when linked,
// "Partage/pub.txt" (a folder of the user's, 0777) when moved. Another user
// wrote into that file a commit record that removes named, written for the
// folder in (relative to game; empty for game itself; made 1777 too), whose
// inode and birth time anyone who may look at it can read, and put it
// under the name ".bdx-commit-hl1.tmp" there as how says. False (the running test
// failed) on failure.
bool plantRecord(const QString& game, const QString& in, const QString& named, Planted how);
// The columns "in", "named" and "how" (a Planted) of a table of plantRecord,
// and its rows: each way, into the card game's folder naming its notes and
// into "Cartes" naming card.
void addPlantedRecordRows(const QString& card);

// Gives the entry at path an access list that lets the user user read,
// write (perm 6) or also search (7) it besides its owner: u::(its owner's),
// u:user:perm, g::(its group's), m::perm, o::(others'). Its mode's group bits
// then show the mask. False when the file system takes no access list.
bool letAnotherUserIn(const QString& path, uid_t user, int perm);

// In the games folder games, made a share that anyone may write (sticky,
// 1777), a work folder ".bdx-swap-1" that another user put together from
// entries of the user's that anyone may write, kept in a folder of the
// user's that anyone may write ("Partage", 0777, beside games): a folder of
// the user's (0777) as the work folder; a file of the user's (0666), into
// which that user wrote "Classic", as its record; and another folder of the
// user's (0777), holding the user's "keep/precious.txt" (0600, "précieux"),
// as its copy. It has the shape of a copy over "Classic" killed before the
// swap. False (the running test failed) on failure.
bool plantAssembledWorkFolder(const QString& games);

// How another user moves an entry of the user's in a test: the rename of
// from to to, made by that user for real where the test can take another's
// ids, else by the test's own user, which leaves the same. True when done.
using MoveEntry = std::function<bool(const QByteArray& from, const QByteArray& to)>;

// In the card game game, made a share anyone may write (sticky, 1777), a
// folder of sound copies, ".TampSon1-abc123", that another user moved in:
// the user's folder "D" that anyone may write (sticky, 1777), holding the
// user's "precious.wav" (0644, "précieux"), taken from the user's folder
// "Partage" in game, that anyone may write and not sticky (0777). The other user may not remove precious.wav, but may move
// D, as a folder moved to another folder needs write on itself and on the
// two folders. move makes that move (a plain rename when empty). False (the
// running test failed) on failure.
bool plantSoundCopy(const QString& game, const MoveEntry& move = {});
// The user's file that plantSoundCopy moved into game with its folder.
inline QString plantedSound(const QString& game)
{
    return game + QStringLiteral("/.TampSon1-abc123/precious.wav");
}
// In the card game game, a folder of sound copies as a killed card save of
// the user's leaves it: ".TampSon2-def456", made 0700 by its mkdir, holding
// the copy "Lion-2.wav". False (the running test failed) on failure.
bool leaveOwnSoundCopy(const QString& game);

// "café.txt" in Latin-1, which is not UTF-8: a file name another program may
// give, that only its bytes name (a QString does not give them back).
inline const std::filesystem::path kLatin1Name("caf\xe9.txt");
// A folder named in Latin-1 ("été").
inline const std::filesystem::path kLatin1Folder("\xe9t\xe9");

// Writes, in the folder (made first), the file name given by its bytes,
// holding bytes; false (the running test failed) when it cannot. A
// QTemporaryDir cannot remove such names: the test program's own folder,
// removed whole when it ends, takes them.
bool writeNamedFile(const std::filesystem::path& folder, const std::filesystem::path& name, const QByteArray& bytes);

// Lays out under folder, as another program would, a file named kLatin1Name
// and a folder kLatin1Folder holding one, so that walking, copying or
// removing folder must take the names by their bytes.
bool addLatin1Names(const QString& folder);

// Every entry of a folder tree byte for byte, sorted: its path relative to
// folder as the file system names it, a folder's ending in "/", a link's
// followed by " -> " and its text, a file's by ": " and its content. Two
// folders are the same when these are equal; treeOf cannot tell names that
// are not UTF-8 apart. Walked through folder descriptors, so that a tree
// deeper than a path can name is read whole.
QList<QByteArray> exactTreeOf(const QString& folder);

// Makes in folder (made first) a chain of depth sub-folders, each named by
// 200 letters and its depth, the last holding "profond.txt": each made and
// opened through the one above it, as no path may reach that deep. The
// relative path of that file; empty (the running test failed) on failure.
std::filesystem::path makeDeepTree(const QString& folder, int depth);

// A deletion of one entry (as Fncts::DeleteEntry) that the file system
// refuses for every entry named name, and does for the others.
std::function<bool(int folder, const std::filesystem::path& name)> deletionRefusing(const std::filesystem::path& name);

// The path of the entry name of the folder open as folder, as the kernel
// names that folder now (to tell a deletion's folder in a test); "." names
// the folder itself.
std::filesystem::path entryPath(int folder, const std::filesystem::path& name);

// The rename and sync steps of a folder copy's swap (common::FolderSwapOps)
// for a test that tells their entries by path: each calls its step with the
// entryPath of every entry it is given.
std::function<bool(int, const std::filesystem::path&, int, const std::filesystem::path&)>
renameByPaths(const std::function<bool(const QString& from, const QString& to)>& rename);
std::function<bool(int, const std::filesystem::path&)>
syncByPath(const std::function<bool(const std::filesystem::path& path)>& sync);

// Gives every file and folder of the tree folder, folder itself included
// (links left out), its own modification time in the past, to the
// nanosecond: a folder's once what it holds has its own. False on failure.
bool ageTree(const QString& folder);

// Every file and folder of the tree folder, folder itself as ".", with its
// permission bits as stat gives them ("Cartes 0755"), sorted; links left out.
QStringList modesOf(const QString& folder);

// The same with the modification time of each, to the nanosecond
// ("Cartes 978307200.000000123"). A copy keeps its source's times when these
// are equal.
QStringList timesOf(const QString& folder);

// Gives every folder of the tree folder, folder itself included, the mode
// folderMode, and every file fileMode (links left out), folders after what
// they hold. False on failure.
bool setTreeModes(const QString& folder, int folderMode, int fileMode);

// Sets the process's umask while it lives, and puts the former one back.
class ScopedUmask
{
public:
    explicit ScopedUmask(int mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    int m_former;
};

// The names of folder that begin with "." (what our writes leave), sorted.
QStringList hiddenNamesIn(const QString& folder);

// A games folder whose copy over "Essai2" failed after another card game
// took the name: the user's card game kept in the work folder's "old", as
// the cleaning finds it and as a kill leaves it between the cleaning's
// steps, which put it back beside the new "Essai2" as "Essai2 (2)".
struct KeptSwap
{
    // The steps, each a row name: the shape as it was kept, then killed
    // after each step of its cleaning.
    static const QStringList& steps();
    // Lays out the games folder games (the new "Essai2" and the work
    // ".bdx-swap-1") as the given step (an index of steps()) leaves it.
    static bool layOut(const QString& games, int step);
    // The user's card game (treeOf), and the bytes of its note.
    static QStringList userGame();
    static QByteArray note() { return QByteArrayLiteral("ma note"); }
};

} // namespace testsupport
