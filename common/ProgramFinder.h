#pragma once

// Finding the other program of the pair (the game for the editor, the editor
// for the game): the one recorded in the preferences, else the one beside
// this program, else the one on PATH.

#include <QString>

namespace common {

// True when path names an executable regular file, one link followed.
bool isProgram(const QString& path);

// recorded when it is a program; else name in programFolder; else name
// found on PATH; else empty.
QString findProgram(const QString& recorded, const QString& programFolder, const QString& name);

} // namespace common
