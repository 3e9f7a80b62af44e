#include "board/WinMain.h"

#include "board/GameHosts.h"

#include "app/App.h"
#include "app/EventSounds.h"
#include "app/GamesMenu.h"
#include "app/Ressources.h"
#include "windows/WinControle.h"
#include "windows/WinScores.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/Small.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/MainThread.h"
#include "platform/SoundService.h"
#include "platform/WorkerThread.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace brindlex {

void WinMain::DebChgtPlateau()
{
    PlatEnCours = true;
    ArAnimInv = true;
    Fncts::DrapMenu = false;
    app()->EnableMenuBoutons();
    // A paused game is left, its clock stop closed: the load replaces it.
    m_hotes->regles().quitterPause();
    if (m_hooks.chargeur) {
        m_hooks.chargeur();
        return;
    }
    if (WinControle* liste = winControle()) {
        liste->StaticTextInfos()->setToolTip(Localisation::Txt_Attente());
        liste->viderListe();
    }

    App* a = app();
    LoadInputs inputs = shippedLoadInputs();
    inputs.DossJeuCourant = a->DossJeuCourant;
    inputs.PathJeuCourant = a->PathJeuCourant;
    inputs.NbCartes = NbCartes;
    inputs.DistribRecto = DistribRecto;
    inputs.NomFichScores = NomFichScores;
    inputs.DefTailleTextCartes = DefTailleTextCartes;
    if (m_hotes->lancerChargement(std::move(inputs))) {
        m_chargementLance = true;
        // At start-up this load shows the windows once the folder is read;
        // they are made ready meanwhile, while the load pauses at its start.
        if (!app()->InitProg)
            QTimer::singleShot(0, this, [this] { m_hotes->prepareWindowsAtStart(); });
        return;
    }
    // A load still runs (it cannot, with the menus off): this one ends as a
    // failed load, on the main thread, like every load.
    QPointer<WinMain> self(this);
    const QString oldScores = NomFichScores;
    platform::postToMain([self, oldScores] {
        if (self)
            self->FinChgtPlateau(false, QString(), oldScores);
    });
}

void WinMain::reprendreChargement()
{
    const LoadedBoard& r = m_hotes->chargeur().result();
    if (r.boardReset) {
        for (int i = 0; i < kColonnes * kRangees; ++i) {
            const std::size_t k = std::size_t(i);
            const int c = i % kColonnes;
            const int l = i / kColonnes;
            NomCarte[c][l] = r.NomCarte[k];
            Jeu.setCaseVide(c, l, r.CaseVide[k]);
            Jeu.setRecto(c, l, r.Recto[k]);
            CarteSonore[c][l] = r.CarteSonore[k];
            CarteRecto[c][l] = r.CarteRecto[k];
            // A sound card whose file could not be read plays silence.
            platform::SoundRef clip;
            if (r.CarteSonore[k] && r.sound[k])
                clip = platform::sounds().openRead(*r.sound[k]);
            SonCarte[c][l] = !r.CarteSonore[k] ? nullptr : clip ? clip : Silence();
            Vignette[k] = r.Vignette[k];
        }
        AvecImage = r.kinds.AvecImage;
        AvecTexte = r.kinds.AvecTexte;
        AvecSon = r.kinds.AvecSon;
        DansOrdre = r.kinds.DansOrdre;
        Jeu.TaillTextPaire = r.TaillTextPaire;
        if (!r.CarteVerso.isNull())
            CarteVerso = r.CarteVerso;
        VoirRectoCartes = r.VoirRectoCartes;
        // The new card sounds play at the game's volume.
        DefVolSon(VolSon, Son, SonCarte);
    }
    NomFichScores = r.NomFichScores;
}

void WinMain::FinChgtPlateau(bool ok, const QString& cardGame, const QString& oldScoresName)
{
    // No logo and no bar outside a load, whatever its end.
    AfficherLogo(false);
    m_plateau.setBarBoxProgress(QImage());
    if (BoardCanvas* canvas = CanvPlat())
        canvas->update();
    if (m_chargementLance) {
        m_chargementLance = false;
        reprendreChargement();
    }
    WinScores* scores = winScores();
    if (ok) {
        if (scores && NomFichScores != oldScoresName) {
            Rang = -1;
            scores->ChargerMeilleursScores(scores->scoresFileItem());
            scores->AffTitreScores();
            scores->AfficherScores(true);
        }
        if (WinControle* liste = winControle())
            liste->remonterListe();
        if (!TypWMopen.isEmpty()) {
            TypWMopen += QLatin1Char('O');
            FinWMopen(QString());
        } else {
            LancerDistribution();
        }
        return;
    }
    // A failed load leaves no game behind, also one that failed before the
    // board was reset (its folder gone): the game before ends (its clock and
    // ticking stop, no card can be turned) and the board shows no card.
    m_hotes->resetBoardForLoad();
    m_plateau.setFondAndBoard(m_plateau.Fond());
    if (BoardCanvas* canvas = CanvPlat())
        canvas->update();
    MeilleursScores.clear();
    NomFichScores.clear();
    Rang = -1;
    PlatEnCours = false;
    if (scores) {
        scores->AffTitreScores();
        scores->StaticTextPlus()->setText(Fncts::MenuLabEt(Localisation::Txt_Attente(), true));
        scores->StaticTextPlus()->setToolTip(Localisation::Txt_ErrorOnLoad());
        scores->AfficherScores(true);
    }
    if (!TypWMopen.isEmpty()) {
        TypWMopen += QLatin1Char('N');
        FinWMopen(QString());
        return;
    }
    activerMenus();
    App* a = app();
    if (a->InitProg) {
        platform::beeper().beep();
        const bool jeuDefaut = a->RetNomJeuSon(a->PathJeuCourant, false) == a->NomJeuDef;
        const QString message = jeuDefaut ? common::msgDefaultGameLoadFailed(cardGame, a->NomJeuDef)
                                          : common::msgLoadFailed(cardGame);
        Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
    }
}

void WinMain::LancerDistribution()
{
    if (m_hooks.distribution) {
        m_hooks.distribution();
        return;
    }
    m_hotes->distribution().lancer();
}

void WinMain::FinAffPlateau()
{
    // The board becomes playable; the menus come back.
    m_hotes->regles().FinAffPlateau();
    PlatEnCours = false;
}

void WinMain::AfficherLogo(bool show)
{
    m_hotes->lettres().AfficherLogo(show);
    if (BoardCanvas* canvas = CanvPlat())
        canvas->update();
}

void WinMain::ModePause()
{
    m_hotes->clavier().ModePause();
}

void WinMain::AfficherTouches()
{
    m_hotes->lettres().AfficherTouches();
}

void WinMain::activerMenus()
{
    Fncts::DrapMenu = true;
    app()->EnableMenuBoutons();
}

void WinMain::aPropos()
{
    if (m_drapAffInfos)
        montrerAPropos();
}

bool WinMain::ChargerMenuJeu()
{
    if (m_hooks.menuJeux)
        return m_hooks.menuJeux();
    return brindlex::ChargerMenuJeu(app()->Library(), false);
}

bool WinMain::ChoixGroupes()
{
    if (m_hooks.choixGroupes)
        return m_hooks.choixGroupes();
    return brindlex::ChoixGroupes(app()->Library());
}

} // namespace brindlex
