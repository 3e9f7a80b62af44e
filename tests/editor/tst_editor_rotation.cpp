#include "app/App.h"
#include "app/PictureTools.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"
#include "platform/WorkerThread.h"

#include <QProgressBar>
#include <QSemaphore>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace bdxcreator {

// Card 1's source picture, the turn's start and routine, the quit's cancel.
class TestAccess
{
public:
    static QImage& ImgOrg1(WinMain& w) { return w.ImgOrg1; }
    static void PivotImgA(WinMain& w, qint8 kind) { w.PivotImgA(kind); }
    static void setRoutine(WinMain& w, std::function<QImage(const QImage&, int, bool)> routine)
    {
        w.m_pivotRoutine = std::move(routine);
    }
    static void arreterPivotImg(WinMain& w) { w.arreterPivotImg(); }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;
using platform::HeldKey;

namespace {

constexpr int kDpmX = 2835; // 72 dpi
constexpr int kDpmY = 3937; // 100 dpi

// Every pixel different, alpha included.
QImage patterned(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x * y) % 256, 40 + (x + y) % 200));
    }
    image.setDotsPerMeterX(kDpmX);
    image.setDotsPerMeterY(kDpmY);
    return image;
}

// A window whose card 1 holds a picture at 100 % on its 100 x 142 canvas,
// the menus and the guard on, the enabling calls counted.
struct TurnWindow
{
    WinMain w;
    int enablings = 0;

    explicit TurnWindow(QSize source = QSize(100, 142))
    {
        WinMain::Hooks hooks;
        hooks.EnableMenuBoutons = [this] { ++enablings; };
        w.setHooks(hooks);
        bdxcreator::App* a = bdxcreator::app();
        a->ThrPt1 = QString();
        a->ThrPn1 = -1;
        a->initProg = true;
        Fncts::DrapMenu = true;
        Fncts::ArretUrg = false;
        w.TypCart1 = QStringLiteral("CarteTypeImg");
        TestAccess::ImgOrg1(w) = patterned(source);
    }

    QImage& source() { return TestAccess::ImgOrg1(w); }

    // Waits, turning the event loop, until the turn has ended.
    bool waitIdle()
    {
        return testsupport::waitUntil([] { return bdxcreator::app()->ThrPn1 == -1; }, 20000);
    }

    void setSliders(int width, int height)
    {
        bdxcreator::app()->initProg = false;
        w.SliderWc1()->setValue(width);
        w.SliderHc1()->setValue(height);
        bdxcreator::app()->initProg = true;
    }
};

// A turn routine that waits for the test's word before it goes on; made is
// released once it has begun (and, with madeFirst, once the picture is made).
struct HeldRoutine
{
    QSemaphore made;
    QSemaphore release;
    bool madeFirst = false;

    std::function<QImage(const QImage&, int, bool)> routine()
    {
        return [this](const QImage& picture, int kind, bool cancellable) {
            QImage result;
            if (madeFirst)
                result = Fncts::PivotImg(picture, kind, false);
            made.release();
            release.acquire();
            return madeFirst ? result : Fncts::PivotImg(picture, kind, cancellable);
        };
    }
};

void apply(WinMain& w, const QString& step)
{
    if (step == QLatin1String("D"))
        w.PushButtRotD_Action();
    else if (step == QLatin1String("C"))
        w.PushButtRotC_Action();
    else if (step == QLatin1String("G"))
        w.PushButtRotG_Action();
    else if (step == QLatin1String("V"))
        w.PushButtSymAxeV_Action();
    else
        w.PushButtSymAxeH_Action();
}

} // namespace

class TestEditorRotation : public QObject
{
    Q_OBJECT
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::FakeKeys m_keys;

private slots:
    void init()
    {
        m_dialogs.plainMessages.clear();
        for (HeldKey k : { HeldKey::Escape, HeldKey::Space, HeldKey::Tab })
            m_keys.setHeld(k, false);
    }

