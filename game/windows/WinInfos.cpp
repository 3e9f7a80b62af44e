#include "windows/WinInfos.h"

#include "app/Ressources.h"
#include "windows/DialogsHost.h"
#include "windows/WindowKit.h"

#include "Localisation.h"

#include <QPointer>

namespace brindlex {

namespace {

QPointer<WinInfos>& instance()
{
    static QPointer<WinInfos> window;
    return window;
}

common::AboutContent gameContent(const DialogsHost& host)
{
    common::AboutContent content;
    content.title = Localisation::Menu_AppleApropos1();
    content.programName = QStringLiteral("Brindlex");
    content.shortVersion = host.ShortVersion();
    content.copyrightLine = host.Copyright() + Localisation::Infos_StTextCopRight();
    content.infoText = Localisation::Infos_Texte();
    content.icon = &IconApp_128;
    return content;
}

} // namespace

// The content is complete before the base class is built, since the base takes it in its
// constructor; this class keeps no reference to the host.
WinInfos::WinInfos(DialogsHost& host, QWidget* parent)
    : common::WinInfos(gameContent(host), parent)
{
}

void WinInfos::closingWork()
{
    letGo(instance(), this);
}

WinInfos* winInfos()
{
    return madeOnFirstUse(instance(), &dialogsHost);
}

void showWinInfos()
{
    if (WinInfos* window = winInfos())
        window->showModal();
}

} // namespace brindlex
