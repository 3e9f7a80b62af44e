/*
 * Checks the text written to a text-card file and, for card files with settings, that
 * parseTextCard() reads the same settings back. textCardFileText() takes the text, the settings
 * and two flags: whether the settings are written as a header line, and whether the file is a
 * card, whose leading "#" needs protection. The header starts with "#" and ends with a CR, and is
 * left out when the settings are the defaults. Line ends in the text become CR.
 */
#include "CardGameFormat.h"
#include "TextCardWriter.h"

#include <QtTest>

using common::TextCardHeader;

namespace {

// The default colour is an invalid QColor, which stands for no colour of its own and writes no
// "&c" part; size 0 likewise writes no number.
TextCardHeader header(bool centred, bool title, qint16 size, const QColor& colour = QColor())
{
    TextCardHeader h;
    h.centred = centred;
    h.titleLine = title;
    h.size = size;
    h.colour = colour;
    return h;
}

} // namespace

class TestTextCardWriter : public QObject
{
    Q_OBJECT
private slots:
    // Every combination of the four settings, as the bytes of the file.
    void headerLine_isWrittenForEverySetting_data()
    {
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("title");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray s = "\xC2\xA7n"; // "§n" in UTF-8
        // Having a title line is the default, so it is the lack of one that is written. This row
        // is the only one whose file is the bare text.
        QTest::newRow("defaults: no header") << false << true << 0 << false << QByteArray("T");
        QTest::newRow("no title") << false << false << 0 << false << "#" + s + "\rT";
        QTest::newRow("red") << false << true << 0 << true << QByteArray("#&cFF0000\rT");
        QTest::newRow("no title, red") << false << false << 0 << true << "#" + s + "&cFF0000\rT";
        QTest::newRow("24") << false << true << 24 << false << QByteArray("#24\rT");
        QTest::newRow("no title, 24") << false << false << 24 << false << "#" + s + "24\rT";
        QTest::newRow("24, red") << false << true << 24 << true << QByteArray("#24&cFF0000\rT");
        QTest::newRow("no title, 24, red") << false << false << 24 << true << "#" + s + "24&cFF0000\rT";
        QTest::newRow("centred") << true << true << 0 << false << QByteArray("#ch\rT");
        QTest::newRow("centred, no title") << true << false << 0 << false << "#" + s + "ch\rT";
        QTest::newRow("centred, red") << true << true << 0 << true << QByteArray("#ch&cFF0000\rT");
        QTest::newRow("centred, no title, red") << true << false << 0 << true << "#" + s + "ch&cFF0000\rT";
        QTest::newRow("centred, 24") << true << true << 24 << false << QByteArray("#ch24\rT");
        QTest::newRow("centred, no title, 24") << true << false << 24 << false << "#" + s + "ch24\rT";
        QTest::newRow("centred, 24, red") << true << true << 24 << true << QByteArray("#ch24&cFF0000\rT");
        // Shows the fixed order of the parts: "#", the mark for no title, "ch" for centred, the
        // size, then "&c" with the colour as six hex digits.
        QTest::newRow("all") << true << false << 24 << true << "#" + s + "ch24&cFF0000\rT";
    }
    void headerLine_isWrittenForEverySetting()
    {
        QFETCH(bool, centred);
        QFETCH(bool, title);
        QFETCH(int, size);
        QFETCH(bool, red);
        QFETCH(QByteArray, expected);
        const TextCardHeader h = header(centred, title, qint16(size), red ? QColor(255, 0, 0) : QColor());
        // Compared as UTF-8 bytes, since the section sign is one character in the string but two
        // bytes in the file.
        QCOMPARE(common::textCardFileText(QStringLiteral("T"), h, true, true).toUtf8(), expected);

        // What is written reads back as the same settings.
        const common::TextCardContent back = common::parseTextCard(common::textCardFileText(QStringLiteral("T"), h, true, true));
        QCOMPARE(back.cardText, QStringLiteral("T"));
        QCOMPARE(back.header.centred, centred);
        QCOMPARE(back.header.titleLine, title);
        // Both sides must have the same type for QCOMPARE, and the header holds a qint16.
        QCOMPARE(int(back.header.size), size);
        QCOMPARE(back.header.colour, h.colour);
    }

