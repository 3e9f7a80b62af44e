// Time and peak memory of big pictures: each picture opened on a card by the
// editor's opening routine (the decode and the card's two pictures) and read
// as a card's corner by the game's routine, and a card game of 32 photos of
// 12 MP loaded through the game's loading worker (waits at speed 0). The
// pictures are JPEGs of 48 and 200 MP (baseline and progressive), PNGs of
// 100 MP at 16 bits a channel and of 833 x 200000 grey pixels, three
// pictures whose header claims more than 200 MP, which are refused, and two
// GIFs of a 14142 x 14142 screen whose one frame is to be restored once shown,
// as large as the screen (refused: decoded, the screen and a copy of the
// frame) or of 10 x 10; then pictures at the bound in each layout whose
// decoder holds its own amount (PNG and TIFF of 8 and 16 bits, one strip or
// many, JPEGs read in one scan or several, BMP, GIF), each also decoded as a
// pair note decodes it. They are
// made first, by this program; each case then runs in a process of its own,
// so that its peak memory is its own.
//
// Run: <build>/bin/bench_bigpictures [loads of the card game, default 5] [word...]
// With words, only the cases whose title holds one of them run.
// Prints, for each case, the time and the process's peak resident memory
// (VmHWM), and that peak before the case began (the program and Qt alone).

#include "board/BoardPicture.h"
#include "board/CardGameFolder.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"
#include "window/CardLoading.h"

#include "BigPictures.h"
#include "LoadingTestHost.h"
#include "PeakMemory.h"
#include "ReadFile.h"
#include "app/MemorySettings.h"
#include "platform/DialogService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

// No box may block the benchmark: every box is answered with its first button.
class AnsweringDialogs final : public platform::DialogService
{
public:
    qint16 messageBox(const platform::MessageBoxRequest&, QWidget*) override { return 1; }
    void plainMessage(const QString&, QWidget*) override {}
    std::optional<QString> fileDialog(const platform::FileDialogRequest&, QWidget*) override { return {}; }
};

// The card game "Photos": 16 pairs of photos, four pictures in turn.
bool makePhotoGame(const QString& folder)
{
    const QString cartes = folder + QStringLiteral("/Cartes");
    if (!QDir().mkpath(cartes))
        return false;
    std::vector<QString> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(folder + QStringLiteral("/photo%1.jpg").arg(i));
        if (!testsupport::writePhoto(photos.back(), QSize(4000, 3000), i))
            return false;
    }
    for (int pair = 0; pair < 16; ++pair) {
        for (int side = 1; side <= 2; ++side) {
            if (!QFile::copy(photos[size_t((pair + side) % 4)], cartes + QStringLiteral("/photo%1-%2.jpg").arg(pair).arg(side)))
                return false;
        }
    }
    return true;
}

// The time since start, the peak and what came of the picture: its size, or
// that it was refused (a null picture).
void printPicture(const QElapsedTimer& clock, long before, const QImage& picture)
{
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%8.1f ms  peak %7.1f MB  (before %6.1f MB)  %s\n", ms, peakKilobytes() / 1024.0, before / 1024.0,
                picture.isNull() ? "refused"
                                 : qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
}

// The screen that bounds a note's pictures: the tests' offscreen one.
constexpr QSize kNoteScreen(1920, 1080);

int openOnCard(const QString& path)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    // What the editor does when a picture is opened on a card, off its main
    // thread: the decode, then the card's source and shown pictures.
    const QImage picture = common::readPictureCovering(path, bdxcreator::kPictureArea).image;
    const QImage source = bdxcreator::cardPictureCopy(picture, true);
    const QImage shown = bdxcreator::cardPictureCopy(picture, true);
    printPicture(clock, before, shown);
    return 0;
}

int readCorner(const QString& path)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    // What the game decodes of a card's picture.
    const QImage corner = common::readPictureCorner(path, brindlex::kCardSize).image;
    printPicture(clock, before, corner);
    return 0;
}

