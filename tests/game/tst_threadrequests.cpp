/*
 * Checks how requests posted by worker threads are performed on the main thread. A worker writes a
 * code, three numbers and three texts into one shared slot and suspends; a timer action then
 * performs the request on a host object and resumes the worker, while an end code is performed
 * once the worker has ended. RecordingHost turns the calls that act on the window into lines of
 * text, so comparing one list checks both what happened and in what order. The workers must be
 * registered with setWorkers before anything is posted, in the order flip, loading, dealing. Some
 * tests let the event loop run through the QTRY macros, others fire the timer action or deliver
 * posted events by hand to pin down what served the request.
 */
#include "board/RequestHost.h"
#include "board/ThreadRequests.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

using brindlex::ThreadRequests;
using platform::WorkerThread;

namespace {

// Records what the server asks of the window, one line per call.
class RecordingHost final : public brindlex::RequestHost
{
public:
    // Has no lock: the tests read it on the main thread, so the host calls that append to it must
    // come on that thread too.
    QStringList log;
    bool clicEnCours = false;
    bool invEnCours = true;
    bool start = true;
    bool initProg = false;
    // Runs inside FinChgtPlateau, after its line is logged, so whatever the hook starts is logged
    // later. Calling an empty std::function would throw, hence the test before the call.
    std::function<void()> onFinChgtPlateau;

