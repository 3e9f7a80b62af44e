#include "Fncts/DialogBox.h"
#include "Fncts/Flags.h"
#include "Fncts/Sound.h"
#include "FolderFixtures.h"
#include "HeldKeys.h"
#include "PlatformDoubles.h"
#include "RecordingMedia.h"
#include "ReadFile.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestSupport.h"
#include "platform/DialogService.h"
#include "platform/HttpGet.h"
#include "platform/KeyService.h"
#include "platform/Launcher.h"
#include "platform/MainThread.h"
#include "platform/MediaBackend.h"
#include "platform/QtTranslations.h"
#include "platform/SoundFile.h"
#include "platform/SoundServerWatch.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"
#include "platform/WorkerThread.h"

#include <cstdio>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using platform::WorkerThread;

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void worker_postedRequestIsServedWhileSuspendedThenGoesOn();
    void worker_resumeCutsSleepShort();
    void worker_quitWithSuspendedWorkerJoinsWithinBound();
    void worker_destroyedWhileSuspendedOrSleepingEndsCleanly_data();
    void worker_destroyedWhileSuspendedOrSleepingEndsCleanly();
    void worker_exceptionInWorkEndsTheRun();
    void worker_resumeOfARunningThreadIsNotRemembered();
    void worker_sleepWhileReadsSleepingUntilItsConditionOrAStop_data();
    void worker_sleepWhileReadsSleepingUntilItsConditionOrAStop();

    void speedZero_everyWaitReturnsAtOnceAndMovesTheClock();

    void flag_changeFromWorkerIsDeliveredOnMainThread();
    void flag_unchangedValueNotifiesNobody();

    void scriptedDialog_answerReachesCallerAndMessageIsRecorded();
    void messageBox_emptyCaptionsHideButtons_data();
    void messageBox_emptyCaptionsHideButtons();
    void messageBox_escapeAndCloseGiveZero_data();
    void messageBox_escapeAndCloseGiveZero();

    void soundHeader_data();
    void soundHeader();
    void soundHeader_fifoIsRefusedWithoutHanging();
    void soundFile_leasedByAnotherOpenIsRefusedWithoutWaiting_data();
    void soundFile_leasedByAnotherOpenIsRefusedWithoutWaiting();
    void sound_mediaPlaysTheBytesReadNeverAName_data();
    void sound_mediaPlaysTheBytesReadNeverAName();
    void sound_copyOverAPlayingClipReadsTheSoundAsRead_data();
    void sound_copyOverAPlayingClipReadsTheSoundAsRead();
    void soundDevice_readsTheFileAsOpened();
    void sound_workerGetsClipCreatedOnMainThread();
    void sound_unwatchedServerEndsAPlayNotBegunOnceTheProgramWaited_data();
    void sound_unwatchedServerEndsAPlayNotBegunOnceTheProgramWaited();
    void sound_playNotBegunEndsWithinItsBoundWhateverTheProgramDoes_data();
    void sound_playNotBegunEndsWithinItsBoundWhateverTheProgramDoes();
    void soundServerWatch_tellsAHangByTheServerNeverTheMachine_data();
    void soundServerWatch_tellsAHangByTheServerNeverTheMachine();
    void soundServerWatch_aHangLastsOverAnUnbrokenRunOfLooks_data();
    void soundServerWatch_aHangLastsOverAnUnbrokenRunOfLooks();
    void sound_briefStopAfterAnEarlierHangHoldsThePlay();
    void sound_qtClipHoldsFromItsBeginWhileTheServerAnswers_data();
    void sound_qtClipHoldsFromItsBeginWhileTheServerAnswers();
    void sound_newerSoundSilencesPlaysWhoseTurnWentOn_data();
    void sound_newerSoundSilencesPlaysWhoseTurnWentOn();
    void sound_probeRefusesNonSounds();

    void keys_eventFilterFollowsHeldKeys();
    void keys_modalWindowReleasesTheKeysOfWhatItBlocks();
    void keys_boxActsOnlyOnAPressSeenSinceItOpened_data();
    void keys_boxActsOnlyOnAPressSeenSinceItOpened();
    void keys_actOnlyInTheWindowTheirPressReached_data();
    void keys_actOnlyInTheWindowTheirPressReached();
    void keys_firstPressOfAKeyIsFreshAtAnyMoment_data();
    void keys_firstPressOfAKeyIsFreshAtAnyMoment();
    void keys_oneKeyWhoseQtKeyChangesWhileHeldRepeatsWhereItWasPressed();
    void keys_anOldPressDeliveredAgainNeverActs_data();
    void keys_anOldPressDeliveredAgainNeverActs();
    void keys_folderDialogStaysOpenUnderReturnHeldAfterALookInChoice_data();
    void keys_folderDialogStaysOpenUnderReturnHeldAfterALookInChoice();
    void launcher_opensOnlyWebAndMailAddresses_data();
    void launcher_opensOnlyWebAndMailAddresses();
    void launcher_startsOnlyExecutableFilesWithoutShell();
    void qtTranslations_standardTextsSpeakFrench();

    void http_getReadsAnswerFromLocalServer();
    void http_silentServerTimesOut();
    void http_refusesPlainHttpOffLoopback();
    void http_oversizedAnswerIsRefused();
};

// A worker posts a request into a slot, asks the main thread to start the
// server's timer and suspends; the server waits while the worker still runs,
// serves the request with a message box, and resumes the worker, which reads
// the answer and posts its next request.
void TestPlatform::worker_postedRequestIsServedWhileSuspendedThenGoesOn()
{
    testsupport::ScriptedDialogs dialogs;
    dialogs.answers = {2, 1};

    struct Slot
    {
        QString text;
        qint16 answer = -1;
    } slot;
    std::atomic<bool> gate{false};
    std::vector<qint16> answersSeen;
    int servedWhileNotSuspended = 0;
    int retries = 0;

    WorkerThread worker;
    QTimer server;
    server.setSingleShot(true);
    connect(&server, &QTimer::timeout, this, [&] {
        if (worker.State() == WorkerThread::Running) {
            ++retries;
            server.start(1);
            return;
        }
        if (worker.State() != WorkerThread::Suspended)
            ++servedWhileNotSuspended;
        slot.answer = Fncts::MyDialogBox(slot.text, QString(), QStringLiteral("Oui"), QStringLiteral("Non"),
                                         QString(), 0, nullptr);
        worker.Resume();
    });
    worker.setRun([&](WorkerThread& self) {
        for (const QString& text : {QStringLiteral("Première ?"), QStringLiteral("Seconde ?")}) {
            slot.text = text;
            platform::postToMain([&server] { server.start(1); });
            // Hold the worker in the running state until the test lets it
            // go, so that the server must wait for it.
            while (!gate.load())
                QThread::yieldCurrentThread();
            if (!self.Suspend())
                return;
            answersSeen.push_back(slot.answer);
        }
    });

    worker.Start();
    QTRY_VERIFY(retries >= 3);
    QVERIFY(dialogs.boxes.empty());
    gate = true;
    QTRY_COMPARE(worker.State(), int(WorkerThread::NotRunning));
    QVERIFY(worker.wait(1000));

    QCOMPARE(answersSeen, (std::vector<qint16>{2, 1}));
    QCOMPARE(servedWhileNotSuspended, 0);
    QCOMPARE(int(dialogs.boxes.size()), 2);
    QCOMPARE(dialogs.boxes[0].request.message, QStringLiteral("Première ?"));
    QCOMPARE(dialogs.boxes[1].request.message, QStringLiteral("Seconde ?"));
}

void TestPlatform::worker_resumeCutsSleepShort()
{
    platform::ScopedSpeed speed(1.0);
    std::atomic<int> sleepResult{-1};
    QElapsedTimer clock;
    WorkerThread worker;
    worker.setRun([&](WorkerThread& self) { sleepResult = self.Sleep(60 * 60 * 1000) ? 1 : 0; });
    clock.start();
    worker.Start();
    QTRY_COMPARE(worker.State(), int(WorkerThread::Sleeping));
    worker.Resume();
    QTRY_COMPARE(worker.State(), int(WorkerThread::NotRunning));
    QCOMPARE(sleepResult.load(), 1);
    QVERIFY(clock.elapsed() < 30000);
}

void TestPlatform::worker_quitWithSuspendedWorkerJoinsWithinBound()
{
    std::atomic<int> suspendResult{-1};
    std::atomic<bool> wentOn{false};
    WorkerThread worker;
    worker.setRun([&](WorkerThread& self) {
        suspendResult = self.Suspend() ? 1 : 0;
        if (self.stopRequested())
            return;
        wentOn = true;
    });
    worker.Start();
    QTRY_COMPARE(worker.State(), int(WorkerThread::Suspended));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(worker.finish(platform::timings::kThreadJoinTimeoutMs));
    QVERIFY(clock.elapsed() < platform::timings::kThreadJoinTimeoutMs);
    QCOMPARE(worker.State(), int(WorkerThread::NotRunning));
    QCOMPARE(suspendResult.load(), 0);
    QVERIFY(!wentOn);
}

void TestPlatform::worker_destroyedWhileSuspendedOrSleepingEndsCleanly_data()
{
    QTest::addColumn<bool>("sleeping");
    QTest::newRow("suspended") << false;
    QTest::newRow("sleeping") << true;
}

void TestPlatform::worker_destroyedWhileSuspendedOrSleepingEndsCleanly()
{
    QFETCH(bool, sleeping);
    platform::ScopedSpeed speed(1.0);
    auto worker = std::make_unique<WorkerThread>();
    worker->setRun([sleeping](WorkerThread& self) {
        while (!self.stopRequested()) {
            if (sleeping)
                self.Sleep(60 * 60 * 1000);
            else
                self.Suspend();
        }
    });
    worker->Start();
    QTRY_COMPARE(worker->State(), int(sleeping ? WorkerThread::Sleeping : WorkerThread::Suspended));
    QElapsedTimer clock;
    clock.start();
    worker.reset();
    QVERIFY(clock.elapsed() < platform::timings::kThreadJoinTimeoutMs);
}

void TestPlatform::worker_exceptionInWorkEndsTheRun()
{
    WorkerThread worker;
    worker.setRun([](WorkerThread&) { throw std::runtime_error("broken card file"); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("exception.*broken card file"));
    worker.Start();
    QVERIFY(worker.wait(5000));
    QCOMPARE(worker.State(), int(WorkerThread::NotRunning));
    // And it can run again.
    std::atomic<bool> ran{false};
    worker.setRun([&](WorkerThread&) { ran = true; });
    worker.Start();
    QVERIFY(worker.wait(5000));
    QVERIFY(ran);
}

// A Resume() that arrives while the worker runs must not let its next
// Suspend() fall through: the server only resumes workers that wait.
void TestPlatform::worker_resumeOfARunningThreadIsNotRemembered()
{
    std::atomic<bool> gate{false};
    std::atomic<bool> passed{false};
    WorkerThread worker;
    worker.setRun([&](WorkerThread& self) {
        while (!gate.load())
            QThread::yieldCurrentThread();
        if (self.Suspend())
            passed = true;
    });
    worker.Start();
    worker.Resume();
    gate = true;
    QTRY_COMPARE(worker.State(), int(WorkerThread::Suspended));
    QVERIFY(!passed);
    worker.Resume();
    QTRY_VERIFY(passed);
    QVERIFY(worker.wait(5000));
}

void TestPlatform::worker_sleepWhileReadsSleepingUntilItsConditionOrAStop_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("stop");
    QTest::newRow("speed 0, the condition ends") << 0.0 << false;
    QTest::newRow("speed 0, a stop request") << 0.0 << true;
    QTest::newRow("speed 1, the condition ends") << 1.0 << false;
    QTest::newRow("speed 1, a stop request") << 1.0 << true;
}

