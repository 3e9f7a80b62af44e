#include "FolderOps.h"

#include "SaveFile.h"

#include "Fncts/Flags.h"
#include "Fncts/Remove.h"
#include "ReadFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <sys/file.h>
#include <unistd.h>

namespace common {

namespace {

namespace fs = std::filesystem;

fs::path toFs(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

const QLatin1String kStagingPrefix(".bdx-save-");
const QLatin1String kStagingSuffix(".tmp");
const QLatin1String kSwapTag("bdx-swap");
// The entries of a copy-then-swap work folder.
const QLatin1String kWorkCopy("copy");
const QLatin1String kWorkName("name");
const QLatin1String kWorkOld("old");

bool allOf(QStringView text, bool (*accept)(QChar))
{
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

// A copy-then-swap work folder.
bool isSwapWorkName(const QString& name)
{
    const QString prefix = QStringLiteral(".%1-").arg(kSwapTag);
    return name.startsWith(prefix) && allOf(QStringView(name).sliced(prefix.size()), isDigit);
}

// The sound copies of the editor's card save (CardSave).
bool isSoundCopyName(const QString& name)
{
    const auto isLetterOrDigit = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; };
    return name.size() == 16 && (name.startsWith(u".TampSon1-") || name.startsWith(u".TampSon2-"))
        && allOf(QStringView(name).sliced(10), isLetterOrDigit);
}

// What an entry is, the entry itself (a link is a link). An entry that
// cannot be looked at is Other, which no rule takes for ours.
enum class EntryKind { Missing, File, Link, Folder, Other };

EntryKind entryKind(const QString& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(toFs(path), error);
    switch (status.type()) {
    case fs::file_type::not_found:
        return EntryKind::Missing;
    case fs::file_type::regular:
        return EntryKind::File;
    case fs::file_type::symlink:
        return EntryKind::Link;
    case fs::file_type::directory:
        return EntryKind::Folder;
    default:
        return EntryKind::Other;
    }
}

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
    enum class State { NotOurs, Empty, Recorded };
    State state = State::NotOurs;
    QString name; // the recorded name
    bool copy = false;
    bool old = false;
};

// A work folder is ours when it is empty (killed right after it was made) or
// holds a valid "name" record and, besides it, only "copy" (a folder itself)
// and "old" (any entry): the one shape our writes give it. Anything else is
// a user's, and is left whole.
SwapWork readSwapWork(const QString& work)
{
    const std::optional<QStringList> names = plainListFolder(work);
    if (!names)
        return {};
    SwapWork found;
    if (names->isEmpty()) {
        found.state = SwapWork::State::Empty;
        return found;
    }
    const QDir dir(work);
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

// Removes a work folder of ours: its copy and moved-aside entry first (links
// removed, never followed), the record last, so that a removal cut short
// leaves a work folder the next cleaning still knows for ours.
void removeWork(const QString& work)
{
    const QDir dir(work);
    for (const QLatin1String entry : {kWorkCopy, kWorkOld}) {
        const QString path = dir.filePath(entry);
        if (entryExists(path) && Fncts::RemoveFileOrFolder(QFileInfo(path), false))
            return;
    }
    const QString record = dir.filePath(kWorkName);
    if (entryExists(record) && !QFile::remove(record))
        return;
    ::rmdir(QFile::encodeName(work).constData());
}

// Undoes what a killed copy-then-swap or folder build left in work, a work
// folder of folder, when the work folder is ours. A moved-aside entry goes
// back under its recorded name when that name is free; it is removed only
// once the swap is known to have finished (the copy gone, the name taken).
// When the name is taken and the copy is still there, nothing is removed.
void undoSwap(const QString& folder, const QString& work)
{
    const SwapWork found = readSwapWork(work);
    switch (found.state) {
    case SwapWork::State::NotOurs:
        return;
    case SwapWork::State::Empty:
        ::rmdir(QFile::encodeName(work).constData());
        return;
    case SwapWork::State::Recorded:
        break;
    }
    const QString target = QDir(folder).filePath(found.name);
    const bool taken = entryExists(target);
    if (taken && found.copy)
        return;
    if (found.old && !taken && !renameEntry(QDir(work).filePath(kWorkOld), target))
        return;
    removeWork(work);
}

// A folder of sound copies that a killed card save left: one isSoundCopyName
// names, a folder itself, holding at most one regular file and nothing else.
bool isSoundCopyLeftover(const QString& path)
{
    if (entryKind(path) != EntryKind::Folder)
        return false;
    const std::optional<QStringList> names = plainListFolder(path);
    if (!names || names->size() > 1)
        return false;
    return names->isEmpty() || entryKind(QDir(path).filePath(names->first())) == EntryKind::File;
}

} // namespace

bool plainCopyFile(const QString& from, const QString& to)
{
    return QFile::copy(from, to);
}

std::optional<QStringList> plainListFolder(const QString& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return std::nullopt;
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            return names;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
}

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile, const ListFolder& listFolder)
{
    const std::optional<QStringList> names = listFolder(from);
    if (!names)
        return false;
    const QDir source(from);
    const QDir target(to);
    for (const QString& name : *names) {
        // Never carried into a copy: the next cleaning of the folder removes them.
        if (isLeftoverName(name))
            continue;
        const QFileInfo entry(source.filePath(name));
        const QString destination = target.filePath(name);
        if (entry.isSymLink()) {
            std::error_code error;
            const fs::path link = fs::read_symlink(toFs(entry.absoluteFilePath()), error);
            if (error)
                return false;
            fs::create_symlink(link, toFs(destination), error);
            if (error)
                return false;
        } else if (entry.isDir()) {
            if (!target.mkdir(name) || !copyFolderContent(entry.absoluteFilePath(), destination, copyFile, listFolder))
                return false;
        } else if (entry.isFile()) {
            if (!copyFile(entry.absoluteFilePath(), destination))
                return false;
        } else {
            // A FIFO, device or socket: reading it could block for ever.
            return false;
        }
    }
    return true;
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

bool isHiddenName(const QString& name)
{
    return name.startsWith(u'.');
}

QString freeHiddenPath(const QString& folder, const QString& tag)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral(".%1-%2").arg(tag).arg(n));
        if (!entryExists(path))
            return path;
    }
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
    fs::rename(toFs(from), toFs(to), error);
    return !error;
}

