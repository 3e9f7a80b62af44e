#include "FolderOps.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "FileDescriptor.h"

#include "Fncts/Flags.h"
#include "Fncts/RemovalCheck.h"
#include "Fncts/Remove.h"
#include "ReadFile.h"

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

// The name the record of the work folder open as work holds: a regular
// file itself (a link is never read through) of the effective user's with
// one name, that no one else may write (isOwnRecord), of at most 4096
// bytes, valid UTF-8 as it stands (nothing replaced, no mark dropped) and
// naming one entry. Nothing otherwise.
std::optional<QString> readWorkRecord(int work)
{
    const std::optional<OwnRecord> record = readOwnRecordAt(work, fsPath(kWorkName), kMaxWorkRecordBytes);
    if (!record || !record->bytes.isValidUtf8())
        return std::nullopt;
    const QString name = QString::fromUtf8(record->bytes);
    if (name.toUtf8() != record->bytes || !isOneEntryName(name))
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
    // The work folder, opened once: its owner is read from it, and every
    // look at it and every act on what it holds goes through it.
    FileDescriptor folder { -1 };
    QString name; // the recorded name
    fs::path staged; // Unrecorded: the staged record, if any
    FileIdentity stagedIdentity; // and its identity, as its owner was read
    bool copy = false;
    bool old = false;
};

// A work folder is ours when it is the effective user's and no one else may
// write it (isOwnPrivateFolder: its owner and mode read from the descriptor
// it is listed through), and is empty or holds only a staged file of the
// user's (killed while it was made), or holds a valid "name" record and,
// besides it, only "copy" (a folder itself) and "old" (any entry): the
// shapes our writes give it. Anything else is a user's, or another user's,
// and is left whole. work is the entry name of the folder open as holder,
// opened once through it.
SwapWork readSwapWork(int holder, const fs::path& work)
{
    SwapWork found;
    found.folder = FileDescriptor(openFolderAt(holder, work, true));
    if (!isOwnPrivateFolder(found.folder.get()))
        return found;
    const int folder = found.folder.get();
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder);
    if (!names)
        return found;
    if (names->empty()
        || (names->size() == 1 && isStagingName(nameText(names->front()))
            && ownEntryKind(folder, names->front(), &found.stagedIdentity) == EntryKind::File)) {
        found.state = SwapWork::State::Unrecorded;
        if (!names->empty())
            found.staged = names->front();
        return found;
    }
    bool recorded = false;
    for (const fs::path& name : *names) {
        struct stat info {};
        if (name == fsPath(kWorkName))
            recorded = true;
        else if (name == fsPath(kWorkCopy) && ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                 && S_ISDIR(info.st_mode))
            found.copy = true;
        else if (name == fsPath(kWorkOld))
            found.old = true;
        else
            return found;
    }
    if (!recorded)
        return found;
    const std::optional<QString> name = readWorkRecord(folder);
    if (!name)
        return found;
    found.name = *name;
    found.state = SwapWork::State::Recorded;
    return found;
}

// Whether the entry name of the open folder folder is there (a link itself).
bool existsAt(int folder, const fs::path& name)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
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

void openUpAt(int parent, const fs::path& name, const fs::path& path,
              const std::function<void(const fs::path&)>& looked);

// openUpFolders for every entry of the open folder folder, whose path is
// path.
void openUpHoldings(int folder, const fs::path& path, const std::function<void(const fs::path&)>& looked)
{
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder);
    if (names) {
        for (const fs::path& entry : *names)
            openUpAt(folder, entry, path / entry, looked);
    }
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
    if (folder.get() >= 0)
        openUpHoldings(folder.get(), path, looked);
}

