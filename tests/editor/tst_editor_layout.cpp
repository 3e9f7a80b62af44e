/*
 * Drives a real editor window and reads back control places, visibility, slider values and picture
 * sizes, to pin down the layout for the card list's rows and the scaling of card 1's picture.
 * Layout tests pick a row through a fixture that calls the layout routine directly, then compare
 * snapshots of the named controls. Scaling tests extend that fixture with a plain picture placed
 * straight into the window, and act through the buttons, arrows and sliders. Both rely on the
 * application-wide initProg flag: it is turned off while a control is prepared, so that its
 * handler leaves the card alone, and on again before the action under test.
 */
#include "app/App.h"
#include "window/PictureScale.h"
#include "window/WinMain.h"

#include "PlatformDoubles.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTextEdit>
#include <QtTest>

#include <map>

namespace bdxcreator {

// The window's private layout call and card 1's picture state.
class TestAccess
{
public:
    static void ReDimCanv(WinMain& w) { w.ReDimCanv(); }
    // These return references, so a test can plant a picture and a position as well as read them
    // back.
    static QImage& ImgOrg1(WinMain& w) { return w.ImgOrg1; }
    static qint16& Canv1X(WinMain& w) { return w.Canv1X; }
    static qint16& Canv1Y(WinMain& w) { return w.Canv1Y; }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;

namespace {

// Geometry and visibility of every named control of the window.
using Snapshot = std::map<QString, std::pair<QRect, bool>>;

// Reads isHidden(), the control's own flag, rather than isVisible(), which would also depend on
// the window being on screen. Controls are keyed by object name, so two snapshots of the same
// window can be compared entry by entry or as a whole.
Snapshot snapshot(const WinMain& w)
{
    Snapshot s;
    for (const QWidget* c : w.contenu()->findChildren<QWidget*>()) {
        // A control without a name has no key of its own; several of them would overwrite one
        // another under the empty string.
        if (!c->objectName().isEmpty())
            s[c->objectName()] = { c->geometry(), !c->isHidden() };
    }
    return s;
}

QList<QWidget*> pictureControls(const WinMain& w)
{
    return { w.CanvC1(), w.ChBoxImgC1Prop(), w.SliderWc1(), w.SliderHc1(), w.UpDownArrWc1(), w.UpDownArrHc1(),
             w.TxtFieldSlidWc1(), w.TxtFieldSlidHc1(), w.LabColFdImg(), w.PushButtSelColFdImg(),
             w.PushButtCentrImgC1(), w.PushButtAdjWImgC1(), w.PushButtAdjHImgC1(), w.PushButtSymAxeV(),
             w.PushButtSymAxeH(), w.PushButtRotG(), w.PushButtRotC(), w.PushButtRotD() };
}

// Controls that the tests expect on pair rows (3 and up) and expect hidden on the notice (0), the
// background (1) and the card back (2).
QList<QWidget*> pairOnlyControls(const WinMain& w)
{
    return { w.LabTaillTxtCarte(), w.EdFieldTaillTxtC1(), w.UpDownArrTaillTxtC(), w.BevButtCentrTxt(),
             w.BevButtEditTxt(), w.ChBoxCoulText(), w.PushButtSelColText(), w.ChBoxPrLgTitr(),
             w.PushButtJouerSon(), w.PushButtInvCart(), w.CanvC2(), w.PopMenuTypFichC2(), w.LabCarte1(),
             w.LabCarte2() };
}

// True when every control of the list is shown (false: every one hidden);
// a mix fails.
bool allShown(const QList<QWidget*>& controls, bool shown)
{
    for (const QWidget* c : controls) {
        // isHidden() equal to the wanted "shown" value is the mismatch: a hidden control when
        // shown is wanted, or the reverse. The caller must therefore not read a false result as
        // "all hidden"; it asks for that by passing false.
        if (c->isHidden() == shown)
            return false;
    }
    return true;
}

// A window in the design layout, its layout recorded as the opening does,
// with the card list's rows and a recorder of the enabling calls.
struct LayoutWindow
{
    WinMain w;
    // Counts calls of the EnableMenuBoutons hook. The hook's lambda holds this object's address,
    // so the fixture has to stay where it was built.
    int enablings = 0;

