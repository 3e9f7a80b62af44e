/*
 * Links the update socket and its timer to UpdateCheck: a page or an error is passed on together
 * with the timer, whose action then supplies this program's version.
 */
#include "board/WinMain.h"

namespace brindlex {

void WinMain::EnvoyerVerMaJ()
{
    if (UpdateSocket* socket = SocketVerMaJ())
        socket->get(m_adresseVerMaJ);
}

void WinMain::SocketVerMaJ_PageReceived(const QString& address, int, const QByteArray& body)
{
    UpdateCheck::pageReceived(TimerVerMaJ(), address, body);
}

void WinMain::SocketVerMaJ_Error(int code)
{
    UpdateCheck::errorReceived(TimerVerMaJ(), code);
}

void WinMain::TimerVerMaJ_Action()
{
    UpdateCheck::timerAction(TimerVerMaJ(), QStringLiteral(BDX_VERSION));
}

} // namespace brindlex
