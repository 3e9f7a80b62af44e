#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "Fncts/UpdateAnswer.h"
#include "Localisation.h"

#include <QTimer>

namespace brindlex {

void WinMain::EnvoyerVerMaJ()
{
    if (UpdateSocket* socket = SocketVerMaJ())
        socket->get(m_adresseVerMaJ);
}

void WinMain::SocketVerMaJ_PageReceived(const QString& address, int, const QByteArray& body)
{
    Fncts::TexteVerMaJ = UpdateCheck::pageAnswer(address, body);
    // Single shot after the current period: 1 ms, or 1 s while an earlier
    // answer still waits for the menus.
    if (QTimer* timer = TimerVerMaJ())
        timer->start();
}

void WinMain::SocketVerMaJ_Error(int code)
{
    Fncts::TexteVerMaJ = QString::number(code);
    if (QTimer* timer = TimerVerMaJ())
        timer->start();
}

void WinMain::TimerVerMaJ_Action()
{
    QTimer* timer = TimerVerMaJ();
    const bool pasMaintenant = Fncts::VrfVerMaJ(QStringLiteral(BDX_VERSION), Localisation::Txt_Ver_a_jour(),
        Localisation::Txt_Ver_Nouv(), Localisation::Txt_Ver_MaJ_impo(), Localisation::Btn_Ok(),
        Localisation::Btn_Historic(), Localisation::Btn_SiteWeb(), Localisation::Btn_Fermer());
    if (!timer)
        return;
    if (pasMaintenant) {
        // The menus are disabled: try again every second.
        timer->setInterval(1000);
        timer->start();
        return;
    }
    timer->stop();
    timer->setInterval(1);
}

} // namespace brindlex
