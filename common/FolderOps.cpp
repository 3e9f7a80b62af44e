#include "FolderOps.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FileDescriptor.h"
#include "SaveFile.h"

#include "Fncts/Flags.h"
#include "Fncts/RemovalCheck.h"
#include "Fncts/Remove.h"
#include "ReadFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

namespace fs = std::filesystem;

// The entries of a copy-then-swap work folder.
const QLatin1String kWorkCopy("copy");
const QLatin1String kWorkName("name");
const QLatin1String kWorkOld("old");

// The largest "name" record of a work folder.
constexpr qint64 kMaxWorkRecordBytes = 4096;

// The name a work folder's record holds: a regular file itself (a link is
// never read through) of the effective user's, of at most 4096 bytes, valid
// UTF-8 as it stands (nothing replaced, no mark dropped) and naming one
// entry. Nothing otherwise.
std::optional<QString> readWorkRecord(const QString& path)
{
    QByteArray bytes;
    if (readRegularFile(path, kMaxWorkRecordBytes, bytes, FileLinks::Refuse, FileOwner::EffectiveUser)
        != ReadStatus::Ok)
        return std::nullopt;
    if (!bytes.isValidUtf8())
        return std::nullopt;
    const QString name = QString::fromUtf8(bytes);
    if (name.toUtf8() != bytes || !isOneEntryName(name))
        return std::nullopt;
    return name;
}

// A work folder as the cleaning finds it.
struct SwapWork
{
    // Unrecorded: empty, or holding only its record being written (a staged
    // file), as a kill while the work folder was made leaves it.
    enum class State { NotOurs, Unrecorded, Recorded };
    State state = State::NotOurs;
    QString name; // the recorded name
    QString staged; // Unrecorded: the staged record, if any
    bool copy = false;
    bool old = false;
};

// A work folder is ours when it is the effective user's (its owner read
// from the descriptor it is listed through), and is empty or holds only a
// staged file of the user's (killed while it was made), or holds a valid
// "name" record and, besides it, only "copy" (a folder itself) and "old"
// (any entry): the shapes our writes give it. Anything else is a user's, or
// another user's, and is left whole.
SwapWork readSwapWork(const QString& work)
{
    const FileDescriptor folder(::open(fsPath(work).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!isOwnEntry(folder.get()))
        return {};
    const std::optional<QStringList> names = listNamesOf(folder.get());
    if (!names)
        return {};
    SwapWork found;
    const EntryFolder dir(work);
    if (names->isEmpty()
        || (names->size() == 1 && isStagingName(names->first())
            && ownEntryKind(folder.get(), fsPath(names->first())) == EntryKind::File)) {
        found.state = SwapWork::State::Unrecorded;
        if (!names->isEmpty())
            found.staged = dir.filePath(names->first());
        return found;
    }
    bool recorded = false;
    for (const QString& name : *names) {
        if (name == kWorkName)
            recorded = true;
        else if (name == kWorkCopy && entryKind(dir.filePath(name)) == EntryKind::Folder)
            found.copy = true;
        else if (name == kWorkOld)
            found.old = true;
        else
            return {};
    }
    if (!recorded)
        return {};
    const std::optional<QString> name = readWorkRecord(dir.filePath(kWorkName));
    if (!name)
        return {};
    found.name = *name;
    found.state = SwapWork::State::Recorded;
    return found;
}

// Puts a regular file's content, or a folder's names, on disk. A link is a
// name of its folder, and is never followed.
bool syncEntry(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !(fs::is_regular_file(status) || fs::is_directory(status)))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync (EINVAL) keeps no more to sync.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// The real mode step of a copy, on the copy's own descriptor.
bool setMode(int copy, mode_t mode)
{
    return ::fchmod(copy, mode) == 0;
}

// The real time step of a copy, on its own descriptor: the modification
// time, the access time left as it is.
bool setModified(int copy, const timespec& modified)
{
    const timespec times[2] { { 0, UTIME_OMIT }, modified };
    return ::futimens(copy, times) == 0;
}

// Adds bits to the mode of the folder name of the folder parent (an open
// descriptor) when it lacks one of them; its former mode when it was
// changed. A link or anything else is left alone, and the change is made
// through parent, the entry not followed: a link put in place of the folder
// after the look is refused (fchmodat gives EOPNOTSUPP), its target kept as
// it is. looked, when given, runs between the look and the change.
std::optional<mode_t> addFolderBits(int parent, const fs::path& name, mode_t bits,
                                    const std::function<void()>& looked = {})
{
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)
        || (info.st_mode & bits) == bits)
        return std::nullopt;
    if (looked)
        looked();
    const mode_t former = info.st_mode & 07777;
    if (::fchmodat(parent, name.c_str(), former | bits, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return former;
}

// openUpFolders for the entry name of the folder parent (an open
// descriptor), whose path is path.
void openUpAt(int parent, const fs::path& name, const fs::path& path,
              const std::function<void(const fs::path&)>& looked)
{
    // What another mount holds is not the tree's: its modes stay as they are.
    if (isMountPoint(parent, name))
        return;
    addFolderBits(parent, name, S_IRWXU, looked ? std::function<void()>([&] { looked(path); }) : nullptr);
    const FileDescriptor folder(openFolderAt(parent, name, true));
    if (folder.get() < 0)
        return;
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder.get());
    if (names) {
        for (const fs::path& entry : *names)
            openUpAt(folder.get(), entry, path / entry, looked);
    }
}

