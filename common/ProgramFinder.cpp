/*
 * Locates an executable by trying a recorded path, then a given folder, then the search path, with
 * isProgram as the test that each candidate has to pass.
 */
#include "ProgramFinder.h"

#include "Fncts/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace common {

bool isProgram(const QString& path)
{
    if (path.isEmpty() || !Fncts::PasNil_Existe_Alias(QFileInfo(path), true))
        return false;
    const QFileInfo target = Fncts::GetTargetItem_f(QFileInfo(path));
    // A folder can carry the execute permission too, so isFile is needed beside isExecutable.
    return target.isFile() && target.isExecutable();
}

QString findProgram(const QString& recorded, const QString& programFolder, const QString& programName,
                    const QStringList& searchPaths)
{
    if (isProgram(recorded))
        return recorded;
    if (!programFolder.isEmpty()) {
        const QString beside = QDir(programFolder).filePath(programName);
        if (isProgram(beside))
            return beside;
    }
    const QString onPath = QStandardPaths::findExecutable(programName, searchPaths);
    return isProgram(onPath) ? onPath : QString();
}

} // namespace common
