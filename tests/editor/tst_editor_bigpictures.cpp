// Pictures larger than Qt's default decoding limit, opened ("Ouvrir…") or
// dropped onto card 1 of the real window, then saved: opened reduced to cover
// the picture area, in every picture format the editor takes.

#include "EditorWindowFixture.h"

#include "app/EditorTexts.h"

#include "BigPictures.h"
#include "ExchangeAtOpen.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "TestParts.h"
#include "platform/Ticks.h"

#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QtTest>

#include <optional>

namespace bdxcreator {

class TestAccess
{
public:
    static const QImage& ImgOrg1(const WinMain& w) { return w.ImgOrg1; }
    static void warnOfSizes(WinMain& w) { w.DrapAlrtTaillImg = true; }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;

namespace {

// The window opened on the small card game "Jeu", showing the pair "P00"
// whose card 1 has no file; prepare, when given, changes the card game's
// folder before the window opens. The window enables its controls itself.
struct PhotoWindow
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::EditorWindowFixture f;
    WinMain w;
    QString jeu;
    QString cartes;

    explicit PhotoWindow(const std::function<void(PhotoWindow&)>& prepare = {})
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Jeu"));
        jeu = f.jeux + QStringLiteral("/Jeu");
        cartes = jeu + QStringLiteral("/Cartes");
        QVERIFY(QFile::remove(cartes + QStringLiteral("/P00-1.txt")));
        if (prepare)
            prepare(*this);
        f.realLayout = true;
        f.realEnabling = true;
        // The size warning is on, as at a first start.
        f.preferences = [](bdxcreator::App&, WinMain& window) { TestAccess::warnOfSizes(window); };
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        show(QStringLiteral("P00"));
        QVERIFY(w.TypCart1.isEmpty());
        dialogs.boxes.clear();
        beeper.count = 0;
    }

    void show(const QString& row)
    {
        int index = 0;
        while (index < w.PopupCartes()->ListCount() && w.PopupCartes()->List(index) != row)
            ++index;
        QVERIFY(index < w.PopupCartes()->ListCount());
        w.PopupCartes()->setListIndex(index);
        QCOMPARE(w.PopupCartes()->ListIndex(), index);
    }

    QStringList messages() const
    {
        QStringList shown;
        for (const auto& box : dialogs.boxes)
            shown << box.request.message;
        return shown;
    }

    void drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.CanvC1(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.CanvC1(), &event);
        QVERIFY(event.isAccepted());
        // The file is opened once the drop event is over.
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
    }
};

} // namespace

class TestEditorBigPictures : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    testsupport::FakeKeys m_keys;

