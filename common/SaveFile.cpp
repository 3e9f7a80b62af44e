#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

namespace fs = std::filesystem;

fs::path toFs(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

bool writeNewFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(content) != content.size())
        return false;
    // On disk before the rename makes it the card: a crash then leaves the old
    // file or the new one, not an empty one.
    return ::fdatasync(file.handle()) == 0;
}

bool renameOverEntry(const QString& from, const QString& to)
{
    std::error_code ec;
    fs::rename(toFs(from), toFs(to), ec);
    return !ec;
}

// True when both names lead to one file: on a folder that ignores letter
// case "x-1.TXT" is the "x-1.txt" just written, which must not be removed.
bool sameEntry(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::lstat(QFile::encodeName(a).constData(), &sa) != 0 || ::lstat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool removeOneFile(const QString& path)
{
    if (isFolderEntry(path))
        return false;
    std::error_code ec;
    return fs::remove(toFs(path), ec) && !ec;
}

} // namespace

bool saveFileAtomically(const QString& path, const QByteArray& content)
{
    // A link to a file is written through: the file it leads to is replaced.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.isFile())
        target = info.canonicalFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    cleanLeftovers(folder, CleanScope::SavedFiles);
    const FolderLock lock(folder, FolderLock::Kind::Shared);
    const QString temp = freeStagingPath(folder);
    // Unbuffered and synced before the rename (writeNewFile): a short write
    // fails, and a crash leaves the old file or the new one whole.
    if (!writeNewFile(temp, content)) {
        removeOneFile(temp);
        return false;
    }
    if (QFileInfo(target).isFile())
        QFile::setPermissions(temp, QFile::permissions(target));
    if (!renameOverEntry(temp, target)) {
        removeOneFile(temp);
        return false;
    }
    return true;
}

const SwapOps& defaultSwapOps()
{
    static const SwapOps ops{writeNewFile, renameOverEntry, removeOneFile};
    return ops;
}

bool isCommitRecordName(const QString& name)
{
    Q_UNUSED(name); // TODO(commit record)
    return false;
}

QStringList recoverUnfinishedCommits(const QString& folder, const SwapOps& ops)
{
    Q_UNUSED(folder); // TODO(commit record)
    Q_UNUSED(ops);
    return {};
}

bool entryExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    return fs::exists(fs::symlink_status(toFs(path), ec));
}

bool isFolderEntry(const QString& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(toFs(path), ec)) && !ec;
}

FileSwap::FileSwap(SwapOps ops) : m_ops(std::move(ops))
{
    const SwapOps& fallback = defaultSwapOps();
    if (!m_ops.writeNew)
        m_ops.writeNew = fallback.writeNew;
    if (!m_ops.renameOver)
        m_ops.renameOver = fallback.renameOver;
    if (!m_ops.removeFile)
        m_ops.removeFile = fallback.removeFile;
}

FileSwap::~FileSwap()
{
    for (Entry& entry : m_entries)
        dropTemp(entry);
}

int FileSwap::add()
{
    m_entries.push_back({});
    return int(m_entries.size()) - 1;
}

QString FileSwap::temporaryNameFor(const QString& target)
{
    // A fixed short pattern, so that a card of the longest name can be staged.
    return freeStagingPath(QFileInfo(target).absolutePath());
}

void FileSwap::holdFolderOf(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (m_lockedFolders.contains(folder))
        return;
    cleanLeftovers(folder, CleanScope::SavedFiles);
    m_locks.emplace_back(folder, FolderLock::Kind::Shared);
    m_lockedFolders << folder;
}

bool FileSwap::stageContent(int entry, const QString& target, const QByteArray& content)
{
    Entry& e = m_entries.at(size_t(entry));
    dropTemp(e);
    holdFolderOf(target);
    const QString temp = temporaryNameFor(target);
    if (!m_ops.writeNew(temp, content)) {
        if (entryExists(temp) && !isFolderEntry(temp))
            removeOneFile(temp);
        return false;
    }
    e.target = target;
    e.temp = temp;
    return true;
}

bool FileSwap::stageFile(int entry, const QString& target, const QString& source)
{
    Entry& e = m_entries.at(size_t(entry));
    dropTemp(e);
    holdFolderOf(target);
    const QString temp = temporaryNameFor(target);
    if (!m_ops.renameOver(source, temp))
        return false;
    e.target = target;
    e.temp = temp;
    return true;
}

void FileSwap::removeAfter(int entry, const QString& path)
{
    m_entries.at(size_t(entry)).removals << path;
}

QString FileSwap::stagedPath(int entry) const
{
    return m_entries.at(size_t(entry)).temp;
}

std::vector<FileSwap::Status> FileSwap::commit()
{
    std::vector<Status> status(m_entries.size(), Status::Done);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.temp.isEmpty())
            continue;
        if (m_ops.renameOver(e.temp, e.target))
            e.temp.clear();
        else
            status[i] = Status::RenameFailed;
    }
    // The names the renames have just written: no removal of this
    // transaction may take one of them, whichever entry asked for it (a
    // cleared card's old name may be the other card's new one).
    QStringList written;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (status[i] != Status::RenameFailed && !m_entries[i].target.isEmpty())
            written << m_entries[i].target;
    }
    const auto writtenHere = [&written](const QString& path) {
        return std::any_of(written.cbegin(), written.cend(),
                           [&path](const QString& target) { return sameEntry(path, target); });
    };
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (status[i] == Status::RenameFailed) {
            dropTemp(e);
            continue;
        }
        for (const QString& path : std::as_const(e.removals)) {
            if (!entryExists(path) || writtenHere(path))
                continue;
            if (!m_ops.removeFile(path) || entryExists(path))
                status[i] = Status::RemovalFailed;
        }
        e.removals.clear();
    }
    return status;
}

void FileSwap::dropTemp(Entry& entry)
{
    if (!entry.temp.isEmpty() && entryExists(entry.temp) && !isFolderEntry(entry.temp))
        removeOneFile(entry.temp);
    entry.temp.clear();
}

} // namespace common
