// The editor's part of bench_sounds: "Jouer son" clicked on card 1 of each
// format, in the editor's main window shown on a small card game, timed to
// the first sound heard at the sound server that bench_sounds started
// (PULSE_SERVER), with what is heard of it; then a change of card and back
// while the sound plays.
//
// Run by bench_sounds: bench_sounds_editor EXTENSION CLICKS [CLIP_MS]
//
// And the editor's part of bench_sounds' whole-sound runs: its own start
// (App::run) on a games folder of its own whose "Classic" has the pair
// "Cloche" of two sounds of the format and length, "Jouer son" on it
// clicked PLAYS times, GAP_MS apart, once the file GO exists.
//
// Run by bench_sounds: bench_sounds_editor --whole-child EXTENSION CLIP_MS PLAYS GAP_MS GO
//
// The memory run: at a sound server of its own, the editor's own start in a
// process of its own, "Jouer son" on the 1 s sound of "Cloche", then
// another pair, CYCLES times, 150 ms a step; its resident memory, threads
// and descriptors told every 50 cycles.
//
// Run: <build>/bin/bench_sounds_editor --memory [cycles, default 600] [extension, default .aiff]

#include "app/App.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "ProgramProcess.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "SoundTiming.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

namespace {

int editorClicks(int argc, char** argv, const QString& extension, int runs, int clipMs)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    platform::ScopedSpeed speed(0.0);
    testsupport::ShownWindow shown;
    testsupport::writeSmallCardGame(shown.f.jeux, QStringLiteral("Classic"));
    for (const char* card : {"P15-1.txt", "P15-2.txt"})
        QFile::remove(shown.cartes() + u'/' + QLatin1String(card));
    for (const char* card : {"/Son-1", "/Son-2"}) {
        const QString made = testsupport::writeLoudTone(shown.cartes() + QLatin1String(card) + extension, clipMs);
        if (!made.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(made));
            return 1;
        }
    }
    shown.open(true);
    const testsupport::ProgramSounds programme(shown.sounds);
    // Started as the program starts it, before the first click.
    platform::prepareSounds();
    testsupport::waitUntil(platform::soundsStarted);
    shown.show(QStringLiteral("Son"));
    QPushButton* button = shown.w.PushButtJouerSon();
    Figures figures;
    figures.clipMs = clipMs;
    for (int i = 0; i < runs; ++i) {
        platform::advanceTicks(60);
        if (!timeFirstSound([&] { button->click(); }, figures))
            return 1;
    }
    print(figures);
    if (clipMs != kClipMs) {
        std::printf("\n");
        return 0;
    }
    // A change of card and back while the sound plays; then the close of the
    // window while it plays.
    const auto stallOf = [&](const std::function<void()>& action) {
        StallWatch stalls;
        platform::advanceTicks(60);
        button->click();
        stalls.start();
        action();
        QElapsedTimer settle;
        settle.start();
        testsupport::waitUntil([&] { return settle.elapsed() > clipMs; }, 10000);
        return stalls.longest();
    };
    const qint64 change = stallOf([&] {
        shown.show(QStringLiteral("P00"));
        shown.show(QStringLiteral("Son"));
    });
    const qint64 close = stallOf([&] { shown.w.close(); });
    std::printf("; change of card %lld ms, close %lld ms\n", qint64(change), qint64(close));
    return 0;
}

// The editor's window once it is shown, its card game read and the sound
// system started (the first start's "about" box closed), else nothing.
bdxcreator::WinMain* windowAtRest()
{
    if (testsupport::closeFirstStartAbout())
        return nullptr;
    bdxcreator::WinMain* w = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<bdxcreator::WinMain*>(widget); window && window->isVisible())
            w = window;
    }
    if (w == nullptr || !Fncts::DrapMenu || !platform::soundsStarted())
        return nullptr;
    return w;
}

// Shows the pair of that name in w's list of pairs; false where there is none.
bool showPair(bdxcreator::WinMain* w, const QString& pair)
{
    for (int row = 0; row < w->PopupCartes()->ListCount(); ++row) {
        if (w->PopupCartes()->List(row) == pair) {
            w->PopupCartes()->setListIndex(row);
            return true;
        }
    }
    return false;
}

// The whole-sound run's sound, plays, gap and the file that starts them.
struct WholeRun
{
    QString extension;
    int clipMs = 0;
    int plays = 0;
    int gapMs = 0;
    QString go;
};
WholeRun g_whole;

// Once the window is at rest on "Cloche" with the sound system started, it
// tells "ready"; once the file g_whole.go exists, "Jouer son" is clicked,
// gap apart, and the window closed after the last click's gap.
void wholeSteps()
{
    if (g_whole.plays == 0)
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, played = 0, shown = false, since = QElapsedTimer()]() mutable {
        bdxcreator::WinMain* w = windowAtRest();
        if (w == nullptr)
            return;
        if (!shown) {
            if (showPair(w, QStringLiteral("Cloche"))) {
                shown = true;
                testsupport::tell("ready");
                return;
            }
            testsupport::tell("no bell");
            QCoreApplication::exit(3);
            return;
        }
        if (!QFileInfo::exists(g_whole.go) || (since.isValid() && since.elapsed() < g_whole.gapMs))
            return;
        if (played >= g_whole.plays) {
            timer->stop();
            testsupport::tell("closing at " + QByteArray::number(steadyMs()));
            w->close();
            return;
        }
        w->PushButtJouerSon()->click();
        testsupport::tell("played " + QByteArray::number(++played) + " at " + QByteArray::number(steadyMs()));
        since.start();
    });
    timer->start();
}