// Removes a work folder of ours: its copy and moved-aside entry first (links
// removed, never followed), the record last, so that a removal cut short
// leaves a work folder the next cleaning still knows for ours. Each is
// reached through the work folder's descriptor. False when anything of it
// is left.
bool removeWork(const QString& work, const FolderSwapOps& ops)
{
    const fs::path path = withName(fsPath(work));
    const FileDescriptor parent(openFolderPath(path.parent_path()));
    if (parent.get() < 0)
        return false;
    const FileDescriptor folder(openFolderAt(parent.get(), path.filename(), true));
    if (folder.get() < 0)
        return false;
    for (const QLatin1String entry : {kWorkCopy, kWorkOld}) {
        const fs::path name = fsPath(entry);
        struct stat info {};
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        openUpAt(folder.get(), name, path / name, {});
        if (Fncts::RemoveEntryAt(folder.get(), name, false, ops.deleteEntry, ops.mountPoint))
            return false;
    }
    const fs::path record = fsPath(kWorkName);
    struct stat info {};
    if (::fstatat(folder.get(), record.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && !ops.deleteEntry(folder.get(), record))
        return false;
    return ops.deleteEntry(parent.get(), path.filename());
}

// The real operation for each member that ops leaves empty.
FolderSwapOps completed(FolderSwapOps ops)
{
    if (!ops.sync)
        ops.sync = syncEntry;
    if (!ops.rename)
        ops.rename = renameEntry;
    if (!ops.deleteEntry)
        ops.deleteEntry = Fncts::plainDeleteEntry;
    if (!ops.mountPoint)
        ops.mountPoint = isMountPoint;
    if (!ops.setFileMode)
        ops.setFileMode = setMode;
    if (!ops.setFolderMode)
        ops.setFolderMode = setMode;
    if (!ops.setTime)
        ops.setTime = setModified;
    return ops;
}

// The recorded names of the work folders of folder that are ours, work
// itself left out: a card game moved aside there may come back under one.
QStringList namesRecordedBeside(const QString& folder, const QString& work)
{
    QStringList recorded;
    const std::optional<QStringList> names = plainListFolder(folder);
    if (!names)
        return recorded;
    const EntryFolder dir(folder);
    for (const QString& name : *names) {
        const QString path = dir.filePath(name);
        if (!isSwapWorkName(name) || path == work || entryKind(path) != EntryKind::Folder)
            continue;
        const SwapWork other = readSwapWork(path);
        if (other.state == SwapWork::State::Recorded)
            recorded << other.name;
    }
    return recorded;
}

// The name under which a card game moved aside comes back beside the one
// that took its recorded name: the first numberedGameName of it, from 2 on,
// that no entry of folder bears, that no other work folder of folder
// records, and that is not reserved beside folder. Empty when none is found.
QString freeNameBeside(const QString& folder, const QString& work, const QString& recorded)
{
    const QStringList others = namesRecordedBeside(folder, work);
    const EntryFolder dir(folder);
    for (int number = 2; number < 10000; ++number) {
        const QString name = numberedGameName(recorded, number);
        if (!others.contains(name) && !entryExists(dir.filePath(name)) && !isReservedBesideRoot(folder, name))
            return name;
    }
    return {};
}

} // namespace

