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

#include "app/App.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "FolderFixtures.h"
#include "ProgramProcess.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "SoundTiming.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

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
        if (testsupport::closeFirstStartAbout())
            return;
        bdxcreator::WinMain* w = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<bdxcreator::WinMain*>(widget); window && window->isVisible())
                w = window;
        }
        if (w == nullptr || !Fncts::DrapMenu || !platform::soundsStarted())
            return;
        if (!shown) {
            for (int row = 0; row < w->PopupCartes()->ListCount(); ++row) {
                if (w->PopupCartes()->List(row) == QLatin1String("Cloche")) {
                    w->PopupCartes()->setListIndex(row);
                    shown = true;
                    testsupport::tell("ready");
                    return;
                }
            }
            testsupport::tell("no bell");
            QCoreApplication::exit(3);
            return;
        }
        if (!QFileInfo::exists(g_whole.go) || (since.isValid() && since.elapsed() < g_whole.gapMs))
            return;
        if (played >= g_whole.plays) {
            timer->stop();
            w->close();
            return;
        }
        w->PushButtJouerSon()->click();
        testsupport::tell("played " + QByteArray::number(++played));
        since.start();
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
    if (argc < 3)
        return 2;
    char* programArguments[] = {argv[0], nullptr};
    return editorClicks(1, programArguments, QString::fromLatin1(argv[1]), std::max(1, atoi(argv[2])),
                        argc >= 4 ? std::max(100, atoi(argv[3])) : kClipMs);
}
