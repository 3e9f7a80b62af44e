#pragma once

// Where a program keeps its preferences and scores: a folder of the system's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), which is made with
// mode 0700 when it is missing; beside the program only when it cannot be
// made. Both programs use the same rule, each with its own names.

#include <QString>

namespace common {

struct PrefsFolderRule
{
    // The system's configuration folder; empty when the system names none.
    QString configBase;
    // The folder that holds the program.
    QString programFolder;
    // The program's folder inside configBase ("Brindlex").
    QString name;
    // The folder beside the program used when configBase cannot be made
    // ("BrindlexPrefs").
    QString besideName;
    // The preferences file, which tells whether a folder holds preferences.
    QString prefsFileName;
};

// The preferences folder by the rule, made when missing (mode 0700 inside
// the configuration folder), but nothing carried over or read in it: what
// the start computes once, locks for its once-per-user check before
// anything of the user's is read, and hands on to the main window. The
// caller checks that the folder exists: it may not when it could not be made.
QString makePrefsFolder(const PrefsFolderRule& rule);

// Run once the folder is the program's alone: when folder (made by the rule)
// is the configuration folder's and holds no preferences yet while the
// folder beside the program does (an earlier run wrote there), copies the
// files of that folder over, so no setting or score is lost.
void carryOverPrefs(const PrefsFolderRule& rule, const QString& folder);

} // namespace common