    LayoutWindow()
    {
        WinMain::Hooks hooks;
        hooks.EnableMenuBoutons = [this] { ++enablings; };
        w.setHooks(hooks);
        // Six rows give indexes 0 to 5: notice, background, card back and three pairs. Row 5 is
        // the highest one the tests choose.
        for (int i = 0; i < 6; ++i)
            w.PopupCartes()->AddRow(QStringLiteral("row %1").arg(i));
        bdxcreator::App* a = bdxcreator::app();
        a->initProg = false;
        // The text area gets its place, 4 right and 7 down from the canvas corner, before the
        // layout call, so that the recorded layout includes it.
        w.TxtAreaC1()->move(w.CanvC1()->pos() + QPoint(4, 7));
        TestAccess::ReDimCanv(w);
        a->initProg = true;
    }

    // Changes the row with the guard off, so that the row change's own work stays out of the test,
    // then runs the layout with the guard on. This is why a layout test can expect no enabling
    // call at all. A row of -1 stands for no selection.
    void choose(int row)
    {
        bdxcreator::App* a = bdxcreator::app();
        a->initProg = false;
        w.PopupCartes()->setListIndex(row);
        a->initProg = true;
        TestAccess::ReDimCanv(w);
    }
};

// Card 1 holding a source picture, sliders at 100 %, the guard on.
struct PictureWindow : LayoutWindow
{
    // The base fixture has already laid the window out when this runs; the canvas is then resized
    // directly, without another layout call. The default of 100 x 142 is the card size of the pair
    // layout.
    explicit PictureWindow(QSize source, QSize canvas = QSize(100, 142))
    {
        w.CanvC1()->resize(canvas);
        QImage image(source, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 30));
        // Only the source picture is set. ImgCarte1, the scaled picture, stays null until a
        // rescale runs, and several tests use that to tell whether one did.
        TestAccess::ImgOrg1(w) = image;
        // 7 and 9 are deliberately off centre: the default canvas has its centre at 50, 71. An
        // axis that still reads 7 or 9 afterwards was not touched.
        TestAccess::Canv1X(w) = 7;
        TestAccess::Canv1Y(w) = 9;
    }
};

} // namespace

class TestEditorLayout : public QObject
{
    Q_OBJECT
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::FakeKeys m_keys;

private slots:
    // Qt Test runs this before each test function and each data row, so keys held by one arrow row
    // and messages recorded by one test do not reach the next.
    void init()
    {
        m_keys.setModifiers(Qt::NoModifier);
        m_dialogs.plainMessages.clear();
    }

