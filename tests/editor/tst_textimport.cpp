/*
 * Checks the steps that turn an imported text file into card texts and game names. importedLines
 * cuts the bytes into lines, ReplEspEoF can put each word of a line on its own line, and
 * importedCells splits the result at the Tab into the texts of two cards. The steps are tested one
 * by one from tables, and one test chains the last two, because blanks beside the Tab leave a
 * trace in the cells. The tests share no state and may run in any order.
 */
#include "app/TextImport.h"

#include <QtTest>

using namespace bdxcreator;

class TestTextImport : public QObject
{
    Q_OBJECT
private slots:
    void lines_endAtEveryKindOfLineEnd_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        // Even an empty file yields one line, never an empty list.
        QTest::newRow("empty file") << QByteArray() << QStringList{QString()};
        QTest::newRow("one line") << QByteArray("a\tb") << QStringList{"a\tb"};
        // A line end at the very end ends the last line, whatever its kind.
        QTest::newRow("final line end") << QByteArray("a\n") << QStringList{"a"};
        QTest::newRow("final CR LF") << QByteArray("a\tb\r\nc\td\r\n") << QStringList{"a\tb", "c\td"};
        QTest::newRow("final CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // The first LF ends "a" and the second ends an empty line, so two lines come out: just one
        // line end is absorbed at the end of the file.
        QTest::newRow("empty last line, then its line end") << QByteArray("a\n\n") << QStringList{"a", ""};
        QTest::newRow("a lone line end: as an empty file") << QByteArray("\n") << QStringList{QString()};
        QTest::newRow("a lone CR LF: as an empty file") << QByteArray("\r\n") << QStringList{QString()};
        // CR LF is one line end, not two; otherwise an empty line would appear between "a" and
        // "b".
        QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty lines count") << QByteArray("a\n\n\nb") << QStringList{"a", "", "", "b"};
        QTest::newRow("empty line in the middle kept, final line end")
            << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFz\xC3\xA9") << QStringList{QString::fromUtf8("z\xC3\xA9")};
    }
    void lines_endAtEveryKindOfLineEnd()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QCOMPARE(importedLines(content), lines);
    }

    void sixteenLines_withAndWithoutFinalLineEnd()
    {
        QByteArray content;
        // The sixteenth line is left open, so that each comparison below can add its own ending.
        for (int i = 1; i <= 16; ++i)
            content += "mot" + QByteArray::number(i) + "\tword" + QByteArray::number(i) + (i < 16 ? "\n" : "");
        QCOMPARE(importedLines(content).size(), 16);
        QCOMPARE(importedLines(content + "\n").size(), 16);
        QCOMPARE(importedLines(content + "\r\n").size(), 16);
        QCOMPARE(importedLines(content + "\n\n").size(), 17);
    }

    void cells_takeTheFirstTwoFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("card1");
        QTest::addColumn<QString>("card2");
        QTest::newRow("two fields") << "a\tb" << "a" << "b";
        QTest::newRow("three fields") << "a\tb\tc" << "a" << "b";
        // Without a Tab the whole line goes to the first card and the second stays empty.
        QTest::newRow("no Tab") << "a b" << "a b" << "";
        QTest::newRow("empty line") << "" << "" << "";
        QTest::newRow("empty first cell") << "\tb" << "" << "b";
        QTest::newRow("blanks kept") << " a \t b " << " a " << " b ";
    }
    void cells_takeTheFirstTwoFields()
    {
        QFETCH(QString, line);
        QFETCH(QString, card1);
        QFETCH(QString, card2);
        const auto cells = importedCells(line);
        QCOMPARE(cells.first, card1);
        QCOMPARE(cells.second, card2);
    }

    void oneWordPerLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around words") << "  un  deux " << "un\rdeux";
        // A Tab counts as a word, not as a blank, so the space on either side of it turns into a
        // CR and the Tab survives for the later split.
        QTest::newRow("Tab stays") << "a \t b" << "a\r\t\rb";
        QTest::newRow("CRs end words") << "le\rchat  gris" << "le\rchat\rgris";
        QTest::newRow("runs of blanks") << "a     b" << "a\rb";
        // Only blanks turn into CR; an LF already in the text is passed through.
        QTest::newRow("LF stays") << "a\nb c" << "a\nb\rc";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "    " << "";
    }
    void oneWordPerLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReplEspEoF(text), expected);
    }

    // The whole line goes through the one-word form before it is split at the Tab.
    void oneWordPerLine_thenCells()
    {
        // The intermediate form is "un\rdeux\ttrois\rquatre": outer blanks are gone and the Tab
        // still parts the two cells.
        const auto cells = importedCells(ReplEspEoF(QStringLiteral("  un  deux\ttrois quatre ")));
        QCOMPARE(cells.first, QStringLiteral("un\rdeux"));
        QCOMPARE(cells.second, QStringLiteral("trois\rquatre"));
        // Here the CRs made from the blanks beside the Tab stay in the cells, one at the end of
        // the first and one at the start of the second.
        const auto spaced = importedCells(ReplEspEoF(QStringLiteral("a \t b")));
        QCOMPARE(spaced.first, QStringLiteral("a\r"));
        QCOMPARE(spaced.second, QStringLiteral("\rb"));
    }

    void gameNames_numberOnlyWhenSeveralGames()
    {
        // Number 0 means a single game: the name is left as it is, dot included.
        QCOMPARE(importedGameName(QStringLiteral("mots.anglais"), 0), QStringLiteral("mots.anglais"));
        QCOMPARE(importedGameName(QStringLiteral("mots"), 1), QStringLiteral("mots-01"));
        QCOMPARE(importedGameName(QStringLiteral("mots"), 12), QStringLiteral("mots-12"));
        // Two digits are a minimum width, so 1 is padded to 01 and 100 is not cut.
        QCOMPARE(importedGameName(QStringLiteral("mots"), 100), QStringLiteral("mots-100"));
    }
};

// This main creates no application object, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(TestTextImport)
#include "tst_textimport.moc"
