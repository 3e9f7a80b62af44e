// The rules the side windows share, as pure functions: the game's time from
// the play clock, the close rule, the key forwarding, the chronometer's
// placement and the card list's column widths.

#include "windows/SideWindows.h"

#include <QtTest>

using brindlex::ChronoOffsets;
using brindlex::ColumnWidth;
using brindlex::PlayClockReading;
using brindlex::SideCloseAction;

// Lets these types be columns of the test tables, through addColumn and QFETCH.
Q_DECLARE_METATYPE(PlayClockReading)
Q_DECLARE_METATYPE(SideCloseAction)
Q_DECLARE_METATYPE(ChronoOffsets)

namespace {

// The main window as the game has it (board and menu bar), on a 1920x1080 screen.
const QRect kMain(400, 100, 832, 622);
const QSize kChronoSize(174, 28);
// With the chronometer's 174x28, the furthest place on this screen is x = 1920 - 174 = 1746, y =
// 1080 - 28 = 1052; the placement rows below are held to it.
const QSize kScreen(1920, 1080);

// Parses a width text and resolves it to pixels over total. The two lists are the least and
// greatest width of each column: the last three have 0 for both, which keeps them hidden. The
// lists have five entries, so the text should name five columns.
std::vector<int> widthsOver(const QString& text, int total)
{
    std::vector<ColumnWidth> widths;
    // A field that could not be read counts as 0 pixels here, which keeps the later widths in
    // their own columns.
    for (const auto& entry : brindlex::parseColumnWidths(text))
        widths.push_back(entry.value_or(ColumnWidth{ColumnWidth::Kind::Pixels, 0}));
    return brindlex::resolveColumnWidths(widths, total, {10, 10, 0, 0, 0}, {32000, 32000, 0, 0, 0});
}

} // namespace

// Qt Test runs each slot whose name ends in _data first, then the slot of the same name once per
// row it added.
class TestSideWindows : public QObject
{
    Q_OBJECT

private slots:
    void gameTime_leavesClockStopsOut_data()
    {
        QTest::addColumn<PlayClockReading>("clock");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<double>("seconds");
        // The clock counts 60 ticks a second: (690 - 600) / 60 = 1.5 s.
        QTest::newRow("running") << PlayClockReading{600, 0, 0} << qint64(600 + 90) << 1.5;
        // The start has been moved on by the 300 ticks of the stop, so (1500 - 900) / 60 = 10 s.
        // With a stop count of 0, the old stop tick 700 plays no part.
        QTest::newRow("after an ended stop") << PlayClockReading{600 + 300, 700, 0} << qint64(1500) << 10.0;
        // A stop in force: the time as it stood when the stop began.
        QTest::newRow("paused") << PlayClockReading{600, 600 + 120, 1} << qint64(99999) << 2.0;
        // Any count above 0 freezes the time at the stop tick: (660 - 600) / 60 = 1 s, whatever
        // now says.
        QTest::newRow("nested stops") << PlayClockReading{600, 600 + 60, 2} << qint64(5000) << 1.0;
        QTest::newRow("one hour") << PlayClockReading{0, 0, 0} << qint64(3600 * 60) << 3600.0;
    }
    void gameTime_leavesClockStopsOut()
    {
        QFETCH(PlayClockReading, clock);
        QFETCH(qint64, now);
        QFETCH(double, seconds);
        QCOMPARE(brindlex::tempsPartie(clock, now), seconds);
    }

    void closeRule_keepsSideWindowsUntilTheQuitIsPrepared_data()
    {
        QTest::addColumn<bool>("drapOkQuit");
        QTest::addColumn<bool>("fromWindowManager");
        QTest::addColumn<bool>("hidesOnClose");
        QTest::addColumn<SideCloseAction>("action");
        // Once the quit is prepared the window closes, whoever asks and whether or not it hides on
        // close.
        QTest::newRow("quit prepared") << true << false << true << SideCloseAction::Close;
        QTest::newRow("quit prepared, chronometer") << true << false << false << SideCloseAction::Close;
        QTest::newRow("quit prepared, window manager") << true << true << true << SideCloseAction::Close;
        // A close that does not come from the window manager starts the quit, for both kinds of
        // window.
        QTest::newRow("quit not prepared") << false << false << true << SideCloseAction::StartQuit;
        QTest::newRow("quit not prepared, chronometer") << false << false << false << SideCloseAction::StartQuit;
        // Only here does hidesOnClose decide: the card list hides, while the chronometer ignores
        // the request.
        QTest::newRow("window manager, card list") << false << true << true << SideCloseAction::Hide;
        QTest::newRow("window manager, chronometer") << false << true << false << SideCloseAction::Ignore;
    }
    void closeRule_keepsSideWindowsUntilTheQuitIsPrepared()
    {
        QFETCH(bool, drapOkQuit);
        QFETCH(bool, fromWindowManager);
        QFETCH(bool, hidesOnClose);
        QFETCH(SideCloseAction, action);
        QCOMPARE(brindlex::sideCloseAction(drapOkQuit, fromWindowManager, hidesOnClose), action);
    }

