#include "WinMain.h"

#include "app/App.h"

#include "Fncts/Flags.h"

#include <QLayout>
#include <QPointer>

#include <memory>

namespace brindlex {

WinMain::WinMain(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brindlex"));
    resize(832, 600);
    if (Menu1* bar = menu1())
        setMenuBar(bar);
}

WinMain::~WinMain()
{
    // The menu bar belongs to the application object: hand it back.
    if (Menu1* bar = menu1(); bar && menuWidget() == bar && bar->parentWidget() == this) {
        layout()->setMenuBar(nullptr);
        bar->setParent(nullptr);
    }
}

void WinMain::DebChgtPlateau()
{
    PlatEnCours = true;
    Fncts::DrapMenu = false;
    if (App* application = app())
        application->EnableMenuBoutons();
}

WinMain* winMain()
{
    static QPointer<WinMain> s_window;
    App* application = app();
    if (!s_window && application) {
        s_window = application->KeepWindow(std::make_unique<WinMain>());
        s_window->show();
    }
    return s_window;
}

} // namespace brindlex
