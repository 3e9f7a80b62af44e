/*
 * Looks at, opens, lists, names and locks folder entries for code that must not be misled when the
 * tree changes meanwhile. An entry is reached through its folder's descriptor where possible, and
 * its device and inode pair tells later whether a name still means the same entry. Opens go
 * through one helper that refuses links and, on request, other mounts; listings go through one
 * reader that gives all names or nothing. Temporary names are made and recognised from the same
 * constants. Locks hold a descriptor of their own for as long as the object lives.
 */
#include "FolderEntries.h"

#include "FileDescriptor.h"
#include "platform/Timings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace common {

namespace {

namespace fs = std::filesystem;

// The makers and the recognisers of temporary names both use these, so a change here also stops
// older leftovers from being recognised.
const QLatin1String kStagingPrefix(".bdx-save-");
const QLatin1String kStagingSuffix(".tmp");
const QLatin1String kRecordPrefix(".bdx-commit-");
const QLatin1String kRecordSuffix(".tmp");

bool allOf(QStringView text, bool (*accept)(QChar))
{
    // Empty text is refused, so a bare prefix and suffix with nothing between them is no temporary
    // name.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), accept);
}

bool isDigitOrLowerLetter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

fs::path fsPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// The prefix ends in a slash without doubling one already there: "/a" gives "/a/", and "/" stays
// "/".
EntryFolder::EntryFolder(const QString& folder) : m_prefix(folder.endsWith(u'/') ? folder : folder + u'/')
{
}

QString EntryFolder::filePath(const QString& name) const
{
    return m_prefix + name;
}

bool entryExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    // The link itself is looked at, so a dangling link exists. An error other than absence, such
    // as a folder that may not be searched, gives false here, while entryKind gives Other.
    return fs::exists(fs::symlink_status(fsPath(path), ec));
}

bool isFolderEntry(const QString& path)
{
    return entryKind(path) == EntryKind::Folder;
}

EntryKind entryKind(const QString& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fsPath(path), error);
    switch (status.type()) {
    case fs::file_type::not_found:
        return EntryKind::Missing;
    case fs::file_type::regular:
        return EntryKind::File;
    case fs::file_type::symlink:
        return EntryKind::Link;
    case fs::file_type::directory:
        return EntryKind::Folder;
    // Sockets, FIFOs and devices land here, and so does a status that could not be read: Other
    // does not prove that an entry exists.
    default:
        return EntryKind::Other;
    }
}

FileIdentity identityOf(const struct stat& info)
{
    // An inode number is unique only within its device, so both are compared.
    return FileIdentity { info.st_dev, info.st_ino };
}

std::optional<FileIdentity> entryIdentityAt(int folder, const fs::path& name)
{
    struct stat info {};
    // Nothing is returned for any failure, not just for a missing entry.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return identityOf(info);
}

namespace {

// What fstat tells of the entry open as fd when the effective user owns it.
std::optional<struct stat> ownStat(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())
        return std::nullopt;
    return info;
}

} // namespace

bool isOwnEntry(int fd, FileIdentity* identity)
{
    const std::optional<struct stat> info = ownStat(fd);
    // On failure identity keeps what it held, so the caller must test the result before using it.
    if (info && identity)
        *identity = identityOf(*info);
    return info.has_value();
}

