// The menu commands of the application object: side windows, new game,
// options, number of cards, preferences and their lock, help and about.

#include "app/App.h"
#include "app/GamesLibrary.h"
#include "app/MenuBar.h"
#include "app/MenuItems.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"

#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace brindlex;

namespace {

// The application object with the windows it reaches replaced by a log.
class CommandsApp final : public App
{
public:
    using App::App;

    // One entry per replaced call, in the order they came. Tests compare the whole list, so an
    // extra or repeated call fails as surely as a missing one.
    QStringList calls;
    // Created on first use by MainWindow() or mainWindow(), dropped by init() so that each test
    // starts with a new one.
    std::unique_ptr<WinMain> window;
    bool openWorks = true; // whether the desktop has a program for documents

protected:
    WinMain* MainWindow() override
    {
        if (!window)
            window = std::make_unique<WinMain>();
        return window.get();
    }
    void ShowWinControle(bool visible) override { calls << (visible ? "show WinControle" : "hide WinControle"); }
    void ShowWinScores(bool visible) override { calls << (visible ? "show WinScores" : "hide WinScores"); }
    void ShowWinPrefs() override { calls << "WinPrefs"; }
    void ShowWinInfos() override { calls << "WinInfos"; }
    void ShowWinCopyRgPaire() override { calls << "WinCopyRgPaire"; }
    // The number is read from the window at the time of the deal, so "deal 24" also proves that
    // NbCartes was changed before the deal was asked for.
    void DebChgtPlateau() override { calls << QStringLiteral("deal %1").arg(qint16(MainWindow()->NbCartes)); }
    void ModePause() override { calls << "ModePause"; }
    void AfficherTouches() override { calls << "AfficherTouches"; }
    void SendUpdateRequest() override { calls << "update request"; }
    // Left out of the log: enabling the menus calls it too, and its entries would disturb the
    // exact comparisons of calls.
    void EnableSideWindowButtons(bool, bool) override {}
    // Only the file name is logged, so the expected text does not depend on where the documents
    // are installed. The result is openWorks, which lets a test play a desktop that cannot open
    // the file.
    bool OpenDocument(const QString& path) override
    {
        calls << "open " + QFileInfo(path).fileName();
        return openWorks;
    }
};

// The cast holds because main() builds a CommandsApp as the application object before any test
// runs.
CommandsApp* commandsApp()
{
    return static_cast<CommandsApp*>(app());
}

// Creates the window in the same way as CommandsApp::MainWindow(), which is protected and cannot
// be called from here. Both share the one pointer, so the tests and the handlers see the same
// window.
WinMain* mainWindow()
{
    if (!commandsApp()->window)
        commandsApp()->window = std::make_unique<WinMain>();
    return commandsApp()->window.get();
}

// A negative index looks the item up by name alone; from 0 up it picks one member of a family
// whose items share a name.
QAction* item(const QString& name, qint64 index = -1)
{
    QAction* found = index < 0 ? findMenuItem(menu1(), name) : findMenuItem(menu1(), name, index);
    Q_ASSERT(found);
    return found;
}

// One mark for each of the four card-count items, by index: with only OptSmNbC(1) checked the
// result is "-", "x", "-", "-".
QStringList cardMarks()
{
    QStringList marks;
    for (qint64 k = 0; k < 4; ++k)
        marks << (OptSmNbC(k)->isChecked() ? "x" : "-");
    return marks;
}

QString folderNotFound(const QString& name)
{
    return QStringLiteral("Le dossier “%1” n'a pas pu être trouvé.").arg(name);
}

} // namespace

// Most tests trigger a menu item, or call its handler directly, and then read what came of it: the
// calls log for windows and deals, the doubles for dialogs, beeps and launched pages, and the
// state of the window and the items. The application object and its menu bar live through the
// whole run, so init() has to put back whatever a test may have changed.
class TestAppCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::ScriptedDialogs> m_dialogs;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::RecordingLauncher> m_launcher;
    // Holds the card game folders of one test; the directory and its contents are deleted when the
    // pointer is reset.
    std::unique_ptr<QTemporaryDir> m_games;