// A worker that waits for another's end reads sleeping all along, its looks
// at the condition included, so that it holds up nobody who waits while a
// worker runs; at speed 0 too, where each step passes at once.
void TestPlatform::worker_sleepWhileReadsSleepingUntilItsConditionOrAStop()
{
    QFETCH(double, speed);
    QFETCH(bool, stop);
    platform::ScopedSpeed scoped(speed);
    std::atomic<bool> waiting{true};
    std::atomic<int> looks{0};
    std::atomic<int> looksWhileNotSleeping{0};
    std::atomic<int> result{-1};
    WorkerThread worker;
    worker.setRun([&](WorkerThread& self) {
        const bool woke = self.SleepWhile(
            [&] {
                ++looks;
                if (self.State() != WorkerThread::Sleeping)
                    ++looksWhileNotSleeping;
                return waiting.load();
            },
            20);
        result = woke ? 1 : 0;
    });
    worker.Start();
    QVERIFY(testsupport::waitUntil([&looks] { return looks >= 3; }));
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(worker.State(), int(WorkerThread::Sleeping));
    if (stop)
        worker.requestStop();
    else
        waiting = false;
    QVERIFY(worker.wait(testsupport::kWaitBoundMs));
    QCOMPARE(result.load(), stop ? 0 : 1);
    QCOMPARE(looksWhileNotSleeping.load(), 0);
    QCOMPARE(worker.State(), int(WorkerThread::NotRunning));
}

void TestPlatform::speedZero_everyWaitReturnsAtOnceAndMovesTheClock()
{
    platform::ScopedSpeed speed(0.0);
    testsupport::CountingBeeper beeper;
    QElapsedTimer real;
    real.start();

    const qint64 t0 = platform::ticksNow();
    platform::waitTicks(60 * 60);
    QCOMPARE(platform::ticksNow() - t0, qint64(3600));

    const qint64 m0 = platform::msNow();
    platform::waitMs(10 * 60 * 1000);
    QVERIFY(platform::msNow() - m0 >= 10 * 60 * 1000);

    const qint64 t1 = platform::ticksNow();
    Fncts::Pause(600, false);
    QCOMPARE(platform::ticksNow() - t1, qint64(600));
    Fncts::Pause(0, false);
    QCOMPARE(platform::ticksNow() - t1, qint64(600));

    std::atomic<bool> slept{false};
    WorkerThread worker;
    worker.setRun([&](WorkerThread& self) { slept = self.Sleep(60 * 60 * 1000); });
    worker.Start();
    QVERIFY(worker.wait(5000));
    QVERIFY(slept);

    Fncts::BeepNbT(3);
    QCOMPARE(beeper.count.load(), 3);

    QVERIFY(real.elapsed() < 5000);
}

void TestPlatform::flag_changeFromWorkerIsDeliveredOnMainThread()
{
    Fncts::DrapMenu = true;
    QList<QThread*> threads;
    QList<bool> values;
    const int id = Fncts::DrapMenu.onChange([&](bool on) {
        threads.append(QThread::currentThread());
        values.append(on);
    });

    Fncts::DrapMenu = false; // on the main thread: at once
    QCOMPARE(values, QList<bool>{false});

    WorkerThread worker;
    worker.setRun([](WorkerThread&) { Fncts::DrapMenu = true; });
    worker.Start();
    QVERIFY(worker.wait(5000));
    QTRY_COMPARE(values.size(), 2);
    QCOMPARE(values.last(), true);
    for (QThread* t : threads)
        QCOMPARE(t, QCoreApplication::instance()->thread());
    Fncts::DrapMenu.removeListener(id);
    Fncts::DrapMenu = false;
    QCOMPARE(values.size(), 2);
}

void TestPlatform::flag_unchangedValueNotifiesNobody()
{
    Fncts::ArretUrg = false;
    int calls = 0;
    const int id = Fncts::ArretUrg.onChange([&](bool) { ++calls; });
    Fncts::ArretUrg = false;
    QCOMPARE(calls, 0);
    Fncts::ArretUrg = true;
    Fncts::ArretUrg = true;
    QCOMPARE(calls, 1);
    Fncts::ArretUrg.removeListener(id);
    Fncts::ArretUrg = false;
}

void TestPlatform::scriptedDialog_answerReachesCallerAndMessageIsRecorded()
{
    testsupport::ScriptedDialogs dialogs;
    dialogs.answers = {3};
    const qint16 answer = Fncts::MyDialogBox(QStringLiteral("Supprimer le jeu ?"), QStringLiteral("Définitivement."),
                                             QStringLiteral("Garder"), QStringLiteral("Annuler"),
                                             QStringLiteral("Supprimer"), 1, nullptr);
    QCOMPARE(answer, qint16(3));
    QCOMPARE(int(dialogs.boxes.size()), 1);
    const platform::MessageBoxRequest& shown = dialogs.boxes.front().request;
    QCOMPARE(shown.message, QStringLiteral("Supprimer le jeu ?"));
    QCOMPARE(shown.explanation, QStringLiteral("Définitivement."));
    QCOMPARE(shown.alternateCaption, QStringLiteral("Supprimer"));
    QCOMPARE(shown.icon, qint16(1));
    // Unscripted: no button.
    QCOMPARE(Fncts::MyDialogBox(QStringLiteral("?"), QString(), QStringLiteral("OK"), QString(), QString(), 0, nullptr),
             qint16(0));
}

void TestPlatform::messageBox_emptyCaptionsHideButtons_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("action only") << QString() << QString() << QStringList{"Oui"};
    QTest::newRow("action and cancel") << "Non" << QString() << QStringList{"Oui", "Non"};
    QTest::newRow("action and alternate") << QString() << "Peut-être" << QStringList{"Oui", "Peut-être"};
    QTest::newRow("all three") << "Non" << "Peut-être" << QStringList{"Oui", "Non", "Peut-être"};
}

void TestPlatform::messageBox_emptyCaptionsHideButtons()
{
    QFETCH(QString, cancel);
    QFETCH(QString, alternate);
    QFETCH(QStringList, buttons);
    platform::MessageBoxRequest request;
    request.message = QStringLiteral("Message");
    request.actionCaption = QStringLiteral("Oui");
    request.cancelCaption = cancel;
    request.alternateCaption = alternate;
    auto box = platform::buildMessageBox(request, nullptr);
    QStringList captions;
    for (QAbstractButton* b : box->buttons())
        captions.append(b->text());
    captions.sort();
    buttons.sort();
    QCOMPARE(captions, buttons);
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

void TestPlatform::messageBox_escapeAndCloseGiveZero_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("close box") << "close" << 0;
    QTest::newRow("action") << "action" << 1;
    QTest::newRow("cancel") << "cancel" << 2;
    QTest::newRow("alternate") << "alternate" << 3;
}

void TestPlatform::messageBox_escapeAndCloseGiveZero()
{
    QFETCH(QString, how);
    QFETCH(int, expected);
    platform::MessageBoxRequest request;
    request.message = QStringLiteral("Supprimer ?");
    request.actionCaption = QStringLiteral("Garder");
    request.cancelCaption = QStringLiteral("Annuler");
    request.alternateCaption = QStringLiteral("Supprimer");
    auto box = platform::buildMessageBox(request, nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    auto buttonCalled = [&box](const QString& caption) -> QAbstractButton* {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption)
                return b;
        return nullptr;
    };
    if (how == "escape")
        QTest::keyClick(box.get(), Qt::Key_Escape);
    else if (how == "close")
        box->close();
    else if (how == "action")
        buttonCalled(QStringLiteral("Garder"))->click();
    else if (how == "cancel")
        buttonCalled(QStringLiteral("Annuler"))->click();
    else
        buttonCalled(QStringLiteral("Supprimer"))->click();
    QTRY_VERIFY(!box->isVisible());
    QCOMPARE(int(platform::messageBoxAnswer(*box)), expected);
}

void TestPlatform::soundHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("durationMs"); // -1: refused

    const QByteArray wav = testsupport::wavBytes(500);
    QTest::newRow("wav of 500 ms") << wav << qint64(500);
    QTest::newRow("wav cut short: the data that is there")
        << testsupport::wavBytes(1000).left(44 + 8000) << qint64(500); // 16000 bytes a second
    QByteArray noData = wav.left(36);
    QTest::newRow("wav without data chunk") << noData << qint64(-1);
    QByteArray zeroRate = wav;
    zeroRate.replace(28, 4, QByteArray(4, '\0'));
    QTest::newRow("wav with byte rate 0") << zeroRate << qint64(-1);
    QTest::newRow("text file") << QByteArray("Bonjour, ceci n'est pas un son.") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QByteArray hugeChunk = wav.left(12) + QByteArray("LIST") + QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("chunk size past the end") << hugeChunk << qint64(-1);

    // AIFF: 8000 frames at 8000 Hz, mono 16-bit.
    QByteArray aiff("FORM");
    aiff += QByteArray("\x00\x00\x00\x2e", 4) + "AIFF" + "COMM" + QByteArray("\x00\x00\x00\x12", 4);
    aiff += QByteArray("\x00\x01", 2) + QByteArray("\x00\x00\x1f\x40", 4) + QByteArray("\x00\x10", 2);
    aiff += QByteArray("\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00", 10); // 8000.0
    QTest::newRow("aiff of 1 s") << aiff << qint64(1000);
}

void TestPlatform::soundHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, durationMs);
    const auto info = platform::parseSoundHeader(bytes);
    if (durationMs < 0) {
        QVERIFY(!info);
    } else {
        QVERIFY(info);
        QCOMPARE(info->durationMs, durationMs);
    }
}

void TestPlatform::soundHeader_fifoIsRefusedWithoutHanging()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("son.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!platform::readSound(fifo));
    QVERIFY(!platform::sounds().probe(fifo, 100));
    QVERIFY(!platform::sounds().open(fifo));
}

// A write lease on a sound file (its owner's, as on a world-readable card
// game): an open that would break it waits the system's lease-break time,
// unless it does not wait. The sound reads as one that cannot be read, at
// once, whatever its format; the real media module stands ready, so that a
// name handed to it would be opened there, and waited on.
void TestPlatform::soundFile_leasedByAnotherOpenIsRefusedWithoutWaiting_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"son-1.wav", "son-1.aif", "son-1.aiff", "son-1.mp3", "son-1.aac", "son-1.sfil"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPlatform::soundFile_leasedByAnotherOpenIsRefusedWithoutWaiting()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(testsupport::writeWav(path, 500));
    QVERIFY(platform::readSound(path));

    const testsupport::HeldLease lease(path);
    if (!lease.refusal().isEmpty())
        QSKIP(qPrintable(lease.refusal()));

    QVERIFY(!platform::readSound(path));
    QVERIFY(!platform::sounds().probe(path, 100));
    QVERIFY(!platform::probeSound(path));
    QVERIFY(!platform::sounds().open(path));
}

using testsupport::PlayerLog;
using testsupport::RecordingMedia;

// A sound file is opened once, by the program's own open: the media player
// reads that open file, within the sound cap, never the file's name, a WAV as
// any other, a sound shipped with the program too; it is made when the clip
// plays.
void TestPlatform::sound_mediaPlaysTheBytesReadNeverAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // the file grown to it with zeros; -1: as written
    QTest::addColumn<QString>("given"); // "player", "shipped" (opened as shipped, played so) or "nothing"

    for (const char* name : {"Son.wav", "Son.aif", "Son.aiff", "Son.mp3", "Son.aac", "Son.sfil"})
        QTest::newRow(name) << QString::fromLatin1(name) << qint64(-1) << "player";
    QTest::newRow("shipped wav") << "Son.wav" << qint64(-1) << "shipped";
    QTest::newRow("mp3 at the cap") << "Son.mp3" << common::kMaxSoundFileBytes << "player";
    QTest::newRow("wav at the cap") << "Son.wav" << common::kMaxSoundFileBytes << "player";
    QTest::newRow("mp3 over the cap") << "Son.mp3" << common::kMaxSoundFileBytes + 1 << "nothing";
    QTest::newRow("wav over the cap") << "Son.wav" << common::kMaxSoundFileBytes + 1 << "nothing";
}

