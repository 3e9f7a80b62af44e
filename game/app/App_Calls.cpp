// The application object's calls into windows and subsystems that live
// elsewhere. Each is one small function so that the window it reaches is
// named in one place.

#include "App.h"

#include "app/Ressources.h"
#include "board/WinMain.h"
#include "windows/WinControle.h"
#include "windows/WinCopyRgPaire.h"
#include "windows/WinInfos.h"
#include "windows/WinPrefs.h"
#include "windows/WinScores.h"

#include "platform/SoundService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace brindlex {

WinMain* App::MainWindow()
{
    return winMain();
}

void App::ShowWinControle(bool visible)
{
    if (WinControle* window = winControle())
        window->setVisible(visible);
}

void App::ShowWinScores(bool visible)
{
    if (WinScores* window = winScores())
        window->setVisible(visible);
}

void App::ShowWinPrefs()
{
    if (WinPrefs* window = winPrefs())
        window->showModal();
}

void App::ShowWinInfos()
{
    showWinInfos();
}

void App::ShowWinCopyRgPaire()
{
    if (WinCopyRgPaire* window = winCopyRgPaire())
        window->showModal();
}

void App::DebChgtPlateau()
{
    if (WinMain* window = MainWindow())
        window->DebChgtPlateau();
}

void App::ModePause()
{
    if (WinMain* window = MainWindow())
        window->ModePause();
}

void App::AfficherTouches()
{
    if (WinMain* window = MainWindow())
        window->AfficherTouches();
}

void App::SendUpdateRequest()
{
    if (WinMain* window = MainWindow())
        window->EnvoyerVerMaJ();
}

void App::EnableSideWindowButtons(bool resetEnabled, bool closeEnabled)
{
    if (WinScores* scores = winScores()) {
        if (QPushButton* reset = scores->BoutonReset())
            reset->setEnabled(resetEnabled);
        if (QPushButton* close = scores->BoutonFermer())
            close->setEnabled(closeEnabled);
    }
    if (WinControle* cards = winControle()) {
        if (QPushButton* close = cards->BoutonFermer())
            close->setEnabled(closeEnabled);
    }
}

bool App::OpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void App::PlayLockSound()
{
    const platform::SoundRef lock = Cadenas_Lock_1();
    if (!lock)
        return;
    lock->play();
    // isPlaying() is bounded by the clip's length, so the wait always ends;
    // workers keep running meanwhile.
    while (lock->isPlaying())
        platform::waitMs(platform::timings::kPollStepMs);
}

} // namespace brindlex