// The copy never takes the name, and "old" is removed only where the name
// holds what the swap put there or what was there before it: see
// cleanLeftovers for the rule.
void undoKilledSwap(const QString& folder, const QString& work, const FolderSwapOps& ops)
{
    const SwapWork found = readSwapWork(work);
    switch (found.state) {
    case SwapWork::State::NotOurs:
        return;
    case SwapWork::State::Unrecorded:
        if (found.staged.isEmpty() || QFile::remove(found.staged))
            ::rmdir(QFile::encodeName(work).constData());
        return;
    case SwapWork::State::Recorded:
        break;
    }
    const FolderSwapOps steps = completed(ops);
    const QString old = QDir(work).filePath(kWorkOld);
    const EntryFolder dir(folder);
    const QString target = dir.filePath(found.name);
    const bool taken = entryExists(target);
    if (taken && found.copy && found.old) {
        // A swap that failed after another entry took the name: "old" comes
        // back beside it under a free name, and is on disk there before
        // "copy" goes. In between, the work folder holds "copy" without
        // "old", which reads as a copy killed before it took the name and is
        // removed; it never holds "old" without "copy" while the name is
        // taken, which would read as a finished swap and remove "old".
        const QString free = freeNameBeside(folder, work, found.name);
        if (free.isEmpty() || !steps.rename(old, dir.filePath(free)) || !steps.sync(fsPath(work))
            || !steps.sync(fsPath(folder)))
            return;
    } else if (found.old && !taken && !steps.rename(old, target)) {
        return;
    }
    removeWork(work, steps);
}

void openUpFolders(const fs::path& folder, const std::function<void(const fs::path&)>& looked)
{
    // Through the parent: a normal user cannot open his own 0000 folder.
    const fs::path path = withName(folder);
    const FileDescriptor parent(openFolderPath(path.parent_path()));
    if (parent.get() >= 0)
        openUpAt(parent.get(), path.filename(), path, looked);
}

void openUpFoldersAt(int parent, const fs::path& name)
{
    openUpAt(parent, name, name, {});
}