void TestPlatform::sound_mediaPlaysTheBytesReadNeverAName()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, given);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A WAV as such; no header the program reads in the others.
        file.write(platform::isWaveName(path) ? testsupport::wavBytes(100) : QByteArray("not a header of ours"));
        if (size >= 0)
            QVERIFY(file.resize(size));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    RecordingMedia media;

    const platform::SoundRef clip =
        given == "shipped" ? platform::sounds().openShipped(path) : platform::sounds().open(path);
    QCOMPARE(bool(clip), given != "nothing");
    if (clip) {
        QCOMPARE(clip->filePath(), path);
        clip->play();
    }
    const bool probed = platform::sounds().probe(path, 100);
    QCOMPARE(probed, given != "nothing");
    if (given != "nothing") {
        // Compared whole, not printed: they may be the size of the cap.
        QVERIFY(media.players.size() == 1 && media.players.front() == content);
        // A header the program reads answers the probe.
        QVERIFY(platform::isWaveName(path) ? media.probes.isEmpty()
                                           : media.probes.size() == 1 && media.probes.front() == content);
    } else {
        QVERIFY(media.players.isEmpty() && media.probes.isEmpty());
    }
}

// A copy played over a clip that still plays is made from the sound as it
// was read: another file put in its name since the clip was made is not
// read, and the name is not opened again.
void TestPlatform::sound_copyOverAPlayingClipReadsTheSoundAsRead_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Son.wav", "Son.mp3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPlatform::sound_copyOverAPlayingClipReadsTheSoundAsRead()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString other = dir.filePath(QStringLiteral("Autre-") + name);
    const QByteArray opened = testsupport::wavBytes(2000);
    QVERIFY(testsupport::writeFile(path, opened));
    QVERIFY(testsupport::writeFile(other, testsupport::wavBytes(300)));
    RecordingMedia media;
    const platform::ScopedSpeed speed(0.0);
    const platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(clip);
    platform::advanceTicks(60);
    Fncts::PlayT(clip, false);
    QVERIFY(clip->isPlaying());
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    platform::advanceTicks(10);
    QVERIFY(clip->isPlaying());

    Fncts::PlayT(clip, false);

    QCOMPARE(media.players.size(), 2);
    QVERIFY(media.players.at(1) == opened);
}

// What the media player reads is the file the program opened: another file
// put in its name afterwards is not read.
void TestPlatform::soundDevice_readsTheFileAsOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Son.mp3"));
    const QString other = dir.filePath(QStringLiteral("Autre.mp3"));
    QVERIFY(testsupport::writeFile(path, QByteArray("the sound opened")));
    QVERIFY(testsupport::writeFile(other, QByteArray("another file")));
    const std::optional<platform::SoundData> sound = platform::readSound(path);
    QVERIFY(sound);
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<QIODevice> device = platform::soundDevice(*sound);
        QVERIFY(device);
        QCOMPARE(device->readAll(), QByteArray("the sound opened"));
    }
}

namespace {

// Records on which thread each clip was made.
class ThreadRecordingSounds final : public platform::SoundService
{
public:
    ThreadRecordingSounds() { platform::setSounds(this); }
    ~ThreadRecordingSounds() override { platform::setSounds(nullptr); }
    platform::SoundRef open(const QString& path) override
    {
        openedOn = QThread::currentThread();
        return m_fake.open(path);
    }
    platform::SoundRef openRead(const platform::SoundData& sound) override
    {
        openedOn = QThread::currentThread();
        return m_fake.openRead(sound);
    }
    platform::SoundRef openShipped(const QString& path) override
    {
        openedOn = QThread::currentThread();
        return m_fake.openShipped(path);
    }
    bool probe(const QString& path, int timeoutMs) override { return m_fake.probe(path, timeoutMs); }
    std::atomic<QThread*> openedOn{nullptr};

private:
    testsupport::FakeSounds m_fake;
};

} // namespace

void TestPlatform::sound_workerGetsClipCreatedOnMainThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Silence.wav"));
    QVERIFY(testsupport::writeWav(path, 100));
    ThreadRecordingSounds sounds;

    platform::SoundRef got;
    WorkerThread worker;
    worker.setRun([&](WorkerThread&) { got = platform::openSound(path); });
    worker.Start();
    QTRY_COMPARE(worker.State(), int(WorkerThread::NotRunning));
    QVERIFY(worker.wait(5000));
    QVERIFY(got);
    QCOMPARE(got->filePath(), path);
    QCOMPARE(sounds.openedOn.load(), QCoreApplication::instance()->thread());
}

namespace {

// Looks at the sound server every 10 ms of the clock (speed 0) for ms, as a
// turn looks while it waits on a play; the last look.
platform::SoundServerLook lookEvery10MsFor(qint64 ms)
{
    platform::SoundServerLook look = platform::lookAtSoundServer();
    for (qint64 at = 10; at <= ms; at += 10) {
        platform::advanceMs(10);
        look = platform::lookAtSoundServer();
    }
    return look;
}

// Whether the watch comes to see a connection to the sound server: it
// finds them on a thread of its own, as looks ask it to.
bool watchSeesTheServer()
{
    return QTest::qWaitFor([] { return platform::lookAtSoundServer().watched; }, testsupport::kWaitBoundMs);
}

// When the clip's play ended, looked at every 10 ms of the clock from now,
// as a turn waits on it; -1 when it had not ended mostMs later.
qint64 endedAfterMs(const platform::SoundRef& clip, qint64 mostMs)
{
    const qint64 from = platform::msNow();
    while (clip->isPlaying() && platform::msNow() - from < mostMs)
        platform::advanceMs(10);
    return clip->isPlaying() ? -1 : platform::msNow() - from;
}

// Threads of the program's that run all along while it lives.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                ++m_running;
                while (!m_stop.load()) {
                }
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    bool started() const
    {
        return QTest::qWaitFor([this] { return m_running.load() == int(m_threads.size()); },
                               testsupport::kWaitBoundMs);
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_running{0};
    std::vector<std::thread> m_threads;
};

} // namespace

// Where no sound server is watched (PULSE_SERVER names none here), a play
// lasts at most its clip's length (and a margin) from its begin whatever its
// player tells, a loop until stopped; but one whose sound has not begun at
// an output once the program has waited the hang bound on something outside
// it has ended then, a loop too, well before the begin wait's bound of a
// watched server. While the program works (a busy machine slows its own
// work), the play has not waited so; it ends all the same once the begin
// wait's bound and its length have passed since it was asked. The wait
// counts only where none of the program's threads runs: it is looked at
// until it ends, never before the bound.
void TestPlatform::sound_unwatchedServerEndsAPlayNotBegunOnceTheProgramWaited_data()
{
    QTest::addColumn<bool>("begins");
    QTest::addColumn<bool>("working");
    QTest::newRow("its sound begun") << true << false;
    QTest::newRow("its sound never begun") << false << false;
    QTest::newRow("its sound not begun, the program at work meanwhile") << false << true;
}

void TestPlatform::sound_unwatchedServerEndsAPlayNotBegunOnceTheProgramWaited()
{
    QFETCH(bool, begins);
    QFETCH(bool, working);
    using platform::timings::kSoundBeginWaitBoundMs;
    using platform::timings::kSoundHangBoundMs;
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bravo.wav"));
    constexpr int kClipMs = 3 * kSoundHangBoundMs;
    QVERIFY(testsupport::writeWav(path, kClipMs));
    QVERIFY(!platform::lookAtSoundServer().watched);
    // A player that never tells the play's end.
    RecordingMedia media;
    media.begins = begins;

    platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(clip);
    QCOMPARE(clip->durationMs(), qint64(kClipMs));
    clip->setVolume(150);
    QCOMPARE(clip->volume(), 100);
    clip->setVolume(40);
    QCOMPARE(clip->volume(), 40);

    clip->play();
    QVERIFY(clip->isPlaying());
    if (working) {
        BusyThreads work(1);
        QVERIFY(work.started());
        platform::advanceMs(kSoundHangBoundMs - 1);
        QVERIFY(clip->isPlaying());
        platform::advanceMs(kSoundBeginWaitBoundMs + kClipMs - kSoundHangBoundMs);
        QVERIFY(clip->isPlaying());
        platform::advanceMs(1);
        QVERIFY(!clip->isPlaying());
    } else {
        platform::advanceMs(kSoundHangBoundMs - 1);
        QVERIFY(clip->isPlaying());
    }
    if (begins) {
        platform::advanceMs(kClipMs + platform::timings::kSoundEndMarginMs - kSoundHangBoundMs);
        QVERIFY(clip->isPlaying());
        platform::advanceMs(1);
        QVERIFY(!clip->isPlaying()); // whatever the player says
    } else if (!working) {
        // Once the program rests, the play waits on the server: it ends at
        // the hang bound (a thread of the program's at work now and then on
        // a busy machine delays it a few looks), never near the begin
        // wait's bound of a watched server.
        const qint64 ended = endedAfterMs(clip, kSoundBeginWaitBoundMs);
        QVERIFY2(ended >= 0 && ended <= kSoundBeginWaitBoundMs - kSoundHangBoundMs - 500,
                 qPrintable(QStringLiteral("it ended %1 ms past the hang bound").arg(ended)));
    }

    clip->playLooping();
    if (begins) {
        platform::advanceMs(60 * 1000);
        QVERIFY(clip->isPlaying());
    } else {
        platform::advanceMs(kSoundHangBoundMs - 1);
        QVERIFY(clip->isPlaying());
        QVERIFY(endedAfterMs(clip, 100 * kSoundHangBoundMs) >= 0);
    }
    clip->stop();
    QVERIFY(!clip->isPlaying());

    // Dropped on a worker: the backend goes on the main thread, no crash.
    WorkerThread worker;
    worker.setRun([c = std::move(clip)](WorkerThread&) mutable { c.reset(); });
    worker.Start();
    QVERIFY(worker.wait(5000));
    QCoreApplication::processEvents();
}

// A play not begun at a watched sound server that shows no hang (it took
// the program's connection and rests, nothing of the program's unread: it
// took the play and never answers) ends once the program has waited the
// begin wait's bound on something outside it; and, however busy the
// program's threads keep it, once that bound and the sound's length (a
// load's bound while unknown) have passed since it was asked. A loop plays
// on while the program is busy.
void TestPlatform::sound_playNotBegunEndsWithinItsBoundWhateverTheProgramDoes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("programBusy");
    QTest::addColumn<qint64>("lengthToldAtMs"); // the player tells its length then; -1: never
    QTest::addColumn<bool>("looping");
    QTest::addColumn<qint64>("fromMs"); // it ends at fromMs or later,
    QTest::addColumn<qint64>("byMs");   // and by byMs; -1: not within 12 s
    using platform::timings::kSoundBeginWaitBoundMs;
    using platform::timings::kSoundLoadTimeoutMs;
    constexpr qint64 kClipMs = 1500;
    QTest::newRow("a WAV, the program resting")
        << "Bravo.wav" << false << qint64(-1) << false << qint64(kSoundBeginWaitBoundMs)
        << kSoundBeginWaitBoundMs + kClipMs;
    QTest::newRow("a WAV, the program busy") << "Bravo.wav" << true << qint64(-1) << false
                                             << kSoundBeginWaitBoundMs + kClipMs << kSoundBeginWaitBoundMs + kClipMs;
    QTest::newRow("an MP3 of a length unknown, the program busy")
        << "Bravo.mp3" << true << qint64(-1) << false << qint64(kSoundBeginWaitBoundMs + kSoundLoadTimeoutMs)
        << qint64(kSoundBeginWaitBoundMs + kSoundLoadTimeoutMs);
    QTest::newRow("an MP3 whose length its player tells, the program busy")
        << "Bravo.mp3" << true << qint64(1000) << false << kSoundBeginWaitBoundMs + kClipMs
        << kSoundBeginWaitBoundMs + kClipMs;
    QTest::newRow("a loop, the program busy") << "Bravo.wav" << true << qint64(-1) << true << qint64(-1) << qint64(-1);
}

