#pragma once

// Small folder trees for tests, written from a few lines in the test.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Makes the folders (names ending in "/") and files of a fixture under root;
// each file holds its own relative name.
bool makeTree(const QString& root, const QStringList& entries);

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
