/*
 * Checks the arithmetic that fits a picture to a canvas and moves its scale by keys. A scale is a
 * whole number of hundredths of a percent, from 1 (0.01 %) to 50000 (500 %), so 10000 shows the
 * source at its own size. The fit computes such a value and the extent turns it back into pixels,
 * so the fit rows check both together. The functions are called with plain numbers and share no
 * state.
 */
#include "window/PictureScale.h"

#include <QtTest>

using namespace bdxcreator;

class TestPictureScale : public QObject
{
    Q_OBJECT
private slots:
    void fits_data()
    {
        QTest::addColumn<int>("canvas");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        // 100 / 300 is 33.33... %, and the fit rounds up to 3334. With 3333 the extent would be
        // 99.99, cut to 99, one pixel short of the canvas.
        QTest::newRow("300 wide on a card") << 100 << 300 << 3334 << 100;
        QTest::newRow("450 high on a card") << 142 << 450 << 3156 << 142;
        QTest::newRow("10 wide stops at 500 %") << 100 << 10 << 50000 << 50;
        QTest::newRow("1000 wide on the background") << 832 << 1000 << 8320 << 832;
        QTest::newRow("already the canvas size") << 100 << 100 << 10000 << 100;
        // The exact fit would be half a unit. The lower limit of 1 gives 2000000 * 1 / 10000 = 200
        // pixels, wider than the canvas.
        QTest::newRow("huge source stops at 0.01 %") << 100 << 2000000 << 1 << 200;
        QTest::newRow("10000 wide") << 142 << 10000 << 142 << 142;
    }
    void fits()
    {
        QFETCH(int, canvas);
        QFETCH(int, source);
        QFETCH(int, value);
        QFETCH(int, shown);
        QCOMPARE(fitScaleValue(canvas, source), value);
        QCOMPARE(scaledExtent(value, source), shown);
    }

    void proportionsKept_otherAxisFollows()
    {
        // A 300 x 450 source: a width fit gives 150 pixels of height, a height fit 94 of width.
        QCOMPARE(scaledExtent(fitScaleValue(100, 300), 450), 150);
        // 3156 * 300 / 10000 is 94.68: the extent is cut, not rounded.
        QCOMPARE(scaledExtent(fitScaleValue(142, 450), 300), 94);
    }

    void scaledExtent_belowOnePixelIsZero()
    {
        QCOMPARE(scaledExtent(1, 500), 0);
        QCOMPARE(scaledExtent(1, 20000), 2);
        QCOMPARE(scaledExtent(10000, 123), 123);
    }

    void percentText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("100 %") << 10000 << "100.00 %";
        QTest::newRow("minimum") << 1 << "0.01 %";
        QTest::newRow("fit") << 3334 << "33.34 %";
        QTest::newRow("maximum") << 50000 << "500.00 %";
    }
    void percentText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(scalePercentText(value), text);
    }

    void arrows_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("result");
        // A plain step is 100, so 49950 would reach 50050 without the limit.
        QTest::newRow("up to the maximum") << 49950 << true << false << false << 50000;
        QTest::newRow("stays at the maximum") << 50000 << true << false << false << 50000;
        QTest::newRow("shift up, cut") << 49500 << true << false << true << 50000;
        QTest::newRow("shift down to the minimum") << 500 << false << false << true << 1;
        QTest::newRow("alt down at the minimum") << 1 << false << true << false << 1;
        // Alt steps by 1 and wins over Shift.
        QTest::newRow("alt with shift counts as alt") << 10000 << true << true << true << 10001;
        QTest::newRow("plain down") << 10000 << false << false << false << 9900;
    }
    void arrows()
    {
        QFETCH(int, value);
        QFETCH(bool, up);
        QFETCH(bool, alt);
        QFETCH(bool, shift);
        QFETCH(int, result);
        QCOMPARE(steppedScaleValue(value, up, alt, shift), result);
    }

    void centre_roundsHalvesUp()
    {
        QCOMPARE(centreCoordinate(100), 50);
        QCOMPARE(centreCoordinate(142), 71);
        QCOMPARE(centreCoordinate(832), 416);
        QCOMPARE(centreCoordinate(600), 300);
        QCOMPARE(centreCoordinate(101), 51);
    }
};

// No application object is created, which is enough for functions on numbers and strings.
QTEST_APPLESS_MAIN(TestPictureScale)
#include "tst_picturescale.moc"
