// The editor's application object: version, menu bar, handler binding, menu
// enabling, the simple commands and starting the game with the clipboard
// hand-over.

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/MenuBar1.h"
#include "app/MenuItems.h"

#include "Fncts/Flags.h"
#include "Fncts/Placement.h"
#include "GameRef.h"
#include "PlatformDoubles.h"
#include "ui/MenuKit.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace bdxcreator;

namespace {

// The main window's side, as the application object sees it.
class FakeHost final : public WindowHost
{
public:
    // Empty by default, which is the case of no card game: the launch command then skips its
    // question, as the row "no card game" of launchWithoutAQuestion expects.
    QString game;
    QString kind1;
    int row = -1;
    bool unsaved1 = false;
    bool unsaved2 = false;
    bool backToCards = false; // VrifCartesSauvees answers "go back"
    // Written from two sides: a test may set the two button flags by hand, and applyControlStates
    // overwrites them with what the application computed. The enabling of Open and Save in the
    // menu reads them back through the two getters below.
    bool openEnabled = false;
    bool saveEnabled = false;
    // The host's actions in the order they came. Tests compare the whole list, so an unexpected
    // extra call fails as surely as a missing one.
    QStringList calls;
    // The latest list of states, replaced and not appended. Still empty after a command, it shows
    // that no enabling pass reached the window since init().
    std::vector<ControlState> applied;

    QWidget* hostWidget() override { return nullptr; }
    QString NomJeuCour() const override { return game; }
    QString TypCart1() const override { return kind1; }
    int PopupCartesIndex() const override { return row; }
    bool DrapSauverCart1() const override { return unsaved1; }
    bool DrapSauverCart2() const override { return unsaved2; }
    bool ChBoxImgC1PropValue() const override { return false; }
    bool BevButtEditTxtValue() const override { return false; }
    void applyControlStates(const std::vector<ControlState>& states) override
    {
        applied = states;
        for (const ControlState& state : states) {
            // The names are C strings, so they are compared by content; == would compare
            // addresses.
            if (qstrcmp(state.name, "PushButtOuvFich") == 0)
                openEnabled = state.value;
            else if (qstrcmp(state.name, "PushButtSauvFich") == 0)
                saveEnabled = state.value;
        }
    }
    bool PushButtOuvFichEnabled() const override { return openEnabled; }
    bool PushButtSauvFichEnabled() const override { return saveEnabled; }
    bool VrifCartesSauvees() override
    {
        // The answer is inverted: true means that the command may go on, false that the user wants
        // to return to the cards. With backToCards at its default of false, commands proceed.
        calls << "VrifCartesSauvees";
        return !backToCards;
    }
    void ActOuvrF() override { calls << "ActOuvrF"; }
    void ActSauvF() override { calls << "ActSauvF"; }
    void EnvoyerVerMaJ() override { calls << "update request"; }
    void closeWindow() override { calls << "close"; }
};

// Replaces the two window-opening steps by a record of their names, so that a command can run to
// its end in a test without a real window waiting for the user.
class TestApp final : public App
{
public:
    using App::App;
    QStringList shown;

protected:
    void ShowWinPrefs() override { shown << "WinPrefs"; }
    void ShowWinInfos() override { shown << "WinInfos"; }
};

TestApp* testApp()
{
    // The cast is unchecked and holds because main() builds a TestApp as the application object. A
    // main() that built a plain App would make it invalid.
    return static_cast<TestApp*>(app());
}

QAction* item(const char* name)
{
    QAction* found = common::findMenuItem(menuBar1(), QString::fromLatin1(name));
    // A misspelt or renamed item stops here in a build with assertions, instead of as a null
    // pointer in the test that asked for it.
    Q_ASSERT(found);
    return found;
}

QStringList entryNames(const char* menuName)
{
    // Separators have object names too and are listed with the commands, so a comparison covers
    // the grouping of a menu as well as its order.
    QStringList names;
    for (QAction* entry : common::menuNamed(menuBar1(), QString::fromLatin1(menuName))->actions())
        names << entry->objectName();
    return names;
}

// A hand-over has three parts divided by tabs: this marker, the file URL of the game's folder and
// the game's name. The closing tab belongs to the marker here: without it the text is not taken
// for a hand-over, as the rows "marker only" of launch_data show.
const QString kMarker = QStringLiteral("Game:BdxCreator->Brindlex\t");

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test function, and around each data row of one. A slot whose name ends in
// _data supplies the rows of the slot it is named after.
class TestEditorApp : public QObject
{
    Q_OBJECT

