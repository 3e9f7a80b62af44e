/*
 * Makes, locks and sweeps the folders of test programs through directory descriptors, so that each
 * step works on an entry of an open folder. The state that programs share is on disk: a folder's
 * name and the kernel lock on its lock file. The sweep narrows the entries by name, kind, owner
 * and lock, then hands each one left to the same removal that serves a folder without a lock file.
 */
#include "TestFolders.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"
#include "FolderOps.h"
#include "Fncts/Remove.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

namespace fs = std::filesystem;
using common::FileDescriptor;

constexpr std::string_view kPrefix = "bdx-test-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 6;
// The lock file's name until it is held.
constexpr char kNewLock[] = "lock.new";

} // namespace

bool isTestFolderName(std::string_view name)
{
    // The length is compared first, so a longer name with a good start fails: 9 characters of
    // prefix and 6 of letters make 15. "bdx-test-abc.ef" has the length but fails on its dot.
    return name.size() == kPrefix.size() + kRandomLength && name.starts_with(kPrefix)
        && name.find_first_not_of(kLetters, kPrefix.size()) == std::string_view::npos;
}

std::string makeTestFolder(int base)
{
    std::random_device random;
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kPrefix);
        for (std::size_t i = 0; i < kRandomLength; ++i)
            name += kLetters[letter(random)];
        if (::mkdirat(base, name.c_str(), S_IRWXU) == 0)
            return name;
        // Only a taken name is worth another draw; any other error would meet the next name too.
        if (errno != EEXIST)
            break;
    }
    return {};
}

int lockTestFolder(int folder)
{
    const int fd = ::openat(folder, kNewLock, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    // Locked before it is renamed: a sweep that looks in between finds no file of the final name
    // and skips the folder. The lock belongs to the open file, not to its name, so it outlasts the
    // rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::renameat(folder, kNewLock, folder, kTestFolderLock) == 0)
        return fd;
    ::unlinkat(folder, kNewLock, 0);
    ::close(fd);
    return -1;
}

void removeTestFolder(int base, const std::string& name, int folder)
{
    const std::optional<std::vector<fs::path>> entries = common::listEntriesOf(folder);
    if (!entries)
        return;
    bool whole = true;
    for (const fs::path& entry : *entries) {
        if (entry == kTestFolderLock)
            continue;
        common::openUpFolders(folder, entry);
        // A true result means that the entry could not be removed; the others are still tried.
        if (Fncts::RemoveEntryAt(folder, entry, false))
            whole = false;
    }
    // The lock file goes last, and only when nothing else is left. ENOENT lets a folder that never
    // had one go as well.
    if (whole && (::unlinkat(folder, kTestFolderLock, 0) == 0 || errno == ENOENT))
        ::unlinkat(base, name.c_str(), AT_REMOVEDIR);
}

void removeLeftTestFolders(int base)
{
    const std::optional<std::vector<fs::path>> names = common::listEntriesOf(base);
    if (!names)
        return;
    const uid_t user = ::geteuid();
    for (const fs::path& entry : *names) {
        const std::string& name = entry.native();
        if (!isTestFolderName(name))
            continue;
        const FileDescriptor folder(common::openFolderAt(base, entry, true));
        struct stat info {};
        // Asked of the open descriptor, not of the name, so that the owner checked is that of the
        // very folder emptied below.
        if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0 || info.st_uid != user)
            continue;
        // O_NONBLOCK keeps a pipe of this name from stalling the open; the S_ISREG test then turns
        // it down.
        const FileDescriptor lock(
            ::openat(folder.get(), kTestFolderLock, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat lockInfo {};
        if (lock.get() < 0 || ::fstat(lock.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)
            || lockInfo.st_uid != user)
            continue;
        // Held: its program, or a process it started, lives. A folder that
        // another start removed meanwhile lists nothing, and its name is gone.
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0)
            removeTestFolder(base, name, folder.get());
    }
}

} // namespace testsupport