    void keyForwarding_handsTheTextOverAndConsumesEveryKey()
    {
        QStringList received;
        // Stands in for the board and records what reaches it, in order.
        const auto board = [&received](const QString& key) { received << key; };
        QVERIFY(brindlex::sideKeyDown(QStringLiteral("a"), board));
        QVERIFY(brindlex::sideKeyDown(QStringLiteral("\x1b"), board));
        QVERIFY(brindlex::sideKeyDown(QStringLiteral(" "), board));
        // A modifier alone has no text: nothing reaches the board (it would beep).
        QVERIFY(brindlex::sideKeyDown(QString(), board));
        QCOMPARE(received, (QStringList{QStringLiteral("a"), QStringLiteral("\x1b"), QStringLiteral(" ")}));
    }

    // In the expected offsets, DecX and DecY are the chronometer's place less the main window's
    // top left corner, and LargMem and HautMem are the main window's size at that time. The move
    // column is true where the place found differs from the chronometer's own.
    void chronoPlacement_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QPoint>("own");
        QTest::addColumn<ChronoOffsets>("before");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<bool>("move");
        QTest::addColumn<ChronoOffsets>("after");

        const ChronoOffsets none;
        // Default place: right edges aligned, 28 pixels below the main window.
        const QPoint defaut(400 + 832 - 174, 100 + 622 + 28);
        QTest::newRow("default place") << kMain << QPoint(0, 0) << none << false << true << defaut << true
                                       << ChronoOffsets{832 - 174, 622 + 28, 832, 622};
        // 420 + 622 + 28 = 1070 passes the limit of 1052. The offset is taken from the limited
        // place: 1052 - 420 = 632.
        QTest::newRow("default place below the screen")
            << QRect(400, 420, 832, 622) << QPoint(0, 0) << none << false << true << QPoint(1058, 1080 - 28) << true
            << ChronoOffsets{832 - 174, 1052 - 420, 832, 622};
        // Neither follow nor reset: a place within the limits stays, and only the offsets are
        // worked out, 300 - 400 = -100 and 900 - 100 = 800.
        QTest::newRow("saved place kept") << kMain << QPoint(300, 900) << none << false << false << QPoint(300, 900)
                                          << false << ChronoOffsets{-100, 800, 832, 622};
        // x is brought from -50 to 0, which makes DecX 0 - 400 = -400.
        QTest::newRow("past the left edge") << kMain << QPoint(-50, 900) << none << false << false << QPoint(0, 900)
                                            << true << ChronoOffsets{-400, 800, 832, 622};
        // y may not go under 38, so 10 becomes 38 and DecY is 38 - 100 = -62.
        QTest::newRow("under the top limit") << kMain << QPoint(300, 10) << none << false << false << QPoint(300, 38)
                                             << true << ChronoOffsets{-100, -62, 832, 622};
        // Both axes are limited at once: 1900 becomes 1746 and 1070 becomes 1052.
        QTest::newRow("past the right and bottom edges")
            << kMain << QPoint(1900, 1070) << none << false << false << QPoint(1920 - 174, 1080 - 28) << true
            << ChronoOffsets{1746 - 400, 1052 - 100, 832, 622};