namespace {

// Copies the bytes of in from offset to end into out at the same offsets;
// false when one cannot be read (the file shrank) or written.
bool copyRange(int in, int out, off_t offset, off_t end, std::vector<char>& buffer,
               const std::function<void(std::size_t)>& blockRead)
{
    while (offset < end) {
        const std::size_t wanted = std::size_t(std::min<off_t>(off_t(buffer.size()), end - offset));
        const ssize_t got = ::pread(in, buffer.data(), wanted, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (blockRead)
            blockRead(std::size_t(got));
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(out, buffer.data() + done, std::size_t(got - done), offset + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        offset += got;
    }
    return true;
}

// Copies the data of in up to size into out at the same offsets, extent by
// extent (SEEK_DATA, SEEK_HOLE), so that a hole stays one: nothing is
// written there. A file system that reports no holes gives the whole file as
// data. The caller ends out at size, which also makes a trailing hole.
bool copyData(int in, int out, off_t size, const std::function<void(std::size_t)>& blockRead)
{
    std::vector<char> buffer(std::size_t(1) << 16);
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            // ENXIO: no data from at on (the rest is a hole, or the file
            // shrank, which the check at the end finds).
            if (errno == ENXIO)
                return true;
            if (errno != EINVAL)
                return false;
            data = at;
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0)
                return false;
        }
        if (data >= size)
            return true;
        hole = std::min(hole, size);
        if (!copyRange(in, out, data, hole, buffer, blockRead))
            return false;
        at = hole;
    }
    return true;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool plainCopyFile(int from, int to, const fs::path& name, const FinishCopy& finish)
{
    return plainCopyFileTold(from, to, name, finish, {});
}

bool plainCopyFileTold(int from, int to, const fs::path& name, const FinishCopy& finish,
                       const std::function<void(std::size_t bytes)>& blockRead)
{
    // Non-blocking: a FIFO put in place of the file meanwhile never hangs the
    // open, and is refused as not a regular file.
    const FileDescriptor in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat start {};
    if (in.get() < 0 || ::fstat(in.get(), &start) != 0 || !S_ISREG(start.st_mode))
        return false;
    FileDescriptor out(::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (out.get() < 0)
        return false;
    // What the file held when its copy began, and no more: a file that grows
    // meanwhile is never followed.
    if (!copyData(in.get(), out.get(), start.st_size, blockRead) || ::ftruncate(out.get(), start.st_size) != 0)
        return false;
    if (finish)
        finish(out.get(), start);
    // A file written meanwhile gave a copy of no one moment: a read error.
    struct stat end {};
    if (::fstat(in.get(), &end) != 0 || end.st_size != start.st_size || !sameTime(end.st_mtim, start.st_mtim))
        return false;
    // A write error that a network file system reports only now counts.
    return out.close();
}

namespace {

// The umask of the process, as the kernel shows it (read, never set: umask()
// would change it for every thread meanwhile). When it cannot be read, the
// strictest one, so that a copy never gives more than the user's would.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0)
            continue;
        try {
            return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            break;
        }
    }
    return 077;
}

// What a copy needs at each entry.
struct CopyWork
{
    const CopyFile& copyFile;
    const ListFolder& listFolder;
    FolderSwapOps ops; // completed
    mode_t umask;
};

// The permission bits of a copy of an entry of mode source: the source's
// less the umask, its owner's read and write (and search for a folder)
// always, no set-user-ID, set-group-ID or sticky bit.
mode_t copyMode(mode_t source, mode_t umask, bool folder)
{
    return (source & 0777 & ~umask) | (folder ? S_IRWXU : S_IRUSR | S_IWUSR);
}

// Gives the copied folder, open as the descriptor folder, the mode that the
// rule gives the copy of a folder of mode source, where the mode it was made
// with differs (a default ACL, or a folder made by the caller): only there
// does the kernel decide about the set-group-ID bit that the folder took
// from its parent, which it drops for a user outside the folder's group. A
// refused mode (a disk that keeps none) is not a failure of the copy.
void giveFolderMode(int folder, mode_t source, const CopyWork& work)
{
    const mode_t mode = copyMode(source, work.umask, true);
    struct stat made {};
    if (::fstat(folder, &made) != 0 || (made.st_mode & 07777 & ~S_ISGID) != mode)
        work.ops.setFolderMode(folder, mode | (made.st_mode & S_ISGID));
}

// The copy's folder path opened as itself (a link refused), to give it its
// mode and time through its own descriptor.
int openCopyFolder(const fs::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The text of the link name of the folder folder; nothing when it cannot be read.
std::optional<std::string> readLinkAt(int folder, const fs::path& name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (got < 0)
            return std::nullopt;
        if (std::size_t(got) < target.size()) {
            target.resize(std::size_t(got));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

bool copyTree(int from, const fs::path& fromPath, int to, const CopyWork& work);

// Copies the folder source (open, of mode and time info, at fromPath) into
// the copy folder, open, made with the rule's mode at once (the umask
// already taken off, so the kernel gives that mode and the parent's
// set-group-ID bit together), and then gives it its time.
bool fillFolder(int source, const fs::path& fromPath, const struct stat& info, int copy, const CopyWork& work)
{
    giveFolderMode(copy, info.st_mode, work);
    if (!copyTree(source, fromPath, copy, work))
        return false;
    // Refused by a disk that keeps no time: the content is the copy.
    work.ops.setTime(copy, info.st_mtim);
    return true;
}

// Makes name in the folder to, a copy of the folder name of the folder from
// (at fromPath), each opened through the one that holds it.
bool copyFolder(int from, const fs::path& fromPath, int to, const fs::path& name, const CopyWork& work)
{
    const FileDescriptor source(openFolderAt(from, name, false));
    struct stat info {};
    if (source.get() < 0 || ::fstat(source.get(), &info) != 0)
        return false;
    if (::mkdirat(to, name.c_str(), copyMode(info.st_mode, work.umask, true)) != 0)
        return false;
    const FileDescriptor copy(openFolderAt(to, name, false));
    return copy.get() >= 0 && fillFolder(source.get(), fromPath, info, copy.get(), work);
}

// copyFolderContent on the names as the file system gives them, from the
// open folder from (at fromPath) into the open folder to.
bool copyTree(int from, const fs::path& fromPath, int to, const CopyWork& work)
{
    const std::optional<std::vector<fs::path>> names = work.listFolder(from, fromPath);
    if (!names)
        return false;
    for (const fs::path& name : *names) {
        // Never carried into a copy: the next cleaning of the folder removes them.
        if (isLeftoverName(nameText(name)))
            continue;
        // What the entry is.
        struct stat info {};
        if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(info.st_mode)) {
            const std::optional<std::string> link = readLinkAt(from, name);
            if (!link || ::symlinkat(link->c_str(), to, name.c_str()) != 0)
                return false;
        } else if (S_ISDIR(info.st_mode)) {
            if (!copyFolder(from, fromPath / name, to, name, work))
                return false;
        } else if (S_ISREG(info.st_mode)) {
            // The mode and time of the file as its copy opened it. Refused by
            // a disk that keeps no mode or time: the bytes are the copy.
            const FinishCopy finish = [&work](int copy, const struct stat& start) {
                work.ops.setFileMode(copy, copyMode(start.st_mode, work.umask, false));
                work.ops.setTime(copy, start.st_mtim);
            };
            if (!work.copyFile(from, to, name, finish))
                return false;
        } else {
            // A FIFO, device or socket: reading it could block for ever.
            return false;
        }
    }
    return true;
}

} // namespace

namespace {

// copyFolderContent, into the folder to made here (made: false) or there
// already (made: true).
bool copyFolderInto(const QString& from, const QString& to, bool made, const CopyFile& copyFile,
                    const ListFolder& listFolder, const FolderSwapOps& ops)
{
    const fs::path source = fsPath(from);
    const fs::path target = fsPath(to);
    const FileDescriptor sourceFolder(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (sourceFolder.get() < 0 || ::fstat(sourceFolder.get(), &info) != 0)
        return false;
    const CopyWork work { copyFile, listFolder, completed(ops), currentUmask() };
    if (!made && ::mkdir(target.c_str(), copyMode(info.st_mode, work.umask, true)) != 0)
        return false;
    const FileDescriptor folder(openCopyFolder(target));
    return folder.get() >= 0 && fillFolder(sourceFolder.get(), source, info, folder.get(), work);
}

} // namespace

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile, const ListFolder& listFolder,
                       const FolderSwapOps& ops)
{
    return copyFolderInto(from, to, true, copyFile, listFolder, ops);
}

bool sameOrNested(const QString& a, const QString& b)
{
    const auto inside = [](const QString& inner, const QString& outer) {
        return inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
    };
    return a == b || inside(a, b) || inside(b, a);
}

QString canonicalFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    return info.isDir() ? info.canonicalFilePath() : QString();
}

bool renameEntry(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: test the target just before.
    if (entryExists(to))
        return false;
    std::error_code error;
    fs::rename(fsPath(from), fsPath(to), error);
    return !error;
}

namespace {

// Puts a finished copy on disk before it takes its name: each regular file,
// each folder once what it holds is, the folder itself last (a link is a name
// of its folder). False at the first failure.
bool syncTree(const fs::path& folder, const FolderSwapOps& ops)
{
    const std::optional<std::vector<fs::path>> names = plainListEntries(folder);
    if (!names)
        return false;
    for (const fs::path& name : *names) {
        const fs::path path = folder / name;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (error)
            return false;
        if (fs::is_directory(status) ? !syncTree(path, ops) : fs::is_regular_file(status) && !ops.sync(path))
            return false;
    }
    return ops.sync(folder);
}

// Makes a fresh work folder in parent and records name in it before anything
// else, so that every work folder of ours names what it is for; empty on
// failure (nothing is then left). The record is written whole under a staged
// name inside, synced, then renamed: a kill at any point leaves a work
// folder that is empty, holds only the staged record, or holds the whole
// record, each of which the cleaning knows for ours. The record's folder is
// synced through folderOps.
QString makeWorkFolder(const QString& parent, const QString& name, const FolderSwapOps& folderOps)
{
    QString work;
    // A name another writer takes meanwhile fails mkdir: take the next one.
    for (int attempt = 0; attempt < 100 && work.isEmpty(); ++attempt) {
        const QString path = freeHiddenPath(parent, kSwapWorkTag);
        if (QDir().mkdir(path))
            work = path;
        else if (!entryExists(path))
            return {};
    }
    if (work.isEmpty())
        return {};
    const SwapOps& ops = defaultSwapOps();
    const QString staged = freeStagingPath(work);
    if (!ops.writeNew(staged, QFile::encodeName(name)) || !renameEntry(staged, QDir(work).filePath(kWorkName))
        || !folderOps.sync(fsPath(work))) {
        if (entryKind(staged) == EntryKind::File)
            QFile::remove(staged);
        removeWork(work, folderOps);
        return {};
    }
    return work;
}

} // namespace

SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace, const ListFolder& listFolder,
                        const FolderSwapOps& givenOps)
{
    const FolderSwapOps ops = completed(givenOps);
    cleanLeftovers(parent, CleanScope::GamesFolder);
    const FolderLock lock(parent, FolderLock::Kind::Shared);
    const QString destination = EntryFolder(parent).filePath(name);
    // An old entry that this user could not wholly remove is kept whole, and
    // nothing is made or copied in vain: a games folder that keeps what is
    // made in it (append-only) keeps no work folder either.
    if (replace && entryExists(destination) && !Fncts::canRemoveWhole(fsPath(destination), ops.mountPoint))
        return SwapResult::CannotMoveAside;
    const QString work = makeWorkFolder(parent, name, ops);
    if (work.isEmpty())
        return SwapResult::CopyFailed;
    const QDir dir(work);
    const QString copy = dir.filePath(kWorkCopy);
    const QString old = dir.filePath(kWorkOld);
    // Removes only what this call made.
    const auto dropWork = [&work, &ops] { removeWork(work, ops); };
    // The copy whole on disk before it takes the name: a power cut after the
    // swap never leaves empty files in place of the old entry.
    if (!copyFolderInto(source, copy, false, copyFile, listFolder, ops) || !syncTree(fsPath(copy), ops)) {
        dropWork();
        return SwapResult::CopyFailed;
    }
    bool replacing = false;
    if (replace && entryExists(destination)) {
        // A folder its owner may not write to cannot be moved to another
        // folder: it gets that right first, and its mode back when it stays,
        // both through parent (never given to a link put there meanwhile).
        const FileDescriptor parentFolder(openFolderPath(fsPath(parent)));
        const fs::path entry = fsPath(destination).filename();
        const std::optional<mode_t> locked
            = parentFolder.get() >= 0 ? addFolderBits(parentFolder.get(), entry, S_IWUSR) : std::nullopt;
        if (!ops.rename(destination, old)) {
            if (locked)
                ::fchmodat(parentFolder.get(), entry.c_str(), *locked, AT_SYMLINK_NOFOLLOW);
            dropWork();
            return SwapResult::CannotMoveAside;
        }
        replacing = true;
    }
    if (!ops.rename(copy, destination)) {
        // When the old entry cannot be put back, the work folder is kept
        // whole, the copy with it, so that it never reads as a finished
        // swap: the next cleaning puts the old entry back under its name,
        // or, when another entry took the name meanwhile, beside it under a
        // free name made from it (numberedGameName), and removes the copy.
        if (!replacing || ops.rename(old, destination))
            dropWork();
        return SwapResult::SwapFailed;
    }
    // The new name on disk before the old entry goes. When it cannot be put
    // there, the work folder (the name taken, "old" kept) is left for the
    // next cleaning of parent, which removes it.
    if (!ops.sync(fsPath(parent)))
        return SwapResult::Done;
    // When only the record or the work folder itself is left, the old entry
    // is gone and the replacement done: the next cleaning removes the rest.
    if (removeWork(work, ops) || !replacing || !entryExists(old))
        return SwapResult::Done;
    // What is left of an old entry that could not be wholly removed goes
    // back under its name and the copy goes, each step on disk before the
    // next, so that a kill between them leaves a shape the cleaning undoes
    // alike: the copy back in the work folder first (the name free, "name",
    // "copy" and "old" there: the cleaning puts "old" back), then "old" back
    // under the name ("name" and "copy" left: the cleaning removes them),
    // then the work folder removed. A step that fails leaves the rest to the
    // next cleaning.
    if (ops.rename(destination, copy) && ops.sync(fsPath(work)) && ops.sync(fsPath(parent))
        && ops.rename(old, destination) && ops.sync(fsPath(parent)) && ops.sync(fsPath(work)))
        dropWork();
    return SwapResult::OldKept;
}

