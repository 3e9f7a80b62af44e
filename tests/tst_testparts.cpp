// The shares that a long test program runs in: together they hold each of
// its rows once, and a listing that fails is told from an empty one.

#include "TestParts.h"

#include <QTest>

#include <vector>

class TestTestParts : public QObject
{
    Q_OBJECT

private slots:
    void shares_holdEachRowOnce_data();
    void shares_holdEachRowOnce();
    void listing_thatFails_saysSo_data();
    void listing_thatFails_saysSo();
};

// The check that a split program's part 0 runs: each fault is named.
void TestTestParts::shares_holdEachRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<QByteArray>("faults");
    QTest::newRow("7 rows in 3 parts") << 7 << 3 << QByteArray() << QByteArray();
    QTest::newRow("as many rows as parts") << 3 << 3 << QByteArray() << QByteArray();
    QTest::newRow("one part") << 2 << 1 << QByteArray() << QByteArray();
    QTest::newRow("fewer rows than parts") << 2 << 3 << QByteArray() << QByteArray("part 3 of 3 holds no row\n");
    QTest::newRow("a row listed twice")
        << 4 << 2 << QByteArray("f:1") << QByteArray("the row f:1 runs 2 times in the parts\n");
}

void TestTestParts::shares_holdEachRowOnce()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(QByteArray, repeated);
    QFETCH(QByteArray, faults);
    std::vector<QByteArray> listed;
    for (int row = 0; row < rows; ++row)
        listed.push_back("f:" + QByteArray::number(row));
    if (!repeated.isEmpty())
        listed.push_back(repeated);
    QCOMPARE(testsupport::sharesFaults(listed, count), faults);
}

// A program that cannot list its rows is not one that lists none: its
// parts say why, rather than that they hold no row.
void TestTestParts::listing_thatFails_saysSo_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("ends with a failure") << "/bin/false" << QByteArray("it ended with status 1");
    QTest::newRow("does not start") << "/nonexistent/tst_none" << QByteArray("it did not start: ");
    QTest::newRow("lists nothing") << "/bin/true" << QByteArray();
}

void TestTestParts::listing_thatFails_saysSo()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, failure);
    const testsupport::RowListing listing = testsupport::listRows(program, "TestTestParts");
    QVERIFY2(failure.isEmpty() ? listing.failure.isEmpty() : listing.failure.startsWith(failure),
             listing.failure.constData());
    QVERIFY(listing.rows.empty());
}

QTEST_GUILESS_MAIN(TestTestParts)
#include "tst_testparts.moc"