void TestPlatform::sound_playNotBegunEndsWithinItsBoundWhateverTheProgramDoes()
{
    QFETCH(QString, name);
    QFETCH(bool, programBusy);
    QFETCH(qint64, lengthToldAtMs);
    QFETCH(bool, looping);
    QFETCH(qint64, fromMs);
    QFETCH(qint64, byMs);
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (platform::isWaveName(path))
        QVERIFY(testsupport::writeWav(path, 1500));
    else
        QVERIFY(testsupport::writeFile(path, QByteArray("no header of ours")));
    testsupport::ServerStandIn standIn(testsupport::ServerStandIn::Mode::Resting);
    QVERIFY2(standIn.error().isEmpty(), qPrintable(standIn.error()));
    QVERIFY(standIn.connect() >= 0);
    QVERIFY(watchSeesTheServer());
    RecordingMedia media;
    media.begins = false;
    platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(clip);
    std::optional<BusyThreads> busy;
    if (programBusy) {
        busy.emplace(1);
        QVERIFY(busy->started());
    }
    looping ? clip->playLooping() : clip->play();
    QCOMPARE(media.logs.size(), std::size_t(1));
    const qint64 asked = platform::msNow();
    const qint64 lastMs = byMs < 0 ? 12000 : byMs + 100;
    qint64 ended = -1;
    for (qint64 at = 0; at <= lastMs && ended < 0; at += 10) {
        platform::advanceMs(asked + at - platform::msNow());
        if (at == lengthToldAtMs)
            media.logs.front()->events.durationMs(1500);
        if (!clip->isPlaying())
            ended = at;
    }
    clip->stop();
    if (byMs < 0)
        QVERIFY2(ended < 0, qPrintable(QStringLiteral("it ended %1 ms after its asking").arg(ended)));
    else
        QVERIFY2(ended >= fromMs && ended <= byMs,
                 qPrintable(QStringLiteral("it ended %1 ms after its asking, not within %2 to %3 ms")
                                .arg(ended)
                                .arg(fromMs)
                                .arg(byMs)));
}

// A sound server's hang is told by the process that serves the program's
// connection: the one that holds its other end, whether the server listened
// on its socket itself or was handed it by an idle parent that listens (a
// desktop's service manager), and, until the server takes the connection,
// every process that holds the socket it waits at. It hangs while stopped,
// or resting with bytes of the program's unread; never at work (a busy
// machine keeps it from its clients), nor with nothing of the program's to
// read, however busy the program. A hang lasts from the first look that saw
// it while every look since saw it.
void TestPlatform::soundServerWatch_tellsAHangByTheServerNeverTheMachine_data()
{
    using Listener = testsupport::ServerStandIn::Listener;
    using Mode = testsupport::ServerStandIn::Mode;
    QTest::addColumn<Listener>("listener");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("programBusy");
    QTest::addColumn<bool>("hangs");
    const auto row = [](const char* name, Listener listener, bool taken, Mode mode, bool unread, bool stopped,
                        bool busy, bool hangs) {
        QTest::newRow(name) << listener << taken << mode << unread << stopped << busy << hangs;
    };
    const Listener itself = Listener::Itself;
    const Listener handed = Listener::HandedOver;
    row("resting, nothing of the program's unread", itself, true, Mode::Resting, false, false, false, false);
    row("resting, the program's bytes unread", itself, true, Mode::Resting, true, false, false, true);
    row("resting, the program's bytes unread, the program busy", itself, true, Mode::Resting, true, false, true,
        true);
    row("at work, the program's bytes unread", itself, true, Mode::Working, true, false, false, false);
    row("at work, the program's bytes unread, the program busy", itself, true, Mode::Working, true, false, true,
        false);
    row("stopped, nothing of the program's unread", itself, true, Mode::Resting, false, true, false, true);
    row("stopped at work, the program's bytes unread", itself, true, Mode::Working, true, true, false, true);
    row("handed its socket, resting, nothing of the program's unread", handed, true, Mode::Resting, false, false,
        false, false);
    row("handed its socket, resting, the program's bytes unread", handed, true, Mode::Resting, true, false, false,
        true);
    row("handed its socket, at work, the program's bytes unread", handed, true, Mode::Working, true, false, false,
        false);
    row("handed its socket, stopped, nothing of the program's unread", handed, true, Mode::Resting, false, true,
        false, true);
    // Not taken yet, the connection waits at the socket that both the
    // server and the parent that handed it over hold.
    row("not taken, resting, the program's bytes unread", itself, false, Mode::Resting, true, false, false, true);
    row("not taken, at work, the program's bytes unread", itself, false, Mode::Working, true, false, false, false);
    row("handed its socket, not taken, resting, the program's bytes unread", handed, false, Mode::Resting, true,
        false, false, true);
    row("handed its socket, not taken, at work, the program's bytes unread", handed, false, Mode::Working, true,
        false, false, false);
    row("handed its socket, not taken, stopped, the program's bytes unread", handed, false, Mode::Resting, true,
        true, false, true);
}

void TestPlatform::soundServerWatch_tellsAHangByTheServerNeverTheMachine()
{
    QFETCH(testsupport::ServerStandIn::Listener, listener);
    QFETCH(bool, taken);
    QFETCH(testsupport::ServerStandIn::Mode, mode);
    QFETCH(bool, unread);
    QFETCH(bool, stopped);
    QFETCH(bool, programBusy);
    QFETCH(bool, hangs);
    platform::ScopedSpeed speed(0.0);
    QVERIFY(!platform::lookAtSoundServer().watched);
    testsupport::ServerStandIn server(mode, listener, taken);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const int connection = server.connect();
    QVERIFY(connection >= 0);
    QVERIFY(watchSeesTheServer());
    if (unread)
        QVERIFY(server.send(connection, 64));
    if (stopped)
        QVERIFY(server.stop());
    std::optional<BusyThreads> busy;
    if (programBusy) {
        busy.emplace(2);
        QVERIFY(busy->started());
    }

    platform::SoundServerLook look = platform::lookAtSoundServer();
    QVERIFY(look.watched);
    QCOMPARE(look.hung, hangs);
    QCOMPARE(look.hungMs, qint64(0));
    look = lookEvery10MsFor(300);
    QCOMPARE(look.hung, hangs);
    QCOMPARE(look.hungMs, qint64(hangs ? 300 : 0));
    if (!stopped)
        return;
    // A look that sees it go on ends the hang: the next one is new.
    QVERIFY(server.goOn());
    if (!unread) {
        QTRY_VERIFY(!platform::lookAtSoundServer().hung);
        QVERIFY(server.stop());
        platform::advanceMs(10);
        look = platform::lookAtSoundServer();
        QVERIFY(look.hung);
        QCOMPARE(look.hungMs, qint64(0));
    }
}

// A hang lasts over an unbroken run of looks, each within the look gap of
// the one before (a turn looks every 10 ms while it waits on a play), or
// later where the server has not run at all since (stopped all along): a
// server that ran meanwhile may have answered, and a look later than that
// gap starts a new run.
void TestPlatform::soundServerWatch_aHangLastsOverAnUnbrokenRunOfLooks_data()
{
    using platform::timings::kSoundHangLookGapMs;
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("answersBetween");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("looks 10 ms apart") << qint64(10) << false << true;
    QTest::newRow("looks the look gap apart, the server having answered and stopped again")
        << qint64(kSoundHangLookGapMs) << true << true;
    QTest::newRow("looks 10 ms past the look gap apart, the server having answered and stopped again")
        << qint64(kSoundHangLookGapMs + 10) << true << false;
    QTest::newRow("13 s later, the server having answered and stopped again") << qint64(13000) << true << false;
    QTest::newRow("13 s later, the server stopped all along") << qint64(13000) << false << true;
}

void TestPlatform::soundServerWatch_aHangLastsOverAnUnbrokenRunOfLooks()
{
    QFETCH(qint64, gapMs);
    QFETCH(bool, answersBetween);
    QFETCH(bool, goesOn);
    platform::ScopedSpeed speed(0.0);
    testsupport::ServerStandIn server(testsupport::ServerStandIn::Mode::Resting);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    QVERIFY(server.connect() >= 0);
    QVERIFY(watchSeesTheServer());
    QVERIFY(server.stop());
    platform::SoundServerLook look = lookEvery10MsFor(300);
    QVERIFY(look.hung);
    QCOMPARE(look.hungMs, qint64(300));
    if (answersBetween) {
        QVERIFY(server.goOn());
        QVERIFY(testsupport::waitUntil([&server] { return testsupport::processState(server.processId()) == 'S'; }));
        QVERIFY(server.stop());
    }
    platform::advanceMs(gapMs);
    look = platform::lookAtSoundServer();
    QVERIFY(look.hung);
    QCOMPARE(look.hungMs, goesOn ? 300 + gapMs : qint64(0));
}

// A brief stop of the sound server as a play is asked holds the play, as in
// a fresh program, however long an earlier hang lasted: an earlier play's
// turn went on without it, the server answered, and 13 s later it stops
// for 0.3 s as the play is asked; nothing looked at the server meanwhile.
// The play then begins, and holds for its length.
void TestPlatform::sound_briefStopAfterAnEarlierHangHoldsThePlay()
{
    using platform::timings::kSoundEndMarginMs;
    using platform::timings::kSoundHangBoundMs;
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bravo.wav"));
    constexpr qint64 kClipMs = 1500;
    QVERIFY(testsupport::writeWav(path, int(kClipMs)));
    testsupport::ServerStandIn server(testsupport::ServerStandIn::Mode::Resting);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    QVERIFY(server.connect() >= 0);
    QVERIFY(watchSeesTheServer());
    RecordingMedia media;
    media.begins = false;
    const platform::SoundRef earlier = platform::sounds().open(path);
    const platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(earlier && clip);

    earlier->play();
    QVERIFY(server.stop());
    const qint64 givenUp = endedAfterMs(earlier, 100 * kSoundHangBoundMs);
    QVERIFY2(givenUp >= kSoundHangBoundMs - 10 && givenUp <= kSoundHangBoundMs + 10,
             qPrintable(QStringLiteral("the earlier play ended %1 ms into the hang").arg(givenUp)));
    QVERIFY(server.goOn());
    QVERIFY(testsupport::waitUntil([&server] { return testsupport::processState(server.processId()) == 'S'; }));
    platform::advanceMs(13000);

    QVERIFY(server.stop());
    clip->play();
    QCOMPARE(media.logs.size(), std::size_t(2));
    const qint64 asked = platform::msNow();
    for (qint64 at = 0; at <= 300; at += 10) {
        platform::advanceMs(asked + at - platform::msNow());
        if (!clip->isPlaying())
            QFAIL(qPrintable(QStringLiteral("the play ended %1 ms into the brief stop").arg(at)));
    }
    QVERIFY(server.goOn());
    media.logs.back()->events.begun(1, 0);
    const qint64 begun = platform::msNow();
    for (qint64 at = 10; at < kClipMs + kSoundEndMarginMs; at += 10) {
        platform::advanceMs(begun + at - platform::msNow());
        if (!clip->isPlaying())
            QFAIL(qPrintable(QStringLiteral("the play ended %1 ms into its sound").arg(at)));
    }
    platform::advanceMs(begun + kClipMs + kSoundEndMarginMs - platform::msNow());
    QVERIFY(!clip->isPlaying());
}

