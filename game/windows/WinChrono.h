#pragma once

#include "windows/SideWindows.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QTimer;

namespace common {
class LabBlockUI;
}

namespace brindlex {

using common::LabBlockUI;

// The chronometer: a small floating window below the board that shows how
// long the current game has lasted and switches the ticking sound. Its timer
// keeps the game's time (the score) up to date while a game runs. It follows
// the main window at the offset the user gave it. It has no close box, is
// never hidden and closes when the program quits.
class WinChrono : public QWidget
{
    Q_OBJECT
public:
    WinChrono(SideHost& host, QWidget* parent = nullptr);
    ~WinChrono() override;

    // The whole seconds last written into the time label.
    qint64 TpsMem = 0;

    // Controls. The play runs TimerChrono (repeating) while the game's clock
    // runs and stops it at a pause, a pair's note and the end of the game.
    QTimer* TimerChrono() const { return m_timerChrono; }
    QLabel* StaticText1() const { return m_staticText1; }
    QCheckBox* CheckBoxTicTac() const { return m_checkBoxTicTac; }
    QLabel* StaticTextChrono() const { return m_staticTextChrono; }
    brindlex::LabBlockUI* LabBlockUI(int index) const;

    // Handlers.
    void TimerChrono_Action();
    void CheckBoxTicTac_Action();

    // Places the window relative to the main window: follow when the main
    // window has moved, reset to go back to the default place.
    void RePosFenetr(bool follow, bool reset);

    // The offsets RePosFenetr keeps from one call to the next.
    const ChronoOffsets& offsets() const { return m_offsets; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Moved();

    SideHost& m_host;
    QTimer* m_timerChrono = nullptr;
    QLabel* m_staticText1 = nullptr;
    QCheckBox* m_checkBoxTicTac = nullptr;
    QLabel* m_staticTextChrono = nullptr;
    ChronoOffsets m_offsets;
    bool m_placing = false;
};

// The one chronometer window, created hidden on first use over the installed
// host (setSideHost) and owned by the host's main window; null while no host
// is installed.
WinChrono* winChrono();

} // namespace brindlex
