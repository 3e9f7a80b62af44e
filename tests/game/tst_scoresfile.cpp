/*
 * Checks how a score table is written to disk and read back: the line ends and scrambling of a
 * written file, which odd or damaged files a read accepts, and what a failed read leaves in the
 * table. The helpers build either a table to write or a file's raw bytes, so that Read and Write
 * are tested apart as well as in a round trip. The tests share one temporary folder, each with
 * file names of its own. Refused reads start from a table already filled, so that a slot left over
 * from before shows.
 */
#include "windows/ScoresFile.h"

#include "Fncts/CoDec.h"
#include "FolderFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using brindlex::ScoresTable;
namespace ScoresFile = brindlex::ScoresFile;

namespace {

const QString kKey = QStringLiteral("bertinvalorq");

// Fills slots 0 to 2 and leaves the others empty. The names hold accents, a cedilla and an emoji,
// which takes two UTF-16 units in a QString, so a loss in the scrambling or in UTF-8 shows.
ScoresTable sampleTable()
{
    ScoresTable t;
    t.MNom[0] = QStringLiteral("Élodie & Zoë");
    t.MChrono[0] = QStringLiteral("00:00:42'10");
    t.MScore[0] = QStringLiteral("0000042.10");
    t.MNom[1] = QStringLiteral("Ana");
    // The score is the same time in seconds: 1 h 2 min 5.67 s is 3600 + 120 + 5.67 = 3725.67.
    t.MChrono[1] = QStringLiteral("01:02:05'67");
    t.MScore[1] = QStringLiteral("0003725.67");
    t.MNom[2] = QStringLiteral("Ça va 😀");
    // Three digits of hours: 100 h is 360000 s, so neither field may assume a fixed two-digit
    // hour.
    t.MChrono[2] = QStringLiteral("100:00:00'00");
    t.MScore[2] = QStringLiteral("0360000.00");
    return t;
}

// A table whose slots all differ from the empty slot, to see that a read resets it.
ScoresTable fullTable()
{
    ScoresTable t;
    for (int i = 0; i < ScoresTable::NbSlots; ++i) {
        t.MNom[i] = QStringLiteral("old%1").arg(i);
        t.MChrono[i] = QStringLiteral("00:00:01'00");
        t.MScore[i] = QStringLiteral("0000001.00");
    }
    return t;
}

// Gives one line of a file without its line end; callers add the one they want to test.
QByteArray scrambledLine(const QString& plain, const QString& key = kKey)
{
    return Fncts::CoDec(plain, key, true, 1).toUtf8();
}

QByteArray goodLines(int count, const char* ending = "\r\n")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += scrambledLine(QStringLiteral("P%1\t00:00:%2'00\t00000%2.00").arg(i).arg(10 + i)) + ending;
    return out;
}

} // namespace

class TstScoresFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString file(const QString& name) const { return m_tmp.filePath(name); }

private slots:
    // When this check fails, Qt Test runs none of the tests, which would otherwise work on paths
    // in a folder that does not exist.
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void write_thenReadGivesSameTable();
    void write_givesTwentyCrLfLinesScrambledWithTheKey();
    void write_replacesALongerFile();
    void write_failureKeepsWhatIsThere();
    void read_acceptsOtherLineEndsAndIgnoresExtraLines_data();
    void read_acceptsOtherLineEndsAndIgnoresExtraLines();
    void read_incompleteFileGivesEmptyTable_data();
    void read_incompleteFileGivesEmptyTable();
    void read_missingFileGivesEmptyTable();
    void read_refusesWhatIsNotARegularFile();
    void noPath_readsAndWritesNothing();
};

void TstScoresFile::write_thenReadGivesSameTable()
{
    const ScoresTable table = sampleTable();
    QCOMPARE(ScoresFile::Write(file(QStringLiteral("Scores a.txt")), table), ScoresFile::WriteResult::Ok);
    // Starts full, so that slots 3 to 19 compare equal only if the read empties them.
    ScoresTable back = fullTable();
    QCOMPARE(ScoresFile::Read(file(QStringLiteral("Scores a.txt")), back), ScoresFile::ReadResult::Ok);
    QVERIFY(back == table);
    QCOMPARE(back.MScore[19], QStringLiteral("9999999.99")); // empty slots read back as empty slots
    QVERIFY(back.MNom[19].isEmpty() && back.MChrono[19].isEmpty());
}

void TstScoresFile::write_givesTwentyCrLfLinesScrambledWithTheKey()
{
    const QString path = file(QStringLiteral("Scores b.txt"));
    QCOMPARE(ScoresFile::Write(path, sampleTable()), ScoresFile::WriteResult::Ok);
    const QByteArray bytes = testsupport::fileBytes(path);
    QVERIFY(bytes.endsWith("\r\n"));
    // The three counts together show that no CR or LF stands alone: 20 pairs, and no more of
    // either character than the pairs use.
    QCOMPARE(bytes.count("\r\n"), 20);
    QCOMPARE(bytes.count('\r'), 20);
    QCOMPARE(bytes.count('\n'), 20);
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at LF leaves the CR at the end of each piece; chopped(1) takes it off before the
    // line is unscrambled.
    QCOMPARE(Fncts::CoDec(QString::fromUtf8(lines[1].chopped(1)), kKey, false, 1),
             QStringLiteral("Ana\t01:02:05'67\t0003725.67"));
    QCOMPARE(Fncts::CoDec(QString::fromUtf8(lines[5].chopped(1)), kKey, false, 1), QStringLiteral("\t\t9999999.99"));
}

