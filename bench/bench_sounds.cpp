// Sounds as heard, through the programs' own sound service playing to a
// sound server of the benchmark's own (PulseAudio with a null sink, its
// output recorded): the time from a sound card's turn in the game (a click
// on the card of a card game dealt by the real main window) and from a
// click on the editor's "Jouer son" to the first sound heard, for WAV, AIFF
// and MP3, with the main thread's longest stall meanwhile (told by a timer
// of 5 ms), and, as the control, from the start of the media library's own
// player (gst-launch-1.0 playbin) of the same file; and the peak resident memory (VmHWM) of the game dealing 32 WAV
// cards at the sound cap (64 MiB; hard links of one file). The game's waits
// run at speed 0, so that a turn's animation is left out: the time is the
// sound's own. Each case runs in a process of its own; the editor's in
// bench_sounds_editor.
//
// The crash loop: the game's own start (App::run) in a process of its own,
// on a card game of 16 pairs of 0.3 s sound cards (WAV, AIFF and MP3), its
// sound effects and animations off, turns a sound card, chooses "Nouvelle
// partie" (Ctrl+N) after a random 0 to 500 ms, and 1 s after the deal turns
// the next, beside one busy loop per core; a game that dies is counted and
// started again until the cycles are done.
//
// Sounds heard whole: each program's own start in a process of its own, its
// sound effects off, plays a sound again and again, gap apart, while the
// server's sink is recorded: the game a card game's sound card turned (the
// card game dealt again between turns), the sound chosen in its
// preferences window and, for a WAV, one of its own sounds as its events
// play them, the editor "Jouer son" on card 1; and, as the control, the
// media library's own player (gst-launch-1.0 playbin) of the same file; for
// WAV, AIFF, MP3 and AAC of 1 s, WAV of 2 s and MP3 and AAC of 10 s, on the
// machine as it is and beside a busy loop on half the cores, the recorder
// listening as a desktop (its default latency: the sink renders in long
// blocks) and closely (20 ms). It prints, for each case, the plays told and
// what was heard of them (the least, the median, how many reached 0.9 s of a
// 1 or 2 s sound, 9.5 s of a 10 s one, and how many clicked: a 10 ms stretch
// louder than the tone), and, where one was not heard whole, the pieces
// heard and the moments of the plays. Words after the plays pick the cases
// whose title holds them all ("editor", ".aiff", "busy", "desktop"), and "!"
// before a word those whose title does not hold it ("!busy").
//
// Run: <build>/bin/bench_sounds [turns or clicks per case, default 5]
//      <build>/bin/bench_sounds --crash-loop [cycles, default 400] [seed]
//      <build>/bin/bench_sounds --whole [plays of a 1 s sound, default 10] [words]
// Needs pulseaudio, parec and lame (scripts/install-deps).

#include "app/App.h"
#include "app/MemorySettings.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"

#include "FolderFixtures.h"
#include "HeldKeys.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "ProgramProcess.h"
#include "PrefsFolderOf.h"
#include "SoundFixtures.h"
#include "SoundTiming.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include "windows/WinPrefs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using GameApp = testsupport::OwnWindowApp;

// The game's main window at rest, its own sounds off.
struct Game
{
    QTemporaryDir folder;
    brindlex::WinMain w;

    explicit Game(GameApp& app)
    {
        app.fenetre = &w;
        brindlex::WinMain::Hooks hooks;
        hooks.aPropos = [] {};
        hooks.quitter = [](int) {};
        w.setHooks(std::move(hooks));
        QDir().mkpath(folder.filePath(QStringLiteral("config")));
        w.setDossiersDemarrage(gamePrefsFolder(folder.filePath(QStringLiteral("config")), testsupport::binDir()),
                               testsupport::binDir());
        w.Event_Open();
        rest();
        // No card, pair or deal sounds, no ticking of the clock.
        w.SonOn = false;
        w.TicTacOn = false;
    }

    bool rest() { return testsupport::waitUntil([this] { return testsupport::auRepos(w); }, 120000); }

    bool deal(const QString& cardGame)
    {
        brindlex::App* a = brindlex::app();
        a->DossJeuCourant = QFileInfo(cardGame);
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + QFileInfo(cardGame).fileName();
        return a->_OptSmNbC_Action(3) && rest() && testsupport::cartesEnJeu(w) == 32;
    }