// A play holds for its length from its sound's begin, whenever that comes,
// however long its asking waited: it ends there (and a margin) whatever its
// player says. It ends sooner where it waits on a sound server that has
// shown a hang for the hang bound, before it began or after; but a server
// at work, slow to take the play, ends nothing at that bound. A loop counts
// as ended only while the server hangs.
void TestPlatform::sound_qtClipHoldsFromItsBeginWhileTheServerAnswers_data()
{
    QTest::addColumn<QString>("server"); // "answering", "stopped", "stops once begun", "slow"
    QTest::addColumn<qint64>("beginsAtMs"); // -1: never
    QTest::addColumn<bool>("looping");
    QTest::addColumn<qint64>("endsAtMs"); // -1: not within twice the hang bound
    using platform::timings::kSoundEndMarginMs;
    using platform::timings::kSoundHangBoundMs;
    constexpr qint64 kClipMs = 1500;
    QTest::newRow("begun at once") << "answering" << qint64(0) << false << kClipMs + kSoundEndMarginMs;
    QTest::newRow("begun 2 s after its asking") << "answering" << qint64(2000) << false
                                                << 2000 + kClipMs + kSoundEndMarginMs;
    QTest::newRow("never begun, the server stopped before") << "stopped" << qint64(-1) << false
                                                            << qint64(kSoundHangBoundMs);
    QTest::newRow("begun, the server stopped 1 s into it") << "stops once begun" << qint64(0) << false
                                                           << qint64(1000 + kSoundHangBoundMs);
    QTest::newRow("not begun, the server at work with its bytes") << "slow" << qint64(-1) << false << qint64(-1);
    QTest::newRow("a loop never begun, the server stopped before") << "stopped" << qint64(-1) << true
                                                                   << qint64(kSoundHangBoundMs);
    QTest::newRow("a loop begun, the server stopped 1 s into it") << "stops once begun" << qint64(0) << true
                                                                  << qint64(1000 + kSoundHangBoundMs);
}

void TestPlatform::sound_qtClipHoldsFromItsBeginWhileTheServerAnswers()
{
    QFETCH(QString, server);
    QFETCH(qint64, beginsAtMs);
    QFETCH(bool, looping);
    QFETCH(qint64, endsAtMs);
    using platform::timings::kSoundHangBoundMs;
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bravo.wav"));
    QVERIFY(testsupport::writeWav(path, 1500));
    using Mode = testsupport::ServerStandIn::Mode;
    testsupport::ServerStandIn standIn(server == QLatin1String("slow") ? Mode::Working : Mode::Resting);
    QVERIFY2(standIn.error().isEmpty(), qPrintable(standIn.error()));
    // The media library's connection, with the play's asking on it where
    // the server does not read it.
    const int connection = standIn.connect();
    QVERIFY(connection >= 0);
    QVERIFY(watchSeesTheServer());
    if (server == QLatin1String("slow"))
        QVERIFY(standIn.send(connection, 64));
    if (server == QLatin1String("stopped"))
        QVERIFY(standIn.stop());
    RecordingMedia media;
    media.begins = false;
    platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(clip);
    looping ? clip->playLooping() : clip->play();
    QCOMPARE(media.logs.size(), std::size_t(1));
    const platform::ClipEvents& events = media.logs.front()->events;
    QCOMPARE(media.logs.front()->played, std::vector<quint64>{1});

    // Looked at every 10 ms of the clock, as a turn waits for the play.
    const qint64 asked = platform::msNow();
    const qint64 lastMs = endsAtMs >= 0 ? endsAtMs : 2 * kSoundHangBoundMs;
    for (qint64 at = 0; at <= lastMs; at += 10) {
        platform::advanceMs(asked + at - platform::msNow());
        if (at == beginsAtMs)
            events.begun(1, 0);
        if (at == 1000 && server == QLatin1String("stops once begun"))
            QVERIFY(standIn.stop());
        const bool playing = clip->isPlaying();
        if (playing != (endsAtMs < 0 || at < endsAtMs))
            QFAIL(qPrintable(QStringLiteral("%1 ms after its asking, it %2").arg(at).arg(playing ? "plays" : "has ended")));
    }
    // Its player's end ends it at once; an older play's end does not end a
    // newer one.
    if (server == QLatin1String("answering")) {
        clip->play();
        events.ended(1);
        QVERIFY(clip->isPlaying());
        events.ended(2);
        QVERIFY(!clip->isPlaying());
    }
    // Given up, a play stays ended when the server goes on; a loop plays on.
    if (server == QLatin1String("stopped") || server == QLatin1String("stops once begun")) {
        QVERIFY(standIn.goOn());
        platform::advanceMs(10);
        QCOMPARE(clip->isPlaying(), looping);
    }
    clip->stop();
}

// A play whose turn went on without it (counted as ended while its sound
// server hung) is heard no more once a newer sound is asked, whenever the
// server answers: its player is told to silence it. So is any play under
// way as a sound is asked while the server has hung for the hang bound,
// whether or not anyone looked at it. A play that still plays at a server
// that answers, a loop, and a play given up that nothing followed are left
// to play.
void TestPlatform::sound_newerSoundSilencesPlaysWhoseTurnWentOn_data()
{
    QTest::addColumn<QString>("first"); // "given up", "unlooked", "playing", "loop given up"
    QTest::addColumn<QString>("then");  // "another", "itself again", "nothing"
    QTest::addColumn<bool>("silenced");
    QTest::newRow("given up, then another sound") << "given up" << "another" << true;
    QTest::newRow("given up, then itself again") << "given up" << "itself again" << true;
    QTest::newRow("given up, then nothing") << "given up" << "nothing" << false;
    QTest::newRow("unlooked at, the server hung past the bound, then another sound")
        << "unlooked" << "another" << true;
    QTest::newRow("still playing at a server that answers, then another sound") << "playing" << "another" << false;
    QTest::newRow("a loop given up, then another sound") << "loop given up" << "another" << false;
}

void TestPlatform::sound_newerSoundSilencesPlaysWhoseTurnWentOn()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(bool, silenced);
    using platform::timings::kSoundHangBoundMs;
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bravo.wav"));
    QVERIFY(testsupport::writeWav(path, 3000));
    testsupport::ServerStandIn standIn(testsupport::ServerStandIn::Mode::Resting);
    QVERIFY2(standIn.error().isEmpty(), qPrintable(standIn.error()));
    QVERIFY(standIn.connect() >= 0);
    QVERIFY(watchSeesTheServer());
    RecordingMedia media;
    media.begins = first == QLatin1String("playing");
    const platform::SoundRef clip = platform::sounds().open(path);
    const platform::SoundRef other = platform::sounds().open(path);
    QVERIFY(clip && other);
    first == QLatin1String("loop given up") ? clip->playLooping() : clip->play();
    if (first != QLatin1String("playing")) {
        QVERIFY(standIn.stop());
        QVERIFY(platform::lookAtSoundServer().hung);
        // Looked at as a turn looks while it waits.
        const platform::SoundServerLook look = lookEvery10MsFor(kSoundHangBoundMs);
        if (first == QLatin1String("unlooked"))
            QVERIFY(look.hungMs >= kSoundHangBoundMs);
        else
            QVERIFY(!clip->isPlaying());
        // The server answers again before the newer sound, but for the
        // play that nobody looked at.
        if (first != QLatin1String("unlooked")) {
            QVERIFY(standIn.goOn());
            QTRY_VERIFY(!platform::lookAtSoundServer().hung);
        }
    }
    QVERIFY(!media.logs.empty());
    const std::shared_ptr<PlayerLog> log = media.logs.front();
    if (then == QLatin1String("another"))
        other->play();
    else if (then == QLatin1String("itself again"))
        clip->play();
    QCOMPARE(log->silenced, silenced ? std::vector<quint64>{1} : std::vector<quint64>{});
    if (then == QLatin1String("itself again"))
        QCOMPARE(log->played, (std::vector<quint64>{1, 2}));
    clip->stop();
    other->stop();
}

void TestPlatform::sound_probeRefusesNonSounds()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.wav"));
    QVERIFY(testsupport::writeWav(good, 100));
    const QString text = dir.filePath(QStringLiteral("b.wav"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("pas un son");
    }
    QVERIFY(platform::probeSound(good));
    QVERIFY(!platform::probeSound(text));
    QVERIFY(!platform::probeSound(dir.filePath(QStringLiteral("absent.wav"))));
    QVERIFY(!platform::sounds().open(text));
}

namespace {

// Whether a worker thread sees key held now.
bool heldOnWorker(platform::HeldKey key)
{
    std::atomic<bool> held{false};
    std::unique_ptr<QThread> worker(QThread::create([&] { held = platform::keys().isHeld(key); }));
    worker->start();
    return worker->wait(5000) && held;
}

// A window of the program, with a menu bar, a field that has the focus, and
// the box that may open over it: a default "Ok", a check box and a drop-down
// list. The bar has three menus, "Un", "Deux" and "Trois"; the first item of
// "Deux" opens the sub-menu "Sous", and the first item of "Un" the box. The
// log tells what the keys did, in order: "main" for a press of the key that
// reached the field, "up" for its release there (in the rows whose log
// mentions it), "box" when the box opens, "tick" when its check box
// changes, "ok" when it is accepted, "closed" when it closes otherwise, and
// the title of each menu as it opens.
class KeyStage : public QObject
{
public:
    class Field : public QWidget
    {
    public:
        explicit Field(KeyStage& stage, QWidget* parent)
            : QWidget(parent)
            , m_stage(stage)
        {
            setFocusPolicy(Qt::StrongFocus);
        }

    protected:
        // Tab and Backtab reach keyPressEvent.
        bool focusNextPrevChild(bool) override { return false; }

        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() != m_stage.key)
                return QWidget::keyPressEvent(event);
            m_stage.log << QStringLiteral("main");
            if (++m_presses == m_stage.boxAt)
                m_stage.openBox();
        }

        void keyReleaseEvent(QKeyEvent* event) override
        {
            if (m_stage.logReleases && !event->isAutoRepeat()
                && (event->key() == m_stage.key || (m_stage.key == Qt::Key_Backtab && event->key() == Qt::Key_Tab)))
                m_stage.log << QStringLiteral("up");
            QWidget::keyReleaseEvent(event);
        }

    private:
        KeyStage& m_stage;
        int m_presses = 0;
    };

    KeyStage(Qt::Key key, int boxAt, bool reopen, bool logReleases)
        : key(key)
        , boxAt(boxAt)
        , reopen(reopen)
        , logReleases(logReleases)
        , bar(new QMenuBar(&main))
        , field(new Field(*this, &main))
        , box(&main)
        , ok(new QPushButton(QStringLiteral("Ok"), &box))
        , tick(new QCheckBox(QStringLiteral("Coche"), &box))
        , list(new QComboBox(&box))
    {
        main.resize(300, 150);
        auto* mainLayout = new QVBoxLayout(&main);
        mainLayout->setMenuBar(bar);
        mainLayout->addWidget(field);
        QMenu* un = bar->addMenu(QStringLiteral("Un"));
        QObject::connect(un->addAction(QStringLiteral("Boîte…")), &QAction::triggered, this, [this] { openBox(); });
        un->addAction(QStringLiteral("Rien"));
        QMenu* deux = bar->addMenu(QStringLiteral("Deux"));
        deux->addMenu(QStringLiteral("Sous"))->addAction(QStringLiteral("Dedans"));
        deux->addAction(QStringLiteral("Rien"));
        bar->addMenu(QStringLiteral("Trois"))->addAction(QStringLiteral("Rien"));
        for (QMenu* menu : bar->findChildren<QMenu*>())
            QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { log << menu->title(); });
        box.setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(ok);
        layout->addWidget(tick);
        layout->addWidget(list);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QObject::connect(tick, &QCheckBox::toggled, this, [this] { log << QStringLiteral("tick"); });
        list->addItems({QStringLiteral("Un"), QStringLiteral("Deux")});
    }

    // Opens the box, modal, and waits for its answer; once more when it is
    // to open again after its first "ok".
    void openBox()
    {
        ++depth;
        for (bool again = reopen; ; again = false) {
            log << QStringLiteral("box");
            ok->setFocus();
            const bool accepted = box.exec() == QDialog::Accepted;
            log << (accepted ? QStringLiteral("ok") : QStringLiteral("closed"));
            if (!accepted || !again)
                break;
        }
        --depth;
    }

    const Qt::Key key;
    const int boxAt;
    const bool reopen;
    const bool logReleases;
    QWidget main;
    QMenuBar* bar;
    Field* field;
    QDialog box;
    QPushButton* ok;
    QCheckBox* tick;
    QComboBox* list;
    QStringList log;
    int depth = 0;
};