void TstScoresFile::write_replacesALongerFile()
{
    const QString path = file(QStringLiteral("Scores c.txt"));
    // 35 lines against the 20 that Write gives: an old tail left in place would raise the count.
    QVERIFY(testsupport::writeFile(path, goodLines(35)));
    QCOMPARE(ScoresFile::Write(path, sampleTable()), ScoresFile::WriteResult::Ok);
    QCOMPARE(testsupport::fileBytes(path).count("\r\n"), 20);
}

void TstScoresFile::write_failureKeepsWhatIsThere()
{
    // A folder stands where the file should go: the write fails and the folder is untouched.
    const QString path = file(QStringLiteral("Scores d.txt"));
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
    QCOMPARE(ScoresFile::Write(path, sampleTable()), ScoresFile::WriteResult::WriteError);
    QVERIFY(QFileInfo(path + QStringLiteral("/inner")).isDir());
    // Write does not create a missing parent folder; it reports the error.
    QCOMPARE(ScoresFile::Write(file(QStringLiteral("no such folder/Scores.txt")), sampleTable()),
             ScoresFile::WriteResult::WriteError);
}

void TstScoresFile::read_acceptsOtherLineEndsAndIgnoresExtraLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("LF") << goodLines(20, "\n");
    QTest::newRow("CR") << goodLines(20, "\r");
    QTest::newRow("last line without line end") << goodLines(20).chopped(2);
    QTest::newRow("more than 20 lines") << goodLines(20) + "garbage\r\n" + goodLines(3);
}

void TstScoresFile::read_acceptsOtherLineEndsAndIgnoresExtraLines()
{
    QFETCH(QByteArray, content);
    const QString path = file(QStringLiteral("Scores e.txt"));
    QVERIFY(testsupport::writeFile(path, content));
    ScoresTable t;
    QCOMPARE(ScoresFile::Read(path, t), ScoresFile::ReadResult::Ok);
    QCOMPARE(t.MNom[0], QStringLiteral("P0"));
    QCOMPARE(t.MNom[19], QStringLiteral("P19"));
    QCOMPARE(t.MScore[19], QStringLiteral("0000029.00"));
}

void TstScoresFile::read_incompleteFileGivesEmptyTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("19 lines") << goodLines(19);
    QTest::newRow("empty file") << QByteArray();
    // One bad line and 19 good ones make 20, so the refusal comes from the field count and not
    // from a short file. The next rows keep the total at 20 too: 10 + 1 + 9, 3 + 1 + 16 and 7 + 1
    // + 12.
    QTest::newRow("a line of 4 fields") << scrambledLine(QStringLiteral("a\tb\tc\td")) + "\r\n" + goodLines(19);
    QTest::newRow("a line of 2 fields") << goodLines(10) + scrambledLine(QStringLiteral("a\tb")) + "\r\n" + goodLines(9);
    QTest::newRow("a line with another key") << goodLines(3) + scrambledLine(QStringLiteral("X\t00:00:01'00\t0000001.00"), QStringLiteral("other")) + "\r\n" + goodLines(16);
    QTest::newRow("an empty line inside") << goodLines(7) + "\r\n" + goodLines(12);
    // Well-formed fields, but never scrambled.
    QTest::newRow("plain text") << QByteArray("Ana\t00:00:01'00\t0000001.00\r\n").repeated(20);
}

void TstScoresFile::read_incompleteFileGivesEmptyTable()
{
    QFETCH(QByteArray, content);
    const QString path = file(QStringLiteral("Scores f.txt"));
    QVERIFY(testsupport::writeFile(path, content));
    ScoresTable t = fullTable();
    QCOMPARE(ScoresFile::Read(path, t), ScoresFile::ReadResult::BadLine);
    // The good lines read before the bad one must not stay in the table.
    QVERIFY(t == ScoresTable());
}

void TstScoresFile::read_missingFileGivesEmptyTable()
{
    ScoresTable t = fullTable();
    QCOMPARE(ScoresFile::Read(file(QStringLiteral("Scores never played.txt")), t), ScoresFile::ReadResult::Missing);
    QVERIFY(t == ScoresTable());
}

void TstScoresFile::read_refusesWhatIsNotARegularFile()
{
    const QString fifo = file(QStringLiteral("Scores fifo.txt"));
    // Nothing writes to this FIFO, so a plain blocking open for reading would wait forever.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ScoresTable t = fullTable();
    QCOMPARE(ScoresFile::Read(fifo, t), ScoresFile::ReadResult::ReadError); // and no hang
    QVERIFY(t == ScoresTable());

    const QString folder = file(QStringLiteral("Scores folder.txt"));
    QVERIFY(QDir().mkpath(folder));
    // Filled again, since the read above emptied it and the check below would otherwise prove
    // nothing.
    t = fullTable();
    QCOMPARE(ScoresFile::Read(folder, t), ScoresFile::ReadResult::ReadError);
    QVERIFY(t == ScoresTable());
}

void TstScoresFile::noPath_readsAndWritesNothing()
{
    ScoresTable t = fullTable();
    // An empty path has a result of its own, apart from Missing, and the table is still emptied.
    QCOMPARE(ScoresFile::Read(QString(), t), ScoresFile::ReadResult::NoFile);
    QVERIFY(t == ScoresTable());
    QCOMPARE(ScoresFile::Write(QString(), sampleTable()), ScoresFile::WriteResult::NoFile);
}

QTEST_GUILESS_MAIN(TstScoresFile)
#include "tst_scoresfile.moc"