    void click(int cell)
    {
        const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w.Px, w.Py);
        QTest::mouseClick(w.CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
};

// A game of the benchmark's own process, with the services it runs with:
// waits at speed 0, beeps counted, dialogs answered, a screen of its own.
struct GameRun
{
    int argc;
    GameApp app;
    platform::ScopedSpeed speed { 0.0 };
    testsupport::CountingBeeper beeper;
    testsupport::ScriptedDialogs dialogs;
    testsupport::FakeScreen screen;
    std::optional<Game> game;

    GameRun(int count, char** argv)
        : argc(count)
        , app(argc, argv)
    {
        app._ApplicationAddMenuHandlers();
        game.emplace(app);
        // Started as the program starts it, before the first sound.
        platform::prepareSounds();
        testsupport::waitUntil(platform::soundsStarted);
    }
};

int gameTurns(int argc, char** argv, const QString& cardGame, int runs)
{
    GameRun run(argc, argv);
    Game& game = *run.game;
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        if (!game.deal(cardGame)) {
            std::fprintf(stderr, "the card game was not dealt\n");
            return 1;
        }
        int bell = -1;
        for (int cell = 0; cell < 32; ++cell) {
            if (game.w.NomCarte[cell % 8][cell / 8].startsWith(QLatin1String("Cloche-1")))
                bell = cell;
        }
        if (bell < 0) {
            std::fprintf(stderr, "no bell on the board\n");
            return 1;
        }
        if (!timeFirstSound([&] { game.click(bell); }, figures)) {
            std::fprintf(stderr, "the recording stopped\n");
            return 1;
        }
        if (!game.rest()) {
            std::fprintf(stderr, "the game did not come to rest\n");
            return 1;
        }
    }
    print(figures);
    std::printf("\n");
    return 0;
}

int gameDeal(int argc, char** argv, const QString& cardGame)
{
    brindlex::keepFreedMemory();
    GameRun run(argc, argv);
    Game& game = *run.game;
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    StallWatch stalls;
    stalls.start();
    if (!game.deal(cardGame))
        return 1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // A while after the deal, as a player would look at the board.
    QElapsedTimer settle;
    settle.start();
    testsupport::waitUntil([&] { return settle.elapsed() > 3000; }, 10000);
    std::printf("load and deal %7.1f ms; longest main-thread stall %lld ms; peak %7.1f MB (before %.1f MB)\n", ms,
                qint64(stalls.longest()), peakKilobytes() / 1024.0, before / 1024.0);
    return 0;
}

// A copy of the build's "Classic" whose bell is a sound of the format and
// length.
QString bellGame(const QString& root, const QString& extension, int clipMs = kClipMs)
{
    const QString folder = root + QStringLiteral("/Cloche %1 %2").arg(extension.mid(1)).arg(clipMs);
    if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"), folder)
        || !QFile::remove(folder + QStringLiteral("/Cartes/Cloche-1.wav"))
        || !testsupport::writeLoudTone(folder + QStringLiteral("/Cartes/Cloche-1") + extension, clipMs).isEmpty())
        return QString();
    return folder;
}

// 16 pairs of WAV cards, all links of one WAV just under the sound cap.
QString bigWaveGame(const QString& root)
{
    const QString folder = root + QStringLiteral("/Gros");
    const QString cards = folder + QStringLiteral("/Cartes");
    if (!QDir().mkpath(cards))
        return QString();
    // 22050 samples of 2 bytes a second: 1500 s is 63.1 MiB.
    const QString source = root + QStringLiteral("/gros.wav");
    {
        QFile file(source);
        const QByteArray bytes = testsupport::wavBytes(1'500'000, 22050, 12000);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
    }
    for (int pair = 0; pair < 16; ++pair) {
        for (int side = 1; side <= 2; ++side) {
            const QString card = cards + QStringLiteral("/S%1-%2.wav").arg(pair, 2, 10, QLatin1Char('0')).arg(side);
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(card).constData()) != 0)
                return QString();
        }
    }
    return folder;
}

// The crash loop's game, in its own process: the card game it deals, the
// cycles it runs and the seed of its random delays.
struct LoopArguments
{
    QString cardGame;
    int cycles = 0;
    unsigned seed = 0;
};
LoopArguments g_loop;

