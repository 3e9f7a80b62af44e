// The game never waits on a card game's sound when it closes or loads
// another card game, whatever the sound files hold: a WAV cut short, as an
// interrupted copy leaves it, or one whose header claims 2 GB of data; nor on
// a sound server that takes its connection and never answers, or one that
// answers and then hangs as the game plays. The game runs
// as its own process (the program's start, App::run, in this test program
// started again with the card game to deal), playing to a sound server of the
// test's own (PulseAudio with a null sink, or a socket that never answers),
// so that its sounds are made and played as they are for a user. That
// process deals the card game whole, loads another card game or turns the
// bell's card when the row says so, then closes its main window as a user
// does (after a turn, while the card's sound is heard); it must end soon
// after, its main thread waiting on nothing meanwhile. It ends with the test.
// Nor does a turned sound card hold the next card for a sound nobody hears:
// with no sound server, one killed before the play, or one that hangs; nor
// are the sounds of turns that went on while a server hung heard together
// once it answers.

#include "app/App.h"
#include "board/BoardGeometry.h"
#include "board/PlayRules.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "MainThreadWaits.h"
#include "OwnWindowApp.h"
#include "ProgramProcess.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The game's own process: the card game to deal, and what comes before the
// close: nothing, another card game loaded ("another"), the bell's card
// turned ("turn", then the close once the file g_closeWhen exists), with a
// sound server that never answers, the bell's card turned and the close
// once the turn is over ("silent"), or, its sound effects on, the bell's
// card turned, then once the file g_closeWhen exists (the server hangs
// meanwhile) five more cards clicked, each once the one before was
// answered, then the close ("hang"). A card turned before the server hangs
// ("hang at rest") leaves nothing playing then.
const char kChildArgument[] = "--deal-then-close";
const char kHangServerArgument[] = "--hang-own-sound-server";
// A program that ends as soon as it has asked for its sounds: its
// application object goes as the media library starts.
const char kEndAsSoundsStartArgument[] = "--end-as-sounds-start";

using testsupport::processState;
// Whether a plugin of the media library is loaded in this process.
bool mediaLibraryPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/gstreamer-1.0/libgst");
}

QString g_cardGame;
QString g_then;
QString g_closeWhen;

using testsupport::kCloseBoundMs;
using testsupport::kCloseWaitBoundMs;

using testsupport::tell;

// Tells, once the application object has gone, whether the media library
// had started then, and whether it does within 3 s (its start here takes 1
// to 2 s; a start slower still only hides the fault from the row).
void tellStartAtTheEnd()
{
    const bool atTheEnd = platform::soundsStarted();
    QElapsedTimer since;
    since.start();
    while (!platform::soundsStarted() && since.elapsed() < 3000)
        QThread::msleep(10);
    tell(QByteArray("started at the end ") + (atTheEnd ? "yes" : "no") + ", later "
         + (platform::soundsStarted() ? "yes" : "no"));
}

// The child's steps, each once the window is at rest after the step before:
// deal the card game, deal the default one again or turn the bell's card
// when asked, close the main window. The about window that a first start
// shows is closed first; a sound server that answers has answered first.
void childSteps()
{
    if (g_cardGame.isEmpty())
        return;
    // Its main thread's waits, from the start on.
    auto* waits = new testsupport::MainThreadWaits;
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QElapsedTimer sinceTurn;
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waits, sinceTurn, step = 0, clicks = 0, classic = QFileInfo(),
                      reference = QString()]() mutable {
        // The about window of a first start is closed as a user does.
        if (testsupport::closeFirstStartAbout())
            return;
        brindlex::WinMain* w = testsupport::programMainWindow();
        if (w == nullptr || !w->isVisible() || !w->InitDistrib || !testsupport::auRepos(*w))
            return;
        const bool silent = g_then == QLatin1String("silent");
        const bool hang = g_then.startsWith(QLatin1String("hang"));
        if (!silent && !platform::soundsStarted())
            return;
        brindlex::App* a = brindlex::app();
        const auto deal = [a](const QFileInfo& folder, const QString& name) {
            a->DossJeuCourant = folder;
            a->PathJeuCourant = name;
            a->_OptSmNbC_Action(3);
        };
        switch (step++) {
        case 0:
            classic = a->DossJeuCourant;
            reference = a->PathJeuCourant;
            if (hang) {
                // Its effects on; the clock's ticking, which plays on,
                // only where something plays as the server hangs.
                w->SonOn = true;
                w->TicTacOn = g_then == QLatin1String("hang");
            }
            deal(QFileInfo(g_cardGame), QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_cardGame).fileName());
            return;
        case 1:
            tell("dealt");
            if (g_then == QLatin1String("another")) {
                deal(classic, reference);
                return;
            }
            if (g_then == QLatin1String("turn") || silent || hang) {
                for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                    if (!w->NomCarte[cell % 8][cell / 8].startsWith(QLatin1String("Cloche-1")))
                        continue;
                    const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
                    QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
                    sinceTurn.start();
                    tell("turned");
                    return;
                }
                tell("no bell");
            }
            break;
        default:
            if (hang) {
                // Once the server hangs, five face-down cards clicked, each
                // once the game is at rest again.
                if (!QFileInfo::exists(g_closeWhen) || clicks < 5) {
                    --step;
                    if (!QFileInfo::exists(g_closeWhen))
                        return;
                    for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                        if (w->Jeu.caseVide(cell % 8, cell / 8) || w->Jeu.recto(cell % 8, cell / 8))
                            continue;
                        const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
                        QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
                        tell("clicked " + QByteArray::number(++clicks));
                        return;
                    }
                    tell("no card to click");
                    ++step;
                }
                break;
            }
            // Closed once the test has heard the bell, or at the latest a
            // while after the turn.
            if (g_then == QLatin1String("turn") && !QFileInfo::exists(g_closeWhen)
                && sinceTurn.elapsed() < 6 * testsupport::kWaitBoundMs) {
                --step;
                return;
            }
            tell(g_then == QLatin1String("turn") ? "heard" : silent ? "turn over" : "another dealt");
            break;
        }
        timer->stop();
        testsupport::closeTellingWaits(*w, *waits);
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(childSteps)

