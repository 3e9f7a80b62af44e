#include "app/App.h"

#include <QApplication>

namespace bdxcreator {

int App::run(int argc, char** argv)
{
    QApplication application(argc, argv);
    return 0;
}

} // namespace bdxcreator
