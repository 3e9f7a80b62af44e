/*
 * Carries the preferences between a PrefsJeu record and the running program. At start-up
 * PrefsCharger gathers the context, has the record read and resolved, then spreads it over the
 * App, this window's fields, the menu marks and the side windows. It keeps the record in
 * m_prefsLues, and PrefsSauver starts from that copy, so a value with no live source at closing
 * goes back as it was read. A setting added to one of the two methods normally needs its
 * counterpart in the other.
 */
#include "board/WinMain.h"

#include "app/App.h"
#include "app/EventSounds.h"
#include "app/PrefsFile.h"
#include "app/PrefsJeu.h"
#include "app/PrefsStartup.h"

#include "windows/WinChrono.h"
#include "windows/WinControle.h"
#include "windows/WinScores.h"

#include "GameRef.h"
#include "platform/ScreenService.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>

namespace brindlex {

namespace {

// An unset item gives an empty text and any other an absolute path, so what is saved does not
// depend on the current directory of the next run.
QString chemin(const QFileInfo& item)
{
    return item.filePath().isEmpty() ? QString() : item.absoluteFilePath();
}

// The reverse of chemin: an empty text becomes an unset item again, so "not set" survives a save
// and a load.
QFileInfo element(const QString& path)
{
    return path.isEmpty() ? QFileInfo() : QFileInfo(path);
}

// Menu items may be absent, when the window has no menu bar; the mark is then simply not set.
void cocher(QAction* item, bool on)
{
    if (item)
        item->setChecked(on);
}

// A window's place: the left and top of its frame, the size of its inside.
PlaceFenetre place(const QWidget* window)
{
    return PlaceFenetre { window->x(), window->y(), window->width(), window->height() };
}

// Uses the same measures as place: move() counts from the frame and resize() sets the inside. A
// window saved with an inside 300 wide comes back 300 wide, without growing by its frame at each
// run.
void placer(QWidget* window, const PlaceFenetre& place)
{
    window->move(place.left, place.top);
    window->resize(place.width, place.height);
}

// The second argument is the value to keep when there is no menu item to ask.
bool coche(const QAction* item, bool otherwise)
{
    return item ? item->isChecked() : otherwise;
}

// The card game handed over by the editor on the clipboard: a text that
// carries the hand-over mark is taken off the clipboard, and used only when
// it is well formed.
QString lireHandOver()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    const common::HandOver handOver = common::parseHandOver(clipboard->text());
    if (handOver.status == common::HandOverStatus::NotHandOver)
        return QString();
    clipboard->clear();
    return handOver.status == common::HandOverStatus::Accepted ? handOver.reference : QString();
}

} // namespace

// A folder set in m_dossierProgramme takes precedence over the executable's own. Loading, saving
// and the carrying over of earlier preferences all ask here, so they agree on the folder.
QString WinMain::dossierProgramme() const
{
    return m_dossierProgramme.isEmpty() ? QCoreApplication::applicationDirPath() : m_dossierProgramme;
}

// The returned flag is not a success flag: chargerPreferences hands it on as the first-start mark,
// which ends up in m_drapAffInfos. DossierPref must be set before the call.
bool WinMain::PrefsCharger()
{
    App* a = app();
    PrefsJeu p;
    // The date and the key letters set by Event_Open go into the record before the read. The
    // letters are copied back afterwards, the date is not.
    p.DateDuJour = a->DateDuJour;
    p.CharTouches = a->CharTouches;
    ContexteDemarrage contexte;
    contexte.DossierProgramme = dossierProgramme();
    contexte.Ecran = platform::screen().size();
    contexte.FenetreMain = tailleFenetre();
    contexte.TampFdImg = QSize(kLargeurPlateau, kHauteurPlateau);
    // Reading a hand-over also takes it off the clipboard, so this is done once per start.
    contexte.ReferenceHandOver = lireHandOver();
    const ChargementPrefs chargement = brindlex::PrefsCharger(p, chemin(a->DossierPref), contexte);
    const ResolutionDemarrage& resolution = chargement.resolution;
    // These values come from the resolution, not from the record, and PrefsSauver does not write
    // them back.
    a->NomJeuDef = resolution.NomJeuDef;
    a->DossierJeux = element(resolution.DossierJeux);
    a->DossierSons = element(resolution.DossierSons);
    Px = qint16(resolution.Px);
    Py = qint16(resolution.Py);
    Son = resolution.Son;

    a->DateDerLaunch = p.DateDerLaunch;
    a->AutoCheckUpdt = p.AutoCheckUpdt;
    a->BdxCreat = element(p.BdxCreat);
    a->DossierBdxSupp = element(p.DossierBdxSupp);
    a->DrapBdxSupCt = p.DrapBdxSupCt;
    a->DossJeuCourant = element(p.DossJeuCourant);
    a->PathJeuCourant = p.PathJeuCourant;
    for (int i = 0; i < 4; ++i)
        a->WcopRgPair[i] = p.WcopRgPair[i];
    a->TabTxtAliasJxCs = p.TabTxtAliasJxCs;
    a->TabTxtAliasSons = p.TabTxtAliasSons;
    a->TabGrpJeux = p.TabGrpJeux;
    a->CharTouches = p.CharTouches;
    a->NomRecord = p.NomRecord;

    NbCartes = p.NbCartes;
    ChJeuDemar = p.ChJeuDemar;
    GroupDemar = p.GroupDemar;
    DistribAuto = p.DistribAuto;
    DistribRecto = p.DistribRecto;
    NbPasAnimDistrib = p.NbPasAnimDistrib;
    NbPasAnimCartes = p.NbPasAnimCartes;
    PausePairTrouv = p.PausePairTrouv;
    PausePairNonTv = p.PausePairNonTv;
    DefTailleTextCartes = p.DefTailleTextCartes;
    VolSon = p.VolSon;
    // Emptied first, since appending to an existing list would double it on a second load.
    ModeDistrib.clear();
    for (qint16 mode : p.ModeDistrib)
        ModeDistrib << mode;
    PosTasCartes.clear();
    for (qint16 pos : p.PosTasCartes)
        PosTasCartes << pos;
    SonPath = p.SonPath;

    cocher(FenetreControle(), p.FenetreControle);
    cocher(FenetreScores(), p.FenetreScores);
    cocher(OptionsAnimations(), p.OptionsAnimations);
    cocher(OptionsSon(), p.OptionsSon);
    cocher(OptionsVoirTouches(), p.VoirTouches);
    // The play settings follow the marks; the start-up copies them again
    // from the menu items when the window has its menu bar.
    Animations = p.OptionsAnimations;
    SonOn = p.OptionsSon;
    VoirTouches = p.VoirTouches;
    TicTacOn = p.TicTacOn;
    if (WinChrono* chrono = winChrono(); chrono && chrono->CheckBoxTicTac())
        chrono->CheckBoxTicTac()->setChecked(p.TicTacOn);
    // Only the position of the game window is restored, although its size is saved along with it.
    move(p.CoordFJeu.left, p.CoordFJeu.top);
    if (WinControle* liste = winControle()) {
        placer(liste, p.CoordFCtrl);
        liste->setColumnWidths(p.ColWidthsCtrl);
    }
    if (WinScores* scores = winScores())
        placer(scores, p.CoordFScores);
    // The saved position is applied before RePosFenetr, which works from where the window then
    // stands and is told whether to reset it.
    if (WinChrono* chrono = winChrono()) {
        chrono->move(p.CoordFChrono.left, p.CoordFChrono.top);
        chrono->RePosFenetr(false, resolution.ResetChrono);
    }
    // The side windows' places and the card list's columns go back to the
    // file as they were read.
    m_prefsLues = p;
    return resolution.Resultat;
}

