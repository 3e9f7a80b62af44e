// Time per board load through the loading worker and its request server:
// the shipped card game "Classic" (16 cards) and a generated card game of 32
// picture cards (32 cards). Waits run at speed 0, so the figure is the work of
// a load and its main-thread round trips, without the pauses that keep the
// full bar on screen.
//
// Run: <build>/bin/bench_loading [loads per game, default 20]
// Prints the median and the mean time of a load for each card game.

#include "board/BoardPicture.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"

#include "app/MemorySettings.h"
#include "LoadingTestHost.h"
#include "platform/DialogService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace brindlex;

namespace {

// No box may block the benchmark: every box is answered with its first button.
class AnsweringDialogs final : public platform::DialogService
{
public:
    int shown = 0;
    qint16 messageBox(const platform::MessageBoxRequest&, QWidget*) override
    {
        ++shown;
        return 1;
    }
    void plainMessage(const QString&, QWidget*) override { ++shown; }
    std::optional<QString> fileDialog(const platform::FileDialogRequest&, QWidget*) override { return {}; }
};

QString makePictureGame(const QString& root)
{
    const QString folder = root + QStringLiteral("/Images32");
    QDir().mkpath(folder + QStringLiteral("/Cartes"));
    for (int pair = 0; pair < 16; ++pair) {
        QImage picture(100, 142, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(pair * 22, 160, 230));
        QPainter painter(&picture);
        painter.setBrush(QColor::fromHsv((pair * 22 + 180) % 360, 200, 120));
        painter.drawEllipse(QRect(15, 30, 70, 70));
        painter.end();
        for (const char* suffix : {"-1", "-2"})
            picture.save(folder + QStringLiteral("/Cartes/img%1%2.png").arg(pair).arg(QLatin1String(suffix)));
    }
    return folder;
}

struct LoadTimes
{
    double median = -1; // negative when a load failed
    double mean = -1;
};

// Milliseconds per load: the median (the figure: a busy machine delays some
// loads) and the mean.
LoadTimes timeLoads(const QString& folder, const QString& reference, qint16 nbCartes, int loads)
{
    testsupport::LoadingTestHost host;
    BoardPicture board;
    ThreadRequests requests(host);
    LoadingWorker loader(requests, board, host);
    host.loader = &loader;
    requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);

    LoadInputs inputs = shippedLoadInputs();
    inputs.DossJeuCourant = QFileInfo(folder);
    inputs.PathJeuCourant = reference;
    inputs.NbCartes = nbCartes;

    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < loads; ++i) {
        host.ended = false;
        clock.start();
        if (!loader.start(inputs))
            return {};
        // Blocks until an event comes: the main thread sleeps between the
        // worker's requests, as in the game, instead of spinning.
        while (!host.ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!host.loaded)
            return {};
    }
    LoadTimes result;
    result.mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    result.median = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // As the game does at its start.
    brindlex::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int loads = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    platform::ScopedSpeed speed(0.0);
    AnsweringDialogs dialogs;
    platform::setDialogs(&dialogs);

    QTemporaryDir dir;
    const QString classic = QCoreApplication::applicationDirPath() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic");
    const LoadTimes classicMs = timeLoads(classic, QStringLiteral("\\DurazEdezi\\Classic"), 16, loads);
    const LoadTimes picturesMs =
        timeLoads(makePictureGame(dir.path()), QStringLiteral("\\DurazEdezi\\Images32"), 32, loads);

    std::printf("board load, Classic, 16 cards:          median %7.1f ms, mean %7.1f ms per load (%d loads)\n",
                classicMs.median, classicMs.mean, loads);
    std::printf("board load, 32 picture cards, 32 dealt: median %7.1f ms, mean %7.1f ms per load (%d loads)\n",
                picturesMs.median, picturesMs.mean, loads);
    if (dialogs.shown > 0)
        std::printf("note: %d message boxes were answered during the loads\n", dialogs.shown);
    platform::setDialogs(nullptr);
    return classicMs.median < 0 || picturesMs.median < 0 ? 1 : 0;
}
