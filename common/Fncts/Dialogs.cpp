/*
 * Runs the file, folder and colour dialogs through platform::dialogs(), each under a DialogGuard
 * that lasts until the function returns. The file and folder dialogs share runFileDialog, which
 * gets the opening folder from DialogStartFolder and makes the answer an absolute item, or the
 * empty item when there is none.
 */
#include "Fncts/Dialogs.h"

#include "Fncts/DialogGuard.h"
#include "platform/DialogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Fncts {

namespace {

QFileInfo runFileDialog(platform::FileDialogKind kind, const QFileInfo& startItem, const QString& title,
                        const QString& filter, QWidget* parent)
{
    const DialogGuard guard;
    platform::FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.startFolder = DialogStartFolder(startItem);
    request.filter = filter;
    const std::optional<QString> chosen = platform::dialogs().fileDialog(request, parent);
    // No answer and an empty answer both count as cancelled; an empty path made absolute would no
    // longer read as none.
    if (!chosen || chosen->isEmpty())
        return QFileInfo();
    // As chosen: made absolute, a link left as the link.
    return QFileInfo(QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath()));
}

} // namespace

QString DialogStartFolder(const QFileInfo& startItem)
{
    if (!startItem.filePath().isEmpty()) {
        if (DossPasPack_f(startItem))
            return startItem.absoluteFilePath();
        // Cleaning drops a trailing "/" first: the parent of "/home/ana/x/" would otherwise come
        // out as "/home/ana/x" instead of "/home/ana".
        const QString path = QDir::cleanPath(startItem.absoluteFilePath());
        const QString parent = QFileInfo(path).absolutePath();
        if (path != QDir::rootPath() && !parent.isEmpty())
            return parent;
    }
    // Qt may name a documents folder that does not exist, hence the isDir test before it is used.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QCoreApplication::applicationDirPath();
}

QFileInfo MyDialogLoad(const QFileInfo& startItem, const QString& title, const QString& filter, QWidget* parent)
{
    return runFileDialog(platform::FileDialogKind::OpenFile, startItem, title, filter, parent);
}

QFileInfo MyDialogFolder(const QFileInfo& startItem, const QString& title, QWidget* parent)
{
    return runFileDialog(platform::FileDialogKind::SelectFolder, startItem, title, QString(), parent);
}

std::optional<QColor> MyDialogColour(const QColor& start, const QString& prompt, QWidget* parent)
{
    const DialogGuard guard;
    return platform::dialogs().chooseColour(start, prompt, parent);
}

bool IsPackage_f(const QFileInfo&)
{
    return false;
}

bool DossPasPack_f(const QFileInfo& item)
{
    // isDir follows links, so a link to a folder has to be ruled out separately.
    return item.isDir() && !item.isSymLink() && !IsPackage_f(item);
}

} // namespace Fncts
