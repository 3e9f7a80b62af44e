// The window, game and option commands, and the preferences lock.

#include "App.h"

#include "app/MenuItems.h"
#include "board/WinMain.h"
#include "board/DealPreparation.h"

#include "Fncts/DialogBox.h"
#include "Fncts/FracTexte.h"
#include "Fncts/Paths.h"
#include "Localisation.h"
#include "platform/BeepService.h"

#include <QAction>

#include <array>

namespace brindlex {

namespace {


// Reverses item's check mark; the new state.
bool reverseCheck(QAction* item)
{
    // BindMenuBar has already undone the toggle Qt made on the click, so this is the one change
    // that counts. The item is not tested for null here: callers pass it through itemEnabled
    // first.
    item->setChecked(!item->isChecked());
    return item->isChecked();
}

} // namespace

void App::ShowFolderNotFound(const QString& gameName)
{
    platform::beeper().beep();
    // The localised text comes in two pieces, and the game's name goes between them.
    const QString message = Fncts::FracTexte(Localisation::Txt_DossNotFound(), 1) + gameName
        + Fncts::FracTexte(Localisation::Txt_DossNotFound(), 2);
    Fncts::MyDialogBox(message, QString(), Localisation::Btn_Ok(), QString(), QString(), 0, nullptr);
}

bool App::_FenetreControle_Action()
{
    QAction* item = FenetreControle();
    if (!itemEnabled(item))
        return true;
    // The command follows the check mark, not the window's visibility.
    const bool show = reverseCheck(item);
    ShowWinControle(show);
    return true;
}

bool App::_FenetreScores_Action()
{
    QAction* item = FenetreScores();
    if (!itemEnabled(item))
        return true;
    const bool show = reverseCheck(item);
    ShowWinScores(show);
    return true;
}

bool App::_FichierNouvellePartie_Action()
{
    if (!itemEnabled(FichierNouvellePartie()))
        return true;
    // Read before the folder test, because this call takes over a game handed over by the editor.
    // It also gives the name for the error message.
    const QString gameName = LirePathBdxCreator(false);
    if (Fncts::PasNil_Existe_Alias(DossJeuCourant, true))
        DebChgtPlateau();
    else
        ShowFolderNotFound(gameName);
    return true;
}

bool App::_ApplePrefs_Action()
{
    if (!itemEnabled(ApplePrefs()))
        return true;
    // Event_EnableMenuItems already disables this item under the lock; this second test holds even
    // if the item's state has not been refreshed since.
    if (VerrouPref) {
        platform::beeper().beep();
        return true;
    }
    ShowWinPrefs();
    return true;
}

bool App::_OptionsAnimations_Action()
{
    QAction* item = OptionsAnimations();
    if (!itemEnabled(item))
        return true;
    // The window is fetched before the check mark is reversed, so without a window the mark stays
    // as it was and cannot differ from the setting.
    WinMain* window = MainWindow();
    if (!window)
        return true;
    window->Animations = reverseCheck(item);
    return true;
}

bool App::_OptionsSon_Action()
{
    QAction* item = OptionsSon();
    if (!itemEnabled(item))
        return true;
    WinMain* window = MainWindow();
    if (!window)
        return true;
    window->SonOn = reverseCheck(item);
    return true;
}

bool App::_OptionsPause_Action()
{
    QAction* item = OptionsPause();
    if (!itemEnabled(item))
        return true;
    WinMain* window = MainWindow();
    if (!window)
        return true;
    // A pause begins only while a game runs; it can always be left.
    if (!window->Start && !window->Paused) {
        platform::beeper().beep();
        return true;
    }
    // The new state comes from the check mark, not from the old value of Paused. It must be stored
    // before ModePause, which applies it.
    window->Paused = reverseCheck(item);
    ModePause();
    return true;
}

bool App::_OptionsVoirTouches_Action()
{
    QAction* item = OptionsVoirTouches();
    if (!itemEnabled(item))
        return true;
    WinMain* window = MainWindow();
    if (!window)
        return true;
    // Refused before reverseCheck runs, so a beep leaves both the mark and VoirTouches unchanged.
    if (window->Paused) {
        platform::beeper().beep();
        return true;
    }
    window->VoirTouches = reverseCheck(item);
    AfficherTouches();
    return true;
}

bool App::_OptSmNbC_Action(qint64 index)
{
    if (!itemEnabled(OptSmNbC(index)) || index < 0 || index >= qint64(kCardCounts.size()))
        return true;
    WinMain* window = MainWindow();
    if (!window)
        return true;
    // Keeps the marks exclusive: the member at checkedIndex is checked and the others are cleared.
    // An index of -1 matches none and clears them all.
    const auto markCount = [](qint64 checkedIndex) {
        for (qint64 k = 0; k < qint64(kCardCounts.size()); ++k) {
            if (QAction* member = OptSmNbC(k))
                member->setChecked(k == checkedIndex);
        }
    };
    markCount(index);
    if (Fncts::PasNil_Existe_Alias(DossJeuCourant, true)) {
        // NbCartes changes only once the folder is found, and before the deal starts. On failure
        // it therefore still holds the old count, which the code below uses to restore the mark.
        window->NbCartes = kCardCounts[std::size_t(index)];
        DebChgtPlateau();
        return true;
    }
    ShowFolderNotFound(RetNomJeuSon(PathJeuCourant, true));
    // Back to the number of cards in use.
    const qint16 inUse = window->NbCartes;
    // Stays -1 if the count in use is not in the table. For example, with index 1 in use and index
    // 3 chosen, the mark moves to 3, then returns to 1 after the message.
    qint64 inUseIndex = -1;
    for (std::size_t k = 0; k < kCardCounts.size(); ++k) {
        if (kCardCounts[k] == inUse)
            inUseIndex = qint64(k);
    }
    markCount(inUseIndex);
    return true;
}

bool App::_AideVerrPref_Action()
{
    if (!itemEnabled(AideVerrPref()))
        return true;
    if (VerrouPref) {
        platform::beeper().beep();
        return true;
    }
    const qint16 answer = Fncts::MyDialogBox(Localisation::Txt_ConfVerrPref(), QString(),
                                             Localisation::Btn_Continuer(), Localisation::Btn_Annuler(),
                                             QString(), 0, nullptr);
    // Only answer 1 sets the lock; any other answer leaves everything as it was.
    if (answer != 1)
        return true;
    // Set before the refresh, which reads it to disable both the preferences command and this one.
    // The sound comes last because PlayLockSound waits until it ends, and the menus should already
    // show the lock.
    VerrouPref = true;
    EnableMenuBoutons();
    // A lock sound that cannot be played leaves the lock in force.
    PlayLockSound();
    return true;
}

} // namespace brindlex
