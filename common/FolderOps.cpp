#include "FolderOps.h"

#include "CardGameFormat.h"
#include "Cleaning.h"
#include "SaveFile.h"

#include "Fncts/Flags.h"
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
#include <filesystem>
#include <memory>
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
// never read through), of at most 4096 bytes, valid UTF-8 as it stands
// (nothing replaced, no mark dropped) and naming one entry. Nothing otherwise.
std::optional<QString> readWorkRecord(const QString& path)
{
    QByteArray bytes;
    if (readRegularFile(path, kMaxWorkRecordBytes, bytes, FileLinks::Refuse) != ReadStatus::Ok)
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

// A work folder is ours when it is empty or holds only a staged file (killed
// while it was made), or holds a valid "name" record and, besides it, only
// "copy" (a folder itself) and "old" (any entry): the shapes our writes give
// it. Anything else is a user's, and is left whole.
SwapWork readSwapWork(const QString& work)
{
    const std::optional<QStringList> names = plainListFolder(work);
    if (!names)
        return {};
    SwapWork found;
    const EntryFolder dir(work);
    if (names->isEmpty()
        || (names->size() == 1 && isStagingName(names->first())
            && entryKind(dir.filePath(names->first())) == EntryKind::File)) {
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

// Gives every folder of the tree folder (a folder itself; links never
// followed) its owner's full rights: a copy keeps its source's folder modes,
// and one without them could not be emptied. Used on our own copies only.
void openUpFolders(const fs::path& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IRWXU);
    const std::optional<std::vector<fs::path>> names = plainListEntries(folder);
    if (names) {
        for (const fs::path& name : *names)
            openUpFolders(folder / name);
    }
}

// Removes a work folder of ours: its copy and moved-aside entry first (links
// removed, never followed), the record last, so that a removal cut short
// leaves a work folder the next cleaning still knows for ours. False when
// anything of it is left.
bool removeWork(const QString& work, const Fncts::DeleteEntry& deleteEntry = Fncts::plainDeleteEntry)
{
    const EntryFolder dir(work);
    for (const QLatin1String entry : {kWorkCopy, kWorkOld}) {
        const QString path = dir.filePath(entry);
        if (entry == kWorkCopy)
            openUpFolders(fsPath(path));
        if (entryExists(path) && Fncts::RemoveFileOrFolder(fsPath(path), false, deleteEntry))
            return false;
    }
    const QString record = dir.filePath(kWorkName);
    if (entryExists(record) && !deleteEntry(fsPath(record)))
        return false;
    return deleteEntry(fsPath(work));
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

// The real operation for each member that ops leaves empty.
FolderSwapOps completed(FolderSwapOps ops)
{
    if (!ops.sync)
        ops.sync = syncEntry;
    if (!ops.rename)
        ops.rename = renameEntry;
    if (!ops.deleteEntry)
        ops.deleteEntry = Fncts::plainDeleteEntry;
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
    removeWork(work, steps.deleteEntry);
}

bool plainCopyFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::none, error) && !error;
}

namespace {

// Sets the access and modification times of the copy to to those of from,
// each entry taken as itself (links not followed); false on failure. Called
// once what to holds is written, which would change them again.
bool keepTimes(const fs::path& from, const fs::path& to)
{
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return false;
    const timespec times[2] { info.st_atim, info.st_mtim };
    return ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Sets the mode of the folder to to that of the folder from (a link not
// followed); false on failure.
bool keepFolderMode(const fs::path& from, const fs::path& to)
{
    struct stat info {};
    return ::lstat(from.c_str(), &info) == 0 && ::chmod(to.c_str(), info.st_mode & 07777) == 0;
}

// copyFolderContent on the names as the file system gives them.
bool copyTree(const fs::path& from, const fs::path& to, const CopyFile& copyFile, const ListFolder& listFolder)
{
    const std::optional<std::vector<fs::path>> names = listFolder(from);
    if (!names)
        return false;
    for (const fs::path& name : *names) {
        // Never carried into a copy: the next cleaning of the folder removes them.
        if (isLeftoverName(nameText(name)))
            continue;
        const fs::path entry = from / name;
        const fs::path destination = to / name;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error)
            return false;
        if (fs::is_symlink(status)) {
            const fs::path link = fs::read_symlink(entry, error);
            if (error)
                return false;
            fs::create_symlink(link, destination, error);
            if (error)
                return false;
        } else if (fs::is_directory(status)) {
            // Its mode and times once it holds everything.
            if (!fs::create_directory(destination, error) || error
                || !copyTree(entry, destination, copyFile, listFolder) || !keepFolderMode(entry, destination)
                || !keepTimes(entry, destination))
                return false;
        } else if (fs::is_regular_file(status)) {
            if (!copyFile(entry, destination) || !keepTimes(entry, destination))
                return false;
        } else {
            // A FIFO, device or socket: reading it could block for ever.
            return false;
        }
    }
    return true;
}

} // namespace

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile, const ListFolder& listFolder)
{
    return copyTree(fsPath(from), fsPath(to), copyFile, listFolder) && keepTimes(fsPath(from), fsPath(to));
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
        removeWork(work, folderOps.deleteEntry);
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
    const QString work = makeWorkFolder(parent, name, ops);
    if (work.isEmpty())
        return SwapResult::CopyFailed;
    const QDir dir(work);
    const QString copy = dir.filePath(kWorkCopy);
    const QString old = dir.filePath(kWorkOld);
    // Removes only what this call made.
    const auto dropWork = [&work, &ops] { removeWork(work, ops.deleteEntry); };
    // The copy whole on disk before it takes the name: a power cut after the
    // swap never leaves empty files in place of the old entry.
    if (!QDir().mkdir(copy) || !copyFolderContent(source, copy, copyFile, listFolder) || !syncTree(fsPath(copy), ops)) {
        dropWork();
        return SwapResult::CopyFailed;
    }
    // The copy takes its folder's mode only once it is in place for good:
    // a folder its owner may not write to cannot be moved to another folder.
    // Past the swap, a failure there is not undone.
    const auto swapDone = [&source, &destination] {
        keepFolderMode(fsPath(source), fsPath(destination));
        return SwapResult::Done;
    };
    bool replacing = false;
    if (replace && entryExists(destination)) {
        if (!ops.rename(destination, old)) {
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
        return swapDone();
    // When only the record or the work folder itself is left, the old entry
    // is gone and the replacement done: the next cleaning removes the rest.
    if (removeWork(work, ops.deleteEntry) || !replacing || !entryExists(old))
        return swapDone();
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
        removeWork(m_work, m_ops.deleteEntry);
        m_work.clear();
    }
}

FolderBuild::~FolderBuild()
{
    if (!m_work.isEmpty())
        removeWork(m_work, m_ops.deleteEntry);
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
    removeWork(m_work, m_ops.deleteEntry);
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
