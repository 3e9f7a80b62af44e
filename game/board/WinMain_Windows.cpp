#include "board/WinMain.h"

#include "app/App.h"
#include "windows/WinChrono.h"
#include "windows/WinControle.h"
#include "windows/WinEnregistr.h"
#include "windows/WinInfos.h"
#include "windows/WinScores.h"

#include <QAction>
#include <QCheckBox>
#include <QTimer>

namespace brindlex {

// The side windows and dialogs exist once their hosts are installed; until
// then each call below does nothing.

void WinMain::montrerAPropos()
{
    if (m_hooks.aPropos)
        m_hooks.aPropos();
    else
        showWinInfos();
}

bool WinMain::afficherDialogueChargement()
{
    if (m_hooks.dialogueChargement)
        return m_hooks.dialogueChargement();
    WinEnregistr* dialog = winEnregistr();
    if (!dialog)
        return true; // no dialog to ask with: the current card game is loaded
    dialog->prepareLoadMode();
    dialog->showModal();
    return app()->ReponseAlerte;
}

void WinMain::montrerFenetreChrono()
{
    if (WinChrono* chrono = winChrono())
        chrono->show();
}

void WinMain::montrerFenetreControle()
{
    if (WinControle* liste = winControle())
        liste->show();
}

void WinMain::montrerFenetreScores()
{
    if (WinScores* scores = winScores())
        scores->show();
}

void WinMain::replacerFenetreChrono()
{
    if (WinChrono* chrono = winChrono())
        chrono->RePosFenetr(true, false);
}

bool WinMain::tictacCoche(bool otherwise) const
{
    WinChrono* chrono = winChrono();
    return chrono && chrono->CheckBoxTicTac() ? chrono->CheckBoxTicTac()->isChecked() : otherwise;
}

void WinMain::arreterFenetresLaterales()
{
    if (WinChrono* chrono = winChrono())
        chrono->TimerChrono()->stop();
    // A scores window shown only because a game has just ended is recorded
    // as hidden; one that the player keeps open is left alone.
    WinScores* scores = winScores();
    if (scores && scores->TimerClose()->isActive()) {
        scores->TimerClose()->stop();
        if (scores->isVisible()) {
            scores->hide();
            if (QAction* item = FenetreScores())
                item->setChecked(false);
        }
    }
}

} // namespace brindlex
