#pragma once

// The folders that test programs run in (TestEnvironment.cpp): each program
// makes one in the temporary folder, holds a kernel lock (flock) on a file
// in it for its life, and removes it at its end. A program that is killed,
// aborts or is stopped by a sanitizer never gets to its end, so each start
// first removes the folders that programs of its user left there: those
// whose lock file no live process holds. A folder without that lock file,
// or whose lock cannot be tried, is left alone. Everything below the
// temporary folder is reached through descriptors, no link followed.
// tests/leaves-nothing.sh makes and locks its own folder in the same way.

#include <string>
#include <string_view>

namespace testsupport {

// The lock file of a test program's folder. It gets this name only once
// its program holds it, so that a lock file nobody holds is always one
// whose program is gone.
inline constexpr char kTestFolderLock[] = "lock";

// Whether name is that of a test program's folder: "bdx-test-" and six
// letters or digits, as mkdtemp makes them.
bool isTestFolderName(std::string_view name);

// Makes a test program's folder of a free name in the open folder base,
// closed to others; its name, empty when none could be made (errno says
// why).
std::string makeTestFolder(int base);

// Makes the lock file of the open folder folder and locks it; the
// descriptor that holds the lock, -1 where the file system gives no lock
// (the folder then has no lock file, and only its own program removes it).
int lockTestFolder(int folder);

// Removes the folder name of the open folder base, open as folder, whose
// lock this process holds (or which has none): all it holds but the lock,
// its folders opened up first so that read-only ones go too, then the lock,
// then the folder itself, once empty. What cannot go keeps the lock file
// beside it, for a later start to try again.
void removeTestFolder(int base, const std::string& name, int folder);

// Removes the test programs' folders of the open folder base that their
// programs left: named as they are made, a folder itself (never a link,
// nor another mount), of this user, holding a lock file of this user that
// no live process holds. The lock is tried without waiting, and held while
// the folder goes, so that two starts never remove one folder together.
void removeLeftTestFolders(int base);

} // namespace testsupport
