#include "window/WinMain.h"
#include "app/WinPrefs.h"

#include "app/App.h"

#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "UpdateCheck.h"
#include "platform/DialogService.h"

#include <QProgressBar>
#include <QTimer>

// The request timer, the update check and the calls into the application
// object that the window's start and close make.

namespace bdxcreator {

void WinMain::TimerAct_Action()
{
    App* a = app();
    const QString request = a->ThrPt1;
    if (request == QLatin1String("FairePopMjeux")) {
        Fncts::DrapMenu = true;
        a->initProg = true;
        FairePopJeux(Fncts::PasNil_Existe_Alias(a->DossJeux, true));
        a->ThrPt1 = QString();
        return;
    }
    if (request == QLatin1String("PivotImg-Encours")) {
        m_ProgBarCalcul->setValue(Fncts::FnctsPivImgNbre);
        return;
    }
    if (request == QLatin1String("PivotImg-Fin")) {
        PivotImgB();
        return;
    }
    // Any other request is a fault; the slot keeps it.
    platform::dialogs().plainMessage(QStringLiteral("Please contact the authors.\nTimerAct\nApp.ThrPt1 = '") + request
                                         + QLatin1Char('\''),
                                     this);
}

void WinMain::EnvoyerVerMaJ()
{
    m_SocketVerMaJ->get(m_adresseVerMaJ);
}

void WinMain::SocketVerMaJ_Error(int code)
{
    common::UpdateCheck::errorReceived(m_TimerVerMaJ, code);
}

void WinMain::SocketVerMaJ_PageReceived(const QString& address, int, const QByteArray& content)
{
    common::UpdateCheck::pageReceived(m_TimerVerMaJ, address, content);
}

void WinMain::TimerVerMaJ_Action()
{
    common::UpdateCheck::timerAction(m_TimerVerMaJ, app()->Version().shortVersion);
}

// Calls into the application object; a test's hook, when set, takes the
// call's place.

bool WinMain::appPrefsCharger()
{
    if (m_hooks.PrefsCharger)
        return m_hooks.PrefsCharger();
    return app()->PrefsCharger();
}

void WinMain::appPrefsSauver()
{
    if (m_hooks.PrefsSauver)
        m_hooks.PrefsSauver();
    else
        app()->PrefsSauver();
}

void WinMain::appEnableMenuBoutons()
{
    if (m_hooks.EnableMenuBoutons)
        m_hooks.EnableMenuBoutons();
    else
        app()->EnableMenuBoutons();
}

void WinMain::montrerWinPrefs()
{
    if (m_hooks.WinPrefs)
        m_hooks.WinPrefs();
    else
        showWinPrefs();
}

void WinMain::montrerWinInfos()
{
    app()->ShowWinInfos();
}

} // namespace bdxcreator