// Plays a row's steps as a user does, inside the event loop of a box that a
// step opened. A key step waits until the box, when it is open, is the focus
// window or shows its list, else until a menu is open or the window has the
// focus (given back as a window manager does). The steps: p a fresh press
// of the key, r its release, m a repeat as a marked pair, u one as an
// unmarked pair (the key Backtab is pressed and repeated with Shift, and
// released as Tab once Shift is up), c a press and release built by code and
// sent to the focus widget (moment 0), q a press and release that Qt's test
// functions send to the focus window (moments of Qt's own clock), d a fresh
// Down, dp a fresh press of Down alone, dr+p the release of Down and a press
// of the key at one moment, left and right a fresh Left or Right, alt a
// fresh Alt; box opens the box, close closes it unanswered, list opens its
// drop-down list, tick gives its check box the focus; menu opens the menu
// "Un" with a click on the bar; away sends the focus to another program,
// back brings it back; nocodes sends the next keys without scan codes; later
// moves the moments and the program's clock 2^31 + 1000 ms on, wait 2^29 ms,
// shortwait 2^29 - 2^20 ms (no key event between). At the end, the menu
// still open is logged as "open" and its title, and it is closed; a box
// still open is closed unanswered.
void playKeySteps(testsupport::UserSteps& user, KeyStage& stage, const QStringList& steps)
{
    struct State
    {
        bool inList = false;
        bool away = false;
        QPointer<QWindow> focus;
        std::optional<testsupport::WithoutScanCodes> noCodes;
    };
    auto state = std::make_shared<State>();
    const auto ready = [&stage, state] {
        if (state->away)
            return true;
        if (state->inList)
            return stage.list->view()->isVisible();
        if (stage.box.isVisible())
            return QGuiApplication::focusWindow() == stage.box.windowHandle();
        if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr)
            return true;
        if (QGuiApplication::focusWindow() == nullptr)
            stage.main.activateWindow();
        return QGuiApplication::focusWindow() == stage.main.windowHandle();
    };
    const Qt::Key key = stage.key;
    // With Shift, Tab is pressed as Backtab; Shift goes up first.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    const Qt::Key released = key == Qt::Key_Backtab ? Qt::Key_Tab : key;
    const auto click = [](Qt::Key other) { return [other] { testsupport::platformClick(other); }; };
    for (const QString& step : steps) {
        std::function<void()> act;
        if (step == QLatin1String("p"))
            act = [key, modifiers, state] {
                state->inList = false;
                testsupport::platformKey(QEvent::KeyPress, key, modifiers);
            };
        else if (step == QLatin1String("r"))
            act = [released] { testsupport::platformKey(QEvent::KeyRelease, released); };
        else if (step == QLatin1String("m"))
            act = [key, modifiers] { testsupport::platformRepeats(key, 1, modifiers); };
        else if (step == QLatin1String("u"))
            act = [key, modifiers] { testsupport::unmarkedRepeats(key, 1, modifiers); };
        else if (step == QLatin1String("c"))
            act = [key] { QTest::keyClick(QApplication::focusWidget(), key); };
        else if (step == QLatin1String("q"))
            act = [key] {
                testsupport::nextMoment();
                QTest::keyClick(QGuiApplication::focusWindow(), key);
            };
        else if (step == QLatin1String("d"))
            act = click(Qt::Key_Down);
        else if (step == QLatin1String("dp"))
            act = [] { testsupport::platformKey(QEvent::KeyPress, Qt::Key_Down); };
        else if (step == QLatin1String("dr+p"))
            act = [key] {
                testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Down);
                testsupport::platformKeyOfTheSameMoment(QEvent::KeyPress, key);
            };
        else if (step == QLatin1String("left"))
            act = click(Qt::Key_Left);
        else if (step == QLatin1String("right"))
            act = click(Qt::Key_Right);
        else if (step == QLatin1String("alt"))
            act = [] { testsupport::platformClick(Qt::Key_Alt); };
        else if (step == QLatin1String("box"))
            act = [&stage] { stage.openBox(); };
        else if (step == QLatin1String("close"))
            act = [&stage] { stage.box.reject(); };
        else if (step == QLatin1String("list"))
            act = [&stage, state] {
                state->inList = true;
                stage.list->setFocus();
                stage.list->showPopup();
            };
        else if (step == QLatin1String("tick"))
            act = [&stage] { stage.tick->setFocus(); };
        else if (step == QLatin1String("menu"))
            act = [&stage] {
                const QRect title = stage.bar->actionGeometry(stage.bar->actions().constFirst());
                QTest::mouseClick(stage.bar, Qt::LeftButton, Qt::NoModifier, title.center());
            };
        else if (step == QLatin1String("later"))
            act = [] {
                // The next press comes 2^31 + 1000 ms later, by the platform's
                // moments and by the program's clock.
                constexpr quint64 later = (quint64(1) << 31) + 1000;
                testsupport::skipMoments(later);
                platform::advanceMs(qint64(later));
            };
        else if (step == QLatin1String("wait") || step == QLatin1String("shortwait"))
            act = [shortWait = step == QLatin1String("shortwait")] {
                // A wait and a short one stay clearly inside a record's
                // life: the program's clock also moves on in real time.
                const quint64 wait = (quint64(1) << 29) - (shortWait ? quint64(1) << 20 : 0);
                testsupport::skipMoments(wait);
                platform::advanceMs(qint64(wait));
            };
        else if (step == QLatin1String("nocodes"))
            act = [state] { state->noCodes.emplace(); };
        else if (step == QLatin1String("away"))
            act = [state] {
                state->away = true;
                state->focus = QGuiApplication::focusWindow();
                testsupport::focusLeavesTheProgram();
            };
        else if (step == QLatin1String("back"))
            act = [state] {
                state->away = false;
                testsupport::focusComesBack(state->focus);
            };
        QVERIFY2(act, qPrintable(step));
        const bool atOnce = step == QLatin1String("back") || step == QLatin1String("nocodes");
        user.then(atOnce ? std::function<bool()>([] { return true; }) : ready, act);
    }
    user.then([&stage, state] {
        state->noCodes.reset();
        if (const QString menu = testsupport::openMenuTitle(); !menu.isEmpty()) {
            stage.log << QStringLiteral("open ") + menu;
            testsupport::closeOpenPopups();
        }
        if (stage.box.isVisible())
            stage.box.reject();
    });
}

} // namespace

void TestPlatform::keys_eventFilterFollowsHeldKeys()
{
    platform::startKeyTracking();
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Escape));
    QTest::keyPress(&window, Qt::Key_Escape);
    QVERIFY(platform::keys().isHeld(platform::HeldKey::Escape));
    QVERIFY(heldOnWorker(platform::HeldKey::Escape));
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Space));
    QTest::keyPress(&window, Qt::Key_Space);
    QVERIFY(platform::keys().isHeld(platform::HeldKey::Space));
    QTest::keyRelease(&window, Qt::Key_Escape);
    QTest::keyRelease(&window, Qt::Key_Space);
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Escape));
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Space));

    // The arrows, each apart from the others.
    const std::pair<Qt::Key, platform::HeldKey> arrows[] = {
        {Qt::Key_Left, platform::HeldKey::Left},
        {Qt::Key_Right, platform::HeldKey::Right},
        {Qt::Key_Up, platform::HeldKey::Up},
        {Qt::Key_Down, platform::HeldKey::Down},
    };
    for (const auto& [qtKey, held] : arrows) {
        QTest::keyPress(&window, qtKey);
        for (const auto& [otherKey, other] : arrows)
            QCOMPARE(platform::keys().isHeld(other), other == held);
        QTest::keyRelease(&window, qtKey);
        QVERIFY(!platform::keys().isHeld(held));
    }

    // Keys down when the focus leaves the program are up for it: their
    // releases go to the other program.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    testsupport::platformKey(QEvent::KeyPress, Qt::Key_Space);
    testsupport::platformKey(QEvent::KeyPress, Qt::Key_Left);
    QVERIFY(platform::keys().isHeld(platform::HeldKey::Space));
    QVERIFY(platform::keys().isHeld(platform::HeldKey::Left));
    testsupport::focusLeavesTheProgram();
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Space));
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Left));
    QVERIFY(!heldOnWorker(platform::HeldKey::Space));
    testsupport::focusComesBack(window.windowHandle());
}

// A modal window takes the releases of the keys held in the windows it
// blocks, which never see them: those keys count as released. A key held in
// a window that stays free stays held.
void TestPlatform::keys_modalWindowReleasesTheKeysOfWhatItBlocks()
{
    using platform::HeldKey;
    platform::startKeyTracking();
    QWidget blocked;
    QWidget free;
    blocked.show();
    free.show();
    QVERIFY(QTest::qWaitForWindowExposed(&blocked));
    QVERIFY(QTest::qWaitForWindowExposed(&free));

    testsupport::platformKey(blocked.windowHandle(), QEvent::KeyPress, Qt::Key_Down);
    testsupport::platformKey(free.windowHandle(), QEvent::KeyPress, Qt::Key_Space);
    QVERIFY(platform::keys().isHeld(HeldKey::Down));
    {
        QDialog sheet(&blocked);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(!platform::keys().isHeld(HeldKey::Down));
        QVERIFY(!heldOnWorker(HeldKey::Down));
        QVERIFY(platform::keys().isHeld(HeldKey::Space));
        // The release goes nowhere while the window is blocked.
        testsupport::platformKey(blocked.windowHandle(), QEvent::KeyRelease, Qt::Key_Down);
    }
    testsupport::platformKey(free.windowHandle(), QEvent::KeyRelease, Qt::Key_Space);
    QVERIFY(!platform::keys().isHeld(HeldKey::Space));

    // A window modal to the whole program blocks every other one.
    testsupport::platformKey(free.windowHandle(), QEvent::KeyPress, Qt::Key_Escape);
    QVERIFY(platform::keys().isHeld(HeldKey::Escape));
    {
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!platform::keys().isHeld(HeldKey::Escape));
    }
    // Pressed again once the window is free, the key is held again.
    testsupport::platformKey(free.windowHandle(), QEvent::KeyPress, Qt::Key_Escape);
    QVERIFY(platform::keys().isHeld(HeldKey::Escape));
    testsupport::platformKey(free.windowHandle(), QEvent::KeyRelease, Qt::Key_Escape);
    QVERIFY(!platform::keys().isHeld(HeldKey::Escape));
}

// A box acts on a key only after a fresh press that reached the program
// after it opened. Return held: pressed where the program never saw it
// (before it had the focus), or chosen in a drop-down list whose choice
// opens the box at once, at the press's shortcut override and before its
// KeyPress. Its repeats, marked or not, and its release never press the
// box's default button; a fresh Return then does.
void TestPlatform::keys_boxActsOnlyOnAPressSeenSinceItOpened_data()
{
    QTest::addColumn<bool>("fromTheList");
    QTest::addColumn<bool>("unmarked");
    QTest::newRow("press never seen") << false << false;
    QTest::newRow("press never seen, repeats unmarked") << false << true;
    QTest::newRow("chosen in a drop-down list") << true << false;
    QTest::newRow("chosen in a drop-down list, repeats unmarked") << true << true;
}

