/*
 * Tests the main window's start-up, from Event_Open() through the opening sequence to a dealt game
 * or to the quit. Most tests install a Script, whose hooks stand in for the load, the dialogs, the
 * deal and the exit and write them into one log, so the order of steps can be compared as a list.
 * Others enter the sequence halfway through TestAccess, by setting TypWMopen and calling
 * FinWMopen(), and a few use runProgram(), which runs the real loading under a real event loop.
 * The App object and Fncts::DrapMenu are shared by all windows, so init() resets them before each
 * test.
 */
#include "app/App.h"
#include "board/OverlayLabel.h"
#include "board/WinMain.h"
#include "windows/WinChrono.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "TestSupport.h"
#include "platform/Ticks.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <functional>

namespace brindlex {

// Reaches the opening sequence and its state.
class TestAccess
{
public:
    // On the first call of a sequence the step says whether the about box is to be shown: "True"
    // shows it once, "False" leaves it out. Later calls come from the window itself as loads end.
    static void FinWMopen(WinMain& w, const QString& step) { w.FinWMopen(step); }
    // The state is handed out by reference so that tests can set it as well as read it.
    // "WMopen-False-" loads the current card game at once, "WMopen-True-" opens the load dialog
    // first, and an empty string means that the sequence is over.
    static QString& TypWMopen(WinMain& w) { return w.TypWMopen; }
};

} // namespace brindlex

using brindlex::TestAccess;
using brindlex::WinMain;

namespace {

// A scripted world around the opening sequence: each load answers from a
// queue of outcomes, and every outside step is written into one log.
struct Script
{
    QStringList log;
    // Used up from the front. With { false, true } the first load fails and the second succeeds; a
    // load with nothing left in the queue fails.
    QList<bool> loads; // outcomes of the next loads
    bool dialogAnswer = true;
    // Counts the loads asked for, so a test can prove that no further one was tried even though an
    // outcome was still queued.
    int loadCount = 0;