namespace {

// The game's own process for the turn after a sound card: the card game to
// deal, a file that lets the turns go (at once without one; up to the turn
// it names, once it names one), how many turns, and the sound cards turned
// at the turns in turn ("Cloche-1" unless told, names separated by ",").
// Its sound effects and ticking off, it deals the card game, its start's
// deal and its own passing at once (speed 0); then, at the program's own
// speed, as the control, turns a card without a sound and clicks another
// 0.3 s later; then at each turn turns the next sound card, and clicks a
// third card 0.3 s later (the same card each turn, once at rest). It tells
// when each second card showed whole in the window's pixels, in
// milliseconds after its click ("control N", "N shown" at each turn), and
// the moments of that click and that showing on the system's monotonic
// clock, the same in every process ("clicked at", "seen at"); and the
// moment each sound card's face showed ("face N seen at"). It closes once
// at rest.
const char kNextCardArgument[] = "--next-card-after-a-sound";
QString g_nextCardGame;
QString g_turnWhen;
int g_turns = 1;
QStringList g_soundCards{QStringLiteral("Cloche-1")};

// Now on the system's monotonic clock, in milliseconds.
qint64 monotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

// Whether the file gate lets the turn go: it exists, and names no turn or
// that one or a later one.
bool turnLetGo(const QString& gate, int turn)
{
    if (gate.isEmpty())
        return true;
    QFile file(gate);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray upTo = file.readAll().trimmed();
    return upTo.isEmpty() || upTo.toInt() >= turn;
}

// Whether the face of the card of the cell shows whole in the window.
bool faceShown(brindlex::WinMain& w, int cell)
{
    const int colonne = cell % 8;
    const int rangee = cell / 8;
    // Looked at once the flip has turned the card face up, and compared by
    // rows: the check runs every 10 ms on the game's main thread, which it
    // must not hold.
    if (!w.Jeu.recto(colonne, rangee))
        return false;
    const QImage face = w.CarteRecto[colonne][rangee].convertToFormat(QImage::Format_ARGB32);
    const QImage shown = w.CanvPlat()
                             ->grab(brindlex::geometrie::rectCase(colonne, rangee, w.Px, w.Py))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (face.isNull() || shown.size() != face.size())
        return false;
    for (int y = 0; y < face.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(face.constScanLine(y));
        const auto* seen = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < face.width(); ++x) {
            if (qAlpha(want[x]) == 255 && ((want[x] ^ seen[x]) & 0xffffff) != 0)
                return false;
        }
    }
    return true;
}

void nextCardSteps()
{
    if (g_nextCardGame.isEmpty())
        return;
    platform::setSpeed(0.0);
    auto* waits = new testsupport::MainThreadWaits;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waits, step = 0, turns = 0, sounds = QList<int>(), cards = QList<int>(),
                      faceTold = false, clock = QElapsedTimer()]() mutable {
        if (testsupport::closeFirstStartAbout())
            return;
        brindlex::WinMain* w = testsupport::programMainWindow();
        if (w == nullptr || !w->isVisible() || !w->InitDistrib)
            return;
        const auto click = [w](int cell) {
            const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
            QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
        };
        // Each second card, watched from its click until it shows.
        const auto told = [&clock](const QByteArray& what) {
            tell(what + ' ' + QByteArray::number(clock.elapsed()) + " ms after its click, clicked at "
                 + QByteArray::number(clock.msecsSinceReference()) + ", seen at "
                 + QByteArray::number(monotonicMs()));
        };
        // The face of the turn's sound card, once it shows.
        if ((step == 5 || step == 6) && !faceTold && faceShown(*w, sounds[turns % sounds.size()])) {
            faceTold = true;
            tell("face " + QByteArray::number(turns + 1) + " seen at " + QByteArray::number(monotonicMs()));
        }
        switch (step) {
        case 0: {
            if (!testsupport::auRepos(*w) || !platform::soundsStarted())
                return;
            w->SonOn = false;
            w->TicTacOn = false;
            brindlex::App* a = brindlex::app();
            a->DossJeuCourant = QFileInfo(g_nextCardGame);
            a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_nextCardGame).fileName();
            a->_OptSmNbC_Action(3);
            ++step;
            return;
        }
        case 1: {
            if (!testsupport::auRepos(*w))
                return;
            // The sound cards, and three cards without a sound of three
            // other pairs.
            QStringList pairs;
            for (const QString& name : std::as_const(g_soundCards)) {
                for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                    const QString& nom = w->NomCarte[cell % 8][cell / 8];
                    const bool named = nom == name || nom.startsWith(name + QLatin1Char('.'));
                    if (named && w->CarteSonore[cell % 8][cell / 8]) {
                        sounds << cell;
                        pairs << brindlex::partiesPaire(nom).nom;
                    }
                }
            }
            for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                const QString& nom = w->NomCarte[cell % 8][cell / 8];
                const QString pair = brindlex::partiesPaire(nom).nom;
                if (nom.isEmpty() || w->CarteSonore[cell % 8][cell / 8] || pairs.contains(pair) || cards.size() == 3)
                    continue;
                pairs << pair;
                cards << cell;
            }
            if (sounds.size() != g_soundCards.size() || cards.size() < 3) {
                tell("no cards");
                break;
            }
            tell("dealt");
            platform::setSpeed(1.0);
            click(cards[0]);
            clock.start();
            ++step;
            return;
        }
        case 2:
        case 5:
            if (clock.elapsed() < 300)
                return;
            click(cards[step == 2 ? 1 : 2]);
            clock.start();
            ++step;
            return;
        case 3:
        case 6:
            if (!faceShown(*w, cards[step == 3 ? 1 : 2]) && clock.elapsed() < 6 * testsupport::kWaitBoundMs)
                return;
            told(step == 3 ? "control" : QByteArray::number(turns + 1) + " shown");
            step = step == 6 && ++turns < g_turns ? 4 : step + 1;
            return;
        case 4:
            if (!testsupport::auRepos(*w) || !turnLetGo(g_turnWhen, turns + 1))
                return;
            click(sounds[turns % sounds.size()]);
            clock.start();
            faceTold = false;
            tell("turned " + QByteArray::number(turns + 1) + " at " + QByteArray::number(clock.msecsSinceReference()));
            ++step;
            return;
        default:
            if (!testsupport::auRepos(*w))
                return;
            break;
        }
        timer->stop();
        testsupport::closeTellingWaits(*w, *waits);
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(nextCardSteps)

