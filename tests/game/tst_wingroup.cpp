// The collections dialog: the rows ticked from the current choice, the
// choice written back by "Continuer", Alt with it, its place and its closing.

#include "DialogsTestHost.h"
#include "ModalCloser.h"
#include "PlatformDoubles.h"

#include "windows/WinGroup.h"

#include "Fncts/Flags.h"
#include "Localisation.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace brindlex;

namespace {

// The three texts are the dialog's rows, in this order, so a mark string such as "x-x" reads
// Animaux ticked, Fleurs not, Villes ticked.
const QStringList kCollections {"Animaux#", "Fleurs#", "Villes#"};

// Gives one character per row from top to bottom. Only Qt::Checked in column 0 yields 'x'; a
// partly checked row would read '-' too.
QString ticks(const WinGroup* dialog)
{
    QString marks;
    for (int i = 0; i < dialog->ListBoxGrp()->topLevelItemCount(); ++i)
        marks += dialog->ListBoxGrp()->topLevelItem(i)->checkState(0) == Qt::Checked ? u'x' : u'-';
    return marks;
}

// The reverse of ticks(). The loop runs over the marks, not the rows: a shorter string leaves the
// last rows as they were and an empty one changes nothing, but a longer one would dereference the
// null item that topLevelItem() returns past the end.
void setTicks(WinGroup* dialog, const QString& marks)
{
    for (int i = 0; i < marks.size(); ++i)
        dialog->ListBoxGrp()->topLevelItem(i)->setCheckState(0, marks.at(i) == u'x' ? Qt::Checked : Qt::Unchecked);
}

// Looks through Qt's own list, which includes hidden windows. Asking winGroup() instead would
// spoil the count, since it hands out a dialog even when no step has made one.
int openGroupDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<WinGroup*>(widget) != nullptr ? 1 : 0;
    return count;
}

} // namespace

// Every test gets a new host, new platform doubles and a main window from init(). The usual path
// sets the choice in m_host->tabGrpJeux, calls prepared(), changes the ticks, clicks BoutonOk and
// reads the choice back from the host.
class TestWinGroup : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogsTestHost> m_host;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::FakeScreen> m_screen;
    std::unique_ptr<testsupport::FakeKeys> m_keys;
    std::unique_ptr<testsupport::RecordingLauncher> m_launcher;
    // Owned here; the host is only given its address. It is never shown, as its geometry alone
    // serves to place the dialog.
    std::unique_ptr<QWidget> m_main;

    // The dialog prepared over collections.
    QPointer<WinGroup> prepared(const QStringList& collections = kCollections)
    {
        // The ticks come from the host's choice, so a test must set m_host->tabGrpJeux before this
        // call. The QPointer returned turns null once the dialog is deleted, which lets a test
        // wait for that moment.
        WinGroup* dialog = winGroup();
        // Must come before InitFenetr(), which takes no argument and finds the collections here.
        dialog->TampTabGrp = collections;
        dialog->InitFenetr();
        return dialog;
    }

