#pragma once

#include "app/PrefsFile.h"

#include "PrefsFolder.h"

// The preferences folder that the game's start makes and hands on to its
// main window (App::prefsFolder), for a test's configuration folder and
// program folder.
inline QString gamePrefsFolder(const QString& configBase, const QString& programFolder)
{
    return common::makePrefsFolder(brindlex::gamePrefsRule(configBase, programFolder));
}