namespace {

// A sound card's turn (soundCard_nextCardWaitsOnlyForASoundHeard()) where
// the sound server hangs: the play waits the hang bound (0.5 s) on it, and
// the card's two short pauses (0.16 s each) pass. The next card showed 0.88
// to 0.91 s after its click at the first turn, 0.37 to 0.47 s at the turns
// after it (the hang shown long since), a card without a sound 0.18 to
// 0.20 s after its click, on a quiet machine (load 1 to 10); beside a busy
// loop a core (load 13 to 36), 0.89 to 1.20 s at the first turn, 0.37 to
// 1.19 s after it, once 1.89 s; with others' builds beside (load 35 to 45),
// once 1.56 s. A hang bound of 2 s shows it 2.46 to 2.55 s after its click.
constexpr qint64 kHungAddedMs = 1300;
// The bell's turn, the bell heard 2.5 s when the server hangs, ends the hang
// bound after (its play counted as ended) and the second short pause: the
// next card, which then shows as a card without a sound does (the control),
// showed 0.85 to 0.87 s after the hang quiet, 0.87 to 1.13 s beside the busy
// loops, 1.32 s with others' builds beside (the control 0.26 s); 8.1 s
// where a play once begun waited for its length whatever the server did.
constexpr qint64 kTurnEndsAfterHangMs = 1500;
constexpr qint64 kHeardBeforeHangMs = 2500;
// A server stopped before the bell's card turns goes on 0.54 s after the
// click: the bell's play, asked once its face shows and a short pause
// (0.16 s) has passed, 0.35 s after the click or later, waits on the stopped
// server 0.2 s at most (less on a busy machine, whose flip is slower), well
// within the hang bound, so that the test's own delay in letting it go on
// counts for little.
constexpr qint64 kStalledAfterClickMs = 540;

} // namespace

class TestSoundsClosing : public QObject
{
    Q_OBJECT

private:
    std::optional<testsupport::SoundServer> m_server;
    QTemporaryDir m_racine;
    int m_games = 0;

