#include "PrefsFolder.h"

#include "FolderEntries.h"
#include "Fncts/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace common {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool existe(const QString& chemin)
{
    return !chemin.isEmpty() && Fncts::PasNil_Existe_Alias(QFileInfo(chemin), true);
}

// Makes path and its missing parents, each new one with mode 0700, as the
// base-directory rules ask. True when path is a folder afterwards.
bool makeOwnerOnly(const QString& path)
{
    const QString absolu = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolu).isDir())
        return true;
    const QString parent = QFileInfo(absolu).path();
    if (parent == absolu || !makeOwnerOnly(parent))
        return false;
    QDir().mkdir(absolu, kOwnerOnly);
    return QFileInfo(absolu).isDir();
}

// Copies the regular files of source that target does not have; links and
// folders stay behind. The source is left as it is.
void carryOver(const QString& source, const QString& target)
{
    const QFileInfoList fichiers = QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    const EntryFolder cible(target);
    for (const QFileInfo& fichier : fichiers) {
        if (fichier.isSymLink() || !fichier.isFile())
            continue;
        const QString copie = cible.filePath(fichier.fileName());
        if (!QFileInfo::exists(copie))
            QFile::copy(fichier.filePath(), copie);
    }
}

bool holdsPrefs(const QString& folder, const QString& prefsFileName)
{
    const QFileInfo fichier(QDir(folder).filePath(prefsFileName));
    return fichier.isFile() && !fichier.isSymLink();
}

} // namespace

QString makePrefsFolder(const PrefsFolderRule& rule)
{
    const QString beside = QDir(rule.programFolder).filePath(rule.besideName);
    if (rule.configBase.isEmpty() || !makeOwnerOnly(rule.configBase) || !existe(rule.configBase)) {
        if (!QFileInfo::exists(beside))
            QDir().mkpath(beside);
        return beside;
    }
    const QString folder = QDir(rule.configBase).filePath(rule.name);
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder, kOwnerOnly);
    return folder;
}

void carryOverPrefs(const PrefsFolderRule& rule, const QString& folder)
{
    const QString beside = QDir(rule.programFolder).filePath(rule.besideName);
    if (folder != beside && QFileInfo(folder).isDir() && !holdsPrefs(folder, rule.prefsFileName)
        && holdsPrefs(beside, rule.prefsFileName))
        carryOver(beside, folder);
}

} // namespace common