    FakeHost m_host;
    QTemporaryDir m_dir;
    QString m_program;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A stand-in for the game's program: an executable regular file.
        m_program = m_dir.filePath("Brindlex");
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
        // The folder's name holds a space, '#', '&' and an accent on purpose. In a URL a bare '#'
        // would begin the fragment and cut the path short, so the launch test can tell whether the
        // name is escaped and read back properly. mkpath also creates the parent "Jeux", the games
        // root.
        QVERIFY(QDir(m_dir.path()).mkpath("Jeux/Mon jeu #1 & é"));
    }

    void init()
    {
        // Assigning a fresh host in place clears its flags and records while its address stays the
        // same. The following lines undo what tests change in the application and on the
        // clipboard. The enabled state of the menu items is not reset here, so tests that depend
        // on it run the enabling themselves.
        m_host = FakeHost();
        app()->setWindowHost(&m_host);
        testApp()->shown.clear();
        Fncts::DrapMenu = true;
        app()->BdxJeu = QFileInfo(m_program);
        app()->DossJeux = QFileInfo(m_dir.filePath("Jeux"));
        QGuiApplication::clipboard()->setText(QStringLiteral("autre chose"));
    }

    // The application outlives this object, because main() declares it first. Detaching the host
    // keeps it from holding a pointer to a destroyed m_host.
    void cleanup() { app()->setWindowHost(nullptr); }

    void versionAndFreshState()
    {
        const App::VersionData& version = app()->Version();
        QCOMPARE(version.shortVersion, QStringLiteral("1.1.0"));
        QCOMPARE(version.major, 1);
        QCOMPARE(version.minor, 1);
        QCOMPARE(version.revision, 0);
        QCOMPARE(version.nonRelease, 0);
        QCOMPARE(version.stageCode, 3);
        QVERIFY(Fncts::TypeCompil().endsWith(QStringLiteral("(1.1.0)")));
        QCOMPARE(app()->ThrPn1.load(), qint16(0));
        QVERIFY(app()->ThrPt1.isEmpty());
        QVERIFY(!app()->initProg);
        QVERIFY(!app()->DrapOkQuit);
    }

