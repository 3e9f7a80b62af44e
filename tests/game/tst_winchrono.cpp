// The chronometer window: its time label while playing, during clock stops
// and once stopped; the ticking sound switch; its placement beside the main
// window; its keys and its close rule.

#include "SideTestHost.h"
#include "windows/WinChrono.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <qtestspontaneevent.h>

#include <memory>

namespace {

// Scale between tick counts and seconds: 5 * kTicksPerSecond is 300 ticks.
constexpr qint64 kTicksPerSecond = 60;

// Sends a close request as the window manager (spontaneous) or the program would.
bool sendClose(QWidget& window, bool fromWindowManager)
{
    // A new event counts as accepted, so false is returned only if the window ignored it.
    QCloseEvent close;
    if (fromWindowManager)
        QSpontaneKeyEvent::setSpontaneous(&close);
    // notify() is called directly because sendEvent() would clear the spontaneous flag that was
    // just set.
    QCoreApplication::instance()->notify(&window, &close);
    return close.isAccepted();
}

// Counts the log entries that begin with the prefix; an empty log gives 0.
int countLines(const QStringList& log, const QString& prefix)
{
    int n = 0;
    for (const QString& line : log)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

// Each test builds its own host and window and usually calls the timer's action directly, so no
// real waiting is needed. The sound double and the tick speed are shared by the whole run.
class TestWinChrono : public QObject
{
    Q_OBJECT

public:
    TestWinChrono() { m_sounds.acceptMissing = true; }

private:
    // Installed before any window asks for the ticking sound, which is opened once.
    testsupport::FakeSounds m_sounds;
    // The exact times compared below depend on ticks moving only through advanceTicks().
    platform::ScopedSpeed m_speed{0.0};

    // A clock started `elapsed` ticks ago, with no stop in force.
    static brindlex::PlayClockReading runningFor(qint64 elapsed)
    {
        // The start is placed in the past: with 300 elapsed ticks, now minus start is 300, or 5
        // seconds. The zeros mean that no clock stop is counted.
        return {platform::ticksNow() - elapsed, 0, 0};
    }

private slots:
    void chrono_asBuilt()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        QCOMPARE(chrono.windowTitle(), QStringLiteral("Chrono"));
        QCOMPARE(chrono.size(), QSize(174, 28));
        // Equal limits mean that the window cannot be resized.
        QCOMPARE(chrono.minimumSize(), chrono.maximumSize());
        QVERIFY(!chrono.isVisible());
        QVERIFY(!chrono.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(chrono.StaticText1()->text(), QStringLiteral("Temps écoulé :"));
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:00"));
        // Building the window does not start the clock; the timer has to be started separately.
        QVERIFY(!chrono.TimerChrono()->isActive());
        // At 200 ms the time is read about five times a second, so a new second shows with little
        // delay.
        QCOMPARE(chrono.TimerChrono()->interval(), 200);
        QVERIFY(!chrono.TimerChrono()->isSingleShot());
        QVERIFY(chrono.LabBlockUI(0) != nullptr);
        QCOMPARE(chrono.TpsMem, qint64(0));
    }

    void chrono_showsElapsedTime_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("label");
        QTest::newRow("one second") << qint64(60) << "00:00:01";
        // 3594 ticks are 59.9 seconds. The label drops the fraction and must not round up to a
        // minute, while the host still receives 59.9.
        QTest::newRow("59.9 seconds") << qint64(59 * 60 + 54) << "00:00:59";
        QTest::newRow("one minute") << qint64(60 * 60) << "00:01:00";
        QTest::newRow("3599 seconds") << qint64(3599 * 60) << "00:59:59";
        QTest::newRow("one hour") << qint64(3600 * 60) << "01:00:00";
        // Hours neither wrap at 24 nor stop at two digits: 360000 seconds give 100.
        QTest::newRow("hundred hours") << qint64(100LL * 3600 * 60) << "100:00:00";
    }
    void chrono_showsElapsedTime()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, label);
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        // Set after construction, because the window reads the host's clock at each timer action.
        host.clock = runningFor(elapsed);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), label);
        QCOMPARE(host.tpsChrono, double(elapsed) / 60.0);
    }

    void chrono_rewritesTheLabelOnlyOnANewSecond()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        host.clock = runningFor(0);
        // A mark that only a rewrite would remove.
        chrono.StaticTextChrono()->setText(QStringLiteral("mark"));
        // 30 ticks are half a second. The whole second is still 0, equal to TpsMem, so the label
        // is left alone, but the host gets 0.5.
        platform::advanceTicks(30);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("mark"));
        QCOMPARE(host.tpsChrono, 0.5);
        // The total is now 60 ticks. Second 1 differs from the remembered 0, so the label is
        // rewritten and TpsMem becomes 1.
        platform::advanceTicks(30);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:01"));
        QCOMPARE(chrono.TpsMem, qint64(1));
    }

    void chrono_standsStillDuringAClockStop()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        host.clock = runningFor(5 * kTicksPerSecond);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:05"));

        // A pause, and a flip animation nested in it.
        host.clock.TicksAttPause = platform::ticksNow();
        // Two stops are in force at once, and they share the single stop time recorded above.
        host.clock.NoAttPause = 2;
        // 600 ticks pass, but time is measured up to the stop, so the elapsed value stays at 300
        // ticks, or 5 seconds.
        platform::advanceTicks(10 * kTicksPerSecond);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:05"));
        QCOMPARE(host.tpsChrono, 5.0);

        // The stops end: the clock goes on from where it stood.
        host.clock.TicksPartie += platform::ticksNow() - host.clock.TicksAttPause;
        host.clock.NoAttPause = 0;
        // The start was moved forward by the 600 stopped ticks, so 900 - 600 leaves 300. These 60
        // more make 360, or 6 seconds. Without that shift the label would jump to 16.
        platform::advanceTicks(kTicksPerSecond);
        chrono.TimerChrono_Action();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:06"));
        QCOMPARE(host.tpsChrono, 6.0);
    }

    void chrono_timerKeepsTheTimeWhileItRuns()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        host.clock = runningFor(2 * kTicksPerSecond);
        // An interval of 0 fires on each pass of the event loop, which saves the usual 200 ms
        // wait.
        chrono.TimerChrono()->setInterval(0);
        chrono.TimerChrono()->start();
        QTRY_COMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:02"));
        // Stopped (end of the game): the last time stays on the label.
        chrono.TimerChrono()->stop();
        // A timer still running would turn these 300 ticks into 00:00:07 once events are
        // processed.
        platform::advanceTicks(5 * kTicksPerSecond);
        QCoreApplication::processEvents();
        QCOMPARE(chrono.StaticTextChrono()->text(), QStringLiteral("00:00:02"));
    }

    void tickingSound_followsTheBox_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("stops");
        // Looping needs all three conditions: box ticked, game started and no pause.
        QTest::newRow("ticked during a running game") << true << true << false << 1 << 0;
        QTest::newRow("ticked before the first card") << true << false << false << 0 << 0;
        QTest::newRow("ticked during the pause") << true << true << true << 0 << 0;
        QTest::newRow("unticked during a running game") << false << true << false << 0 << 1;
        // Unticking asks for a stop even during the pause, when no loop would have been started.
        QTest::newRow("unticked during the pause") << false << true << true << 0 << 1;
    }
    void tickingSound_followsTheBox()
    {
        QFETCH(bool, tick);
        QFETCH(bool, start);
        QFETCH(bool, paused);
        QFETCH(int, loops);
        QFETCH(int, stops);
        testsupport::SideTestHost host;
        // Must precede construction, where the box takes its state from the host. Starting from
        // the opposite value makes one click lead to the wanted state.
        host.ticTacOn = !tick;
        brindlex::WinChrono chrono(host);
        QCOMPARE(chrono.CheckBoxTicTac()->isChecked(), !tick);
        host.start = start;
        host.paused = paused;
        // The log also holds entries from earlier tests, so only those added after this point are
        // counted.
        const int before = int(m_sounds.log().size());

        QTest::mouseClick(chrono.CheckBoxTicTac(), Qt::LeftButton);

        QCOMPARE(host.ticTacOn, tick);
        const QStringList log = m_sounds.log().mid(before);
        QCOMPARE(countLines(log, QStringLiteral("loop")), loops);
        QCOMPARE(countLines(log, QStringLiteral("stop")), stops);
        for (const QString& line : log)
            QVERIFY2(line.endsWith(QStringLiteral("TicTac.wav")), qPrintable(line));
    }

    void keys_goToTheBoard()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        QTest::keyClick(&chrono, Qt::Key_K);
        QTest::keyClick(&chrono, Qt::Key_Escape);
        QTest::keyClick(&chrono, Qt::Key_Shift);
        // Keys reach the host as their text, in order. Shift produces no text, so nothing is
        // passed on for it.
        QCOMPARE(host.keys, (QStringList{QStringLiteral("k"), QStringLiteral("\x1b")}));
    }

    void close_refusedUntilTheQuitIsPrepared()
    {
        testsupport::SideTestHost host;
        brindlex::WinChrono chrono(host);
        chrono.show();

        // The window manager's close: ignored, the chronometer is never hidden.
        QVERIFY(!sendClose(chrono, true));
        QVERIFY(chrono.isVisible());
        // A close from the window manager is dropped completely, without setting the quit in
        // motion.
        QCOMPARE(host.quitTimerStarts, 0);

        // The application quits before the main window prepared it.
        QVERIFY(!sendClose(chrono, false));
        QVERIFY(chrono.isVisible());
        // A close from the program is refused too, but it starts the quit timer so that the quit
        // can be prepared.
        QCOMPARE(host.quitTimerStarts, 1);

        // With the quit prepared, the same request is accepted and the timer is not started a
        // second time.
        host.drapOkQuit = true;
        QVERIFY(sendClose(chrono, false));
        QCOMPARE(host.quitTimerStarts, 1);
    }

    void placement_followsTheMainWindow()
    {
        testsupport::FakeKeys keys;
        testsupport::SideTestHost host;
        QWidget main;
        main.setGeometry(400, 100, 832, 622);
        host.main = &main;
        brindlex::WinChrono chrono(host);

        // First start: below the main window's lower right corner.
        host.initProg = false;
        chrono.RePosFenetr(false, true);
        // The right edges line up: x is 400 + 832 - 174 = 1058, and y is 100 + 622 + 28 = 750.
        const QPoint defaut(400 + 832 - 174, 100 + 622 + 28);
        QCOMPARE(chrono.geometry().topLeft(), defaut);
        chrono.show();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chrono));
        // Set only once the window is exposed, since moves made while this is false are not
        // remembered.
        host.initProg = true;

        // Dragged by the user: the new offset is remembered and kept when the
        // main window moves.
        chrono.move(300, 900);
        // Offsets are relative to the main window: 300 - 400 = -100 and 900 - 100 = 800. The move
        // event may arrive late, hence the retry.
        QTRY_COMPARE(chrono.offsets().DecX, -100);
        QCOMPARE(chrono.offsets().DecY, 800);
        main.move(500, 150);
        // The kept offset is added to the new position: 500 - 100 = 400 and 150 + 800 = 950.
        chrono.RePosFenetr(true, false);
        QTRY_COMPARE(chrono.geometry().topLeft(), QPoint(400, 950));

        // Dragged with Alt held: back to the default place, remembered.
        keys.setModifiers(Qt::AltModifier);
        chrono.move(20, 500);
        // The default is worked out again from the main window's present place, giving 1158 and
        // 800 rather than the first start's point.
        const QPoint nouveauDefaut(500 + 832 - 174, 150 + 622 + 28);
        QTRY_COMPARE(chrono.geometry().topLeft(), nouveauDefaut);
        QCOMPARE(chrono.offsets().DecX, 832 - 174);
        QCOMPARE(chrono.offsets().DecY, 622 + 28);
    }

    void placement_nothingDuringStartUp()
    {
        testsupport::SideTestHost host;
        QWidget main;
        main.setGeometry(400, 100, 832, 622);
        host.main = &main;
        host.initProg = false;
        brindlex::WinChrono chrono(host);
        chrono.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chrono));
        chrono.move(300, 900);
        QTRY_COMPARE(chrono.geometry().topLeft(), QPoint(300, 900));
        // Delivers any move event still pending, so that zero offsets mean the move was ignored
        // and not merely unseen.
        QCoreApplication::processEvents();
        QCOMPARE(chrono.offsets().DecX, 0);
        QCOMPARE(chrono.offsets().DecY, 0);
    }
};

int main(int argc, char** argv)
{
    // Has to come before QApplication, which reads its platform settings from the environment as
    // it is built.
    testsupport::prepareEnvironment();
    QApplication application(argc, argv);
    TestWinChrono test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_winchrono.moc"