void TestPlatform::keys_boxActsOnlyOnAPressSeenSinceItOpened()
{
    QFETCH(bool, fromTheList);
    QFETCH(bool, unmarked);
    platform::startKeyTracking();
    // Keys that earlier tests left down are forgotten, as when the focus
    // leaves the program.
    QEvent away(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &away);

    QWidget window;
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("Un"), QStringLiteral("Deux")});
    int accepted = 0;
    const auto openBox = [&window, &accepted] {
        QDialog box(&window);
        box.setWindowModality(Qt::ApplicationModal);
        auto* ok = new QPushButton(QStringLiteral("Ok"), &box);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        if (box.exec() == QDialog::Accepted)
            ++accepted;
    };
    QObject::connect(list, &QComboBox::activated, &window, openBox);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    using Repeats = testsupport::HeldKeyOverModal::Repeats;
    testsupport::HeldKeyOverModal user(Qt::Key_Return, {Qt::Key_Return}, unmarked ? Repeats::Unmarked : Repeats::Marked);
    if (fromTheList) {
        list->setFocus();
        list->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(list->view()->window()));
        testsupport::platformClick(Qt::Key_Down);
        testsupport::nextMoment();
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
        QCOMPARE(list->currentIndex(), 1);
    } else {
        QTimer::singleShot(0, &window, openBox);
        QVERIFY(testsupport::waitUntil([&user] { return user.driven; }));
    }
    QVERIFY(user.driven);
    QVERIFY(user.hadTheKeyboard);
    QVERIFY2(user.openAfterHold, qPrintable(user.heldKeyEvents.join(u',')));
    QCOMPARE(user.heldKeyEvents, QStringList());
    QVERIFY(user.answered);
    QCOMPARE(accepted, 1);
}

// One rule for every key: a fresh press acts where it lands; its repeats,
// marked or not, and its release act only in the window its press reached:
// not in a box opened since (by the press or by its own repeats), not in the
// list's box after a choice in a drop-down list, not in the same box shown
// again, not in the window that gets the focus when the press's window
// closes, not after the focus went to another program and came back. A box
// that closes over the press's window gives the key back to it. What the
// rule knows of a key lives 2^30 ms from its last event: a key held nearly
// that long without a repeat is released in its window, and one held longer
// with repeats keeps repeating there.
void TestPlatform::keys_actOnlyInTheWindowTheirPressReached_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("boxAt");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("log");
    const int ret = Qt::Key_Return;
    const int space = Qt::Key_Space;
    const int esc = Qt::Key_Escape;
    const int backtab = Qt::Key_Backtab;
    const int right = Qt::Key_Right;
    QTest::newRow("marked repeats act in the press's window") << ret << 0 << false << "p m m r" << "main main main";
    QTest::newRow("unmarked repeats act in the press's window") << ret << 0 << false << "p u u r" << "main main main";
    QTest::newRow("released 2^30 - 2^20 ms after its press, no repeat between")
        << ret << 0 << false << "p wait shortwait r" << "main up";
    QTest::newRow("held 3 x 2^29 ms, a repeat each 2^29 ms")
        << ret << 0 << false << "p wait m wait m wait m r" << "main main main main up";
    QTest::newRow("box opened by the press, marked repeats") << ret << 1 << false << "p m m r p r" << "main box ok";
    QTest::newRow("box opened by the press, unmarked repeats") << ret << 1 << false << "p u u r p r" << "main box ok";
    QTest::newRow("box opened by the key's own marked repeats")
        << ret << 3 << false << "p m m m m r p r" << "main main main box ok";
    QTest::newRow("box opened by the key's own unmarked repeats")
        << ret << 3 << false << "p u u u u r p r" << "main main main box ok";
    QTest::newRow("held in another program, marked repeats")
        << ret << 0 << false << "box away back m m r p r" << "box ok";
    QTest::newRow("held in another program, unmarked repeats")
        << ret << 0 << false << "box away back u u r p r" << "box ok";
    QTest::newRow("pressed here, the focus away and back") << ret << 0 << false << "p away back u m r p r"
                                                           << "main main";
    QTest::newRow("Space clicks the box's focused button") << space << 0 << false << "box p r" << "box ok";
    QTest::newRow("Space ticks and unticks the box's check box")
        << space << 0 << false << "box tick p r p r" << "box tick tick closed";
    QTest::newRow("choice in a drop-down list, marked repeats")
        << ret << 0 << false << "box list d p m m r p r" << "box ok";
    QTest::newRow("choice in a drop-down list, unmarked repeats")
        << ret << 0 << false << "box list d p u u r p r" << "box ok";
    QTest::newRow("the same box shown again") << ret << 0 << true << "box p m u r p r" << "box ok box ok";
    QTest::newRow("Escape: the window that gets the focus") << esc << 0 << false << "box p m u r" << "box closed";
    QTest::newRow("a box that closes gives the key back") << ret << 0 << false << "p box m u close m u r"
                                                           << "main box closed main main";
    QTest::newRow("keys built by code act where they are sent, then in a box over that window")
        << ret << 0 << false << "c box c" << "main box ok";
    // The physical key: X11 gives each key its scan code, and one key may
    // change its Qt key (Shift+Tab is pressed as Backtab); a platform
    // without scan codes gives Qt keys alone.
    QTest::newRow("a release and another key's press at one moment")
        << ret << 0 << false << "dp box dr+p r" << "box ok";
    QTest::newRow("a release and another key's press at one moment, without scan codes")
        << ret << 0 << false << "nocodes dp box dr+p r" << "box ok";
    QTest::newRow("Shift+Tab pressed as Backtab, released as Tab")
        << backtab << 0 << false << "p u r" << "main up main up";
    QTest::newRow("Shift+Tab pressed as Backtab, released as Tab, without scan codes")
        << backtab << 0 << false << "nocodes p u r" << "main up main up";
    QTest::newRow("a press of Qt's own clock after the platform's")
        << ret << 0 << false << "nocodes p r q" << "main main";
    // A menu bar and the menus it opens are one window: an open menu hands
    // Left and Right to the bar, or to the menu that opened it.
    QTest::newRow("Right and Left between the menus, opened by a click")
        << right << 0 << false << "menu p r left" << "Un Deux Un open Un";
    QTest::newRow("Right and Left between the menus, opened by Alt then Down")
        << right << 0 << false << "alt d p r left" << "Un Deux Un open Un";
    QTest::newRow("Right opens a sub-menu, Left closes it, Left again moves back")
        << right << 0 << false << "alt d p r p r left left" << "Un Deux Sous Un open Un";
    QTest::newRow("Right held moves on through the menus")
        << right << 0 << false << "menu p m u m r" << "Un Deux Sous Trois Un open Un";
    QTest::newRow("Return held on a menu item never answers the box it opens")
        << ret << 0 << false << "menu d p m u r p r" << "Un box ok";
}

void TestPlatform::keys_actOnlyInTheWindowTheirPressReached()
{
    QFETCH(int, key);
    QFETCH(int, boxAt);
    QFETCH(bool, reopen);
    QFETCH(QString, steps);
    QFETCH(QString, log);
    platform::startKeyTracking();
    KeyStage stage(Qt::Key(key), boxAt, reopen, log.split(u' ').contains(QLatin1String("up")));
    stage.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&stage.main));
    stage.field->setFocus();

    testsupport::UserSteps user;
    playKeySteps(user, stage, steps.split(u' '));
    QVERIFY(testsupport::waitUntil([&] { return (user.done() || user.stuckAt >= 0) && stage.depth == 0; }));
    QVERIFY2(user.stuckAt < 0, qPrintable(stage.log.join(u' ')));
    QCOMPARE(stage.log.join(u' '), log);
    if (!steps.contains(QLatin1String("list")))
        QCOMPARE(stage.list->currentIndex(), 0);
    else
        QCOMPARE(stage.list->currentIndex(), 1);
}

// The first press of a key the filter has no record of is fresh, whatever
// its moment: X11's moments wrap at 2^32 ms and stand past 2^31 for half of
// every 49.7 days of a machine's uptime. Its release and a second press act
// too. A key pressed again 2^31 + 1000 ms later, by the moments and by the
// program's clock, acts again: modulo 2^32 its moment is the older one, but
// the record of the first press has aged out.
void TestPlatform::keys_firstPressOfAKeyIsFreshAtAnyMoment_data()
{
    QTest::addColumn<quint64>("momentsFrom"); // 0: the helpers' own, from 2^40
    QTest::addColumn<QString>("steps");
    const quint64 half = quint64(1) << 31;
    const quint64 wrap = quint64(1) << 32;
    QTest::newRow("1") << quint64(1) << "p r p r";
    QTest::newRow("2^31 - 1") << half - 1 << "p r p r";
    QTest::newRow("2^31") << half << "p r p r";
    QTest::newRow("2^31 + 1") << half + 1 << "p r p r";
    QTest::newRow("2^32 - 1, released after the wrap") << wrap - 1 << "p r p r";
    QTest::newRow("after the wrap") << wrap - 1 << "d p r p r";
    QTest::newRow("Qt's own clock") << quint64(0) << "q q";
    QTest::newRow("the helpers' 2^40 clock") << quint64(0) << "p r p r";
    QTest::newRow("pressed again 2^31 + 1000 ms later") << quint64(1000) << "p r later p r";
    QTest::newRow("pressed again 2^31 + 1000 ms later, from past 2^31") << half + 1000 << "p r later p r";
    QTest::newRow("pressed again 2^31 + 1000 ms later, the helpers' 2^40 clock") << quint64(0) << "p r later p r";
}

void TestPlatform::keys_firstPressOfAKeyIsFreshAtAnyMoment()
{
    QFETCH(quint64, momentsFrom);
    QFETCH(QString, steps);
    platform::startKeyTracking();
    KeyStage stage(Qt::Key_Return, 0, false, true);
    stage.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&stage.main));
    stage.field->setFocus();

    platform::forgetKeyRecords();
    std::optional<testsupport::MomentsFrom> clock;
    if (momentsFrom != 0)
        clock.emplace(momentsFrom);
    testsupport::UserSteps user;
    playKeySteps(user, stage, steps.split(u' '));
    QVERIFY(testsupport::waitUntil([&] { return (user.done() || user.stuckAt >= 0) && stage.depth == 0; }));
    QVERIFY2(user.stuckAt < 0, qPrintable(stage.log.join(u' ')));
    QCOMPARE(stage.log.join(u' '), QStringLiteral("main up main up"));
}

// One physical key whose Qt key changes while it is held, on a French
// layout: the key of 1, pressed with Shift, types "1" in the field; Shift
// goes up, and its repeats go on typing there, now as "&". Its release is
// the key's own.
void TestPlatform::keys_oneKeyWhoseQtKeyChangesWhileHeldRepeatsWhereItWasPressed()
{
    platform::startKeyTracking();
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    platform::forgetKeyRecords();

    const testsupport::LaidOutKey one { Qt::Key_1, Qt::Key_1, QStringLiteral("1") };
    const testsupport::LaidOutKey ampersand { Qt::Key_1, Qt::Key_Ampersand, QStringLiteral("&") };
    testsupport::platformKey(QEvent::KeyPress, Qt::Key_Shift);
    testsupport::platformKey(QEvent::KeyPress, one, Qt::ShiftModifier);
    testsupport::platformRepeats(one, 1, Qt::ShiftModifier);
    testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    testsupport::platformRepeats(ampersand, 2);
    testsupport::platformKey(QEvent::KeyRelease, ampersand, Qt::NoModifier);
    QCOMPARE(field->text(), QStringLiteral("11&&"));
}

namespace {

// A control that opens a box at a press of its key, and leaves the key to
// its parent once the box is answered.
class BoxAtKey : public QWidget
{
public:
    BoxAtKey(Qt::Key key, std::function<void()> openBox, QWidget* parent)
        : QWidget(parent)
        , m_key(key)
        , m_openBox(std::move(openBox))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == m_key)
            m_openBox();
        event->ignore();
    }

