/*
 * Checks the automatic text size of a card: autoTextSize() must give the largest size from 6 to
 * 144 at which the criteria asked for still hold. The three flags after the text ask for the
 * height, the title on one line and the widest word. Two tests measure the card or its title again
 * at the size found and at one more, so that the search and the drawing cannot drift apart
 * unnoticed. The word splitting is tested by itself at the end.
 */
#include "TextCardAutoSize.h"
#include "TextCardRenderer.h"

#include <QFontMetricsF>
#include <QtTest>

namespace {

const QString kNoBreak(QChar(0x00A0));

} // namespace

class TestTextCardAutoSize : public QObject
{
    Q_OBJECT
private slots:
    void emptyText_fitsEverySize_data()
    {
        QTest::addColumn<bool>("fillHeight");
        QTest::addColumn<bool>("titleLine");
        QTest::addColumn<bool>("widestWord");
        // The three low bits are the three criteria, so 0 to 7 gives each combination once: 5 is
        // binary 101 and asks for the height and the widest word, without a title line.
        for (int flags = 0; flags < 8; ++flags)
            QTest::addRow("flags %d", flags) << bool(flags & 1) << bool(flags & 2) << bool(flags & 4);
    }
    void emptyText_fitsEverySize()
    {
        QFETCH(bool, fillHeight);
        QFETCH(bool, titleLine);
        QFETCH(bool, widestWord);
        QCOMPARE(common::autoTextSize(QString(), fillHeight, titleLine, widestWord), qint16(144));
        // Line ends alone count as no text, so no criterion bounds the size and it stays at the
        // upper limit.
        QCOMPARE(common::autoTextSize(QStringLiteral("\r\r"), fillHeight, titleLine, widestWord), qint16(144));
    }

    void noTitleAndNoCriterion_measuresNothing()
    {
        QCOMPARE(common::autoTextSize(QStringLiteral("un texte bien trop long pour tenir sur une seule ligne"), false,
                                      false, false),
                 qint16(144));
    }

    // 6 is the floor of the search and is given back even if the text is still too large there, so
    // a result of 6 does not prove that the text fits.
    void tooWideAtSeven_givesSix()
    {
        const QString word(40, u'W');
        QCOMPARE(common::autoTextSize(word, false, false, true), qint16(6));
        QCOMPARE(common::autoTextSize(word, false, true, false), qint16(6)); // as a title on one line
        QString tall;
        for (int i = 0; i < 40; ++i)
            tall += QStringLiteral("ligne\r");
        QCOMPARE(common::autoTextSize(tall, true, false, false), qint16(6));
    }

    void trailingBlanks_changeNothing_data()
    {
        QTest::addColumn<bool>("fillHeight");
        QTest::addColumn<bool>("widestWord");
        QTest::newRow("title line") << false << false;
        QTest::newRow("height") << true << false;
        QTest::newRow("widest word") << false << true;
        QTest::newRow("both") << true << true;
    }
    // The padding mixes spaces, Tabs and no-break spaces at the end of the title and of the body,
    // then adds empty lines. If one of them were measured, the padded text would get a smaller
    // size than the plain one under some row's criterion.
    void trailingBlanks_changeNothing()
    {
        QFETCH(bool, fillHeight);
        QFETCH(bool, widestWord);
        const QString text = QStringLiteral("Le titre\rle corps du texte qui suit");
        const QString padded = QStringLiteral("Le titre \t") + kNoBreak
            + QStringLiteral("\rle corps du texte qui suit  ") + kNoBreak + QStringLiteral("\t\r\r");
        QCOMPARE(common::autoTextSize(padded, fillHeight, true, widestWord),
                 common::autoTextSize(text, fillHeight, true, widestWord));
    }

    // The size found is the last one at which the renderer draws a centred
    // card at its centred place; one more pins it to the top.
    void heightCriterion_agreesWithTheRenderer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titleLine");
        QTest::newRow("title and body") << QStringLiteral("Chat\rUn animal qui ronronne au soleil") << true;
        QTest::newRow("body only") << QStringLiteral("Le chien aboie, la caravane passe") << false;
        QTest::newRow("three lines") << QStringLiteral("un\rdeux\rtrois") << true;
    }
    void heightCriterion_agreesWithTheRenderer()
    {
        QFETCH(QString, text);
        QFETCH(bool, titleLine);
        const qint16 size = common::autoTextSize(text, true, titleLine, false);
        // Strictly between the limits, since at 6 the text may not fit at all and at 144 the limit
        // stops the search, not the height. In both cases the two checks below would prove
        // nothing.
        QVERIFY2(size > 6 && size < 144, qPrintable(QString::number(size)));
        QString title;
        QString body = text;
        if (titleLine) {
            title = text.section(u'\r', 0, 0);
            body = text.section(u'\r', 1);
        }
        // The renderer is handed title and body apart, with LF between body lines, while
        // autoTextSize() takes the whole text with CR.
        body.replace(u'\r', u'\n');
        QVERIFY(common::measureTextCard(title, body, titleLine, size).fitsCentred());
        QVERIFY(!common::measureTextCard(title, body, titleLine, size + 1).fitsCentred());
    }

    void titleCriterion_boundsTheBoldTitle()
    {
        const QString title = QStringLiteral("Hippopotame");
        const qint16 size = common::autoTextSize(title + QStringLiteral("\rcorps"), false, true, false);
        QVERIFY(size > 6 && size < 144);
        // Measured in the bold title font, as the regular one would give another width. Exactly 82
        // still fits; the next size must go beyond it.
        QVERIFY(QFontMetricsF(common::textCardFont(size, true)).horizontalAdvance(title) <= 82.0);
        QVERIFY(QFontMetricsF(common::textCardFont(size + 1, true)).horizontalAdvance(title) > 82.0);
    }

    void words_splitAtBlanksAndMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks and Tabs") << "un deux\ttrois" << QStringList{"un", "deux", "trois"};
        QTest::newRow("hyphen ends a word") << "porte-clés" << QStringList{"porte-", "clés"};
        QTest::newRow("every mark") << "a/b+c=d?e!f" << QStringList{"a/", "b+", "c=", "d?", "e!", "f"};
        // A mark ends a word only if no no-break space follows: "a-b" would give "a-" and "b", but
        // here the three characters stay together.
        QTest::newRow("no-break space after a mark") << QString("a-" + kNoBreak + "b") << QStringList{"a-" + kNoBreak + "b"};
        QTest::newRow("no-break space before a mark") << QString("a" + kNoBreak + "!") << QStringList{"a" + kNoBreak + "!"};
        QTest::newRow("joined by a no-break space") << QString("10" + kNoBreak + "km") << QStringList{"10" + kNoBreak + "km"};
        QTest::newRow("trailing mark") << "oui!" << QStringList{"oui!"};
    }
    void words_splitAtBlanksAndMarks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(common::textCardWords(text), words);
    }
};

QTEST_MAIN(TestTextCardAutoSize)
#include "tst_textcardautosize.moc"
