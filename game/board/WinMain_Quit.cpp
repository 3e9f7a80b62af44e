#include "board/WinMain.h"

#include "board/GameHosts.h"

#include "app/App.h"
#include "app/Ressources.h"

#include "Fncts/Flags.h"
#include "Fncts/Small.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/SingleInstance.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

namespace brindlex {

void WinMain::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(common::closingForQuit()))
        event->ignore();
    else
        event->accept();
}

bool WinMain::Event_CancelClose(bool appQuitting)
{
    App* a = app();
    if (a->DrapOkQuit) {
        if (!appQuitting)
            platform::dialogs().plainMessage(
                QStringLiteral("Error ! Please contact the authors.\nThe application should be quitting!"), this);
        Fncts::WAcrashWinClose(this);
        return false;
    }
    if (appQuitting) {
        TimerQuit()->start();
        return true;
    }
    if (!Fncts::DrapMenu) {
        platform::beeper().beep();
        return true;
    }

    // The close is decided: a later start now waits for this program to end
    // instead of asking it to come forward.
    platform::SingleInstance::announceClosing();
    InitDistrib = false;
    MouseIn = false;
    Start = false; // a game still running is abandoned, not ranked
    if (TicTacOn) {
        if (platform::SoundRef tictac = TicTac())
            tictac->stop();
    }
    TpsChrono = 0.0;
    arreterFenetresLaterales();
    ArAnimInv = true;
    Jeu.ArretInv = true;
    m_hotes->setQuitting(true);
    arreterTravailleurs();

    if (a->InitProg)
        PrefsSauver();
    a->DrapOkQuit = true;
    Fncts::DrapMenu = false;
    TimerQuit()->start();
    return true;
}

void WinMain::arreterTravailleurs()
{
    // Every worker is asked to stop and woken from a suspend or a sleep; none
    // is left running when the window and its state go away.
    const std::array<platform::WorkerThread*, 3> threads { ThreadAffPlateau(), ThreadAffInvCarte(), ThreadChgPlateau() };
    for (platform::WorkerThread* thread : threads)
        thread->requestStop();
    for (platform::WorkerThread* thread : threads)
        thread->finish(platform::timings::kThreadJoinTimeoutMs);
}

void WinMain::TimerQuit_Action()
{
    if (!app()->DrapOkQuit) {
        close();
        return;
    }
    // The application's quit: every visible window is asked to close; one
    // refusal cancels the quit.
    if (!common::closeApplicationWindows(*this))
        return;
    if (m_hooks.quitter)
        m_hooks.quitter(0);
    else
        QCoreApplication::exit(0);
}

} // namespace brindlex