private:
    Qt::Key m_key;
    std::function<void()> m_openBox;
};

} // namespace

// A press whose handler runs a box's event loop, answered there by a second
// press of the same key: once the box is closed, Qt delivers the first press
// again, to the list's window and the dialog's after its shortcut override
// (a drop-down list makes its choice at Return's override), or to the
// parent of a control that leaves it. That old press never acts: the
// dialog's default button stays up and Space is not held. The moments may
// wrap at 2^32 between the two presses, as X11's do; each row starts with no
// record of any key, so the first press of each key is the row's own.
void TestPlatform::keys_anOldPressDeliveredAgainNeverActs_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("fromTheList"); // else a control that leaves the key to the dialog
    QTest::addColumn<quint64>("momentsFrom"); // 0: the helpers' own
    const int ret = Qt::Key_Return;
    const int space = Qt::Key_Space;
    const quint64 wrap = quint64(1) << 32;
    QTest::newRow("Return, a choice in a drop-down list") << ret << true << quint64(0);
    QTest::newRow("Return, a control that leaves it to the dialog") << ret << false << quint64(0);
    QTest::newRow("Space, a control that leaves it to the dialog") << space << false << quint64(0);
    QTest::newRow("Return, a control, moments on both sides of 2^32") << ret << false << wrap - 1;
    QTest::newRow("Space, a control, moments on both sides of 2^32") << space << false << wrap - 1;
    QTest::newRow("Return, a control, the key's first press just past 2^31") << ret << false << (wrap / 2 + 1);
    QTest::newRow("Return, a drop-down list, the key's first press just past 2^31") << ret << true << (wrap / 2 + 1);
}

void TestPlatform::keys_anOldPressDeliveredAgainNeverActs()
{
    QFETCH(int, key);
    QFETCH(bool, fromTheList);
    QFETCH(quint64, momentsFrom);
    platform::startKeyTracking();
    QDialog dialog;
    auto* ok = new QPushButton(QStringLiteral("Ok"), &dialog);
    ok->setDefault(true);
    int okClicks = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&okClicks] { ++okClicks; });
    int answered = 0;
    const auto openBox = [&dialog, &answered] {
        QDialog box(&dialog);
        box.setWindowModality(Qt::ApplicationModal);
        auto* yes = new QPushButton(QStringLiteral("Oui"), &box);
        yes->setDefault(true);
        QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
        yes->setFocus();
        if (box.exec() == QDialog::Accepted)
            ++answered;
    };
    auto* list = new QComboBox(&dialog);
    list->addItems({QStringLiteral("Un"), QStringLiteral("Deux")});
    QObject::connect(list, &QComboBox::activated, &dialog, openBox);
    auto* control = new BoxAtKey(Qt::Key(key), openBox, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(control);
    layout->addWidget(ok);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    platform::forgetKeyRecords();
    std::optional<testsupport::MomentsFrom> clock;
    if (momentsFrom != 0)
        clock.emplace(momentsFrom);
    // The key goes up inside the box, and is pressed and released afresh.
    testsupport::HeldKeyOverModal user(Qt::Key(key), {Qt::Key(key)}, testsupport::HeldKeyOverModal::Repeats::Marked, 0);
    if (fromTheList) {
        list->setFocus();
        list->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(list->view()->window()));
        // As on X11, where the open list never takes the focus: the keys
        // reach the dialog's window, which hands them to the list.
        dialog.activateWindow();
        QVERIFY(testsupport::waitUntil([&dialog] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
        QVERIFY(list->view()->isVisible());
        testsupport::platformClick(Qt::Key_Down);
        testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
        QCOMPARE(list->currentIndex(), 1);
    } else {
        control->setFocus();
        testsupport::platformKey(QEvent::KeyPress, Qt::Key(key));
    }
    QVERIFY(user.driven);
    QVERIFY(user.answered);
    QCOMPARE(answered, 1);
    QCOMPARE(okClicks, 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(!platform::keys().isHeld(platform::HeldKey::Space));
}

// The folder dialog's "look in" list, a folder chosen by Return held a
// moment: the list takes the press, and its repeats never choose the dialog's
// folder.
void TestPlatform::keys_folderDialogStaysOpenUnderReturnHeldAfterALookInChoice_data()
{
    QTest::addColumn<bool>("unmarked");
    QTest::newRow("marked repeats") << false;
    QTest::newRow("unmarked repeats") << true;
}

void TestPlatform::keys_folderDialogStaysOpenUnderReturnHeldAfterALookInChoice()
{
    QFETCH(bool, unmarked);
    platform::startKeyTracking();
    platform::setDialogs(nullptr);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sous")));
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    int stage = 0;
    bool openAfterHold = false;
    QPointer<QComboBox> lookIn;
    QTimer driver;
    driver.setInterval(1);
    QObject::connect(&driver, &QTimer::timeout, &window, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (stage == 0 && QGuiApplication::focusWindow() == dialog->windowHandle()) {
            lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
            if (lookIn == nullptr)
                return;
            lookIn->setFocus();
            lookIn->showPopup();
            stage = 1;
        } else if (stage == 1 && lookIn && lookIn->view()->isVisible()) {
            // Down to the folder above, chosen by Return, then held.
            testsupport::platformClick(Qt::Key_Down);
            testsupport::platformKey(QEvent::KeyPress, Qt::Key_Return);
            stage = 2;
        } else if (stage == 2 && QGuiApplication::focusWindow() == dialog->windowHandle()) {
            if (unmarked)
                testsupport::unmarkedRepeats(Qt::Key_Return, 3);
            else
                testsupport::platformRepeats(Qt::Key_Return, 3);
            testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Return);
            openAfterHold = dialog->isVisible();
            stage = 3;
            driver.stop();
            dialog->reject();
        }
    });
    driver.start();
    // A stage that never comes (the dialog never gets the focus, it has no
    // "look in" list) ends the dialog after the bound of every wait, and the
    // stage it was stuck at is recorded.
    int stuckAt = -1;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &window, [&stage, &stuckAt, &driver] {
        driver.stop();
        stuckAt = stage;
        testsupport::closeOpenPopups();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    guard.start(testsupport::kWaitBoundMs);
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::SelectFolder;
    request.startFolder = QDir(dir.path()).filePath(QStringLiteral("sous"));
    const std::optional<QString> chosen = platform::dialogs().fileDialog(request, &window);
    guard.stop();
    QCOMPARE(stuckAt, -1);
    QCOMPARE(stage, 3);
    QVERIFY(openAfterHold);
    QVERIFY(!chosen.has_value());
}

void TestPlatform::launcher_opensOnlyWebAndMailAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << "https://www.example.org/jeux" << true;
    QTest::newRow("http") << "http://www.example.org/" << true;
    QTest::newRow("mailto") << "mailto:auteurs@example.org?subject=Linux" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "https://" << false;
}

void TestPlatform::launcher_opensOnlyWebAndMailAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, openable);
    QCOMPARE(platform::isOpenableUrl(QUrl(url)), openable);
}

void TestPlatform::launcher_startsOnlyExecutableFilesWithoutShell()
{
    // Never through a shell: a command line is not a program.
    QVERIFY(!platform::launcher().startProgram(QStringLiteral("/bin/true; touch /tmp/x"), {}));
    QTemporaryDir dir;
    QVERIFY(!platform::launcher().startProgram(dir.path(), {}));
    QVERIFY(!platform::launcher().openFolder(dir.filePath(QStringLiteral("absent"))));
}

namespace {

// A one-shot HTTP server on 127.0.0.1 that answers with answer (or never
// answers when it is empty).
class LocalServer : public QTcpServer
{
public:
    explicit LocalServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n") && !m_answer.isEmpty()) {
                        socket->write(m_answer);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    QByteArray request() const { return m_request; }

private:
    QByteArray m_answer;
    QByteArray m_request;
};

QByteArray httpAnswer(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

void TestPlatform::http_getReadsAnswerFromLocalServer()
{
    LocalServer server(httpAnswer("200 OK", "2.7.5\r\nNouvelle version"));
    QVERIFY(server.isListening());
    std::optional<platform::HttpReply> reply;
    QObject context;
    platform::http().get(server.url("/versions/v.txt"), 5000, &context,
                         [&](const platform::HttpReply& r) { reply = r; });
    QTRY_VERIFY(reply.has_value());
    QVERIFY(reply->ok);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->body, QByteArray("2.7.5\r\nNouvelle version"));
    QCOMPARE(reply->url, server.url("/versions/v.txt"));
    QVERIFY(server.request().startsWith("GET /versions/v.txt HTTP/1.1"));

    LocalServer missing(httpAnswer("404 Not Found", "absent"));
    reply.reset();
    platform::http().get(missing.url("/v.txt"), 5000, &context, [&](const platform::HttpReply& r) { reply = r; });
    QTRY_VERIFY(reply.has_value());
    QVERIFY(!reply->ok);
    QCOMPARE(reply->status, 404);
    QVERIFY(!reply->errorText.isEmpty());
}

void TestPlatform::http_silentServerTimesOut()
{
    LocalServer server{QByteArray()};
    std::optional<platform::HttpReply> reply;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    platform::http().get(server.url("/v.txt"), 300, &context, [&](const platform::HttpReply& r) { reply = r; });
    QTRY_VERIFY_WITH_TIMEOUT(reply.has_value(), 10000);
    QVERIFY(!reply->ok);
    QVERIFY(reply->errorCode != 0);
    QVERIFY(reply->body.isEmpty());
}

void TestPlatform::http_refusesPlainHttpOffLoopback()
{
    QVERIFY(platform::isFetchableUrl(QUrl("https://www.example.org/v.txt")));
    QVERIFY(platform::isFetchableUrl(QUrl("http://127.0.0.1:8080/v.txt")));
    QVERIFY(platform::isFetchableUrl(QUrl("http://localhost/v.txt")));
    QVERIFY(!platform::isFetchableUrl(QUrl("http://www.example.org/v.txt")));
    QVERIFY(!platform::isFetchableUrl(QUrl("ftp://127.0.0.1/v.txt")));
    QVERIFY(!platform::isFetchableUrl(QUrl("file:///etc/passwd")));

    std::optional<platform::HttpReply> reply;
    QObject context;
    platform::http().get(QUrl("http://www.example.org/v.txt"), 5000, &context,
                         [&](const platform::HttpReply& r) { reply = r; });
    QTRY_VERIFY(reply.has_value());
    QVERIFY(!reply->ok);
    QVERIFY(reply->errorText.contains(QStringLiteral("refused")));
}

void TestPlatform::http_oversizedAnswerIsRefused()
{
    LocalServer server(httpAnswer("200 OK", QByteArray(platform::timings::kHttpMaxBodyBytes * 4, 'x')));
    std::optional<platform::HttpReply> reply;
    QObject context;
    platform::http().get(server.url("/v.txt"), 5000, &context, [&](const platform::HttpReply& r) { reply = r; });
    QTRY_VERIFY(reply.has_value());
    QVERIFY(!reply->ok);
    QVERIFY(reply->body.isEmpty());
}

// Qt's own texts (file dialogs, standard buttons) follow the programs' French.
void TestPlatform::qtTranslations_standardTextsSpeakFrench()
{
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QVERIFY(platform::installQtTranslations(*QCoreApplication::instance()));
    auto* traduction = QCoreApplication::instance()->findChild<QTranslator*>();
    QVERIFY(traduction != nullptr);
    const QString annuler = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString regarder = QCoreApplication::translate("QFileDialog", "Look in:");
    QCoreApplication::removeTranslator(traduction);
    traduction->deleteLater();
    QCOMPARE(annuler, QStringLiteral("Annuler"));
    QVERIFY2(regarder != QStringLiteral("Look in:"), qPrintable(regarder));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
