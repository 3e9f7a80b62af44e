/*
 * Checks how the editor window's two card canvases paint and how they answer the mouse and the
 * keyboard. Most tests build a fresh window in a known state, set the card's kind, picture and
 * centre point, then call the canvas handlers directly, without real events. Results are read from
 * the pixels painted into an image, the centre point, the cursor, the unsaved flag and the
 * recorded message boxes. The focus tests show the window and send real events, since focus needs
 * an active window. Held keys, dialogs and beeps come from doubles shared by the whole run, so
 * their state is cleared before each test.
 */
#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/Ressources.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include <QPainter>
#include <QtTest>

namespace bdxcreator {

// Card 1's and card 2's centre points.
class TestAccess
{
public:
    // Returned by reference, so one accessor both sets a start point and reads the result. The
    // coordinates are 16-bit, which is what the limit rows of the arrow test rely on.
    static qint16& Canv1X(WinMain& w) { return w.Canv1X; }
    static qint16& Canv1Y(WinMain& w) { return w.Canv1Y; }
    static qint16& Canv2X(WinMain& w) { return w.Canv2X; }
    static qint16& Canv2Y(WinMain& w) { return w.Canv2Y; }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;
using platform::HeldKey;

namespace {

// Two opaque colours, different from each other and from the black the images are first filled
// with, so one pixel tells which layer was painted last.
const QColor kFond(10, 200, 30);
const QColor kImage(220, 20, 40);

QImage plainPicture(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A window showing a pair row, the menus on, the guard on, the enabling
// calls counted; card 1 a picture card centred on its 100 x 142 canvas.
struct CanvasWindow
{
    WinMain w;
    int enablings = 0;

    explicit CanvasWindow(int row = 3)
    {
        WinMain::Hooks hooks;
        // The hook captures this, so the structure must stay at its address while the window can
        // call it. Tests keep it as a local variable and never copy it.
        hooks.EnableMenuBoutons = [this] { ++enablings; };
        w.setHooks(hooks);
        bdxcreator::App* a = bdxcreator::app();
        a->initProg = false;
        // Rows 0 to 4 include the two the tests choose: 1, the background row, and 3, a pair row.
        // They must exist before setListIndex().
        for (int i = 0; i < 5; ++i)
            w.PopupCartes()->AddRow(QStringLiteral("row %1").arg(i));
        w.PopupCartes()->setListIndex(row);
        a->initProg = true;
        // This flag is shared, not part of the window. Setting it here stops a test that switched
        // the menus off from passing that state to the next one.
        Fncts::DrapMenu = true;
        w.CoulFondCanv = kFond;
        w.TypCart1 = QStringLiteral("CarteTypeImg");
        w.ImgCarte1 = plainPicture(QSize(40, 40), kImage);
        TestAccess::Canv1X(w) = 50;
        TestAccess::Canv1Y(w) = 71;
    }

    QPoint centre1() { return { TestAccess::Canv1X(w), TestAccess::Canv1Y(w) }; }

    // Calls the paint handler on an image of the canvas's current size, so a test that resizes the
    // canvas first gets a larger image. A pixel the handler misses stays black and matches neither
    // test colour.
    QImage paint1()
    {
        QImage out(w.CanvC1()->size(), QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        w.CanvC1_Paint(painter, out.rect());
        return out;
    }

    QImage paint2()
    {
        QImage out(w.CanvC2()->size(), QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter painter(&out);
        w.CanvC2_Paint(painter, out.rect());
        return out;
    }
};

// A point of row y where the frame is opaque, and the frame's colour there.
QPoint opaqueFramePoint()
{
    // Looks from the left along row 71, the middle of the card, and takes the first opaque pixel.
    // Without one the result is (-1, -1), which initTestCase() rejects, so the tests use the point
    // unchecked.
    const QImage frame = bdxcreator::_x_CarteCadre()->convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < frame.width(); ++x) {
        if (qAlpha(frame.pixel(x, 71)) == 255)
            return { x, 71 };
    }
    return { -1, -1 };
}

QRgb frameColourAt(QPoint p)
{
    // The OR sets alpha to 255 so that the value can be compared whole with a painted pixel. At an
    // opaque point it changes nothing.
    return bdxcreator::_x_CarteCadre()->convertToFormat(QImage::Format_ARGB32).pixel(p) | 0xff000000u;
}

QRgb rgb(const QColor& c)
{
    // QColor::rgb() gives an alpha of 255 whatever the colour's own alpha, so it compares directly
    // with an opaque painted pixel.
    return c.rgb();
}

} // namespace

// One object runs all the tests and keeps its doubles between them, while the windows are local to
// each test. State that outlives a window has to be reset in init() or by the CanvasWindow
// constructor.
class TestEditorCanvas : public QObject
{
    Q_OBJECT
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::CountingBeeper m_beeper;
    testsupport::FakeKeys m_keys;

private slots:
    // Preconditions of the pixel tests. When one fails here, Qt Test runs none of the test
    // functions, so missing pictures do not appear as many wrong colours.
    void initTestCase()
    {
        QVERIFY2(bdxcreator::_x_CarteCadre() && bdxcreator::_x_CarteBlanche(), "the shipped card pictures");
        // The frame's middle is open: what lies under it shows.
        QCOMPARE(qAlpha(bdxcreator::_x_CarteCadre()->pixel(50, 71)), 0);
        QVERIFY(opaqueFramePoint().x() >= 0);
    }

    void init()
    {
        // Qt Test calls init() before each data row too. A key left held by one row would
        // otherwise move the picture in the next.
        for (HeldKey k : { HeldKey::Left, HeldKey::Right, HeldKey::Up, HeldKey::Down, HeldKey::Escape })
            m_keys.setHeld(k, false);
        m_keys.setModifiers(Qt::NoModifier);
        m_dialogs.boxes.clear();
        m_beeper.count = 0;
    }

    // Card 1: background, the picture centred on its point, the frame over it
    // except on the background row; the blank face while text is edited.
    void paint_card1_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("pictureAtCentre");
        QTest::addColumn<bool>("frame");
        QTest::newRow("picture on a pair row") << "CarteTypeImg" << 3 << false << true << true;
        QTest::newRow("picture on the background row") << "CarteTypeImg" << 1 << false << true << false;
        // The picture set by the constructor stands for the text's rendering, so the centre is
        // expected in the picture's colour.
        QTest::newRow("text card, its rendering drawn") << "CarteTypeTxt" << 3 << false << true << true;
        // The picture is still set here. The empty kind alone must keep both it and the frame from
        // being drawn.
        QTest::newRow("empty card: background only") << "" << 3 << false << false << false;
        QTest::newRow("text editing: blank face, frame") << "CarteTypeTxt" << 3 << true << false << true;
    }

    void paint_card1()
    {
        QFETCH(QString, kind);
        QFETCH(int, row);
        QFETCH(bool, editing);
        QFETCH(bool, pictureAtCentre);
        QFETCH(bool, frame);
        CanvasWindow cw(row);
        cw.w.TypCart1 = kind;
        cw.w.BevButtEditTxt()->setChecked(editing);
        const QImage out = cw.paint1();
        const QRgb blank = bdxcreator::_x_CarteBlanche()->pixel(50, 71) | 0xff000000u;
        QCOMPARE(out.pixel(50, 71), pictureAtCentre ? rgb(kImage) : (editing ? blank : rgb(kFond)));
        // Outside the 40 x 40 picture, inside the frame's opening.
        const QPoint open(50, 71 - 30);
        // The picture covers rows 51 to 90 (71 - 20, then 40 rows), so row 41 is clear of it. This
        // check makes sure that the frame does not hide the point either.
        QCOMPARE(qAlpha(bdxcreator::_x_CarteCadre()->pixel(open)), 0);
        QCOMPARE(out.pixel(open), editing ? (bdxcreator::_x_CarteBlanche()->pixel(open) | 0xff000000u) : rgb(kFond));
        const QPoint edge = opaqueFramePoint();
        // Comparing the equality with the flag tests both directions: the frame's colour must be
        // there when expected and must be absent otherwise.
        QCOMPARE(out.pixel(edge) == frameColourAt(edge), frame);
    }

    // Halves of odd sizes are rounded up, as the centring rounds them: 101 x
    // 141 on (50, 71) has its top-left corner at (-1, 0).
    void paint_card1_oddSizeRoundsHalvesUp()
    {
        CanvasWindow cw(1); // no frame over the corners
        cw.w.ImgCarte1 = plainPicture(QSize(101, 141), kImage);
        const QImage out = cw.paint1();
        // 50.5 becomes 51 and 70.5 becomes 71, so the picture covers columns -1 to 99 and rows 0
        // to 140. Rounding down would put it on rows 1 to 141, and both the first and the last
        // check would fail.
        QCOMPARE(out.pixel(0, 0), rgb(kImage));
        QCOMPARE(out.pixel(99, 140), rgb(kImage));
        QCOMPARE(out.pixel(0, 141), rgb(kFond));
    }

    void paint_card1_followsTheCanvasSize()
    {
        CanvasWindow cw(1);
        cw.w.CanvC1()->resize(832, 600);
        TestAccess::Canv1X(cw.w) = 416;
        TestAccess::Canv1Y(cw.w) = 300;
        const QImage out = cw.paint1();
        // The far corner shows that the background fills the resized canvas, not just the usual
        // 100 x 142.
        QCOMPARE(out.pixel(831, 599), rgb(kFond));
        QCOMPARE(out.pixel(416, 300), rgb(kImage));
        // The 40-pixel picture starts at column 416 - 20 = 396, so 395 is the first column to its
        // left.
        QCOMPARE(out.pixel(416 - 21, 300), rgb(kFond));
    }

    // Card 2: its frame whenever it has a kind, the background row included.
    void paint_card2_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("row");
        QTest::newRow("picture on a pair row") << "CarteTypeImg" << 3;
        QTest::newRow("picture on the background row") << "CarteTypeImg" << 1;
        QTest::newRow("empty card") << "" << 3;
    }

