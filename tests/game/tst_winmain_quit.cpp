/*
 * Drives the main window through its quit path with doubles for sound, dialogs and beeps. A first
 * close does the quit work, is refused all the same and starts TimerQuit; the timer's action then
 * either closes the window, while DrapOkQuit is false, or calls the quitter hook with 0 once it is
 * true. The tests set up the App object, Fncts::DrapMenu and a temporary preferences folder before
 * they make a window, because that state belongs to the process and outlives a test. What they
 * check is the order of these steps and whether the preferences file was written.
 */
#include "app/App.h"
#include "app/Ressources.h"
#include "board/WinMain.h"
#include "windows/ModalWindow.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using brindlex::WinMain;

namespace {

const QString kPrefsFile = QStringLiteral("Brindlex Prefs.txt");

// The program as it stands once the start-up has finished.
void startedUp(const QString& prefsFolder)
{
    brindlex::App* a = brindlex::app();
    a->InitProg = true;
    // An earlier test that went through the quit path leaves this true, and a window made then
    // would take its first close for the second one.
    a->DrapOkQuit = false;
    a->DossierPref = QFileInfo(prefsFolder);
    // A fixed date keeps the state the same whatever day the tests run.
    a->DateDuJour = QDateTime(QDate(2026, 12, 12), QTime(18, 0));
    a->DateDerLaunch = a->DateDuJour;
    Fncts::DrapMenu = true;
}

} // namespace

class TestWinMainQuit : public QObject
{
    Q_OBJECT
    testsupport::FakeSounds m_sounds;
    // As a member it lasts for the whole run of the class, so the tests need no speed of their
    // own.
    platform::ScopedSpeed m_speed { 0.0 };

private slots:
    void close_isRefusedWithABeepWhileTheMenusAreOff()
    {
        testsupport::CountingBeeper beeper;
        QTemporaryDir prefs;
        startedUp(prefs.path());
        Fncts::DrapMenu = false; // a load, a deal or a dialog
        WinMain w;
        w.Start = true;
        QVERIFY(!w.close());
        QCOMPARE(beeper.count.load(), 1);
        QVERIFY(!brindlex::app()->DrapOkQuit);
        QVERIFY(w.Start);
        QVERIFY(!w.TimerQuit()->isActive());
        // The refusal comes before any quit work, so a close during a load leaves both the game
        // and the disk as they were.
        QVERIFY(!QFile::exists(QDir(prefs.path()).filePath(kPrefsFile)));
    }

    void close_stopsTheGameWritesThePreferencesOnceAndQuitsByTheTimer()
    {
        QTemporaryDir prefs;
        startedUp(prefs.path());
        WinMain w;
        // These fields are set to values a running game could have, so that the checks after the
        // close show a real reset and not the initial state.
        w.Start = true;
        w.InitDistrib = true;
        w.MouseIn = true;
        w.TpsChrono = 12.5;
        w.TicTacOn = true;
        QVERIFY(!w.close()); // the window stays until the quit timer fires
        QVERIFY(!w.Start && !w.InitDistrib && !w.MouseIn);
        QCOMPARE(double(w.TpsChrono), 0.0);
        QVERIFY(brindlex::app()->DrapOkQuit);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(w.TimerQuit()->isActive() && w.TimerQuit()->isSingleShot());
        const QString file = QDir(prefs.path()).filePath(kPrefsFile);
        QVERIFY(QFile::exists(file));
        // Without a tick-tock sound TicTac() gives null, and there is then no stop to look for in
        // the log.
        if (platform::SoundRef tictac = brindlex::TicTac())
            QVERIFY(m_sounds.log().contains(QStringLiteral("stop ") + tictac->filePath()));

        // With the first file out of the way, a file found at the end could only come from a
        // second write.
        QVERIFY(QFile::remove(file));
        QList<int> exits;
        brindlex::WinMain::Hooks hooks;
        // The hook records the exit code, so the test program itself goes on running.
        hooks.quitter = [&exits](int code) { exits << code; };
        w.setHooks(hooks);
        w.TimerQuit_Action(); // the application's quit: the window lets itself close
        QCOMPARE(exits, QList<int>({ 0 }));
        QVERIFY(!QFile::exists(file)); // written once only
    }

