// The game-choice dialog: its answers and the number of cards they apply, its
// place over the main window, its keys and its closing.

#include "DialogsTestHost.h"
#include "ModalCloser.h"
#include "PlatformDoubles.h"

#include "windows/WinChargJeuCarte.h"

#include "Fncts/Flags.h"
#include "Localisation.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace brindlex;

// Fixture whose double and main window are rebuilt for every test. winChargJeuCarte() yields the
// dialog without a separate creation step, and the tests keep it in a QPointer because an answer
// leads to its destruction.
class TestWinChargJeuCarte : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogsTestHost> m_host;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::FakeScreen> m_screen;
    std::unique_ptr<QWidget> m_main;

private slots:
    void init()
    {
        m_host = std::make_unique<DialogsTestHost>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_screen = std::make_unique<testsupport::FakeScreen>(QSize(1280, 800));
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 60, 832, 600);
        m_host->main = m_main.get();
        // A shared flag that outlives each test, so it needs the same starting value before every
        // one.
        Fncts::DrapMenu = true;
    }

    void cleanup()
    {
        // Removed first, while the host, screen and main window it was placed over still exist.
        // This also stops a dialog left by a failed test from being handed to the next one.
        delete winChargJeuCarte();
        m_main.reset();
        m_screen.reset();
        m_beeper.reset();
        m_host.reset();
    }

    void answer_appliesCardCount_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("row"); // -1: the pop-up is not touched
        QTest::addColumn<bool>("deal");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<bool>>("marks");
        QTest::newRow("deal, untouched") << 16 << -1 << true << 16 << QList<bool> {false, true, false, false};
        // Row 3 stands for 32 cards, so the count goes from 16 to 32 and the mark moves to index
        // 3.
        QTest::newRow("deal with 32") << 16 << 3 << true << 32 << QList<bool> {false, false, false, true};
        // The answer and the count are independent: stopping gives false, yet row 0 still changes
        // 24 cards to 12.
        QTest::newRow("stop still applies 12") << 24 << 0 << false << 12 << QList<bool> {true, false, false, false};
        // 20 matches none of the four choices, so an untouched pop-up must leave the count alone
        // and no menu mark set.
        QTest::newRow("odd count, untouched") << 20 << -1 << true << 20 << QList<bool> {false, false, false, false};
    }

    void answer_appliesCardCount()
    {
        QFETCH(int, before);
        QFETCH(int, row);
        QFETCH(bool, deal);
        QFETCH(int, after);
        QFETCH(QList<bool>, marks);
        m_host->nbCartes = qint16(before);
        // A stale mark on the 24-card item. Index 2 is false in every expected list, so each case
        // also proves that old marks are cleared.
        m_host->cardItems[2]->setChecked(true);
        // Starts as the opposite of the expected answer, so the later comparison cannot pass
        // unless the click wrote it.
        m_host->reponseAlerte = !deal;
        QPointer<WinChargJeuCarte> dialog = winChargJeuCarte();
        const QStringList rows {"12 cartes", "16 cartes", "24 cartes", "32 cartes"};
        QStringList shown;
        for (int i = 0; i < dialog->PopupDistrib()->count(); ++i)
            shown << dialog->PopupDistrib()->itemText(i);
        QCOMPARE(shown, rows);
        if (row >= 0)
            dialog->PopupDistrib()->setCurrentIndex(row);
        (deal ? dialog->BoutonOui() : dialog->BoutonNon())->click();
        QCOMPARE(int(m_host->nbCartes), after);
        QCOMPARE(m_host->cardMarks(), marks);
        QCOMPARE(m_host->reponseAlerte, deal);
        // Deletion comes after the click has returned, so the check has to run the event loop
        // until the pointer clears.
        QTRY_VERIFY(dialog.isNull());
    }

    void opening_placedOverMainWindow_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QPoint>("place");
        // The dialog is 402 wide, so x is 100 + (832 - 402) / 2 = 315, and y is 60 + 30 = 90.
        QTest::newRow("centred") << QRect(100, 60, 832, 600) << 1280 << QPoint(315, 90);
        // Centring gives -700 + 215 = -485, which is raised to 0.
        QTest::newRow("off the left edge") << QRect(-700, 10, 832, 600) << 1280 << QPoint(0, 40);
        // Centring gives 1215. The largest x that keeps the right edge on the screen is 1280 - 402
        // = 878.
        QTest::newRow("past the right edge") << QRect(1000, 10, 832, 600) << 1280 << QPoint(878, 40);
        // The right-hand limit, 300 - 402 = -102, wins over the left limit of 0, so the dialog's
        // right edge stays visible.
        QTest::newRow("screen narrower than the dialog") << QRect(0, 0, 832, 600) << 300 << QPoint(-102, 30);
    }

    void opening_placedOverMainWindow()
    {
        QFETCH(QRect, main);
        QFETCH(int, screenWidth);
        QFETCH(QPoint, place);
        // Both geometries must be set before the dialog is obtained, since its position is read
        // without showing it.
        m_main->setGeometry(main);
        m_screen->screenSize = QSize(screenWidth, 800);
        QPointer<WinChargJeuCarte> dialog = winChargJeuCarte();
        QCOMPARE(dialog->pos(), place);
        QCOMPARE(dialog->size(), QSize(402, 178));
    }

    void keys_returnDealsEscapeStops_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("deal");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    void keys_returnDealsEscapeStops()
    {
        QFETCH(int, key);
        QFETCH(bool, deal);
        m_host->reponseAlerte = !deal;
        QPointer<WinChargJeuCarte> dialog = winChargJeuCarte();
        // open() returns at once, unlike exec(), so the test can send the key itself.
        dialog->open();
        QTest::keyClick(dialog, Qt::Key(key));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_host->reponseAlerte, deal);
        QCOMPARE(m_beeper->count.load(), 0);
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
        Fncts::DrapMenu = menusBefore;
        // Differs from the menus flag, which must come back to its earlier value: the card lists
        // end up enabled even when they began disabled.
        m_host->listeCartesEnabled = false; // enabled on closing, whatever they were
        QPointer<WinChargJeuCarte> dialog = winChargJeuCarte();
        dialog->open();
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!m_host->listeCartesEnabled);
        QVERIFY(!m_host->boutonResetEnabled);
        // Without an answer the close is refused with one beep, and the menus and reset button
        // stay blocked.
        QVERIFY(!dialog->close());
        QCOMPARE(m_beeper->count.load(), 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!m_host->boutonResetEnabled);

        dialog->BoutonOui()->click();
        QCOMPARE(bool(Fncts::DrapMenu), menusBefore);
        QVERIFY(m_host->listeCartesEnabled);
        QVERIFY(m_host->boutonResetEnabled);
        // The dialog may still be waiting for its deletion here. Either it is gone, or its pop-up
        // has been emptied.
        QCOMPARE(dialog ? dialog->PopupDistrib()->count() : 0, 0);
    }

    void caller_textsShownAsPlainText()
    {
        // The tags and ampersand would be interpreted as rich text. text() returns the same string
        // in either format, so the format is checked separately.
        const QString question = QStringLiteral("Jouer avec “<b>Chats & Chiens</b>” ?");
        // Queued beforehand because the call below returns only after an answer; its event loop
        // runs this lambda, which gives that answer. A failed check leaves only the lambda, not
        // the test method.
        QTimer::singleShot(0, this, [question] {
            WinChargJeuCarte* dialog = winChargJeuCarte();
            const testsupport::ModalCloser closer(dialog);
            QVERIFY(dialog);
            QCOMPARE(dialog->TexteAff1()->text(), question);
            QCOMPARE(dialog->TexteAff1()->textFormat(), Qt::PlainText);
            QCOMPARE(dialog->TexteAff2()->text(), Localisation::Txt_VousPouvezDepl());
            QCOMPARE(dialog->TexteAff2()->textFormat(), Qt::PlainText);
            dialog->BoutonOui()->click();
        });
        showWinChargJeuCarte(question, Localisation::Txt_VousPouvezDepl());
        QVERIFY(m_host->reponseAlerte);
    }
};

QTEST_MAIN(TestWinChargJeuCarte)
#include "tst_winchargjeucarte.moc"
