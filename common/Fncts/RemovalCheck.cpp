#include "Fncts/RemovalCheck.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Fncts {

namespace {

namespace fs = std::filesystem;
using common::FileDescriptor;

constexpr unsigned kFields = STATX_TYPE | STATX_MODE | STATX_UID;
constexpr std::uint64_t kLockingAttributes = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

// The entry name of the folder dirFd as it is (a link itself), read without
// opening it; nothing when it cannot be read.
std::optional<struct statx> look(int dirFd, const char* name, int flags = 0)
{
    struct statx info {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW, kFields, &info) != 0 || (info.stx_mask & kFields) != kFields)
        return std::nullopt;
    return info;
}

// The immutable or append-only flag as FS_IOC_GETFLAGS gives it, for a file
// system whose statx does not report these attributes. pathFd is an O_PATH
// descriptor of the entry itself: only a regular file or a folder is opened,
// through that descriptor, so that a FIFO or a device put in its place is
// never opened. A flag that cannot be read counts as none (ENOTTY and
// EOPNOTSUPP: the file system has no such flag); what the check cannot tell
// is left to the removal, which reports it.
bool flaggedLocked(int pathFd)
{
    struct stat info {};
    if (::fstat(pathFd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    const FileDescriptor fd(::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Whether the entry (name in dirFd; dirFd itself when name is empty), as
// info read it, carries the immutable or append-only attribute.
bool locked(const struct statx& info, int dirFd, const char* name)
{
    if ((info.stx_attributes_mask & kLockingAttributes) == kLockingAttributes)
        return (info.stx_attributes & kLockingAttributes) != 0;
    const mode_t type = info.stx_mode & S_IFMT;
    if (type != S_IFREG && type != S_IFDIR)
        return false;
    if (*name == '\0')
        return flaggedLocked(dirFd);
    const FileDescriptor entry(::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return entry.get() >= 0 && flaggedLocked(entry.get());
}

class Walk
{
public:
    explicit Walk(const common::MountProbe& mountPoint)
        : m_mountPoint(mountPoint)
    {
    }

    // Whether the entry name of the folder dirFd (as dir read it) can be
    // removed with all it holds.
    bool entry(int dirFd, const struct statx& dir, const char* name) const
    {
        const std::optional<struct statx> info = look(dirFd, name);
        if (!info || locked(*info, dirFd, name))
            return false;
        // In a sticky folder that is not the user's, only the user's own entries go.
        if ((dir.stx_mode & S_ISVTX) && !owns(dir.stx_uid) && !owns(info->stx_uid))
            return false;
        if (!S_ISDIR(info->stx_mode))
            return true;
        if (m_mountPoint(dirFd, name))
            return false;
        // What it holds is removed once the folder is opened up (openUpFolders),
        // which only its owner can do. Another's that this user may list and
        // finds empty goes as a name of its folder, which this user may change.
        if (::faccessat(dirFd, name, W_OK | X_OK, AT_EACCESS) != 0) {
            if (errno != EACCES)
                return false;
            if (!owns(info->stx_uid))
                return emptyListing(FileDescriptor(common::openFolderAt(dirFd, name, true)));
        }
        return holdings(dirFd, name, *info);
    }

private:
    bool owns(uid_t owner) const { return m_uid == 0 || owner == m_uid; }

    // Whether everything the folder name of dirFd holds can be removed. A
    // folder of the user's that its owner may not read or search is given
    // that right while it is looked at, and its mode back after.
    bool holdings(int dirFd, const char* name, const struct statx& info) const
    {
        const mode_t mode = info.stx_mode & 07777;
        constexpr mode_t kLook = S_IRUSR | S_IXUSR;
        bool opened = false;
        if (m_uid != 0 && info.stx_uid == m_uid && (mode & kLook) != kLook) {
            if (::fchmodat(dirFd, name, mode | kLook, AT_SYMLINK_NOFOLLOW) != 0)
                return false;
            opened = true;
        }
        const bool whole = listed(FileDescriptor(common::openFolderAt(dirFd, name, true)), info);
        if (opened)
            ::fchmodat(dirFd, name, mode, AT_SYMLINK_NOFOLLOW);
        return whole;
    }

    // Whether the open folder fd lists, and lists nothing.
    static bool emptyListing(FileDescriptor&& fd)
    {
        if (fd.get() < 0)
            return false;
        const std::optional<std::vector<fs::path>> names = common::listEntriesOf(fd.get());
        return names && names->empty();
    }

    // Whether every entry of the open folder fd (as info read it) can be
    // removed, each by the very name its listing gives.
    bool listed(FileDescriptor&& fd, const struct statx& info) const
    {
        if (fd.get() < 0)
            return false;
        const std::optional<std::vector<fs::path>> names = common::listEntriesOf(fd.get());
        if (!names)
            return false;
        for (const fs::path& name : *names) {
            if (!entry(fd.get(), info, name.c_str()))
                return false;
        }
        return true;
    }

    const common::MountProbe& m_mountPoint;
    uid_t m_uid = ::geteuid();
};

} // namespace

bool canRemoveWhole(const fs::path& item, const common::MountProbe& mountPoint)
{
    if (!item.has_filename())
        return false;
    const fs::path parent = item.has_parent_path() ? item.parent_path() : fs::path(".");
    const FileDescriptor parentFd(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return parentFd.get() >= 0 && canRemoveWhole(parentFd.get(), item.filename(), mountPoint);
}

bool canRemoveWhole(int folder, const fs::path& name, const common::MountProbe& mountPoint)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::optional<struct statx> dir = look(folder, "", AT_EMPTY_PATH);
    // The folder's own rights, looked at through its descriptor.
    if (!dir || locked(*dir, folder, "") || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    return Walk(mountPoint).entry(folder, *dir, name.c_str());
}

} // namespace Fncts