// The memory run's editor: "Jouer son" on "Cloche", then another pair,
// then "Cloche" again, cycle after cycle, a step every kMemoryStepMs; the
// process's resident memory, threads and open descriptors told every 50
// cycles.
int g_memoryCycles = 0;
constexpr int kMemoryStepMs = 150;

// A line of /proc/self/status, in its own words ("VmRSS", "Threads").
QByteArray statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name) && line.size() > qsizetype(std::strlen(name)) && line[std::strlen(name)] == ':')
            return line.mid(qsizetype(std::strlen(name)) + 1).simplified();
    }
    return QByteArray();
}

void memorySteps()
{
    if (g_memoryCycles == 0)
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(kMemoryStepMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = 0]() mutable {
        bdxcreator::WinMain* w = windowAtRest();
        if (w == nullptr)
            return;
        const int cycle = step / 3;
        if (step % 3 == 0) {
            if (cycle % 50 == 0) {
                const qsizetype descriptors = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
                testsupport::tell("cycle " + QByteArray::number(cycle) + " VmRSS " + statusField("VmRSS") + " VmHWM "
                                  + statusField("VmHWM") + " threads " + statusField("Threads") + " fds "
                                  + QByteArray::number(descriptors));
            }
            if (cycle >= g_memoryCycles) {
                timer->stop();
                w->close();
                return;
            }
            if (!showPair(w, QStringLiteral("Cloche"))) {
                testsupport::tell("no bell");
                QCoreApplication::exit(3);
                return;
            }
        } else if (step % 3 == 1) {
            w->PushButtJouerSon()->click();
        } else {
            showPair(w, QStringLiteral("P00"));
        }
        ++step;
    });
    timer->start();
}

// The editor's own games folder, in its data folder, named in its own
// preferences: "Classic" whose last pair is "Cloche".
bool writeWholeGames()
{
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/jeux");
    testsupport::writeSmallCardGame(root, QStringLiteral("Classic"));
    const QString cartes = root + QStringLiteral("/Classic/Cartes/");
    if (!QFile::remove(cartes + QStringLiteral("P15-1.txt")) || !QFile::remove(cartes + QStringLiteral("P15-2.txt")))
        return false;
    for (const char* card : {"Cloche-1", "Cloche-2"}) {
        if (!testsupport::writeLoudTone(cartes + QLatin1String(card) + g_whole.extension, g_whole.clipMs).isEmpty())
            return false;
    }
    return testsupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/BdxCreator Prefs.txt"),
                                  "Chemin DossJeux :@: " + Fncts::AbsPath_f(QFileInfo(root), true).toUtf8()
                                      + "\nNom Jeu Courant :@: Classic\n");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(wholeSteps)
Q_COREAPP_STARTUP_FUNCTION(memorySteps)

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepareEnvironment();
    if (argc >= 7 && QByteArray(argv[1]) == "--whole-child") {
        g_whole = {QString::fromLatin1(argv[2]), std::max(100, atoi(argv[3])), std::max(1, atoi(argv[4])),
                   std::max(0, atoi(argv[5])), QString::fromLocal8Bit(argv[6])};
        if (!writeWholeGames())
            return 1;
        char* arguments[] = {argv[0], nullptr};
        return bdxcreator::App::run(1, arguments);
    }
    if (argc >= 4 && QByteArray(argv[1]) == "--memory-child") {
        g_whole.extension = QString::fromLatin1(argv[2]);
        g_whole.clipMs = kClipMs;
        g_memoryCycles = std::max(1, atoi(argv[3]));
        if (!writeWholeGames())
            return 1;
        char* arguments[] = {argv[0], nullptr};
        return bdxcreator::App::run(1, arguments);
    }
    if (argc >= 2 && QByteArray(argv[1]) == "--memory") {
        QCoreApplication app(argc, argv);
        const testsupport::SoundServer server;
        if (!server.error().isEmpty()) {
            std::printf("%s\n", qPrintable(server.error()));
            return 1;
        }
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            QDir().mkpath(home.filePath(QLatin1String(variable)));
            environment.insert(QLatin1String(variable), home.filePath(QLatin1String(variable)));
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory-child"), argc >= 4 ? QString::fromLatin1(argv[3]) : QStringLiteral(".aiff"),
                     QString::number(argc >= 3 ? std::max(1, atoi(argv[2])) : 600)});
        child.waitForFinished(-1);
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    if (argc < 3)
        return 2;
    char* programArguments[] = {argv[0], nullptr};
    return editorClicks(1, programArguments, QString::fromLatin1(argv[1]), std::max(1, atoi(argv[2])),
                        argc >= 4 ? std::max(100, atoi(argv[3])) : kClipMs);
}