using testsupport::tell;

// The game's steps, each once the one before is done: the about window of a
// first start closed, the card game dealt, its sound effects off; then each
// cycle, 1 s after the board is at rest, a face-down card turned, and
// Ctrl+N pressed a random 0 to 500 ms later; at the end the window closed.
void crashLoopSteps()
{
    if (g_loop.cardGame.isEmpty())
        return;
    enum class Step { Start, Dealing, Rest, Turned, Dealt, Done };
    struct State
    {
        Step step = Step::Start;
        int cycle = 0;
        QElapsedTimer since;
        qint64 delayMs = 0;
        std::mt19937 random;
    };
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto state = std::make_shared<State>();
    state->random.seed(g_loop.seed);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state] {
        // The about window of a first start is closed as a user does.
        if (testsupport::closeFirstStartAbout())
            return;
        brindlex::WinMain* w = testsupport::programMainWindow();
        if (w == nullptr || !w->isVisible() || !w->InitDistrib)
            return;
        State& s = *state;
        switch (s.step) {
        case Step::Start: {
            if (!testsupport::auRepos(*w))
                return;
            w->SonOn = false;
            w->TicTacOn = false;
            // Deals without their animation: more cycles in the time.
            w->Animations = false;
            brindlex::App* a = brindlex::app();
            a->DossJeuCourant = QFileInfo(g_loop.cardGame);
            a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_loop.cardGame).fileName();
            a->_OptSmNbC_Action(3);
            s.step = Step::Dealing;
            return;
        }
        case Step::Dealing:
        case Step::Dealt:
            if (!testsupport::auRepos(*w))
                return;
            if (s.step == Step::Dealt)
                tell(QByteArray("cycle ") + QByteArray::number(++s.cycle));
            if (s.cycle >= g_loop.cycles) {
                s.step = Step::Done;
                timer->stop();
                w->close();
                return;
            }
            s.step = Step::Rest;
            s.since.start();
            return;
        case Step::Rest: {
            if (s.since.elapsed() < 1000 || !testsupport::auRepos(*w))
                return;
            std::vector<int> faceDown;
            for (int cell = 0; cell < 32; ++cell) {
                if (!w->Jeu.caseVide(cell % 8, cell / 8) && !w->Jeu.recto(cell % 8, cell / 8))
                    faceDown.push_back(cell);
            }
            if (faceDown.empty()) {
                tell("no card to turn");
                QCoreApplication::exit(3);
                return;
            }
            const int cell = faceDown[std::uniform_int_distribution<std::size_t>(0, faceDown.size() - 1)(s.random)];
            const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
            QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
            s.delayMs = std::uniform_int_distribution<int>(0, 500)(s.random);
            s.since.start();
            s.step = Step::Turned;
            return;
        }
        case Step::Turned:
            if (s.since.elapsed() < s.delayMs)
                return;
            if (w->PlatEnCours) {
                s.step = Step::Dealt;
                return;
            }
            // Pressed as a user does, once the window has the keyboard;
            // again while no deal starts (the menus may be off a moment).
            if (!testsupport::hasTheKeyboard(w)) {
                w->activateWindow();
                return;
            }
            testsupport::platformKey(QEvent::KeyPress, Qt::Key_Control);
            testsupport::platformClick(Qt::Key_N, Qt::ControlModifier);
            testsupport::platformKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
            if (w->PlatEnCours)
                s.step = Step::Dealt;
            return;
        case Step::Done:
            return;
        }
    });
    timer->start();
}

// A card game of 16 pairs of 0.3 s sound cards, WAV, AIFF and MP3 in turn.
QString shortSoundsGame(const QString& root)
{
    const QString folder = root + QStringLiteral("/Sons courts");
    const QString cards = folder + QStringLiteral("/Cartes");
    if (!QDir().mkpath(cards))
        return QString();
    const char* extensions[] = {".wav", ".aiff", ".mp3"};
    for (int pair = 0; pair < 16; ++pair) {
        for (int side = 1; side <= 2; ++side) {
            const QString card = cards + QStringLiteral("/S%1-%2").arg(pair, 2, 10, QLatin1Char('0')).arg(side)
                + QLatin1String(extensions[pair % 3]);
            if (!testsupport::writeLoudTone(card, 300).isEmpty())
                return QString();
        }
    }
    return folder;
}