    void menuBarMatchesItsTables()
    {
        // Two calls must give the same bar. Otherwise item() would look up actions in another bar
        // than the one the handlers and the enabling work on.
        QCOMPARE(menuBar1(), menuBar1());
        QStringList titles;
        for (QAction* title : menuBar1()->actions())
            titles << title->objectName();
        // The parentheses around the list are needed: the preprocessor would otherwise take the
        // commas between the braces as separators of macro arguments.
        QCOMPARE(titles, (QStringList { "FichMenu", "EditMenu", "AideMenu" }));
        QCOMPARE(entryNames("FichMenu"),
                 (QStringList { "FichierOuvrFich", "FichierSauvFich", "UntitledSeparator1", "FichierNouvJeuC",
                                "FichierDupliqJeuC", "FichierRenomJeuC", "FichierSuppJeuC", "UntitledSeparator2",
                                "FichierImpFichText", "FichierImpDossJeu", "FichierExpDossJeu",
                                "FichierReFormatCtext", "UntitledSeparator3", "FichierRefaireMenuJ",
                                "UntitledSeparator4", "FichierLanceBdxJeu", "FichierQuitter" }));
        QCOMPARE(entryNames("EditMenu"),
                 (QStringList { "EditUndo", "EditSeparator1", "EditCut", "EditCopy", "EditPaste", "EditClear",
                                "EditSelectAll", "UntitledSeparator", "AppleApropos", "AppleVMaJ",
                                "UntitledSeparator0", "ApplePrefs" }));
        QCOMPARE(entryNames("AideMenu"), QStringList { "AideAide" });

        QCOMPARE(item("FichierQuitter")->text(), QStringLiteral("E&xit"));
        // On macOS Qt moves items with these roles into the application menu, whichever menu they
        // were added to. That is why the entries named Apple… can stand in the Edit menu, and why
        // one separator carries a role as well.
        QCOMPARE(item("FichierQuitter")->menuRole(), QAction::QuitRole);
        QCOMPARE(item("ApplePrefs")->menuRole(), QAction::PreferencesRole);
        QCOMPARE(item("AppleApropos")->menuRole(), QAction::AboutRole);
        QCOMPARE(item("AppleVMaJ")->menuRole(), QAction::ApplicationSpecificRole);
        QCOMPARE(item("UntitledSeparator0")->menuRole(), QAction::ApplicationSpecificRole);
        QCOMPARE(item("FichierLanceBdxJeu")->text(), QStringLiteral("Lancer Brindlex…"));
        QCOMPARE(item("AppleApropos")->text(), QStringLiteral("À propos de BdxCreator"));
        QCOMPARE(item("AideAide")->text(), QStringLiteral("Aide BdxCreator"));

        const QMap<QString, QString> shortcuts { { "FichierOuvrFich", "Ctrl+O" }, { "FichierSauvFich", "Ctrl+S" },
                                                 { "EditUndo", "Ctrl+Z" },        { "EditCut", "Ctrl+X" },
                                                 { "EditCopy", "Ctrl+C" },        { "EditPaste", "Ctrl+V" },
                                                 { "EditSelectAll", "Ctrl+A" },   { "AideAide", "Ctrl+?" } };
        int commands = 0;
        common::forEachMenuItem(menuBar1(), [&](QAction* entry) {
            const QString name = entry->objectName();
            // A name absent from the map yields an empty string and so an empty key sequence: the
            // same line checks that the other items have no shortcut. A failed comparison leaves
            // just this call of the lambda; the walk goes on and the test still counts as failed.
            QCOMPARE(entry->shortcut(), QKeySequence(shortcuts.value(name)));
            const bool handled = app()->RegisteredHandler(name) != nullptr;
            // Exactly the 16 handled items are left to the program's enabling.
            QCOMPARE(entry->property(common::kItemAutoEnableProperty).toBool(), !handled);
            commands += handled;
        });
        // The first count comes from the items found in the bar, the second from the handler
        // table. A command added on one side alone therefore fails here.
        QCOMPARE(commands, 16);
        QCOMPARE(App::MenuHandlers().size(), size_t(16));
    }

    void menuEnablingFollowsTheFlagAndTheButtons()
    {
        // A game, a selected row and an unsaved first card are the conditions set up for both
        // buttons: EnableMenuBoutons computes the control states, hands them to the host, and Open
        // and Save in the menu then follow.
        m_host.game = "Mon jeu #1 & é";
        m_host.row = 3;
        m_host.unsaved1 = true;
        app()->EnableMenuBoutons();
        QCOMPARE(m_host.applied.size(), size_t(38));
        QVERIFY(item("FichierOuvrFich")->isEnabled());
        QVERIFY(item("FichierSauvFich")->isEnabled());
        QVERIFY(item("FichierLanceBdxJeu")->isEnabled());

        Fncts::DrapMenu = false;
        // This call refreshes the menu items alone and leaves the host's buttons as they were. Of
        // the 16 handled items, 14 go off with the flag, while Open and Save still read true from
        // their buttons.
        app()->Event_EnableMenuItems();
        int enabled = 0;
        for (const auto& row : App::MenuHandlers())
            enabled += item(row.itemName)->isEnabled();
        // Open and Save copy their buttons, set before the flag went off.
        QCOMPARE(enabled, 2);
        // The full pass computes the buttons again with the flag off, so they turn false and the
        // two items follow. Quit stays enabled because it has no handler in the table, which
        // leaves its enabling to the menu.
        app()->EnableMenuBoutons();
        QVERIFY(!item("FichierOuvrFich")->isEnabled());
        QVERIFY(!item("FichierSauvFich")->isEnabled());
        QVERIFY(item("FichierQuitter")->isEnabled());
    }

