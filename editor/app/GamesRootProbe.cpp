#include "app/GamesRootProbe.h"

#include "Fncts/Remove.h"

#include <QDir>
#include <QFileInfo>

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
    return Fncts::RemoveFileOrFolder(QFileInfo(path), false);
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
