#include "FileTypes.h"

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

bool FileType::matches(const QFileInfo& file) const
{
    // A link is judged by what it leads to: the program that would be started.
    const QFileInfo target(file.absoluteFilePath());
    if (!target.exists() || !target.isFile())
        return false;
    if (executableOnly && !target.isExecutable())
        return false;
    if (extensions.isEmpty())
        return true;
    const QString fileName = target.fileName();
    for (const QString& extension : extensions) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString FileType::dialogFilter() const
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QLatin1Char('*') + extension;
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

const FileType& QueApp()
{
    static const FileType type = makeQueApp();
    return type;
}

void _Initialize()
{
    QueApp();
}

} // namespace FileTypes