    bool ClicEnCours() const override { return clicEnCours; }
    bool InvEnCours() const override { return invEnCours; }
    bool Start() const override { return start; }
    bool InitProg() const override { return initProg; }
    QWidget* mainWindow() const override { return nullptr; }
    void invalidateBoard() override { log << QStringLiteral("invalidate"); }
    // The size is logged as well as the position because a request carries only the latter: code 4
    // posted with 316 and 162 is expected as "316,162,100,142", so width and height come from the
    // server.
    void invalidateBoard(const QRect& r) override
    {
        log << QStringLiteral("invalidate %1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    void showWindowsAtStart() override { log << QStringLiteral("showWindows"); }
    void AfficherLogo(bool show) override { log << QStringLiteral("logo %1").arg(show); }
    void deselectCardRow(int row) override { log << QStringLiteral("deselect %1").arg(row); }
    void removeCardRow(int row) override { log << QStringLiteral("remove %1").arg(row); }
    void AffWRgPr() override { log << QStringLiteral("note"); }
    // Stores the value besides logging it, so a later InvEnCours() gives the new state.
    void setInvEnCours(bool running) override
    {
        invEnCours = running;
        log << QStringLiteral("InvEnCours %1").arg(running);
    }
    void FinAffInvCarte() override { log << QStringLiteral("FinAffInvCarte"); }
    void FinPartie(bool verify) override { log << QStringLiteral("FinPartie %1").arg(verify); }
    void setMainTitle(const QString& title) override { log << QStringLiteral("title ") + title; }
    void setAboutGameMenuText(const QString& text) override { log << QStringLiteral("menu ") + text; }
    void showMainWindow() override { log << QStringLiteral("showMain"); }
    void setCardListStatus(const QString& text) override { log << QStringLiteral("status ") + text; }
    void addCardRow(const QString& name) override { log << QStringLiteral("add ") + name; }
    void fillCardRow(int row, const QString& text, const QImage& thumbnail, const QString& column,
                     const QString& cellRow) override
    {
        log << QStringLiteral("fill %1 %2 %3 %4 %5").arg(row).arg(text).arg(thumbnail.width()).arg(column, cellRow);
    }
    // The width encodes the index asked for: index 2 gives an image 22 wide, and fillCardRow logs
    // that width. A wrong index therefore shows up in the log without comparing pixels.
    QImage Vignette(int index) const override { return QImage(20 + index, 28, QImage::Format_ARGB32); }
    void FinChgtPlateau(bool loaded, const QString& gameName, const QString& previous) override
    {
        log << QStringLiteral("FinChgtPlateau %1 %2 %3").arg(loaded).arg(gameName, previous);
        if (onFinChgtPlateau)
            onFinChgtPlateau();
    }
    void FinAffPlateau() override { log << QStringLiteral("FinAffPlateau"); }
};

// One request to post.
struct Post
{
    // The tests fill this aggregate by position, so the order of the members matters. Non-constant
    // int values need a qint16 cast there, since braces refuse a narrowing conversion. The
    // defaults of -1 and empty text are the ones SetThrParam uses for arguments left out.
    qint16 code = 0;
    qint16 pn1 = -1;
    qint16 pn2 = -1;
    qint16 pn3 = -1;
    QString pt1;
    QString pt2;
    QString pt3;
};

// A worker that posts one request and notes that it was resumed and what it
// found in ThrPn1 then.
struct Poster
{
    WorkerThread thread;
    // Atomic because the worker writes it while the main thread polls it.
    std::atomic<bool> resumed{false};
    // Starts at a value that none of the tests expects as an answer, so an answer never written
    // cannot pass for a real one.
    std::atomic<int> answer{-100};

    // The post is captured by value since callers pass a temporary that is gone once run()
    // returns, perhaps before the worker reads it. The requests object is captured by reference
    // and must outlive the worker's run.
    void run(ThreadRequests& requests, const Post& p)
    {
        thread.setRun([this, &requests, p](WorkerThread& self) {
            // For a normal code, post() comes back once the server has resumed this worker. End
            // codes are left out because nobody resumes their poster, so resumed stays false for
            // them.
            if (requests.post(self, p.code, p.pn1, p.pn2, p.pn3, p.pt1, p.pt2, p.pt3)
                && !ThreadRequests::isEndCode(p.code)) {
                // Stored before resumed is set: a test waits for resumed and then reads answer,
                // and the opposite order could let it read -100.
                answer = requests.ThrPn1;
                resumed = true;
            }
        });
        thread.Start();
    }
};

// A worker held in a chosen state until released: 0 running, 2 suspended,
// 3 sleeping, 4 never started. Notes whether the server woke it.
struct StateThread
{
    WorkerThread thread;
    std::atomic<bool> woken{false};
    std::atomic<bool> release{false};

    void hold(int state)
    {
        // A thread that was never started already reports this state, so nothing has to be done.
        if (state == WorkerThread::NotRunning)
            return;
        thread.setRun([this, state](WorkerThread& self) {
            if (state == WorkerThread::Running) {
                // Spins instead of blocking, because any waiting call could change the state that
                // the test wants to see as running.
                while (!release && !self.stopRequested())
                    QThread::yieldCurrentThread();
                return;
            }
            // Only a true result counts as having been woken; a wait that ends with false, as when
            // the thread is told to stop, leaves woken unset.
            const bool go = state == WorkerThread::Suspended ? self.Suspend() : self.Sleep(600000);
            if (go)
                woken = true;
        });
        thread.Start();
        // Returns only when the thread has settled, so the server looks at a known state. It runs
        // the event loop meanwhile, so timers and queued wakes may be handled here. On a timeout
        // the macro leaves hold() alone, and the calling test goes on with the failure recorded.
        QTRY_COMPARE(thread.State(), state);
    }
    ~StateThread()
    {
        // Lets the spinning loop end. A suspended or sleeping thread does not look at this flag
        // and depends on finish(), which has to come before the members used by the lambda are
        // destroyed.
        release = true;
        thread.finish(5000);
    }
};

} // namespace

class TstThreadRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The flags are global and
    // some tests set them, or may stop at a failed check before clearing them, so one row could
    // otherwise hold up the next.
    void init()
    {
        Fncts::DrapDiagBox = false;
        Fncts::DrapMenu = false;
    }