// Event_CancelClose calls this while closing, and only when InitProg is set, so a start that was
// abandoned does not overwrite the saved preferences.
void WinMain::PrefsSauver()
{
    App* a = app();
    // Starting from the record as read keeps the places and column widths of a side window that
    // does not exist at this moment.
    PrefsJeu p = m_prefsLues;
    p.DateDuJour = a->DateDuJour;
    p.DateDerLaunch = a->DateDerLaunch;
    p.AutoCheckUpdt = a->AutoCheckUpdt;
    p.BdxCreat = chemin(a->BdxCreat);
    p.DossierBdxSupp = chemin(a->DossierBdxSupp);
    p.DrapBdxSupCt = a->DrapBdxSupCt;
    p.DossJeuCourant = chemin(a->DossJeuCourant);
    p.PathJeuCourant = a->PathJeuCourant;
    p.NbCartes = NbCartes;
    p.CoordFJeu = place(this);
    if (WinControle* liste = winControle()) {
        p.CoordFCtrl = place(liste);
        p.ColWidthsCtrl = liste->columnWidths();
    }
    if (WinScores* scores = winScores())
        p.CoordFScores = place(scores);
    if (WinChrono* chrono = winChrono())
        p.CoordFChrono = place(chrono);
    for (int i = 0; i < 4; ++i)
        p.WcopRgPair[i] = int(a->WcopRgPair[i]);
    p.TabTxtAliasJxCs = a->TabTxtAliasJxCs;
    p.TabTxtAliasSons = a->TabTxtAliasSons;
    p.TabGrpJeux = a->TabGrpJeux;
    p.ChJeuDemar = ChJeuDemar;
    p.GroupDemar = GroupDemar;
    p.DistribAuto = DistribAuto;
    p.DistribRecto = DistribRecto;
    // Without a menu item the two window marks fall back on the values read, while the options
    // below fall back on the live settings, which may have changed since.
    p.FenetreControle = coche(FenetreControle(), p.FenetreControle);
    p.FenetreScores = coche(FenetreScores(), p.FenetreScores);
    p.OptionsAnimations = coche(OptionsAnimations(), Animations);
    p.OptionsSon = coche(OptionsSon(), SonOn);
    p.VoirTouches = coche(OptionsVoirTouches(), VoirTouches);
    p.TicTacOn = TicTacOn;
    p.CharTouches = a->CharTouches;
    p.ModeDistrib.clear();
    // The record holds 16-bit numbers, so entries must stay within -32768 to 32767; 40000 would be
    // stored as -25536.
    for (qint64 mode : ModeDistrib)
        p.ModeDistrib << qint16(mode);
    p.PosTasCartes.clear();
    for (qint64 pos : PosTasCartes)
        p.PosTasCartes << qint16(pos);
    p.NbPasAnimDistrib = NbPasAnimDistrib;
    p.NbPasAnimCartes = NbPasAnimCartes;
    p.PausePairTrouv = PausePairTrouv;
    p.PausePairNonTv = PausePairNonTv;
    p.DefTailleTextCartes = DefTailleTextCartes;
    p.SonPath = SonPath;
    p.VolSon = VolSon;
    p.NomRecord = a->NomRecord;
    brindlex::PrefsSauver(p, chemin(a->DossierPref), dossierProgramme());
}

} // namespace brindlex