    // A turn starts with the menus off, the bar shown and the repeating
    // timer; it ends with the picture turned, its resolutions and the sliders
    // exchanged for a quarter turn, the card marked, and the window idle.
    void turn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("exchanged");
        QTest::addColumn<QPoint>("firstPixelGoesTo");
        QTest::newRow("quarter clockwise") << "D" << 1 << QSize(142, 100) << true << QPoint(141, 0);
        QTest::newRow("half turn") << "C" << 2 << QSize(100, 142) << false << QPoint(99, 141);
        QTest::newRow("quarter anticlockwise") << "G" << 3 << QSize(142, 100) << true << QPoint(0, 99);
    }

    void turn()
    {
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(bool, exchanged);
        QFETCH(QPoint, firstPixelGoesTo);
        TurnWindow tw;
        WinMain& w = tw.w;
        bdxcreator::App* a = bdxcreator::app();
        tw.setSliders(40000, 10000);
        const QRgb first = tw.source().pixel(0, 0);
        apply(w, button);
        // Started: nothing of the end can run before the event loop turns.
        QCOMPARE(QString(a->ThrPt1), QStringLiteral("PivotImg-Encours"));
        QCOMPARE(int(a->ThrPn1), kind);
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(tw.enablings, 1);
        QVERIFY(!w.ProgBarCalcul()->isHidden());
        QCOMPARE(w.ProgBarCalcul()->value(), 0);
        QCOMPARE(w.ProgBarCalcul()->maximum(), kind == 2 ? 142 : 100);
        QVERIFY(w.TimerAct()->isActive());
        QVERIFY(!w.TimerAct()->isSingleShot());
        QCOMPARE(w.TimerAct()->interval(), 100);

        QVERIFY(tw.waitIdle());
        QCOMPARE(tw.source().size(), size);
        QCOMPARE(tw.source().pixel(firstPixelGoesTo), first);
        QCOMPARE(tw.source().dotsPerMeterX(), exchanged ? kDpmY : kDpmX);
        QCOMPARE(tw.source().dotsPerMeterY(), exchanged ? kDpmX : kDpmY);
        QCOMPARE(w.SliderWc1()->value(), exchanged ? 10000 : 40000);
        QCOMPARE(w.SliderHc1()->value(), exchanged ? 40000 : 10000);
        // The shown picture is rebuilt from the turned source.
        QCOMPARE(w.ImgCarte1.size(), exchanged ? QSize(142, 400) : QSize(400, 142));
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(QString(a->ThrPt1), QString());
        QVERIFY(w.ProgBarCalcul()->isHidden());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!Fncts::ArretUrg);
        QCOMPARE(tw.enablings, 2);
        QVERIFY(!w.TimerAct()->isActive());
        QVERIFY(m_dialogs.plainMessages.isEmpty());
        QTRY_VERIFY(!w.ThreadPivotImg()->isRunning());
    }

    // Turns and mirrors that undo each other give back the first picture,
    // pixel for pixel, with its resolutions.
    void identities_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("four quarter turns clockwise") << QStringList { "D", "D", "D", "D" };
        QTest::newRow("four quarter turns anticlockwise") << QStringList { "G", "G", "G", "G" };
        QTest::newRow("clockwise then anticlockwise") << QStringList { "D", "G" };
        QTest::newRow("two half turns") << QStringList { "C", "C" };
        QTest::newRow("two left-right mirrors") << QStringList { "V", "V" };
        QTest::newRow("two top-bottom mirrors") << QStringList { "H", "H" };
        QTest::newRow("half turn and both mirrors") << QStringList { "C", "V", "H" };
    }

    void identities()
    {
        QFETCH(QStringList, steps);
        TurnWindow tw(QSize(13, 7));
        const QImage first = tw.source();
        for (const QString& step : steps) {
            apply(tw.w, step);
            QVERIFY(tw.waitIdle());
        }
        QCOMPARE(tw.source().convertToFormat(QImage::Format_ARGB32), first);
        QCOMPARE(tw.source().dotsPerMeterX(), kDpmX);
        QCOMPARE(tw.source().dotsPerMeterY(), kDpmY);
    }

    // A mirror marks the card once and rebuilds the shown picture at once.
    void mirror_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("firstPixelGoesTo");
        QTest::newRow("left-right") << "V" << QPoint(12, 0);
        QTest::newRow("top-bottom") << "H" << QPoint(0, 6);
    }

    void mirror()
    {
        QFETCH(QString, button);
        QFETCH(QPoint, firstPixelGoesTo);
        TurnWindow tw(QSize(13, 7));
        WinMain& w = tw.w;
        tw.setSliders(20000, 30000);
        const QRgb first = tw.source().pixel(0, 0);
        apply(w, button);
        QCOMPARE(tw.source().pixel(firstPixelGoesTo), first);
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);
        QCOMPARE(w.ImgCarte1.size(), QSize(26, 21));
        QCOMPARE(QString(bdxcreator::app()->ThrPt1), QString());
        apply(w, button);
        QCOMPARE(tw.enablings, 1);
        QCOMPARE(w.SliderWc1()->value(), 20000);
    }

    void buttonsDoNothing_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("guard");
        QTest::newRow("no source picture") << false << true;
        QTest::newRow("guard off") << true << false;
    }

    void buttonsDoNothing()
    {
        QFETCH(bool, picture);
        QFETCH(bool, guard);
        TurnWindow tw;
        WinMain& w = tw.w;
        if (!picture)
            tw.source() = QImage();
        const QImage before = tw.source();
        bdxcreator::app()->initProg = guard;
        for (const char* step : { "D", "C", "G", "V", "H" })
            apply(w, QString::fromLatin1(step));
        bdxcreator::app()->initProg = true;
        QCOMPARE(tw.source(), before);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(w.ProgBarCalcul()->isHidden());
        QCOMPARE(int(bdxcreator::app()->ThrPn1), -1);
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 0);
        QVERIFY(!w.ThreadPivotImg()->isRunning());
    }

    // Escape held during the turn, even with card 1 focused, reaches the
    // window: the turn ends as cancelled and leaves the card as it was.
    void cancel_leavesTheCardAsItWas()
    {
        TurnWindow tw;
        WinMain& w = tw.w;
        bdxcreator::App* a = bdxcreator::app();
        HeldRoutine held;
        TestAccess::setRoutine(w, held.routine());
        tw.setSliders(40000, 10000);
        const QImage before = tw.source();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.CanvC1()->setFocus();
        w.PushButtRotD_Action();
        QVERIFY(held.made.tryAcquire(1, 20000));
        // The progress follows the worker's counter.
        Fncts::FnctsPivImgNbre = 37;
        w.TimerAct_Action();
        QCOMPARE(w.ProgBarCalcul()->value(), 37);
        QCOMPARE(QString(a->ThrPt1), QStringLiteral("PivotImg-Encours"));
        // A key with none of the cancel keys held asks nothing.
        QTest::keyClick(w.CanvC1(), Qt::Key_Left);
        QVERIFY(!Fncts::ArretUrg);
        m_keys.setHeld(HeldKey::Escape, true);
        QTest::keyClick(w.CanvC1(), Qt::Key_Escape);
        QVERIFY(Fncts::ArretUrg);
        held.release.release();

        QVERIFY(tw.waitIdle());
        QCOMPARE(tw.source(), before);
        QCOMPARE(w.SliderWc1()->value(), 40000);
        QCOMPARE(w.SliderHc1()->value(), 10000);
        QVERIFY(w.ImgCarte1.isNull());
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(QString(a->ThrPt1), QString());
        QVERIFY(w.ProgBarCalcul()->isHidden());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!Fncts::ArretUrg);
        QCOMPARE(tw.enablings, 2);
    }

    // With the program's own key service, the first Escape pressed on the
    // window during a turn is seen: the application object follows the keys
    // from its start. The turn ends cancelled, and the worker sees the key
    // held as well.
    void cancel_firstEscapeOnTheWindow()
    {
        const testsupport::ProgramKeys keys(m_keys);
        TurnWindow tw;
        WinMain& w = tw.w;
        QSemaphore started;
        QSemaphore goOn;
        std::atomic<bool> heldForWorker { false };
        TestAccess::setRoutine(w, [&](const QImage& picture, int kind, bool cancellable) {
            started.release();
            goOn.acquire();
            heldForWorker = platform::keys().isHeld(HeldKey::Escape);
            return Fncts::PivotImg(picture, kind, cancellable);
        });
        const QImage before = tw.source();
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.CanvC1()->setFocus();
        QTest::mouseClick(w.PushButtRotD(), Qt::LeftButton);
        QVERIFY(started.tryAcquire(1, 20000));
        QTest::keyPress(w.windowHandle(), Qt::Key_Escape);
        QVERIFY(Fncts::ArretUrg);
        goOn.release();

        QVERIFY(tw.waitIdle());
        QVERIFY(heldForWorker);
        QCOMPARE(tw.source(), before);
        QVERIFY(!w.DrapSauverCart1);
        QTest::keyRelease(w.windowHandle(), Qt::Key_Escape);
        QVERIFY(!platform::keys().isHeld(HeldKey::Escape));
    }

    // A cancel key pressed once the picture is made comes too late: the end
    // goes by the result, so the source, the sliders and the shown picture
    // agree.
    void cancelAfterThePictureWasMade_keepsTheTurn()
    {
        TurnWindow tw;
        WinMain& w = tw.w;
        HeldRoutine held;
        held.madeFirst = true;
        TestAccess::setRoutine(w, held.routine());
        tw.setSliders(40000, 10000);
        w.PushButtRotG_Action();
        QVERIFY(held.made.tryAcquire(1, 20000));
        m_keys.setHeld(HeldKey::Space, true);
        w.Event_KeyDown(QStringLiteral(" "));
        QVERIFY(Fncts::ArretUrg);
        held.release.release();

        QVERIFY(tw.waitIdle());
        QCOMPARE(tw.source().size(), QSize(142, 100));
        QCOMPARE(w.SliderWc1()->value(), 10000);
        QCOMPARE(w.SliderHc1()->value(), 40000);
        QCOMPARE(w.ImgCarte1.size(), QSize(142, 400));
        QVERIFY(w.DrapSauverCart1);
        QVERIFY(!Fncts::ArretUrg);
        QVERIFY(Fncts::DrapMenu);
    }

    // A kind that names no turn is reported; the turn ends as cancelled.
    void unknownKind_reportedThenCancelled()
    {
        TurnWindow tw;
        const QImage before = tw.source();
        TestAccess::PivotImgA(tw.w, 4);
        QCOMPARE(m_dialogs.plainMessages,
                 QStringList { "Error ! Please contact the authors, PivotImgA\nCetRotat should be 1, 2 or 3 and is 4 !" });
        QVERIFY(tw.waitIdle());
        QCOMPARE(tw.source(), before);
        QVERIFY(!tw.w.DrapSauverCart1);
        QVERIFY(Fncts::DrapMenu);
    }

    // The quit cancels a turn under way and joins its worker.
    void quit_cancelsAndJoinsTheTurn()
    {
        TurnWindow tw;
        WinMain& w = tw.w;
        // Ends only when cancelled, as the real routine does.
        TestAccess::setRoutine(w, [](const QImage&, int, bool) {
            while (!Fncts::ArretUrg)
                QThread::yieldCurrentThread();
            return QImage();
        });
        w.PushButtRotD_Action();
        QVERIFY(w.ThreadPivotImg()->isRunning());
        TestAccess::arreterPivotImg(w);
        QVERIFY(!w.ThreadPivotImg()->isRunning());
        QVERIFY(tw.waitIdle());
        QVERIFY(!w.DrapSauverCart1);
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    bdxcreator::App app(argc, argv);
    TestEditorRotation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_rotation.moc"
