#pragma once

#include <QMainWindow>

namespace brindlex {

// The game's main window: the board.
class WinMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit WinMain(QWidget* parent = nullptr);
};

} // namespace brindlex
