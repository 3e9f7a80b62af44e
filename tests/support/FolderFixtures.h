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

} // namespace testsupport