    void setThrParam_codeAloneClearsEarlierArguments()
    {
        RecordingHost host;
        ThreadRequests requests(host);
        requests.SetThrParam(13, 1, 2, 3, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        // The slot is reused by every request. If the shorter call left the old values, the
        // repaint would carry the 1, 2, 3 and the texts of the request before it.
        requests.SetThrParam(3);
        QCOMPARE(requests.ThrNo, qint16(3));
        QCOMPARE(requests.ThrPn1, qint16(-1));
        QCOMPARE(requests.ThrPn2, qint16(-1));
        QCOMPARE(requests.ThrPn3, qint16(-1));
        QVERIFY(requests.ThrPt1.isEmpty() && requests.ThrPt2.isEmpty() && requests.ThrPt3.isEmpty());
    }

    void request_performedThenPosterResumed_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pn1");
        QTest::addColumn<int>("pn2");
        QTest::addColumn<int>("pn3");
        QTest::addColumn<QString>("pt1");
        QTest::addColumn<QString>("pt2");
        QTest::addColumn<bool>("initProg");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("3 repaint") << 3 << -1 << -1 << -1 << "" << "" << false << QStringList{"invalidate"};
        QTest::newRow("4 one card") << 4 << 316 << 162 << -1 << "" << "" << false
                                    << QStringList{"invalidate 316,162,100,142"};
        // With initProg false the windows are shown before the logo call; with true, as in the
        // next row, that step is missing. The text is compared exactly: "True" gives "logo 1",
        // while "true" gives "logo 0".
        QTest::newRow("5 at start-up") << 5 << -1 << -1 << -1 << "True" << "" << false
                                       << QStringList{"showWindows", "logo 1", "invalidate"};
        QTest::newRow("5 after start-up, not exactly True") << 5 << -1 << -1 << -1 << "true" << "" << true
                                                            << QStringList{"logo 0", "invalidate"};
        QTest::newRow("6 deselect two rows") << 6 << 4 << 9 << -1 << "" << "" << false
                                             << QStringList{"deselect 4", "deselect 9"};
        // Taking out row 5 before row 2 keeps both indexes valid. The other way round, the old row
        // 5 would have moved to 4 when its turn came.
        QTest::newRow("7 higher row removed first") << 7 << 5 << 2 << -1 << "" << "" << false
                                                    << QStringList{"remove 5", "remove 2"};
        QTest::newRow("9 title") << 9 << -1 << -1 << -1 << "T" << "" << false << QStringList{"title T"};
        QTest::newRow("10 menu text") << 10 << -1 << -1 << -1 << "M" << "" << false << QStringList{"menu M"};
        QTest::newRow("11 show") << 11 << -1 << -1 << -1 << "" << "" << false << QStringList{"showMain"};
        QTest::newRow("12 status") << 12 << -1 << -1 << -1 << "S" << "" << false << QStringList{"status S"};
        // The third number is both the new row's index and the thumbnail's: 2 gives row 2 and
        // width 20 + 2 = 22. The numbers 7 and 3 arrive as the texts of the column and row cells.
        QTest::newRow("13 row addressed by its index")
            << 13 << 7 << 3 << 2 << "chat-1" << "miaou" << false
            << QStringList{"add chat-1", "fill 2 miaou 22 7 3"};
    }

    void request_performedThenPosterResumed()
    {
        QFETCH(int, code);
        QFETCH(int, pn1);
        QFETCH(int, pn2);
        QFETCH(int, pn3);
        QFETCH(QString, pt1);
        QFETCH(QString, pt2);
        QFETCH(bool, initProg);
        QFETCH(QStringList, expected);

        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        host.initProg = initProg;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, &poster.thread, nullptr);
        poster.run(requests, {qint16(code), qint16(pn1), qint16(pn2), qint16(pn3), pt1, pt2, {}});

        // The request is performed before its poster is resumed, so the log is complete once this
        // flag is seen.
        QTRY_VERIFY(poster.resumed);
        QCOMPARE(host.log, expected);
        QVERIFY(dialogs.plainMessages.isEmpty());
        QVERIFY(!requests.TimerThr().isActive());
    }