    void sizesOutsideTheRange_areWrittenAsGivenAndReadBackAsDefault_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("readBack");
        // The writer does not check the size; the reader does, and turns what lies outside 6 to
        // 144 into 0, the default. So -5, 3 and 200 are lost on the way back, while both limits
        // themselves are kept.
        QTest::newRow("-5") << -5 << "#-5" << 0;
        QTest::newRow("3") << 3 << "#3" << 0;
        QTest::newRow("200") << 200 << "#200" << 0;
        QTest::newRow("6") << 6 << "#6" << 6;
        QTest::newRow("144") << 144 << "#144" << 144;
    }
    void sizesOutsideTheRange_areWrittenAsGivenAndReadBackAsDefault()
    {
        QFETCH(int, size);
        QFETCH(QString, line);
        QFETCH(int, readBack);
        const QString file = common::textCardFileText(QStringLiteral("x"), header(false, true, qint16(size)), true, true);
        QCOMPARE(file, line + QStringLiteral("\rx"));
        QCOMPARE(int(common::parseTextCard(file).header.size), readBack);
    }

    void opaqueBlack_isWrittenWithSixZeros()
    {
        // Black is a valid colour and must not be taken for no colour. Its value is zero, so the
        // digits have to be padded to "000000".
        const QString file = common::textCardFileText(QStringLiteral("x"), header(false, true, 0, Qt::black), true, true);
        QCOMPARE(file, QStringLiteral("#&c000000\rx"));
        QCOMPARE(common::parseTextCard(file).header.colour, QColor(Qt::black));
    }

    void rowsWithoutHeader_writeTheTextAlone()
    {
        // Notice, background and back rows: the settings are ignored.
        const TextCardHeader h = header(true, false, 24, QColor(255, 0, 0));
        // CR LF has to be replaced as a pair: taken one by one, its two characters would leave a
        // blank line between "a" and "b".
        QCOMPARE(common::textCardFileText(QStringLiteral("a\r\nb\nc"), h, false, false), QStringLiteral("a\rb\rc"));
        QCOMPARE(common::textCardFileText(QString(), h, false, true), QString());
    }

    void lineEnds_becomeCrAndNoFinalCrIsAdded()
    {
        const TextCardHeader centred = header(true, true, 0);
        QCOMPARE(common::textCardFileText(QStringLiteral("a\r\nb\nc\r"), centred, true, true), QStringLiteral("#ch\ra\rb\rc\r"));
        // A header is written even above an empty text, and its CR stays, while the next check
        // shows that default settings with no text give an empty file.
        QCOMPARE(common::textCardFileText(QString(), centred, true, true), QStringLiteral("#ch\r"));
        QCOMPARE(common::textCardFileText(QString(), header(false, true, 0), true, true), QString());
    }

    // A card text that begins with "#" must not be read as a header.
    void leadingHash_isProtectedInCardFilesOnly()
    {
        const QString text = QStringLiteral("#abc\rdef");
        const QString card = common::textCardFileText(text, header(false, true, 0), true, true);
        // A line with "#" alone is a header without settings. The reader takes it off and leaves
        // "#abc" as the first line of the text; without it, "#abc" would itself be taken for the
        // header.
        QCOMPARE(card, QStringLiteral("#\r#abc\rdef"));
        QCOMPARE(common::parseTextCard(card).cardText, text);
        const common::TextCardHeader defaults;
        // The protecting line must not change a setting: the title line stays at its default.
        QCOMPARE(common::parseTextCard(card).header.titleLine, defaults.titleLine);

        // A row without header from settings still writes a card file.
        QCOMPARE(common::textCardFileText(text, header(true, false, 24), false, true), QStringLiteral("#\r#abc\rdef"));
        // With a header of its own, no extra line.
        QCOMPARE(common::textCardFileText(text, header(true, true, 0), true, true), QStringLiteral("#ch\r#abc\rdef"));
        // The notice is plain text.
        QCOMPARE(common::textCardFileText(text, header(false, true, 0), false, false), text);
    }
};

// No application object is needed: the tests handle strings and colours only, without fonts,
// windows or events.
QTEST_APPLESS_MAIN(TestTextCardWriter)
#include "tst_textcardwriter.moc"
