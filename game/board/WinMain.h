#pragma once

#include <QMainWindow>

namespace brindlex {

// The game's main window: the board.
class WinMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit WinMain(QWidget* parent = nullptr);
    ~WinMain() override;

    // Starts a new deal of the current card game.
    void DebChgtPlateau();

    bool Animations = false;
    bool Start = false;
    bool SonOn = false;
    qint16 NbCartes = 12;
    bool VoirTouches = false;
    bool Paused = false;
    bool PlatEnCours = false;
};

// The one main window, created and shown on first use; the application object
// keeps it until the program ends.
WinMain* winMain();

} // namespace brindlex