// Removes the work folder work of ours, of the folder open as parent, open
// as workFolder: its copy and moved-aside entry first (links removed, never
// followed), the record last, so that a removal cut short leaves a work
// folder the next cleaning still knows for ours. Each is reached through
// workFolder, and the work folder itself goes only while its name in parent
// still names that folder. False when anything of it is left.
bool removeWork(int parent, const fs::path& work, int workFolder, const FolderSwapOps& ops)
{
    struct stat info {};
    if (::fstat(workFolder, &info) != 0)
        return false;
    for (const QLatin1String entry : {kWorkCopy, kWorkOld}) {
        const fs::path name = fsPath(entry);
        if (!existsAt(workFolder, name))
            continue;
        openUpAt(workFolder, name, work / name, {});
        if (Fncts::RemoveEntryAt(workFolder, name, false, ops.deleteEntry, ops.mountPoint))
            return false;
    }
    const fs::path record = fsPath(kWorkName);
    if (existsAt(workFolder, record) && !ops.deleteEntry(workFolder, record))
        return false;
    return deleteCheckedEntryAt(parent, work, identityOf(info), ops.deleteEntry);
}

// The recorded names of the work folders of the folder open as folder that
// are ours, work itself left out: a card game moved aside there may come
// back under one.
QStringList namesRecordedBeside(int folder, const fs::path& work)
{
    QStringList recorded;
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder);
    if (!names)
        return recorded;
    for (const fs::path& name : *names) {
        if (!isSwapWorkName(nameText(name)) || name == work)
            continue;
        const SwapWork other = readSwapWork(folder, name);
        if (other.state == SwapWork::State::Recorded)
            recorded << other.name;
    }
    return recorded;
}

// The name under which a card game moved aside comes back beside the one
// that took its recorded name: the first numberedGameName of it, from 2 on,
// that no entry of the folder open as holder bears, that no other work
// folder there records, and that is not reserved beside the folder (at the
// path folder). Empty when none is found.
QString freeNameBeside(const QString& folder, int holder, const fs::path& work, const QString& recorded)
{
    const QStringList others = namesRecordedBeside(holder, work);
    for (int number = 2; number < 10000; ++number) {
        const QString name = numberedGameName(recorded, number);
        if (!others.contains(name) && !existsAt(holder, fsPath(name)) && !isReservedBesideRoot(folder, name))
            return name;
    }
    return {};
}

} // namespace

// The real operation for each member that ops leaves empty.
FolderSwapOps completedSwapOps(FolderSwapOps ops)
{
    if (!ops.sync)
        ops.sync = syncEntryAt;
    if (!ops.rename)
        ops.rename = renameEntryAt;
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
    if (!ops.looked)
        ops.looked = [](int, const fs::path&) {};
    return ops;
}

// The copy never takes the name, and "old" is removed only where the name
// holds what the swap put there or what was there before it: see
// cleanLeftovers for the rule.
void undoKilledSwap(const QString& folder, int holder, const fs::path& work, const FolderSwapOps& ops)
{
    const FolderSwapOps steps = completedSwapOps(ops);
    const SwapWork found = readSwapWork(holder, work);
    const int workFolder = found.folder.get();
    switch (found.state) {
    case SwapWork::State::NotOurs:
        return;
    case SwapWork::State::Unrecorded:
        if (found.staged.empty()
            || deleteCheckedEntryAt(workFolder, found.staged, found.stagedIdentity, steps.deleteEntry))
            removeWork(holder, work, workFolder, steps);
        return;
    case SwapWork::State::Recorded:
        break;
    }
    const fs::path old = fsPath(kWorkOld);
    const fs::path target = fsPath(found.name);
    const bool taken = existsAt(holder, target);
    if (taken && found.copy && found.old) {
        // A swap that failed after another entry took the name: "old" comes
        // back beside it under a free name, and is on disk there before
        // "copy" goes. In between, the work folder holds "copy" without
        // "old", which reads as a copy killed before it took the name and is
        // removed; it never holds "old" without "copy" while the name is
        // taken, which would read as a finished swap and remove "old".
        const QString free = freeNameBeside(folder, holder, work, found.name);
        if (free.isEmpty() || !steps.rename(workFolder, old, holder, fsPath(free)) || !steps.sync(workFolder, ".")
            || !steps.sync(holder, "."))
            return;
    } else if (found.old && !taken && !steps.rename(workFolder, old, holder, target)) {
        return;
    }
    removeWork(holder, work, workFolder, steps);
}

