/*
 * Checks the board arithmetic on fixed pixel and cell values: which cell a point falls in, whether
 * it hits a card through its mask, the path and step count of a flying card, the order cells are
 * dealt and the height of a flip. The board is 8 columns by 4 rows of 100 x 142 cells, and cells
 * are numbered row by row from 0 to 31. The tests share no state, and each builds its own points
 * and images, so they can run in any order.
 */
#include "board/BoardGeometry.h"

#include <QTest>

using namespace brindlex::geometrie;

class TestBoardGeometry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row;
    // QFETCH finds columns by name and type, so both must match addColumn.
    void caseSous_boundariesAtThePixel_data();
    void caseSous_boundariesAtThePixel();
    void masque_onlyOpaqueWhiteCounts();
    void vol_followsTheWorkedExamples_data();
    void vol_followsTheWorkedExamples();
    void nbPasVol_nearAndFar_data();
    void nbPasVol_nearAndFar();
    void ordreDistribution_coversEveryCellOnce_data();
    void ordreDistribution_coversEveryCellOnce();
    void hauteurEtape_flipSteps();
};

void TestBoardGeometry::caseSous_boundariesAtThePixel_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("colonne");
    QTest::addColumn<int>("rangee");
    QTest::addColumn<bool>("dedans");
    // Board origin 16, 16.
    QTest::newRow("one pixel left of the board") << 15 << 100 << -1 << 0 << false;
    QTest::newRow("one pixel above the board") << 100 << 15 << 0 << -1 << false;
    QTest::newRow("first pixel") << 16 << 16 << 0 << 0 << true;
    QTest::newRow("last pixel of column 0") << 115 << 16 << 0 << 0 << true;
    QTest::newRow("first pixel of column 1") << 116 << 16 << 1 << 0 << true;
    QTest::newRow("last pixel of row 0") << 16 << 157 << 0 << 0 << true;
    QTest::newRow("first pixel of row 1") << 16 << 158 << 0 << 1 << true;
    // 815 - 16 = 799, in column 7, and 583 - 16 = 567, in row 3 (426 to 567). One pixel more
    // either way leaves the board.
    QTest::newRow("last cell, last pixel") << 815 << 583 << 7 << 3 << true;
    QTest::newRow("right of the board") << 816 << 583 << 8 << 3 << false;
    QTest::newRow("below the board") << 815 << 584 << 7 << 4 << false;
    // The division must round down, not towards zero: (-190 - 16) / 100 is -2.06, which gives
    // column -3.
    QTest::newRow("far left") << -190 << 16 << -3 << 0 << false;
}

void TestBoardGeometry::caseSous_boundariesAtThePixel()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, colonne);
    QFETCH(int, rangee);
    QFETCH(bool, dedans);
    const Case c = caseSous(x, y, 16, 16);
    QCOMPARE(c.colonne, colonne);
    QCOMPARE(c.rangee, rangee);
    // caseSous doesn't clamp: points outside keep their out-of-range indices, and surPlateau tells
    // them apart.
    QCOMPARE(surPlateau(c), dedans);
}

void TestBoardGeometry::masque_onlyOpaqueWhiteCounts()
{
    QImage masque(100, 142, QImage::Format_Grayscale8);
    masque.fill(Qt::white);
    // Nearly white, to show that 254 is already outside the card.
    masque.setPixel(0, 0, qRgb(254, 254, 254));
    masque.setPixel(50, 70, qRgb(0, 0, 0));
    // Cell (2, 1) with the origin at 16, 16: corner at 216, 158.
    QVERIFY(pointSurCarte(masque, 216 + 10, 158 + 10, 16, 16));
    QVERIFY(!pointSurCarte(masque, 216, 158, 16, 16));
    QVERIFY(!pointSurCarte(masque, 216 + 50, 158 + 70, 16, 16));
    // The mask's last pixel, 99 across and 141 down, still belongs to this cell.
    QVERIFY(pointSurCarte(masque, 216 + 99, 158 + 141, 16, 16));

    // A colour picture with a white that is not opaque does not count.
    QImage couleur(100, 142, QImage::Format_ARGB32);
    couleur.fill(QColor(255, 255, 255, 254));
    QVERIFY(!pointSurCarte(couleur, 26, 26, 16, 16));
    // A null mask has no pixels to hit, so the answer is false rather than a failure.
    QVERIFY(!pointSurCarte(QImage(), 26, 26, 16, 16));
}

void TestBoardGeometry::vol_followsTheWorkedExamples_data()
{
    QTest::addColumn<bool>("courbe");
    // Steps 1 to 8 only; both ends are checked apart from the list.
    QTest::addColumn<QList<QPoint>>("etapes");
    // Pile position 0 at (-120, -162), the card of cell (0, 0), 10 steps.
    QTest::newRow("mode 0, curve") << true
                                   << QList<QPoint>{{-80, -153}, {-57, -138}, {-40, -121}, {-27, -102},
                                                    {-16, -82},  {-9, -61},   {-4, -41},   {-1, -20}};
    // Here y leads: the first step covers 54 of 162 down but 7 of 120 across. With the curve x
    // leads, 40 of 120 against 9 of 162.
    QTest::newRow("mode 2, no curve") << false
                                      << QList<QPoint>{{-113, -108}, {-102, -78}, {-90, -54}, {-75, -36},
                                                       {-61, -22},   {-45, -12},  {-30, -5},  {-15, -1}};
}

