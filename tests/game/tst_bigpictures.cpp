// Card games holding a picture larger than Qt's default decoding limit,
// loaded by the loading worker under the game's own application object: the
// load goes on with the size message, and the card, the back or the board
// shows the picture's top-left corner, in every picture format.

#include "app/App.h"
#include "app/FileTypes.h"
#include "board/BoardPicture.h"
#include "board/LoadingWorker.h"
#include "board/ThreadRequests.h"

#include "BigPictures.h"
#include "ExchangeAtOpen.h"
#include "FolderFixtures.h"
#include "LoadingTestHost.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace brindlex;

namespace {

struct Fixture
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::FakeKeys keys;
    testsupport::LoadingTestHost host;
    BoardPicture board;
    ThreadRequests requests{host};
    LoadingWorker loader{requests, board, host};

    Fixture()
    {
        host.loader = &loader;
        requests.setWorkers(nullptr, &loader.ThreadChgPlateau(), nullptr);
    }

    bool load(const QString& folder)
    {
        LoadInputs inputs = shippedLoadInputs();
        inputs.DossJeuCourant = QFileInfo(folder);
        inputs.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Photos");
        inputs.NbCartes = 32;
        if (!loader.start(inputs))
            return false;
        return testsupport::waitUntil([&] { return host.ended; }, 120000);
    }
};

// The card game of 16 pairs of text cards at folder, where the picture file
// (a path in the folder) goes: a picture card takes the place of a text card,
// "big-1", its partner staying text. False on a failure.
bool writeTextGame(const QString& folder, const QString& file)
{
    if (!QDir().mkpath(folder + QStringLiteral("/Cartes")))
        return false;
    for (int i = 0; i < 16; ++i) {
        for (const char* suffix : {"-1", "-2"}) {
            if (!testsupport::writeFile(folder + QStringLiteral("/Cartes/p%1%2.txt").arg(i).arg(QLatin1String(suffix)),
                                        "carte"))
                return false;
        }
    }
    return !file.startsWith(QLatin1String("Cartes/"))
        || (QFile::remove(folder + QStringLiteral("/Cartes/p0-1.txt"))
            && QFile::rename(folder + QStringLiteral("/Cartes/p0-2.txt"), folder + QStringLiteral("/Cartes/big-2.txt")));
}

} // namespace