    // A copy of the build's "Classic" whose bell is bell, named name.
    QString cardGame(const QString& name, const QByteArray& bell)
    {
        const QString folder = m_racine.filePath(name);
        if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"),
                                        folder))
            return QString();
        QFile file(folder + QStringLiteral("/Cartes/Cloche-1.wav"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bell) != bell.size())
            return QString();
        return folder;
    }

    // A copy of the build's "Classic" whose cards named in tones (a pair's
    // name, "-" and its suffix) are each a loud tone of ms, of the frequency
    // beside it, in the format of extension, named name.
    QString cardGameOfTones(const QString& name, const QString& extension, int ms,
                            const std::vector<std::pair<QString, int>>& tones)
    {
        const QString folder = m_racine.filePath(name);
        const QDir cartes(folder + QStringLiteral("/Cartes"));
        if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"),
                                        folder))
            return QString();
        for (const auto& [card, hz] : tones) {
            for (const QString& former : cartes.entryList({card + QStringLiteral(".*")}, QDir::Files)) {
                if (!QFile::remove(cartes.filePath(former)))
                    return QString();
            }
            if (!testsupport::writeLoudTone(cartes.filePath(card + extension), ms, hz).isEmpty())
                return QString();
        }
        return folder;
    }

    // A copy of the build's "Classic" whose bell is a loud tone of ms in the
    // format of extension, named name.
    QString cardGameOfTone(const QString& name, const QString& extension, int ms)
    {
        return cardGameOfTones(name, extension, ms, {{QStringLiteral("Cloche-1"), testsupport::kToneHz}});
    }

    // Lets the game's turns go (nextCardSteps()) up to turn upTo, all of them
    // without one: the gate is written whole at once.
    static bool letTurnsGo(const QString& gate, int upTo = 0)
    {
        QSaveFile file(gate);
        return file.open(QIODevice::WriteOnly) && file.write(upTo > 0 ? QByteArray::number(upTo) : QByteArray()) >= 0
            && file.commit();
    }

    // The moment on the monotonic clock that the game told after what, in
    // its line that begins with prefix; -1 when it told none.
    static qint64 toldMoment(const QByteArray& told, const QByteArray& prefix, const QByteArray& what = " at ")
    {
        const qsizetype line = told.indexOf(prefix);
        return line < 0 ? -1 : testsupport::toldNumber(told.mid(line, told.indexOf('\n', line) - line), what);
    }

    // The game's process on folder, playing to the sound server at address,
    // does what then says and closes (see childSteps()); it must end soon
    // after its close, its main thread waiting on nothing meanwhile: on
    // nothing at all (a sound file), or, with a server that hangs, on
    // nothing outside it (its stalls, MainThreadWaits.h). What it told is in
    // told.
    void runGame(const QString& folder, const QString& then, const QString& address, QByteArray& told,
                 bool serverHangs = false)
    {
        const QString closeWhen = m_racine.filePath(QStringLiteral("close %1").arg(m_games));
        const bool turn = then == QLatin1String("turn");
        std::optional<testsupport::SinkRecording> recording;
        if (turn) {
            recording.emplace(*m_server);
            QVERIFY2(recording->waitStarted(), qPrintable(recording->error()));
        }
        testsupport::ProgramProcess game({QLatin1String(kChildArgument), folder, then, closeWhen}, address);
        const auto keep = qScopeGuard([&] { told = game.told(); });
        QVERIFY(game.started());
        if (turn) {
            // The bell is heard as the game runs; the close comes then.
            QVERIFY2(game.waitFor("turned", 6 * testsupport::kWaitBoundMs), game.told().constData());
            QVERIFY2(recording->waitHeard(500), qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
            QVERIFY(testsupport::writeFile(closeWhen, QByteArray()));
        }
        // A start, a deal and a load take a few seconds on a quiet machine.
        QVERIFY2(game.waitFor("closing", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        if (serverHangs) {
            const QString stalls = testsupport::stallsPastBounds(game);
            QVERIFY2(stalls.isEmpty(), qPrintable(stalls));
        } else {
            qInfo("ended %lld ms after its close, its main thread waiting %lld ms", game.sinceCloseMs(),
                  game.closeWaitMs());
            QVERIFY2(game.closeWaitMs() >= 0 && game.closeWaitMs() <= kCloseWaitBoundMs,
                     qPrintable(QStringLiteral("its main thread waited %1 ms").arg(game.closeWaitMs())));
        }
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        m_server.emplace();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        QVERIFY(m_racine.isValid());
    }

    // A test program of rows that need the sound server fails when the
    // server did not start, whatever its rows did.
    void cleanupTestCase() { QVERIFY2(m_server && m_server->error().isEmpty(), "no row reached the sound server"); }

    // A test program killed while the sound server it started is stopped
    // (as the rows of a hung server stop it) leaves no server behind: the
    // server ends with it, whatever its state.
    void killedTest_leavesNoStoppedSoundServer()
    {
        testsupport::ProgramProcess test({QLatin1String(kHangServerArgument)});
        QVERIFY(test.started());
        QVERIFY2(test.waitFor("hung ", 6 * testsupport::kWaitBoundMs), test.told().constData());
        const qint64 server = testsupport::toldNumber(test.told(), "hung ");
        QVERIFY(server > 0);
        // Whatever the row finds, no server is left stopped.
        const auto ended = qScopeGuard([server] {
            if (processState(server) != 0 && processState(server) != 'Z') {
                ::kill(pid_t(server), SIGKILL);
                ::kill(pid_t(server), SIGCONT);
            }
        });
        // The stop takes hold once the system gets to it (a busy machine
        // delays it).
        QVERIFY2(testsupport::waitUntil([server] { return processState(server) == 'T'; }),
                 qPrintable(QStringLiteral("the sound server is in state %1").arg(QLatin1Char(processState(server)))));
        ::kill(pid_t(test.process().processId()), SIGKILL);
        QVERIFY(test.process().waitForFinished(testsupport::kWaitBoundMs));
        const bool gone = testsupport::waitUntil([server] {
            const char state = processState(server);
            return state == 0 || state == 'Z';
        });
        QVERIFY2(gone, qPrintable(QStringLiteral("the sound server %1 is still there, state %2")
                                       .arg(server)
                                       .arg(QLatin1Char(processState(server)))));
    }

    // A program that ends as the media library starts (its plugins scanned
    // anew, as after an update: a second or more of loading them) ends
    // whole: as its application object goes, the library's start under way
    // is waited for. Its loads of plugins beside a test program's end of its
    // libraries aborted it. The library starts once the sound server has
    // answered: a program that ends while a server that never answers is
    // asked never starts the library (nothing of its plugins is scanned),
    // and does not wait for it.
    void endedAsTheMediaLibraryStarts_endsWhole_data()
    {
        QTest::addColumn<bool>("answering");
        QTest::newRow("a sound server that answers, as the library loads its plugins") << true;
        QTest::newRow("a sound server that never answers, as it is asked") << false;
    }
    void endedAsTheMediaLibraryStarts_endsWhole()
    {
        QFETCH(bool, answering);
        std::optional<testsupport::HungSoundServer> hung;
        if (!answering) {
            hung.emplace();
            QVERIFY2(hung->error().isEmpty(), qPrintable(hung->error()));
        }
        QTemporaryDir registres;
        QVERIFY(registres.isValid());
        for (int run = 0; run < (answering ? 2 : 1); ++run) {
            // Read by the child as it starts.
            const QString registre = registres.filePath(QStringLiteral("registry-%1.bin").arg(run));
            qputenv("GST_REGISTRY", registre.toLocal8Bit());
            qputenv("GST_REGISTRY_FORK", "no");
            const auto remis = qScopeGuard([] {
                qunsetenv("GST_REGISTRY");
                qunsetenv("GST_REGISTRY_FORK");
            });
            testsupport::ProgramProcess program(
                {QLatin1String(kEndAsSoundsStartArgument), answering ? QStringLiteral("loading") : QString()},
                answering ? m_server->address() : hung->address());
            QVERIFY(program.started());
            QVERIFY2(program.waitForEnd(kCloseBoundMs), "still running");
            QVERIFY2(program.process().exitStatus() == QProcess::NormalExit && program.process().exitCode() == 0,
                     qPrintable(QStringLiteral("ended with status %1, code %2: %3")
                                    .arg(program.process().exitStatus())
                                    .arg(program.process().exitCode())
                                    .arg(QString::fromLocal8Bit(program.told().right(2000)))));
            const QByteArray told = program.told();
            if (answering) {
                // Ended as the start was under way, which was waited for.
                QVERIFY2(told.contains("loading\n") && told.contains("started at the end yes"), told.constData());
            } else {
                QVERIFY(hung->connections() > 0);
                QVERIFY2(told.contains("asked\n") && told.contains("started at the end no, later no"),
                         told.constData());
                QVERIFY2(!QFileInfo::exists(registre), "the media library started: its plugins were scanned");
            }
        }
    }

    void cardGameWithABadWav_closesWithinTheBound_data()
    {
        QTest::addColumn<QString>("bell");
        QTest::addColumn<QString>("then"); // "", "another" or "turn"
        for (const bool another : {false, true}) {
            const char* then = another ? ", another card game, then closed" : ", then closed";
            QTest::addRow("cut to 60%%%s", then) << "cut" << (another ? "another" : "");
            QTest::addRow("claiming 2 GB%s", then) << "2 GB" << (another ? "another" : "");
        }
        // Its sound still plays at the close: 6 s of the 10 s it claims.
        QTest::addRow("cut to 60%%, its card turned, then closed as it is heard") << "cut" << "turn";
    }
    void cardGameWithABadWav_closesWithinTheBound()
    {
        QFETCH(QString, bell);
        QFETCH(QString, then);
        const bool turn = then == QLatin1String("turn");
        QByteArray bytes = testsupport::wavBytes(turn ? 10000 : 2000, 22050, 12000);
        if (bell == "cut") {
            bytes.truncate(bytes.size() * 6 / 10);
        } else {
            // The sizes of the RIFF and data chunks claim about 2 GB.
            qToLittleEndian(quint32(0x7ffffff0), bytes.data() + 4);
            qToLittleEndian(quint32(0x7fffffc0), bytes.data() + 40);
        }
        const QString folder = cardGame(QStringLiteral("Cloche %1").arg(++m_games), bytes);
        QVERIFY(!folder.isEmpty());
        QByteArray told;
        runGame(folder, then, m_server->address(), told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(told.contains("dealt"), told.constData());
        if (then == QLatin1String("another"))
            QVERIFY2(told.contains("another dealt"), told.constData());
    }

    // A sound server that takes the game's connection and never answers: the
    // game starts, deals, plays its sound card silently and closes, its main
    // thread never waiting for the server.
    void hungSoundServer_playsSilentlyAndCloses()
    {
        const testsupport::HungSoundServer hung;
        QVERIFY2(hung.error().isEmpty(), qPrintable(hung.error()));
        const QString folder = cardGame(QStringLiteral("Cloche %1").arg(++m_games), testsupport::wavBytes(2000));
        QVERIFY(!folder.isEmpty());
        QByteArray told;
        runGame(folder, QStringLiteral("silent"), hung.address(), told, true);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(told.contains("turn over"), told.constData());
        // The game asked the server.
        QVERIFY(hung.connections() > 0);
    }

    // A sound server that answers and then hangs (stopped as a hung daemon
    // is), as the bell's sound plays or as nothing plays: the game, its
    // sound effects on, answers the clicks that follow, plays silently and
    // closes, its main thread never waiting for the server.
    void hangingSoundServer_answersAndCloses_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("bellMs");
        // The bell plays on across the hang, and so does the clock's ticking.
        QTest::newRow("as its sound plays") << "hang" << 10000;
        QTest::newRow("as nothing plays") << "hang at rest" << 1000;
    }
    void hangingSoundServer_answersAndCloses()
    {
        QFETCH(QString, then);
        QFETCH(int, bellMs);
        testsupport::SoundServer server(testsupport::SoundServer::Use::Aside);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const QString folder =
            cardGame(QStringLiteral("Cloche %1").arg(++m_games), testsupport::wavBytes(bellMs, 22050, 12000));
        QVERIFY(!folder.isEmpty());
        const QString hung = m_racine.filePath(QStringLiteral("hung %1").arg(m_games));
        std::optional<testsupport::SinkRecording> recording(std::in_place, server.address());
        QVERIFY2(recording->waitStarted(), qPrintable(recording->error()));
        testsupport::ProgramProcess game({QLatin1String(kChildArgument), folder, then, hung}, server.address());
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("turned", 6 * testsupport::kWaitBoundMs), game.told().constData());
        // The server answered: the bell is heard (and ends, at rest).
        QVERIFY2(recording->waitHeard(300), qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
        // At rest: the bell has ended, and a while has passed.
        if (then == QLatin1String("hang at rest")) {
            QVERIFY2(recording->waitHeard(bellMs - 100),
                     qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
            QVERIFY(recording->waitRecorded(1000));
        }
        recording.reset();
        QVERIFY(server.hang());
        QVERIFY(testsupport::writeFile(hung, QByteArray()));
        QVERIFY2(game.waitFor("closing", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        const QByteArray told = game.told();
        QVERIFY2(told.contains("clicked 5"), told.constData());
        const QString stalls = testsupport::stallsPastBounds(game);
        QVERIFY2(stalls.isEmpty(), qPrintable(stalls));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

    // A card clicked as the bell's card of a 10 s sound turns waits for that
    // sound only where it is heard: with no sound server, one killed before
    // the play, or one that hangs (stopped before the play: it takes the
    // play and never readies it; or stopped as the bell plays), the card
    // shows as soon as after a card without a sound, give or take the sound
    // card's own short pauses (the control, in the same game just before),
    // and so at each turn (the bell turned again, its play under way held
    // still); with a server, not before the bell has been heard 9 s, and so
    // where the server stalls briefly as the play is asked, less than the
    // hang bound (kStalledAfterClickMs). addedMs: what the bell may add to
    // the turn. Nothing played, it adds its two pauses of 160 ms and the
    // play's asking: about 200 ms quiet, up to 0.9 s beside 24 busy loops
    // (load 48); with the server killed, the media library's try of each
    // output too: 300 to 610 ms quiet, up to 2.7 s beside the loops; with a
    // server that hangs, the hang bound too (kHungAddedMs). A wait for the
    // sound unheard adds 3.4 s (an MP3, whose length is then unknown) to
    // 10.4 s. With a server that hangs as the bell plays, the bell's turn
    // ends soon after the hang (kTurnEndsAfterHangMs), and the next turn
    // goes as with a server hung before the play. And so with a server
    // handed its socket as a desktop starts it, by an idle parent that holds
    // the socket all along, the game's plays going through memory it shares
    // with the server, not through the socket.
    void soundCard_nextCardWaitsOnlyForASoundHeard_data()
    {
        using testsupport::Listener;
        QTest::addColumn<QString>("extension");
        // "none", "killed", "hung", "answering", "hangs as it plays" or
        // "stalled".
        QTest::addColumn<QString>("server");
        QTest::addColumn<Listener>("listener");
        QTest::addColumn<qint64>("addedMs");
        const Listener itself = Listener::Itself;
        const Listener handed = Listener::HandedOver;
        for (const char* extension : {".wav", ".mp3"}) {
            const bool wave = std::strcmp(extension, ".wav") == 0;
            QTest::addRow("%s, no sound server", extension)
                << QString::fromLatin1(extension) << "none" << itself << qint64(wave ? 5000 : 2500);
            QTest::addRow("%s, the sound server killed before the play", extension)
                << QString::fromLatin1(extension) << "killed" << itself << qint64(5000);
            QTest::addRow("%s, the sound server hung before the play, four turns", extension)
                << QString::fromLatin1(extension) << "hung" << itself << kHungAddedMs;
            QTest::addRow("%s, a sound server that answers", extension)
                << QString::fromLatin1(extension) << "answering" << itself << qint64(-1);
        }
        // A WAV's length is known as its play begins: the play holds the
        // turn that long unless it waits in vain.
        QTest::newRow(".wav, a sound server that answers, then hangs as the bell plays, two turns")
            << ".wav" << "hangs as it plays" << itself << kHungAddedMs;
        QTest::newRow(".wav, a sound server stalled briefly as the bell's play is asked")
            << ".wav" << "stalled" << itself << qint64(-1);
        QTest::newRow(".wav, a sound server handed its socket, hung before the play, four turns")
            << ".wav" << "hung" << handed << kHungAddedMs;
        QTest::newRow(".wav, a sound server handed its socket, that answers")
            << ".wav" << "answering" << handed << qint64(-1);
        QTest::newRow(".wav, a sound server handed its socket, then hangs as it plays, two turns")
            << ".wav" << "hangs as it plays" << handed << kHungAddedMs;
    }
    void soundCard_nextCardWaitsOnlyForASoundHeard()
    {
        QFETCH(QString, extension);
        QFETCH(QString, server);
        QFETCH(testsupport::Listener, listener);
        QFETCH(qint64, addedMs);
        constexpr int kBellMs = 10000;
        constexpr qint64 kHeardBeforeMs = 9000;
        const QString folder = cardGameOfTone(QStringLiteral("Cloche %1").arg(++m_games), extension, kBellMs);
        QVERIFY(!folder.isEmpty());
        const bool hangs = server == QLatin1String("hung");
        const bool hangsAsItPlays = server == QLatin1String("hangs as it plays");
        const bool stalled = server == QLatin1String("stalled");
        std::optional<testsupport::SoundServer> aside;
        QString address;
        if (server == QLatin1String("answering") && listener == testsupport::Listener::Itself) {
            address = m_server->address();
        } else if (server != QLatin1String("none")) {
            aside.emplace(testsupport::SoundServer::Use::Aside, listener);
            QVERIFY2(aside->error().isEmpty(), qPrintable(aside->error()));
            address = aside->address();
        }
        const int turns = hangs ? 4 : hangsAsItPlays ? 2 : 1;
        const QString turnWhen =
            server == QLatin1String("none") ? QString() : m_racine.filePath(QStringLiteral("turn %1").arg(m_games));
        testsupport::ProgramProcess game(
            {QLatin1String(kNextCardArgument), folder, turnWhen, QString::number(turns)}, address);
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("dealt", 6 * testsupport::kWaitBoundMs), game.told().constData());
        std::optional<testsupport::SinkRecording> recording;
        if (server == QLatin1String("answering") || hangsAsItPlays || stalled) {
            recording.emplace(address);
            QVERIFY2(recording->waitStarted(), qPrintable(recording->error()));
        }
        if (hangs || stalled) {
            QVERIFY(aside->hang());
        } else if (server == QLatin1String("killed")) {
            const qint64 pid = aside->processId();
            QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
            QVERIFY(testsupport::waitUntil([pid] {
                const char state = processState(pid);
                return state == 0 || state == 'Z';
            }));
        }
        if (!turnWhen.isEmpty())
            QVERIFY(letTurnsGo(turnWhen));
        QVERIFY2(game.waitFor("turned", 6 * testsupport::kWaitBoundMs), game.told().constData());
        qint64 hungAt = -1;
        if (stalled) {
            const qint64 click = toldMoment(game.told(), "turned 1 ");
            // The stall itself is what the row is about: it lasts on the
            // clock, whatever the machine does meanwhile.
            const qint64 left = click + kStalledAfterClickMs - monotonicMs();
            if (left > 0)
                QTest::qWait(int(left));
            QVERIFY(aside->goOn());
            const qint64 face = toldMoment(game.told(), "face 1 ");
            qInfo("the server went on %lld ms after the click, %lld ms after the bell's face showed",
                  monotonicMs() - click, face < 0 ? -1 : monotonicMs() - face);
        } else if (hangsAsItPlays) {
            // The bell heard a while, the server hangs.
            QVERIFY2(recording->waitHeard(kHeardBeforeHangMs),
                     qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
            hungAt = monotonicMs();
            QVERIFY(aside->hang());
        }
        if (recording && !hangsAsItPlays) {
            // The bell heard from its first sound to its last: pieces of it
            // that a busy machine loses on the way do not shorten it.
            const auto heardSpanMs = [&recording] {
                const std::vector<std::pair<qint64, qint64>> pieces = recording->heardPieces();
                return pieces.empty() ? 0 : recording->recordedMs() - recording->quietMs() - pieces.front().first;
            };
            QVERIFY2(testsupport::waitUntil([&] { return heardSpanMs() >= kHeardBeforeMs; },
                                            kBellMs + testsupport::kWaitBoundMs),
                     qPrintable(QStringLiteral("the bell heard over %1 ms, %2 ms of sound")
                                    .arg(heardSpanMs())
                                    .arg(recording->heardMs())));
            QVERIFY2(!game.told().contains("shown"),
                     qPrintable(QStringLiteral("the next card showed before the bell was heard %1 ms: %2")
                                    .arg(kHeardBeforeMs)
                                    .arg(QString::fromLocal8Bit(game.told()))));
        }
        QVERIFY2(game.waitFor("shown", 6 * testsupport::kWaitBoundMs), game.told().constData());
        const qint64 control = testsupport::toldNumber(game.told(), "control ");
        QVERIFY2(control >= 0, game.told().constData());
        for (int turn = 1; turn <= turns; ++turn) {
            const QByteArray shownLine = QByteArray::number(turn) + " shown ";
            QVERIFY2(game.waitFor(shownLine, 6 * testsupport::kWaitBoundMs), game.told().constData());
            const qint64 shown = testsupport::toldNumber(game.told(), shownLine);
            const qint64 seen = toldMoment(game.told(), shownLine, "seen at ");
            qInfo("turn %d: the next card showed %lld ms after its click, %lld ms after a card without a sound%s%s",
                  turn, shown, control,
                  hungAt >= 0 ? qPrintable(QStringLiteral(", %1 ms after the hang").arg(seen - hungAt)) : "",
                  recording ? qPrintable(QStringLiteral(", %1 ms of the bell heard by then").arg(recording->heardMs()))
                            : "");
            QVERIFY2(shown >= 0 && seen >= 0, game.told().constData());
            // The bell's turn ends soon after the hang; the next card then
            // shows as a card without a sound does.
            if (hangsAsItPlays && turn == 1)
                QVERIFY2(seen - hungAt <= kTurnEndsAfterHangMs + control,
                         qPrintable(QStringLiteral("the next card showed %1 ms after the server hung")
                                        .arg(seen - hungAt)));
            else if (!recording || hangsAsItPlays)
                QVERIFY2(shown <= control + addedMs,
                         qPrintable(QStringLiteral("turn %1: it waited %2 ms more than after a card without a "
                                                   "sound:\n%3")
                                        .arg(turn)
                                        .arg(shown - control)
                                        .arg(QString::fromLocal8Bit(game.told()))));
        }
        QVERIFY2(game.waitFor("closing", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }

    // The sounds of turns that went on without them while the sound server
    // hung are not heard together once it answers. With the server hung,
    // four turns each turn a card of a loud 10 s tone of its own frequency,
    // then a card without a sound; the server then answers, and two more
    // turns turn two other tones, each turn held as its tone plays. Each
    // tone asked silences those given up before it: at most two tones sound
    // at once, where one's end meets the next's start, for half a second in
    // all; the fourth (given up, nothing asked after it until the fifth) is
    // heard once the server answers, and the fifth and the sixth whole,
    // though it was asked once the hang had lasted past a load's bound.
    // Where every stale play was heard, the first four sounded together
    // once the server answered; where no player was made once the media
    // library's thread had waited on the server past that bound, the fourth
    // was never heard. About 45 s.
    void hangingSoundServer_staleSoundsNotHeardTogether()
    {
        constexpr int kToneMs = 10000;
        constexpr qint64 kWindowMs = 50;
        // A tone sounds in a window where its level passes a quarter of its
        // own: a tone cut or begun within a window passes it, another
        // frequency's (a click where one is cut, the leak of another tone)
        // stays below a tenth.
        constexpr int kSounds = testsupport::kLoudTonePeak / 4;
        constexpr qint64 kTwoAtOnceMs = 500;
        const QStringList pairs{QStringLiteral("Soleil"), QStringLiteral("Lune"),    QStringLiteral("Etoile"),
                                QStringLiteral("Coeur"),  QStringLiteral("Maison"), QStringLiteral("Arbre")};
        std::vector<std::pair<QString, int>> tones;
        std::vector<int> frequencies;
        QStringList cards;
        for (const QString& pair : pairs) {
            frequencies.push_back(400 + 150 * int(tones.size()));
            tones.emplace_back(pair + QStringLiteral("-1"), frequencies.back());
            cards << tones.back().first;
        }
        const QString folder = cardGameOfTones(QStringLiteral("Tons %1").arg(++m_games), QStringLiteral(".wav"),
                                               kToneMs, tones);
        QVERIFY(!folder.isEmpty());
        testsupport::SoundServer server(testsupport::SoundServer::Use::Aside);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        testsupport::SinkRecording recording(server.address());
        QVERIFY2(recording.waitStarted(), qPrintable(recording.error()));
        const QString gate = m_racine.filePath(QStringLiteral("turn %1").arg(m_games));
        testsupport::ProgramProcess game({QLatin1String(kNextCardArgument), folder, gate,
                                          QString::number(tones.size()), cards.join(QLatin1Char(','))},
                                         server.address());
        QVERIFY(game.started());
        QVERIFY2(game.waitFor("dealt", 6 * testsupport::kWaitBoundMs), game.told().constData());
        // What the game played as it started (its own sounds) lies before.
        const std::size_t fromWindow = std::size_t(recording.recordedMs() / kWindowMs) + 1;
        QVERIFY(server.hang());
        QVERIFY(letTurnsGo(gate, 3));
        QVERIFY2(game.waitFor("3 shown ", 6 * testsupport::kWaitBoundMs), game.told().constData());
        // The fourth is asked once the hang has lasted past a load's bound
        // (the hang's length is what the row is about: it lasts on the
        // clock), by when the media library's thread has long waited on the
        // server, the second tone's silencing held there.
        QTest::qWait(platform::timings::kSoundLoadTimeoutMs + 1000);
        QVERIFY(letTurnsGo(gate, 4));
        QVERIFY2(game.waitFor("4 shown ", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY(server.goOn());
        const auto heard = [&recording, fromWindow](int hz) {
            const std::vector<std::vector<int>> levels = recording.toneLevels({hz}, kWindowMs);
            return levels.size() > fromWindow
                && std::any_of(levels.begin() + qsizetype(fromWindow), levels.end(),
                               [](const std::vector<int>& l) { return l[0] >= kSounds; });
        };
        const bool fourthHeard = testsupport::waitUntil([&] { return heard(frequencies[3]); });
        QVERIFY(letTurnsGo(gate));
        QVERIFY2(game.waitFor("6 shown ", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(recording.waitQuiet(300), qPrintable(QStringLiteral("%1 ms heard").arg(recording.heardMs())));
        // Window by window, the tones that sound.
        const std::vector<std::vector<int>> levels = recording.toneLevels(frequencies, kWindowMs);
        std::vector<qint64> heardMs(frequencies.size(), 0);
        qint64 twoMs = 0;
        QString together;
        for (std::size_t window = fromWindow; window < levels.size(); ++window) {
            QStringList sounding;
            for (std::size_t tone = 0; tone < frequencies.size(); ++tone) {
                if (levels[window][tone] < kSounds)
                    continue;
                heardMs[tone] += kWindowMs;
                sounding << QString::number(tone + 1);
            }
            if (sounding.size() == 2)
                twoMs += kWindowMs;
            if (sounding.size() >= 3 && together.isEmpty())
                together = QStringLiteral("tones %1 sound together %2 ms into the recording")
                               .arg(sounding.join(QLatin1Char(',')))
                               .arg(qint64(window) * kWindowMs);
        }
        QStringList each;
        for (std::size_t tone = 0; tone < heardMs.size(); ++tone)
            each << QStringLiteral("tone %1 (%2 Hz) %3 ms").arg(tone + 1).arg(frequencies[tone]).arg(heardMs[tone]);
        qInfo("heard: %s; two tones at once %lld ms; %s", qPrintable(each.join(QStringLiteral(", "))), twoMs,
              together.isEmpty() ? "never three" : qPrintable(together));
        QVERIFY2(together.isEmpty(), qPrintable(together));
        QVERIFY2(twoMs <= kTwoAtOnceMs, qPrintable(QStringLiteral("two tones sound at once %1 ms").arg(twoMs)));
        QVERIFY2(fourthHeard, qPrintable(QStringLiteral("the fourth tone was not heard once the server answered (%1 ms "
                                                        "in all)")
                                             .arg(heardMs[3])));
        for (const std::size_t tone : {std::size_t(4), std::size_t(5)})
            QVERIFY2(heardMs[tone] >= kToneMs - 1000 && heardMs[tone] <= kToneMs + 1000,
                     qPrintable(QStringLiteral("tone %1 heard %2 ms").arg(tone + 1).arg(heardMs[tone])));
        QVERIFY2(game.waitFor("closing", 6 * testsupport::kWaitBoundMs), game.told().constData());
        QVERIFY2(game.waitForEnd(kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(game.sinceCloseMs())));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    // A test program that starts a sound server of its own, stops it and
    // waits to be killed.
    if (argc >= 2 && std::strcmp(argv[1], kHangServerArgument) == 0) {
        QCoreApplication application(argc, argv);
        testsupport::SoundServer server(testsupport::SoundServer::Use::Aside);
        if (!server.error().isEmpty() || !server.hang())
            return EXIT_FAILURE;
        tell("hung " + QByteArray::number(server.processId()));
        for (;;)
            ::pause();
    }
    if (argc >= 2 && std::strcmp(argv[1], kEndAsSoundsStartArgument) == 0) {
        const bool loading = argc >= 3 && std::strcmp(argv[2], "loading") == 0;
        {
            QApplication application(argc, argv);
            // Without "loading", the sound server never answers: once the
            // media module's end has run as the application object goes
            // (its routine runs before this one, made after it), the process
            // ends as the programs end: the rest of Qt's end waits half a
            // minute for that server.
            if (!loading)
                qAddPostRoutine([] {
                    tellStartAtTheEnd();
                    std::_Exit(EXIT_SUCCESS);
                });
            platform::prepareSounds();
            tell("asked");
            // "loading": it ends once the library's start is under way, a
            // plugin of the library loaded (in a fresh registry's scan,
            // which then goes on for a second or more).
            if (loading) {
                QElapsedTimer since;
                since.start();
                while (!mediaLibraryPluginLoaded() && since.elapsed() < testsupport::kWaitBoundMs)
                    QThread::usleep(500);
                tell(platform::soundsStarted() ? "started before its end"
                         : mediaLibraryPluginLoaded() ? "loading"
                                                      : "no plugin loaded");
            }
        }
        tellStartAtTheEnd();
        return EXIT_SUCCESS;
    }
    if (argc >= 4 && std::strcmp(argv[1], kNextCardArgument) == 0) {
        g_nextCardGame = QString::fromLocal8Bit(argv[2]);
        g_turnWhen = QString::fromLocal8Bit(argv[3]);
        if (argc >= 5)
            g_turns = std::atoi(argv[4]);
        if (argc >= 6)
            g_soundCards = QString::fromLocal8Bit(argv[5]).split(QLatin1Char(','));
        return testsupport::runProgram(argv[0], &brindlex::App::run);
    }
    if (argc >= 3 && std::strcmp(argv[1], kChildArgument) == 0) {
        g_cardGame = QString::fromLocal8Bit(argv[2]);
        g_then = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        g_closeWhen = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString();
        return testsupport::runProgram(argv[0], &brindlex::App::run);
    }
    QApplication application(argc, argv);
    TestSoundsClosing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_sounds_closing.moc"