    void layout_workedExample_backgroundRowAndBack()
    {
        LayoutWindow lw;
        WinMain& w = lw.w;
        lw.choose(3);
        // The first layout call restores the pair layout and centres the menus.
        QCOMPARE(w.CanvC1()->geometry(), QRect(248, 308, 100, 142));
        QCOMPARE(w.PopMenuTypFichC1()->x(), 258);
        QCOMPARE(w.PopMenuTypFichC2()->x(), 760);
        // Taken after the first layout call, so it holds the restored pair layout with its centred
        // menus; the return to row 3 is measured against it.
        const Snapshot pair = snapshot(w);

        lw.choose(1);
        QCOMPARE(w.CanvC1()->geometry(), QRect(20, 50, 832, 600));
        // The enlarged canvas ends at x 852 (20 + 832) and y 650 (50 + 600). The height slider is
        // expected 32 to the right of that edge, and the buttons below start 8 under it, at 658.
        QCOMPARE(w.SliderHc1()->pos(), QPoint(884, 277));
        QCOMPARE(w.PushButtAdjWImgC1()->pos(), QPoint(892, 658));
        // The width slider follows the canvas's lower right corner. That corner moves from 348,
        // 450 in the pair layout to 852, 650 here, which is 504 across and 200 down.
        QCOMPARE(w.SliderWc1()->pos(), QPoint(204 + 504, 459 + 200));
        QCOMPARE(w.PushButtCentrImgC1()->pos(), QPoint(238, 658));
        QCOMPARE(w.PushButtRotD()->y(), 658);
        QCOMPARE(w.PopMenuTypFichC1()->x(), 424);
        QCOMPARE(w.CanvSelColFdImg()->geometry(), QRect(193, 662, 28, 13));
        QVERIFY(allShown(pictureControls(w), true));
        QVERIFY(allShown(pairOnlyControls(w), false));
        QVERIFY(w.TxtAreaC1()->isHidden());

        lw.choose(3);
        // Compares place and visibility of all named controls at once, so a single control left
        // moved or hidden by the background row fails the test.
        QVERIFY(snapshot(w) == pair);
        QCOMPARE(lw.enablings, 0); // enabling is the row change's work
    }

    // Rows are 0 for the notice, 1 for the background, 2 for the card back, 3 and up for pairs,
    // and -1 for no row. Paths of two rows check that nothing is carried over from the row in
    // between.
    void layout_transitions_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("enlargedCanvas");
        QTest::addColumn<bool>("enlargedTextArea");
        QTest::addColumn<bool>("textShown");
        QTest::addColumn<bool>("pictureShown");
        QTest::addColumn<bool>("pairOnlyShown");
        // rows: the rows chosen after the first pair row.
        QTest::newRow("pair to pair") << QList<int> { 4 } << false << false << false << true << true;
        QTest::newRow("pair to card back") << QList<int> { 2 } << false << false << false << true << false;
        QTest::newRow("pair to notice") << QList<int> { 0 } << false << true << true << false << false;
        QTest::newRow("notice to background") << QList<int> { 0, 1 } << true << false << false << true << false;
        QTest::newRow("background to notice") << QList<int> { 1, 0 } << false << true << true << false << false;
        QTest::newRow("pair, background, pair") << QList<int> { 1, 5 } << false << false << false << true << true;
        // With no row the result depends on the row before. After a pair the pair-only controls
        // stay shown; after the notice, the background or the card back they stay hidden, and the
        // window looks as it does for the card back.
        QTest::newRow("pair to no row") << QList<int> { -1 } << false << false << false << true << true;
        QTest::newRow("notice to no row") << QList<int> { 0, -1 } << false << false << false << true << false;
        QTest::newRow("background to no row") << QList<int> { 1, -1 } << false << false << false << true << false;
        QTest::newRow("card back to no row") << QList<int> { 2, -1 } << false << false << false << true << false;
    }

