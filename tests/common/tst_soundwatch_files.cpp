// The sound server's watch asks no file system. The game holds files open
// (its preferences folder, its shipped sounds, the sounds of the card game
// in play); one held on a FUSE or network file system whose server stalls
// changes nothing of a sound card's turn: the watch finds a connection to
// the sound server made while that file system does not answer, and the
// turn ends at its sound's end, or once the server has hung for the hang
// bound, as it does without that file system. A look that waits on it (as
// the play is asked on the main thread, or on the turn's thread) fails the
// row once the file system goes on by itself, at the tests' bound of a wait.

#include "RecordingMedia.h"
#include "SharedTools.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "StuckFileSystem.h"
#include "TestSupport.h"
#include "platform/SoundServerWatch.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

// The sound card's sound: a WAV of this length.
constexpr qint64 kClipMs = 1500;

// The looks at the sound server that a row makes, on whatever thread, each
// timed: one that waits on the stopped file system lasts until it goes on.
class Looks
{
public:
    template <class Look>
    auto operator()(Look look)
    {
        const auto from = std::chrono::steady_clock::now();
        const auto seen = look();
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
        qint64 longest = m_longestMs;
        while (ms > longest && !m_longestMs.compare_exchange_weak(longest, ms)) {
        }
        return seen;
    }

    // Why a row fails whose file system went on by itself.
    QByteArray waited() const
    {
        return "a look at the sound server, or the watch's search, waited on the stopped file system until it went "
               "on by itself (the longest look took "
            + QByteArray::number(m_longestMs.load()) + " ms)";
    }

private:
    std::atomic<qint64> m_longestMs{0};
};

// Runs a turn's wait on a thread of its own, as the game's flip worker
// waits on a play, handling events until it returns: the stopped file
// system goes on by itself at the tests' bound of a wait, and so a look
// that waits on it returns then. False when it has not returned within
// twice that bound, the wait then told to give up (givenUp).
bool runTurn(const std::function<void(const std::atomic<bool>& givenUp)>& wait)
{
    std::atomic<bool> givenUp{false};
    std::atomic<bool> returned{false};
    std::thread thread([&] {
        wait(givenUp);
        returned = true;
    });
    const bool inTime = testsupport::waitUntil([&] { return returned.load(); }, 2 * testsupport::kWaitBoundMs);
    givenUp = true;
    thread.join();
    return inTime;
}

} // namespace

class TestSoundWatchFiles : public QObject
{
    Q_OBJECT
private slots:
    void turn_endsAsWithoutAFileSystemThatStopsAnswering_data();
    void turn_endsAsWithoutAFileSystemThatStopsAnswering();
};

// The process holds a file (a sound of the card game) or a folder (the
// preferences folder) open on a file system that stops answering; then it
// connects to the sound server, and a sound card's play (a WAV, begun at
// once) is waited on as a turn waits, looked at every 10 ms of the clock.
void TestSoundWatchFiles::turn_endsAsWithoutAFileSystemThatStopsAnswering_data()
{
    using platform::timings::kSoundEndMarginMs;
    using platform::timings::kSoundHangBoundMs;
    QTest::addColumn<bool>("folder");      // held open: a folder, else a file
    QTest::addColumn<qint64>("stopsAtMs"); // the sound server stops then, into the play; -1: never
    QTest::addColumn<qint64>("endsAtMs");  // the turn ends then, from the play's begin
    QTest::newRow("a file held open, the play to its end") << false << qint64(-1) << kClipMs + kSoundEndMarginMs;
    QTest::newRow("a folder held open, the play to its end") << true << qint64(-1) << kClipMs + kSoundEndMarginMs;
    QTest::newRow("a file held open, the sound server stopped 1 s into the play")
        << false << qint64(1000) << qint64(1000 + kSoundHangBoundMs);
}

void TestSoundWatchFiles::turn_endsAsWithoutAFileSystemThatStopsAnswering()
{
    QFETCH(bool, folder);
    QFETCH(qint64, stopsAtMs);
    QFETCH(qint64, endsAtMs);
    // Where FUSE is root's alone (its device closed to others), a normal
    // user cannot mount one at all, whatever is installed.
    if (::geteuid() != 0 && ::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("only root can mount a file system through FUSE on this machine");
    platform::ScopedSpeed speed(0.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bravo.wav"));
    QVERIFY(testsupport::writeWav(path, int(kClipMs)));
    QVERIFY(!platform::lookAtSoundServer().watched);
    // Made before anything is held: its processes, forked, hold nothing of
    // the stopped file system when they end.
    testsupport::ServerStandIn server(testsupport::ServerStandIn::Mode::Resting);
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    testsupport::StuckFileSystem files;
    BDX_REQUIRE_NOTHING_MISSING(files.error());
    QVERIFY(files.holdOpen(folder ? QStringLiteral("Brindlex") : QStringLiteral("Alpha.wav"), folder));
    QVERIFY(files.stop());

    QVERIFY(server.connect() >= 0);
    Looks looks;
    std::atomic<bool> watched{false};
    QVERIFY(runTurn([&](const std::atomic<bool>& givenUp) {
        const QDeadlineTimer bound(testsupport::kWaitBoundMs);
        while (!(watched = looks([] { return platform::lookAtSoundServer().watched; })) && !givenUp
               && !bound.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }));
    QVERIFY2(!files.wentOnAlone(), looks.waited().constData());
    QVERIFY2(watched, "the watch did not find the connection to the sound server made while the file system was stopped");

    testsupport::RecordingMedia media;
    const platform::SoundRef clip = platform::sounds().open(path);
    QVERIFY(clip);
    // Asked here on the main thread, which looks at the sound server as a
    // play is asked, in the game too.
    looks([&] {
        clip->play();
        return true;
    });
    QVERIFY2(!files.wentOnAlone(), looks.waited().constData());
    const qint64 begun = platform::msNow();
    const auto waitUntilMs = [&](qint64 untilMs) {
        return runTurn([&](const std::atomic<bool>& givenUp) {
            while (platform::msNow() - begun < untilMs && looks([&] { return clip->isPlaying(); }) && !givenUp)
                platform::advanceMs(platform::timings::kPollStepMs);
        });
    };
    if (stopsAtMs >= 0) {
        QVERIFY(waitUntilMs(stopsAtMs));
        QVERIFY2(!files.wentOnAlone(), looks.waited().constData());
        QCOMPARE(platform::msNow() - begun, stopsAtMs);
        QVERIFY(server.stop());
    }
    QVERIFY(waitUntilMs(10 * endsAtMs));
    QVERIFY2(!files.wentOnAlone(), looks.waited().constData());
    QCOMPARE(platform::msNow() - begun, endsAtMs);
    clip->stop();
}

QTEST_MAIN(TestSoundWatchFiles)
#include "tst_soundwatch_files.moc"
