#pragma once

// The editor's preferences file "BdxCreator Prefs.txt": eleven lines
// "key :@: value" in a fixed order, read once when the main window opens and
// written once when it closes.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace bdxcreator {

inline constexpr char kNomFichierPrefsEditeur[] = "BdxCreator Prefs.txt";
// The file is eleven short lines; anything far larger is not ours.
inline constexpr qint64 kTailleMaxPrefsEditeur = 1 << 20;

// The eleven settings. Folder items are QFileInfo; an empty one is none.
struct PrefsEditeur
{
    // "Date Launch": read, the previous run's date (App.DateDerLaunch);
    // written, today (App.DateDuJour).
    QDateTime DateLaunch;
    bool AutoCheckUpdt = false;
    // "Fenetre WinMain": the main window's left and top; -1, -1 when no line
    // gave them (a place that the placement refuses).
    int Left = -1;
    int Top = -1;
    // "Couleur Fond" as read: the text is handed to the window's opening
    // unconverted; empty when no line gave it (the colour stays white).
    QString CouleurFond;
    // The colour that the writer saves (WinMain.CoulFondCanv).
    QColor CoulFondCanv = Qt::white;
    qint16 DefTailleTextCartes = 10;
    QFileInfo DossJeux;
    // The current card game's name; a leading "\" is the reload marker.
    QString NomJeuCour;
    QFileInfo BdxJeu;
    QFileInfo DossImpExp;
    QFileInfo DossFichImpTxt;
    bool AutoCreDossJ = true;
};

// The editor's preferences folder: the system's configuration folder
// configBase itself, made owner-only when missing; when it is not usable,
// "BdxCreatorPrefs" in the program's folder programFolder, made when
// missing. Nothing in it is read. The caller checks that the folder is
// usable: it may not be.
QString makeEditorPrefsFolder(const QString& configBase, const QString& programFolder);

// The defaults, set before the file is read: DateLaunch today, the games
// root "BrindlexSupp/DurazEdezi" in the program's folder (links followed).
PrefsEditeur prefsEditeurParDefaut(const QDateTime& dateDuJour, const QString& dossierProgramme);

// True when name may be kept as the current card game: one checked path
// component (after one leading "\" reload marker) that is not hidden.
bool nomJeuAcceptable(const QString& name);

// Applies the lines of a file's content to prefs, one by one as they come
// (a later duplicate wins). Keys and "True" are compared exactly. A line
// without separator or with an unknown key is ignored; a bad value is read
// by its key's rule: a date that does not convert keeps the old date, a size
// that is no number gives 9, a Boolean other than "True" is False, an empty
// path is none, a place out of range is refused, a name that cannot be a
// folder name is empty. Shows nothing.
void appliquerTextePrefsEditeur(const QByteArray& contenu, PrefsEditeur& prefs);

// The same as a value, from the given starting values.
PrefsEditeur lirePrefsEditeur(const QByteArray& contenu, PrefsEditeur depart);

// The file's text: the eleven lines in their order, each ended by a line
// feed. A path is written when its item exists; no value carries a line end.
QString textePrefsEditeur(const PrefsEditeur& prefs);

// The window's place: left and top unless the place is refused, in which
// case left 20, top max(0, min(60, T)). fenetre is the whole window, its menu
// bar included (not a window manager's frame); T is the screen's height less
// the window's. Refused: left below 0, top below min(38, T), or the window
// reaching past the main screen's right or lower edge.
QPoint placeFenetreMain(int left, int top, QSize fenetre, QSize ecran);

// What a reading needs of the program and the screen.
struct ContextePrefsEditeur
{
    QString DossierPref; // empty: none (a read failure)
    QDateTime DateDuJour;
    QString DossierProgramme;
    QSize FenetreMain { 940, 758 };
    QSize Ecran { 1920, 1080 };
    // The games-root probe: true when the folder is not writable.
    std::function<bool(const QString& root)> SondeDossierJeux;
};

struct ChargementPrefsEditeur
{
    PrefsEditeur Prefs;
    bool PremierDemarrage = false;
    bool EchecLecture = false;
    // Where the main window goes; nothing after a failed reading (the window
    // keeps its place).
    std::optional<QPoint> Place;
    // App.PrefsCharger's result.
    bool resultat() const { return PremierDemarrage || EchecLecture; }
};

// App.PrefsCharger: defaults, the file (read with a 1 MiB cap, regular files
// only), the window's place, the first-start test of the default games root,
// the game program. A file that cannot be read (or no preferences folder)
// gives three beeps and the read-failure message; every default then stays
// and nothing after the reading runs.
ChargementPrefsEditeur chargerPrefsEditeur(const ContextePrefsEditeur& contexte);

enum class EcriturePrefsEditeur { Ecrite, SansDossier, Echec };

// App.PrefsSauver: writes the file through a save file, so that a failed
// write keeps the old one whole. No usable folder: nothing is written or
// shown. A failure gives three beeps and the internal-error box.
EcriturePrefsEditeur sauverPrefsEditeur(const PrefsEditeur& prefs, const QString& dossierPref);

} // namespace bdxcreator
