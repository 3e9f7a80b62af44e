#include "app/GamesRootProbe.h"

#include "FileDescriptor.h"
#include "FolderEntries.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace bdxcreator {

bool ProbeFolders::itemExists(const QString& path) const
{
    const QFileInfo item(path);
    return item.isSymLink() || item.exists();
}

bool ProbeFolders::makeFolder(const QString& path)
{
    return QDir().mkdir(path);
}

bool ProbeFolders::removeFolder(const QString& path)
{
    // The entry itself, through its folder (a link is refused, never
    // followed), and only when empty: the probe's folder holds nothing, and
    // one that holds something was put at its name by another and is left
    // whole.
    const std::filesystem::path entry = common::withName(common::fsPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    const common::FileDescriptor parent(common::openFolderPath(entry.parent_path()));
    return parent.get() < 0 || ::unlinkat(parent.get(), entry.filename().c_str(), AT_REMOVEDIR) != 0;
}

bool dossierJeuxNonInscriptible(const QString& root, ProbeFolders& folders)
{
    const QDir dossier(root);
    const QString base = QLatin1String(kNomDossierTest);
    QString chemin = dossier.filePath(base);
    if (folders.itemExists(chemin)) {
        bool libre = false;
        for (int n = 0; n <= kDernierNumeroTest && !libre; ++n) {
            chemin = dossier.filePath(base + QString::number(n));
            libre = !folders.itemExists(chemin);
        }
        if (!libre)
            return true;
    }
    // mkdir's own answer is not enough: the folder must be there afterwards.
    folders.makeFolder(chemin);
    if (!folders.itemExists(chemin))
        return true;
    return folders.removeFolder(chemin);
}

bool dossierJeuxNonInscriptible(const QString& root)
{
    ProbeFolders disque;
    return dossierJeuxNonInscriptible(root, disque);
}

} // namespace bdxcreator
