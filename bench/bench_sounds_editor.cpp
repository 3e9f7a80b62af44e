// The editor's part of bench_sounds: "Jouer son" clicked on card 1 of each
// format, in the editor's main window shown on a small card game, timed to
// the first sound heard at the sound server that bench_sounds started
// (PULSE_SERVER), with what is heard of it; then a change of card and back
// while the sound plays.
//
// Run by bench_sounds: bench_sounds_editor EXTENSION CLICKS [CLIP_MS]

#include "app/App.h"
#include "window/WinMain.h"

#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "SoundTiming.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::prepareEnvironment();
    if (argc < 3)
        return 2;
    char* programArguments[] = {argv[0], nullptr};
    return editorClicks(1, programArguments, QString::fromLatin1(argv[1]), std::max(1, atoi(argv[2])),
                        argc >= 4 ? std::max(100, atoi(argv[3])) : kClipMs);
}
