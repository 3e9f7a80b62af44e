#include "WinMain.h"

namespace brindlex {

WinMain::WinMain(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brindlex"));
    resize(832, 600);
}

} // namespace brindlex
