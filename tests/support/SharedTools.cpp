/*
 * Tells whether a tool can be executed and whether CI is set, for rows to skip or fail.
 */
#include "SharedTools.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

QString missingTool(const QString& path)
{
    if (QFileInfo(path).isExecutable())
        return QString();
    return QStringLiteral("needs %1, which is missing").arg(QDir::cleanPath(path));
}

bool underCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

} // namespace testsupport
