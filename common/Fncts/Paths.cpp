/*
 * Translates between folder items and the stored "\" texts, and tests items on disk. AbsPath_f
 * writes a stored text and StoredPathToNative checks and converts it back; NativePath_f chains the
 * two, and GetFitemAbsPath adds the test that the parent folder exists. The disk tests start from
 * a newly built item, because a QFileInfo may hold cached state. Refusals come back as an empty
 * text or the none item, so callers must test for these.
 */
#include "Fncts/Paths.h"

#include "CardGameFormat.h"

#include <QDir>
#include <QStringList>

namespace Fncts {

namespace {

const QChar kSep = QLatin1Char('\\');

// A fresh item for path, so that nothing cached by the caller's item is used.
QFileInfo freshItem(const QFileInfo& item)
{
    return QFileInfo(QDir::cleanPath(item.absoluteFilePath()));
}

// Whether the entry itself exists: a broken link exists as a link.
bool existsItself(const QFileInfo& fresh)
{
    return fresh.isSymLink() || fresh.exists();
}

} // namespace

bool IsNone(const QFileInfo& item)
{
    return item.filePath().isEmpty();
}

bool IsPlainComponent(const QString& name)
{
    return common::isCheckedComponent(name);
}

QString StoredPathToNative(const QString& stored, const QString& root)
{
    QString text = stored;
    // Just one separator is dropped: "home\ana\\" keeps an empty last field and is refused below.
    if (text.endsWith(kSep))
        text.chop(1);
    // An empty text would otherwise name root itself. The lone "\" that AbsPath_f gives for "/"
    // with folderSlash ends here too.
    if (text.isEmpty() || root.isEmpty())
        return {};
    const QStringList fields = text.split(kSep);
    // Checked before joining, since cleanPath would resolve a ".." field and could climb out of
    // root.
    for (const QString& field : fields) {
        if (!IsPlainComponent(field))
            return {};
    }
    return QDir::cleanPath(root + QLatin1Char('/') + fields.join(QLatin1Char('/')));
}

QString AbsPath_f(const QFileInfo& item, bool folderSlash)
{
    if (IsNone(item))
        return {};
    const QFileInfo fresh = freshItem(item);
    // "/" has no name: the text starts with the first folder below it.
    const QStringList names = fresh.absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Linux allows "\" in a name, but the stored text could not tell it from a separator: a file
    // "a\b" would read back as b in folder a.
    for (const QString& name : names) {
        if (name.contains(kSep))
            return {};
    }
    QString result = names.join(kSep);
    if (folderSlash && fresh.isDir())
        result += kSep;
    return result;
}

QString NativePath_f(const QFileInfo& item, bool folderSlash)
{
    const QString stored = AbsPath_f(item, folderSlash);
    QString native = StoredPathToNative(stored, QStringLiteral("/"));
    // StoredPathToNative drops the trailing separator, so the folder mark is put back here.
    if (!native.isEmpty() && stored.endsWith(kSep))
        native += QLatin1Char('/');
    return native;
}

QFileInfo GetFitemAbsPath(const QString& path, bool keepAlias)
{
    // Stored texts start with a name, so a leading "\" is refused.
    if (path.isEmpty() || path.startsWith(kSep))
        return {};
    const QString native = StoredPathToNative(path, QStringLiteral("/"));
    if (native.isEmpty())
        return {};
    const QFileInfo last(native);
    // The folders on the way must exist; the last name may be new.
    if (!QFileInfo(last.absolutePath()).isDir())
        return {};
    return keepAlias ? last : GetTargetItem_f(last);
}

QString Extension_f(const QFileInfo& item)
{
    const QString name = item.fileName();
    // The last dot decides: "a.tar.gz" gives ".gz", and "a." gives ".".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // ".hidden" (one leading dot and nothing else) and "." have no extension.
    if (dot == 0 && name.count(QLatin1Char('.')) == 1)
        return {};
    return name.mid(dot);
}

bool PasNil_Existe_Alias(const QFileInfo& item, bool checkAlias)
{
    if (IsNone(item))
        return false;
    const QFileInfo fresh = freshItem(item);
    if (!existsItself(fresh))
        return false;
    // Without checkAlias a broken link passes, as the link entry itself exists.
    if (checkAlias && fresh.isSymLink()) {
        const QFileInfo target = GetTargetItem_f(fresh);
        if (IsNone(target))
            return false;
        const QFileInfo freshTarget = freshItem(target);
        return !freshTarget.isSymLink() && freshTarget.exists();
    }
    return true;
}

bool EstDossierUtilisable(const QFileInfo& item)
{
    // isDir follows a link, so a link to a folder passes as well.
    return PasNil_Existe_Alias(item, true) && freshItem(item).isDir();
}

QFileInfo GetTargetItem_f(const QFileInfo& item)
{
    if (IsNone(item))
        return {};
    const QFileInfo fresh = freshItem(item);
    if (fresh.isSymLink()) {
        // Qt gives the target path whether or not it exists, so a broken link yields an item for
        // the missing target; callers that need it to exist must test it.
        const QString target = fresh.symLinkTarget();
        if (target.isEmpty())
            return {};
        return QFileInfo(QDir::cleanPath(target));
    }
    return fresh;
}

QFileInfo MemeItem(const QFileInfo& item)
{
    if (IsNone(item))
        return {};
    return freshItem(item);
}

} // namespace Fncts
