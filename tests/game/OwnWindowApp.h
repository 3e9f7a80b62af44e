#pragma once

// The game's application object over a main window that the test makes
// itself (the program's own, with the user's folders, is never made), and
// what the tests that drive that window ask of it.

#include "app/App.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "platform/WorkerThread.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace testsupport {

class OwnWindowApp final : public brindlex::App
{
public:
    using App::App;
    // The preferences window as the menu item opens it.
    using App::ShowWinPrefs;
    QPointer<brindlex::WinMain> fenetre;

protected:
    brindlex::WinMain* MainWindow() override { return fenetre; }
};

// Closes the main window as a user does and fires the quit timer's shot at
// once, so that the quit runs to its end without waiting for the timer.
inline void closeAndQuit(brindlex::WinMain& w)
{
    w.close();
    w.TimerQuit()->stop();
    w.TimerQuit_Action();
}

// The game's main window among the top-level windows, null before the
// program's own start has made it (a test that runs that start).
inline brindlex::WinMain* programMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<brindlex::WinMain*>(widget))
            return window;
    }
    return nullptr;
}

// The window at rest: menus on, no deal or flip running, no worker and no
// request pending.
inline bool auRepos(brindlex::WinMain& w)
{
    return Fncts::DrapMenu && !w.PlatEnCours && !w.InvEnCours
        && w.ThreadAffInvCarte()->State() == platform::WorkerThread::NotRunning
        && w.ThreadAffPlateau()->State() == platform::WorkerThread::NotRunning
        && w.ThreadChgPlateau()->State() == platform::WorkerThread::NotRunning && !w.TimerThr()->isActive();
}

// How many cells of the board hold a card.
inline int cartesEnJeu(const brindlex::WinMain& w)
{
    int n = 0;
    for (int i = 0; i < 32; ++i)
        n += w.Jeu.caseVide(i % 8, i / 8) ? 0 : 1;
    return n;
}

// A copy of the folder tree source at target, its sub-folders included;
// every name joined as an entry (a name may begin with ":").
inline bool copierDossier(const QString& source, const QString& target)
{
    const QDir from(source);
    if (!QDir().mkpath(target))
        return false;
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo item(it.next());
        const QString copie = target + u'/' + from.relativeFilePath(item.filePath());
        if (item.isDir() ? !QDir().mkpath(copie) : !QFile::copy(item.filePath(), copie))
            return false;
    }
    return true;
}

} // namespace testsupport