int decodeForNote(const QString& path)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    // What a pair note does with a picture of its card game: its bytes read,
    // up to the notes' cap, its size checked, then its decode within the
    // screen, off the main thread.
    QByteArray bytes;
    common::FileIdentity identity;
    if (common::readRegularFileOnce(path, common::kMaxNoticeBytes, {}, bytes, identity) != common::ReadStatus::Ok) {
        std::printf("not read: past the notes' cap\n");
        return 0;
    }
    QImage picture;
    if (common::decodablePictureSize(bytes))
        picture = common::decodePictureWithin(bytes, kNoteScreen, [] { return false; });
    printPicture(clock, before, picture);
    return 0;
}

int loadGame(const QString& folder, int loads)
{
    using namespace brindlex;
    platform::ScopedSpeed speed(0.0);
    AnsweringDialogs dialogs;
    platform::setDialogs(&dialogs);
    testsupport::LoadingTestHost host;
    BoardPicture board;
    ThreadRequests requests(host);
    LoadingWorker loader(requests, board, host);
    host.loader = &loader;
    requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);

    LoadInputs inputs = shippedLoadInputs();
    inputs.DossJeuCourant = QFileInfo(folder);
    inputs.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Photos");
    inputs.NbCartes = 32;

    const long before = peakKilobytes();
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < loads; ++i) {
        host.ended = false;
        clock.start();
        if (!loader.start(inputs))
            return 1;
        while (!host.ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!host.loaded)
            return 1;
    }
    platform::setDialogs(nullptr);
    std::sort(times.begin(), times.end());
    std::printf("%8.1f ms  peak %7.1f MB  (before %6.1f MB)  median of %d loads, slowest %.1f ms\n",
                times[times.size() / 2], peakKilobytes() / 1024.0, before / 1024.0, loads, times.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the programs do at their start.
    brindlex::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    common::allowLargePictures();
    const QStringList args = app.arguments();

    // A case, in this process.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--open"))
        return openOnCard(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("--corner"))
        return readCorner(args.at(2));
    if (args.size() >= 3 && args.at(1) == QLatin1String("--note"))
        return decodeForNote(args.at(2));
    if (args.size() >= 4 && args.at(1) == QLatin1String("--load"))
        return loadGame(args.at(2), qMax(1, args.at(3).toInt()));

    const int loads = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    // The cases whose title holds one of the words after the loads, or all.
    const QStringList only = args.mid(2);
    QTemporaryDir dir;
    struct Picture
    {
        const char* title;
        QString file;
        std::function<bool(const QString&)> make;
    };
    std::vector<Picture> pictures {
        { "48 MP JPEG (8000x6000)", QStringLiteral("photo48.jpg"),
          [](const QString& path) { return testsupport::writePhoto(path, QSize(8000, 6000), 1); } },
        { "48 MP progressive JPEG", QStringLiteral("photo48p.jpg"),
          [](const QString& path) { return testsupport::writePhoto(path, QSize(8000, 6000), 1, true); } },
        { "200 MP JPEG (16000x12500)", QStringLiteral("photo200.jpg"),
          [](const QString& path) { return testsupport::writePhoto(path, QSize(16000, 12500), 2); } },
        { "200 MP progressive JPEG", QStringLiteral("photo200p.jpg"),
          [](const QString& path) { return testsupport::writePhoto(path, QSize(16000, 12500), 2, true); } },
        { "48 MP PNG (8000x6000, 8 bits)", QStringLiteral("big48.png"),
          [](const QString& path) { return testsupport::writeBigPicture(path, "png", QSize(8000, 6000)); } },
        { "100 MP PNG, 16 bits (10000x10000)", QStringLiteral("big100-16.png"),
          [](const QString& path) { return testsupport::writeBlackPng(path, QSize(10000, 10000), true); } },
        { "166 MP grey PNG (833x200000)", QStringLiteral("grey166.png"),
          [](const QString& path) { return testsupport::writeBlackPng(path, QSize(833, 200000)); } },
        { "forged: progressive JPEG, 20000x20000", QStringLiteral("forged-p.jpg"),
          [](const QString& path) { return testsupport::writeForgedPicture(path, "progressive", QSize(20000, 20000)); } },
        { "forged: baseline JPEG, 65500x65500", QStringLiteral("forged-b.jpg"),
          [](const QString& path) { return testsupport::writeForgedPicture(path, "baseline", QSize(65500, 65500)); } },
        { "forged: grey PNG, 20000x20000", QStringLiteral("forged-g.png"),
          [](const QString& path) { return testsupport::writeForgedPicture(path, "grey", QSize(20000, 20000)); } },
        { "GIF, 14142x14142, its frame restored", QStringLiteral("restored.gif"),
          [](const QString& path) { return testsupport::writeForgedPicture(path, "gif-restored", QSize(14142, 14142)); } },
        { "GIF, 14142x14142, a 10x10 frame restored", QStringLiteral("restored-corner.gif"),
          [](const QString& path) {
              return testsupport::writeForgedPicture(path, "gif-restored-corner", QSize(14142, 14142));
          } },
    };
    // Pictures at the 200 MP bound (14142 x 14142), in each layout whose
    // decode holds its own amount; most are of zeros or forged, a few KB to
    // a few MB.
    const QSize bound(14142, 14142);
    const QSize half(10000, 10000);
    const auto png = [](QSize size, testsupport::ZeroPng kind) {
        return [size, kind](const QString& path) { return testsupport::writeZeroPng(path, size, kind); };
    };
    const auto tiff = [](QSize size, testsupport::ZeroTiff kind) {
        return [size, kind](const QString& path) { return testsupport::writeZeroTiff(path, size, kind); };
    };
    const auto forged = [](QSize size, const char* kind) {
        return [size, kind](const QString& path) { return testsupport::writeForgedPicture(path, kind, size); };
    };
    const std::vector<Picture> atTheBound {
        { "200 MP PNG, 8-bit grey", QStringLiteral("b-png8grey.png"), png(bound, {8, 0}) },
        { "200 MP PNG, 8-bit RGB", QStringLiteral("b-png8rgb.png"), png(bound, {8, 2}) },
        { "200 MP PNG, 8-bit RGBA", QStringLiteral("b-png8rgba.png"), png(bound, {8, 6}) },
        { "200 MP PNG, 8-bit RGB, interlaced", QStringLiteral("b-png8rgbi.png"), png(bound, {8, 2, false, true}) },
        { "200 MP PNG, 16-bit grey", QStringLiteral("b-png16grey.png"), png(bound, {16, 0}) },
        { "200 MP PNG, 16-bit grey, keyed", QStringLiteral("b-png16greyk.png"), png(bound, {16, 0, true}) },
        { "200 MP PNG, 16-bit grey and alpha", QStringLiteral("b-png16greya.png"), png(bound, {16, 4}) },
        { "200 MP PNG, 16-bit RGB", QStringLiteral("b-png16rgb.png"), png(bound, {16, 2}) },
        { "200 MP PNG, 16-bit RGBA", QStringLiteral("b-png16rgba.png"), png(bound, {16, 6}) },
        { "100 MP PNG, 16-bit RGBA", QStringLiteral("h-png16rgba.png"), png(half, {16, 6}) },
        { "200 MP TIFF, 8-bit grey, one strip", QStringLiteral("b-tif8grey1.tif"), tiff(bound, {8, 1, 1}) },
        { "200 MP TIFF, 8-bit RGB, one strip", QStringLiteral("b-tif8rgb1.tif"), tiff(bound, {8, 3, 2}) },
        { "200 MP TIFF, 8-bit RGB, strips of 64 rows", QStringLiteral("b-tif8rgbn.tif"), tiff(bound, {8, 3, 2, false, 64}) },
        { "200 MP TIFF, 8-bit RGBA, one strip", QStringLiteral("b-tif8rgba1.tif"), tiff(bound, {8, 4, 2, true}) },
        { "200 MP TIFF, 16-bit grey, one strip", QStringLiteral("b-tif16grey1.tif"), tiff(bound, {16, 1, 1}) },
        { "200 MP TIFF, 16-bit grey and alpha, strips of 64 rows", QStringLiteral("b-tif16greyan.tif"),
          tiff(bound, {16, 2, 1, true, 64}) },
        { "200 MP TIFF, 16-bit RGB, one strip", QStringLiteral("b-tif16rgb1.tif"), tiff(bound, {16, 3, 2}) },
        { "200 MP TIFF, 16-bit RGB, strips of 64 rows", QStringLiteral("b-tif16rgbn.tif"),
          tiff(bound, {16, 3, 2, false, 64}) },
        { "200 MP TIFF, 16-bit RGBA, strips of 64 rows", QStringLiteral("b-tif16rgban.tif"),
          tiff(bound, {16, 4, 2, true, 64}) },
        { "100 MP TIFF, 32-bit float RGB, strips of 64 rows", QStringLiteral("h-tif32frgbn.tif"),
          tiff(half, {32, 3, 2, false, 64, 3}) },
        { "200 MP JPEG, baseline (forged)", QStringLiteral("b-jpgb.jpg"), forged(bound, "baseline") },
        { "200 MP JPEG, baseline, scans apart (forged)", QStringLiteral("b-jpgbs.jpg"), forged(bound, "baseline-scans-apart") },
        { "200 MP JPEG, baseline, 4 components (forged)", QStringLiteral("b-jpgb4.jpg"),
          forged(bound, "baseline-four-components") },
        { "200 MP JPEG, progressive (forged)", QStringLiteral("b-jpgp.jpg"), forged(bound, "progressive") },
        { "200 MP JPEG, progressive, grey (forged)", QStringLiteral("b-jpgpg.jpg"), forged(bound, "progressive-grey") },
        { "200 MP JPEG, progressive, full colour (forged)", QStringLiteral("b-jpgpf.jpg"),
          forged(bound, "progressive-full-colour") },
        { "200 MP JPEG, progressive, 4 components (forged)", QStringLiteral("b-jpgp4.jpg"),
          forged(bound, "progressive-four-components") },
        { "200 MP BMP, 24 bits", QStringLiteral("b-bmp24.bmp"),
          [bound](const QString& path) { return testsupport::writeBigPicture(path, "bmp", bound); } },
        { "200 MP GIF (a 10x10 frame)", QStringLiteral("b-gif.gif"), forged(bound, "gif-screen") },
    };
    pictures.insert(pictures.end(), atTheBound.begin(), atTheBound.end());
    const QString game = dir.filePath(QStringLiteral("Photos"));

    struct Case
    {
        QString title;
        QStringList arguments;
        QString file;
        const Picture* picture; // nothing for the card game
    };
    std::vector<Case> cases;
    const std::pair<const char*, const char*> modes[] = {
        { "--open", "editor, opened:" }, { "--corner", "game, corner: " }, { "--note", "game, note:   " }
    };
    for (const auto& [mode, where] : modes) {
        for (const Picture& picture : pictures) {
            const QString path = dir.filePath(picture.file);
            cases.push_back({ QStringLiteral("%1 %2").arg(QLatin1String(where), QLatin1String(picture.title)),
                              { QLatin1String(mode), path }, path, &picture });
        }
    }
    cases.push_back({ QStringLiteral("game, 32 photos of 12 MP (4000x3000) loaded"),
                      { QStringLiteral("--load"), game, QString::number(loads) },
                      game + QStringLiteral("/Cartes/photo0-1.jpg"), nullptr });
    std::erase_if(cases, [&only](const Case& c) {
        return !only.isEmpty()
            && std::none_of(only.begin(), only.end(), [&c](const QString& word) { return c.title.contains(word); });
    });

    std::printf("making the pictures...\n");
    std::fflush(stdout);
    for (const Picture& picture : pictures) {
        const QString path = dir.filePath(picture.file);
        if (std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.picture == &picture; })
            && !QFile::exists(path) && !picture.make(path)) {
            std::printf("%s could not be made\n", picture.title);
            return 1;
        }
    }
    if (std::any_of(cases.begin(), cases.end(), [](const Case& c) { return !c.picture; }) && !makePhotoGame(game)) {
        std::printf("the card game could not be made\n");
        return 1;
    }

    int status = 0;
    for (const Case& c : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), c.arguments);
        child.waitForFinished(-1);
        const QByteArray line = child.readAllStandardOutput().trimmed();
        std::printf("%-60s (file %7.2f MB): %s\n", qPrintable(c.title), double(QFileInfo(c.file).size()) / (1024 * 1024),
                    child.exitCode() == 0 ? line.constData() : "FAILED");
        std::fflush(stdout);
        status |= child.exitCode();
    }
    return status == 0 ? 0 : 1;
}