    void paint_card2()
    {
        QFETCH(QString, kind);
        QFETCH(int, row);
        CanvasWindow cw(row);
        cw.w.TypCart2 = kind;
        cw.w.ImgCarte2 = plainPicture(QSize(21, 21), kImage);
        TestAccess::Canv2X(cw.w) = 30;
        TestAccess::Canv2Y(cw.w) = 40;
        const QImage out = cw.paint2();
        const bool shown = !kind.isEmpty();
        // 21 x 21 on (30, 40): columns 19 to 39, rows 29 to 49.
        QCOMPARE(out.pixel(19, 29), shown ? rgb(kImage) : rgb(kFond));
        // Half of 21 is rounded up to 11, which gives 30 - 11 = 19 and 40 - 11 = 29. Each inside
        // corner is checked with a neighbour just outside it, so a shift of one pixel is noticed.
        QCOMPARE(out.pixel(18, 29), rgb(kFond));
        QCOMPARE(out.pixel(39, 49), shown ? rgb(kImage) : rgb(kFond));
        QCOMPARE(out.pixel(40, 50), rgb(kFond));
        const QPoint edge = opaqueFramePoint();
        QCOMPARE(out.pixel(edge) == frameColourAt(edge), shown);
    }

    // Pressing the picture claims the press, takes the focus, marks card 1
    // once; dragging moves the point by the pointer's steps, without limit.
    void drag_movesThePictureAndMarksTheCardOnce()
    {
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check below has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.CanvC1_MouseDown(10, 10));
        QCOMPARE(QApplication::focusWidget(), w.CanvC1());
        QCOMPARE(w.cursor().shape(), Qt::ClosedHandCursor);
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(cw.enablings, 1);
        w.CanvC1_MouseDrag(22, 9);
        w.CanvC1_MouseDrag(40, 5);
        // Each drag adds the step since the last pointer position: (10, 10) to (22, 9) gives (+12,
        // -1), then (40, 5) gives (+18, -4). From (50, 71) that leads to (80, 66).
        QCOMPARE(cw.centre1(), QPoint(80, 66));
        // Beyond the canvas the drag goes on.
        w.CanvC1_MouseDrag(-200, 5);
        // The pointer went from 40 to -200, a step of -240, and 80 - 240 = -160.
        QCOMPARE(cw.centre1(), QPoint(-160, 66));
        w.CanvC1_MouseUp(-200, 5);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(w.CanvC1_MouseDown(10, 10));
        // The card is already marked, so a second press must not run the enabling again.
        QCOMPARE(cw.enablings, 1);
    }