    void layout_transitions()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, enlargedCanvas);
        QFETCH(bool, enlargedTextArea);
        QFETCH(bool, textShown);
        QFETCH(bool, pictureShown);
        QFETCH(bool, pairOnlyShown);
        LayoutWindow lw;
        WinMain& w = lw.w;
        // Size 12 and red differ from the notice's 14 and black, so leaving the notice shows
        // whether card 1's own style came back.
        w.EdTailleTextCart1 = 12;
        w.CoulTextCart1 = QColor(200, 0, 0);
        lw.choose(3);
        const Snapshot pair = snapshot(w);
        const QRect textArea = w.TxtAreaC1()->geometry();
        for (int row : rows)
            lw.choose(row);

        QCOMPARE(w.CanvC1()->geometry(), enlargedCanvas ? QRect(20, 50, 832, 600) : QRect(248, 308, 100, 142));
        QCOMPARE(w.TxtAreaC1()->geometry(), enlargedTextArea ? QRect(20, 50, 600, 600) : textArea);
        // The text area's style changes only on entering or leaving the notice.
        if (rows.contains(0)) {
            QCOMPARE(w.TxtAreaC1()->font().pixelSize(), enlargedTextArea ? 14 : 12);
            QCOMPARE(w.TxtAreaC1()->palette().color(QPalette::Text),
                     enlargedTextArea ? QColor(0, 0, 0) : QColor(200, 0, 0));
        } else {
            // On a path without the notice the font must still be the default one, although a size
            // of 12 is waiting in EdTailleTextCart1: the layout does not apply it by itself.
            QCOMPARE(w.TxtAreaC1()->font(), QApplication::font(w.TxtAreaC1()));
        }
        QCOMPARE(!w.TxtAreaC1()->isHidden(), textShown);
        QVERIFY(allShown(pictureControls(w), pictureShown));
        QVERIFY(allShown(pairOnlyControls(w), pairOnlyShown));
        // Apart from the enlarged canvas or text area, every control keeps
        // the pair layout's place.
        if (!enlargedCanvas) {
            // The enlarged canvas moves the controls around it, so places are compared only
            // without it. Visibility is left out here because it differs by row and was checked
            // through the two lists; the text area's place was checked above.
            const Snapshot now = snapshot(w);
            for (const auto& [name, state] : pair) {
                if (name != QLatin1String("TxtAreaC1"))
                    QVERIFY2(now.at(name).first == state.first, qPrintable(name));
            }
        }
    }

    // Passes through the notice and back, since that is when the text style is applied again. A
    // size of 0 must bring back the default size, and a colour with alpha 0 must give black, not
    // the red still stored in it.
    void layout_textSizeZeroIsTheDefaultSize()
    {
        LayoutWindow lw;
        WinMain& w = lw.w;
        w.EdTailleTextCart1 = 0;
        w.CoulTextCart1 = QColor(200, 0, 0, 0); // switched off: black text
        lw.choose(0);
        lw.choose(3);
        // A font sized in pixels reports a point size of -1, so with a default font sized in
        // points this also catches the notice's pixel size being left in place.
        QCOMPARE(w.TxtAreaC1()->font().pointSize(), QApplication::font(w.TxtAreaC1()).pointSize());
        QCOMPARE(w.TxtAreaC1()->palette().color(QPalette::Text), QColor(0, 0, 0));
    }

    // Sliders count hundredths of a percent, so 10000 is 100 %. Fitting 300 pixels into 100 needs
    // 3333.3, expected as 3334: rounding up gives 100.02, cut to 100, where 3333 would give 99 and
    // leave a gap. With proportions, the other side uses the same scale: 300 at 3156 is 94.68,
    // shown as 94.
    void scaling_fits_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<bool>("height");
        QTest::addColumn<bool>("proportions");
        QTest::addColumn<int>("sliderW");
        QTest::addColumn<int>("sliderH");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QPoint>("centre");
        const QSize card(100, 142);
        QTest::newRow("width fit") << QSize(300, 450) << card << false << false << 3334 << 10000 << QSize(100, 450)
                                   << QPoint(50, 9);
        QTest::newRow("width fit, proportions") << QSize(300, 450) << card << false << true << 3334 << 3334
                                                << QSize(100, 150) << QPoint(50, 9);
        // A fit centres only its own axis: here y becomes 71, half of 142, while x keeps the 7 it
        // had. The width fits do the opposite.
        QTest::newRow("height fit") << QSize(300, 450) << card << true << false << 10000 << 3156 << QSize(300, 142)
                                    << QPoint(7, 71);
        QTest::newRow("height fit, proportions") << QSize(300, 450) << card << true << true << 3156 << 3156
                                                 << QSize(94, 142) << QPoint(7, 71);
        // Filling 100 pixels from 10 would need 1000 %. The slider ends at 50000, so the picture
        // stops at 50 pixels, yet it is still centred on the canvas.
        QTest::newRow("10 px source stops at 500 %") << QSize(10, 10) << card << false << false << 50000 << 10000
                                                     << QSize(50, 10) << QPoint(50, 9);
        QTest::newRow("background row") << QSize(1000, 600) << QSize(832, 600) << false << false << 8320 << 10000
                                        << QSize(832, 600) << QPoint(416, 9);
        QTest::newRow("same values again") << QSize(100, 142) << card << false << false << 10000 << 10000
                                           << QSize(100, 142) << QPoint(50, 9);
    }

    void scaling_fits()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, canvas);
        QFETCH(bool, height);
        QFETCH(bool, proportions);
        QFETCH(int, sliderW);
        QFETCH(int, sliderH);
        QFETCH(QSize, shown);
        QFETCH(QPoint, centre);
        PictureWindow pw(source, canvas);
        WinMain& w = pw.w;
        // Ticking the box with the guard on would rescale at once and add to the enabling count;
        // the fit has to be the only action counted.
        bdxcreator::app()->initProg = false;
        w.ChBoxImgC1Prop()->setChecked(proportions);
        bdxcreator::app()->initProg = true;

        if (height)
            w.PushButtAdjHImgC1_Action();
        else
            w.PushButtAdjWImgC1_Action();

        QCOMPARE(w.SliderWc1()->value(), sliderW);
        QCOMPARE(w.SliderHc1()->value(), sliderH);
        QCOMPARE(w.ImgCarte1.size(), shown);
        QCOMPARE(QPoint(TestAccess::Canv1X(w), TestAccess::Canv1Y(w)), centre);
        // Every fit marks card 1, even one that leaves the scales as they were.
        QVERIFY(w.DrapSauverCart1);
        // One call for the whole fit, even when it moves both sliders because proportions are
        // kept.
        QCOMPARE(pw.enablings, 1);
        if (source == QSize(300, 450) && !height)
            QCOMPARE(w.TxtFieldSlidWc1()->text(), QStringLiteral("33.34 %"));
        QVERIFY(m_dialogs.plainMessages.isEmpty());
    }

    // The two fits exclude each other. Asking for both gives one message and then the height fit
    // alone: the width slider stays at 10000 and x stays at 7.
    void scaling_bothFitsAtOnce_warnsThenFitsTheHeight()
    {
        PictureWindow pw(QSize(300, 450));
        pw.w.FaireImgEch(true, true);
        QCOMPARE(m_dialogs.plainMessages.size(), 1);
        QVERIFY(m_dialogs.plainMessages.first().contains(QStringLiteral("can't be True at the same time")));
        QCOMPARE(pw.w.SliderHc1()->value(), 3156);
        QCOMPARE(pw.w.SliderWc1()->value(), 10000);
        // The position is a qint16, so the expected number is cast to give QCOMPARE two operands
        // of one type.
        QCOMPARE(TestAccess::Canv1X(pw.w), qint16(7));
        QCOMPARE(TestAccess::Canv1Y(pw.w), qint16(71));
    }

    void scaling_shownSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("sliderW");
        QTest::addColumn<int>("sliderH");
        QTest::addColumn<QSize>("shown"); // empty: no picture
        QTest::newRow("100 %") << QSize(37, 53) << 10000 << 10000 << QSize(37, 53);
        // 500 pixels at 0.01 % come to 0.05 pixel, which leaves no picture. The next row, 20000
        // pixels at the same scale, still gives 2.
        QTest::newRow("below one pixel") << QSize(500, 10) << 1 << 10000 << QSize();
        QTest::newRow("wide source at 0.01 %") << QSize(20000, 1) << 1 << 10000 << QSize(2, 1);
        // 2000 at 500 % is 10000 a side, 100 million pixels in all, and the expected result is no
        // picture.
        QTest::newRow("above the pixel bound") << QSize(2000, 2000) << 50000 << 50000 << QSize();
    }

    void scaling_shownSize()
    {
        QFETCH(QSize, source);
        QFETCH(int, sliderW);
        QFETCH(int, sliderH);
        QFETCH(QSize, shown);
        PictureWindow pw(source);
        WinMain& w = pw.w;
        w.SliderWc1()->setValue(sliderW);
        w.SliderHc1()->setValue(sliderH);
        // Needed for the 100 % row: a slider already at 10000 emits no change, so nothing would
        // have built the picture. With both arguments false no fit is made, only a rebuild at the
        // current scales.
        w.FaireImgEch(false, false);
        QCOMPARE(w.ImgCarte1.isNull(), shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(w.ImgCarte1.size(), shown);
        // The source, the scales and the position stay.
        QCOMPARE(TestAccess::ImgOrg1(w).size(), source);
        // A scale that yields no picture is not taken back: the slider keeps it, and the card is
        // still marked as changed.
        QCOMPARE(w.SliderWc1()->value(), sliderW);
        QCOMPARE(QPoint(TestAccess::Canv1X(w), TestAccess::Canv1Y(w)), QPoint(7, 9));
        QVERIFY(w.DrapSauverCart1);
    }

    void scaling_transparentSourceStaysTransparent()
    {
        PictureWindow pw(QSize(10, 10));
        TestAccess::ImgOrg1(pw.w).fill(Qt::transparent);
        // Moving the slider with the guard on is enough to rebuild the picture, without a call to
        // FaireImgEch here.
        pw.w.SliderWc1()->setValue(30000);
        QCOMPARE(pw.w.ImgCarte1.size(), QSize(30, 10));
        QCOMPARE(qAlpha(pw.w.ImgCarte1.pixel(15, 5)), 0);
    }

    // The plain step is 100, as 10000 to 9900 shows; from 49950 it would reach 50050, so the value
    // is held at 50000. Alt together with Shift moves by 1, so Alt wins over Shift. Steps down
    // stop at 1, not 0.
    void scaling_arrows_data()
    {
        QTest::addColumn<bool>("widthArrows");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        const int alt = Qt::AltModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("up to the maximum") << true << true << 0 << 49950 << 50000;
        QTest::newRow("up at the maximum") << true << true << 0 << 50000 << 50000;
        QTest::newRow("shift up to the maximum") << false << true << shift << 49500 << 50000;
        QTest::newRow("shift down to the minimum") << true << false << shift << 500 << 1;
        QTest::newRow("alt down at the minimum") << false << false << alt << 1 << 1;
        QTest::newRow("alt and shift up") << true << true << (alt | shift) << 10000 << 10001;
        QTest::newRow("control counts as none") << false << false << int(Qt::ControlModifier) << 10000 << 9900;
    }

    void scaling_arrows()
    {
        QFETCH(bool, widthArrows);
        QFETCH(bool, up);
        QFETCH(int, modifiers);
        QFETCH(int, start);
        QFETCH(int, expected);
        PictureWindow pw(QSize(20, 20));
        WinMain& w = pw.w;
        QSlider* slider = widthArrows ? w.SliderWc1() : w.SliderHc1();
        // The start value is set with the guard off, so that the card is not already marked and
        // the picture not already built when the arrow acts.
        bdxcreator::app()->initProg = false;
        slider->setValue(start);
        bdxcreator::app()->initProg = true;
        m_keys.setModifiers(Qt::KeyboardModifiers(modifiers));
        if (widthArrows)
            up ? w.UpDownArrWc1_Up() : w.UpDownArrWc1_Down();
        else
            up ? w.UpDownArrHc1_Up() : w.UpDownArrHc1_Down();
        QCOMPARE(slider->value(), expected);
        QCOMPARE((widthArrows ? w.TxtFieldSlidWc1() : w.TxtFieldSlidHc1())->text(),
                 bdxcreator::scalePercentText(expected));
        // A step that moves the slider rebuilds the picture and marks card 1.
        QCOMPARE(w.DrapSauverCart1, expected != start);
        // At the smallest scale 20 pixels come to 0.002. No picture is built then, and a null
        // QImage reports a width and height of 0.
        if (expected != start)
            QCOMPARE(widthArrows ? w.ImgCarte1.width() : w.ImgCarte1.height(),
                     bdxcreator::scaledExtent(expected, 20));
    }

    // The width leads. Ticking the box with 50 % and 80 % set pulls the height down to 50 %, which
    // makes 200 x 200 into 100 x 100; later width changes take the height with them.
    void scaling_proportions_followTheWidth()
    {
        PictureWindow pw(QSize(200, 200));
        WinMain& w = pw.w;
        bdxcreator::app()->initProg = false;
        w.SliderWc1()->setValue(5000);
        w.SliderHc1()->setValue(8000);
        bdxcreator::app()->initProg = true;
        w.ChBoxImgC1Prop()->setChecked(true);
        QCOMPARE(w.SliderHc1()->value(), 5000);
        QCOMPARE(w.ImgCarte1.size(), QSize(100, 100));
        QCOMPARE(w.TxtFieldSlidHc1()->text(), QStringLiteral("50.00 %"));

        w.SliderWc1()->setValue(4000);
        QCOMPARE(w.SliderHc1()->value(), 4000);
        QCOMPARE(w.ImgCarte1.size(), QSize(80, 80));
        // A change of the height alone snaps back to the width.
        w.SliderHc1()->setValue(9000);
        QCOMPARE(w.SliderHc1()->value(), 4000);
        QCOMPARE(w.ImgCarte1.size(), QSize(80, 80));
    }

    void scaling_centring_marksOnlyAMove_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<bool>("marked");
        QTest::newRow("already centred") << QPoint(50, 71) << false;
        QTest::newRow("moved") << QPoint(7, 9) << true;
    }

    // The target is the middle of the canvas, 100 / 2 and 142 / 2, whatever the picture's size. A
    // press that changes nothing must neither mark the card nor call the enabling hook.
    void scaling_centring_marksOnlyAMove()
    {
        QFETCH(QPoint, start);
        QFETCH(bool, marked);
        PictureWindow pw(QSize(300, 450));
        WinMain& w = pw.w;
        TestAccess::Canv1X(w) = qint16(start.x());
        TestAccess::Canv1Y(w) = qint16(start.y());
        w.PushButtCentrImgC1_Action();
        QCOMPARE(QPoint(TestAccess::Canv1X(w), TestAccess::Canv1Y(w)), QPoint(50, 71));
        QCOMPARE(w.DrapSauverCart1, marked);
        QCOMPARE(pw.enablings, marked ? 1 : 0);
        QVERIFY(w.ImgCarte1.isNull()); // no rescale
        QCOMPARE(w.SliderWc1()->value(), 10000);
    }

    // With the guard off, a fit request and a slider move must both leave the picture, position
    // and mark alone. The percentage field is the exception: it follows the slider even then.
    void scaling_withTheGuardOff_changesNothing()
    {
        PictureWindow pw(QSize(300, 450));
        WinMain& w = pw.w;
        bdxcreator::app()->initProg = false;
        w.FaireImgEch(true, false);
        w.SliderWc1()->setValue(5000); // only the field follows
        // The App object is shared by all tests of the program, so the flag has to be put back on.
        bdxcreator::app()->initProg = true;
        QVERIFY(w.ImgCarte1.isNull());
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(pw.enablings, 0);
        QCOMPARE(QPoint(TestAccess::Canv1X(w), TestAccess::Canv1Y(w)), QPoint(7, 9));
        QCOMPARE(w.TxtFieldSlidWc1()->text(), QStringLiteral("50.00 %"));
    }
};

// The App comes first because the test's fixtures build widgets and call app(), both of which need
// a running application object.
int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_layout.moc"
