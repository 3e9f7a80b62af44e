// Sounds as heard, through the programs' own sound service playing to a
// sound server of the benchmark's own (PulseAudio with a null sink, its
// output recorded): the time from a sound card's turn in the game (a click
// on the card of a card game dealt by the real main window) and from a
// click on the editor's "Jouer son" to the first sound heard, for WAV, AIFF
// and MP3, with the main thread's longest stall meanwhile (told by a timer
// of 5 ms); and the peak resident memory (VmHWM) of the game dealing 32 WAV
// cards at the sound cap (64 MiB; hard links of one file). The game's waits
// run at speed 0, so that a turn's animation is left out: the time is the
// sound's own. Each case runs in a process of its own; the editor's in
// bench_sounds_editor.
//
// Run: <build>/bin/bench_sounds [turns or clicks per case, default 5]
// Needs pulseaudio, parec and lame (scripts/install-deps).

#include "app/App.h"
#include "app/MemorySettings.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"

#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "SoundFixtures.h"
#include "SoundTiming.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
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

// A copy of the build's "Classic" whose bell is a sound of the format.
QString bellGame(const QString& root, const QString& extension)
{
    const QString folder = root + QStringLiteral("/Cloche ") + extension.mid(1);
    if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"), folder)
        || !QFile::remove(folder + QStringLiteral("/Cartes/Cloche-1.wav"))
        || !testsupport::writeLoudTone(folder + QStringLiteral("/Cartes/Cloche-1") + extension, kClipMs).isEmpty())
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepareEnvironment();
    const QString mode = argc >= 2 ? QString::fromLatin1(argv[1]) : QString();
    // A case, in this process.
    if (mode == QLatin1String("--turn") && argc >= 4)
        return gameTurns(1, argv, QString::fromLocal8Bit(argv[2]), std::max(1, atoi(argv[3])));
    if (mode == QLatin1String("--deal") && argc >= 3)
        return gameDeal(1, argv, QString::fromLocal8Bit(argv[2]));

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
    }
    const QString editor = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_sounds_editor");
    for (const char* extension : {".wav", ".aiff", ".mp3"})
        cases.push_back({QStringLiteral("editor, \"Jouer son\", %1").arg(QLatin1String(extension)),
                         {QLatin1String(extension), QString::number(runs)}, editor});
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
