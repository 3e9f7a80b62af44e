#pragma once

#include <QString>
#include <QStringList>

// Finding the other program (the game finds the editor, the editor the game).
namespace common {

inline constexpr char kGameProgramName[] = "Brindlex";
inline constexpr char kEditorProgramName[] = "BdxCreator";

// True when path is an executable regular file, one link followed.
bool isProgram(const QString& path);

// recorded when it is a program; else programName beside programFolder; else
// programName on the search path (searchPaths, or the system's when empty).
// The empty text when none is a program.
QString findProgram(const QString& recorded, const QString& programFolder, const QString& programName,
                    const QStringList& searchPaths = {});

} // namespace common