class TstBigPictures : public QObject
{
    Q_OBJECT

private slots:
    void bigPicture_loadsWithTheSizeMessage_data()
    {
        QTest::addColumn<QString>("file"); // in the card game's folder
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        // Exchanged just as the game opens it for a grey PNG of 20000x20000,
        // refused for its size: the picture read is the one opened, its
        // size checked and its pixels read through that open.
        QTest::addColumn<bool>("exchanged");
        const QString cards = Localisation::Txt_TailleImgCartes();
        // Just over Qt's default limit of 128 MB decoded: 6000 x 6000 at 4
        // bytes a pixel is 144 MB. The photo of a phone: 8000 x 6000.
        QTest::newRow("JPEG 8000x6000 card") << "Cartes/big-1.jpg" << QSize(8000, 6000) << cards << false;
        QTest::newRow("PNG 6000x6000 card") << "Cartes/big-1.png" << QSize(6000, 6000) << cards << false;
        QTest::newRow("BMP 6000x6000 card") << "Cartes/big-1.bmp" << QSize(6000, 6000) << cards << false;
        QTest::newRow("TIFF 6000x6000 card") << "Cartes/big-1.tif" << QSize(6000, 6000) << cards << false;
        QTest::newRow("GIF 6000x6000 card") << "Cartes/big-1.gif" << QSize(6000, 6000) << cards << false;
        QTest::newRow("JPEG 8000x6000 back")
            << "Dos.jpg" << QSize(8000, 6000) << Localisation::Txt_TailleImgCarteDos() << false;
        QTest::newRow("PNG 6000x6000 background")
            << "Fond.png" << QSize(6000, 6000) << Localisation::Txt_TailleImgFond() << false;
        QTest::newRow("PNG 2000x2000 card, exchanged at its open")
            << "Cartes/big-1.png" << QSize(2000, 2000) << cards << true;
        QTest::newRow("PNG 2000x2000 back, exchanged at its open")
            << "Dos.png" << QSize(2000, 2000) << Localisation::Txt_TailleImgCarteDos() << true;
        QTest::newRow("PNG 2000x2000 background, exchanged at its open")
            << "Fond.png" << QSize(2000, 2000) << Localisation::Txt_TailleImgFond() << true;
    }
    void bigPicture_loadsWithTheSizeMessage()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QString, message);
        QFETCH(bool, exchanged);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Photos"));
        QVERIFY(writeTextGame(folder, file));
        const QString path = folder + u'/' + file;
        QVERIFY(testsupport::writeBigPicture(path, QFileInfo(path).suffix().toLatin1(), size));
        const QString replacement = dir.filePath(QStringLiteral("grand.png"));
        QVERIFY(testsupport::writeForgedPicture(replacement, "grey", QSize(20000, 20000)));
        std::optional<testsupport::ExchangeAtOpen> exchange;
        if (exchanged)
            exchange.emplace(path, replacement);

        Fixture f;
        QVERIFY(f.load(folder));
        QCOMPARE(exchange && exchange->exchanged(), exchanged);
        QVERIFY(f.host.loaded);
        QCOMPARE(int(f.dialogs.boxes.size()), 1);
        QCOMPARE(f.dialogs.boxes[0].request.message, message);

        // What is shown is the picture's top-left corner, unscaled.
        const LoadedBoard& result = f.loader.result();
        QImage shown;
        if (file.startsWith(QLatin1String("Dos"))) {
            shown = result.CarteVerso;
        } else if (file.startsWith(QLatin1String("Fond"))) {
            shown = f.board.Fond();
            QVERIFY(testsupport::nearColour(shown.pixelColor(400, 300), testsupport::kBigPictureRest));
        } else {
            for (int cell = 0; cell < 32; ++cell) {
                if (result.NomCarte.at(cell) == QLatin1String("big-1"))
                    shown = result.CarteRecto.at(cell);
            }
        }
        QVERIFY(!shown.isNull());
        QVERIFY(testsupport::nearColour(shown.pixelColor(50, 70), testsupport::kBigPictureCorner));
    }

    // A picture whose header claims more than 200 million pixels is refused
    // before it is decoded, as a file that cannot be read is: the load fails,
    // with no size message. Each file holds a few hundred bytes to a few
    // hundred KB; decoded, the progressive JPEG and the PNGs would take
    // gigabytes. So is one whose header does not give the size decoded (an
    // icon's entry saying 256 x 256 holds the PNG, whatever the file's name).
    // A picture of 200 million pixels is
    // not refused for its size, and its format is told by its content.
    void forgedSize_failsTheLoad_data()
    {
        QTest::addColumn<QString>("file"); // in the card game's folder
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("refused");
        const QSize huge(65500, 65500);
        const QSize big(20000, 20000);
        QTest::newRow("baseline JPEG claiming 65500x65500, card")
            << "Cartes/big-1.jpg" << QByteArray("baseline") << huge << true;
        QTest::newRow("progressive JPEG claiming 20000x20000, card")
            << "Cartes/big-1.jpg" << QByteArray("progressive") << big << true;
        QTest::newRow("grey PNG of 20000x20000, card") << "Cartes/big-1.png" << QByteArray("grey") << big << true;
        QTest::newRow("baseline JPEG claiming 65500x65500, back") << "Dos.jpg" << QByteArray("baseline") << huge << true;
        QTest::newRow("progressive JPEG claiming 20000x20000, background")
            << "Fond.jpg" << QByteArray("progressive") << big << true;
        QTest::newRow("grey PNG of 20000x20000, back") << "Dos.png" << QByteArray("grey") << big << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000, card")
            << "Cartes/big-1.png" << QByteArray("ico") << big << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000, back")
            << "Dos.png" << QByteArray("ico") << big << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000, background")
            << "Fond.png" << QByteArray("ico") << big << true;
        QTest::newRow("cursor of 256x256 holding a grey PNG of 20000x20000, card")
            << "Cartes/big-1.bmp" << QByteArray("cur") << big << true;
        // Qt reads the height of a BMP stored top-down as negative: such a
        // picture is read at the height's size, refused past the bound.
        QTest::newRow("top-down BMP claiming 40000x6000, card")
            << "Cartes/big-1.bmp" << QByteArray("top-down") << QSize(40000, 6000) << true;
        QTest::newRow("top-down BMP of 2000x1000, card")
            << "Cartes/big-1.bmp" << QByteArray("top-down") << QSize(2000, 1000) << false;
        // Either side of the bound; a baseline JPEG's corner is decoded alone.
        QTest::newRow("baseline JPEG claiming 20001x10000, card")
            << "Cartes/big-1.jpg" << QByteArray("baseline") << QSize(20001, 10000) << true;
        QTest::newRow("baseline JPEG claiming 20000x10000, card")
            << "Cartes/big-1.jpg" << QByteArray("baseline") << QSize(20000, 10000) << false;
        QTest::newRow("baseline JPEG claiming 20000x10000, card named .png")
            << "Cartes/big-1.png" << QByteArray("baseline") << QSize(20000, 10000) << false;
        // Qt's reader gives a GIF's frame, its decoder fills the GIF's
        // screen: one past the bound whose frame is 10x10 would take 800 MB.
        // Where the screen gives no size, the frame's is decoded.
        const QSize pastBound(20001, 10000);
        QTest::newRow("GIF whose screen is 20001x10000 and frame 10x10, card")
            << "Cartes/big-1.gif" << QByteArray("gif-screen") << pastBound << true;
        QTest::newRow("GIF whose screen is 20001x10000 and frame 10x10, back")
            << "Dos.gif" << QByteArray("gif-screen") << pastBound << true;
        QTest::newRow("GIF whose screen is 20001x10000 and frame 10x10, background")
            << "Fond.gif" << QByteArray("gif-screen") << pastBound << true;
        QTest::newRow("GIF whose screen is 0x0 and frame 20001x10000, card")
            << "Cartes/big-1.gif" << QByteArray("gif-no-screen") << pastBound << true;
        // A frame restored once shown (disposal 3) is copied aside as it is
        // decoded: its area counts beside the screen's. 14142x14142 and such
        // a frame would take 1.6 GB.
        const QSize square(14142, 14142);
        QTest::newRow("GIF of 14142x14142 whose frame is restored, card")
            << "Cartes/big-1.gif" << QByteArray("gif-restored") << square << true;
        QTest::newRow("GIF of 14142x14142 whose frame is restored, back")
            << "Dos.gif" << QByteArray("gif-restored") << square << true;
        QTest::newRow("GIF of 14142x14142 whose frame is restored, background")
            << "Fond.gif" << QByteArray("gif-restored") << square << true;
        QTest::newRow("GIF of 10001x10000 whose frame is restored, card")
            << "Cartes/big-1.gif" << QByteArray("gif-restored") << QSize(10001, 10000) << true;
        QTest::newRow("GIF of 10000x10000 whose frame is restored, card")
            << "Cartes/big-1.gif" << QByteArray("gif-restored") << QSize(10000, 10000) << false;
        // What each decoder holds counts against 800 MB, 4 bytes a pixel of
        // the bound: 16-bit RGB at 8 bytes a pixel; an 8-bit RGB TIFF in one
        // strip at 4, and 3 more for the strip that libtiff decodes whole
        // beside it; a JPEG read in more than one scan (progressive, or whose
        // first scan leaves out a component) at 2 bytes a coefficient,
        // 64 to a block, each component at full resolution here. Either side
        // of what each may hold, about 1 % from it.
        const QSize past16(10200, 10050);
        const QSize within16(10000, 10000);
        QTest::newRow("16-bit RGB PNG of 10200x10050, card")
            << "Cartes/big-1.png" << QByteArray("png-16-rgb") << past16 << true;
        QTest::newRow("16-bit RGB PNG of 10200x10050, back") << "Dos.png" << QByteArray("png-16-rgb") << past16 << true;
        QTest::newRow("16-bit RGB PNG of 10000x10000, card")
            << "Cartes/big-1.png" << QByteArray("png-16-rgb") << within16 << false;
        QTest::newRow("16-bit RGB TIFF of 10200x10050, card")
            << "Cartes/big-1.tif" << QByteArray("tiff-16-rgb") << past16 << true;
        QTest::newRow("16-bit RGB TIFF of 10200x10050, background")
            << "Fond.tif" << QByteArray("tiff-16-rgb") << past16 << true;
        QTest::newRow("16-bit RGB TIFF of 10000x10000, card")
            << "Cartes/big-1.tif" << QByteArray("tiff-16-rgb") << within16 << false;
        QTest::newRow("8-bit RGB TIFF in one strip of 10900x10800, card")
            << "Cartes/big-1.tif" << QByteArray("tiff-rgb-one-strip") << QSize(10900, 10800) << true;
        QTest::newRow("8-bit RGB TIFF in one strip of 10900x10800, back")
            << "Dos.tif" << QByteArray("tiff-rgb-one-strip") << QSize(10900, 10800) << true;
        QTest::newRow("8-bit RGB TIFF in one strip of 10700x10700, card")
            << "Cartes/big-1.tif" << QByteArray("tiff-rgb-one-strip") << QSize(10700, 10700) << false;
        QTest::newRow("progressive full-colour JPEG claiming 11700x11700, card")
            << "Cartes/big-1.jpg" << QByteArray("progressive-full-colour") << QSize(11700, 11700) << true;
        QTest::newRow("progressive full-colour JPEG claiming 11700x11700, background")
            << "Fond.jpg" << QByteArray("progressive-full-colour") << QSize(11700, 11700) << true;
        QTest::newRow("progressive full-colour JPEG claiming 11600x11600, card")
            << "Cartes/big-1.jpg" << QByteArray("progressive-full-colour") << QSize(11600, 11600) << false;
        QTest::newRow("baseline JPEG of four components claiming 10200x10050, card")
            << "Cartes/big-1.jpg" << QByteArray("baseline-four-components") << past16 << true;
        QTest::newRow("baseline JPEG of four components claiming 10000x10000, card")
            << "Cartes/big-1.jpg" << QByteArray("baseline-four-components") << within16 << false;
    }
    void forgedSize_failsTheLoad()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, kind);
        QFETCH(QSize, size);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Photos"));
        QVERIFY(writeTextGame(folder, file));
        const QString path = folder + u'/' + file;
        QVERIFY(testsupport::writeForgedPicture(path, kind, size));
        QCOMPARE(QImageReader(path).size(), testsupport::forgedHeaderSize(kind, size));
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);

        Fixture f;
        QVERIFY(f.load(folder));
        QCOMPARE(f.host.loaded, !refused);
        QStringList messages;
        for (const auto& box : f.dialogs.boxes)
            messages << box.request.message;
        QCOMPARE(messages, refused ? QStringList() : QStringList{Localisation::Txt_TailleImgCartes()});
    }
};

int main(int argc, char** argv)
{
    FileTypes::_Initialize();
    App application(argc, argv);
    TstBigPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_bigpictures.moc"
