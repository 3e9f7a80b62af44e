// The File-menu handlers of the card-game folder commands on the application
// object: each tests its own item and returns True, then runs its command
// over the main window's side; the naming dialog shown for real.

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/MenuBar1.h"
#include "app/WinNomDossJeu.h"

#include "FakeWindowHost.h"
#include "MessageTexts.h"
#include "FolderFixtures.h"
#include "ModalCloser.h"
#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "ui/MenuKit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace bdxcreator;

namespace {

// The main window's side, as far as these commands use it.
using FakeWindow = FakeWindowHost;

// Looks the item up in the menu bar by its name; the result can be null, which itemEnabledByName
// counts as not enabled.
QAction* item(const char* name)
{
    return common::findMenuItem(menuBar1(), QString::fromLatin1(name));
}

// Runs action once the next modal dialog is up.
void whenDialogOpens(std::function<void(WinNomDossJeu*)> action)
{
    // Must be queued before the handler is called: the handler does not return while its dialog is
    // up, so the zero timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<WinNomDossJeu*>(QApplication::activeModalWidget());
        // Built before the check below, so that it is in scope however the lambda ends: a failed
        // QVERIFY or QCOMPARE returns from the lambda only, not from the test that is waiting on
        // the dialog.
        const testsupport::ModalCloser closer(dialog);
        QVERIFY(dialog);
        action(dialog);
    });
}

} // namespace

class TestAppGameFolders : public QObject
{
    Q_OBJECT