private slots:
    void bigPicture_opensOnCard1AndSaves_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QSize>("opened");
        // Exchanged just as the editor opens it for a grey PNG of
        // 20000x20000, refused for its size: the picture read is the one
        // opened, its size checked and its pixels read through that open.
        QTest::addColumn<bool>("exchanged");
        // Just over Qt's default limit of 128 MB decoded: 6000 x 6000 at 4
        // bytes a pixel is 144 MB. The photo of a phone: 8000 x 6000.
        QTest::newRow("JPEG 8000x6000, Ouvrir")
            << QByteArray("jpg") << QSize(8000, 6000) << false << QSize(832, 624) << false;
        QTest::newRow("PNG 6000x6000, dropped")
            << QByteArray("png") << QSize(6000, 6000) << true << QSize(832, 832) << false;
        QTest::newRow("BMP 6000x6000, Ouvrir")
            << QByteArray("bmp") << QSize(6000, 6000) << false << QSize(832, 832) << false;
        QTest::newRow("TIFF 6000x6000, dropped")
            << QByteArray("tif") << QSize(6000, 6000) << true << QSize(832, 832) << false;
        QTest::newRow("GIF 6000x6000, Ouvrir")
            << QByteArray("gif") << QSize(6000, 6000) << false << QSize(832, 832) << false;
        QTest::newRow("PNG 2000x2000, Ouvrir, exchanged at its open")
            << QByteArray("png") << QSize(2000, 2000) << false << QSize(2000, 2000) << true;
        QTest::newRow("PNG 6000x6000, dropped, exchanged at its open")
            << QByteArray("png") << QSize(6000, 6000) << true << QSize(832, 832) << true;
    }
    void bigPicture_opensOnCard1AndSaves()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, dropped);
        QFETCH(QSize, opened);
        QFETCH(bool, exchanged);
        PhotoWindow p;
        const QString path = p.f.dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
        QVERIFY(testsupport::writeBigPicture(path, format, size));
        const QString replacement = p.f.dir.filePath(QStringLiteral("grand.png"));
        QVERIFY(testsupport::writeForgedPicture(replacement, "grey", QSize(20000, 20000)));
        std::optional<testsupport::ExchangeAtOpen> exchange;
        if (exchanged)
            exchange.emplace(path, replacement);

        if (dropped) {
            p.drop(path);
        } else {
            p.dialogs.files.push_back(path);
            p.w.PushButtOuvFich_Action();
        }
        QCOMPARE(exchange && exchange->exchanged(), exchanged);
        QVERIFY(p.dialogs.boxes.empty());
        QCOMPARE(p.beeper.count.load(), 0);
        QCOMPARE(p.w.TypCart1, QStringLiteral("CarteTypeImg"));
        const QImage& source = TestAccess::ImgOrg1(p.w);
        QCOMPARE(source.size(), opened);
        QCOMPARE(p.w.ImgCarte1.size(), opened);
        // The whole picture, reduced: its corner is a few pixels wide.
        QVERIFY(testsupport::nearColour(source.pixelColor(3, 3), testsupport::kBigPictureCorner));
        QVERIFY(testsupport::nearColour(source.pixelColor(opened.width() / 2, opened.height() / 2),
                                        testsupport::kBigPictureRest));
        QVERIFY(p.w.DrapSauverCart1);

        p.w.ActSauvF();
        QVERIFY2(p.dialogs.boxes.empty(), qPrintable(p.dialogs.boxes.empty() ? QString() : p.dialogs.boxes[0].request.message));
        QVERIFY(!p.w.DrapSauverCart1);
        const QStringList saved = QDir(p.cartes).entryList({QStringLiteral("P00-1.*")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        const QImage card(p.cartes + u'/' + saved.first());
        QCOMPARE(card.size(), QSize(100, 142));
        QVERIFY(testsupport::nearColour(card.pixelColor(50, 71), testsupport::kBigPictureRest));
    }

    // A GIF is decoded as its whole screen, whatever its frame: one of 200
    // million pixels whose one frame is 10x10 opens reduced to cover the
    // picture area, as every picture of that size does.
    void gifScreen_opensReduced()
    {
        PhotoWindow p;
        const QString path = p.f.dir.filePath(QStringLiteral("ecran.gif"));
        QVERIFY(testsupport::writeForgedPicture(path, "gif-screen", QSize(20000, 10000)));
        QCOMPARE(QImageReader(path).size(), testsupport::forgedHeaderSize("gif-screen", QSize(20000, 10000)));
        p.dialogs.files.push_back(path);
        p.w.PushButtOuvFich_Action();
        QVERIFY(p.dialogs.boxes.empty());
        QCOMPARE(p.w.TypCart1, QStringLiteral("CarteTypeImg"));
        const QImage& source = TestAccess::ImgOrg1(p.w);
        QCOMPARE(source.size(), QSize(1200, 600));
        QCOMPARE(p.w.ImgCarte1.size(), QSize(1200, 600));
        QVERIFY(testsupport::nearColour(source.pixelColor(600, 300), testsupport::kBigPictureRest));
    }

    // A picture opened reduced keeps its colours, whatever its decoded
    // format: a red picture of 8000 x 5000 at a bit or 8 bits a pixel opens
    // red, reduced to cover the picture area.
    void reducedPicture_keepsItsColours_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format"); // the picture's QImage::Format, a bit or 8 a pixel, in a palette
        QTest::newRow("PNG of a bit a pixel") << "rouge.png" << int(QImage::Format_Mono);
        QTest::newRow("PNG of 8 bits a pixel") << "rouge.png" << int(QImage::Format_Indexed8);
        QTest::newRow("BMP of a bit a pixel") << "rouge.bmp" << int(QImage::Format_Mono);
    }
    void reducedPicture_keepsItsColours()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        PhotoWindow p;
        const QString path = p.f.dir.filePath(file);
        QImage red(8000, 5000, QImage::Format(format));
        red.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        red.fill(0);
        QVERIFY(red.save(path));
        QCOMPARE(QImageReader(path).imageFormat(), QImage::Format(format));
        p.dialogs.files.push_back(path);
        p.w.PushButtOuvFich_Action();
        QVERIFY(p.dialogs.boxes.empty());
        QCOMPARE(p.w.TypCart1, QStringLiteral("CarteTypeImg"));
        for (const QImage& opened : {TestAccess::ImgOrg1(p.w), p.w.ImgCarte1}) {
            QCOMPARE(opened.size(), QSize(960, 600));
            for (const QPoint at : {QPoint(3, 3), QPoint(480, 300), QPoint(956, 596)})
                QCOMPARE(opened.pixelColor(at), QColor(Qt::red));
        }
    }

    // A phone's photo of 12 million pixels opens at its own size, so that
    // what is fitted and turned is the picture itself.
    void photo_opensAtItsOwnSize()
    {
        PhotoWindow p;
        const QString path = p.f.dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(testsupport::writeBigPicture(path, "jpg", QSize(4000, 3000)));
        p.dialogs.files.push_back(path);
        p.w.PushButtOuvFich_Action();
        QVERIFY(p.dialogs.boxes.empty());
        QCOMPARE(p.w.TypCart1, QStringLiteral("CarteTypeImg"));
        QCOMPARE(TestAccess::ImgOrg1(p.w).size(), QSize(4000, 3000));
        QCOMPARE(p.w.ImgCarte1.size(), QSize(4000, 3000));
    }

    // The background row warns of a picture by the file's own size, whether
    // it opens reduced or not: "Enregistrer" then stores it at the size the
    // game wants.
    void background_warnsByTheFilesOwnSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("warned");
        // 50 million pixels, exactly of the board's proportions: opened
        // reduced to 832x600.
        QTest::newRow("8320x6000, opened reduced") << QSize(8320, 6000) << true;
        QTest::newRow("6656x4800, opened whole") << QSize(6656, 4800) << true;
        QTest::newRow("832x600") << QSize(832, 600) << false;
    }
    void background_warnsByTheFilesOwnSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, warned);
        PhotoWindow p([size](PhotoWindow& window) {
            QVERIFY(QFile::remove(window.jeu + QStringLiteral("/Fond.png")));
            QVERIFY(testsupport::writeBigPicture(window.jeu + QStringLiteral("/Fond.jpg"), "jpg", size));
        });
        p.show(QStringLiteral("Fond jeu"));
        QCOMPARE(p.w.TypCart1, QStringLiteral("CarteTypeImg"));
        QCOMPARE(p.messages(), warned ? QStringList{bdxcreator::Localisation::Txt_TailleImgPasOk()} : QStringList());
        if (warned) {
            QCOMPARE(p.dialogs.boxes[0].request.actionCaption, bdxcreator::Localisation::Btn_Ok());
            QCOMPARE(p.dialogs.boxes[0].request.cancelCaption, bdxcreator::Localisation::Btn_NePlusAlert());
        }
        QCOMPARE(p.w.DrapSauverCart1, warned);
        QCOMPARE(p.w.PushButtSauvFich()->isEnabled(), warned);
    }

    // A picture whose header claims more than 200 million pixels is refused
    // before it is decoded, as a file that cannot be read is: a pair's card
    // file is named as not conforming when the pair is shown and at
    // "Enregistrer", which stores nothing; opened, or shown as the background
    // or the back, it leaves the card empty, and "Enregistrer" writes
    // nothing. Each file holds a few hundred bytes to a few hundred KB;
    // decoded, the progressive JPEG and the PNGs would take gigabytes. So is
    // an icon whose entry says 256 x 256 and holds such a PNG, named .png.
    void forgedSize_isRefusedAsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("where"); // "pair", "opened", "Fond jeu" or "Dos carte"
        QTest::addColumn<bool>("refused");
        const QSize huge(65500, 65500);
        const QSize big(20000, 20000);
        QTest::newRow("baseline JPEG claiming 65500x65500, pair") << QByteArray("baseline") << huge << "pair" << true;
        QTest::newRow("progressive JPEG claiming 20000x20000, pair") << QByteArray("progressive") << big << "pair" << true;
        QTest::newRow("grey PNG of 20000x20000, pair") << QByteArray("grey") << big << "pair" << true;
        QTest::newRow("baseline JPEG claiming 65500x65500, opened") << QByteArray("baseline") << huge << "opened" << true;
        QTest::newRow("progressive JPEG claiming 20000x20000, opened on the back")
            << QByteArray("progressive") << big << "Dos carte" << true;
        QTest::newRow("grey PNG of 20000x20000, background") << QByteArray("grey") << big << "Fond jeu" << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000, pair") << QByteArray("ico") << big << "pair" << true;
        QTest::newRow("icon of 256x256 holding a grey PNG of 20000x20000, opened on the back")
            << QByteArray("ico") << big << "Dos carte" << true;
        // Qt's reader gives a GIF's 10x10 frame, its decoder fills the screen.
        QTest::newRow("GIF whose screen is 20001x10000 and frame 10x10, pair")
            << QByteArray("gif-screen") << QSize(20001, 10000) << "pair" << true;
        // Its frame restored once shown, copied aside as it is decoded: 1.6 GB.
        QTest::newRow("GIF of 14142x14142 whose frame is restored, pair")
            << QByteArray("gif-restored") << QSize(14142, 14142) << "pair" << true;
        QTest::newRow("GIF of 14142x14142 whose frame is restored, opened")
            << QByteArray("gif-restored") << QSize(14142, 14142) << "opened" << true;
        // What the decoder holds counts against 800 MB: 16-bit RGB at 8
        // bytes a pixel, an 8-bit RGB TIFF in one strip at 7 (the strip
        // decoded whole beside the picture), a progressive JPEG at 2 bytes a
        // coefficient. Either side of what each may hold.
        const QSize past16(10200, 10050);
        QTest::newRow("16-bit RGB PNG of 10200x10050, pair") << QByteArray("png-16-rgb") << past16 << "pair" << true;
        QTest::newRow("16-bit RGB PNG of 10200x10050, opened") << QByteArray("png-16-rgb") << past16 << "opened" << true;
        QTest::newRow("16-bit RGB PNG of 10000x10000, opened")
            << QByteArray("png-16-rgb") << QSize(10000, 10000) << "opened" << false;
        QTest::newRow("16-bit RGB TIFF of 10200x10050, background")
            << QByteArray("tiff-16-rgb") << past16 << "Fond jeu" << true;
        QTest::newRow("8-bit RGB TIFF in one strip of 10900x10800, opened on the back")
            << QByteArray("tiff-rgb-one-strip") << QSize(10900, 10800) << "Dos carte" << true;
        QTest::newRow("8-bit RGB TIFF in one strip of 10700x10700, opened")
            << QByteArray("tiff-rgb-one-strip") << QSize(10700, 10700) << "opened" << false;
        QTest::newRow("progressive full-colour JPEG claiming 11700x11700, pair")
            << QByteArray("progressive-full-colour") << QSize(11700, 11700) << "pair" << true;
        QTest::newRow("progressive full-colour JPEG claiming 11700x11700, opened")
            << QByteArray("progressive-full-colour") << QSize(11700, 11700) << "opened" << true;
        QTest::newRow("progressive full-colour JPEG claiming 11600x11600, opened")
            << QByteArray("progressive-full-colour") << QSize(11600, 11600) << "opened" << false;
    }

    void forgedSize_isRefusedAsUnreadable()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QSize, size);
        QFETCH(QString, where);
        QFETCH(bool, refused);
        const QString extension = kind == "grey" || kind == "ico" || kind.startsWith("png") ? QStringLiteral(".png")
            : kind.startsWith("gif")                                                        ? QStringLiteral(".gif")
            : kind.startsWith("tiff")                                                       ? QStringLiteral(".tif")
                                                                                            : QStringLiteral(".jpg");
        const QString name = where == QLatin1String("pair") ? QStringLiteral("P00-1") + extension
            : where == QLatin1String("Fond jeu")            ? QStringLiteral("Fond") + extension
                                                            : QStringLiteral("forged") + extension;
        QString path;
        PhotoWindow p([&](PhotoWindow& window) {
            const bool inGame = where == QLatin1String("pair") || where == QLatin1String("Fond jeu");
            if (where == QLatin1String("Fond jeu"))
                QVERIFY(QFile::remove(window.jeu + QStringLiteral("/Fond.png")));
            if (where == QLatin1String("Dos carte"))
                QVERIFY(QFile::remove(window.jeu + QStringLiteral("/Dos.png")));
            path = (where == QLatin1String("pair") ? window.cartes : inGame ? window.jeu : window.f.dir.path()) + u'/' + name;
            QVERIFY(testsupport::writeForgedPicture(path, kind, size));
        });
        QCOMPARE(QImageReader(path).size(), testsupport::forgedHeaderSize(kind, size));
        const QByteArray bytes = testsupport::fileBytes(path);
        const QString notConforming = name + u'\n' + bdxcreator::Localisation::Txt_FichNonConform();
        if (!refused) {
            // Within what its decoder may hold: opened on the card.
            p.dialogs.files.push_back(path);
            p.w.PushButtOuvFich_Action();
            QVERIFY(!p.w.TypCart1.isEmpty());
            QVERIFY(!TestAccess::ImgOrg1(p.w).isNull());
            return;
        }

        if (where == QLatin1String("pair")) {
            // Shown again, as a user comes back to it.
            p.show(QStringLiteral("P01"));
            p.show(QStringLiteral("P00"));
            QCOMPARE(p.messages(), QStringList{notConforming});
            QCOMPARE(p.beeper.count.load(), 1);
        } else if (where == QLatin1String("Fond jeu")) {
            p.show(where);
            QVERIFY(p.dialogs.boxes.empty());
        } else {
            if (where == QLatin1String("Dos carte"))
                p.show(where);
            p.dialogs.files.push_back(path);
            p.w.PushButtOuvFich_Action();
            QVERIFY(p.dialogs.boxes.empty());
        }
        QVERIFY(p.w.TypCart1.isEmpty());
        QVERIFY(TestAccess::ImgOrg1(p.w).isNull());

        if (where == QLatin1String("pair")) {
            p.dialogs.boxes.clear();
            p.w.ActSauvF();
            QCOMPARE(p.messages(), QStringList{notConforming});
            QCOMPARE(testsupport::fileBytes(path), bytes);
            QCOMPARE(QDir(p.cartes).entryList({QStringLiteral("P00-*")}, QDir::Files),
                     (QStringList{name, QStringLiteral("P00-2.txt")}));
        } else {
            const auto files = [&p] {
                return QDir(p.jeu).entryList(QDir::Files) + QDir(p.cartes).entryList(QDir::Files);
            };
            const QStringList before = files();
            p.w.ActSauvF();
            QCOMPARE(files(), before);
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bdxcreator::App app(argc, argv);
    TestEditorBigPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_editor_bigpictures.moc"
