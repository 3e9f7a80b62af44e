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
// the configuration folder). When the configuration folder is used but holds
// no preferences yet while the folder beside the program does (an earlier
// run wrote there), the files of that folder are copied over first, so no
// setting or score is lost. The caller checks that the folder exists: it
// may not when it could not be made.
QString resolvePrefsFolder(const PrefsFolderRule& rule);

// The folder by the same rule, made when missing as above, but nothing
// carried over or written in it: what the start's once-per-user check
// locks before anything of the user's is read.
QString makePrefsFolder(const PrefsFolderRule& rule);

} // namespace common