// The game's whole-sound runs, in its own process: "turn" (path: a card
// game whose bell is the sound) or "preview" (path: a sounds folder holding
// "Carillon"), the plays and the gap between them, and the file whose
// existence lets the first play begin.
struct WholeRun
{
    QString kind;
    QString path;
    int plays = 0;
    int gapMs = 0;
    QString go;
};
WholeRun g_whole;
// Beyond the sounds of the game's first deal, which go on for about 2 s
// once it is at rest.
constexpr qint64 kStartSoundsMs = 4000;

// Once the window is at rest with the sound system started, its sound
// effects, clock ticking and animations off, it tells "ready"; once the
// file g_whole.go exists, it plays, gap apart, and closes the window after
// the last play's gap.
void wholeSteps()
{
    if (g_whole.kind.isEmpty())
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, played = 0, dealt = false, ready = false, since = QElapsedTimer(), atRest = QElapsedTimer(),
                      prefs = QPointer<brindlex::WinPrefs>()]() mutable {
        if (testsupport::closeFirstStartAbout())
            return;
        brindlex::WinMain* w = testsupport::programMainWindow();
        // The preferences window, once open, keeps the menus off.
        if (w == nullptr || !w->isVisible() || !w->InitDistrib || (!prefs && !testsupport::auRepos(*w))
            || !platform::soundsStarted())
            return;
        brindlex::App* a = brindlex::app();
        if (!ready) {
            if (!atRest.isValid()) {
                w->SonOn = false;
                w->TicTacOn = false;
                w->Animations = false;
                atRest.start();
            }
            // The sounds of the first deal, played before, end first: else
            // the recording would hear them as a play.
            if (atRest.elapsed() < kStartSoundsMs)
                return;
            ready = true;
            tell("ready");
        }
        if (!QFileInfo::exists(g_whole.go) || (since.isValid() && since.elapsed() < g_whole.gapMs))
            return;
        if (played >= g_whole.plays) {
            timer->stop();
            delete prefs.data();
            testsupport::tell("closing at " + QByteArray::number(steadyMs()));
            w->close();
            return;
        }
        if (g_whole.kind == QLatin1String("turn")) {
            // Dealt afresh before each turn; turned once at rest.
            if (!dealt) {
                a->DossJeuCourant = QFileInfo(g_whole.path);
                a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_whole.path).fileName();
                a->_OptSmNbC_Action(3);
                dealt = true;
                return;
            }
            for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                if (!w->NomCarte[cell % 8][cell / 8].startsWith(QLatin1String("Cloche-1")))
                    continue;
                const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
                QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
                break;
            }
            dealt = false;
        } else if (g_whole.kind == QLatin1String("event")) {
            // One of the program's own sounds, as its events play them.
            static const platform::SoundRef clip = platform::sounds().openShipped(g_whole.path);
            if (clip)
                clip->play();
        } else {
            if (!prefs) {
                a->DossierSons = QFileInfo(g_whole.path);
                prefs = brindlex::winPrefs();
                prefs->show();
                return;
            }
            QComboBox* popup = prefs->PopupSon(1);
            const int row = popup->findText(QStringLiteral("Carillon"), Qt::MatchStartsWith);
            {
                const QSignalBlocker quiet(popup);
                popup->setCurrentIndex(0);
            }
            popup->setCurrentIndex(row);
        }
        tell("played " + QByteArray::number(++played) + " at " + QByteArray::number(steadyMs()));
        since.start();
    });
    timer->start();
}

