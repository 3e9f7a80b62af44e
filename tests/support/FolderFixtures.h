#pragma once

// Small folder trees for tests, written from a few lines in the test.

#include <QString>
#include <QStringList>

namespace testsupport {

// Makes the folders (names ending in "/") and files of a fixture under root;
// each file holds its own relative name.
bool makeTree(const QString& root, const QStringList& entries);

// Every entry of a folder tree (links and hidden entries included, links not
// followed), relative to folder, sorted; folders end with "/".
QStringList treeOf(const QString& folder);

} // namespace testsupport