    // The hooks keep a pointer to this Script and a reference to the window, so both must still
    // exist whenever a hook runs.
    void install(WinMain& w)
    {
        brindlex::WinMain::Hooks hooks;
        hooks.chargeur = [this, &w] {
            ++loadCount;
            const bool ok = loads.isEmpty() ? false : loads.takeFirst();
            // Logged when the load is asked for, not when its answer arrives, so the entry is
            // there as soon as the call returns.
            log << (ok ? QStringLiteral("load ok") : QStringLiteral("load failed"));
            // The answer is posted, so it reaches the window only after the hook has returned, as
            // with a load that runs in the background. With the window as context, the answer is
            // dropped if the window is destroyed first.
            QTimer::singleShot(0, &w, [&w, ok] { w.FinChgtPlateau(ok, QString(), QString()); });
        };
        hooks.dialogueChargement = [this] {
            log << QStringLiteral("load dialog");
            return dialogAnswer;
        };
        hooks.aPropos = [this] { log << QStringLiteral("about"); };
        // Only logs; FinAffPlateau() is not called, so a scripted run goes no further than asking
        // for the deal.
        hooks.distribution = [this] { log << QStringLiteral("deal"); };
        hooks.quitter = [this](int) { log << QStringLiteral("exit"); };
        w.setHooks(std::move(hooks));
    }
};

// The support folder beside the program, with its games folder and the
// default card game.
void makeSupportFolder(const QTemporaryDir& dir)
{
    // mkpath() makes the missing parents too, so BrindlexSupp and DurazEdezi need no calls of
    // their own.
    QDir().mkpath(dir.filePath(QStringLiteral("BrindlexSupp/DurazEdezi/Classic")));
    QDir().mkpath(dir.filePath(QStringLiteral("BrindlexSupp/Sons")));
}

// Puts back the state of a program that has not started yet. Without an argument there is no
// preferences folder, so a quit has nowhere to write; a test that wants to prove that nothing is
// written passes a real folder instead.
void resetApp(const QString& prefsFolder = QString())
{
    brindlex::App* a = brindlex::app();
    a->InitProg = false;
    a->DrapOkQuit = false;
    a->NomJeuDef = QStringLiteral("Classic");
    // Differs from NomJeuDef on purpose: the sequence falls back to the default only when the game
    // that failed was another one.
    a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Other");
    a->DossierJeux = QFileInfo(QStringLiteral("/nowhere/DurazEdezi"));
    a->DossierPref = prefsFolder.isEmpty() ? QFileInfo() : QFileInfo(prefsFolder);
    a->NbJeux = 0;
    a->NbSepGrp = 0;
    a->DrapGrps = false;
    Fncts::DrapMenu = false;
}


// One run of the program as a user runs it: the application's event loop and
// quit rule, the Qt message boxes answered by their default button as they
// show, the real loading of "Classic" from the build's support folder. The
// run ends by the File menu's Quit once the card game is dealt, or fails
// after a bound.
struct RunResult
{
    // It is 0 after a normal quit and 2 when the time bound ended the run; -1 stays if the loop
    // never returned a code.
    int exitCode = -1;
    QStringList messages; // the message boxes' texts, in order
    QStringList log;      // "about" when the about window was shown
    // True if the main window was visible when the quit was triggered. It stays false in a run
    // ended by the bound.
    bool dealt = false;
    QString reference;    // the current card game at quit
};

// Only the about box is replaced by a hook; loading, dealing and quitting are the program's own.
// The optional prepare function gets the window before the event loop starts, which lets a test
// note its address before Event_Open() runs.
RunResult runProgram(const QString& configFolder, const std::function<void(WinMain&)>& prepare = {})
{
    RunResult result;
    WinMain w;
    brindlex::WinMain::Hooks hooks;
    hooks.aPropos = [&result] { result.log << QStringLiteral("about"); };
    w.setHooks(std::move(hooks));
    w.setDossiersDemarrage(gamePrefsFolder(configFolder, testsupport::binDir()), testsupport::binDir());
    if (prepare)
        prepare(w);

    QTimer answerer;
    // An interval of 0 fires on each pass of the event loop, including the nested loop a modal
    // message box runs, so a box is answered while the code that opened it is still waiting.
    answerer.setInterval(0);
    QObject::connect(&answerer, &QTimer::timeout, [&result] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        // Noted before the click, since the click ends the box.
        result.messages << box->text();
        QAbstractButton* button = box->defaultButton();
        // A box without a default button is answered by its first one, as otherwise the run would
        // hang until the bound.
        if (button == nullptr && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button != nullptr)
            button->click();
    });
    QTimer quitter;
    quitter.setInterval(0);
    QObject::connect(&quitter, &QTimer::timeout, [&w, &quitter, &result] {
        brindlex::App* a = brindlex::app();
        // All four must agree: the start-up is over, the menus are on, no load or deal is under
        // way and a game has been dealt. Until then the timer simply tries again.
        if (!a->InitProg || !Fncts::DrapMenu || w.PlatEnCours || !w.InitDistrib)
            return;
        // Stopped first, so that later passes of the loop cannot trigger Quit a second time.
        quitter.stop();
        result.dealt = w.isVisible();
        // Read before the quit, while the current card game is still the one that was dealt.
        result.reference = a->PathJeuCourant;
        w.FichierQuitter()->trigger();
    });
    QTimer bound;
    bound.setSingleShot(true);
    // The code 2 differs from the 0 of a normal quit, so a start that hangs shows up as a failed
    // comparison instead of blocking the test.
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(2); });

    answerer.start();
    quitter.start();
    // In milliseconds, so one minute.
    bound.start(60000);
    // Posted, not called, so that the opening runs inside exec() as in the program. A message box
    // closing before the main window is shown then really puts the quit rule to the test.
    QTimer::singleShot(0, &w, [&w] { w.Event_Open(); });
    result.exitCode = QApplication::exec();
    return result;
}
} // namespace

class TestWinMainStartup : public QObject
{
    Q_OBJECT
    // One sound double for the whole run: the shipped sounds are opened once
    // and kept.
    testsupport::FakeSounds m_sounds;

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one.
    void init() { resetApp(); }

    void window_isTheBoardUnderTheMenuBarAndCannotBeResized()
    {
        WinMain w;
        QVERIFY(w.isHidden());
        QCOMPARE(w.CanvPlat()->size(), QSize(832, 600));
        // With this constraint the layout fixes the window to its size hint, so the user cannot
        // stretch it.
        QVERIFY(w.layout()->sizeConstraint() == QLayout::SetFixedSize);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        // Only index 0 has a label; asking for index 1 gives null.
        QVERIFY(w.LabBlockUI(0) && !w.LabBlockUI(1));
        QCOMPARE(w.LabBlockUI(0)->text(), QStringLiteral("UI"));
        QCOMPARE(w.TimerQuit()->interval(), 10);
        // The menu-item getters find the application's bar.
        QVERIFY(w.FichMenu() && w.OptionsNbCartes() && w.FichierChargerJeu());
        // Different indexes must lead to different items, and the Index property has to match the
        // index asked for.
        QVERIFY(w.OptSmNbC(3) && w.OptSmNbC(0) && w.OptSmNbC(3) != w.OptSmNbC(0));
        QCOMPARE(w.OptSmNbC(3)->property("Index").toInt(), 3);
        QVERIFY(w.FenetreScores() && w.AppleAPropJeu() && w.FichierQuitter());
        // Nothing may run before Event_Open(): a timer already going would act on a window that is
        // not set up.
        QVERIFY(!w.TimerQuit()->isActive() && !w.TimerVerMaJ()->isActive() && !w.TimerThr()->isActive());
    }