    void quitRequest_isTurnedIntoACloseOfTheWindow()
    {
        QTemporaryDir prefs;
        startedUp(prefs.path());
        WinMain w;
        QList<int> exits;
        brindlex::WinMain::Hooks hooks;
        hooks.quitter = [&exits](int code) { exits << code; };
        w.setHooks(hooks);
        // True as a result means that the close is cancelled. The quit work has not run yet, which
        // is why DrapOkQuit is still false below.
        QVERIFY(w.Event_CancelClose(true)); // refused: the quit timer takes over
        QVERIFY(!brindlex::app()->DrapOkQuit);
        QVERIFY(w.TimerQuit()->isActive());
        // The timer is stopped and its action called by hand, so each shot falls at a known point
        // without an event loop.
        w.TimerQuit()->stop();
        w.TimerQuit_Action(); // closes the window: the quit path runs
        QVERIFY(brindlex::app()->DrapOkQuit);
        // The first shot must only close the window; an exit here would skip the check that the
        // close itself does the saving.
        QVERIFY(exits.isEmpty());
        QVERIFY(QFile::exists(QDir(prefs.path()).filePath(kPrefsFile)));
        w.TimerQuit()->stop();
        w.TimerQuit_Action(); // second shot: the application quits
        QCOMPARE(exits, QList<int>({ 0 }));
    }