bool onlyOwnerWrites(const struct stat& info)
{
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isOwnRecord(const struct stat& info)
{
    // A link count of 1 means that no second hard link gives the same file another name elsewhere.
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 && onlyOwnerWrites(info);
}

bool isOwnPrivateFolder(int fd, FileIdentity* identity)
{
    const std::optional<struct stat> info = ownStat(fd);
    if (!info || !S_ISDIR(info->st_mode) || !onlyOwnerWrites(*info))
        return false;
    if (identity)
        *identity = identityOf(*info);
    return true;
}

EntryKind ownEntryKind(int folder, const fs::path& name, FileIdentity* identity)
{
    // O_PATH with O_NOFOLLOW opens a link itself, and opens nothing else:
    // no FIFO or device is waited on.
    const FileDescriptor fd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    // Only ENOENT proves absence; any other error gives Other, so that the name is not taken for
    // free.
    if (fd.get() < 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    // Another user's entry is reported as Other whatever its type, and identity is left alone.
    const std::optional<struct stat> info = ownStat(fd.get());
    if (!info)
        return EntryKind::Other;
    if (identity)
        *identity = identityOf(*info);
    if (S_ISREG(info->st_mode))
        return EntryKind::File;
    if (S_ISLNK(info->st_mode))
        return EntryKind::Link;
    if (S_ISDIR(info->st_mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

bool deleteCheckedEntryAt(int folder, const fs::path& name, const FileIdentity& expected,
                          const std::function<bool(int, const fs::path&)>& deleteEntry)
{
    // A name that cannot be looked at gives no identity, which differs from expected, so
    // deleteEntry is not called.
    return entryIdentityAt(folder, name) == expected && deleteEntry(folder, name);
}

QString nameText(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::optional<std::vector<fs::path>> plainListEntries(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::vector<fs::path>> names = listEntriesOf(fd);
    ::close(fd);
    return names;
}

std::optional<std::vector<fs::path>> listFolderEntries(int folder, const fs::path&)
{
    return listEntriesOf(folder);
}

std::optional<std::vector<fs::path>> listEntriesOf(int folder)
{
    // The stream takes a descriptor of its own, which it closes.
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return std::nullopt;
    // Once fdopendir succeeds, closedir closes own; when it fails, own is still ours to close.
    // folder must be open for reading, as an O_PATH descriptor cannot be listed.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(own), ::closedir);
    if (!dir) {
        ::close(own);
        return std::nullopt;
    }
    // A duplicate shares its offset: read from the start.
    ::rewinddir(dir.get());
    std::vector<fs::path> names;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart. A
        // listing broken off midway gives nothing, so that no caller takes part of a folder for
        // the whole.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            return names;
        }
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

namespace {

// The entry name of dirFd (dirFd itself when name is empty), a link itself,
// with what statx tells of its mount; nothing when it cannot be looked at.
std::optional<struct statx> lookAtMount(int dirFd, const char* name)
{
    struct statx info {};
    // An empty name needs AT_EMPTY_PATH to mean dirFd itself. AT_NO_AUTOMOUNT keeps a mere look
    // from mounting something.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name, flags, STATX_TYPE | STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    return info;
}

// Whether entry, as lookAtMount read it, lies on another mount than its
// folder parent.
bool otherMount(const struct statx& parent, const struct statx& entry)
{
    // The mask tells whether the attribute is supported at all; a clear bit without it proves
    // nothing, and the mount ids are compared next. They also catch a mount that the attribute did
    // not report.
    if ((entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    if ((entry.stx_mask & STATX_MNT_ID) && (parent.stx_mask & STATX_MNT_ID))
        return entry.stx_mnt_id != parent.stx_mnt_id;
    // A bind mount of the same file system keeps its device: the last resort.
    return entry.stx_dev_major != parent.stx_dev_major || entry.stx_dev_minor != parent.stx_dev_minor;
}

} // namespace

namespace {

// Opens the entry name of parent with flags, a link never followed (flags
// hold O_NOFOLLOW), and with sameMount never the root of another mount
// (EXDEV), as openFolderAt tells.
int openNoLinkAt(int parent, const fs::path& name, int flags, bool sameMount)
{
    // Fields left unset must be zero, or openat2 refuses the call.
    open_how how {};
    how.flags = std::uint64_t(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | (sameMount ? RESOLVE_NO_XDEV : 0);
    int fd = -1;
    do
        fd = int(::syscall(SYS_openat2, parent, name.c_str(), &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    // Only ENOSYS leads to the fallback; other errors, EXDEV and ELOOP among them, are the
    // caller's answer.
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    // A kernel before openat2: O_NOFOLLOW refuses a link as the last part of
    // the name, the only one a name of one entry has.
    fd = ::openat(parent, name.c_str(), flags);
    if (fd < 0 || !sameMount)
        return fd;
    // Both looks go through descriptors, so they concern what was really opened, whatever the name
    // means by now. When either look fails, the entry counts as another mount's.
    const std::optional<struct statx> folder = lookAtMount(parent, "");
    const std::optional<struct statx> opened = lookAtMount(fd, "");
    if (folder && opened && !otherMount(*folder, *opened))
        return fd;
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EXDEV;
    return -1;
}

} // namespace

int openFolderAt(int parent, const fs::path& name, bool sameMount)
{
    return openNoLinkAt(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, sameMount);
}

int openEntryAt(int parent, const fs::path& name)
{
    // O_PATH needs no read right on the entry and does not wait on a FIFO, but gives no reading
    // either: reopenEntry turns it into a usable descriptor.
    return openNoLinkAt(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, true);
}

namespace {

// The name of the descriptor fd in /proc/self/fd, which names its file
// itself.
std::string selfPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

int reopenEntry(int entry, int flags)
{
    struct stat info {};
    if (::fstat(entry, &info) != 0)
        return -1;
    // Refused here with ELOOP, the error an open with O_NOFOLLOW gives for a link.
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    // Going through the descriptor reaches the same file even if its name has since been moved or
    // reused. The new open checks the rights that flags ask for.
    return ::open(selfPath(entry).c_str(), flags | O_CLOEXEC);
}

bool changeModeOf(int entry, mode_t mode)
{
    struct stat info {};
    if (::fstat(entry, &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    // An O_PATH descriptor takes no fchmod (EBADF): its file is reached
    // through /proc/self/fd, as the C library's fchmodat does.
    if (::fchmod(entry, mode) == 0)
        return true;
    // Links were turned away above, so this chmod reaches the opened entry itself, not a link's
    // target.
    return errno == EBADF && ::chmod(selfPath(entry).c_str(), mode) == 0;
}

int openFolderPath(const fs::path& folder)
{
    // The parent path of a bare relative name is empty and means the current folder. Links within
    // this path are followed, unlike in openEntryAt.
    return ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

fs::path withName(const fs::path& path)
{
    // A trailing slash leaves no file name: "/a/b/" becomes "/a/b". "/" stays "/" and still has
    // none, which callers must handle.
    return path.has_filename() ? path : path.parent_path();
}

bool isMountPoint(int parent, const fs::path& name)
{
    const std::optional<struct statx> entry = lookAtMount(parent, name.c_str());
    // An entry that cannot be looked at is not reported as a mount point, so false does not prove
    // that it exists.
    if (!entry)
        return false;
    if (S_ISLNK(entry->stx_mode))
        return false;
    const std::optional<struct statx> folder = lookAtMount(parent, "");
    // A folder whose mount cannot be told is taken for another's.
    return !folder || otherMount(*folder, *entry);
}

std::optional<QStringList> plainListFolder(const QString& folder)
{
    const FileDescriptor fd(::open(fsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If the open failed, the descriptor is negative and the listing gives nothing.
    return listNamesOf(fd.get());
}

std::optional<QStringList> listNamesOf(int folder)
{
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder);
    if (!names)
        return std::nullopt;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(names->size()));
    for (const fs::path& name : *names)
        texts << nameText(name);
    return texts;
}

bool isOneEntryName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

bool isHiddenName(const QString& name)
{
    return name.startsWith(u'.');
}

bool isReservedBesideRoot(const QString& root, const QString& name)
{
    // Cleaning drops a trailing slash first: for "/a/b/" the parent must be "/a", not "/a/b".
    const QString parent = QFileInfo(QDir::cleanPath(root)).absolutePath();
    return entryExists(EntryFolder(parent).filePath(name));
}

bool isRandomName(const QString& name, QLatin1String prefix, QLatin1String suffix)
{
    // The length test keeps prefix and suffix from overlapping, and the slice below from getting a
    // negative length.
    if (name.size() < prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    return allOf(QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size()),
                 isDigitOrLowerLetter);
}

namespace {

// prefix, a random base-36 number and suffix (isRandomName).
QString randomName(QLatin1String prefix, QLatin1String suffix)
{
    // Base 36 gives digits and lower-case letters, just what isRandomName accepts, and at most 13
    // of them for 64 bits.
    return prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + suffix;
}

} // namespace

QString freeRandomPath(const QString& folder, QLatin1String prefix, QLatin1String suffix)
{
    const QDir dir(folder);
    for (;;) {
        const QString path = dir.filePath(randomName(prefix, suffix));
        // The path is free when looked at but not reserved; the entry may still appear before the
        // caller creates it.
        if (!entryExists(path))
            return path;
    }
}

bool isStagingName(const QString& name)
{
    return isRandomName(name, kStagingPrefix, kStagingSuffix);
}

bool isCommitRecordName(const QString& name)
{
    return isRandomName(name, kRecordPrefix, kRecordSuffix);
}

QString swapWorkName(int n)
{
    // n must not be negative: its minus sign would make isSwapWorkName refuse the name.
    return QStringLiteral(".%1-%2").arg(kSwapWorkTag).arg(n);
}

bool isSwapWorkName(const QString& name)
{
    const QString prefix = QStringLiteral(".%1-").arg(kSwapWorkTag);
    return name.startsWith(prefix) && allOf(QStringView(name).sliced(prefix.size()), isDigit);
}

bool isSoundCopyName(const QString& name)
{
    const auto isLetterOrDigit = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; };
    // Each prefix has 10 characters, which leaves 6 letters or digits; unlike the random names,
    // these may hold capitals.
    return name.size() == 16 && (name.startsWith(u".TampSon1-") || name.startsWith(u".TampSon2-"))
        && allOf(QStringView(name).sliced(10), isLetterOrDigit);
}

bool isLeftoverName(const QString& name)
{
    return isStagingName(name) || isCommitRecordName(name) || isSwapWorkName(name) || isSoundCopyName(name);
}

QString freeStagingPath(const QString& folder)
{
    return freeRandomPath(folder, kStagingPrefix, kStagingSuffix);
}

QString newStagingName()
{
    return randomName(kStagingPrefix, kStagingSuffix);
}

QString freeCommitRecordPath(const QString& folder)
{
    return freeRandomPath(folder, kRecordPrefix, kRecordSuffix);
}

FolderLock::FolderLock(const QString& folder, Kind kind)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    take(kind);
}

// Opening "." anew matters: a flock belongs to the open file description, so a duplicate of folder
// would share its lock with the caller's descriptor. It also allows an O_PATH folder, on which
// flock fails.
FolderLock::FolderLock(int folder, Kind kind)
    : m_fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    take(kind);
}

void FolderLock::take(Kind kind)
{
    if (m_fd < 0)
        return;
    // Never a blocking flock: any user who can read the folder can hold a
    // lock on it. A shared lock is tried again for a bound; an exclusive one
    // is taken only if free at once.
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    // A deadline of 0 has already expired, so an exclusive lock gets one attempt, repeated only
    // after a signal.
    const QDeadlineTimer deadline(kind == Kind::Shared ? platform::timings::kFolderLockWaitMs : 0);
    for (;;) {
        if (::flock(m_fd, operation) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || deadline.hasExpired())
            break;
        QThread::msleep(platform::timings::kFolderLockStepMs);
    }
    ::close(m_fd);
    // -1 marks a lock that was not taken, the same state as a folder that could not be opened.
    m_fd = -1;
}

FolderLock::~FolderLock()
{
    // Closing the descriptor is what releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so that only the new object closes the descriptor and the lock is
// released once.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

} // namespace common
