/*
 * Tells whether a file or an extension belongs to a FileType, and builds a dialog's name filter
 * from the type's extensions. Matching tests the file itself first, then its permission, and its
 * name last. The one type built here has no extensions and rests on the executable test alone.
 */
#include "FileType.h"

namespace FileTypes {

namespace {

FileType makeQueApp()
{
    FileType type;
    type.name = QStringLiteral("appli");
    type.typeCode = QStringLiteral("APPL");
    type.creatorCode = QStringLiteral("????");
    type.imported = true;
    type.executableOnly = true;
    return type;
}

} // namespace

QString FileType::dialogFilter() const
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << u'*' + extension.toLower();
        patterns << u'*' + extension.toUpper();
    }
    // An extension without letters, such as ".7", gives the same pattern in both cases.
    patterns.removeDuplicates();
    return name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

bool FileType::hasExtension(const QString& extension) const
{
    if (extension.isEmpty())
        return false;
    const QString dotted = extension.startsWith(u'.') ? extension : u'.' + extension;
    return extensions.contains(dotted, Qt::CaseInsensitive);
}

bool FileType::matches(const QFileInfo& file) const
{
    // A link is judged by what it leads to: the program that would be started.
    const QFileInfo target(file.absoluteFilePath());
    if (!target.exists() || !target.isFile())
        return false;
    if (executableOnly && !target.isExecutable())
        return false;
    // For the QueApp type this accepts any executable regular file, whatever its name.
    if (extensions.isEmpty())
        return true;
    const QString fileName = target.fileName();
    for (const QString& extension : extensions) {
        // Comparing the end of the whole name lets an extension with several points, such as
        // ".tar.gz", match too.
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const FileType& QueApp()
{
    static const FileType type = makeQueApp();
    return type;
}

} // namespace FileTypes