    void request_waitsWhileDialogOpenOrClickTaken_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("message box open") << true;
        QTest::newRow("flip request being taken") << false;
    }

    void request_waitsWhileDialogOpenOrClickTaken()
    {
        QFETCH(bool, dialog);
        RecordingHost host;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, nullptr, &poster.thread);
        if (dialog)
            Fncts::DrapDiagBox = true;
        else
            host.clicEnCours = true;

        poster.run(requests, {9, -1, -1, -1, QStringLiteral("T"), {}, {}});
        // The server has fired and chosen to wait: it polls every 50 ms.
        QTRY_COMPARE(requests.TimerThr().interval(), 50);
        QTRY_VERIFY(requests.TimerThr().isActive());
        QVERIFY(host.log.isEmpty());
        // The poster must stay suspended while its request is held back; resuming it early would
        // let it go on, and perhaps post again, before the slot was served.
        QCOMPARE(poster.thread.State(), int(WorkerThread::Suspended));

        Fncts::DrapDiagBox = false;
        host.clicEnCours = false;
        QTRY_VERIFY(poster.resumed);
        QCOMPARE(host.log, QStringList{"title T"});
        // The timer goes back from the 50 ms poll to 1 ms, so that the next request does not
        // inherit the slow pace.
        QCOMPARE(requests.TimerThr().interval(), 1);
    }

    void request_firedBeforePosterSuspends_waitsForIt()
    {
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        ThreadRequests requests(host);
        // A poster that has written the slot and started the timer but has
        // not suspended yet.
        WorkerThread poster;
        std::atomic<bool> suspendNow{false};
        std::atomic<bool> resumed{false};
        poster.setRun([&](WorkerThread& self) {
            while (!suspendNow && !self.stopRequested())
                QThread::yieldCurrentThread();
            if (self.Suspend())
                resumed = true;
        });
        requests.setWorkers(&poster, nullptr, nullptr);
        poster.Start();
        // Writing the slot and starting the timer by hand leaves the poster running, a moment that
        // post() itself would pass through too quickly to test reliably.
        requests.SetThrParam(9, -1, -1, -1, QStringLiteral("T"));
        requests.TimerThr().start();

        QTRY_COMPARE(requests.TimerThr().interval(), 50);
        QVERIFY(host.log.isEmpty());

        suspendNow = true;
        QTRY_VERIFY(resumed);
        QCOMPARE(host.log, QStringList{"title T"});
        QVERIFY(dialogs.plainMessages.isEmpty());
        // The lambda uses the test's local variables by reference, so the thread has to be over
        // before they go out of scope.
        poster.finish(5000);
    }

    void request_posterStillSuspending_isLookedAtAgainAtOnceForAFrame()
    {
        RecordingHost host;
        ThreadRequests requests(host);
        WorkerThread poster;
        std::atomic<bool> suspendNow{false};
        poster.setRun([&](WorkerThread& self) {
            while (!suspendNow && !self.stopRequested())
                QThread::yieldCurrentThread();
            self.Suspend();
        });
        requests.setWorkers(nullptr, nullptr, &poster);
        poster.Start();
        requests.SetThrParam(9, -1, -1, -1, QStringLiteral("T"));

        // Firings while the poster runs: the first ones re-check after 1 ms,
        // then the server falls back to its 50 ms poll.
        requests.TimerThr_Action();
        QCOMPARE(requests.TimerThr().interval(), 1);
        // With the call above this makes 17 firings while the poster still runs. The test fixes
        // only that the first asks for 1 ms and that the pace is 50 ms by the last, not at which
        // firing it changes.
        for (int i = 0; i < 16; ++i)
            requests.TimerThr_Action();
        QCOMPARE(requests.TimerThr().interval(), 50);
        QVERIFY(host.log.isEmpty());

        // Wait for the suspension without running the event loop: the armed
        // 50 ms poll must not fire and serve the request before the call below.
        suspendNow = true;
        // Bounds the wait, so a poster that never suspends fails the comparison below instead of
        // hanging the test.
        QDeadlineTimer deadline(5000);
        while (poster.State() != int(WorkerThread::Suspended) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(poster.State(), int(WorkerThread::Suspended));
        QVERIFY(requests.TimerThr().isActive());
        requests.TimerThr_Action();
        QCOMPARE(host.log, QStringList{"title T"});
        QCOMPARE(requests.TimerThr().interval(), 1);
        requests.TimerThr().stop();
        poster.finish(5000);
    }

    // The poster's suspension (or, for an end request, the end of its run)
    // wakes the server through a queued call: delivering the posted events
    // alone, with no timer event, serves the request.
    void request_servedOnThePostersWake_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("9 title, poster suspended") << 9 << QStringList{"title T"};
        QTest::newRow("15 end of the deal, poster ended") << 15 << QStringList{"FinAffPlateau"};
    }

    void request_servedOnThePostersWake()
    {
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, nullptr, &poster.thread);
        poster.run(requests, {qint16(code), -1, -1, -1, QStringLiteral("T"), {}, {}});

        // Wait, without running the event loop, until the poster waits or has
        // ended: its wake is then posted.
        const int ready = ThreadRequests::isEndCode(qint16(code)) ? int(WorkerThread::NotRunning)
                                                                   : int(WorkerThread::Suspended);
        QDeadlineTimer deadline(5000);
        while (poster.thread.State() != ready && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(poster.thread.State(), ready);
        if (ready == WorkerThread::NotRunning)
            QVERIFY(poster.thread.wait(5000)); // its end has been announced
        QVERIFY(host.log.isEmpty());

        // Delivers queued calls but no timer events, so a request served here can only have been
        // served by the poster's wake.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(host.log, expected);
        QVERIFY(!requests.TimerThr().isActive());
        // The poster of an end code never sets resumed, and waiting for it would run into the
        // timeout.
        if (!ThreadRequests::isEndCode(qint16(code)))
            QTRY_VERIFY(poster.resumed);
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    // A worker that suspends or ends without having posted wakes the server
    // for nothing: the request already served is not performed again.
    void suspensionWithoutPost_servesNothing()
    {
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        ThreadRequests requests(host);
        Poster poster;
        StateThread other;
        requests.setWorkers(nullptr, &poster.thread, &other.thread);
        poster.run(requests, {9, -1, -1, -1, QStringLiteral("T"), {}, {}});
        QTRY_VERIFY(poster.resumed);
        QCOMPARE(host.log, QStringList{"title T"});

        other.hold(WorkerThread::Suspended);
        other.release = true;
        // Setting release does nothing for a suspended thread; the stop request is what ends it.
        // Its end then gives a second wake with no request behind it, after the one from its
        // suspension.
        other.thread.requestStop();
        QVERIFY(other.thread.wait(5000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(host.log, QStringList{"title T"});
        QVERIFY(!requests.TimerThr().isActive());
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void dialogRequest_answerInThrPn1_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("beep");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("beeps");

        // The beep number is not a count: 0 gives no beep, 1 gives one and 2 gives three.
        QTest::newRow("OK only, one beep") << 2 << 1 << "" << 1 << 1;
        QTest::newRow("cancel pressed, three beeps") << 2 << 2 << "Annuler" << 2 << 3;
        QTest::newRow("closed without a button, no beep") << 2 << 0 << "Annuler" << 0 << 0;
        // Here the beep number (1) differs from the button (2). Both travel in ThrPn1, so this row
        // shows that the answer has replaced the number posted; in the others the two are equal.
        QTest::newRow("free-standing box") << 1 << 1 << "Annuler" << 2 << 1;
    }

    void dialogRequest_answerInThrPn1()
    {
        QFETCH(int, code);
        QFETCH(int, beep);
        QFETCH(QString, cancel);
        QFETCH(int, pressed);
        QFETCH(int, beeps);

        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        dialogs.answers = {qint16(pressed)};
        RecordingHost host;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, &poster.thread, nullptr);
        poster.run(requests, {qint16(code), qint16(beep), 1, -1, QStringLiteral("msg"), QStringLiteral("OK"), cancel});

        QTRY_VERIFY(poster.resumed);
        QCOMPARE(poster.answer.load(), pressed);
        QCOMPARE(beeper.count.load(), beeps);
        // A failed comparison returns from the test, so front() below is never called on an empty
        // list.
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = dialogs.boxes.front().request;
        QCOMPARE(box.message, QStringLiteral("msg"));
        QCOMPARE(box.actionCaption, QStringLiteral("OK"));
        QCOMPARE(box.cancelCaption, cancel);
        QCOMPARE(box.icon, qint16(1));
    }

    void internalErrorRequest_plainBoxWithBeepRule_data()
    {
        QTest::addColumn<int>("beep");
        QTest::addColumn<int>("beeps");
        QTest::newRow("no beep") << 0 << 0;
        QTest::newRow("three beeps") << 2 << 3;
    }

    void internalErrorRequest_plainBoxWithBeepRule()
    {
        QFETCH(int, beep);
        QFETCH(int, beeps);
        platform::ScopedSpeed speed(0.0);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        RecordingHost host;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, &poster.thread, nullptr);
        // The text of code 0 is expected among the plain messages, not among the boxes with
        // captions, and no answer is checked.
        poster.run(requests, {0, qint16(beep), -1, -1, QStringLiteral("Error !"), {}, {}});

        QTRY_VERIFY(poster.resumed);
        QCOMPARE(dialogs.plainMessages, QStringList{"Error !"});
        QCOMPARE(beeper.count.load(), beeps);
    }

    void endRequests_performedAfterPosterEndsAndResumeNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("pt1");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("8 with the pair note, game goes on")
            << 8 << "AffWRgPr" << true << QStringList{"note", "InvEnCours 0", "FinAffInvCarte"};
        // With start false the end of the flip is followed by FinPartie; with true, as in the row
        // above, the game goes on and that line is absent.
        QTest::newRow("8 last pair found")
            << 8 << "" << false << QStringList{"InvEnCours 0", "FinAffInvCarte", "FinPartie 1"};
        QTest::newRow("14 loaded") << 14 << "True" << true << QStringList{"FinChgtPlateau 1 Jeu prev"};
        QTest::newRow("14 failed") << 14 << "False" << true << QStringList{"FinChgtPlateau 0 Jeu prev"};
        QTest::newRow("15 deal ended") << 15 << "" << true << QStringList{"FinAffPlateau"};
    }

    void endRequests_performedAfterPosterEndsAndResumeNothing()
    {
        QFETCH(int, code);
        QFETCH(QString, pt1);
        QFETCH(bool, start);
        QFETCH(QStringList, expected);

        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        host.start = start;
        Fncts::DrapMenu = true;
        ThreadRequests requests(host);
        Poster poster;
        StateThread other; // suspended: must not be resumed by an end request
        other.hold(WorkerThread::Suspended);
        requests.setWorkers(&poster.thread, nullptr, &other.thread);
        poster.run(requests, {qint16(code), -1, -1, -1, pt1, QStringLiteral("Jeu"), QStringLiteral("prev")});

        // Waits on the log itself, since no poster is resumed after an end code to signal that the
        // work is done.
        QTRY_COMPARE(host.log, expected);
        QCOMPARE(poster.thread.State(), int(WorkerThread::NotRunning));
        QTRY_VERIFY(!requests.TimerThr().isActive());
        QVERIFY(!other.woken);
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void endRequest_workerStartedByItIsServedNotSkipped()
    {
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        ThreadRequests requests(host);
        Poster loader;
        Poster next;
        requests.setWorkers(nullptr, &loader.thread, &next.thread);
        // The end of the load starts the next worker, which posts before the
        // end request has returned.
        host.onFinChgtPlateau = [&] {
            next.run(requests, {9, -1, -1, -1, QStringLiteral("next"), {}, {}});
            // Holds the end request open until the next worker has posted and suspended. The slot
            // then already contains the new request when the handler returns, so any clearing or
            // timer stop done after the host call would lose "title next".
            QDeadlineTimer deadline(5000);
            while (next.thread.State() != WorkerThread::Suspended && !deadline.hasExpired())
                QThread::yieldCurrentThread();
        };
        loader.run(requests, {14, -1, -1, -1, QStringLiteral("True"), QStringLiteral("Jeu"), {}});

        QTRY_VERIFY(next.resumed);
        // The trailing space is the separator before an empty previous name. The extra parentheses
        // keep the macro from splitting the braced list at its commas.
        QCOMPARE(host.log, (QStringList{"FinChgtPlateau 1 Jeu ", "title next"}));
        QVERIFY(dialogs.plainMessages.isEmpty());
    }

    void unknownCode_tenLineBoxThenPosterResumed()
    {
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        host.invEnCours = false;
        ThreadRequests requests(host);
        Poster poster;
        requests.setWorkers(nullptr, nullptr, &poster.thread);
        poster.run(requests, {16, -1, -1, -1, QStringLiteral("x"), {}, {}});

        QTRY_VERIFY(poster.resumed);
        QCOMPARE(dialogs.plainMessages.size(), 1);
        const QStringList lines = dialogs.plainMessages.front().split(u'\n');
        // The two places registered as null are reported with state 4, the same as a thread that
        // is not running, and the poster with 2 because it is still suspended while the box is
        // shown.
        QCOMPARE(lines, (QStringList{"Error ! Please contact the authors, TimerThr", "ThrNo 16 , Which Case ?", "'x'",
                                     " ", "InvEnCours = False", "DrapDiagBox = False", "ClicEnCours = False",
                                     "ThreadAffInvCarte.State = 4", "ThreadChgPlateau.State = 4",
                                     "ThreadAffPlateau.State = 2"}));
    }

    void resumThread_order_data()
    {
        QTest::addColumn<int>("flip");
        QTest::addColumn<int>("loading");
        QTest::addColumn<int>("dealing");
        QTest::addColumn<QString>("resumed"); // "flip", "loading", "dealing" or "box"

        // The numbers are the thread states. Flip is taken when suspended (2) or sleeping (3),
        // loading only when suspended, and dealing is reached when neither of them qualifies. If
        // none does, a box lists the three states.
        QTest::newRow("flip suspended first") << 2 << 2 << 2 << "flip";
        QTest::newRow("flip sleeping first") << 3 << 2 << 2 << "flip";
        QTest::newRow("flip not running: loading") << 4 << 2 << 2 << "loading";
        QTest::newRow("flip running: loading") << 0 << 2 << 4 << "loading";
        QTest::newRow("only dealing suspended") << 4 << 4 << 2 << "dealing";
        QTest::newRow("loading sleeping does not count") << 4 << 3 << 4 << "box";
        QTest::newRow("none waiting") << 4 << 4 << 4 << "box";
    }

    void resumThread_order()
    {
        QFETCH(int, flip);
        QFETCH(int, loading);
        QFETCH(int, dealing);
        QFETCH(QString, resumed);

        platform::ScopedSpeed speed(1.0); // a sleeping thread must stay asleep
        testsupport::ScriptedDialogs dialogs;
        RecordingHost host;
        ThreadRequests requests(host);
        StateThread threads[3];
        threads[0].hold(flip);
        threads[1].hold(loading);
        threads[2].hold(dealing);
        requests.setWorkers(&threads[0].thread, &threads[1].thread, &threads[2].thread);

        requests.ResumThread();

        const QStringList names{"flip", "loading", "dealing"};
        // Exactly one thread may wake, or none when a box is expected. The chosen one is given
        // time, as it wakes on its own thread; the others are checked once, at that moment.
        for (int i = 0; i < 3; ++i) {
            if (names.at(i) == resumed)
                QTRY_VERIFY(threads[i].woken);
            else
                QVERIFY(!threads[i].woken);
        }
        if (resumed == QLatin1String("box")) {
            QCOMPARE(dialogs.plainMessages.size(), 1);
            QCOMPARE(dialogs.plainMessages.front().split(u'\n'),
                     (QStringList{"Error ! Please contact the authors, TimerThr",
                                  "ResumThread, Which Thread is running ?",
                                  QStringLiteral("ThreadAffInvCarte.State = %1").arg(flip),
                                  QStringLiteral("ThreadChgPlateau.State = %1").arg(loading),
                                  QStringLiteral("ThreadAffPlateau.State = %1").arg(dealing)}));
        } else {
            QVERIFY(dialogs.plainMessages.isEmpty());
        }
    }
};

// Supplies main() with the application object that timers and queued calls need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstThreadRequests)
#include "tst_threadrequests.moc"
