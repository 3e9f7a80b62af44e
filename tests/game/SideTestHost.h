/*
 * Stands in for the game behind the side windows, so that they can be tested with no game running.
 * A test sets the fields, and each getter answers from its field as it stands at the time of the
 * call. Requests from a window travel the other way: setters overwrite the same fields, while
 * turned cells and keys are appended in order and starts of the quit timer are counted.
 */
#pragma once

// A scripted host for the side windows' tests: plain fields for the game's
// state and a record of what the windows asked of it.

#include "windows/SideWindows.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

namespace testsupport {

class SideTestHost final : public brindlex::SideHost
{
public:
    // Borrowed: the host neither creates nor deletes it, and mainWindow() returns null until a
    // test sets it.
    QWidget* main = nullptr;
    bool initDistrib = true;
    bool paused = false;
    bool start = false;
    bool mouseIn = false;
    bool triche = false;
    qint16 nbCartes = 12;
    std::vector<QImage> vignettes;
    brindlex::PlayClockReading clock;
    // Stays at -1 until setTpsChrono() is called, then holds the last value given.
    double tpsChrono = -1;
    bool ticTacOn = true;
    bool initProg = true;
    bool drapOkQuit = false;
    bool drapBdxSupCt = false;
    QString pathJeuCourant;
    QFileInfo dossierJeux;
    QAction* fenetreControle = nullptr;

    // Cells asked to be turned, with MouseIn as it was then.
    struct Turn
    {
        qint16 colonne;
        qint16 rangee;
        bool mouseIn;
    };
    std::vector<Turn> turns;
    QStringList keys;
    int quitTimerStarts = 0;

    QWidget* mainWindow() const override { return main; }
    bool InitDistrib() const override { return initDistrib; }
    bool Paused() const override { return paused; }
    bool Start() const override { return start; }
    void setMouseIn(bool value) override { mouseIn = value; }
    bool Triche() const override { return triche; }
    void setTriche(bool value) override { triche = value; }
    qint16 NbCartes() const override { return nbCartes; }
    QImage Vignette(int index) const override
    {
        // An index outside the list, such as -1, or 3 with three images, gives a null QImage
        // instead of reading past the vector.
        return index >= 0 && std::size_t(index) < vignettes.size() ? vignettes[std::size_t(index)] : QImage();
    }
    // mouseIn is copied at the moment of the call, so a later setMouseIn() leaves the turns
    // already recorded as they were.
    void InverserCarte(qint16 colonne, qint16 rangee) override { turns.push_back({colonne, rangee, mouseIn}); }
    void ToucheAppuyee(const QString& key) override { keys << key; }
    brindlex::PlayClockReading PlayClock() const override { return clock; }
    void setTpsChrono(double seconds) override { tpsChrono = seconds; }
    bool TicTacOn() const override { return ticTacOn; }
    void setTicTacOn(bool on) override { ticTacOn = on; }
    void startTimerQuit() override { ++quitTimerStarts; }
    bool InitProg() const override { return initProg; }
    bool DrapOkQuit() const override { return drapOkQuit; }
    bool DrapBdxSupCt() const override { return drapBdxSupCt; }
    QString PathJeuCourant() const override { return pathJeuCourant; }
    QFileInfo DossierJeux() const override { return dossierJeux; }
    QAction* FenetreControle() const override { return fenetreControle; }
};

} // namespace testsupport
