// The naming dialog's window: its opening over a request, the naming rule
// while the user types, its place over the main window, and its two buttons.

#include "app/EditorTexts.h"
#include "app/WinNomDossJeu.h"

#include "FolderFixtures.h"
#include "Fncts/Flags.h"
#include "GameFolderTestHost.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace bdxcreator;
using testsupport::GameFolderTestHost;
namespace L = bdxcreator::Localisation;

// The temporary tree and the host are shared by the test functions, which run in the order they
// are declared. A test that changes the tree has to put it back if a later one relies on it.
class TestWinNomDossJeu : public QObject
{
    Q_OBJECT

private:
    testsupport::CountingBeeper m_beeper;
    testsupport::ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
    GameFolderTestHost m_host;

    // A dialog opened (not modal: the test drives it) over request.
    std::unique_ptr<WinNomDossJeu> opened(const QString& request, NamingUse use = NamingUse::MakeFolder)
    {
        // The request travels in thrPt1 and is consumed by the opening, which leaves just its
        // first character there.
        m_host.thrPt1 = request;
        auto dialog = std::make_unique<WinNomDossJeu>(m_host, m_host.mainWindow, use);
        dialog->Event_Open();
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::makeTree(m_dir.path(), { "Supp/Sons/", "Supp/DurazEdezi/Zoo/Cartes/Chat-1.txt" }));
        m_host.dossJeux = QFileInfo(m_dir.filePath("Supp/DurazEdezi"));
    }
    // Qt Test calls this before every data row too, so message and beep counts start from zero.
    // DrapMenu needs setting because an open dialog turns it off.
    void init()
    {
        m_beeper.count = 0;
        m_dialogs.boxes.clear();
        m_dialogs.plainMessages.clear();
        m_host.nomJeuCour = "Zoo";
        Fncts::DrapMenu = true;
    }

    // A request is a mode character, a Tab, then the proposed name. The mode picks the caption of
    // the OK button.
    void opening_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<int>("beeps");
        QTest::newRow("new") << "+\tMon nouveau Jeu de cartes" << L::Btn_NouvJeuC() << "Mon nouveau Jeu de cartes" << 0 << true << 0;
        QTest::newRow("duplicate") << "d\tZoo Bis" << L::Btn_DupliqJeuC() << "Zoo Bis" << 0 << true << 0;
        QTest::newRow("rename") << "r\tZoo" << L::Btn_RenomJeuC() << "Zoo" << 0 << true << 0;
        // The second character is dropped whether or not it is a Tab, so "+Zoo" proposes "oo"
        // after one message.
        QTest::newRow("no Tab") << "+Zoo" << L::Btn_NouvJeuC() << "oo" << 1 << true << 0;
        QTest::newRow("mode and Tab alone") << "r\t" << L::Btn_RenomJeuC() << "" << 1 << false << 0;
        QTest::newRow("unknown mode") << "x\tZoo" << "# Defini dans event Open #" << "Zoo" << 1 << true << 0;
        // Three faults add up here: no known mode, no Tab and no name. The rows above show each of
        // them costing one message.
        QTest::newRow("empty") << "" << "# Defini dans event Open #" << "" << 3 << false << 0;
        // Too long a proposal is cut to 60 characters with a beep, not a message.
        QTest::newRow("75 characters") << "+\t" + QString(75, u'n') << L::Btn_NouvJeuC() << QString(60, u'n') << 0 << true << 1;
        // Only the first Tab separates. The line end and the second Tab are removed from the name,
        // with one beep for the two.
        QTest::newRow("line ends in the proposal") << "+\ta\nb\tc" << L::Btn_NouvJeuC() << "abc" << 0 << true << 1;
    }
    void opening()
    {
        QFETCH(QString, request);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        QFETCH(int, messages);
        QFETCH(bool, okEnabled);
        QFETCH(int, beeps);
        auto dialog = opened(request);
        QCOMPARE(dialog->PushButtonOk()->text(), caption);
        QCOMPARE(dialog->EdFieldNomDossJeu()->text(), field);
        // The whole proposal is selected, so the first key typed replaces it.
        QCOMPARE(dialog->EdFieldNomDossJeu()->selectedText(), field);
        QCOMPARE(dialog->PushButtonOk()->isEnabled(), okEnabled);
        QCOMPARE(dialog->PushButtonAnnul()->text(), L::Btn_Annuler());
        QCOMPARE(dialog->StaticTextSaisirNomCpte()->text(), L::StText_SaisirNomDossJeu());
        QCOMPARE(m_dialogs.plainMessages.size(), messages);
        QCOMPARE(m_host.thrPt1, request.left(1));
        QCOMPARE(m_beeper.count.load(), beeps);
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(dialog->DrapMovableModal);
        QCOMPARE(dialog->size(), QSize(380, 123));
    }

    void typing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        // Beeps are counted per insertion, not per character refused: the paste below loses two
        // Tabs and line ends yet beeps once.
        QTest::addColumn<QString>("typed"); // inserted at the caret, as a paste
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("okEnabled");
        const QString sixty(60, u'a');
        QTest::newRow("backslash") << "MonJeu" << 3 << "\\" << "MonJeu" << 1 << true;
        QTest::newRow("paste with line ends and Tabs") << "" << 0 << "un\tdeux\ntrois\r" << "undeuxtrois" << 1 << true;
        // The new character stays and the last one falls off: 30 + 1 + 29 = 60. At the end of a
        // full field, as in the next row, the new character is itself the one cut.
        QTest::newRow("61st character mid-text") << sixty << 30 << "Z" << sixty.left(30) + "Z" + sixty.mid(30, 29) << 1 << true;
        QTest::newRow("61st character at the end") << sixty << 60 << "Z" << sixty << 1 << true;
        QTest::newRow("plain letter") << "Zo" << 2 << "o" << "Zoo" << 0 << true;
        // Spaces count as text for the OK button, which is off only for an empty field.
        QTest::newRow("spaces alone") << "" << 0 << "   " << "   " << 0 << true;
    }
    void typing()
    {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QFETCH(bool, okEnabled);
        // An empty proposal would raise a message at the opening, so a placeholder is proposed and
        // then cleared.
        auto dialog = opened("+\t" + (start.isEmpty() ? QString("x") : start));
        QLineEdit* field = dialog->EdFieldNomDossJeu();
        if (start.isEmpty())
            field->clear();
        field->setCursorPosition(caret);
        // Reset after the opening and the clearing, so that only the insertion below is counted.
        m_beeper.count = 0;
        field->insert(typed);
        QCOMPARE(field->text(), text);
        QCOMPARE(m_beeper.count.load(), beeps);
        QCOMPARE(dialog->PushButtonOk()->isEnabled(), okEnabled);
    }

    void emptiedFieldDisablesOk()
    {
        auto dialog = opened("+\tZoo");
        // QLineEdit does not emit textEdited for clear(), only textChanged, so the button has to
        // follow changes made by code as well as keys.
        dialog->EdFieldNomDossJeu()->clear();
        QVERIFY(!dialog->PushButtonOk()->isEnabled());
        QTest::keyClick(dialog->EdFieldNomDossJeu(), Qt::Key_A);
        QVERIFY(dialog->PushButtonOk()->isEnabled());
    }

    void placement_data()
    {
        QTest::addColumn<QPoint>("mainAt");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QPoint>("dialogAt");
        // The dialog is centred across the main window and sits 30 below its top: (940 - 380) / 2
        // = 280, so x is 20 + 280 = 300 and y is 60 + 30 = 90.
        QTest::newRow("centred") << QPoint(20, 60) << 1920 << QPoint(300, 90);
        // Centring would give 1500 + 280 = 1780, past the last x at which 380 pixels still fit, so
        // the dialog is held at 1540.
        QTest::newRow("right edge of the screen") << QPoint(1500, 60) << 1920 << QPoint(1920 - 380, 90);
        // Here -400 + 280 = -120 is raised to 0.
        QTest::newRow("left edge") << QPoint(-400, 0) << 1920 << QPoint(0, 30);
    }
    void placement()
    {
        QFETCH(QPoint, mainAt);
        QFETCH(int, screenWidth);
        QFETCH(QPoint, dialogAt);
        testsupport::FakeScreen screen(QSize(screenWidth, 1080));
        QWidget main;
        main.setGeometry(QRect(mainAt, QSize(940, 758)));
        // This must precede opened(), which hands the pointer to the dialog.
        m_host.mainWindow = &main;
        auto dialog = opened("+\tZoo");
        // The main window is a local, so the shared host must drop it before the check: a failing
        // QCOMPARE returns at once and would leave a dangling pointer.
        m_host.mainWindow = nullptr;
        QCOMPARE(dialog->pos(), dialogAt);
    }

    void cancel_changesNothingAndGivesTheMenusBack_data()
    {
        QTest::addColumn<bool>("menusBefore");
        QTest::addColumn<bool>("escape");
        QTest::newRow("Annuler") << true << false;
        QTest::newRow("Escape") << true << true;
        // The dialog gives back the menu state it found instead of simply turning the menus on, so
        // menus that were off stay off.
        QTest::newRow("menus already off") << false << true;
    }
    void cancel_changesNothingAndGivesTheMenusBack()
    {
        QFETCH(bool, menusBefore);
        QFETCH(bool, escape);
        Fncts::DrapMenu = menusBefore;
        const QStringList before = testsupport::treeOf(m_dir.path());
        auto dialog = opened("d\tZoo Bis");
        if (escape)
            QTest::keyClick(dialog->EdFieldNomDossJeu(), Qt::Key_Escape);
        else
            dialog->PushButtonAnnul()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(bool(Fncts::DrapMenu), menusBefore);
        QCOMPARE(m_host.nomJeuCour, QStringLiteral("Zoo"));
        // Cancelling leaves the mode character as the opening left it.
        QCOMPARE(m_host.thrPt1, QStringLiteral("d"));
        QCOMPARE(testsupport::treeOf(m_dir.path()), before);
    }

    void closeRequestRefusedWhileAwaiting()
    {
        auto dialog = opened("+\tZoo");
        // A close request is refused with a beep while the dialog waits for an answer. Escape, by
        // contrast, acts as Annuler.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_beeper.count.load(), 1);
        dialog->PushButtonAnnul()->click();
    }

    void ok_failureStaysOpenThenARetrySucceeds()
    {
        auto dialog = opened("r\tZoo");
        // Renaming "Zoo" to itself is the failure: one box is shown, and the dialog stays open
        // with the current game unchanged.
        dialog->PushButtonOk()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(m_host.nomJeuCour, QStringLiteral("Zoo"));

        dialog->EdFieldNomDossJeu()->setText("Ménagerie");
        dialog->PushButtonOk()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_host.nomJeuCour, QStringLiteral("Ménagerie"));
        QVERIFY(QFileInfo(m_dir.filePath("Supp/DurazEdezi/Ménagerie/Cartes")).isDir());
        QVERIFY(Fncts::DrapMenu);
        // Puts name and folder back, since later tests expect the game "Zoo" on disk.
        m_host.nomJeuCour = "Zoo";
        QVERIFY(QDir().rename(m_dir.filePath("Supp/DurazEdezi/Ménagerie"), m_dir.filePath("Supp/DurazEdezi/Zoo")));
    }

    // A new card game's name: OK makes its folder, or for the text import
    // (which builds the card game itself) checks the name and makes nothing.
    // A taken name is refused either way.
    void ok_newGame_makesTheFolderOrOnlyChecksTheName_data()
    {
        QTest::addColumn<bool>("nameOnly");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("folder made") << false << "Ferme" << true << QStringList { "Ferme/", "Ferme/Cartes/" };
        // An accepted name still becomes the current game, although no folder is made.
        QTest::newRow("name only") << true << "Ferme" << true << QStringList {};
        QTest::newRow("name only, name taken") << true << "Zoo" << false << QStringList {};
    }
    void ok_newGame_makesTheFolderOrOnlyChecksTheName()
    {
        QFETCH(bool, nameOnly);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QStringList, made);
        const QString root = m_dir.filePath("Supp/DurazEdezi");
        const QStringList before = testsupport::treeOf(root);
        auto dialog = opened("+\t" + typed, nameOnly ? NamingUse::NameOnly : NamingUse::MakeFolder);
        dialog->PushButtonOk()->click();
        QCOMPARE(!dialog->isVisible(), accepted);
        QCOMPARE(m_host.nomJeuCour, accepted ? typed : QStringLiteral("Zoo"));
        QCOMPARE(m_dialogs.boxes.size(), std::size_t(accepted ? 0 : 1));
        if (!accepted) {
            // The message has a heading, a line holding one space, then the reason with the typed
            // name filled in.
            QCOMPARE(m_dialogs.boxes[0].request.message,
                     L::Txt_ErrOpeSurDossJeu() + "\n \n" + common::fillMarks(L::Txt_JeuExistDeja(), { typed }));
            dialog->PushButtonAnnul()->click();
        }
        // Removing the earlier entries leaves just what OK created. An entry that had disappeared
        // would not show up in this comparison.
        QStringList now = testsupport::treeOf(root);
        for (const QString& entry : before)
            now.removeOne(entry);
        QCOMPARE(now, made);
        // The next row types "Ferme" again and needs that name to be free.
        if (!made.isEmpty())
            QVERIFY(QDir(root + "/" + typed).removeRecursively());
    }

    void ok_duplicateRunsOffTheMainThreadWithButtonsHeld()
    {
        // Starts false, so the test also fails if the hook is never called.
        bool held = false;
        // Atomic because the copy hook sets it from another thread while the test reads it on the
        // main one.
        std::atomic<bool> offMain { false };
        auto dialog = opened("d\tZoo Bis");
        m_host.duringWork = [&] {
            held = !dialog->PushButtonOk()->isEnabled() && !dialog->PushButtonAnnul()->isEnabled() && dialog->busy()
                && !Fncts::DrapMenu;
        };
        // Notes the calling thread, then does the real copy, so the result on disk can still be
        // checked.
        m_host.copy = [&](int from, int to, const std::filesystem::path& name, const common::FinishCopy& finish) {
            offMain = QThread::currentThread() != QCoreApplication::instance()->thread();
            return common::plainCopyFile(from, to, name, finish);
        };
        // The checks follow without waiting, so click() must not return before the copy has ended.
        dialog->PushButtonOk()->click();
        // Both hooks capture locals by reference while the host outlives this function, so they
        // are replaced before the first check that could return early.
        m_host.copy = common::plainCopyFile;
        m_host.duringWork = nullptr;
        QVERIFY(held);
        QVERIFY(offMain);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_host.nomJeuCour, QStringLiteral("Zoo Bis"));
        // "Zoo Bis" stays on disk, which suits the last test. One added after it would find that
        // name taken.
        QVERIFY(QFileInfo(m_dir.filePath("Supp/DurazEdezi/Zoo Bis/Cartes/Chat-1.txt")).isFile());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A plain QApplication is enough here, because the dialog is given its game state through the
    // host.
    QApplication application(argc, argv);
    TestWinNomDossJeu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_winnomdossjeu.moc"