    void drag_doesNothingUnlessAPictureWithTheMenusOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("menus");
        QTest::newRow("text card") << "CarteTypeTxt" << true;
        QTest::newRow("empty card") << "" << true;
        QTest::newRow("menus off") << "CarteTypeImg" << false;
    }

    void drag_doesNothingUnlessAPictureWithTheMenusOn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, menus);
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.TypCart1 = kind;
        // Has to follow the construction of the window, whose constructor switches the menus on.
        Fncts::DrapMenu = menus;
        QVERIFY(w.CanvC1_MouseDown(10, 10)); // still claimed
        w.CanvC1_MouseDrag(40, 40);
        w.CanvC1_MouseUp(40, 40);
        QCOMPARE(cw.centre1(), QPoint(50, 71));
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(cw.enablings, 0);
        // The release at (40, 40) is inside the canvas, where a picture card with the menus on
        // would get the pointing hand. Here the cursor must stay as it was.
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    void release_cursor_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("shape");
        // The edges count as outside: x must be above 0 and below 100, and y below 142. Column 0
        // therefore gives the arrow although it belongs to the canvas.
        QTest::newRow("inside") << QPoint(1, 141) << int(Qt::PointingHandCursor);
        QTest::newRow("left edge") << QPoint(0, 50) << int(Qt::ArrowCursor);
        QTest::newRow("right edge") << QPoint(100, 50) << int(Qt::ArrowCursor);
        QTest::newRow("bottom edge") << QPoint(50, 142) << int(Qt::ArrowCursor);
    }

    void release_cursor()
    {
        QFETCH(QPoint, at);
        QFETCH(int, shape);
        CanvasWindow cw;
        cw.w.CanvC1_MouseDown(10, 10);
        cw.w.CanvC1_MouseUp(at.x(), at.y());
        QCOMPARE(int(cw.w.cursor().shape()), shape);
    }

    void enterAndExit_cursor()
    {
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.CanvC1_MouseEnter();
        QCOMPARE(w.cursor().shape(), Qt::PointingHandCursor);
        w.CanvC1_MouseExit();
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        // The exit has already put the arrow back, so finding the arrow after this enter shows
        // that a disabled canvas leaves the cursor alone.
        w.CanvC1()->setEnabled(false);
        w.CanvC1_MouseEnter();
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    // The arrows held now move the picture; a move marks the card; the point
    // stops at the 16-bit limits. Every key but Tab is used, unless the menus
    // are off (a turn must hear its cancel keys).
    void arrows_data()
    {
        // The direction comes from the keys held, not from the key text passed to the handler. The
        // row that passes "a" with Down and Right held still moves the picture.
        QTest::addColumn<QList<int>>("held"); // HeldKey values
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("marked");
        const QString left(QChar(28));
        const QString img = QStringLiteral("CarteTypeImg");
        const int L = int(HeldKey::Left), R = int(HeldKey::Right), U = int(HeldKey::Up), D = int(HeldKey::Down);
        QTest::newRow("left") << QList<int> { L } << false << img << QPoint(50, 71) << left << QPoint(49, 71) << true
                              << true;
        // Shift makes the step 10 instead of 1: 50 becomes 40.
        QTest::newRow("shift left") << QList<int> { L } << true << img << QPoint(50, 71) << left << QPoint(40, 71)
                                    << true << true;
        QTest::newRow("down and right, any key") << QList<int> { D, R } << false << img << QPoint(50, 71) << "a"
                                                 << QPoint(51, 72) << true << true;
        // The steps add up to 0. The key still counts as used, but a point that did not move must
        // not mark the card.
        QTest::newRow("left and right cancel") << QList<int> { L, R } << false << img << QPoint(50, 71) << left
                                               << QPoint(50, 71) << true << false;
        QTest::newRow("up and down cancel") << QList<int> { U, D } << true << img << QPoint(50, 71) << left
                                            << QPoint(50, 71) << true << false;
        QTest::newRow("text card: used, not moved") << QList<int> { L } << false << "CarteTypeTxt" << QPoint(50, 71)
                                                    << left << QPoint(50, 71) << true << false;
        QTest::newRow("tab not used") << QList<int> { L } << false << img << QPoint(50, 71) << QString(QChar(9))
                                      << QPoint(50, 71) << false << false;
        // 32763 + 10 = 32773 does not fit in 16 bits and would wrap to -32763, so it must stop at
        // 32767. Only x moves here, and that is enough to mark the card.
        QTest::newRow("stops at the upper limit") << QList<int> { R, D } << true << img << QPoint(32763, 32767)
                                                  << left << QPoint(32767, 32767) << true << true;
        QTest::newRow("at the upper limit") << QList<int> { R } << false << img << QPoint(32767, 0) << left
                                            << QPoint(32767, 0) << true << false;
        // -32765 - 10 = -32775 would wrap to 32761, so x must stop at -32768. y is already there.
        QTest::newRow("stops at the lower limit") << QList<int> { L, U } << true << img << QPoint(-32765, -32768)
                                                  << left << QPoint(-32768, -32768) << true << true;
    }

    void arrows()
    {
        QFETCH(QList<int>, held);
        QFETCH(bool, shift);
        QFETCH(QString, kind);
        QFETCH(QPoint, start);
        QFETCH(QString, key);
        QFETCH(QPoint, end);
        QFETCH(bool, used);
        QFETCH(bool, marked);
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.TypCart1 = kind;
        TestAccess::Canv1X(w) = qint16(start.x());
        TestAccess::Canv1Y(w) = qint16(start.y());
        for (int k : held)
            m_keys.setHeld(HeldKey(k), true);
        m_keys.setModifiers(shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(w.CanvC1_KeyDown(key), used);
        QCOMPARE(cw.centre1(), end);
        QCOMPARE(w.DrapSauverCart1, marked);
        QCOMPARE(cw.enablings, marked ? 1 : 0);
        // A second move does not enable again.
        if (marked) {
            // In the two rows that stop at a limit this call moves nothing, and in the others it
            // moves the picture again. Either way the enabling has already run.
            w.CanvC1_KeyDown(key);
            QCOMPARE(cw.enablings, 1);
        }
    }

    void arrows_withoutPictureOrMenus()
    {
        CanvasWindow cw;
        WinMain& w = cw.w;
        m_keys.setHeld(HeldKey::Left, true);
        // The kind still says picture, but there is no image to move: the key is used and the
        // point stays.
        w.ImgCarte1 = QImage();
        QVERIFY(w.CanvC1_KeyDown(QString(QChar(28))));
        QCOMPARE(cw.centre1(), QPoint(50, 71));
        // While a picture turns the keys go on to the window, which reads
        // Escape as a cancel.
        w.ImgCarte1 = plainPicture(QSize(4, 4), kImage);
        Fncts::DrapMenu = false;
        QVERIFY(!w.CanvC1_KeyDown(QString(QChar(28))));
        QCOMPARE(cw.centre1(), QPoint(50, 71));
        QVERIFY(!w.DrapSauverCart1);
    }

    // With the program's own key service, the first arrow pressed on the
    // window while card 1 has the focus moves the picture: the application
    // object follows the keys from its start.
    void arrows_firstKeyOnTheWindow()
    {
        const testsupport::ProgramKeys keys(m_keys);
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.CanvC1()->setFocus();
        // Sent to the native window rather than to the canvas, so the key takes Qt's normal route
        // through the application to the widget with the focus.
        QTest::keyPress(w.windowHandle(), Qt::Key_Left);
        QCOMPARE(cw.centre1(), QPoint(49, 71));
        // Left must be seen as released before Up is pressed. Were it still held, the next key
        // would move x to 48 as well.
        QTest::keyRelease(w.windowHandle(), Qt::Key_Left);
        QTest::keyClick(w.windowHandle(), Qt::Key_Up);
        QCOMPARE(cw.centre1(), QPoint(49, 70));
        QVERIFY(w.DrapSauverCart1);
    }

    // Card 1 shows a ring along its edges, in the highlight colour, while it
    // has the keyboard focus (its arrows then move the picture), whatever it
    // shows; the rest of its face is as without the focus.
    void focusRing_whileCard1HasTheFocus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("picture card") << "CarteTypeImg";
        QTest::newRow("empty card") << "";
    }

    void focusRing_whileCard1HasTheFocus()
    {
        QFETCH(QString, kind);
        CanvasWindow cw;
        WinMain& w = cw.w;
        w.TypCart1 = kind;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Moves the focus away from card 1, so that the first grab shows its face without the
        // ring.
        w.CanvFocus()->setFocus();
        // The grabs are converted to one format so that whole images can be compared.
        const QImage without = w.CanvC1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A click on the card gives it the focus.
        QTest::mouseClick(w.CanvC1(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 71));
        QVERIFY(w.CanvC1()->hasFocus());
        const QImage with = w.CanvC1()->grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QColor ring = w.CanvC1()->palette().color(QPalette::Active, QPalette::Highlight);
        // The points below are in canvas units. This makes sure that the grab has one pixel for
        // each unit.
        QCOMPARE(with.size(), QSize(100, 142));
        // The two outermost pixels on each side and two opposite corners must have the ring's
        // colour. With the comparison of the inner 96 x 138 pixels below, this fixes the ring's
        // width at two.
        for (const QPoint p : { QPoint(0, 71), QPoint(1, 71), QPoint(99, 71), QPoint(98, 71), QPoint(50, 0),
                                QPoint(50, 1), QPoint(50, 141), QPoint(50, 140), QPoint(0, 0), QPoint(99, 141) }) {
            QCOMPARE(with.pixelColor(p), ring);
            // If the face already had the highlight colour here, the check above would pass
            // without a ring.
            QVERIFY(without.pixelColor(p) != ring);
        }
        const QRect inside = with.rect().adjusted(2, 2, -2, -2);
        QCOMPARE(with.copy(inside), without.copy(inside));

        // Gone again with the focus.
        w.CanvFocus()->setFocus();
        QCOMPARE(w.CanvC1()->grab().toImage().convertToFormat(QImage::Format_RGB32), without);
    }

    // A click on card 2 says that only card 1 is edited, naming the swap
    // button by its caption; never while a dialog is open or card 2 hidden.
    void card2Click_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("menus");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("told");
        QTest::newRow("inside") << QPoint(50, 71) << true << false << true;
        QTest::newRow("on the edge") << QPoint(0, 71) << true << false << false;
        QTest::newRow("beyond") << QPoint(50, 142) << true << false << false;
        QTest::newRow("menus off") << QPoint(50, 71) << false << false << false;
        QTest::newRow("card 2 hidden") << QPoint(50, 71) << true << true << false;
    }

    void card2Click()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, menus);
        QFETCH(bool, hidden);
        QFETCH(bool, told);
        CanvasWindow cw;
        WinMain& w = cw.w;
        Fncts::DrapMenu = menus;
        // The window is not shown in this test, so the rows differ only in whether card 2 was
        // hidden explicitly.
        w.CanvC2()->setHidden(hidden);
        // The press is claimed in every row, even when the release then says nothing.
        QVERIFY(w.CanvC2_MouseDown(at.x(), at.y()));
        w.CanvC2_MouseUp(at.x(), at.y());
        QCOMPARE(m_beeper.count.load(), told ? 1 : 0);
        QCOMPARE(int(m_dialogs.boxes.size()), told ? 1 : 0);
        // Without a message the list of boxes is empty, and front() may not be called on it.
        if (!told)
            return;
        const platform::MessageBoxRequest& box = m_dialogs.boxes.front().request;
        // The text is written out in full, so a change to the wording or to the caption it quotes
        // fails here. It holds accented letters and typographic quotes, hence fromUtf8().
        QCOMPARE(box.message, QString::fromUtf8("Seule la carte 1 peut être éditée, vous devez inverser les cartes 1 "
                                                "et 2 pour modifier la seconde via le bouton “<-------->”."));
        QVERIFY(box.explanation.isEmpty());
        QCOMPARE(box.actionCaption, bdxcreator::Localisation::Btn_Ok());
        QVERIFY(box.cancelCaption.isEmpty() && box.alternateCaption.isEmpty());
        QCOMPARE(box.icon, qint16(0));
    }
};

int main(int argc, char** argv)
{
    // Comes before the application object, because Qt reads environment settings while that object
    // is built. The application must in turn exist before a test creates a widget.
    testsupport::prepareEnvironment();
    bdxcreator::App app(argc, argv);
    TestEditorCanvas test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_canvas.moc"
