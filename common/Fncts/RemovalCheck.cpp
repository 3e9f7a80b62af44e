#include "Fncts/RemovalCheck.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <cerrno>
#include <cstdint>
#include <optional>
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
// opening it (dirFd itself, with an empty name and AT_EMPTY_PATH); nothing
// when it cannot be read.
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
    const FileDescriptor fd(common::reopenEntry(pathFd, O_RDONLY | O_NONBLOCK | O_NOCTTY));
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

// Where the walk finds an entry: the entry name of the folder open as fd,
// or, with an empty name, the entry open as fd itself (the caller's own
// descriptor of it, which no name reaches again).
struct Place
{
    int fd;
    const char* name;
    bool self() const { return *name == '\0'; }
};

class Walk
{
public:
    explicit Walk(const common::MountProbe& mountPoint)
        : m_mountPoint(mountPoint)
    {
    }

    // Whether the entry name of the folder dirFd (as dir read it) can be
    // removed with all it holds.
    bool entry(int dirFd, const struct statx& dir, const char* name) const { return check(dir, Place { dirFd, name }); }
    // The same for the entry open as entry, of the folder that dir read.
    bool opened(const struct statx& dir, int entry) const { return check(dir, Place { entry, "" }); }

private:
    bool owns(uid_t owner) const { return m_uid == 0 || owner == m_uid; }

    bool check(const struct statx& dir, const Place& at) const
    {
        const std::optional<struct statx> info = look(at.fd, at.name, at.self() ? AT_EMPTY_PATH : 0);
        if (!info || locked(*info, at.fd, at.name))
            return false;
        // In a sticky folder that is not the user's, only the user's own entries go.
        if ((dir.stx_mode & S_ISVTX) && !owns(dir.stx_uid) && !owns(info->stx_uid))
            return false;
        if (!S_ISDIR(info->stx_mode))
            return true;
        // An entry the caller opened is no mount's root: its open refused one.
        if (!at.self() && m_mountPoint(at.fd, at.name))
            return false;
        // What it holds is removed once the folder is opened up (openUpFolders),
        // which only its owner can do. Another's that this user may list and
        // finds empty goes as a name of its folder, which this user may change.
        if (::faccessat(at.fd, at.self() ? "." : at.name, W_OK | X_OK, AT_EACCESS) != 0) {
            if (errno != EACCES)
                return false;
            if (!owns(info->stx_uid))
                return emptyListing(FileDescriptor(openToList(at)));
        }
        return holdings(at, *info);
    }

    // The folder at opened to be listed.
    static int openToList(const Place& at)
    {
        return at.self() ? common::reopenEntry(at.fd, O_RDONLY | O_DIRECTORY) : common::openFolderAt(at.fd, at.name, true);
    }

    // Gives the folder at the permission bits mode, never through a link.
    static bool changeMode(const Place& at, mode_t mode)
    {
        return at.self() ? common::changeModeOf(at.fd, mode)
                         : ::fchmodat(at.fd, at.name, mode, AT_SYMLINK_NOFOLLOW) == 0;
    }

    // Whether everything the folder at holds can be removed. A folder of
    // the user's that its owner may not read or search is given that right
    // while it is looked at, and its mode back after.
    bool holdings(const Place& at, const struct statx& info) const
    {
        const mode_t mode = info.stx_mode & 07777;
        constexpr mode_t kLook = S_IRUSR | S_IXUSR;
        bool opened = false;
        if (m_uid != 0 && info.stx_uid == m_uid && (mode & kLook) != kLook) {
            if (!changeMode(at, mode | kLook))
                return false;
            opened = true;
        }
        const bool whole = listed(FileDescriptor(openToList(at)), info);
        if (opened)
            changeMode(at, mode);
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

// The folder open as folder as a look tells it, when this user may remove
// its entries: writable and searchable, neither immutable nor append-only.
std::optional<struct statx> holderOfRemovals(int folder)
{
    const std::optional<struct statx> dir = look(folder, "", AT_EMPTY_PATH);
    // The folder's own rights, looked at through its descriptor.
    if (!dir || locked(*dir, folder, "") || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return std::nullopt;
    return dir;
}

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
    const std::optional<struct statx> dir = holderOfRemovals(folder);
    return dir && Walk(mountPoint).entry(folder, *dir, name.c_str());
}

bool canRemoveWhole(int folder, int entry, const common::MountProbe& mountPoint)
{
    const std::optional<struct statx> dir = holderOfRemovals(folder);
    return dir && Walk(mountPoint).opened(*dir, entry);
}

} // namespace Fncts
