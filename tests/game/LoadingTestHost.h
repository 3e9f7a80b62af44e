#pragma once

// The game's main window as the loading worker and the request server see
// it: every request is taken and does nothing; the end of a load, its result
// and the card-list rows are noted. Tests override what they record; the load
// benchmark uses it as it is.

#include "board/LoadingWorker.h"
#include "board/RequestHost.h"

#include <QImage>

namespace testsupport {

class LoadingTestHost : public brindlex::RequestHost, public brindlex::LoadingHost
{
public:
    bool ended = false;
    bool loaded = false;
    int rowsAdded = 0;
    brindlex::LoadingWorker* loader = nullptr; // gives the thumbnails when set

    bool ClicEnCours() const override { return false; }
    bool InvEnCours() const override { return false; }
    bool Start() const override { return false; }
    bool InitProg() const override { return true; }
    QWidget* mainWindow() const override { return nullptr; }
    void invalidateBoard() override {}
    void invalidateBoard(const QRect&) override {}
    void showWindowsAtStart() override {}
    void AfficherLogo(bool) override {}
    void deselectCardRow(int) override {}
    void removeCardRow(int) override {}
    void AffWRgPr() override {}
    void setInvEnCours(bool) override {}
    void FinAffInvCarte() override {}
    void FinPartie(bool) override {}
    void setMainTitle(const QString&) override {}
    void setAboutGameMenuText(const QString&) override {}
    void showMainWindow() override {}
    void setCardListStatus(const QString&) override {}
    void addCardRow(const QString&) override { ++rowsAdded; }
    void fillCardRow(int, const QString&, const QImage&, const QString&, const QString&) override {}
    QImage Vignette(int index) const override { return loader ? loader->result().Vignette.at(index) : QImage(); }
    void FinChgtPlateau(bool ok, const QString&, const QString&) override
    {
        ended = true;
        loaded = ok;
    }
    void FinAffPlateau() override {}
    void stopFlip() override {}
    void resetBoardForLoad() override {}
};

} // namespace testsupport
