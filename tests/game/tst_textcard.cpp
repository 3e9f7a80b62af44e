/*
 * Qt Test suite that checks text-card drawing and the progress-bar picture by reading back results
 * and pixels. The card tests go through render(), which draws on a fresh white card and gathers
 * the output arguments and the picture; inkOf() then reduces that picture to extents and a colour
 * sample. Other card tests compare two whole pictures, so one text serves as the reference for
 * another. The progress-bar and luminance tests build their own images and probe fixed
 * coordinates, so they depend on the exact layout of the drawing. No state is shared between
 * tests.
 */
#include "board/ProgressBarPicture.h"
#include "TextCardRenderer.h"

#include <QtTest>

#include <thread>

namespace {

struct Rendered
{
    // Starts at -1 because 0 is a real result, reported when the header gives no size; a value
    // left unwritten therefore fails the comparison.
    qint16 size = -1;
    bool centred = false;
    bool titleLine = false;
    QColor colour;
    QString title;
    QString body;
    QImage picture;
};

QImage blankCard()
{
    QImage blank(100, 142, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and inkOf() counts whatever is not near white, so
    // the fill has to come first.
    blank.fill(Qt::white);
    return blank;
}

Rendered render(const QString& text, int defaultSize = 12)
{
    Rendered r;
    r.picture = common::FaireCtext(r.size, r.centred, r.titleLine, r.colour, r.title, r.body, text, blankCard(),
                                     defaultSize);
    return r;
}

// Rows and columns holding ink (pixels that are not white).
struct Ink
{
    // The extents stay at -1 when no ink is found.
    int top = -1;
    int bottom = -1;
    int right = -1;
    int dark = 0;
    QColor sample;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    int darkest = 255 * 3;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int sum = c.red() + c.green() + c.blue();
            // Sums of 735 or more out of 765 count as background, so the faintest antialiased
            // edges do not widen the extents.
            if (sum >= 255 * 3 - 30)
                continue;
            if (ink.top < 0)
                ink.top = y;
            ink.bottom = y;
            ink.right = qMax(ink.right, x);
            ++ink.dark;
            // The sample is normally the darkest pixel, since edges blend towards white. A
            // strongly green pixel takes over even after a darker one, and resets darkest to its
            // own sum.
            if (sum < darkest || (c.green() > 200 && c.red() < 60)) {
                darkest = sum;
                ink.sample = c;
            }
        }
    }
    return ink;
}

} // namespace