    void dataModel_arraysHaveTheirSizesAndCellsTheirPlace()
    {
        WinMain w;
        // The 32 cells are numbered along the rows: cell i is at column i % 8 and row i / 8, so
        // cell 31 is column 7, row 3.
        QCOMPARE(w.CarteRecto.size() * w.CarteRecto[0].size(), size_t(32));
        QCOMPARE(w.Vignette.size(), size_t(32));
        QCOMPARE(w.MeilleursScores.MNom.size(), size_t(20));
        QCOMPARE(w.Son.size(), size_t(3));
        QVERIFY(w.ImgExt.isEmpty() && w.ModeDistrib.isEmpty() && w.PosTasCartes.isEmpty());
        // Cell 13 is column 5, row 1.
        w.NomCarte[13 % 8][13 / 8] = QStringLiteral("x");
        QCOMPARE(w.NomCarte[5][1], QStringLiteral("x"));
    }

    void screenCheck_needsTheWholeWindow_data()
    {
        // The offsets are added to the size the window needs, which places the rows just on and
        // just off the limit: an exact fit passes, and one pixel less in either direction fails.
        QTest::addColumn<int>("dw");
        QTest::addColumn<int>("dh");
        QTest::addColumn<bool>("passes");
        QTest::newRow("exactly the window") << 0 << 0 << true;
        QTest::newRow("one pixel narrower") << -1 << 0 << false;
        QTest::newRow("one pixel lower") << 0 << -1 << false;
        QTest::newRow("larger") << 100 << 100 << true;
    }
    void screenCheck_needsTheWholeWindow()
    {
        QFETCH(int, dw);
        QFETCH(int, dh);
        QFETCH(bool, passes);
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir dir;
        WinMain w;
        Script script;
        script.install(w);
        // Asked of the window itself, since the height includes more than the board and can vary
        // with the platform's style.
        const QSize needed = w.tailleFenetre();
        QVERIFY(needed.height() >= 600);
        // Set up before Event_Open(), which is where the screen is measured.
        testsupport::FakeScreen screen(QSize(needed.width() + dw, needed.height() + dh));
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        w.Event_Open();

        const QString quitMessage = Localisation::Txt_ResolMini() + QStringLiteral("\n \n") + Localisation::Txt_ApplicVaQuitter();
        bool shown = false;
        // The boxes are searched by text because a start that passes the screen check may show
        // other ones, for example about a load that failed.
        for (const auto& box : dialogs.boxes) {
            if (box.request.message == quitMessage) {
                shown = true;
                // A single button is offered: with both other captions empty the user can do
                // nothing but quit.
                QCOMPARE(box.request.actionCaption, Localisation::Btn_Quit());
                QVERIFY(box.request.cancelCaption.isEmpty() && box.request.alternateCaption.isEmpty());
                QCOMPARE(box.request.icon, qint16(1));
            }
        }
        // Checked both ways: the box must appear on a small screen and must not on a sufficient
        // one.
        QCOMPARE(shown, !passes);
        if (!passes) {
            QCOMPARE(beeper.count.load(), 1);
            // The folder is forgotten before the close, and that is what keeps the quit path from
            // writing preferences.
            QVERIFY(brindlex::app()->DossierPref.filePath().isEmpty());
            QVERIFY(brindlex::app()->DrapOkQuit); // the quit path has run
            // The start made the folder before the window; nothing is written in it.
            QVERIFY(QDir(dir.filePath(QStringLiteral("config/Brindlex"))).isEmpty());
        }
    }