void openUpFolders(const fs::path& folder, const std::function<void(const fs::path&)>& looked)
{
    // Through the parent: a normal user cannot open his own 0000 folder.
    const fs::path path = withName(folder);
    const FileDescriptor parent(openFolderPath(path.parent_path()));
    if (parent.get() >= 0)
        openUpAt(parent.get(), path.filename(), path, looked);
}

void openUpFolders(int parent, const fs::path& name)
{
    openUpAt(parent, name, name, {});
}

void openUpFolders(int entry)
{
    struct stat info {};
    if (::fstat(entry, &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        changeModeOf(entry, (info.st_mode & 07777) | S_IRWXU);
    const FileDescriptor folder(reopenEntry(entry, O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0)
        openUpHoldings(folder.get(), {}, {});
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

namespace {

// The copy of the regular file name of the folder open as from into the new
// file copyName of the folder open as to, as plainCopyFileTold makes it; the
// new file is made for its owner alone, or with the source's permission
// bits (less the umask) where sourceMode says.
bool copyRegularFile(int from, const fs::path& name, int to, const fs::path& copyName, bool sourceMode,
                     const FinishCopy& finish, const std::function<void(std::size_t bytes)>& blockRead)
{
    // Non-blocking: a FIFO put in place of the file meanwhile never hangs the
    // open, and is refused as not a regular file.
    const FileDescriptor in(::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat start {};
    if (in.get() < 0 || ::fstat(in.get(), &start) != 0 || !S_ISREG(start.st_mode))
        return false;
    const mode_t made = sourceMode ? start.st_mode & 0777 : S_IRUSR | S_IWUSR;
    FileDescriptor out(::openat(to, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made));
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

} // namespace

bool plainCopyFile(int from, int to, const fs::path& name, const FinishCopy& finish)
{
    return plainCopyFileTold(from, to, name, finish, {});
}

bool plainCopyFileTold(int from, int to, const fs::path& name, const FinishCopy& finish,
                       const std::function<void(std::size_t bytes)>& blockRead)
{
    return copyRegularFile(from, name, to, name, false, finish, blockRead);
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

bool copyEntryBeside(int folder, const fs::path& name, const fs::path& copyName)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(info.st_mode)) {
        const std::optional<std::string> link = readLinkAt(folder, name);
        return link && ::symlinkat(link->c_str(), folder, copyName.c_str()) == 0;
    }
    // Its own mode and time, whatever the umask: the copy stands for the file
    // itself. Refused by a disk that keeps no mode or time: the bytes are the copy.
    bool synced = false;
    const FinishCopy finish = [&synced](int copy, const struct stat& start) {
        ::fchmod(copy, start.st_mode & 0777);
        const timespec times[2] { { 0, UTIME_OMIT }, start.st_mtim };
        ::futimens(copy, times);
        synced = ::fdatasync(copy) == 0;
    };
    return copyRegularFile(folder, name, folder, copyName, true, finish, {}) && synced;
}

namespace {

// copyFolderContent into the folder that openTarget opens: one it makes with
// the mode it is given (the rule's mode for a copy of from), or one already
// there; -1 when it cannot.
bool copyFolderInto(const QString& from, const std::function<int(mode_t mode)>& openTarget, const CopyFile& copyFile,
                    const ListFolder& listFolder, const FolderSwapOps& ops)
{
    const fs::path source = fsPath(from);
    const FileDescriptor sourceFolder(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (sourceFolder.get() < 0 || ::fstat(sourceFolder.get(), &info) != 0)
        return false;
    const CopyWork work { copyFile, listFolder, completedSwapOps(ops), currentUmask() };
    const FileDescriptor folder(openTarget(copyMode(info.st_mode, work.umask, true)));
    return folder.get() >= 0 && fillFolder(sourceFolder.get(), source, info, folder.get(), work);
}

// copyFolderContent into a new folder name of the folder open as into, made
// here with the rule's mode at once.
bool copyIntoNew(const QString& from, int into, const fs::path& name, const CopyFile& copyFile,
                 const ListFolder& listFolder, const FolderSwapOps& ops)
{
    const auto made = [into, &name](mode_t mode) {
        return ::mkdirat(into, name.c_str(), mode) == 0 ? openFolderAt(into, name, false) : -1;
    };
    return copyFolderInto(from, made, copyFile, listFolder, ops);
}

} // namespace

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile, const ListFolder& listFolder,
                       const FolderSwapOps& ops)
{
    return copyFolderInto(from, [&to](mode_t) { return openCopyFolder(fsPath(to)); }, copyFile, listFolder, ops);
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
    return renameEntryAt(AT_FDCWD, fsPath(from), AT_FDCWD, fsPath(to));
}

bool renameEntryAt(int fromFolder, const fs::path& from, int toFolder, const fs::path& to)
{
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: test the target just before.
    if (existsAt(toFolder, to) || errno != ENOENT)
        return false;
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

bool syncEntryAt(int folder, const fs::path& name)
{
    // Without waiting: a FIFO put there is refused, never waited on.
    const FileDescriptor entry(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (entry.get() < 0 || ::fstat(entry.get(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return false;
    // A file system that cannot sync (EINVAL) keeps no more to sync.
    return ::fsync(entry.get()) == 0 || errno == EINVAL;
}

namespace {

// Puts a finished copy, the folder open as folder, on disk before it takes
// its name: each regular file, each folder once what it holds is, the
// folder itself last (a link is a name of its folder). Each sub-folder is
// opened through the one that holds it, so that no path grows with the
// depth. False at the first failure.
bool syncTree(int folder, const FolderSwapOps& ops)
{
    const std::optional<std::vector<fs::path>> names = listEntriesOf(folder);
    if (!names)
        return false;
    for (const fs::path& name : *names) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(info.st_mode)) {
            const FileDescriptor inner(openFolderAt(folder, name, true));
            if (inner.get() < 0 || !syncTree(inner.get(), ops))
                return false;
        } else if (S_ISREG(info.st_mode) && !ops.sync(folder, name)) {
            return false;
        }
    }
    return ops.sync(folder, ".");
}

// Writes bytes whole into the new file name of the folder open as folder,
// synced to disk, the file made for its user alone (0600, whatever the
// umask): a record. False on any failure (a partial file may be left).
bool writeNewRecordAt(int folder, const fs::path& name, const QByteArray& bytes)
{
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.get() < 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(file.get(), bytes.constData() + done, std::size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return ::fdatasync(file.get()) == 0 && file.close();
}

// The most work folders tried in one folder before a copy gives up.
constexpr int kMaxWorkFolders = 100000;

// A work folder made in the folder that a copy works in: its name there and
// its own descriptor.
struct WorkFolder
{
    fs::path name;
    FileDescriptor folder;
};

// Makes a fresh work folder in the folder open as holder and records name
// in it before anything else, so that every work folder of ours names what
// it is for; nothing on failure (nothing is then left). The record is
// written whole under a staged name inside, synced, then renamed: a kill at
// any point leaves a work folder that is empty, holds only the staged
// record, or holds the whole record, each of which the cleaning knows for
// ours. The work folder and its record are made for the user alone (0700,
// 0600, whatever the umask), as the cleaning trusts only a work folder that
// no one else could have written. The record's folder is synced through
// folderOps.
std::optional<WorkFolder> makeWorkFolder(int holder, const QString& name, const FolderSwapOps& folderOps)
{
    fs::path work;
    // A name another writer takes meanwhile fails mkdirat: take the next one.
    for (int n = 1; work.empty(); ++n) {
        const fs::path candidate = fsPath(swapWorkName(n));
        if (::mkdirat(holder, candidate.c_str(), S_IRWXU) == 0)
            work = candidate;
        else if (errno != EEXIST || n >= kMaxWorkFolders)
            return std::nullopt;
    }
    FileDescriptor folder(openFolderAt(holder, work, true));
    if (folder.get() < 0) {
        ::unlinkat(holder, work.c_str(), AT_REMOVEDIR);
        return std::nullopt;
    }
    const fs::path staged = fsPath(newStagingName());
    if (!writeNewRecordAt(folder.get(), staged, QFile::encodeName(name))
        || !renameEntryAt(folder.get(), staged, folder.get(), fsPath(kWorkName)) || !folderOps.sync(folder.get(), ".")) {
        struct stat info {};
        if (::fstatat(folder.get(), staged.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(folder.get(), staged.c_str(), 0);
        removeWork(holder, work, folder.get(), folderOps);
        return std::nullopt;
    }
    return WorkFolder { work, std::move(folder) };
}

} // namespace

SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace, const ListFolder& listFolder,
                        const FolderSwapOps& givenOps)
{
    const FolderSwapOps ops = completedSwapOps(givenOps);
    cleanLeftovers(parent, CleanScope::GamesFolder);
    // The one look up of parent's path: what follows goes through holder.
    const FileDescriptor holder(openFolderPath(fsPath(parent)));
    if (holder.get() < 0)
        return SwapResult::CopyFailed;
    const FolderLock lock(holder.get(), FolderLock::Kind::Shared);
    const fs::path entry = fsPath(name);
    // An old entry that this user could not wholly remove is kept whole, and
    // nothing is made or copied in vain: a games folder that keeps what is
    // made in it (append-only) keeps no work folder either.
    if (replace && existsAt(holder.get(), entry) && !Fncts::canRemoveWhole(holder.get(), entry, ops.mountPoint))
        return SwapResult::CannotMoveAside;
    const std::optional<WorkFolder> work = makeWorkFolder(holder.get(), name, ops);
    if (!work)
        return SwapResult::CopyFailed;
    const int workFolder = work->folder.get();
    const fs::path copy = fsPath(kWorkCopy);
    const fs::path old = fsPath(kWorkOld);
    // Removes only what this call made.
    const auto dropWork = [&] { return removeWork(holder.get(), work->name, workFolder, ops); };
    // The copy whole on disk before it takes the name: a power cut after the
    // swap never leaves empty files in place of the old entry.
    const auto copied = [&] {
        if (!copyIntoNew(source, workFolder, copy, copyFile, listFolder, ops))
            return false;
        const FileDescriptor made(openFolderAt(workFolder, copy, true));
        return made.get() >= 0 && syncTree(made.get(), ops);
    };
    if (!copied()) {
        dropWork();
        return SwapResult::CopyFailed;
    }
    bool replacing = false;
    if (replace && existsAt(holder.get(), entry)) {
        // A folder its owner may not write to cannot be moved to another
        // folder: it gets that right first, and its mode back when it stays,
        // both through holder (never given to a link put there meanwhile).
        const std::optional<mode_t> locked = addFolderBits(holder.get(), entry, S_IWUSR);
        if (!ops.rename(holder.get(), entry, workFolder, old)) {
            if (locked)
                ::fchmodat(holder.get(), entry.c_str(), *locked, AT_SYMLINK_NOFOLLOW);
            dropWork();
            return SwapResult::CannotMoveAside;
        }
        replacing = true;
    }
    if (!ops.rename(workFolder, copy, holder.get(), entry)) {
        // When the old entry cannot be put back, the work folder is kept
        // whole, the copy with it, so that it never reads as a finished
        // swap: the next cleaning puts the old entry back under its name,
        // or, when another entry took the name meanwhile, beside it under a
        // free name made from it (numberedGameName), and removes the copy.
        if (!replacing || ops.rename(workFolder, old, holder.get(), entry))
            dropWork();
        return SwapResult::SwapFailed;
    }
    // The new name on disk before the old entry goes. When it cannot be put
    // there, the work folder (the name taken, "old" kept) is left for the
    // next cleaning of parent, which removes it.
    if (!ops.sync(holder.get(), "."))
        return SwapResult::Done;
    // When only the record or the work folder itself is left, the old entry
    // is gone and the replacement done: the next cleaning removes the rest.
    if (dropWork() || !replacing || !existsAt(workFolder, old))
        return SwapResult::Done;
    // What is left of an old entry that could not be wholly removed goes
    // back under its name and the copy goes, each step on disk before the
    // next, so that a kill between them leaves a shape the cleaning undoes
    // alike: the copy back in the work folder first (the name free, "name",
    // "copy" and "old" there: the cleaning puts "old" back), then "old" back
    // under the name ("name" and "copy" left: the cleaning removes them),
    // then the work folder removed. A step that fails leaves the rest to the
    // next cleaning.
    if (ops.rename(holder.get(), entry, workFolder, copy) && ops.sync(workFolder, ".") && ops.sync(holder.get(), ".")
        && ops.rename(workFolder, old, holder.get(), entry) && ops.sync(holder.get(), ".") && ops.sync(workFolder, "."))
        dropWork();
    return SwapResult::OldKept;
}

FolderBuild::FolderBuild(const QString& parent, const QString& name, const FolderSwapOps& ops)
    : m_ops(completedSwapOps(ops))
    , m_parent(parent)
    , m_name(name)
{
    cleanLeftovers(parent, CleanScope::GamesFolder);
    m_folder = FileDescriptor(openFolderPath(fsPath(parent)));
    if (m_folder.get() < 0)
        return;
    m_lock = std::make_unique<FolderLock>(m_folder.get(), FolderLock::Kind::Shared);
    std::optional<WorkFolder> work = makeWorkFolder(m_folder.get(), name, m_ops);
    if (!work)
        return;
    if (::mkdirat(work->folder.get(), fsPath(kWorkCopy).c_str(), 0777) != 0) {
        removeWork(m_folder.get(), work->name, work->folder.get(), m_ops);
        return;
    }
    m_workName = work->name;
    m_workFolder = std::move(work->folder);
    m_work = EntryFolder(parent).filePath(nameText(m_workName));
}

FolderBuild::~FolderBuild()
{
    if (!m_work.isEmpty())
        removeWork(m_folder.get(), m_workName, m_workFolder.get(), m_ops);
}

QString FolderBuild::path() const
{
    return m_work.isEmpty() ? QString() : EntryFolder(m_work).filePath(kWorkCopy);
}

FolderBuild::Placed FolderBuild::place()
{
    if (m_work.isEmpty())
        return Placed::Failed;
    const fs::path entry = fsPath(m_name);
    const fs::path copy = fsPath(kWorkCopy);
    if (existsAt(m_folder.get(), entry))
        return Placed::NameTaken;
    // The built folder's names on disk before it takes its name; its files
    // and their folders were synced by their writer.
    if (!m_ops.sync(m_workFolder.get(), copy))
        return Placed::Failed;
    if (!m_ops.rename(m_workFolder.get(), copy, m_folder.get(), entry))
        return existsAt(m_folder.get(), entry) ? Placed::NameTaken : Placed::Failed;
    // Placed: a power cut that loses the new name leaves the work folder with
    // the name free, which the next cleaning removes.
    m_ops.sync(m_folder.get(), ".");
    removeWork(m_folder.get(), m_workName, m_workFolder.get(), m_ops);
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
