#pragma once

// The game's preferences file "Brindlex Prefs.txt": 38 lines "key :@: value"
// in a fixed order, written whole at quit and read back at start.

#include "PrefsFolder.h"
#include "PrefsJeu.h"
#include "PrefsLines.h"

#include <QByteArray>
#include <QString>

namespace brindlex {

inline constexpr char kNomFichierPrefs[] = "Brindlex Prefs.txt";
inline constexpr char kVersionPrefs[] = "Prefs v.1.8";
inline constexpr const auto& kSeparateurPrefs = common::kPrefsSeparator;

// The rule of the game's preferences folder: "Brindlex" in the system's
// configuration folder configBase, else "BrindlexPrefs" in the program's
// folder programFolder (PrefsFolder.h).
common::PrefsFolderRule gamePrefsRule(const QString& configBase, const QString& programFolder);

// What one reading leaves for the start-up resolution besides the values.
struct LecturePrefs
{
    // The file did not exist (or could not be read): the start-up then gives
    // no beep and no dialog, and the reading's result is True.
    bool PremierDemarrage = false;
    // The file existed but could not be opened or read.
    bool EchecLecture = false;
    // The file was of another version: what it held was set aside.
    bool AutreVersion = false;
    // The last "VersionPrefs" line carried the current version.
    bool VersionOk = false;
    // A "Coord F Ctrl", "Coord F Scores" or "Coord F Chrono" line was applied.
    bool PlaceCtrl = false;
    bool PlaceScores = false;
    bool PlaceChrono = false;
    // Left and top of the "Coord F Jeu" line, -1 without one.
    int SavedLeft = -1;
    int SavedTop = -1;

    // The settings are the defaults: the start-up then resolves the folders
    // and the card game as a first start does, without beeps or dialogs.
    bool reinitialisees() const { return PremierDemarrage || EchecLecture || AutreVersion; }
    // The reading's result: True on a first start and after a reset (a
    // failure or another version), so the about window shows as on a first
    // start.
    bool resultat() const { return reinitialisees(); }
};

// The support-folder text of the "Dossier Bdx" line: two backslashes when
// DrapBdxSupCt is set; a folder inside the program's folder relative to it,
// beginning and ending with "\"; any other folder its absolute path text
// ending with "\"; no folder an empty text. A recorded folder that the
// start-up passed over is written back while its stand-in is still in use.
QString TexteDossierBdx(const PrefsJeu& prefs, const QString& dossierProgramme);

// The whole file text: 38 lines, each ended by a line feed. Values that
// would carry a line end are cleaned (names) or left empty (paths).
QString TextePrefs(const PrefsJeu& prefs, const QString& dossierProgramme);

enum class EcriturePrefs { Ecrite, SansDossier, Echec };

// App.PrefsSauver: writes the file into dossierPref through a save file, so a
// failed write leaves the old file whole. No folder: nothing is written and
// nothing reported. A failure gives three beeps and the internal-error box,
// then returns normally.
EcriturePrefs PrefsSauver(const PrefsJeu& prefs, const QString& dossierPref,
                          const QString& dossierProgramme);

// Applies the lines of a file's content to prefs, one by one, as they come.
// Keys and fixed values are compared without regard to letter case; lines may
// end with CR, LF or CR LF. On a version other than the current one every
// value goes back to what it was before the reading. Shows nothing.
LecturePrefs AppliquerTextePrefs(const QByteArray& contenu, PrefsJeu& prefs,
                                 const QString& dossierProgramme);

// First half of App.PrefsCharger: defaults, then the file of dossierPref if it
// exists. A file of another version shows the format message; a file that
// cannot be read gives three beeps and the reading-error message, and the
// defaults stay.
LecturePrefs PrefsLire(PrefsJeu& prefs, const QString& dossierPref,
                       const QString& dossierProgramme);

} // namespace brindlex
