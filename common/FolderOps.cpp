#include "FolderOps.h"

#include "Fncts/Flags.h"
#include "Fncts/Remove.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <system_error>

namespace common {

namespace {

namespace fs = std::filesystem;

fs::path toFs(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

} // namespace

bool plainCopyFile(const QString& from, const QString& to)
{
    return QFile::copy(from, to);
}

bool copyFolderContent(const QString& from, const QString& to, const CopyFile& copyFile)
{
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const QDir target(to);
    for (const QFileInfo& entry : entries) {
        const QString destination = target.filePath(entry.fileName());
        if (entry.isSymLink()) {
            std::error_code error;
            const fs::path link = fs::read_symlink(toFs(entry.absoluteFilePath()), error);
            if (error)
                return false;
            fs::create_symlink(link, toFs(destination), error);
            if (error)
                return false;
        } else if (entry.isDir()) {
            if (!target.mkdir(entry.fileName()) || !copyFolderContent(entry.absoluteFilePath(), destination, copyFile))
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

SwapResult copyThenSwap(const QString& source, const QString& parent, const QString& name,
                        const CopyFile& copyFile, bool replace)
{
    const QString destination = QDir(parent).filePath(name);
    const QString copy = freeHiddenPath(parent, QStringLiteral("copy"));
    // Removes only what this call made.
    const auto dropCopy = [&copy] { Fncts::RemoveFileOrFolder(QFileInfo(copy), false); };
    if (!QDir().mkdir(copy))
        return SwapResult::CopyFailed;
    if (!copyFolderContent(source, copy, copyFile)) {
        dropCopy();
        return SwapResult::CopyFailed;
    }
    QString replaced;
    if (replace && entryExists(destination)) {
        replaced = freeHiddenPath(parent, QStringLiteral("replaced"));
        if (!renameEntry(destination, replaced)) {
            dropCopy();
            return SwapResult::CannotMoveAside;
        }
    }
    if (!renameEntry(copy, destination)) {
        if (!replaced.isEmpty())
            renameEntry(replaced, destination);
        dropCopy();
        return SwapResult::SwapFailed;
    }
    if (!replaced.isEmpty())
        Fncts::RemoveFileOrFolder(QFileInfo(replaced), false);
    return SwapResult::Done;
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