    void disabledItemIsHandledAndDoesNothing()
    {
        testsupport::RecordingLauncher launcher;
        testsupport::ScriptedDialogs dialogs;
        Fncts::DrapMenu = false;
        app()->Event_EnableMenuItems();
        // The actions are called directly, past the menu, so each has to check its own item. The
        // result is still true, meaning handled, although nothing was done. Open and Save are off
        // too, since init() left both button flags false.
        for (const auto& row : App::MenuHandlers())
            QVERIFY2((app()->*row.action)(), row.itemName);
        QCOMPARE(m_host.calls, QStringList());
        QCOMPARE(testApp()->shown, QStringList());
        QVERIFY(launcher.programs.isEmpty());
        QVERIFY(dialogs.boxes.empty());
    }

    void simpleCommands()
    {
        // The enabling copies these flags to the Open and Save items. Without them both commands
        // would be reported as handled and yet never reach the host.
        m_host.openEnabled = m_host.saveEnabled = true;
        app()->Event_EnableMenuItems();
        QVERIFY(app()->DispatchMenuItem(item("FichierOuvrFich")));
        QVERIFY(app()->DispatchMenuItem(item("FichierSauvFich")));
        QVERIFY(app()->DispatchMenuItem(item("AppleVMaJ")));
        QVERIFY(app()->DispatchMenuItem(item("AppleApropos")));
        QCOMPARE(m_host.calls, (QStringList { "ActOuvrF", "ActSauvF", "update request" }));
        QCOMPARE(testApp()->shown, QStringList { "WinInfos" });
        // False means that no handler is registered for the item: Quit takes another way, tested
        // in quitItemClosesTheMainWindow.
        QVERIFY(!app()->DispatchMenuItem(item("FichierQuitter")));
    }

    void preferencesAskFirst()
    {
        m_host.backToCards = true;
        QVERIFY(app()->_ApplePrefs_Action());
        QCOMPARE(testApp()->shown, QStringList());
        // Turning back ends the command before any enabling pass. In the second half the 38 states
        // show that such a pass does run once the preferences are allowed.
        QVERIFY(m_host.applied.empty());

        m_host.backToCards = false;
        QVERIFY(app()->_ApplePrefs_Action());
        QCOMPARE(testApp()->shown, QStringList { "WinPrefs" });
        QCOMPARE(m_host.applied.size(), size_t(38));
    }

    void quitItemClosesTheMainWindow()
    {
        item("FichierQuitter")->trigger();
        QCOMPARE(m_host.calls, QStringList { "close" });
    }