void TestBoardGeometry::vol_followsTheWorkedExamples()
{
    QFETCH(bool, courbe);
    QFETCH(QList<QPoint>, etapes);
    const QPoint tas = positionTas(0, 0, 0);
    QCOMPARE(tas, QPoint(-120, -162));
    const int n = nbPasVol(10, 120, 162);
    // Checked before the loop because the list holds exactly eight points; a larger count would
    // read past its end.
    QCOMPARE(n, 9);
    QCOMPARE(quadrant(tas, QPoint(0, 0)), 2);
    const Vol v = vol(tas, QPoint(0, 0), n, courbe);
    for (int i = 1; i < n; ++i)
        QCOMPARE(v.etape(i), etapes.at(i - 1));
    // The last step must land exactly on the cell, with no rounding left over.
    QCOMPARE(v.etape(n), QPoint(0, 0));
    QCOMPARE(v.etape(0), tas);
}

void TestBoardGeometry::nbPasVol_nearAndFar_data()
{
    QTest::addColumn<int>("nbPas");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("attendu");
    QTest::newRow("nearest cell to the centre pile") << 10 << 121 << 8;
    QTest::newRow("farthest cell from a corner") << 10 << 1408 << 16;
    QTest::newRow("Shift: five times the steps") << 50 << 282 << 46;
    QTest::newRow("one step, near") << 1 << 1199 << 1;
    // With one step asked for, the rounded count passes from 1 to 2 between distances 1199 and
    // 1201.
    QTest::newRow("one step, far") << 1 << 1201 << 2;
}

void TestBoardGeometry::nbPasVol_nearAndFar()
{
    QFETCH(int, nbPas);
    QFETCH(int, distance);
    QFETCH(int, attendu);
    QCOMPARE(nbPasVol(nbPas, distance, 0), attendu);
}

void TestBoardGeometry::ordreDistribution_coversEveryCellOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("nbCartes");
    QTest::addColumn<QList<int>>("debut");
    QTest::newRow("spiral, 12 cards") << 0 << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 15, 23};
    // Sixteen cards fill the middle columns 2 to 5: along the top, down column 5 (13, 21, 29),
    // then back along the bottom row from 28.
    QTest::newRow("spiral, 16 cards") << 1 << 16 << QList<int>{2, 3, 4, 5, 13, 21, 29, 28};
    QTest::newRow("spiral, 24 cards") << 0 << 24 << QList<int>{1, 2, 3, 4, 5, 6, 14, 22};
    QTest::newRow("rows") << 2 << 32 << QList<int>{0, 1, 2, 3};
    QTest::newRow("columns") << 3 << 32 << QList<int>{0, 8, 16, 24, 1, 9};
}

void TestBoardGeometry::ordreDistribution_coversEveryCellOnce()
{
    QFETCH(int, mode);
    QFETCH(int, nbCartes);
    QFETCH(QList<int>, debut);
    const std::vector<int> ordre = ordreDistribution(mode, nbCartes);
    // All 32 cells are returned even when fewer cards are dealt.
    QCOMPARE(int(ordre.size()), 32);
    for (int i = 0; i < debut.size(); ++i)
        QCOMPARE(ordre[std::size_t(i)], debut.at(i));
    // Sorted, 32 entries equal to 0 to 31 prove that no cell is missing or repeated.
    std::vector<int> tri = ordre;
    std::sort(tri.begin(), tri.end());
    for (int i = 0; i < 32; ++i)
        QCOMPARE(tri[std::size_t(i)], i);
}

void TestBoardGeometry::hauteurEtape_flipSteps()
{
    // Flip up with 6 steps, turn-back with 4 (half steps go up).
    QCOMPARE((QList<int>{hauteurEtape(1, 6), hauteurEtape(2, 6), hauteurEtape(3, 6), hauteurEtape(4, 6),
                         hauteurEtape(5, 6)}),
             (QList<int>{12, 24, 36, 47, 59}));
    // These counts fit seven tenths of the flip's steps, rounded: 4.2 gives 4, and 30 gives 21.
    QCOMPARE(nbPasRetour(6), 4);
    QCOMPARE(nbPasRetour(10), 7);
    QCOMPARE(nbPasRetour(30), 21);
    // The heights fit 71 pixels, half a card, times step over count: 71 x 1 / 4 = 17.75 gives 18,
    // and 35.5 gives 36.
    QCOMPARE((QList<int>{hauteurEtape(1, 4), hauteurEtape(2, 4), hauteurEtape(3, 4)}), (QList<int>{18, 36, 53}));
}

QTEST_GUILESS_MAIN(TestBoardGeometry)
#include "tst_boardgeometry.moc"