// Busy loops while it lives, one per core unless told, as
// scripts/test-under-load runs them.
class BusyLoops
{
public:
    explicit BusyLoops(unsigned count = std::max(1u, std::thread::hardware_concurrency()))
    {
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The crash loop: games started one after the other until the cycles are
// done, each in a fresh preferences folder; a game that dies or stops
// answering is counted and the next goes on from its last cycle.
int crashLoop(int cycles, unsigned seed)
{
    testsupport::SoundServer server;
    if (!server.error().isEmpty()) {
        std::printf("%s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString game = shortSoundsGame(dir.path());
    if (game.isEmpty()) {
        std::printf("the card game of short sounds could not be made\n");
        return 1;
    }
    const BusyLoops busy;
    int done = 0;
    int crashes = 0;
    int hung = 0;
    int starts = 0;
    QStringList deaths;
    QElapsedTimer clock;
    clock.start();
    while (done < cycles) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            environment.insert(QLatin1String(variable), home.filePath(QLatin1String(variable)));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--crash-loop-game"), game, QString::number(cycles - done),
                     QString::number(seed + unsigned(starts++))});
        QByteArray told;
        QElapsedTimer quiet;
        quiet.start();
        int reached = 0;
        while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
            child.waitForReadyRead(200);
            told += child.readAllStandardOutput();
            qsizetype end;
            while ((end = told.indexOf('\n')) >= 0) {
                const QByteArray line = told.left(end);
                told.remove(0, end + 1);
                if (line.startsWith("cycle ")) {
                    ++reached;
                    quiet.restart();
                } else {
                    std::fprintf(stderr, "game: %s\n", line.constData());
                }
            }
            // A cycle takes a few seconds even under load: a game silent
            // for a minute has stopped answering.
            if (child.state() != QProcess::NotRunning && quiet.elapsed() > 60000) {
                ++hung;
                deaths << QStringLiteral("hung after cycle %1").arg(done + reached);
                child.kill();
                child.waitForFinished(-1);
            }
        }
        done += reached;
        if (child.exitStatus() == QProcess::CrashExit && quiet.elapsed() <= 60000) {
            ++crashes;
            deaths << QStringLiteral("crash after cycle %1").arg(done);
        } else if (child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0) {
            std::printf("the game failed (%d) after cycle %d\n", child.exitCode(), done);
            return 1;
        }
        std::fprintf(stderr, "%d of %d cycles, %d crashes, %d hung\n", done, cycles, crashes, hung);
    }
    std::printf("crash loop: %d cycles in %.0f s, %d games started, %d crashed, %d stopped answering%s%s\n", done,
                double(clock.elapsed()) / 1000.0, starts, crashes, hung, deaths.isEmpty() ? "" : ": ",
                qPrintable(deaths.join(QStringLiteral(", "))));
    return crashes + hung == 0 ? 0 : 2;
}

// The control of the whole-sound runs: the media library's own player
// (gst-launch-1.0 playbin) plays path, plays times, gap apart from one
// start to the next, once the file go exists.
int controlPlays(const QString& path, int plays, int gapMs, const QString& go)
{
    tell("ready");
    if (!testsupport::waitUntil([&] { return QFileInfo::exists(go); }, 120000))
        return 1;
    for (int i = 0; i < plays; ++i) {
        QElapsedTimer since;
        since.start();
        tell("played " + QByteArray::number(i + 1) + " at " + QByteArray::number(steadyMs()));
        const QString error = testsupport::playWithTheLibrarysPlayer(path);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        while (since.elapsed() < gapMs)
            QThread::msleep(10);
    }
    return 0;
}

// The control of the first-sound times: from the start of the media
// library's own player (gst-launch-1.0 playbin, a process of its own: its
// start and its plugins' load included) to the first sound heard, runs
// times.
int controlFirstSounds(const QString& path, int runs)
{
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        QProcess player;
        player.setStandardOutputFile(QProcess::nullDevice());
        player.setStandardErrorFile(QProcess::nullDevice());
        const bool timed = timeFirstSound(
            [&] {
                player.start(QStringLiteral("gst-launch-1.0"),
                             {QStringLiteral("-q"), QStringLiteral("playbin"),
                              QStringLiteral("uri=") + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())});
            },
            figures);
        player.waitForFinished(60000);
        if (!timed)
            return 1;
    }
    print(figures);
    std::printf("\n");
    return 0;
}

