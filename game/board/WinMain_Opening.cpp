/*
 * Drives the program's opening as a state machine whose state is the text held in TypWMopen.
 * Event_Open sets the first state, and FinChgtPlateau appends O or N when a load ends and calls
 * FinWMopen again, so one pass starts a load and a later pass deals with its outcome. A branch
 * that finishes the opening clears TypWMopen, after which the end of a load is handled as an
 * ordinary one. Until then the menus stay disabled, so each ending has to enable them, deal the
 * cards or close the window.
 */
#include "board/WinMain.h"

#include "app/App.h"
#include "app/Ressources.h"

#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Small.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/WorkerThread.h"

#include <QAction>
#include <QDir>
#include <QPainter>

namespace brindlex {

namespace {

// The letters after the last dash record load results in order. A first load that fails turns
// WMopen-False- into WMopen-False-N, and a successful retry makes that WMopen-False-NO. The two
// starting texts must match those set in Event_Open exactly, or the last branch of FinWMopen
// reports them as unknown.
const QString kFalse = QStringLiteral("WMopen-False-");
const QString kFalseO = QStringLiteral("WMopen-False-O");
const QString kFalseN = QStringLiteral("WMopen-False-N");
const QString kFalseNO = QStringLiteral("WMopen-False-NO");
const QString kFalseNN = QStringLiteral("WMopen-False-NN");
const QString kTrue = QStringLiteral("WMopen-True-");
const QString kTrueO = QStringLiteral("WMopen-True-O");
const QString kTrueN = QStringLiteral("WMopen-True-N");

} // namespace

// Only the start-up call passes "True" or "False". The calls made at the end of a load pass an
// empty text, which leaves m_drapAffInfos as start-up set it for the later aPropos.
void WinMain::FinWMopen(const QString& step)
{
    if (step == QLatin1String("True"))
        m_drapAffInfos = true;
    else if (step == QLatin1String("False"))
        m_drapAffInfos = false;

    App* a = app();
    // Compared through a copy, because the branches clear TypWMopen and the last one still quotes
    // the state in its message.
    const QString state = TypWMopen;

    if (state == kFalse) {
        Rang = -1;
        // TypWMopen is left in place so that the end of this load can append its letter. InitProg
        // is still false here, which makes DebChgtPlateau queue the preparation of the windows.
        DebChgtPlateau();
    } else if (state == kFalseO) {
        TypWMopen.clear();
        a->InitProg = true;
        aPropos();
        LancerDistribution();
    } else if (state == kFalseN) {
        aPropos();
        // When the game that failed is already the default one there is nothing to fall back on:
        // the opening ends without a game.
        if (a->RetNomJeuSon(a->PathJeuCourant, false) == a->NomJeuDef) {
            TypWMopen.clear();
            a->InitProg = true;
            // FinChgtPlateau returns before its own activerMenus while an opening is under way, so
            // the menus must be enabled here.
            activerMenus();
            return;
        }
        const QString erreur = Localisation::Txt_ErrChargement();
        Fncts::MyDialogBox(Fncts::FracTexte(erreur, 1) + a->RetNomJeuSon(a->PathJeuCourant, true)
                               + Fncts::FracTexte(erreur, 2) + QStringLiteral("\n \n")
                               + Localisation::Txt_ApplicRechargJeuBase(),
                           QString(), Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
        // Both fields are switched to the default game together: the load reads both, and the name
        // shown and compared is taken from PathJeuCourant.
        a->DossJeuCourant = QFileInfo(QDir(a->DossierJeux.absoluteFilePath()).filePath(a->NomJeuDef));
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + a->NomJeuDef;
        // Separators sit among the games in the menu, so the loop covers both counts.
        const int items = a->NbJeux + a->NbSepGrp;
        for (int i = 0; i < items; ++i) {
            if (QAction* item = FichSmJeu(i)) {
                const bool coche = !item->isSeparator()
                    && Fncts::MenuLabEt(item->text(), false) == a->NomJeuDef;
                // Only a checkable action can be checked, so the default game's item is made
                // checkable first; the others keep their setting and lose their mark.
                item->setCheckable(item->isCheckable() || coche);
                item->setChecked(coche);
            }
        }
        // The state is still WMopen-False-N, so this second load ends as NO or NN and cannot come
        // back to this branch.
        DebChgtPlateau();
    } else if (state == kFalseNO) {
        // aPropos already ran when the first load failed, so it is not repeated.
        TypWMopen.clear();
        a->InitProg = true;
        LancerDistribution();
    } else if (state == kFalseNN) {
        TypWMopen.clear();
        platform::beeper().beep();
        const QString texte = Localisation::Txt_PasSuppJeuDefaut();
        Fncts::MyDialogBox(Fncts::FracTexte(texte, 1) + a->NomJeuDef + Fncts::FracTexte(texte, 2)
                               + QStringLiteral("\n \n") + Localisation::Txt_ApplicVaQuitter(),
                           QString(), Localisation::Btn_Quit(), QString(), QString(), 1, nullptr);
        // Event_CancelClose beeps and refuses a close while DrapMenu is false, so it is raised
        // before close().
        Fncts::DrapMenu = true;
        a->DossierPref = QFileInfo();
        close();
    } else if (state == kTrue) {
        setWindowTitle(QStringLiteral("Brindlex  - ") + Localisation::Txt_Attente());
        {
            // The board shows the built-in background while the player chooses.
            QImage fond(kLargeurPlateau, kHauteurPlateau, QImage::Format_ARGB32_Premultiplied);
            // Filled first, so that the board has a defined content even when there is no built-in
            // picture to draw over it.
            fond.fill(palette().color(QPalette::Window));
            if (PictureRef fondDef = BdxFondDef()) {
                QPainter painter(&fond);
                painter.drawImage(QRect(0, 0, kLargeurPlateau, kHauteurPlateau), *fondDef,
                                  QRect(0, 0, kLargeurPlateau, kHauteurPlateau));
            }
            m_plateau.setFondAndBoard(fond);
        }
        montrerFenetreChrono();
        AfficherLogo(true);
        show();
        // Set before the windows and dialogs that follow. A load started further down therefore
        // finds InitProg true and does not queue the window preparation again.
        a->InitProg = true;
        if (GroupDemar && a->DrapGrps)
            ChoixGroupes();
        if (QAction* item = FenetreControle(); item && item->isChecked())
            montrerFenetreControle();
        if (QAction* item = FenetreScores(); item && item->isChecked())
            montrerFenetreScores();
        Rang = -30;
        a->ReponseAlerte = afficherDialogueChargement();
        Rang = -1;
        aPropos();
        // On a yes the state stays WMopen-True-, and the end of the load makes it WMopen-True-O or
        // WMopen-True-N.
        if (a->ReponseAlerte) {
            DebChgtPlateau();
            return;
        }
        TypWMopen.clear();
        unsetCursor();
        if (QAction* item = AppleAPropJeu())
            item->setText(common::aboutGameMenuText(a->RetNomJeuSon(a->PathJeuCourant, true)));
        // No game was chosen, so the cells are emptied one by one; i = 10, for example, is column
        // 2, row 1.
        for (int i = 0; i < kColonnes * kRangees; ++i) {
            NomCarte[i % 8][i / 8].clear();
            Jeu.setCaseVide(i % 8, i / 8, true);
            Jeu.setRecto(i % 8, i / 8, true);
        }
        activerMenus();
    } else if (state == kTrueO) {
        // InitProg and aPropos were dealt with before the load, so only the deal remains.
        TypWMopen.clear();
        LancerDistribution();
    } else if (state == kTrueN) {
        TypWMopen.clear();
        activerMenus();
    } else {
        // An unknown state: reported; the menus are enabled as well, since
        // nothing else would ever enable them again and the program could not
        // be quit.
        a->InitProg = true;
        TypWMopen.clear();
        platform::dialogs().plainMessage(QStringLiteral("Error !\nPlease contact the authors.\n\nFinWMopen, TypWMopen = '")
                                             + state + QStringLiteral("'."),
                                         this);
        activerMenus();
    }
}

} // namespace brindlex
