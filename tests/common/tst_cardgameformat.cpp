/*
 * Pins down the naming and text rules of card games: score file names, name order, protected
 * games, card kinds and pairs, text card headers, line ends and checked path components. Most
 * tests are tables: a function ending in _data adds named rows, and the function of the same name
 * without that ending runs once for each row and fetches its columns. The tests share no state, so
 * each can run alone and in any order. A change to one of these rules shows up as the failing
 * row's name.
 */
#include "CardGameFormat.h"
#include "ProtectedGames.h"

#include <QtTest>

using common::CardKind;

// Qt Test finds the tests as private slots and pairs each with its _data slot by name, so both
// must be renamed together. The type given to QFETCH must be the one given to addColumn, and each
// row must fill the columns in the order they were added.
class TestCardGameFormat : public QObject
{
    Q_OBJECT
private slots:
    // A game name ending in "+" is a collection: what follows "#" is left out and the kinds dealt
    // are listed, so "Fleurs#Roses+" with I, T and O gives "Fleurs# I T O". Without a "#", as in
    // "Sons+", no game name remains and only the kinds are written. Face up adds " r" at the end.
    void scoresFileName_namesThePlayConfiguration_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<int>("nbCartes");
        QTest::addColumn<bool>("faceUp");
        QTest::addColumn<QString>("kinds"); // letters I T S O
        QTest::addColumn<QString>("name");
        QTest::newRow("default game") << "Classic" << 16 << false << "I" << "Scores 16C Classic.txt";
        QTest::newRow("face up") << "Classic" << 16 << true << "I" << "Scores 16C Classic r.txt";
        QTest::newRow("collection") << "Fleurs#Roses+" << 24 << false << "ITO" << "Scores 24C Fleurs# I T O.txt";
        QTest::newRow("collection without prefix") << "Sons+" << 12 << true << "S" << "Scores 12C S r.txt";
        // Only a "+" at the end marks a collection: here the name stays whole and the kinds are
        // left out, although all four are set.
        QTest::newRow("plus inside the name") << "A+B" << 32 << false << "ITSO" << "Scores 32C A+B.txt";
    }
    void scoresFileName_namesThePlayConfiguration()
    {
        QFETCH(QString, game);
        QFETCH(int, nbCartes);
        QFETCH(bool, faceUp);
        QFETCH(QString, kinds);
        QFETCH(QString, name);
        // All four fields are set from the row's letters, so no default value of the structure
        // plays a part.
        common::DealKinds k;
        k.AvecImage = kinds.contains(u'I');
        k.AvecTexte = kinds.contains(u'T');
        k.AvecSon = kinds.contains(u'S');
        k.DansOrdre = kinds.contains(u'O');
        QCOMPARE(common::scoresFileName(game, nbCartes, faceUp, k), name);
    }

    // Names that differ only in case are ordered by their exact characters, so "Chat" comes before
    // "chat" (C is 0x43, c is 0x63) and the sorted result is the same whatever the starting order.
    // A purely exact order would put "Zebre" before "aigle".
    void nameLess_foldsCaseThenOrdersExactly()
    {
        QStringList names{QStringLiteral("chat"), QStringLiteral("Zebre"), QStringLiteral("Chat"),
                          QStringLiteral("aigle"), QStringLiteral("Chaton")};
        std::sort(names.begin(), names.end(), common::nameLess);
        QCOMPARE(names, (QStringList{"aigle", "Chat", "chat", "Chaton", "Zebre"}));
    }

    // Read-only and undeletable are separate rules: "V o Dudozer" is both, while "Classic" can be
    // changed but not deleted. Letter case counts here, so "classic" is not protected.
    void protectedGames_areTheEditorsSampleAndTheGamesDefault()
    {
        QVERIFY(common::isReadOnlyGame(QStringLiteral("V o Dudozer")));
        QVERIFY(!common::isReadOnlyGame(QStringLiteral("Classic")));
        QVERIFY(common::isUndeletableGame(QStringLiteral("Classic")));
        QVERIFY(common::isUndeletableGame(QStringLiteral("V o Dudozer")));
        QVERIFY(!common::isUndeletableGame(QStringLiteral("classic")));
        QVERIFY(!common::isUndeletableGame(QString()));
    }

    // The kind is an int column, which needs no registration of the enum with Qt's type system.
    void cardKind_followsExtensionListsIgnoringCase_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("kind");
        QTest::newRow("png") << "Chat-1.png" << int(CardKind::Picture);
        QTest::newRow("upper-case PNG") << "chat-a.PNG" << int(CardKind::Picture);
        QTest::newRow("jpeg") << "x.jpeg" << int(CardKind::Picture);
        QTest::newRow("pict counts as picture") << "x.pict" << int(CardKind::Picture);
        QTest::newRow("text") << "x.TXT" << int(CardKind::Text);
        QTest::newRow("wav") << "x.wav" << int(CardKind::Sound);
        QTest::newRow("aiff") << "x.Aiff" << int(CardKind::Sound);
        QTest::newRow("doc") << "notes.doc" << int(CardKind::None);
        QTest::newRow("no extension") << "Chat-1" << int(CardKind::None);
        QTest::newRow("trailing dot") << "Chat-1." << int(CardKind::None);
        // A dot at the very start does not begin an extension, so this name has no kind although
        // it reads like a picture's.
        QTest::newRow("dot-name") << ".png" << int(CardKind::None);
    }
    void cardKind_followsExtensionListsIgnoringCase()
    {
        QFETCH(QString, fileName);
        QFETCH(int, kind);
        QCOMPARE(int(common::cardKindOf(common::extensionOfName(fileName))), kind);
    }

    void extensionLists_keepTheirOrder()
    {
        // "Dos" and "Fond" are tried in this order: ".jpg" before ".png".
        QCOMPARE(common::ImgExt().first(), QStringLiteral(".pct"));
        QVERIFY(common::ImgExt().indexOf(QStringLiteral(".jpg")) < common::ImgExt().indexOf(QStringLiteral(".png")));
        QCOMPARE(common::ImgExt().last(), QStringLiteral(".png"));
        // Being on the picture list does not mean that a file can be decoded: ".pct" is in
        // ImgExt() and yet has no decoder. Case is ignored here too.
        QVERIFY(common::hasNoDecoder(QStringLiteral(".PCT")));
        QVERIFY(common::hasNoDecoder(QStringLiteral(".sfil")));
        QVERIFY(!common::hasNoDecoder(QStringLiteral(".png")));
    }

    // A valid name is a non-empty pair name, the last dash, and one character out of 1, 2, A and B
    // in either case. "Chat-noir-2.png" therefore splits into "Chat-noir" and "2", and
    // "Chat-12.png" is refused because two characters follow the dash.
    void cardFileName_splitsAtLastDash_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("pairName");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "Chat-1.png" << true << "Chat" << "1";
        QTest::newRow("dash inside the name") << "Chat-noir-2.png" << true << "Chat-noir" << "2";
        // The suffix comes back in upper case, while the pair name keeps the case it was written
        // in.
        QTest::newRow("lower-case ordered") << "chat-a.PNG" << true << "chat" << "A";
        QTest::newRow("ordered B") << "Chien-B.txt" << true << "Chien" << "B";
        QTest::newRow("no dash") << "Chat1.png" << false << "" << "";
        QTest::newRow("wrong letter") << "Chat-C.png" << false << "" << "";
        QTest::newRow("empty pair name") << "-1.png" << false << "" << "";
        QTest::newRow("two digits") << "Chat-12.png" << false << "" << "";
        QTest::newRow("only suffix") << "1.png" << false << "" << "";
    }
    void cardFileName_splitsAtLastDash()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, valid);
        const auto split = common::splitCardFileName(fileName);
        QCOMPARE(split.has_value(), valid);
        // A failed QCOMPARE leaves the function, so split holds a value whenever this branch is
        // entered; reading an empty optional would be undefined.
        if (valid) {
            QFETCH(QString, pairName);
            QFETCH(QString, suffix);
            QCOMPARE(split->pairName, pairName);
            QCOMPARE(QString(split->suffix), suffix);
            // The base name keeps the file's own spelling: "chat-a.PNG" gives "chat-a" although
            // its suffix is reported as "A".
            QCOMPARE(split->baseName, fileName.left(fileName.lastIndexOf(u'.')));
        }
    }

    // A pair is 1 with 2 or A with B, in either order and either letter case; the numbered and
    // lettered series never mix.
    void pairing_acceptsOnlyMatchingSuffixes_data()
    {
        QTest::addColumn<QChar>("a");
        QTest::addColumn<QChar>("b");
        QTest::addColumn<bool>("pair");
        QTest::newRow("1 2") << QChar(u'1') << QChar(u'2') << true;
        QTest::newRow("2 1") << QChar(u'2') << QChar(u'1') << true;
        QTest::newRow("a B") << QChar(u'a') << QChar(u'B') << true;
        QTest::newRow("B A") << QChar(u'B') << QChar(u'A') << true;
        QTest::newRow("1 B") << QChar(u'1') << QChar(u'B') << false;
        QTest::newRow("1 1") << QChar(u'1') << QChar(u'1') << false;
        // The same letter in two cases is still the same suffix, so it makes no pair.
        QTest::newRow("A A") << QChar(u'A') << QChar(u'a') << false;
    }
    void pairing_acceptsOnlyMatchingSuffixes()
    {
        QFETCH(QChar, a);
        QFETCH(QChar, b);
        QFETCH(bool, pair);
        QCOMPARE(common::suffixesFormPair(a, b), pair);
    }

    // The whole name must match, not its beginning or its extension: "Thumbs-1.db" is not skipped.
    void skippedNames_ignoreCase()
    {
        QVERIFY(common::isSkippedItemName(QStringLiteral("Thumbs.db")));
        QVERIFY(common::isSkippedItemName(QStringLiteral("thumbs.DB")));
        QVERIFY(common::isSkippedItemName(QStringLiteral(".DS_Store")));
        QVERIFY(!common::isSkippedItemName(QStringLiteral("Thumbs-1.db")));
    }

    // A first line starting with "#" is the header and is taken out of the card text; lines end in
    // a carriage return. In it, "§n" means no title line, "ch" means centred, a number is the size
    // and "&c" with six hexadecimal digits is the colour. A part that cannot be used falls back to
    // its default, with size 0 standing for none, and the other parts still count.
    void header_readsEveryCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("titleLine");
        QTest::addColumn<QString>("colour"); // "" for none
        QTest::addColumn<QString>("cardText");
        QTest::newRow("no header") << "Chat\rnoir" << 0 << false << true << "" << "Chat\rnoir";
        QTest::newRow("# alone") << "#\rTitre\rCorps" << 0 << false << true << "" << "Titre\rCorps";
        QTest::newRow("#ch") << "#ch\rT" << 0 << true << true << "" << "T";
        QTest::newRow("#ch14") << "#ch14\rT" << 14 << true << true << "" << "T";
        QTest::newRow("#14ch") << "#14ch\rT" << 14 << true << true << "" << "T";
        // The number read is 1, below the smallest accepted size of 6, so the size is 0; joining
        // the digits around "ch" would have given 12.
        QTest::newRow("#1ch2 uses the text before ch") << "#1ch2\rT" << 0 << true << true << "" << "T";
        QTest::newRow("#§n") << "#§n\rA\rB" << 0 << false << false << "" << "A\rB";
        QTest::newRow("#§nch20") << "#§nch20\rA" << 20 << true << false << "" << "A";
        QTest::newRow("canonical full") << "#ch14&c1F3A9C\rT" << 14 << true << true << "#1f3a9c" << "T";
        QTest::newRow("colour only") << "#&cCC2A1E\rT" << 0 << false << true << "#cc2a1e" << "T";
        QTest::newRow("too few digits") << "#&cFF00\rT" << 0 << false << true << "" << "T";
        QTest::newRow("not hexadecimal") << "#&cGG00AA\rT" << 0 << false << true << "" << "T";
        // The colour is the last part read, so a "ch" after it does not centre the text.
        QTest::newRow("ch after the colour is dropped") << "#&c00FF00ch\rT" << 0 << false << true << "#00ff00" << "T";
        QTest::newRow("size 5") << "#5\rT" << 0 << false << true << "" << "T";
        // Sizes from 6 to 144 are accepted, both ends included; the rows around this one test each
        // side of both limits.
        QTest::newRow("size 6") << "#6\rT" << 6 << false << true << "" << "T";
        QTest::newRow("size 144") << "#144\rT" << 144 << false << true << "" << "T";
        QTest::newRow("size 145") << "#145\rT" << 0 << false << true << "" << "T";
        // The fraction is cut off, not rounded: 12.9 gives 12.
        QTest::newRow("size 12.9") << "#12.9\rT" << 12 << false << true << "" << "T";
        QTest::newRow("size -12") << "#-12\rT" << 0 << false << true << "" << "T";
        QTest::newRow("letters before digits") << "#x12\rT" << 0 << false << true << "" << "T";
        // A number too large for an integer must end as size 0, not wrap round to some accepted
        // value.
        QTest::newRow("huge number") << "#99999999999999999999\rT" << 0 << false << true << "" << "T";
        QTest::newRow("header only") << "#ch14" << 14 << true << true << "" << "";
        QTest::newRow("trailing line ends dropped") << "#ch\rT\rB\r\r\r" << 0 << true << true << "" << "T\rB";
        QTest::newRow("empty lines inside kept") << "T\r\rB" << 0 << false << true << "" << "T\r\rB";
        // 200 is above 144, so the size stays 0, but the line is still taken as a header and is
        // missing from the card text.
        QTest::newRow("card text beginning with # hides its first line") << "#200 euros\rPrix" << 0 << false << true
                                                                          << "" << "Prix";
    }
    void header_readsEveryCode()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, centred);
        QFETCH(bool, titleLine);
        QFETCH(QString, colour);
        QFETCH(QString, cardText);
        const common::TextCardContent content = common::parseTextCard(text);
        // The size field is narrower than int, and QCOMPARE wants both sides of one type, hence
        // the cast.
        QCOMPARE(int(content.header.size), size);
        QCOMPARE(content.header.centred, centred);
        QCOMPARE(content.header.titleLine, titleLine);
        // A header without a usable colour holds an invalid QColor, which keeps "none" apart from
        // black.
        if (colour.isEmpty()) {
            QVERIFY(!content.header.colour.isValid());
        } else {
            QCOMPARE(content.header.colour.name(), colour);
            // QColor::name() leaves the alpha out, so opacity needs its own check.
            QCOMPARE(content.header.colour.alpha(), 255);
        }
        QCOMPARE(content.cardText, cardText);
    }

    // The parts are written in a fixed order: "§n", "ch", the size, then "&c" with six upper-case
    // digits. Blue 5 alone is padded to "000005", since the reader drops a colour with too few
    // digits.
    void header_writesCanonicalFormThatReadsBack_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("titleLine");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("line");
        QTest::newRow("defaults: no header") << 0 << false << true << QColor() << "";
        QTest::newRow("everything") << 14 << true << true << QColor(0x1F, 0x3A, 0x9C) << "#ch14&c1F3A9C";
        QTest::newRow("no title line") << 0 << false << false << QColor() << "#§n";
        QTest::newRow("colour only") << 0 << false << true << QColor(0xCC, 0x2A, 0x1E) << "#&cCC2A1E";
        QTest::newRow("size not centred") << 20 << false << false << QColor(0, 0, 5) << "#§n20&c000005";
    }
    void header_writesCanonicalFormThatReadsBack()
    {
        QFETCH(int, size);
        QFETCH(bool, centred);
        QFETCH(bool, titleLine);
        QFETCH(QColor, colour);
        QFETCH(QString, line);
        common::TextCardHeader header;
        header.size = qint16(size);
        header.centred = centred;
        header.titleLine = titleLine;
        header.colour = colour;
        QCOMPARE(common::textCardHeaderLine(header), line);
        // A header with only default values is written as no line at all, so there is nothing to
        // read back.
        if (line.isEmpty())
            return;
        // The carriage return ends the header line, and "T" stands for the card's text after it.
        const common::TextCardHeader back = common::parseTextCard(line + QStringLiteral("\rT")).header;
        QCOMPARE(int(back.size), size);
        QCOMPARE(back.centred, centred);
        QCOMPARE(back.titleLine, titleLine);
        QCOMPARE(back.colour, colour);
    }

    void lineEnds_becomeCrAndSplitIntoTitleAndBody()
    {
        // "\r\n" becomes a single carriage return; converting its two characters separately would
        // add an empty line.
        QCOMPARE(common::toCrLineEnds(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a\rb\rc\rd"));
        QString title;
        QString body;
        // The title is the text before the first carriage return. In the body the remaining ones
        // become "\n", and the empty line between the two paragraphs is kept.
        common::splitTitleBody(QStringLiteral("Titre\rligne 1\r\rligne 3"), title, body);
        QCOMPARE(title, QStringLiteral("Titre"));
        QCOMPARE(body, QStringLiteral("ligne 1\n\nligne 3"));
        // Both strings still hold the previous result here, so this also checks that an empty text
        // clears them.
        common::splitTitleBody(QString(), title, body);
        QVERIFY(title.isEmpty() && body.isEmpty());
    }

    // A component must be a single name: separators, control characters, the empty name, "." and
    // ".." are refused, while accents, spaces, "#" and a leading colon are accepted.
    void pathComponent_refusesWhatLeavesItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Classic" << true;
        QTest::newRow("spaces and accents") << "Jeu d'été #2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        // Only one or two dots have a special meaning in a path; three are an ordinary name.
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("line end") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
        // Built from a QChar because a string literal would be read as ending at its first null
        // character.
        QTest::newRow("nul") << QString(QChar(0)) + "x" << false;
        QTest::newRow("escape") << "a\x1b" << false;
        QTest::newRow("colon first") << ":Zoo" << true;
    }
    void pathComponent_refusesWhatLeavesItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(common::isCheckedComponent(name), accepted);
        // The same name in an ordinary folder and in the root folder.
        for (const QString& root : {QStringLiteral("/tmp/root"), QStringLiteral("/")}) {
            // A refused name gives an empty path. The root folder already ends in a slash, so
            // "Classic" must give "/Classic" there, with no doubled slash, and "/tmp/root/Classic"
            // in the ordinary folder.
            const QString child = common::checkedChildPath(root, name);
            QCOMPARE(!child.isEmpty(), accepted);
            if (accepted)
                QCOMPARE(child, (root.endsWith(u'/') ? root : root + u'/') + name);
        }
    }
};

// Runs with a QCoreApplication and needs no display; QColor, the one Qt Gui type used here, is a
// plain value that works without a GUI application.
QTEST_GUILESS_MAIN(TestCardGameFormat)
#include "tst_cardgameformat.moc"