// The whole-sound runs: each case in a process of its own (the game's own
// start, or the editor's in bench_sounds_editor), in a fresh configuration,
// recorded from its first play to its end.
int wholeRuns(int plays, const QStringList& words)
{
    testsupport::SoundServer server;
    if (!server.error().isEmpty()) {
        std::printf("%s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    struct Case
    {
        QString title;
        QString program;
        QStringList arguments;
        int clipMs;
        int plays;
    };
    const QString editor = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_sounds_editor");
    std::vector<Case> cases;
    const std::pair<const char*, int> sounds[] = {{".wav", 1000},  {".aiff", 1000},  {".mp3", 1000}, {".aac", 1000},
                                                  {".wav", 2000},  {".mp3", 10000}, {".aac", 10000}};
    for (const auto& [extension, clipMs] : sounds) {
        const QString ext = QLatin1String(extension);
        const QString length = QStringLiteral("%1 %2 s").arg(ext).arg(clipMs / 1000);
        const int n = clipMs >= 10000 ? 3 : plays;
        const QString gap = QString::number(clipMs + 2000);
        const QString game = bellGame(dir.path(), ext, clipMs);
        const QString sons = dir.filePath(QStringLiteral("Sons %1 %2").arg(ext.mid(1)).arg(clipMs));
        if (game.isEmpty() || !QDir().mkpath(sons)
            || !testsupport::writeLoudTone(sons + QStringLiteral("/Carillon") + ext, clipMs).isEmpty()) {
            std::printf("the sounds of %s could not be made\n", qPrintable(length));
            return 1;
        }
        const QString self = QCoreApplication::applicationFilePath();
        const QString count = QString::number(n);
        cases.push_back({QStringLiteral("game, card turned, ") + length, self,
                         {QStringLiteral("--whole-child"), QStringLiteral("turn"), game, count, gap}, clipMs, n});
        cases.push_back({QStringLiteral("game, preview, ") + length, self,
                         {QStringLiteral("--whole-child"), QStringLiteral("preview"), sons, count, gap}, clipMs, n});
        // The program's own sounds are WAVs.
        if (ext == QLatin1String(".wav"))
            cases.push_back({QStringLiteral("game, event sound, ") + length, self,
                             {QStringLiteral("--whole-child"), QStringLiteral("event"),
                              sons + QStringLiteral("/Carillon") + ext, count, gap},
                             clipMs, n});
        cases.push_back({QStringLiteral("editor, \"Jouer son\", ") + length, editor,
                         {QStringLiteral("--whole-child"), ext, QString::number(clipMs), count, gap}, clipMs, n});
        cases.push_back({QStringLiteral("control, playbin, ") + length, self,
                         {QStringLiteral("--whole-child"), QStringLiteral("control"),
                          sons + QStringLiteral("/Carillon") + ext, count, gap},
                         clipMs, n});
    }
    const unsigned half = std::max(1u, std::thread::hardware_concurrency() / 2);
    int status = 0;
    using testsupport::Listening;
    for (const bool busy : {false, true}) {
        std::optional<BusyLoops> loops;
        if (busy)
            loops.emplace(half);
        for (const Listening listening : {Listening::AsADesktop, Listening::Closely})
        for (const Case& c : cases) {
            const QString title = c.title
                + (listening == Listening::AsADesktop ? QStringLiteral(", desktop recorder")
                                                      : QStringLiteral(", recorder at 20 ms"))
                + (busy ? QStringLiteral(", busy loops on %1 cores").arg(half) : QString());
            if (!std::all_of(words.begin(), words.end(), [&](const QString& w) {
                    return w.startsWith(QLatin1Char('!')) ? !title.contains(w.mid(1)) : title.contains(w);
                }))
                continue;
            QTemporaryDir home;
            const QString go = home.filePath(QStringLiteral("go"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
                QDir().mkpath(home.filePath(QLatin1String(variable)));
                environment.insert(QLatin1String(variable), home.filePath(QLatin1String(variable)));
            }
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(c.program, c.arguments + QStringList{go});
            QByteArray told;
            const auto waitFor = [&](const QByteArray& line, int ms) {
                QElapsedTimer clock;
                clock.start();
                while (!told.contains(line) && child.state() != QProcess::NotRunning && clock.elapsed() < ms) {
                    child.waitForReadyRead(100);
                    told += child.readAllStandardOutput();
                }
                return told.contains(line);
            };
            std::optional<testsupport::SinkRecording> recording;
            if (waitFor("ready", 120000)) {
                recording.emplace(server, listening);
                // A recorder at its default latency delivers what the sink
                // played up to 2 s late: what was played before it started
                // is let through first.
                if (recording->waitStarted() && recording->waitRecorded(3000) && recording->waitStarted())
                    testsupport::writeFile(go, QByteArray());
            }
            // The recording is taken in as it comes, the pipe never full.
            testsupport::waitUntil(
                [&] {
                    if (recording)
                        recording->recordedMs();
                    return child.state() == QProcess::NotRunning;
                },
                c.plays * (c.clipMs + 6000) + 120000);
            const bool ended = child.state() == QProcess::NotRunning && child.exitCode() == 0;
            if (!ended)
                child.kill();
            child.waitForFinished(-1);
            told += child.readAllStandardOutput();
            const qint64 recordedAtTheEnd = recording ? recording->recordedMs() : 0;
            // A recorder at its default latency delivers the sink's sound in
            // blocks of up to 2 s: what was played before the close is
            // waited for, or the last play would be missed.
            if (recording)
                recording->waitRecorded(3000);
            const qsizetype toldPlays = told.count("played ");
            // The plays' moments, from the first.
            QByteArray toldMoments;
            qint64 firstAt = -1;
            for (const QByteArray& line : told.split('\n')) {
                const qsizetype at = line.indexOf(" at ");
                if (!line.startsWith("played ") && !line.startsWith("closing "))
                    continue;
                const qint64 moment = at < 0 ? -1 : line.mid(at + 4).toLongLong();
                if (firstAt < 0)
                    firstAt = moment;
                toldMoments += ' ' + QByteArray::number(moment - firstAt);
            }
            std::vector<qint64> heard = recording ? recording->heardSpans() : std::vector<qint64>{};
            // A play not heard whole, or not heard, is told in the pieces
            // heard (between silences of 20 ms), in order.
            QByteArray pieces;
            if (recording
                && (qsizetype(heard.size()) != toldPlays
                    || std::any_of(heard.begin(), heard.end(), [&](qint64 h) { return h < c.clipMs * 9 / 10; })))
                for (const auto& [at, piece] : recording->heardPieces(20))
                    pieces += ' ' + QByteArray::number(piece) + '@' + QByteArray::number(at);
            const qint64 clicks = recording ? recording->clickMs(testsupport::kLoudToneHeardPeak) : 0;
            // 0.9 s of a 1 s sound, 1.8 s of a 2 s one, 9.5 s of a 10 s one.
            const int bound = c.clipMs >= 10000 ? c.clipMs - 500 : c.clipMs * 9 / 10;
            const auto reached = std::count_if(heard.begin(), heard.end(), [&](qint64 h) { return h >= bound; });
            std::sort(heard.begin(), heard.end());
            std::printf("%-90s %s: %zu heard of %lld plays, least %lld ms, median %lld ms; %d of %d at least %d ms; "
                        "%lld ms of clicks\n",
                        qPrintable(title), ended ? "ended" : "FAILED", heard.size(), qint64(toldPlays),
                        heard.empty() ? -1LL : qint64(heard.front()), heard.empty() ? -1LL : qint64(heard[heard.size() / 2]),
                        int(reached), c.plays, bound, clicks);
            if (!pieces.isEmpty())
                std::printf("    pieces 20 ms apart (ms heard @ ms from the recording's start):%s\n    plays and close "
                            "told at (ms from the first):%s; %lld ms recorded as the program ended\n",
                            pieces.constData(), toldMoments.constData(), recordedAtTheEnd);
            std::fflush(stdout);
            status |= ended ? 0 : 1;
        }
    }
    return status;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(crashLoopSteps)
Q_COREAPP_STARTUP_FUNCTION(wholeSteps)

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepareEnvironment();
    const QString mode = argc >= 2 ? QString::fromLatin1(argv[1]) : QString();
    // A case, in this process.
    if (mode == QLatin1String("--turn") && argc >= 4)
        return gameTurns(1, argv, QString::fromLocal8Bit(argv[2]), std::max(1, atoi(argv[3])));
    if (mode == QLatin1String("--control-first") && argc >= 4) {
        QCoreApplication app(argc, argv);
        return controlFirstSounds(QString::fromLocal8Bit(argv[2]), std::max(1, atoi(argv[3])));
    }
    if (mode == QLatin1String("--deal") && argc >= 3)
        return gameDeal(1, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == QLatin1String("--crash-loop-game") && argc >= 5) {
        g_loop.cardGame = QString::fromLocal8Bit(argv[2]);
        g_loop.cycles = std::max(1, atoi(argv[3]));
        g_loop.seed = unsigned(strtoul(argv[4], nullptr, 10));
        // The program's own start, as its main() makes it.
        char* programArguments[] = {argv[0], nullptr};
        return brindlex::App::run(1, programArguments);
    }
    if (mode == QLatin1String("--whole-child") && argc >= 7 && QLatin1String(argv[2]) == QLatin1String("control")) {
        QCoreApplication app(argc, argv);
        return controlPlays(QString::fromLocal8Bit(argv[3]), std::max(1, atoi(argv[4])), std::max(0, atoi(argv[5])),
                            QString::fromLocal8Bit(argv[6]));
    }
    if (mode == QLatin1String("--whole-child") && argc >= 7) {
        g_whole = {QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]), std::max(1, atoi(argv[4])),
                   std::max(0, atoi(argv[5])), QString::fromLocal8Bit(argv[6])};
        char* programArguments[] = {argv[0], nullptr};
        return brindlex::App::run(1, programArguments);
    }
    if (mode == QLatin1String("--whole")) {
        QCoreApplication app(argc, argv);
        const int plays = argc >= 3 ? std::max(1, atoi(argv[2])) : 10;
        QStringList words;
        for (int i = 3; i < argc; ++i)
            words << QString::fromLocal8Bit(argv[i]);
        return wholeRuns(plays, words);
    }
    if (mode == QLatin1String("--crash-loop")) {
        QCoreApplication app(argc, argv);
        return crashLoop(argc >= 3 ? std::max(1, atoi(argv[2])) : 400,
                         argc >= 4 ? unsigned(strtoul(argv[3], nullptr, 10)) : 1u);
    }

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 5;
    testsupport::SoundServer server;
    if (!server.error().isEmpty()) {
        std::printf("%s\n", qPrintable(server.error()));
        return 1;
    }
    QTemporaryDir dir;
    struct Case
    {
        QString title;
        QStringList arguments;
        QString program = QCoreApplication::applicationFilePath();
    };
    std::vector<Case> cases;
    for (const char* extension : {".wav", ".aiff", ".mp3"}) {
        const QString game = bellGame(dir.path(), QLatin1String(extension));
        if (game.isEmpty()) {
            std::printf("the card game of %s could not be made\n", extension);
            return 1;
        }
        cases.push_back({QStringLiteral("game, sound card turned, %1").arg(QLatin1String(extension)),
                         {QStringLiteral("--turn"), game, QString::number(runs)}});
        cases.push_back({QStringLiteral("control, playbin, %1").arg(QLatin1String(extension)),
                         {QStringLiteral("--control-first"),
                          game + QStringLiteral("/Cartes/Cloche-1") + QLatin1String(extension), QString::number(runs)}});
    }
    const QString editor = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_sounds_editor");
    for (const char* extension : {".wav", ".aiff", ".mp3"})
        cases.push_back({QStringLiteral("editor, \"Jouer son\", %1").arg(QLatin1String(extension)),
                         {QLatin1String(extension), QString::number(runs)}, editor});
    // Once, heard to its end (its length known only once the player has
    // read it).
    cases.push_back({QStringLiteral("editor, \"Jouer son\", .mp3 of 10 s"),
                     {QStringLiteral(".mp3"), QStringLiteral("1"), QStringLiteral("10000")}, editor});
    const QString big = bigWaveGame(dir.path());
    if (big.isEmpty()) {
        std::printf("the card game of big WAVs could not be made\n");
        return 1;
    }
    cases.push_back({QStringLiteral("game, 32 WAV cards of 63 MiB dealt"), {QStringLiteral("--deal"), big}});
    int status = 0;
    for (const Case& c : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(c.program, c.arguments);
        child.waitForFinished(-1);
        const QByteArray line = child.readAllStandardOutput().trimmed();
        std::printf("%-40s %s\n", qPrintable(c.title), child.exitCode() == 0 ? line.constData() : "FAILED");
        std::fflush(stdout);
        status |= child.exitCode();
    }
    return status == 0 ? 0 : 1;
}
