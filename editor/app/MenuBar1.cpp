#include "MenuBar1.h"

#include "app/App.h"

namespace bdxcreator {

MenuBar1::MenuBar1(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
    Untitled2();
}

void MenuBar1::Untitled0()
{
}

void MenuBar1::Untitled1()
{
}

void MenuBar1::Untitled2()
{
}

MenuBar1* menuBar1()
{
    App* application = app();
    return application ? application->MenuBar() : nullptr;
}

} // namespace bdxcreator