    void preferences_readAtStartAreWrittenBackAtQuit()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        const QString prefsFolder = dir.filePath(QStringLiteral("config/Brindlex"));
        QVERIFY(QDir().mkpath(prefsFolder));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("BrindlexSupp/DurazEdezi/Classic"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("BrindlexSupp/Sons"))));
        const QString file = QDir(prefsFolder).filePath(kPrefsFile);
        {
            // The inner block closes the file, and so flushes it, before the window reads it.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("VersionPrefs :@: Prefs v.1.8\nNb de Cartes :@: 24\nDistribAuto :@: True\n"
                      "Coord F Ctrl :@: 20,60,280,400,50%,*,0,0,0\n");
        }
        // Event_Open() has to set this itself, so it must not be left true by an earlier test.
        brindlex::app()->InitProg = false;
        brindlex::app()->DrapOkQuit = false;
        WinMain w;
        brindlex::WinMain::Hooks hooks;
        // Both hooks answer within the call, so the whole opening is over when Event_Open()
        // returns and no waiting is needed.
        hooks.chargeur = [&w] { w.FinChgtPlateau(true, QString(), QString()); };
        hooks.distribution = [&w] { w.FinAffPlateau(); };
        hooks.quitter = [](int) {};
        w.setHooks(hooks);
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
        w.Event_Open();
        QVERIFY(brindlex::app()->InitProg);
        QVERIFY(Fncts::DrapMenu);
        // What is read below can then only have been written by the close.
        QVERIFY(QFile::remove(file));
        w.close();

        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The input held four lines and the output has 38: the quit writes the full set, not just
        // the entries it has read.
        QCOMPARE(lines.size(), 38);
        QVERIFY(lines.contains(QStringLiteral("Nb de Cartes :@: 24")));
        QVERIFY(lines.contains(QStringLiteral("DistribAuto :@: True")));
        QVERIFY(!lines.filter(QStringLiteral("Coord F Ctrl :@: 20,60,280,400,")).isEmpty());
        const QSize size = w.tailleFenetre();
        // The two filters ask for one line holding both the size and the label; for a window of
        // 832 by 640 the first looks for ",832,640".
        QVERIFY(!lines.filter(QStringLiteral(",%1,%2").arg(size.width()).arg(size.height())).filter(QStringLiteral("Coord F Jeu")).isEmpty());
    }

    void close_beforeTheStartUpHasEndedWritesNothing()
    {
        QTemporaryDir prefs;
        startedUp(prefs.path());
        // This undoes one part of startedUp(): the quit path still runs and sets DrapOkQuit, but
        // it must leave the folder empty.
        brindlex::app()->InitProg = false;
        WinMain w;
        w.close();
        QVERIFY(brindlex::app()->DrapOkQuit);
        QVERIFY(QDir(prefs.path()).isEmpty());
    }

    void close_withASuspendedWorkerStopsItFirst()
    {
        QTemporaryDir prefs;
        startedUp(prefs.path());
        WinMain w;
        // Atomic because the worker thread writes it and the test thread reads it.
        std::atomic<bool> ended { false };
        platform::WorkerThread* flip = w.ThreadAffInvCarte();
        flip->setRun([&ended](platform::WorkerThread& thread) {
            // The thread stays in this loop until Suspend() returns false, and only then marks its
            // end.
            while (thread.Suspend()) {
            }
            ended = true;
        });
        flip->Start();
        // The close must meet a thread that is already suspended, so the test waits for that state
        // first.
        QTRY_COMPARE(flip->State(), int(platform::WorkerThread::Suspended));
        QVERIFY(!w.close());
        // Checked with no wait: the close itself has to see the thread end before it returns.
        QCOMPARE(flip->State(), int(platform::WorkerThread::NotRunning));
        QVERIFY(ended);
        QVERIFY(w.ArAnimInv);
        QVERIFY(QFile::exists(QDir(prefs.path()).filePath(kPrefsFile)));
    }

    void secondCloseAfterTheQuitPathIsReportedAndLetThrough()
    {
        testsupport::ScriptedDialogs dialogs;
        QTemporaryDir prefs;
        startedUp(prefs.path());
        WinMain w;
        w.close();
        QVERIFY(w.TimerQuit()->isActive());
        // With DrapOkQuit set, a plain close is let through but reported, since the timer should
        // have ended the program.
        QVERIFY(!w.Event_CancelClose(false));
        QCOMPARE(dialogs.plainMessages,
                 QStringList(QStringLiteral("Error ! Please contact the authors.\nThe application should be quitting!")));
        // The same call with true is the expected end, so the message count stays at 1.
        QVERIFY(!w.Event_CancelClose(true));
        QCOMPARE(dialogs.plainMessages.size(), 1);
    }

    void quit_whileADialogAwaitsItsAnswerIsRefused()
    {
        testsupport::CountingBeeper beeper;
        QTemporaryDir prefs;
        startedUp(prefs.path());
        WinMain w;
        QList<int> exits;
        brindlex::WinMain::Hooks hooks;
        hooks.quitter = [&exits](int code) { exits << code; };
        w.setHooks(hooks);
        brindlex::ModalWindow dialog;
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.closeAnswered(); });
        // Starts as true so that the check after the dialog fails if the timer's function never
        // ran.
        bool windowClosed = true;
        // The zero timer fires inside the event loop of showModal(), when the dialog is already
        // up.
        QTimer::singleShot(0, &dialog, [&] {
            // The system asks to quit: the window hands over to its timer,
            // whose close is then refused while the dialog holds the menus.
            w.Event_CancelClose(true);
            w.TimerQuit()->stop();
            w.TimerQuit_Action();
            // DrapOkQuit is set by the quit path alone, so false here means that the window's
            // close was refused.
            windowClosed = brindlex::app()->DrapOkQuit;
            dialog.close(); // refused too
            ok->click();
        });
        dialog.showModal();
        QVERIFY(!windowClosed);
        QVERIFY(exits.isEmpty());
        // One beep for the window's refused close and one for the dialog's.
        QCOMPARE(beeper.count.load(), 2);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(QDir(prefs.path()).isEmpty());
    }
};

int main(int argc, char** argv)
{
    // The application object comes first, because widgets cannot be made without one.
    brindlex::App app(argc, argv);
    TestWinMainQuit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winmain_quit.moc"
