/*
 * Checks how a text-card file becomes text: bytes are written to a file in a temporary folder and
 * read back through readTextCardFile(). The result is an optional, empty when the file is refused.
 * Line ends come out as CR, a byte-order mark is dropped, and the second argument decides whether
 * bytes that are not UTF-8 refuse the file or become replacement characters. The last test covers
 * paths that must be refused whatever they hold.
 */
#include "ReadFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The one read step of text-card files, shared by the game's dealing and the
// editor's cards.
class TestTextCardFile : public QObject
{
    Q_OBJECT

private slots:
    void readsUtf8WithCrLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("LF") << QByteArray("Chat\nGris\n") << "Chat\rGris\r";
        QTest::newRow("CR LF") << QByteArray("Chat\r\nGris\r\n") << "Chat\rGris\r";
        QTest::newRow("CR") << QByteArray("Chat\rGris\r") << "Chat\rGris\r";
        // CR LF is one line end, not two: "a", CR LF, LF, "b" gives two CRs, so one blank line
        // stays between "a" and "b".
        QTest::newRow("mixed, blank lines kept") << QByteArray("a\r\n\nb\r\rc") << "a\r\rb\r\rc";
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF#ch14\r\nLe chat") << "#ch14\rLe chat";
        QTest::newRow("UTF-8") << QByteArray("\xC3\xA9l\xC3\xA9phant") << QStringLiteral("éléphant");
        // An empty file is a card with empty text, not a refusal: the optional must hold a value.
        QTest::newRow("empty") << QByteArray() << "";
    }
    void readsUtf8WithCrLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Chat-1.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; without it the reader could find an empty
        // file.
        file.close();
        const std::optional<QString> read = common::readTextCardFile(file.fileName());
        QVERIFY(read);
        QCOMPARE(*read, text);
        // On valid UTF-8 the strict mode must change nothing, so both modes give the same text.
        QCOMPARE(common::readTextCardFile(file.fileName(), common::InvalidUtf8::Refused), read);
    }

    // Text cards are UTF-8. The editor refuses other bytes as a card it
    // cannot decode, since a rewrite from the decoded text would change them;
    // the game's dealing shows them with replacement characters.
    void invalidUtf8IsRefusedOnlyWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("Latin-1") << QByteArray("caf\xE9\r") << QStringLiteral("caf\uFFFD\r");
        // The literal is split because a hex escape takes all the hex digits that follow: "\x80b"
        // would be read as one number.
        QTest::newRow("lone continuation byte") << QByteArray("a\x80" "b") << QStringLiteral("a\uFFFDb");
        QTest::newRow("cut at the end") << QByteArray("Tux \xC3") << QStringLiteral("Tux \uFFFD");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QStringLiteral("\uFFFD\uFFFD");
        // Each byte that cannot be decoded gives its own replacement character: three here, two in
        // the overlong row.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    }
    void invalidUtf8IsRefusedOnlyWhenAsked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Chat-1.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!common::readTextCardFile(path, common::InvalidUtf8::Refused));
        const std::optional<QString> read = common::readTextCardFile(path);
        QVERIFY(read);
        QCOMPARE(*read, replaced);
    }

    void refusesWhatIsNoBoundedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("above the cap") << "huge";
    }
    void refusesWhatIsNoBoundedFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Chat-1.txt"));
        // "missing" matches no branch, so nothing is made at the path.
        if (kind == QLatin1String("fifo")) {
            // A blocking open of a FIFO for reading waits until a writer comes, and none does
            // here: a reader that opened it so would hang this test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("huge")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte above the cap is the smallest size that must be refused. resize() sets the
            // length without the test writing the content.
            QVERIFY(file.resize(common::kMaxTextCardBytes + 1));
        }
        QVERIFY(!common::readTextCardFile(path));
    }
};

QTEST_GUILESS_MAIN(TestTextCardFile)
#include "tst_textcardfile.moc"