        // The offsets that the saved place row ends with, used by the three follow rows. In the
        // last of them the main window is 600 high against the 622 remembered, so y is 100 + 800 -
        // 22 = 878, and the offsets stay as they were, the remembered height included.
        const ChronoOffsets offset{-100, 800, 832, 622};
        // The place comes from the offsets and not from the chronometer's own position: 500 - 100
        // = 400 and 150 + 800 = 950.
        QTest::newRow("follows the main window")
            << QRect(500, 150, 832, 622) << QPoint(300, 900) << offset << true << false << QPoint(400, 950) << true
            << offset;
        // The offset would put it below the screen: stopped at the limit, and
        // that limited place is the new offset.
        QTest::newRow("follow stopped at the screen's edge")
            << QRect(500, 300, 832, 622) << QPoint(300, 900) << offset << true << false << QPoint(400, 1052)
            << true << ChronoOffsets{-100, 752, 832, 622};
        // In the lower half of a main window whose height has changed since:
        // the distance to its bottom edge is kept.
        QTest::newRow("follow keeps the distance to the bottom edge")
            << QRect(400, 100, 832, 600) << QPoint(300, 900) << offset << true << false << QPoint(300, 878) << true
            << offset;
    }
    void chronoPlacement()
    {
        QFETCH(QRect, main);
        QFETCH(QPoint, own);
        QFETCH(ChronoOffsets, before);
        QFETCH(bool, follow);
        QFETCH(bool, reset);
        QFETCH(QPoint, place);
        QFETCH(bool, move);
        QFETCH(ChronoOffsets, after);

        // placeChrono changes the offsets it is given, so it works on a copy that is then compared
        // with the expected ones.
        ChronoOffsets offsets = before;
        const brindlex::ChronoPlace result =
            brindlex::placeChrono(main, QRect(own, kChronoSize), kScreen, offsets, follow, reset);
        QCOMPARE(result.place, place);
        QCOMPARE(result.move, move);
        QCOMPARE(offsets.DecX, after.DecX);
        QCOMPARE(offsets.DecY, after.DecY);
        QCOMPARE(offsets.LargMem, after.LargMem);
        QCOMPARE(offsets.HautMem, after.HautMem);
    }

    // Under a window manager the default place clears the main window's frame
    // and leaves room for the chronometer's title bar; the place found is the
    // content's, as saved.
    void chronoPlacement_defaultPlaceClearsTheFrames_data()
    {
        QTest::addColumn<QMargins>("mainFrame");
        QTest::addColumn<QMargins>("ownFrame");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("no frames") << QMargins() << QMargins() << QPoint(400 + 832 - 174, 100 + 622 + 28);
        // QMargins takes left, top, right, bottom. The right edges of the frames are aligned, so
        // equal frames cancel out and x stays 1058; y gains the main window's bottom frame: 100 +
        // 622 + 4 + 28 = 754. The title bar of 24 fits in the gap of 28.
        QTest::newRow("frames") << QMargins(4, 24, 4, 4) << QMargins(4, 24, 4, 4)
                                << QPoint(400 + 832 + 4 - 174 - 4, 100 + 622 + 4 + 28);
        // The title bar of 34 is taller than the gap of 28, so it takes the gap's place: y is 100
        // + 622 + 3 + 34 = 759. For x, 1232 + 2 - 174 - 6 = 1054.
        QTest::newRow("title bar taller than the gap") << QMargins(1, 30, 2, 3) << QMargins(5, 34, 6, 7)
                                                       << QPoint(400 + 832 + 2 - 174 - 6, 100 + 622 + 3 + 34);
    }
    void chronoPlacement_defaultPlaceClearsTheFrames()
    {
        QFETCH(QMargins, mainFrame);
        QFETCH(QMargins, ownFrame);
        QFETCH(QPoint, place);
        ChronoOffsets offsets;
        const brindlex::ChronoPlace result = brindlex::placeChrono(
            kMain, QRect(QPoint(0, 0), kChronoSize), kScreen, offsets, false, true, mainFrame, ownFrame);
        QCOMPARE(result.place, place);
        // The chronometer's frame starts below the main window's frame.
        QVERIFY(result.place.y() - ownFrame.top() >= kMain.bottom() + 1 + mainFrame.bottom());
        // The outer right edges meet. They are summed from x and width because QRect::right() is
        // one pixel less than that sum.
        QCOMPARE(result.place.x() + kChronoSize.width() + ownFrame.right(),
                 kMain.x() + kMain.width() + mainFrame.right());
    }

    void columnWidthText_readsEachForm_data()
    {
        QTest::addColumn<QString>("text");
        // The entries written back as text, with "-" for a field that gave none.
        QTest::addColumn<QString>("readBack");
        QTest::newRow("as built") << "60%,*,0,0,0" << "60%,*,0,0,0";
        QTest::newRow("pixels") << "120,*" << "120,*";
        QTest::newRow("blanks around") << " 40% , * " << "40%,*";
        // A field that is no width gives no entry: that column keeps its width.
        QTest::newRow("not a width") << "abc,*" << "-,*";
        QTest::newRow("negative") << "-5,60%" << "-,60%";
        QTest::newRow("empty field") << ",*" << "-,*";
        QTest::newRow("percent sign alone") << "%,12" << "-,12";
    }
    void columnWidthText_readsEachForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        QStringList fields;
        // Each entry is written back alone, so a field that fails is seen at its own position.
        for (const auto& entry : brindlex::parseColumnWidths(text))
            fields << (entry ? brindlex::columnWidthsText({*entry}) : QStringLiteral("-"));
        QCOMPARE(fields.join(QLatin1Char(',')), readBack);
    }

    void columnWidthText_writtenBackRestoresTheSameWidths()
    {
        // Two kinds with the value 0 stand side by side: 0 percent must not come back as 0 pixels,
        // nor the rest column as either.
        const std::vector<ColumnWidth> widths{{ColumnWidth::Kind::Pixels, 97},
                                              {ColumnWidth::Kind::Rest, 0},
                                              {ColumnWidth::Kind::Percent, 0},
                                              {ColumnWidth::Kind::Pixels, 0},
                                              {ColumnWidth::Kind::Pixels, 0}};
        std::vector<ColumnWidth> readBack;
        for (const auto& entry : brindlex::parseColumnWidths(brindlex::columnWidthsText(widths))) {
            // Leaves the test before an empty entry is dereferenced.
            QVERIFY(entry.has_value());
            readBack.push_back(*entry);
        }
        QVERIFY(readBack == widths);
        // No text gives no entries at all, unlike the empty field before a comma, which gives one
        // without a width.
        QVERIFY(brindlex::parseColumnWidths(QString()).empty());
    }

    void columnWidths_resolvedOverTheList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("pixels");
        // 60 % of 200 is 120, and the rest column takes the 80 left.
        QTest::newRow("as built") << "60%,*,0,0,0" << 200 << QList<int>{120, 80, 0, 0, 0};
        // 33 % of 201 is 66.33, cut to 66; the rest column gets 201 - 66 = 135, so no pixel is
        // lost.
        QTest::newRow("percent rounds down") << "33%,*,0,0,0" << 201 << QList<int>{66, 135, 0, 0, 0};
        QTest::newRow("pixels and rest") << "150,*,0,0,0" << 200 << QList<int>{150, 50, 0, 0, 0};
        // Nothing left over: the rest column keeps its minimum.
        QTest::newRow("rest at its minimum") << "300,*,0,0,0" << 200 << QList<int>{300, 10, 0, 0, 0};
        // Both widths are raised to the minimum of 10, and the space left over goes to no column.
        QTest::newRow("below the minimum") << "2,3,0,0,0" << 200 << QList<int>{10, 10, 0, 0, 0};
        // Hidden columns stay at 0 whatever the text says.
        QTest::newRow("hidden columns") << "50,50,40,30,20" << 200 << QList<int>{50, 50, 0, 0, 0};
        // 201 does not halve evenly: the first rest column gets the extra pixel.
        QTest::newRow("two rest columns share the odd pixel") << "*,*,0,0,0" << 201 << QList<int>{101, 100, 0, 0, 0};
        // The product is 4,000,000,000 pixels, more than a 32-bit int holds, so it must be limited
        // to 32000 without overflowing first. The rest column then falls to its minimum of 10.
        QTest::newRow("huge percentage") << "2000000000%,*,0,0,0" << 200 << QList<int>{32000, 10, 0, 0, 0};
    }
    void columnWidths_resolvedOverTheList()
    {
        QFETCH(QString, text);
        QFETCH(int, total);
        QFETCH(QList<int>, pixels);
        const std::vector<int> resolved = widthsOver(text, total);
        // Copied into a QList, the type of the expected column, so that QCOMPARE can compare the
        // two.
        QCOMPARE(QList<int>(resolved.begin(), resolved.end()), pixels);
    }
};

// The functions tested need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSideWindows)
#include "tst_sidewindows.moc"
