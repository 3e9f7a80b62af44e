#pragma once

#include <QApplication>

namespace brindlex {

// The game's application object.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // Creates the application object, opens the main window and runs the event loop.
    static int run(int argc, char** argv);
};

} // namespace brindlex
