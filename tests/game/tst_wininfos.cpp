// The about window and its link labels: the texts it shows, its closing, the
// pointer over the links and the addresses that a click opens.

#include "DialogsTestHost.h"
#include "HeldKeys.h"
#include "PlatformDoubles.h"

#include "ui/Addresses.h"
#include "windows/LinkLabel.h"
#include "windows/WinInfos.h"

#include "Fncts/Flags.h"
#include "Fncts/Placement.h"
#include "Localisation.h"
#include "platform/KeyService.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtTest>

using namespace brindlex;

class TestWinInfos : public QObject
{
    Q_OBJECT

    std::unique_ptr<DialogsTestHost> m_host;
    std::unique_ptr<testsupport::CountingBeeper> m_beeper;
    std::unique_ptr<testsupport::RecordingLauncher> m_launcher;

    // Sends the event straight to the label, so the result does not depend on where the real
    // pointer is. sendEvent() returns after the label has handled it, and the cursor can be
    // checked on the next line.
    static void enter(QWidget* label)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(label, &event);
    }

    static void leave(QWidget* label)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(label, &event);
    }

private slots:
    void init()
    {
        m_host = std::make_unique<DialogsTestHost>();
        m_beeper = std::make_unique<testsupport::CountingBeeper>();
        m_launcher = std::make_unique<testsupport::RecordingLauncher>();
        // Global, so it has to be put back to a known value before each test.
        Fncts::DrapMenu = true;
    }

    void cleanup()
    {
        // The window is deleted before the doubles and the host it may still use.
        delete winInfos();
        m_launcher.reset();
        m_beeper.reset();
        m_host.reset();
    }

    void opening_showsVersionCopyrightAndTwoLinks()
    {
        // The host's texts are set before winInfos() is called, as the window has them as soon as
        // it is handed out.
        m_host->shortVersion = QStringLiteral("2.7.4");
        m_host->copyright = QStringLiteral("© 2026 <b>Nous</b>");
        QPointer<WinInfos> window = winInfos();
        QCOMPARE(window->windowTitle(), Localisation::Menu_AppleApropos1());
        QCOMPARE(window->size(), QSize(430, 480));
        QCOMPARE(window->StaticTextVersion()->text(), QStringLiteral("2.7.4"));
        QCOMPARE(window->StTextCopRight()->text(),
                 QStringLiteral("© 2026 <b>Nous</b>") + Localisation::Infos_StTextCopRight());
        // With Qt's automatic text format the <b> tags would be taken as markup; plain text shows
        // them as written.
        QCOMPARE(window->StTextCopRight()->textFormat(), Qt::PlainText);
        QCOMPARE(window->TexteInfo()->toPlainText(), Localisation::Infos_Texte());
        QVERIFY(window->TexteInfo()->isReadOnly());
        // The window is not shown in this test, so isVisible() would be false for every label.
        // isHidden() tells which ones were explicitly hidden.
        QVERIFY(!window->Web2()->isHidden());
        QVERIFY(!window->Email2()->isHidden());
        QVERIFY(window->Web1()->isHidden());
        QVERIFY(window->Email1()->isHidden());
        QCOMPARE(window->Web2()->text(), QString::fromUtf8(common::addresses::kWeb));
        QCOMPARE(window->Email2()->text(), QString::fromUtf8(common::addresses::kMail));
        QVERIFY(window->Web2()->font().underline());
        QCOMPARE(window->Web2()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The icon is centred across the window: (430 - 128) / 2 = 151.
        QCOMPARE(window->CanvIcon()->geometry(), QRect(151, 14, 128, 128));
    }

    void close_onlyThroughOk_data()
    {
        QTest::addColumn<bool>("menusBefore");
        QTest::newRow("menus on") << true;
        QTest::newRow("menus off") << false;
    }

    void close_onlyThroughOk()
    {
        QFETCH(bool, menusBefore);
        // Set before the window is made, so that this is the value it saves and later restores.
        Fncts::DrapMenu = menusBefore;
        QPointer<WinInfos> window = winInfos();
        window->open();
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!window->close());
        QTest::keyClick(window, Qt::Key_Escape);
        // One beep in all for the two attempts, close() and Escape together.
        QCOMPARE(m_beeper->count.load(), 1);
        QVERIFY(window->isVisible());
        QVERIFY(!Fncts::DrapMenu);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QCOMPARE(bool(Fncts::DrapMenu), menusBefore);
        // Closing hides the window at once, but its deletion waits for the event loop.
        QTRY_VERIFY(window.isNull());
    }

    // The first Return the program sees closes the window, whatever the
    // platform's moment: X11's moments stand past 2^31 ms for half of every
    // 49.7 days of a machine's uptime. The key comes as the platform's.
    void close_byTheFirstReturnJustPastHalfTheClock()
    {
        platform::startKeyTracking();
        QPointer<WinInfos> window = winInfos();
        window->open();
        // The key comes through the platform's path, so the window must be active to receive it.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Cleared only once the window is active, so that the Return below is the first key on
        // record.
        platform::forgetKeyRecords();
        // 2147483649 ms, just beyond what a signed 32-bit number holds; read as one, it would turn
        // negative and seem older than any earlier moment. The shift is done on 64 bits because 1
        // << 31 does not fit an int.
        testsupport::MomentsFrom clock((quint64(1) << 31) + 1);
        testsupport::platformClick(Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QCOMPARE(m_beeper->count.load(), 0);
    }

    // The release counts as inside up to and including x = width and y = height, one further than
    // the label's last pixel. Each failing row steps over just one side.
    void webLabel_releaseInsideOpensOnce_data()
    {
        QTest::addColumn<int>("dx"); // from the right edge, or -1 for the left one
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("opens");
        QTest::newRow("inside") << 0 << 0 << true;
        QTest::newRow("on the right and bottom edges") << 1 << 1 << true;
        QTest::newRow("left of it") << -1 << 0 << false;
        QTest::newRow("above it") << 0 << -1 << false;
        QTest::newRow("one past the right edge") << 2 << 0 << false;
        QTest::newRow("one past the bottom edge") << 0 << 2 << false;
    }

    void webLabel_releaseInsideOpensOnce()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, opens);
        QPointer<WinInfos> window = winInfos();
        LinkLabel* web = window->Web2();
        // Turns a code into a coordinate. For a size of 100, -1 stays -1, 0 gives the middle, 50,
        // 1 gives 100 and 2 gives 101. Sizes are read from the label, so the rows hold whatever
        // its font.
        const auto coordinate = [](int d, int size) { return d == -1 ? -1 : d == 0 ? size / 2 : size + d - 1; };
        const QPoint release(coordinate(dx, web->width()), coordinate(dy, web->height()));
        // Entering gives the window the pointing hand, so the arrow checked after the release is a
        // real change.
        enter(web);
        QTest::mousePress(web, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(window->OnWeb2());
        QTest::mouseRelease(web, Qt::LeftButton, {}, release);
        QCOMPARE(m_launcher->urls, opens ? QList<QUrl> {QUrl(QString::fromUtf8(common::addresses::kWeb))} : QList<QUrl> {});
        // The flag is cleared by any release, inside or out; this is what keeps the later release
        // from opening the address again.
        QVERIFY(!window->OnWeb2());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

        // A release without its press opens nothing more.
        QTest::mouseRelease(web, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(m_launcher->urls.size(), opens ? 1 : 0);
    }

    void mailLabel_opensMessageWithSubject()
    {
        m_host->shortVersion = QStringLiteral("2.7.4");
        QPointer<WinInfos> window = winInfos();
        QTest::mouseClick(window->Email2(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_launcher->urls.size(), 1);
        const QUrl url = m_launcher->urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(QUrl::FullyDecoded), QString::fromUtf8(common::addresses::kMail));
        // The subject joins the version set on the host and the text of TypeCompil(), and is
        // compared after decoding, so its blanks are back in place.
        const QString subject = QStringLiteral("A propos de Brindlex 2.7.4 ") + Fncts::TypeCompil();
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), subject);
        // Each part percent-encoded as a whole: no blank, "&" or "?" left as is.
        const QByteArray encoded = url.toEncoded();
        QVERIFY(!encoded.contains(' '));
        // The one "?" left separates the mail address from the query.
        QCOMPARE(encoded.count('?'), 1);
    }

    // The hand belongs to the window's cursor, not the label's, so the test reads it from the
    // window.
    void hover_pointerFollowsEnabledLabels()
    {
        QPointer<WinInfos> window = winInfos();
        window->setCursor(Qt::ArrowCursor);
        enter(window->Web2());
        QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
        leave(window->Web2());
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);

        window->Email2()->setEnabled(false);
        // A wait cursor is set first because an arrow would hide a mistake: a disabled label must
        // neither show the hand on entering nor put the arrow back on leaving.
        window->setCursor(Qt::WaitCursor);
        enter(window->Email2());
        QCOMPARE(window->cursor().shape(), Qt::WaitCursor);
        leave(window->Email2());
        QCOMPARE(window->cursor().shape(), Qt::WaitCursor);
    }

    void secondOpening_startsWithFlagsCleared()
    {
        QPointer<WinInfos> first = winInfos();
        // Presses without a release leave both flags set when the window closes.
        QTest::mousePress(first->Web2(), Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mousePress(first->Email2(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(first->OnWeb2() && first->OnEmail2());
        first->BoutonOk()->click();
        // The first window must be gone before winInfos() is called again, or the same instance
        // could come back with its old flags.
        QTRY_VERIFY(first.isNull());

        QPointer<WinInfos> second = winInfos();
        QVERIFY(!second->OnWeb2() && !second->OnEmail2() && !second->OnWeb1() && !second->OnEmail1());
        QCOMPARE(second->StaticTextVersion()->text(), m_host->shortVersion);
    }
};

QTEST_MAIN(TestWinInfos)
#include "tst_wininfos.moc"