    FakeWindow m_window;
    // One folder for all the tests of the class: "Neuf", made by newGameThroughTheDialog, is still
    // there for the tests that run after it.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::makeTree(m_dir.path(), { "Supp/Sons/", "Supp/DurazEdezi/Zoo/Cartes/Chat-1.txt" }));
    }

    void init()
    {
        // Empties the call log and sets backToCards to false, so that the unsaved-cards question
        // lets the commands go on.
        m_window = FakeWindow();
        m_window.game = "Zoo";
        app()->setWindowHost(&m_window);
        app()->DossJeux = QFileInfo(m_dir.filePath("Supp/DurazEdezi"));
        // Logs the name and also stores it, so that a later NomJeuCour() on the window gives the
        // new one.
        app()->gameFolderHooks.setNomJeuCour = [this](const QString& name) {
            m_window.calls << "NomJeuCour " + name;
            m_window.game = name;
        };
        app()->gameFolderHooks.FairePopJeux = [this](bool usable) {
            m_window.calls << QStringLiteral("FairePopJeux %1").arg(usable);
        };
        app()->gameFolderHooks.SupprimJeuCcour = [this] { m_window.calls << "SupprimJeuCcour"; };
        // The flag comes first, then the items are brought in line with it;
        // disabledItemDoesNothing repeats the two steps with false.
        Fncts::DrapMenu = true;
        app()->Event_EnableMenuItems();
    }

    void cleanup()
    {
        app()->setWindowHost(nullptr);
        // The hooks capture this test object, so they are dropped along with the pointer to its
        // window.
        app()->gameFolderHooks = {};
    }

    void disabledItemDoesNothing_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : { "FichierNouvJeuC", "FichierDupliqJeuC", "FichierRenomJeuC", "FichierSuppJeuC",
                                  "FichierRefaireMenuJ", "FichierImpFichText", "FichierImpDossJeu", "FichierExpDossJeu" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void disabledItemDoesNothing()
    {
        QFETCH(QString, name);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        // Undoes what init() has just enabled, for this row only: the next init() sets the flag to
        // true again.
        Fncts::DrapMenu = false;
        app()->Event_EnableMenuItems();
        const App::MenuHandler* handler = app()->RegisteredHandler(name);
        QVERIFY(handler);
        // True is expected even though the item is disabled; that nothing was done shows only in
        // the empty logs below.
        QVERIFY((app()->*handler->action)());
        QVERIFY(m_window.calls.isEmpty());
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(dialogs.fileDialogs.empty());
        QCOMPARE(beeper.count.load(), 0);
    }

    void handlersRunTheirCommand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("calls");
        // The whole log is compared, order included: the question about unsaved cards has to come
        // before the command. The 1 in "FairePopJeux 1" is the bool usable, written as a number.
        QTest::newRow("delete") << "FichierSuppJeuC" << QStringList { "VrifCartesSauvees", "SupprimJeuCcour" };
        QTest::newRow("rebuild") << "FichierRefaireMenuJ" << QStringList { "VrifCartesSauvees", "FairePopJeux 1" };
    }
    void handlersRunTheirCommand()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, calls);
        testsupport::ScriptedDialogs dialogs;
        // Checked first so that a disabled item is reported as such, and not as a missing call
        // further down.
        QVERIFY(itemEnabledByName(name));
        QVERIFY((app()->*app()->RegisteredHandler(name)->action)());
        QCOMPARE(m_window.calls, calls);
    }

    void newGameThroughTheDialog()
    {
        testsupport::ScriptedDialogs dialogs;
        whenDialogOpens([](WinNomDossJeu* dialog) {
            // A new card game starts from the default name, whereas renaming starts from the
            // current one, "Zoo" (see escapeInTheDialogChangesNothing).
            QCOMPARE(dialog->EdFieldNomDossJeu()->text(), bdxcreator::Localisation::Txt_MonNouvJeu());
            dialog->EdFieldNomDossJeu()->setText("Neuf");
            dialog->PushButtonOk()->click();
        });
        QVERIFY(app()->_FichierNouvJeuC_Action());
        // The new name is set before the games list is made again, so the list is built with
        // "Neuf" already current.
        QCOMPARE(m_window.calls, (QStringList { "VrifCartesSauvees", "NomJeuCour Neuf", "FairePopJeux 1" }));
        QCOMPARE(QString(app()->ThrPt1), QStringLiteral("+"));
        QVERIFY(QFileInfo(m_dir.filePath("Supp/DurazEdezi/Neuf/Cartes")).isDir());
        QVERIFY(Fncts::DrapMenu);
    }

    void escapeInTheDialogChangesNothing()
    {
        testsupport::ScriptedDialogs dialogs;
        // Read from the disk rather than written out, because the shared folder may hold card
        // games made by earlier tests.
        const QStringList before = testsupport::treeOf(m_dir.path());
        whenDialogOpens([](WinNomDossJeu* dialog) {
            QCOMPARE(dialog->EdFieldNomDossJeu()->text(), QStringLiteral("Zoo"));
            QTest::keyClick(dialog->EdFieldNomDossJeu(), Qt::Key_Escape);
        });
        QVERIFY(app()->_FichierRenomJeuC_Action());
        // Only the question is logged: after Escape no name is set and the games list is not made
        // again.
        QCOMPARE(m_window.calls, QStringList { "VrifCartesSauvees" });
        QCOMPARE(testsupport::treeOf(m_dir.path()), before);
        QVERIFY(Fncts::DrapMenu);
    }

    // A copy over "Essai2" killed between its two renames left the user's
    // Essai2 in a work folder beside a partial copy, the name free, while
    // the editor runs. A new, renamed or duplicated card game named "Essai2"
    // finds the name taken: the user's card game is back under it, whole,
    // and nothing hidden is left.
    void namingCommands_findTheCardGameAKilledCopyMovedAside_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::newRow("Nouveau") << "FichierNouvJeuC";
        QTest::newRow("Renommer") << "FichierRenomJeuC";
        QTest::newRow("Dupliquer") << "FichierDupliqJeuC";
    }
    void namingCommands_findTheCardGameAKilledCopyMovedAside()
    {
        QFETCH(QString, handler);
        namespace L = bdxcreator::Localisation;
        testsupport::ScriptedDialogs dialogs;
        // A folder of its own for each row: the command changes the tree, and every handler has to
        // start from the same interrupted state.
        QTemporaryDir dir;
        QVERIFY(testsupport::makeTree(dir.path(), { "Supp/Sons/", "Supp/DurazEdezi/Zoo/Cartes/Chat-1.txt" }));
        const QString games = dir.filePath("Supp/DurazEdezi");
        app()->DossJeux = QFileInfo(games);
        // The work folder as the killed copy left it: "name" holds the card game's name, "old" the
        // user's files and "copy" the partial copy.
        const QString work = games + "/.bdx-swap-2/";
        QVERIFY(testsupport::writeFile(work + "name", "Essai2"));
        QVERIFY(testsupport::writeFile(work + "old/Cartes/Chat-1.txt", "chat 1"));
        QVERIFY(testsupport::writeFile(work + "old/Cartes/Chat-2.txt", "chat 2"));
        QVERIFY(testsupport::writeFile(work + "old/note-utilisateur.txt", "ma note"));
        QVERIFY(testsupport::writeFile(work + "copy/Cartes/Chat-1.txt", "chat"));
        // Listed before the command runs, since "old" is expected to be gone afterwards.
        const QStringList user = testsupport::treeOf(work + "old");
        // Everything outside the work folder must stay as it is. To that are added the user's
        // entries under the name put back: "Cartes/Chat-1.txt" in "old" becomes
        // "Essai2/Cartes/Chat-1.txt".
        QStringList expected = testsupport::treeOf(games).filter(QRegularExpression("^(?!\\.bdx-swap-2)"));
        for (const QString& entry : user)
            expected << "Essai2/" + entry;
        // The folder itself, which a listing relative to "old" does not contain.
        expected << "Essai2/";
        // The entries were appended at the end, and the comparison of the lists depends on order.
        expected.sort();
        whenDialogOpens([](WinNomDossJeu* dialog) {
            dialog->EdFieldNomDossJeu()->setText("Essai2");
            dialog->PushButtonOk()->click();
            // A refused name leaves the dialog open for another try, so the test has to leave it
            // with the cancel button.
            QVERIFY(dialog->isVisible());
            dialog->PushButtonAnnul()->click();
        });

        QVERIFY((app()->*app()->RegisteredHandler(handler)->action)());
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes.front().request.message,
                 L::Txt_ErrOpeSurDossJeu() + "\n \n" + common::fillMarks(L::Txt_JeuExistDeja(), { "Essai2" }));
        // Comparing the whole tree also shows that neither the work folder nor the partial copy
        // remains.
        QCOMPARE(testsupport::treeOf(games), expected);
        QCOMPARE(testsupport::fileBytes(games + "/Essai2/note-utilisateur.txt"), QByteArray("ma note"));
        // The dialog was cancelled after the refusal, so the current card game has not changed.
        QCOMPARE(m_window.game, QStringLiteral("Zoo"));
        // The games list is made again, so that the card game put back shows.
        QVERIFY(m_window.calls.contains("FairePopJeux 1"));
    }

private:
    static bool itemEnabledByName(const QString& name)
    {
        // The temporary byte array lives until the end of this statement, long enough for item()
        // to read the pointer.
        QAction* found = item(name.toLatin1().constData());
        return found && found->isEnabled();
    }
};

int main(int argc, char** argv)
{
    // Has to precede the application object, as Qt picks its platform plugin when that is
    // constructed; a value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    // The tests fetch their handlers by name through RegisteredHandler, so these must be
    // registered before qExec runs.
    application._ApplicationAddMenuHandlers();
    TestAppGameFolders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_gamefolders.moc"
