#pragma once

// The second half of the start-up reading of the preferences: the support
// folder and its "DurazEdezi" and "Sons", the event sounds, the current card
// game, the places of the main and side windows, the collections and the
// editor program. Every missing folder or file has a fall-back.

#include "app/EventSounds.h"
#include "app/PrefsFile.h"
#include "app/PrefsJeu.h"
#include "ProtectedGames.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

namespace brindlex {

inline constexpr char kNomDossierSupport[] = "BrindlexSupp";
inline constexpr char kNomDossierJeux[] = "DurazEdezi";
inline constexpr char kNomAncienDossierJeux[] = "CardsGame";
inline constexpr char kNomDossierSons[] = "Sons";
using common::kNomJeuDefaut;
inline constexpr char kNomProgrammeEditeur[] = "BdxCreator";

// What the resolution needs of the program and the screen.
struct ContexteDemarrage
{
    // The folder that holds the program.
    QString DossierProgramme;
    // The main screen and the main window (the board and its menu bar).
    QSize Ecran { 1920, 1080 };
    QSize FenetreMain { 832, 622 };
    // The board picture.
    QSize TampFdImg { 832, 600 };
    // Size limits of the card-list and best-scores windows.
    QSize MinCtrl { 270, 270 };
    QSize MinScores { 300, 236 };
    QSize MaxScores { 300, 416 };
    // The reference of a card game handed over by the editor on the
    // clipboard (already checked, and the clipboard emptied), or empty.
    QString ReferenceHandOver;
    // Where the editor is looked for after the program's folder; empty: PATH.
    QStringList CheminsEditeur;
};

struct ResolutionDemarrage
{
    QString NomJeuDef;
    QString DossierJeux;
    QString DossierSons;
    // The clips of the three event sounds; their references are in SonPath.
    std::array<platform::SoundRef, 3> Son;
    // Origin of the board on the canvas.
    int Px = 16;
    int Py = 16;
    // The chronometer goes back under the main window's lower right corner.
    bool ResetChrono = false;
    // App.PrefsCharger's result: True on a first start or after a failed reading.
    bool Resultat = false;
};

// The current card game from its reference (the hand-over of the editor
// when there is one): the reference in its normal form and its folder. A
// "\" reference names a folder of dossierJeux, a "file:///" one the folder of
// its URL. Returns the card game's name; empty for a reference of neither
// form, or a name that is no plain path component.
QString ResoudreReferenceJeu(PrefsJeu& prefs, const QString& dossierJeux);

// Resolves what the reading left in prefs (see lecture) against the disk and
// the screen: sets DossierBdxSupp (DrapBdxSupCt False; DossierBdxEnregistre
// and DossierBdxRemplacant when the saved folder was passed over), SonPath,
// PathJeuCourant, DossJeuCourant, CoordFJeu's left and top, CoordFCtrl,
// CoordFScores, TabGrpJeux and BdxCreat. Beeps and dialogs as the start-up
// gives them, none on a first start or after a failed reading.
ResolutionDemarrage ResoudreDemarrage(PrefsJeu& prefs, const LecturePrefs& lecture,
                                      const ContexteDemarrage& contexte);

// App.PrefsCharger whole: the reading of dossierPref's file (PrefsLire)
// then the resolution above. Before the call prefs holds today's date, the
// default keyboard letters and the card list's column widths.
struct ChargementPrefs
{
    LecturePrefs lecture;
    ResolutionDemarrage resolution;
};
ChargementPrefs PrefsCharger(PrefsJeu& prefs, const QString& dossierPref, const ContexteDemarrage& contexte);

} // namespace brindlex