namespace {

// Puts a regular file's content, or a folder's names, on disk. A link is a
// name of its folder, and is never followed.
bool syncEntry(const QString& path)
{
    const EntryKind kind = entryKind(path);
    if (kind == EntryKind::Folder)
        return defaultSwapOps().syncFolder(path);
    QFile file(path);
    // A file system that cannot sync (EINVAL) keeps no more to sync.
    return kind == EntryKind::File && file.open(QIODevice::ReadOnly) && (::fsync(file.handle()) == 0 || errno == EINVAL);
}

// The real operation for each member that ops leaves empty.
FolderSwapOps completed(FolderSwapOps ops)
{
    if (!ops.sync)
        ops.sync = syncEntry;
    if (!ops.rename)
        ops.rename = renameEntry;
    return ops;
}

// Puts a finished copy on disk before it takes its name: each regular file,
// each folder once what it holds is, the folder itself last (a link is a name
// of its folder). False at the first failure.
bool syncTree(const QString& folder, const FolderSwapOps& ops)
{
    const std::optional<QStringList> names = plainListFolder(folder);
    if (!names)
        return false;
    const QDir dir(folder);
    for (const QString& name : *names) {
        const QString path = dir.filePath(name);
        const EntryKind kind = entryKind(path);
        if (kind == EntryKind::Folder ? !syncTree(path, ops) : kind == EntryKind::File && !ops.sync(path))
            return false;
    }
    return ops.sync(folder);
}

// Makes a fresh work folder in parent and records name in it before anything
// else, so that every work folder of ours names what it is for; empty on
// failure (nothing is then left).
QString makeWorkFolder(const QString& parent, const QString& name)
{
    QString work;
    // A name another writer takes meanwhile fails mkdir: take the next one.
    for (int attempt = 0; attempt < 100 && work.isEmpty(); ++attempt) {
        const QString path = freeHiddenPath(parent, kSwapTag);
        if (QDir().mkdir(path))
            work = path;
        else if (!entryExists(path))
            return {};
    }
    if (work.isEmpty())
        return {};
    if (!defaultSwapOps().writeNew(QDir(work).filePath(kWorkName), QFile::encodeName(name))) {
        removeWork(work);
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
    const QString destination = QDir(parent).filePath(name);
    const QString work = makeWorkFolder(parent, name);
    if (work.isEmpty())
        return SwapResult::CopyFailed;
    const QDir dir(work);
    const QString copy = dir.filePath(kWorkCopy);
    const QString old = dir.filePath(kWorkOld);
    // Removes only what this call made.
    const auto dropWork = [&work] { removeWork(work); };
    // The copy whole on disk before it takes the name: a power cut after the
    // swap never leaves empty files in place of the old entry.
    if (!QDir().mkdir(copy) || !copyFolderContent(source, copy, copyFile, listFolder) || !syncTree(copy, ops)) {
        dropWork();
        return SwapResult::CopyFailed;
    }
    bool replacing = false;
    if (replace && entryExists(destination)) {
        if (!ops.rename(destination, old)) {
            dropWork();
            return SwapResult::CannotMoveAside;
        }
        replacing = true;
    }
    if (!ops.rename(copy, destination)) {
        // Kept when the old entry cannot be put back: the next cleaning tries again.
        if (!replacing || ops.rename(old, destination))
            dropWork();
        else
            Fncts::RemoveFileOrFolder(QFileInfo(copy), false);
        return SwapResult::SwapFailed;
    }
    // The new name on disk before the old entry goes. When it cannot be put
    // there, the work folder (the name taken, "old" kept) is left for the
    // next cleaning of parent, which removes it.
    if (ops.sync(parent))
        dropWork();
    return SwapResult::Done;
}

FolderBuild::FolderBuild(const QString& parent, const QString& name, const FolderSwapOps& ops)
    : m_ops(completed(ops))
    , m_parent(parent)
    , m_name(name)
{
    cleanLeftovers(parent, CleanScope::GamesFolder);
    m_lock = std::make_unique<FolderLock>(parent, FolderLock::Kind::Shared);
    m_work = makeWorkFolder(parent, name);
    if (!m_work.isEmpty() && !QDir().mkdir(QDir(m_work).filePath(kWorkCopy))) {
        removeWork(m_work);
        m_work.clear();
    }
}

FolderBuild::~FolderBuild()
{
    if (!m_work.isEmpty())
        removeWork(m_work);
}

QString FolderBuild::path() const
{
    return m_work.isEmpty() ? QString() : QDir(m_work).filePath(kWorkCopy);
}

FolderBuild::Placed FolderBuild::place()
{
    if (m_work.isEmpty())
        return Placed::Failed;
    const QString destination = QDir(m_parent).filePath(m_name);
    if (entryExists(destination))
        return Placed::NameTaken;
    // The built folder's names on disk before it takes its name; its files
    // and their folders were synced by their writer.
    if (!m_ops.sync(path()))
        return Placed::Failed;
    if (!m_ops.rename(path(), destination))
        return entryExists(destination) ? Placed::NameTaken : Placed::Failed;
    // Placed: a power cut that loses the new name leaves the work folder with
    // the name free, which the next cleaning removes.
    m_ops.sync(m_parent);
    removeWork(m_work);
    m_work.clear();
    return Placed::Done;
}

bool isOneEntryName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

bool isStagingName(const QString& name)
{
    return isRandomName(name, kStagingPrefix, kStagingSuffix);
}

bool isLeftoverName(const QString& name)
{
    return isStagingName(name) || isCommitRecordName(name) || isSwapWorkName(name) || isSoundCopyName(name);
}

QString freeStagingPath(const QString& folder)
{
    return freeRandomPath(folder, kStagingPrefix, kStagingSuffix);
}

bool isRandomName(const QString& name, QLatin1String prefix, QLatin1String suffix)
{
    if (name.size() < prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    return allOf(QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size()),
                 isDigitOrLowerLetter);
}

QString freeRandomPath(const QString& folder, QLatin1String prefix, QLatin1String suffix)
{
    const QDir dir(folder);
    for (;;) {
        const QString path = dir.filePath(prefix + QString::number(QRandomGenerator::global()->generate64(), 36) + suffix);
        if (!entryExists(path))
            return path;
    }
}

FolderLock::FolderLock(const QString& folder, Kind kind)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        return;
    const int operation = kind == Kind::Shared ? LOCK_SH : LOCK_EX | LOCK_NB;
    int result = 0;
    do
        result = ::flock(m_fd, operation);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

void cleanLeftovers(const QString& folder, CleanScope scope)
{
    const FolderLock lock(folder, FolderLock::Kind::ExclusiveIfFree);
    if (!lock.held())
        return;
    // Unfinished commits first: what one could not finish or undo is kept.
    const QStringList needed = recoverUnfinishedCommits(folder);
    const std::optional<QStringList> names = plainListFolder(folder);
    if (!names)
        return;
    const QDir dir(folder);
    for (const QString& name : *names) {
        if (needed.contains(name))
            continue;
        const QString path = dir.filePath(name);
        if (isStagingName(name)) {
            // A file or a link (removed itself); a folder, FIFO or device is not ours.
            const EntryKind kind = entryKind(path);
            if (kind == EntryKind::File || kind == EntryKind::Link)
                QFile::remove(path);
        } else if (scope == CleanScope::GamesFolder && isSwapWorkName(name)) {
            if (entryKind(path) == EntryKind::Folder)
                undoSwap(folder, path);
        } else if (scope != CleanScope::SavedFiles && isSoundCopyName(name)) {
            if (isSoundCopyLeftover(path))
                Fncts::RemoveFileOrFolder(QFileInfo(path), false);
        }
    }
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
