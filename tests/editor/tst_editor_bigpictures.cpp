// Pictures larger than Qt's default decoding limit, opened ("Ouvrir…") or
// dropped onto card 1 of the real window, then saved: opened reduced to cover
// the picture area, in every picture format the editor takes.

#include "EditorWindowFixture.h"

#include "BigPictures.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

namespace bdxcreator {

class TestAccess
{
public:
    static const QImage& ImgOrg1(const WinMain& w) { return w.ImgOrg1; }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;

namespace {

// The window opened on the small card game "Jeu", showing the pair "P00"
// whose card 1 has no file.
struct PhotoWindow
{
    platform::ScopedSpeed speed{0.0};
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::EditorWindowFixture f;
    WinMain w;
    QString cartes;

    PhotoWindow()
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Jeu"));
        cartes = f.jeux + QStringLiteral("/Jeu/Cartes");
        QVERIFY(QFile::remove(cartes + QStringLiteral("/P00-1.txt")));
        f.realLayout = true;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        int row = 0;
        while (row < w.PopupCartes()->ListCount() && w.PopupCartes()->List(row) != QLatin1String("P00"))
            ++row;
        QVERIFY(row < w.PopupCartes()->ListCount());
        w.PopupCartes()->setListIndex(row);
        QVERIFY(w.TypCart1.isEmpty());
        dialogs.boxes.clear();
        beeper.count = 0;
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
        // Just over Qt's default limit of 128 MB decoded: 6000 x 6000 at 4
        // bytes a pixel is 144 MB. The photo of a phone: 8000 x 6000.
        QTest::newRow("JPEG 8000x6000, Ouvrir") << QByteArray("jpg") << QSize(8000, 6000) << false << QSize(832, 624);
        QTest::newRow("PNG 6000x6000, dropped") << QByteArray("png") << QSize(6000, 6000) << true << QSize(832, 832);
        QTest::newRow("BMP 6000x6000, Ouvrir") << QByteArray("bmp") << QSize(6000, 6000) << false << QSize(832, 832);
        QTest::newRow("TIFF 6000x6000, dropped") << QByteArray("tif") << QSize(6000, 6000) << true << QSize(832, 832);
        QTest::newRow("GIF 6000x6000, Ouvrir") << QByteArray("gif") << QSize(6000, 6000) << false << QSize(832, 832);
    }
    void bigPicture_opensOnCard1AndSaves()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, dropped);
        QFETCH(QSize, opened);
        PhotoWindow p;
        const QString path = p.f.dir.filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
        QVERIFY(testsupport::writeBigPicture(path, format, size));

        if (dropped) {
            p.drop(path);
        } else {
            p.dialogs.files.push_back(path);
            p.w.PushButtOuvFich_Action();
        }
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
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bdxcreator::App app(argc, argv);
    TestEditorBigPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_bigpictures.moc"