    void prefsFolder_fallsBackBesideTheProgram()
    {
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        makeSupportFolder(dir);
        {
            // Each case has a block of its own, so its window is gone before resetApp() clears the
            // state for the next one.
            WinMain w;
            Script script;
            script.install(w);
            QDir().mkpath(dir.filePath(QStringLiteral("config")));
            w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
            w.Event_Open();
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("config/Brindlex"))).isDir());
            QCOMPARE(brindlex::app()->DossierPref.absoluteFilePath(), dir.filePath(QStringLiteral("config/Brindlex")));
        }
        resetApp();
        {
            // A configuration folder not made yet is made, not passed over.
            WinMain w;
            Script script;
            script.install(w);
            w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("home/.config")), dir.path()),
                                   dir.path());
            w.Event_Open();
            QCOMPARE(brindlex::app()->DossierPref.absoluteFilePath(),
                     dir.filePath(QStringLiteral("home/.config/Brindlex")));
            // The mask keeps the owner, group and other bits and leaves out Qt's User bits, which
            // describe the current user's rights. What remains must be the owner's three bits
            // alone, the equivalent of mode 0700.
            QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("home/.config"))).permissions() & QFile::Permissions(0x7077),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The place beside the program must stay untouched as long as the configuration folder
            // could be made.
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("BrindlexPrefs"))));
        }
        resetApp();
        {
            // Only one that cannot be made sends the preferences beside the program.
            QFile blocker(dir.filePath(QStringLiteral("file")));
            // Opening for writing creates a plain file, and no folder can be made below a file, so
            // "file/.config" is bound to fail.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            WinMain w;
            Script script;
            script.install(w);
            w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("file/.config")), dir.path()),
                                   dir.path());
            w.Event_Open();
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("BrindlexPrefs"))).isDir());
            QCOMPARE(brindlex::app()->DossierPref.absoluteFilePath(), dir.filePath(QStringLiteral("BrindlexPrefs")));
        }
    }

    void prefsFolder_thatCannotBeMadeEndsTheStartUp()
    {
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("BrindlexPrefs")));
        // This one file blocks both places: the configuration path lies below it, and the fallback
        // folder would need its very name.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        WinMain w;
        Script script;
        script.install(w);
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("BrindlexPrefs/.config")), dir.path()),
                               dir.path());
        w.Event_Open();
        QCOMPARE(dialogs.plainMessages.size(), 1);
        QCOMPARE(dialogs.plainMessages[0],
                 QStringLiteral("Error !\nPlease contact the authors.\n\nImpossible to create the Preferences folder."));
        QCOMPARE(beeper.count.load(), 1);
        QVERIFY(Fncts::DrapMenu || brindlex::app()->DrapOkQuit);
        // Left empty, so that later steps find no folder to write preferences into.
        QVERIFY(brindlex::app()->DossierPref.filePath().isEmpty());
        // The start-up has to stop before the opening sequence asks for a card game.
        QCOMPARE(script.loadCount, 0);
    }

    void startUp_readsThePreferencesAndPicksTheOpeningType_data()
    {
        // The control key reverses the ChoixJeuDemar preference: the load dialog opens when
        // exactly one of the two is set. The card counts differ from row to row, so that each of
        // the four menu items gets its turn.
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("control");
        QTest::addColumn<qint16>("cards");
        QTest::addColumn<QString>("firstStep");
        // The expected step is "load failed" because the Script's queue is empty; what counts is
        // that a load was the first thing asked for.
        QTest::newRow("load at once") << false << false << qint16(16) << "load failed";
        QTest::newRow("control held: load dialog") << false << true << qint16(24) << "load dialog";
        QTest::newRow("choose at start") << true << false << qint16(32) << "load dialog";
        QTest::newRow("choose, control held: load at once") << true << true << qint16(12) << "load failed";
    }
    void startUp_readsThePreferencesAndPicksTheOpeningType()
    {
        QFETCH(bool, choose);
        QFETCH(bool, control);
        QFETCH(qint16, cards);
        QFETCH(QString, firstStep);
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeScreen screen;
        testsupport::FakeKeys keys;
        // Set before Event_Open(), as the key has to be down already when the opening type is
        // picked.
        keys.setModifiers(control ? Qt::ControlModifier : Qt::NoModifier);
        QTemporaryDir dir;
        const QString prefsFolder = dir.filePath(QStringLiteral("config/Brindlex"));
        QVERIFY(QDir().mkpath(prefsFolder));
        makeSupportFolder(dir);
        QFile file(QDir(prefsFolder).filePath(QStringLiteral("Brindlex Prefs.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only three entries are written; the others are left to the program.
        file.write("VersionPrefs :@: Prefs v.1.8\nNb de Cartes :@: " + QByteArray::number(cards)
                   + "\nChoixJeuDemar :@: " + (choose ? "True" : "False") + "\n");
        // Closed so that the content is on disk before the window reads it.
        file.close();

        WinMain w;
        Script script;
        script.install(w);
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
        w.Event_Open();
        QVERIFY(!script.log.isEmpty());
        // No waiting is needed: both the load and the dialog write their entry while Event_Open()
        // is still running.
        QCOMPARE(script.log.first(), firstStep);
        QVERIFY(!script.log.contains(QStringLiteral("about"))); // not a first start
        QCOMPARE(qint16(w.NbCartes), cards);
        // Menu index k stands for counts[k], and the loop also checks that the other three items
        // are unchecked. For 24 cards only index 2 may be checked.
        const qint16 counts[4] = { 12, 16, 24, 32 };
        for (int k = 0; k < 4; ++k)
            QCOMPARE(w.OptSmNbC(k)->isChecked(), counts[k] == cards);
        QCOMPARE(w.ImgExt.size(), 9);
        QCOMPARE(w.SonExt.last(), QStringLiteral(".aac"));
        QCOMPARE(w.TextExt, QStringList(QStringLiteral(".txt")));
        QCOMPARE(qint16(w.Row1), qint16(-1));
        QVERIFY(w.Masque.format() == QImage::Format_Grayscale8);
        QCOMPARE(w.Vignette[31].size(), QSize(20, 28));
        QCOMPARE(w.plateau().TampFdImg().size(), QSize(832, 600));
    }

    void startUp_dailyCheckOnTheFirstStartOfTheDay_data()
    {
        // A request goes out only if the check is allowed and the last launch was on an earlier
        // day. A date in the future counts as no earlier day, so it sends nothing.
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("sent");
        QTest::newRow("allowed, yesterday") << true << 1 << true;
        QTest::newRow("allowed, today") << true << 0 << false;
        QTest::newRow("allowed, tomorrow") << true << -1 << false;
        QTest::newRow("not allowed") << false << 5 << false;
    }
    void startUp_dailyCheckOnTheFirstStartOfTheDay()
    {
        QFETCH(bool, autoCheck);
        QFETCH(int, daysAgo);
        QFETCH(bool, sent);
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeScreen screen;
        // Answers in place of the network and keeps the requested addresses, so the test counts
        // requests without sending one.
        testsupport::CannedHttp http;
        QTemporaryDir dir;
        makeSupportFolder(dir);
        const QString prefsFolder = dir.filePath(QStringLiteral("config/Brindlex"));
        QVERIFY(QDir().mkpath(prefsFolder));
        QFile file(QDir(prefsFolder).filePath(QStringLiteral("Brindlex Prefs.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sign is turned round: daysAgo 1 gives yesterday, and -1 gives tomorrow.
        const QString last = QDateTime::currentDateTime().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        file.write("VersionPrefs :@: Prefs v.1.8\nDate Launch :@: " + last.toUtf8() + "\nAuto Check Update :@: "
                   + (autoCheck ? "True" : "False") + "\n");
        file.close();

        WinMain w;
        Script script;
        script.install(w);
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
        w.Event_Open();
        QCOMPARE(http.requested.size(), sent ? 1 : 0);
        QCOMPARE(bool(Fncts::AlertVerAjour), !sent); // the daily check stays silent unless newer
        if (sent)
            QCOMPARE(http.requested[0], w.adresseVerMaJ());
    }

    void startUp_firstRunShowsTheAboutBox()
    {
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        // The configuration folder exists but holds no preferences, which is what makes this a
        // first run.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
        makeSupportFolder(dir);
        WinMain w;
        Script script;
        script.install(w);
        // The load has to succeed, as otherwise the sequence would not go straight on to the deal.
        script.loads = { true };
        w.setDossiersDemarrage(gamePrefsFolder(dir.filePath(QStringLiteral("config")), dir.path()), dir.path());
        w.Event_Open();
        // The load's answer is posted, so the event loop has to run before the deal is asked for.
        QTRY_VERIFY(script.log.contains(QStringLiteral("deal")));
        // The about box comes between the two: the game is already loaded behind it, and the cards
        // are dealt only once it is closed.
        QCOMPARE(script.log, QStringList({ "load ok", "about", "deal" }));
        QVERIFY(Fncts::AlertVerAjour); // no daily check on a first run
    }

    // The first start's load shows the chronometer and the main window once
    // the folder is read. Both are made earlier, while the load pauses at its
    // start (before it asks for the loading title), so that showing them
    // only maps them.
    void startUp_windowsAreMadeBeforeTheLoadShowsThem()
    {
        platform::ScopedSpeed speed(0.0);
        testsupport::CountingBeeper beeper;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));

        // The main window's title when each window was made and shown.
        struct Watch : QObject
        {
            // The window is made inside runProgram(), so its address can only be filled in by the
            // prepare function.
            WinMain* main = nullptr;
            QStringList events;
            // Installed on the application, it sees the events of every object and picks out the
            // two windows. It returns false throughout, so that each event still reaches its
            // target.
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                const bool chrono = qobject_cast<brindlex::WinChrono*>(watched) != nullptr;
                if (!chrono && watched != main)
                    return false;
                const QString who = chrono ? QStringLiteral("chrono") : QStringLiteral("main");
                // Qt sends this event when a widget gets its native window, which can be long
                // before it is shown.
                if (event->type() == QEvent::WinIdChange)
                    events << who + QStringLiteral(" made") + (main->windowTitle().isEmpty() ? "" : " late");
                else if (event->type() == QEvent::Show)
                    events << who + QStringLiteral(" shown");
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        const RunResult run = runProgram(dir.filePath(QStringLiteral("config")), [&watch](WinMain& w) { watch.main = &w; });
        // Removed at once, since the filter is a local object and later tests go on using the
        // application.
        qApp->removeEventFilter(&watch);

        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.dealt);
        // Made in either order (a window is made with the one it belongs to),
        // both before the loading title; shown in the load's order.
        QVERIFY2(watch.events.size() >= 4, qPrintable(watch.events.join(u',')));
        // Sorted because the two may be made in either order; the next two entries are left
        // unsorted, as their order matters.
        QStringList made = watch.events.mid(0, 2);
        made.sort();
        QCOMPARE(made, QStringList({ "chrono made", "main made" }));
        QCOMPARE(watch.events.mid(2, 2), QStringList({ "chrono shown", "main shown" }));
    }

    // A start on preferences that are reset (another format, damaged bytes, a
    // file that cannot be read) or that name a card game deleted since: one
    // message, "Classic" dealt, the program alive until its quit, the file
    // written back whole; the next start shows nothing.
    void startUp_messageBeforeTheMainWindowDoesNotEndTheProgram_data()
    {
        // The kind says what lies under the preferences file's name, and the content is used only
        // for a plain file. The about column is true where the start counts as a first one, which
        // is the case whenever the preferences are reset.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("about");
        const QString format = Localisation::Txt_FormatPrefChange();
        const QString unreadable = Localisation::Txt_ErreurLectPref();
        // The name in the message is the last part of the recorded path \DurazEdezi\Disparu.
        const QString missing = QStringLiteral("Le dossier “Disparu” n'a pas pu être trouvé.\n \n")
            + Localisation::Txt_ApplicRechargJeuBase();
        // The old file also names a deleted card game, yet only the format message is expected:
        // with another version the rest of the content is not used.
        QTest::newRow("older format") << "file"
                                      << QByteArray("VersionPrefs :@: Prefs v.1.7\nDossier Courant :@: \\DurazEdezi\\Disparu\n")
                                      << format << true;
        QTest::newRow("empty") << "file" << QByteArray() << format << true;
        QTest::newRow("random bytes") << "file" << QByteArray::fromHex("93ff00203a40120ac328") << format << true;
        // 2 << 20 is 2,097,152 bytes, which must be refused as unreadable and not taken for an old
        // format.
        QTest::newRow("too large") << "file" << QByteArray(2 << 20, 'x') << unreadable << true;
        QTest::newRow("a folder") << "folder" << QByteArray() << unreadable << true;
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << unreadable << true;
        QTest::newRow("a link to a FIFO") << "link" << QByteArray() << unreadable << true;
        // The version is the current one, so the preferences are kept, only the card game is
        // replaced and the about box is not shown.
        QTest::newRow("recorded card game deleted")
            << "file" << QByteArray("VersionPrefs :@: Prefs v.1.8\nDossier Courant :@: \\DurazEdezi\\Disparu\n")
            << missing << false;
    }
    void startUp_messageBeforeTheMainWindowDoesNotEndTheProgram()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, about);
        platform::ScopedSpeed speed(0.0);
        testsupport::CountingBeeper beeper;
        testsupport::FakeScreen screen;
        QTemporaryDir dir;
        const QString prefsFolder = dir.filePath(QStringLiteral("config/Brindlex"));
        QVERIFY(QDir().mkpath(prefsFolder));
        const QString file = QDir(prefsFolder).filePath(QStringLiteral("Brindlex Prefs.txt"));
        if (kind == u"file") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(file));
        } else {
            // In the "link" case the FIFO lies elsewhere and the preferences name is a symbolic
            // link to it, so a check that does not follow links would miss it.
            const QString fifo = kind == u"fifo" ? file : dir.filePath(QStringLiteral("fifo"));
            // Opening a FIFO for reading normally blocks until somebody writes to it. Nobody does
            // here, so a start that opened it that way would hang and end with code 2.
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (kind == u"link")
                QVERIFY(QFile::link(fifo, file));
        }

        const RunResult first = runProgram(dir.filePath(QStringLiteral("config")));
        QCOMPARE(first.exitCode, 0);
        // The whole list is compared, so a second message would fail as well as a missing one.
        QCOMPARE(first.messages, QStringList { message });
        QVERIFY(first.dealt);
        QCOMPARE(first.reference, QStringLiteral("\\DurazEdezi\\Classic"));
        QCOMPARE(first.log.contains(QStringLiteral("about")), about);
        // Whatever stood under the name, be it a folder, a FIFO or a link, has to be replaced by a
        // regular file at the quit.
        QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY(text.startsWith("VersionPrefs :@: Prefs v.1.8\n"));
        // One newline for each of the 38 entries, so the file is complete and its last line is
        // ended.
        QCOMPARE(text.count('\n'), 38);
        QVERIFY(text.contains("Dossier Courant :@: \\DurazEdezi\\Classic\n"));

        // Starts again on the file the first run wrote, which must be accepted without a message,
        // a reset or the about box.
        const RunResult second = runProgram(dir.filePath(QStringLiteral("config")));
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.messages.isEmpty(), qPrintable(second.messages.join(u'|')));
        QVERIFY(second.dealt);
        QVERIFY(second.log.isEmpty());
    }

    // ---- The opening sequence over its states

    void opening_loadsTheCurrentGameAndShowsTheAboutBoxOnce()
    {
        WinMain w;
        Script script;
        script.install(w);
        script.loads = { true };
        // Entered by hand in the state that loads the current game at once, which leaves out
        // everything Event_Open() does before.
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-False-");
        TestAccess::FinWMopen(w, QStringLiteral("True"));
        // The load runs after the call has returned: the menus stay off.
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(w.PlatEnCours);
        QVERIFY(!brindlex::app()->InitProg);
        // The state is emptied at the very end of the sequence, so waiting for that covers all the
        // posted answers.
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.log, QStringList({ "load ok", "about", "deal" }));
        QVERIFY(brindlex::app()->InitProg);
        QCOMPARE(qint16(w.Rang), qint16(-1));
    }

    void opening_fallsBackToClassicAfterAnotherGameFails()
    {
        testsupport::ScriptedDialogs dialogs;
        WinMain w;
        Script script;
        script.install(w);
        // One outcome for "Other", which resetApp() has made the current game, and one for the
        // fallback to "Classic".
        script.loads = { false, true };
        script.log.clear();
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-False-");
        TestAccess::FinWMopen(w, QStringLiteral("True"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        // The about box is shown after the first answer even though that load failed, and it does
        // not come back after the second.
        QCOMPARE(script.log, QStringList({ "load failed", "about", "load ok", "deal" }));
        QCOMPARE(int(dialogs.boxes.size()), 1);
        const QString message = dialogs.boxes[0].request.message;
        QVERIFY(message.contains(QStringLiteral("“Other”")));
        QVERIFY(message.endsWith(QStringLiteral("\n \n") + Localisation::Txt_ApplicRechargJeuBase()));
        QCOMPARE(dialogs.boxes[0].request.actionCaption, Localisation::Btn_Ok());
        QCOMPARE(dialogs.boxes[0].request.icon, qint16(0));
        // The recorded path has to follow the fallback, or the next start would try the broken
        // game again.
        QCOMPARE(brindlex::app()->PathJeuCourant, QStringLiteral("\\DurazEdezi\\Classic"));
        QCOMPARE(brindlex::app()->DossJeuCourant.fileName(), QStringLiteral("Classic"));
        QVERIFY(brindlex::app()->InitProg);
    }

    void opening_quitsWithoutSavingWhenClassicFailsToo()
    {
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        QTemporaryDir prefs;
        // A real folder this time, so that finding it empty at the end proves that nothing was
        // saved.
        resetApp(prefs.path());
        WinMain w;
        Script script;
        script.install(w);
        script.loads = { false, false };
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-False-");
        TestAccess::FinWMopen(w, QStringLiteral("False"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.loadCount, 2);
        // The first box announces the fallback to "Classic"; the second, with the other icon and
        // the only beep, announces the quit.
        QCOMPARE(int(dialogs.boxes.size()), 2);
        const auto& last = dialogs.boxes[1].request;
        QVERIFY(last.message.contains(QStringLiteral("“Classic”")));
        QVERIFY(last.message.endsWith(Localisation::Txt_ApplicVaQuitter()));
        QCOMPARE(last.actionCaption, Localisation::Btn_Quit());
        QCOMPARE(last.icon, qint16(1));
        QCOMPARE(beeper.count.load(), 1);
        // The start-up never counts as finished here, and the folder is cleared as well, so the
        // quit path has no reason to write.
        QVERIFY(!brindlex::app()->InitProg);
        QVERIFY(brindlex::app()->DossierPref.filePath().isEmpty());
        QVERIFY(brindlex::app()->DrapOkQuit); // the window's close ran the quit path
        QVERIFY(QDir(prefs.path()).isEmpty()); // and wrote no preferences
        QVERIFY(!script.log.contains(QStringLiteral("deal")));
    }

    void opening_classicThatFailsEndsQuietlyWithMenusOn()
    {
        testsupport::ScriptedDialogs dialogs;
        brindlex::app()->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        WinMain w;
        Script script;
        script.install(w);
        // The second outcome must stay unused: "Classic" is already the current game, so there is
        // nothing to fall back to and no second load is asked for.
        script.loads = { false, true };
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-False-");
        TestAccess::FinWMopen(w, QStringLiteral("False"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.loadCount, 1);
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(brindlex::app()->InitProg);
        // Unlike a "Classic" that fails as a fallback, this one leaves the program open, with the
        // menus on so that the user can choose another game.
        QVERIFY(!brindlex::app()->DrapOkQuit);
        QVERIFY(!w.PlatEnCours);
    }

    void opening_aboutBoxFollowsTheLoadDialogWhateverTheAnswer_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("log");
        // Declining leaves no load and no deal, but the about box is still shown.
        QTest::newRow("declined") << false << QStringList({ "load dialog", "about" });
        QTest::newRow("accepted") << true << QStringList({ "load dialog", "about", "load ok", "deal" });
    }
    void opening_aboutBoxFollowsTheLoadDialogWhateverTheAnswer()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, log);
        WinMain w;
        Script script;
        script.install(w);
        script.dialogAnswer = answer;
        script.loads = { true };
        // A leftover card name, so that the check for empty cells after a declined dialog proves
        // that they were cleared.
        w.NomCarte[3][2] = QStringLiteral("x-1.png");
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-True-");
        TestAccess::FinWMopen(w, QStringLiteral("True"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.log, log);
        QVERIFY(brindlex::app()->InitProg);
        QCOMPARE(qint16(w.Rang), qint16(-1));
        QVERIFY(w.isVisible());
        if (!answer) {
            QVERIFY(Fncts::DrapMenu);
            // All 32 cells must be empty and face up, both in the window's names and in the game's
            // own state.
            for (int i = 0; i < 32; ++i) {
                QVERIFY(w.NomCarte[i % 8][i / 8].isEmpty());
                QVERIFY(w.Jeu.caseVide(i % 8, i / 8));
                QVERIFY(w.Jeu.recto(i % 8, i / 8));
            }
        }
    }

    void opening_chosenGameThatFailsHasNoFallBack()
    {
        testsupport::ScriptedDialogs dialogs;
        WinMain w;
        Script script;
        script.install(w);
        // The success left in the queue would show up as a second load if the sequence tried to
        // fall back.
        script.loads = { false, true };
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-True-");
        TestAccess::FinWMopen(w, QStringLiteral("False"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.loadCount, 1);
        // A game picked by hand is not replaced by the default one, and the step "False" leaves
        // the about box out.
        QCOMPARE(script.log, QStringList({ "load dialog", "load failed" }));
        QVERIFY(Fncts::DrapMenu);
    }

    void opening_laterCallsKeepTheAboutFlagOfTheFirst()
    {
        WinMain w;
        Script script;
        script.install(w);
        script.loads = { false, true };
        brindlex::app()->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Other");
        testsupport::ScriptedDialogs dialogs;
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-False-");
        // The flag is given in this call only. The calls that follow after each load carry that
        // load's result, so the sequence has to remember the flag and use it once.
        TestAccess::FinWMopen(w, QStringLiteral("True"));
        QTRY_VERIFY(TestAccess::TypWMopen(w).isEmpty());
        QCOMPARE(script.log.count(QStringLiteral("about")), 1);
    }

    void opening_unexpectedStateIsReportedAndLeavesTheMenusOn()
    {
        testsupport::ScriptedDialogs dialogs;
        WinMain w;
        Script script;
        script.install(w);
        // Neither "True" nor "False" in the middle, so no branch of the sequence fits it.
        TestAccess::TypWMopen(w) = QStringLiteral("WMopen-Maybe-");
        TestAccess::FinWMopen(w, QString());
        QCOMPARE(dialogs.plainMessages.size(), 1);
        QCOMPARE(dialogs.plainMessages[0],
                 QStringLiteral("Error !\nPlease contact the authors.\n\nFinWMopen, TypWMopen = 'WMopen-Maybe-'."));
        // Checked without waiting, as no load was posted. The state is emptied and the menus are
        // turned on even after the error, so the program stays usable.
        QVERIFY(TestAccess::TypWMopen(w).isEmpty());
        QVERIFY(brindlex::app()->InitProg);
        QVERIFY(Fncts::DrapMenu);
        QCOMPARE(script.loadCount, 0);
    }
};

int main(int argc, char** argv)
{
    // Made before the test object, because the windows the tests create need an application, and
    // runProgram() starts its event loop.
    brindlex::App app(argc, argv);
    TestWinMainStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winmain_startup.moc"