FolderBuild::FolderBuild(const QString& parent, const QString& name, const FolderSwapOps& ops)
    : m_ops(completed(ops))
    , m_parent(parent)
    , m_name(name)
{
    cleanLeftovers(parent, CleanScope::GamesFolder);
    m_lock = std::make_unique<FolderLock>(parent, FolderLock::Kind::Shared);
    m_work = makeWorkFolder(parent, name, m_ops);
    if (!m_work.isEmpty() && !QDir().mkdir(QDir(m_work).filePath(kWorkCopy))) {
        removeWork(m_work, m_ops);
        m_work.clear();
    }
}

FolderBuild::~FolderBuild()
{
    if (!m_work.isEmpty())
        removeWork(m_work, m_ops);
}

QString FolderBuild::path() const
{
    return m_work.isEmpty() ? QString() : QDir(m_work).filePath(kWorkCopy);
}

FolderBuild::Placed FolderBuild::place()
{
    if (m_work.isEmpty())
        return Placed::Failed;
    const QString destination = EntryFolder(m_parent).filePath(m_name);
    if (entryExists(destination))
        return Placed::NameTaken;
    // The built folder's names on disk before it takes its name; its files
    // and their folders were synced by their writer.
    if (!m_ops.sync(fsPath(path())))
        return Placed::Failed;
    if (!m_ops.rename(path(), destination))
        return entryExists(destination) ? Placed::NameTaken : Placed::Failed;
    // Placed: a power cut that loses the new name leaves the work folder with
    // the name free, which the next cleaning removes.
    m_ops.sync(fsPath(m_parent));
    removeWork(m_work, m_ops);
    m_work.clear();
    return Placed::Done;
}

bool runOffMainThread(const std::function<bool()>& work)
{
    const bool savedDrapMenu = Fncts::DrapMenu;
    Fncts::DrapMenu = false;
    bool result = false;
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    Fncts::DrapMenu = savedDrapMenu;
    return result;
}

} // namespace common
