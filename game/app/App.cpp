#include "App.h"

#include "board/WinMain.h"

namespace brindlex {

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Brindlex"));
    setApplicationVersion(QStringLiteral(BDX_VERSION));
}

int App::run(int argc, char** argv)
{
    App app(argc, argv);
    WinMain window;
    window.show();
    return app.exec();
}

} // namespace brindlex
