/*
 * Takes the main window from its opening to the first load or game choice. Event_Open resets the
 * state shared with the App, the board and the play rules, makes the blank pictures, then checks
 * the screen, the preferences folder and the preferences in that order. If all pass, FinWMopen
 * takes over and the daily update check follows; otherwise echecDemarrage closes the window.
 * InitProg stays false during these steps, which holds back the handling of window moves and the
 * saving of preferences.
 */
#include "board/WinMain.h"

#include "app/App.h"
#include "board/DealPreparation.h"
#include "app/EventSounds.h"
#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "app/Ressources.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "Fncts/Small.h"
#include "Localisation.h"
#include "PrefsFolder.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/ScreenService.h"

#include <QAction>
#include <QPainter>

namespace brindlex {

void WinMain::Event_Open()
{
    App* a = app();
    // While this is false a close is refused with a beep, so every way out of the start-up has to
    // raise it again.
    Fncts::DrapMenu = false;
    a->DrapOkQuit = false;
    a->DateDuJour = Fncts::MemeDate(QDateTime::currentDateTime());

    ImgExt = { QStringLiteral(".pct"), QStringLiteral(".pict"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
               QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".gif"), QStringLiteral(".bmp"),
               QStringLiteral(".png") };
    TextExt = { QStringLiteral(".txt") };
    SonExt = { QStringLiteral(".aif"), QStringLiteral(".aiff"), QStringLiteral(".sfil"), QStringLiteral(".wav"),
               QStringLiteral(".mp3"), QStringLiteral(".aac") };

    // Must come before PrefsCharger, which places these letters in the record it reads into.
    a->CharTouches = InitCharTouches();
    a->VerrouPref = false;
    a->NbJeux = 0;
    a->NbSepGrp = 0;
    NomFichScores.clear();
    a->InitProg = false;

    InitDistrib = false;
    MouseIn = false;
    Start = false;
    Row1 = -1;
    Row2 = -1;
    Jeu.BuffX = PlayState::kVide;
    Jeu.BuffY = PlayState::kVide;
    Jeu.BuffXb = PlayState::kVide;
    Jeu.BuffYb = PlayState::kVide;
    PlatEnCours = false;
    InvEnCours = false;
    Jeu.ClicEnCours = false;
    VoirRectoCartes = false;
    Triche = false;
    TpsChrono = 0.0;
    m_plateau.setBarBoxProgress(QImage());

    // Comes before the preferences because it fills SonCarte, which chargerPreferences then passes
    // to DefVolSon.
    creerImages();

    bool premierDemarrage = false;
    // The order counts, and the first failure skips the rest: chargerPreferences reads from the
    // DossierPref that dossierPreferences sets.
    if (!verifierEcran() || !dossierPreferences() || !chargerPreferences(premierDemarrage)) {
        echecDemarrage();
        return;
    }

    // The key reverses the saved choice: with ChJeuDemar set the state is True when the key is up
    // and False when it is down, and the other way round when it is not set.
    TypWMopen = (bool(ChJeuDemar) != Fncts::KbAsyncShCutKey()) ? QStringLiteral("WMopen-True-")
                                                               : QStringLiteral("WMopen-False-");
    // TypWMopen has to be set first, since FinWMopen branches on it; the argument only carries the
    // first-start mark. On the False route the call returns once the load is launched, so the
    // daily check can run during the load.
    FinWMopen(premierDemarrage ? QStringLiteral("True") : QStringLiteral("False"));
    verificationQuotidienne();
}

void WinMain::creerImages()
{
    // In the window's colour; drawn when the board is first used.
    m_plateau.fillBlank(palette().color(QPalette::Window));
    CarteVerso = QImage(kLargeurCarte, kHauteurCarte, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so each picture here is filled before use.
    CarteVerso.fill(Qt::transparent);
    // The mask: the card frame drawn on white; a point belongs to the card
    // where the mask is not white.
    Masque = QImage(kLargeurCarte, kHauteurCarte, QImage::Format_Grayscale8);
    // Without the frame picture the mask stays white, and no point then counts as part of the
    // card.
    Masque.fill(Qt::white);
    if (PictureRef cadre = CarteCadre()) {
        QPainter painter(&Masque);
        painter.drawImage(QPoint(0, 0), *cadre);
    }
    const platform::SoundRef silence = Silence();
    // The empty cell pictures share one buffer each until a cell is drawn on.
    QImage recto(kLargeurCarte, kHauteurCarte, QImage::Format_ARGB32_Premultiplied);
    recto.fill(Qt::transparent);
    QImage vignette(20, 28, QImage::Format_ARGB32_Premultiplied);
    vignette.fill(Qt::transparent);
    // Vignette is indexed by cell number, the other two by column and row: cell 19 is column 3,
    // row 2.
    for (int i = 0; i < kColonnes * kRangees; ++i) {
        CarteRecto[i % 8][i / 8] = recto;
        Vignette[i] = vignette;
        SonCarte[i % 8][i / 8] = silence;
    }
}

// A screen exactly as large as the window is accepted; a single dimension that is too small is
// enough to refuse.
bool WinMain::verifierEcran()
{
    const QSize ecran = platform::screen().size();
    const QSize fenetre = tailleFenetre();
    if (ecran.width() >= fenetre.width() && ecran.height() >= fenetre.height())
        return true;
    platform::beeper().beep();
    Fncts::MyDialogBox(Localisation::Txt_ResolMini() + QStringLiteral("\n \n") + Localisation::Txt_ApplicVaQuitter(),
                       QString(), Localisation::Btn_Quit(), QString(), QString(), 1, nullptr);
    return false;
}

// Sets DossierPref even when the check then fails; echecDemarrage clears it again.
bool WinMain::dossierPreferences()
{
    App* a = app();
    const QString dossier = m_dossierPref.isEmpty() ? a->prefsFolder() : m_dossierPref;
    // The first read of the user's files, once the folder is the program's
    // alone: the preferences that an earlier run left beside the program.
    common::carryOverPrefs(gamePrefsRule(QString(), dossierProgramme()), dossier);
    a->DossierPref = QFileInfo(dossier);
    // The isDir test refuses a plain file that bears the folder's name.
    if (Fncts::PasNil_Existe_Alias(a->DossierPref, true) && a->DossierPref.isDir())
        return true;
    platform::beeper().beep();
    platform::dialogs().plainMessage(
        QStringLiteral("Error !\nPlease contact the authors.\n\nImpossible to create the Preferences folder."), nullptr);
    return false;
}

// The result tells whether the game menu could be loaded. Whether this is a first start comes back
// separately through the argument.
bool WinMain::chargerPreferences(bool& premierDemarrage)
{
    premierDemarrage = PrefsCharger();

    // PrefsCharger has just set these marks; where an item is missing, the value it stored
    // directly stays.
    if (QAction* item = OptionsAnimations())
        Animations = item->isChecked();
    if (QAction* item = OptionsSon())
        SonOn = item->isChecked();
    TicTacOn = tictacCoche(TicTacOn);
    if (QAction* item = OptionsVoirTouches())
        VoirTouches = item->isChecked();

    // A saved count of 8 becomes 12 before the marks are set, so the menu and the next load both
    // use 12.
    if (NbCartes == 8)
        NbCartes = 12;
    for (int i = 0; i < 4; ++i) {
        if (QAction* item = OptSmNbC(i))
            item->setChecked(NbCartes == kCardCounts[std::size_t(i)]);
    }

    const bool menuJeux = ChargerMenuJeu();
    // Needs the VolSon and Son that PrefsCharger supplied.
    DefVolSon(VolSon, Son, SonCarte);
    return menuJeux;
}

// Raises DrapMenu because Event_CancelClose would otherwise refuse the close and leave the window
// open without a game.
void WinMain::echecDemarrage()
{
    Fncts::DrapMenu = true;
    app()->DossierPref = QFileInfo();
    close();
}

// AlertVerAjour is true when no check is due and is lowered before a request goes out.
void WinMain::verificationQuotidienne()
{
    App* a = app();
    if (!UpdateCheck::isDueToday(a->AutoCheckUpdt, a->DateDuJour, a->DateDerLaunch)) {
        Fncts::AlertVerAjour = true;
        return;
    }
    Fncts::AlertVerAjour = false;
    EnvoyerVerMaJ();
}

// Moves made before InitProg is set are ignored, including the one by PrefsCharger, which places
// the clock window itself.
void WinMain::Event_Moved()
{
    App* a = app();
    if (a && a->InitProg)
        replacerFenetreChrono();
}

void WinMain::Event_Resized()
{
    Event_Moved();
}

} // namespace brindlex