    void help_data()
    {
        // The answers number the buttons of a message box: 1 is the action button, 2 cancel, 3 the
        // alternate button and 0 the Escape key. launch_data uses the same numbers.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("urls");
        QTest::newRow("about") << 1 << QStringList { "WinInfos" } << 0;
        QTest::newRow("close") << 2 << QStringList() << 0;
        QTest::newRow("FAQ") << 3 << QStringList() << 1;
        QTest::newRow("escape") << 0 << QStringList() << 0;
    }
    void help()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, urls);
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        dialogs.answers = { qint16(answer) };
        QVERIFY(app()->_AideAide_Action());
        QCOMPARE(dialogs.boxes.size(), size_t(1));
        const platform::MessageBoxRequest& box = dialogs.boxes[0].request;
        QVERIFY(box.message.contains(QStringLiteral("BdxCreator")));
        // The text quotes the title of the About item in the menu, so the two have to be changed
        // together.
        QVERIFY(box.message.contains(QStringLiteral("“À propos de BdxCreator”")));
        QVERIFY(box.message.contains(Fncts::TypeCompil()));
        QCOMPARE(box.actionCaption, bdxcreator::Localisation::Btn_LireAbout());
        QCOMPARE(box.cancelCaption, bdxcreator::Localisation::Btn_Fermer());
        QCOMPARE(box.alternateCaption, bdxcreator::Localisation::Btn_FAQ());
        QCOMPARE(testApp()->shown, shown);
        QCOMPARE(launcher.urls.size(), urls);
        // The size was compared just above, so the index is valid here. Only the file name is
        // checked; the folder is left open.
        if (urls)
            QCOMPARE(launcher.urls[0].fileName(), QStringLiteral("BdxCreator_FAQ.html"));
    }

    // Answers × clipboard contents: what the clipboard holds afterwards and
    // whether the game starts.
    void launch_data()
    {
        // Four answers for each of three clipboard contents give twelve rows. Answer 1 alone
        // leaves a new hand-over, and answer 2 alone keeps the game from starting.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("handOverAfter");
        QTest::addColumn<QString>("after"); // when no hand-over is expected
        QTest::addColumn<bool>("started");
        const QString old = kMarker + QStringLiteral("file:///tmp/Ancien\tAncien");
        const QString markerOnly = QStringLiteral("Game:BdxCreator->Brindlex");
        const QString other = QStringLiteral("un autre texte");
        for (const auto& [label, before] : { std::pair { "hand-over", old }, std::pair { "marker only", markerOnly },
                                             std::pair { "other", other } }) {
            // An old hand-over is removed even when the user declines, while foreign text is kept.
            // With answer 2, the old hand-over leaves an empty clipboard, but "un autre texte" is
            // still there afterwards; the marker without its tab counts as foreign text.
            const bool wasHandOver = before == old;
            QTest::addRow("test, %s", label) << 1 << before << true << QString() << true;
            QTest::addRow("cancel, %s", label) << 2 << before << false << (wasHandOver ? QString() : before) << false;
            QTest::addRow("do not test, %s", label) << 3 << before << false << (wasHandOver ? QString() : before)
                                                    << true;
            // Escape is not the same as cancel here: it behaves like "do not test", so the game
            // starts without a hand-over.
            QTest::addRow("escape, %s", label) << 0 << before << false << (wasHandOver ? QString() : before)
                                               << true;
        }
    }
    void launch()
    {
        QFETCH(int, answer);
        QFETCH(QString, before);
        QFETCH(bool, handOverAfter);
        QFETCH(QString, after);
        QFETCH(bool, started);
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        m_host.game = QStringLiteral("Mon jeu #1 & é");
        QGuiApplication::clipboard()->setText(before);
        dialogs.answers = { qint16(answer) };

        QVERIFY(app()->_FichierLanceBdxJeu_Action());

        QCOMPARE(dialogs.boxes.size(), size_t(1));
        QCOMPARE(dialogs.boxes[0].request.message, bdxcreator::Localisation::Txt_TestJeuDsBdx());
        QCOMPARE(dialogs.boxes[0].request.actionCaption, bdxcreator::Localisation::Btn_Tester());
        QCOMPARE(dialogs.boxes[0].request.cancelCaption, bdxcreator::Localisation::Btn_Annuler());
        QCOMPARE(dialogs.boxes[0].request.alternateCaption, bdxcreator::Localisation::Btn_NePasTester());
        if (handOverAfter) {
            const QString text = clipboardText();
            QVERIFY(text.startsWith(kMarker + QStringLiteral("file:///")));
            // Exactly two tabs means that neither the URL nor the name brought in one of its own,
            // which would shift the parts for the reader.
            QCOMPARE(text.count(u'\t'), 2);
            QVERIFY(text.endsWith(QStringLiteral("\tMon jeu #1 & é")));
            // The game's reader takes it and finds the same folder and name.
            const common::HandOver read = common::parseHandOver(text);
            QCOMPARE(read.status, common::HandOverStatus::Accepted);
            QCOMPARE(common::RetNomJeuSon(read.reference, true), QStringLiteral("Mon jeu #1 & é"));
            // Canonical paths resolve symbolic links, so the comparison holds even where the
            // temporary folder is reached through one. Both sides need the folder made in
            // initTestCase, as a missing file gives an empty canonical path.
            QCOMPARE(QFileInfo(common::outsideReferenceFolder(read.reference)).canonicalFilePath(),
                     QFileInfo(m_dir.filePath("Jeux/Mon jeu #1 & é")).canonicalFilePath());
        } else {
            QCOMPARE(clipboardText(), after);
        }
        QCOMPARE(launcher.programs.size(), started ? 1 : 0);
        // The record holds the program's path and nothing after it: the game gets no argument and
        // learns of the card game through the clipboard alone.
        if (started)
            QCOMPARE(launcher.programs[0], QStringList { QFileInfo(m_program).absoluteFilePath() });
    }

    void launchWithoutAQuestion_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("root");
        QTest::newRow("no card game") << QString() << QStringLiteral("Jeux");
        QTest::newRow("games root missing") << QStringLiteral("Mon jeu #1 & é") << QStringLiteral("Absent");
        QTest::newRow("no games root") << QStringLiteral("Mon jeu #1 & é") << QString();
        QTest::newRow("name a hand-over cannot carry") << QStringLiteral("a/b") << QStringLiteral("Jeux");
    }
    void launchWithoutAQuestion()
    {
        QFETCH(QString, game);
        QFETCH(QString, root);
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        m_host.game = game;
        // An empty root has to become an empty QFileInfo. Passing the empty name to filePath()
        // would give the temporary folder itself, which exists, and the row would test something
        // else.
        app()->DossJeux = root.isEmpty() ? QFileInfo() : QFileInfo(m_dir.filePath(root));
        QGuiApplication::clipboard()->setText(kMarker + QStringLiteral("file:///tmp/Ancien\tAncien"));

        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QVERIFY(dialogs.boxes.empty());
        // The old hand-over planted above must be gone although no question was asked, or the
        // game, which starts all the same, would find "Ancien" on the clipboard.
        QCOMPARE(clipboardText(), QString());
        QCOMPARE(launcher.programs.size(), 1);
    }

    void launchAsksForTheProgram()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        // The path points to nothing, so the command has to ask for the program. With no file
        // scripted, the dialog counts as cancelled; and as the host has no card game, no question
        // about testing comes in between.
        app()->BdxJeu = QFileInfo(m_dir.filePath("Absent"));

        // Cancelled: nothing starts, no message, no program kept.
        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QCOMPARE(dialogs.fileDialogs.size(), size_t(1));
        QCOMPARE(dialogs.fileDialogs[0].request.title, bdxcreator::Localisation::Txt_SelectApplicBdxJeu());
        QCOMPARE(QDir(dialogs.fileDialogs[0].request.startFolder).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());
        // The useless path is dropped and not kept, so each later call in this test asks again.
        QVERIFY(app()->BdxJeu.filePath().isEmpty());
        QVERIFY(launcher.programs.isEmpty());
        QVERIFY(dialogs.plainMessages.isEmpty());

        // A file that is not a program counts as missing.
        dialogs.files = { m_dir.filePath("Jeux") };
        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QVERIFY(launcher.programs.isEmpty());

        // Picked: kept and started.
        dialogs.files = { m_program };
        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QCOMPARE(app()->BdxJeu.absoluteFilePath(), QFileInfo(m_program).absoluteFilePath());
        QCOMPARE(launcher.programs.size(), 1);
    }

    void launchStopsOnUnsavedCards()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        m_host.game = QStringLiteral("Mon jeu #1 & é");
        m_host.backToCards = true;
        // The program is missing as well, so a file dialog would show up if the command looked for
        // it before asking about the unsaved cards. Together with the untouched clipboard this
        // fixes the order: the cards come first, and turning back has no side effect.
        app()->BdxJeu = QFileInfo();
        const QString before = kMarker + QStringLiteral("file:///tmp/Ancien\tAncien");
        QGuiApplication::clipboard()->setText(before);
        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(dialogs.fileDialogs.empty());
        QVERIFY(launcher.programs.isEmpty());
        QCOMPARE(clipboardText(), before);
    }

    void failedStartIsReported()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::RecordingLauncher launcher;
        testsupport::CountingBeeper beeper;
        // The program exists and is accepted; it is the start itself that fails. The user gets one
        // beep and one message that names the full path.
        launcher.result = false;
        QVERIFY(app()->_FichierLanceBdxJeu_Action());
        QCOMPARE(beeper.count.load(), 1);
        QCOMPARE(dialogs.plainMessages.size(), 1);
        QVERIFY(dialogs.plainMessages[0].contains(QFileInfo(m_program).absoluteFilePath()));
    }

    void collectionsAndExtensions()
    {
        // The group's name runs up to the '#' and includes it.
        QCOMPARE(app()->RetNomGrp(QStringLiteral("Animaux#Chats")), QStringLiteral("Animaux#"));
        QVERIFY(app()->ExtInFileType(QStringLiteral(".png"), false));
        QVERIFY(!app()->ExtInFileType(QStringLiteral(".aac"), true));
    }
};

// Written out in place of QTEST_MAIN because the application object has to be a TestApp. The
// handlers are registered before the tests run, since the menu tests look them up. The test object
// is declared last and so destroyed first, while the application still exists.
int main(int argc, char** argv)
{
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    TestEditorApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_app.moc"