class TestTextCard : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the test of the same name and then calls that test once per row.
    // Values must be streamed in the order of the columns, with matching types.
    void results_reportHeaderTitleAndBody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("titleLine");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("one line, no header") << "Chat" << 0 << false << true << "Chat" << "";
        QTest::newRow("# alone") << "#\rTitre\rCorps" << 0 << false << true << "Titre" << "Corps";
        QTest::newRow("#ch") << "#ch\rT" << 0 << true << true << "T" << "";
        QTest::newRow("#ch14") << "#ch14\rT" << 14 << true << true << "T" << "";
        QTest::newRow("#14ch") << "#14ch\rT" << 14 << true << true << "T" << "";
        // Digits on both sides of "ch" must not be joined: the expected size is 0, not 12, while
        // centring still applies.
        QTest::newRow("#1ch2") << "#1ch2\rT" << 0 << true << true << "T" << "";
        // With this header the first line still comes back as the title and only titleLine turns
        // false. The "\r" separators come back as "\n" in the body.
        QTest::newRow("#§n keeps title and body results") << "#§n\rA\rB\rC" << 0 << false << false << "A" << "B\nC";
        QTest::newRow("trailing line ends") << "T\rB\r\r\r" << 0 << false << true << "T" << "B";
        QTest::newRow("empty lines inside") << "T\rB\r\rD" << 0 << false << true << "T" << "B\n\nD";
        QTest::newRow("empty") << "" << 0 << false << true << "" << "";
    }
    void results_reportHeaderTitleAndBody()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, centred);
        QFETCH(bool, titleLine);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const Rendered r = render(text);
        QCOMPARE(int(r.size), size);
        QCOMPARE(r.centred, centred);
        QCOMPARE(r.titleLine, titleLine);
        QCOMPARE(r.title, title);
        QCOMPARE(r.body, body);
        QCOMPARE(r.picture.size(), QSize(100, 142));
    }

    void colour_validIsDrawnInvalidIsBlack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("green");
        QTest::newRow("green") << "#&c00FF00\rWWW" << true;
        QTest::newRow("green, ch dropped") << "#&c00FF00ch\rWWW" << true;
        QTest::newRow("too few digits") << "#&cFF00\rWWW" << false;
        QTest::newRow("not hexadecimal") << "#&cGG00AA\rWWW" << false;
    }
    void colour_validIsDrawnInvalidIsBlack()
    {
        QFETCH(QString, text);
        QFETCH(bool, green);
        const Rendered r = render(text);
        // The one flag decides both checks: whether the reported colour is valid and which ink the
        // picture must show.
        QCOMPARE(r.colour.isValid(), green);
        const QColor ink = inkOf(r.picture).sample;
        if (green)
            QVERIFY2(ink.green() > 200 && ink.red() < 60 && ink.blue() < 60, qPrintable(ink.name()));
        else
            QVERIFY2(ink.red() < 40 && ink.green() < 40 && ink.blue() < 40, qPrintable(ink.name()));
    }

    void size_outOfRangeUsesTheDefault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("5") << "#5\rWord" << "Word";
        QTest::newRow("145") << "#145\rWord" << "Word";
        QTest::newRow("-12") << "#-12\rWord" << "Word";
        QTest::newRow("explicit default") << "#12\rWord" << "Word";
        QTest::newRow("12.9 is 12") << "#12.9\rWord" << "Word";
        QTest::newRow("trailing line ends ignored") << "Word\rBody\r\r" << "Word\rBody";
        // The whole line starting with "#" is consumed as a header, so "euros" is not drawn.
        QTest::newRow("header hides a first line") << "#200 euros\rWord" << "Word";
    }
    void size_outOfRangeUsesTheDefault()
    {
        QFETCH(QString, text);
        QFETCH(QString, sameAs);
        // Comparing whole pictures covers size, position and weight at once, without fixing any
        // font metrics here.
        QCOMPARE(render(text, 12).picture, render(sameAs, 12).picture);
    }

    void size_changesTheTextHeight()
    {
        const Ink small = inkOf(render(QStringLiteral("#8\rHH")).picture);
        const Ink big = inkOf(render(QStringLiteral("#30\rHH")).picture);
        // The nominal ratio is 30 / 8 = 3.75; asking only for more than 2 leaves room for font
        // differences and pixel rounding.
        QVERIFY(big.bottom - big.top > 2 * (small.bottom - small.top));
    }

    void title_isBoldUnlessNoTitleLine()
    {
        const Ink bold = inkOf(render(QStringLiteral("WWWW")).picture);
        const Ink plain = inkOf(render(QStringLiteral("#§n\rWWWW")).picture);
        // Both cards hold the same letters at the same default size, so a higher ink count can
        // only come from heavier strokes.
        QVERIFY2(bold.dark > plain.dark, qPrintable(QStringLiteral("%1 %2").arg(bold.dark).arg(plain.dark)));
    }

    void placement_topMarginOrCentred()
    {
        const Ink top = inkOf(render(QStringLiteral("Titre")).picture);
        QVERIFY(top.top >= 8 && top.top < 30);
        const Ink centred = inkOf(render(QStringLiteral("#ch\rTitre")).picture);
        const int middle = (centred.top + centred.bottom) / 2;
        // 71 is half the card height of 142; the tolerance of 6 allows for glyphs not filling
        // their line box evenly.
        QVERIFY2(qAbs(middle - 71) <= 6, qPrintable(QString::number(middle)));

        // Taller than the card: centring falls back to the top margin and the text is cut.
        QString tall = QStringLiteral("T");
        for (int i = 0; i < 30; ++i)
            tall += QStringLiteral("\rligne");
        QCOMPARE(render(QStringLiteral("#ch\r") + tall).picture, render(tall).picture);
        // 141 is the last row of the card, so the text really runs to the edge before being cut.
        QCOMPARE(inkOf(render(tall).picture).bottom, 141);
    }

    void wrapping_keepsTextInsideTheRightMargin()
    {
        // The run of W has no spaces and is too wide for one line, so wrapping must also break
        // inside a word.
        const Rendered r = render(QStringLiteral("#§n\rWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW un deux trois quatre cinq"));
        const Ink ink = inkOf(r.picture);
        QVERIFY2(ink.right <= 93, qPrintable(QString::number(ink.right)));
        QVERIFY(ink.bottom - ink.top > 30); // broken over several lines
    }

    void renderer_drawsTheSameOnAWorkerThread()
    {
        const QString text = QStringLiteral("#ch14&c1F3A9C\rTitre\rCorps du texte");
        const QImage here = render(text).picture;
        QImage there;
        std::thread worker([&] { there = render(text).picture; });
        // The join must precede the comparison, because the worker writes to the captured local.
        worker.join();
        QCOMPARE(there, here);
    }

    void progressBar_startsTransparent()
    {
        const QImage bar = brindlex::newProgressBarPicture();
        QCOMPARE(bar.size(), QSize(400, 64));
        QCOMPARE(bar.pixelColor(200, 16).alpha(), 0);
        QCOMPARE(bar.pixelColor(0, 0).alpha(), 0);
    }

    void progressBar_drawsPercentageAndRim_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("greyAtRight");
        QTest::addColumn<bool>("greyAtLeft");
        QTest::newRow("0") << 0 << false << false;
        QTest::newRow("50") << 50 << false << true;
        QTest::newRow("100") << 100 << true << true;
    }
    void progressBar_drawsPercentageAndRim()
    {
        QFETCH(int, percent);
        QFETCH(bool, greyAtRight);
        QFETCH(bool, greyAtLeft);
        QImage bar = brindlex::newProgressBarPicture();
        brindlex::AfficherProgressBar(bar, qint16(percent), QStringLiteral("Validation"), 200);
        const QColor rim = bar.pixelColor(2, 16);
        QCOMPARE(rim.alpha(), 255);
        QCOMPARE(rim.red(), 0);
        const QColor left = bar.pixelColor(8, 16);
        const QColor right = bar.pixelColor(392, 16);
        QCOMPARE(left.alpha(), 155); // the inner bar is partly transparent
        // Red above 150 marks the filled part. At 50 percent, x 8 is inside it and x 392 is not.
        // pixelColor() returns unpremultiplied channels, so the partial alpha does not lower the
        // reading.
        QCOMPARE(left.red() > 150, greyAtLeft);
        QCOMPARE(right.red() > 150, greyAtRight);
        QCOMPARE(bar.pixelColor(2, 40).alpha(), 0); // lower half, outside the caption
        // The percentage text stands opaque and white in the middle of the bar.
        bool whiteText = false;
        for (int x = 170; x < 230 && !whiteText; ++x) {
            for (int y = 4; y < 28 && !whiteText; ++y) {
                const QColor c = bar.pixelColor(x, y);
                // The bar itself has alpha 155, so only the text can give a fully opaque white
                // pixel here; one is enough and ends both loops.
                whiteText = c.alpha() == 255 && c.red() == 255 && c.green() == 255;
            }
        }
        QVERIFY(whiteText);
    }

    void progressBar_captionContrastsWithTheBackground_data()
    {
        QTest::addColumn<int>("luminance");
        QTest::addColumn<int>("ink");
        // The two rows sit on either side of the switch: 127 still gives white text, 128 already
        // gives black.
        QTest::newRow("127: white") << 127 << 255;
        QTest::newRow("128: black") << 128 << 0;
    }
    void progressBar_captionContrastsWithTheBackground()
    {
        QFETCH(int, luminance);
        QFETCH(int, ink);
        QImage bar = brindlex::newProgressBarPicture();
        brindlex::AfficherProgressBar(bar, 30, QStringLiteral("MMMM"), qint16(luminance));
        int opaque = 0;
        for (int y = 36; y < 64; ++y) {
            for (int x = 0; x < 400; ++x) {
                const QColor c = bar.pixelColor(x, y);
                // Antialiased edges are partly transparent and are skipped; only solid glyph
                // pixels must match the ink exactly.
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.red(), ink);
                }
            }
        }
        // Without this, a caption that was not drawn at all would pass, as the comparison above
        // would never run.
        QVERIFY(opaque > 0);
    }

    void luminance_isTheMeanOfTheCentreSamples_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("luminance");
        // The three channels weigh the same: (255 + 0 + 0) / 3 = 85.
        QTest::newRow("red") << QColor(255, 0, 0) << 85;
        QTest::newRow("white") << QColor(255, 255, 255) << 255;
        QTest::newRow("grey") << QColor(128, 128, 128) << 128;
        QTest::newRow("black") << QColor(0, 0, 0) << 0;
    }
    void luminance_isTheMeanOfTheCentreSamples()
    {
        QFETCH(QColor, colour);
        QFETCH(int, luminance);
        QImage background(832, 600, QImage::Format_RGB32);
        background.fill(Qt::black);
        // Only the samples at x 388..444, y 272..328 count.
        for (int x = 388; x <= 444; x += 8) {
            for (int y = 272; y <= 328; y += 8)
                background.setPixelColor(x, y, colour);
        }
        QCOMPARE(int(brindlex::GetLuminance(background)), luminance);
    }
};

// Creates the application object before running the tests, which Qt needs for drawing text with
// fonts. The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTextCard)
#include "tst_textcard.moc"