private slots:
    void init()
    {
        m_host = std::make_unique<DialogsTestHost>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_screen = std::make_unique<testsupport::FakeScreen>(QSize(1280, 800));
        m_keys = std::make_unique<testsupport::FakeKeys>();
        m_launcher = std::make_unique<testsupport::RecordingLauncher>();
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 60, 832, 600);
        m_host->main = m_main.get();
        // This flag is global and outlives the host, so a test that leaves it false would
        // otherwise affect the next one.
        Fncts::DrapMenu = true;
    }

    void cleanup()
    {
        // The dialog goes first, while the host, the doubles and the main window it may use still
        // exist. QtTest runs cleanup() after a failed test too, so no open dialog passes into the
        // next one.
        delete winGroup();
        m_main.reset();
        m_launcher.reset();
        m_keys.reset();
        m_screen.reset();
        m_beeper.reset();
        m_host.reset();
    }

    // "#" stands for every collection only in first place: {"#", "Fleurs#"} ticks all three rows,
    // while in {"Fleurs#", "#"} it matches no row and only the second is ticked. Texts are
    // compared with their letter case.
    void opening_rowsTickedFromChoice_data()
    {
        QTest::addColumn<QStringList>("choice");
        QTest::addColumn<QString>("ticks");
        QTest::newRow("every collection") << QStringList {"#"} << "xxx";
        QTest::newRow("none") << QStringList {""} << "---";
        QTest::newRow("# first, then texts") << QStringList {"#", "Fleurs#"} << "xxx";
        QTest::newRow("# after a text") << QStringList {"Fleurs#", "#"} << "-x-";
        QTest::newRow("two of three") << QStringList {"Animaux#", "Villes#"} << "x-x";
        QTest::newRow("other letter case") << QStringList {"animaux#"} << "---";
    }

    void opening_rowsTickedFromChoice()
    {
        QFETCH(QStringList, choice);
        QFETCH(QString, ticks);
        m_host->tabGrpJeux = choice;
        QPointer<WinGroup> dialog = prepared();
        // The fetched variable hides the helper of the same name, hence the "::".
        QCOMPARE(::ticks(dialog), ticks);
        // Holds the index of the last row, not the number of rows: three collections give 2.
        QCOMPARE(dialog->ListNbLign, 2);
        QStringList texts;
        for (int i = 0; i < dialog->ListBoxGrp()->topLevelItemCount(); ++i)
            texts << dialog->ListBoxGrp()->topLevelItem(i)->text(1);
        QCOMPARE(texts, kCollections);
        QCOMPARE(dialog->TexteAff1()->text(), Localisation::WinGroup_Text());
    }

    // A full set of ticks is written as the single text "#", and an empty one as a list holding
    // one empty text, not as an empty list. With no rows at all, "none ticked" wins over "all
    // ticked".
    void continuer_writesChoice_data()
    {
        QTest::addColumn<QStringList>("collections");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("all ticked") << kCollections << "xxx" << QStringList {"#"};
        QTest::newRow("none ticked") << kCollections << "---" << QStringList {""};
        QTest::newRow("all but one, in row order") << kCollections << "x-x" << QStringList {"Animaux#", "Villes#"};
        QTest::newRow("the only collection") << QStringList {"Animaux#"} << "x" << QStringList {"#"};
        QTest::newRow("no collection") << QStringList {} << "" << QStringList {""};
    }

    void continuer_writesChoice()
    {
        QFETCH(QStringList, collections);
        QFETCH(QString, ticks);
        QFETCH(QStringList, written);
        m_host->tabGrpJeux = {"Disparue#", "Fleurs#"}; // a stale text is dropped
        QPointer<WinGroup> dialog = prepared(collections);
        setTicks(dialog, ticks);
        dialog->BoutonOk()->click();
        QCOMPARE(m_host->tabGrpJeux, written);
        // The click does not delete the dialog at once, so the event loop has to run until the
        // pointer turns null.
        QTRY_VERIFY(dialog.isNull());
    }

    void bevelButtons_tickOrUntickEveryRow()
    {
        m_host->tabGrpJeux = {"Fleurs#"};
        QPointer<WinGroup> dialog = prepared();
        dialog->BevButtTtChecker()->click();
        QCOMPARE(ticks(dialog), QStringLiteral("xxx"));
        // The two buttons change only the ticks; the host keeps its choice until BoutonOk is
        // clicked.
        QCOMPARE(m_host->tabGrpJeux, QStringList {"Fleurs#"});
        dialog->BevButtTtDeCheck()->click();
        QCOMPARE(ticks(dialog), QStringLiteral("---"));
        dialog->BoutonOk()->click();
        QCOMPARE(m_host->tabGrpJeux, QStringList {""});
    }

    // The folder is shown only when the games folder exists and is not the program's own. Both
    // other cases give one beep and launch nothing.
    void alt_writesChoiceAndShowsGamesFolder_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<bool>("gamesExist");
        QTest::addColumn<bool>("shown");
        QTest::newRow("support folder") << false << true << true;
        QTest::newRow("program's own folder") << true << true << false;
        QTest::newRow("games folder missing") << false << false << false;
    }

    void alt_writesChoiceAndShowsGamesFolder()
    {
        QFETCH(bool, ownFolder);
        QFETCH(bool, gamesExist);
        QFETCH(bool, shown);
        QTemporaryDir support;
        const QString games = QDir(support.path()).filePath(QStringLiteral("DurazEdezi"));
        // QTemporaryDir creates only the support folder, so without this step the games folder is
        // missing.
        if (gamesExist)
            QDir().mkpath(games);
        m_host->dossierJeux = QFileInfo(games);
        m_host->drapBdxSupCt = ownFolder;
        QPointer<WinGroup> dialog = prepared();
        dialog->open();
        setTicks(dialog, QStringLiteral("x--"));
        m_keys->setModifiers(Qt::AltModifier);
        dialog->BoutonOk()->click();
        QCOMPARE(m_host->tabGrpJeux, QStringList {"Animaux#"});
        // What is launched is the parent of the games folder, not the games folder itself.
        QCOMPARE(m_launcher->folders, shown ? QStringList {QFileInfo(support.path()).absoluteFilePath()} : QStringList {});
        QCOMPARE(m_beeper->count.load(), shown ? 0 : 1);
        // With Alt the choice is written but the dialog stays open, and so the menus stay off.
        QVERIFY(dialog->isVisible());
        QVERIFY(!Fncts::DrapMenu);

        // The same button without Alt writes the new ticks over the first choice, closes the
        // dialog and gives the menus back.
        m_keys->setModifiers(Qt::NoModifier);
        setTicks(dialog, QStringLiteral("-x-"));
        dialog->BoutonOk()->click();
        QCOMPARE(m_host->tabGrpJeux, QStringList {"Fleurs#"});
        QVERIFY(!dialog->isVisible());
        QVERIFY(Fncts::DrapMenu);
    }

    void keys_returnContinuesEscapeDoesNothing()
    {
        QPointer<WinGroup> dialog = prepared();
        dialog->open();
        // A plain QDialog would be hidden by Escape; this one has to ignore it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    }

    void close_refusedWhileAwaitingThenRestores_data()
    {
        QTest::addColumn<bool>("menusBefore");
        QTest::newRow("menus on") << true;
        QTest::newRow("menus off") << false;
    }

    void close_refusedWhileAwaitingThenRestores()
    {
        QFETCH(bool, menusBefore);
        // Set before the dialog is prepared, because that is when the value to restore is saved.
        // Running with both values shows that closing restores it rather than simply turning the
        // menus on.
        Fncts::DrapMenu = menusBefore;
        m_host->boutonResetEnabled = false; // enabled on closing, whatever it was
        QPointer<WinGroup> dialog = prepared();
        dialog->open();
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!m_host->listeCartesEnabled);
        // close() returns false when the window refuses, and the refusal gives one beep.
        QVERIFY(!dialog->close());
        QCOMPARE(m_beeper->count.load(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(!m_host->listeCartesEnabled);

        dialog->BoutonOk()->click();
        QCOMPARE(bool(Fncts::DrapMenu), menusBefore);
        QVERIFY(m_host->listeCartesEnabled);
        QVERIFY(m_host->boutonResetEnabled);
    }

    // The places fit a dialog 250 wide on the 1280-wide screen. Centred: 100 + (832 - 250) / 2 =
    // 391. Off the left: -700 + 291 = -409, raised to 0. Past the right: 1000 + 291 = 1291,
    // lowered to 1280 - 250 = 1030. The top is 30 below that of the main window.
    void opening_placedOverMainWindow_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("centred") << QRect(100, 60, 832, 600) << QPoint(391, 90);
        QTest::newRow("off the left edge") << QRect(-700, 10, 832, 600) << QPoint(0, 40);
        QTest::newRow("past the right edge") << QRect(1000, 10, 832, 600) << QPoint(1030, 40);
    }

    void opening_placedOverMainWindow()
    {
        QFETCH(QRect, main);
        QFETCH(QPoint, place);
        // Moved before winGroup() is called, since the dialog already has its place when it is
        // handed out, without InitFenetr().
        m_main->setGeometry(main);
        QPointer<WinGroup> dialog = winGroup();
        QCOMPARE(dialog->pos(), place);
        QVERIFY(!dialog->DrapMovableModal);
    }

    // An instance that was never prepared gives back no flag it did not save.
    void unprepared_closesWithoutTouchingTheFlags()
    {
        QPointer<WinGroup> dialog = winGroup();
        // Both flags are set to false so that a close that wrongly turned them on would show.
        Fncts::DrapMenu = false;
        m_host->listeCartesEnabled = false;
        QVERIFY(dialog->close());
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!m_host->listeCartesEnabled);
    }

    void builderCall_showsDialogOnlyWithCollections()
    {
        showWinGroup({});
        QCOMPARE(openGroupDialogs(), 0);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(m_host->listeCartesEnabled);

        m_host->tabGrpJeux = {"#"};
        // showWinGroup() returns only after the dialog has closed, so the steps are queued
        // beforehand and run in its event loop.
        QTimer::singleShot(0, this, [] {
            WinGroup* dialog = winGroup();
            // Made before the first check, because a failing QVERIFY leaves the lambda at once,
            // with showWinGroup() still waiting on an open dialog.
            const testsupport::ModalCloser closer(dialog);
            QVERIFY(dialog && dialog->isVisible());
            // The choice "#" had ticked both rows, so the first has to be cleared for "Fleurs#"
            // alone to be written.
            setTicks(dialog, QStringLiteral("-x"));
            dialog->BoutonOk()->click();
        });
        showWinGroup({"Animaux#", "Fleurs#"});
        QCOMPARE(m_host->tabGrpJeux, QStringList {"Fleurs#"});
        QVERIFY(Fncts::DrapMenu);
    }
};

QTEST_MAIN(TestWinGroup)
#include "tst_wingroup.moc"