private slots:
    // Each double puts the real service back when it goes: the old one goes
    // before the next is installed.
    void cleanup()
    {
        m_dialogs.reset();
        m_beeper.reset();
        m_launcher.reset();
        m_games.reset();
    }

    // Qt Test runs this before each test function and before each row of a data-driven one, so no
    // row sees what the row before it left.
    void init()
    {
        // Assigning a new double straight over an old one would build the new one first, and the
        // old one's destructor would then put the real service back over it. Resetting first
        // avoids that; on empty pointers it does nothing.
        cleanup();
        m_dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_launcher = std::make_unique<testsupport::RecordingLauncher>();
        m_games = std::make_unique<QTemporaryDir>();
        // Dealing needs the folder of the current game to exist: without it the commands beep and
        // show a box instead.
        QVERIFY(QDir(m_games->path()).mkpath(QStringLiteral("Classic")));
        QGuiApplication::clipboard()->clear();
        commandsApp()->openWorks = true;

        App* application = app();
        application->VerrouPref = false;
        application->NbJeux = 0;
        application->NbSepGrp = 0;
        application->DossierJeux = QFileInfo(m_games->path());
        // The stored form of the path, with backslashes; the folder on disk is held separately in
        // DossJeuCourant, and a test that changes the game sets both.
        application->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        application->DossJeuCourant = QFileInfo(m_games->filePath(QStringLiteral("Classic")));
        commandsApp()->window.reset();
        WinMain* window = mainWindow();
        window->NbCartes = 16;
        // The marks belong to the shared menu bar and would survive from the test before.
        // setChecked() does not emit triggered(), so no command runs here.
        forEachMenuItem(menu1(), [](QAction* each) { each->setChecked(false); });
        OptSmNbC(1)->setChecked(true);
        Fncts::DrapMenu = true;
        // Needed besides the flag: a change of DrapMenu alone does not refresh the side-window
        // items, and VerrouPref has been changed too.
        application->EnableMenuBoutons();
        // Comes last, so that nothing the preparation may have logged counts for the test.
        commandsApp()->calls.clear();
    }

    // The handlers are called directly because QAction::trigger() does nothing on a disabled item
    // and would never reach them. Each must still return true, that is, report the command as
    // handled.
    void disabledItem_commandDoesNothingButIsHandled()
    {
        app()->NbJeux = 1; // the games menu holds its one card game
        Fncts::DrapMenu = false;
        app()->EnableMenuBoutons();
        // Set by hand, so that the two window items are off whatever the new window says about a
        // load.
        FenetreControle()->setEnabled(false);
        FenetreScores()->setEnabled(false);
        for (const App::MenuHandler& row : App::MenuHandlers()) {
            // A row has either the plain or the indexed form; index 0 exists in both indexed
            // families.
            const bool handled = row.action ? (app()->*row.action)() : (app()->*row.indexedAction)(0);
            QVERIFY2(handled, row.itemName);
        }
        QVERIFY(commandsApp()->calls.isEmpty());
        // A disabled item stays silent, unlike a refused command, which beeps once.
        QCOMPARE(m_beeper->count.load(), 0);
        QVERIFY(m_dialogs->boxes.empty());
        QVERIFY(m_launcher->urls.isEmpty());
        QCOMPARE(cardMarks(), QStringList({ "-", "x", "-", "-" }));
        // The card counts are left out because init() checks one of them. A failing QVERIFY2
        // leaves only the lambda, so the loop goes on, but the failure is still recorded.
        forEachMenuItem(menu1(), [](QAction* each) {
            if (each->objectName() != u"OptSmNbC")
                QVERIFY2(!each->isChecked(), qPrintable(each->objectName()));
        });
    }

    void sideWindow_followsItsCheckMark_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("window");
        QTest::newRow("card list") << "FenetreControle" << "WinControle";
        QTest::newRow("best scores") << "FenetreScores" << "WinScores";
    }

    void sideWindow_followsItsCheckMark()
    {
        QFETCH(QString, name);
        QFETCH(QString, window);
        // The first trigger checks the item and shows the window, the second unchecks it and hides
        // the window; the log must hold just these two calls.
        item(name)->trigger();
        QVERIFY(item(name)->isChecked());
        item(name)->trigger();
        QVERIFY(!item(name)->isChecked());
        QCOMPARE(commandsApp()->calls, QStringList({ "show " + window, "hide " + window }));
    }

    void sideWindow_staysReachableDuringALoad()
    {
        Fncts::DrapMenu = false;
        // Must be set before EnableMenuBoutons(), which keeps the side-window items enabled during
        // a load although DrapMenu is false. trigger() has no effect on a disabled item, so the
        // logged call proves that it was enabled.
        mainWindow()->PlatEnCours = true;
        app()->EnableMenuBoutons();
        FenetreScores()->trigger();
        QCOMPARE(commandsApp()->calls, QStringList { "show WinScores" });
    }

    void option_reversesMarkAndWindowProperty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("call");
        // An empty call means that the option changes its property without asking anything of the
        // replaced functions.
        QTest::newRow("animations") << "OptionsAnimations" << false << false << QString();
        QTest::newRow("sound effects") << "OptionsSon" << false << false << QString();
        QTest::newRow("key letters") << "OptionsVoirTouches" << false << false << "AfficherTouches";
        // The one row with a game running: without Start, entering the pause is refused.
        QTest::newRow("pause during a game") << "OptionsPause" << true << false << "ModePause";
    }

    void option_reversesMarkAndWindowProperty()
    {
        QFETCH(QString, name);
        QFETCH(bool, running);
        QFETCH(bool, paused);
        QFETCH(QString, call);
        WinMain* window = mainWindow();
        window->Start = running;
        window->Paused = paused;
        // Picks the window member that belongs to the row's item; the declared return type turns
        // it into a plain bool for QCOMPARE.
        const auto property = [&]() -> bool {
            if (name == u"OptionsAnimations")
                return window->Animations;
            if (name == u"OptionsSon")
                return window->SonOn;
            if (name == u"OptionsVoirTouches")
                return window->VoirTouches;
            return window->Paused;
        };
        // Two triggers bring the option on and off again, with mark and property checked after
        // each, so one cannot drift from the other.
        for (const bool expected : { true, false }) {
            item(name)->trigger();
            QCOMPARE(item(name)->isChecked(), expected);
            QCOMPARE(property(), expected);
        }
        QCOMPARE(commandsApp()->calls, call.isEmpty() ? QStringList() : QStringList({ call, call }));
        QCOMPARE(m_beeper->count.load(), 0);
    }

    // Start only guards entering the pause. With Start false and Paused true the command still
    // ends it, otherwise the window would stay paused for want of a game.
    void pause_leftEvenWithoutAGame()
    {
        WinMain* window = mainWindow();
        window->Start = false;
        window->Paused = true;
        // init() clears the marks, so the item is brought into line with Paused by hand.
        OptionsPause()->setChecked(true);
        OptionsPause()->trigger();
        QVERIFY(!OptionsPause()->isChecked());
        QVERIFY(!window->Paused);
        QCOMPARE(commandsApp()->calls, QStringList { "ModePause" });
    }

    void option_refusedOnlyBeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("locked");
        QTest::newRow("pause before the first card") << "OptionsPause" << false << false;
        QTest::newRow("key letters while paused") << "OptionsVoirTouches" << true << false;
        QTest::newRow("preferences while locked") << "ApplePrefs" << false << true;
    }

    // The counterpart of the tests above: a refused command still counts as handled, beeps once,
    // and leaves marks, properties and dialogs alone.
    void option_refusedOnlyBeeps()
    {
        QFETCH(QString, name);
        QFETCH(bool, paused);
        QFETCH(bool, locked);
        WinMain* window = mainWindow();
        window->Start = false;
        window->Paused = paused;
        // Mark and property start out equal, so the comparisons with paused below show that
        // neither was touched.
        OptionsPause()->setChecked(paused);
        app()->VerrouPref = locked;
        // Called as any caller would, even with the item still enabled.
        const bool handled = name == u"OptionsPause" ? app()->_OptionsPause_Action()
            : name == u"OptionsVoirTouches"           ? app()->_OptionsVoirTouches_Action()
                                                      : app()->_ApplePrefs_Action();
        QVERIFY(handled);
        QCOMPARE(m_beeper->count.load(), 1);
        QVERIFY(commandsApp()->calls.isEmpty());
        QCOMPARE(OptionsPause()->isChecked(), paused);
        QCOMPARE(bool(window->Paused), paused);
        QVERIFY(!OptionsVoirTouches()->isChecked());
        QVERIFY(!window->VoirTouches);
        QVERIFY(m_dialogs->boxes.empty());
    }

    void cardCount_dealsWithTheChosenNumber()
    {
        OptSmNbC(1)->trigger(); // the number in use deals again
        OptSmNbC(2)->trigger();
        // Indexes 1 and 2 stand for 16 and 24 cards. Choosing the number already in use is not
        // ignored, hence the first deal.
        QCOMPARE(commandsApp()->calls, QStringList({ "deal 16", "deal 24" }));
        QCOMPARE(qint16(mainWindow()->NbCartes), qint16(24));
        QCOMPARE(cardMarks(), QStringList({ "-", "-", "x", "-" }));
    }

    void cardCount_missingFolderKeepsTheNumberInUse()
    {
        // DossJeuCourant still points to the folder, which is now gone from the disk.
        QVERIFY(QDir(m_games->filePath(QStringLiteral("Classic"))).removeRecursively());
        OptSmNbC(2)->trigger();
        QCOMPARE(m_beeper->count.load(), 1);
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = m_dialogs->boxes.front().request;
        QCOMPARE(box.message, folderNotFound(QStringLiteral("Classic")));
        QCOMPARE(box.actionCaption, Localisation::Btn_Ok());
        // Every caption but the action's is empty, which makes it a box with a single button.
        QVERIFY(box.cancelCaption.isEmpty() && box.alternateCaption.isEmpty() && box.explanation.isEmpty());
        QCOMPARE(box.icon, qint16(0));
        // Qt toggles a checkable item as it is triggered, so this also checks that the refused 24
        // does not keep a mark beside the 16.
        QCOMPARE(cardMarks(), QStringList({ "-", "x", "-", "-" }));
        QCOMPARE(qint16(mainWindow()->NbCartes), qint16(16));
        QVERIFY(commandsApp()->calls.isEmpty());
    }

    void newGame_dealsTheCurrentGame()
    {
        FichierNouvellePartie()->trigger();
        QCOMPARE(commandsApp()->calls, QStringList { "deal 16" });
        QVERIFY(m_dialogs->boxes.empty());
    }

    void newGame_missingFolderNamesTheGame()
    {
        // Path and folder are changed together, as both describe the current game; no folder
        // "Perdu" is ever created.
        app()->PathJeuCourant = QStringLiteral("\\DurazEdezi\\Perdu");
        app()->DossJeuCourant = QFileInfo(m_games->filePath(QStringLiteral("Perdu")));
        FichierNouvellePartie()->trigger();
        QCOMPARE(m_beeper->count.load(), 1);
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(1));
        QCOMPARE(m_dialogs->boxes.front().request.message, folderNotFound(QStringLiteral("Perdu")));
        QVERIFY(commandsApp()->calls.isEmpty());
    }

    void newGame_takesOverTheEditorsHandOver()
    {
        QVERIFY(QDir(m_games->path()).mkpath(QStringLiteral("Animaux")));
        QGuiApplication::clipboard()->setText(QStringLiteral("Game:BdxCreator->Brindlex\t\\DurazEdezi\\\\Animaux\\"));
        FichierNouvellePartie()->trigger();
        QCOMPARE(app()->PathJeuCourant, QStringLiteral("\\DurazEdezi\\Animaux"));
        QCOMPARE(app()->DossJeuCourant.absoluteFilePath(), m_games->filePath(QStringLiteral("Animaux")));
        // The text is consumed, so the second new game below finds no hand-over and stays with the
        // game taken over by the first.
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        FichierNouvellePartie()->trigger();
        QCOMPARE(app()->DossJeuCourant.absoluteFilePath(), m_games->filePath(QStringLiteral("Animaux")));
        QCOMPARE(commandsApp()->calls, QStringList({ "deal 16", "deal 16" }));
    }

    void cardGameCommand_reachesTheLibraryWithTheApplicationsState()
    {
        // Answers are the button numbers of the box: 1 the action, 2 cancel, 3 the alternate
        // button, and 0 for a box closed without a choice.
        m_dialogs->answers = { 1 };
        FichierTeleChargerJeu()->trigger();
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(1));
        QCOMPARE(m_launcher->urls, QList<QUrl> { downloadPageUrl() });
        // This is the DossierJeux set in init(), which shows that the command passes on the
        // application's own folder.
        QCOMPARE(m_launcher->folders, QStringList { QFileInfo(m_games->path()).absoluteFilePath() });
    }

    void lock_confirmedDisablesPreferencesAndPlaysTheSound()
    {
        testsupport::FakeSounds sounds;
        platform::ScopedSpeed speed(0.0);
        // Switched off on purpose: the lock's sound has to play regardless of this option.
        mainWindow()->SonOn = false;
        m_dialogs->answers = { 1 };
        const qint64 before = platform::msNow();
        AideVerrPref()->trigger();
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = m_dialogs->boxes.front().request;
        QCOMPARE(box.message, Localisation::Txt_ConfVerrPref());
        QCOMPARE(box.actionCaption, QStringLiteral("Continuer"));
        QCOMPARE(box.cancelCaption, QStringLiteral("Annuler"));
        QVERIFY(box.alternateCaption.isEmpty());
        QVERIFY(app()->VerrouPref);
        QVERIFY(!ApplePrefs()->isEnabled());
        QVERIFY(!AideVerrPref()->isEnabled());
        QVERIFY(OptionsSon()->isEnabled());
        // The sound plays although the sound effects are off, and the
        // command returns once it has ended.
        QCOMPARE(sounds.log().filter(QStringLiteral("Cadenas_Lock_1.wav")).size(), 1);
        // first() needs a log that is not empty; the comparison just before returns from the test
        // if the sound is missing.
        QVERIFY(sounds.log().first().startsWith(QStringLiteral("play ")));
        QVERIFY(platform::msNow() - before >= sounds.clipDurationMs);
        // Called directly, since the item is now disabled and a trigger would prove nothing about
        // the handler's own check of the lock.
        QVERIFY(app()->_ApplePrefs_Action());
        QVERIFY(!commandsApp()->calls.contains(QStringLiteral("WinPrefs")));
    }

    void lock_notConfirmedChangesNothing_data()
    {
        QTest::addColumn<qint16>("answer");
        QTest::newRow("cancel") << qint16(2);
        QTest::newRow("closed") << qint16(0);
    }

    // Both ways out of the box must leave the preferences usable: the last trigger goes through
    // only if the item is enabled and the handler finds no lock.
    void lock_notConfirmedChangesNothing()
    {
        QFETCH(qint16, answer);
        m_dialogs->answers = { answer };
        AideVerrPref()->trigger();
        QVERIFY(!app()->VerrouPref);
        QVERIFY(ApplePrefs()->isEnabled());
        // The menus have to be on again once the confirmation is over.
        QVERIFY(Fncts::DrapMenu);
        ApplePrefs()->trigger();
        QCOMPARE(commandsApp()->calls, QStringList { "WinPrefs" });
    }

    void help_answersOfTheHelpBox_data()
    {
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("urls");
        // Each answer leads to one outcome: 1 opens the read-me, 2 does nothing, 3 launches one
        // page.
        QTest::newRow("open") << qint16(1) << QStringList { "open Lisez-moi !.html" } << 0;
        QTest::newRow("close") << qint16(2) << QStringList() << 0;
        QTest::newRow("questions") << qint16(3) << QStringList() << 1;
    }

    void help_answersOfTheHelpBox()
    {
        QFETCH(qint16, answer);
        QFETCH(QStringList, calls);
        QFETCH(int, urls);
        m_dialogs->answers = { answer };
        AideAide()->trigger();
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = m_dialogs->boxes.front().request;
        // Only the beginning is compared, because the text goes on with what the program was built
        // for.
        QVERIFY(box.message.startsWith(QStringLiteral("L'aide est disponible pour Brindlex.\n \nCette version a été compilée pour ")));
        QCOMPARE(box.actionCaption, QStringLiteral("Ouvrir Aide"));
        QCOMPARE(box.cancelCaption, QStringLiteral("Fermer"));
        QCOMPARE(box.alternateCaption, QStringLiteral("FAQ"));
        QCOMPARE(commandsApp()->calls, calls);
        QCOMPARE(m_launcher->urls.size(), urls);
        // Only the FAQ row has a URL; first() must not be called on an empty list.
        if (urls)
            QVERIFY(m_launcher->urls.first().toString().endsWith(QStringLiteral("Brindlex_FAQ.html")));
        QVERIFY(m_dialogs->plainMessages.isEmpty());
    }

    // A desktop with no program for the read-me files: the help falls back on
    // its help-missing dialog, the customising read-me names the file.
    void help_readMeThatCannotBeOpenedIsReported()
    {
        commandsApp()->openWorks = false;
        // One answer for each box in turn: the first asks for the help, which fails to open, and
        // the second accepts reading the about window instead, hence "WinInfos" in the log.
        m_dialogs->answers = { qint16(1), qint16(1) };
        AideAide()->trigger();
        QCOMPARE(m_dialogs->boxes.size(), std::size_t(2));
        const platform::MessageBoxRequest& box = m_dialogs->boxes.back().request;
        QVERIFY2(box.message.startsWith(QStringLiteral("L'aide n'est pas disponible pour Brindlex.\rVeuillez lire “À propos de Brindlex”.")),
                 qPrintable(box.message));
        QCOMPARE(box.actionCaption, QStringLiteral("Lire À propos"));
        QCOMPARE(commandsApp()->calls, QStringList({ "open Lisez-moi !.html", "WinInfos" }));
        QVERIFY(m_dialogs->plainMessages.isEmpty());

        // The second half is checked by itself, without the two entries of the help command.
        commandsApp()->calls.clear();
        AidePerso()->trigger();
        QCOMPARE(commandsApp()->calls, QStringList { "open Personnaliser Brindlex.html" });
        QCOMPARE(m_dialogs->plainMessages.size(), 1);
        // The file is named as the system writes its path, not in the stored form.
        const QString path = m_dialogs->plainMessages.first().section(QLatin1Char('\n'), -1);
        QVERIFY2(path.startsWith(QLatin1Char('/')) && path.endsWith(QStringLiteral("/Personnaliser Brindlex.html"))
                     && !path.contains(QLatin1Char('\\')),
                 qPrintable(path));
    }

    void information_commandsReachTheirWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("call");
        QTest::newRow("about") << "AppleAPropos" << "WinInfos";
        QTest::newRow("card game's notice") << "AppleAPropJeu" << "WinCopyRgPaire";
        QTest::newRow("update check") << "AppleVMaJ" << "update request";
        QTest::newRow("customising") << "AidePerso" << "open Personnaliser Brindlex.html";
    }

    void information_commandsReachTheirWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, call);
        // Given a value first, so that a notice command which forgot to empty it would be noticed.
        app()->FichWinCopRight = QFileInfo(m_games->filePath(QStringLiteral("Classic")));
        item(name)->trigger();
        QCOMPARE(commandsApp()->calls, QStringList { call });
        // The notice command shows the card game's notice, not a pair's note.
        if (name == u"AppleAPropJeu")
            QVERIFY(app()->FichWinCopRight.filePath().isEmpty());
        QVERIFY(m_dialogs->boxes.empty());
    }
};

// Written out because the tests need a CommandsApp as the application object, with its handlers
// registered before the first item is triggered.
int main(int argc, char** argv)
{
    CommandsApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    TestAppCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&test, argc, argv);
    // The window goes while the application object is still whole, not in the course of its
    // destruction.
    application.window.reset();
    return result;
}

#include "tst_app_commands.moc"
