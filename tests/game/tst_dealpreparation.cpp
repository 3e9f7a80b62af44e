/*
 * Checks the steps that turn a pair list into cards ready to play: choosing which card goes to
 * which cell, then composing faces, backs and background and reading texts and sounds. chooseDeal
 * yields DealtCard entries, and prepareCard turns one entry into a face with its list text or
 * sound. An unreadable picture or text sets failed, while an unreadable sound merely leaves the
 * card silent. The composing tests use plainly coloured pictures, so a single pixel tells which
 * layer shows. One test takes the default card game, where present, through validation, deal and
 * preparation.
 */
#include "board/DealPreparation.h"
#include "board/ProgressBarPicture.h"

#include "FolderFixtures.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include <QtTest>

#include <optional>

#include <sys/stat.h>

using brindlex::CardFile;
using brindlex::DealtCard;

namespace {

// Taking the lowest number at each draw makes chooseDeal place the cards in the order of the pair
// list.
int firstDraw(int low, int)
{
    return low;
}

// Tests that do not open the card leave path out, and the name then fills that field. Those that
// prepare the card pass a full path inside a temporary directory.
CardFile card(const QString& name, const QString& path = QString())
{
    const auto split = common::splitCardFileName(name);
    return CardFile{name, path.isEmpty() ? name : path, split->baseName, split->pairName, split->suffix,
                    common::cardKindOf(common::extensionOfName(name))};
}

// 16 pairs P00-1/P00-2 ... of the given extension; the last pair optionally ordered.
std::vector<CardFile> pairList(const QString& extension = QStringLiteral(".png"))
{
    // The partners of pair p land at entries 2p and 2p + 1, so the first 12 entries are 6 whole
    // pairs. The tests look up and replace entries by that position.
    std::vector<CardFile> list;
    for (int p = 0; p < 16; ++p) {
        const QString stem = QStringLiteral("P%1-").arg(p, 2, 10, QLatin1Char('0'));
        list.push_back(card(stem + u'1' + extension));
        list.push_back(card(stem + u'2' + extension));
    }
    return list;
}

// Premultiplied ARGB keeps an alpha channel, which the transparent frame needs.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Layers with telling colours: the transparent frame hides nothing, the black mask leaves a card
// opaque, blue marks a sound card and white the blank face under a text.
brindlex::CardPictures pictures()
{
    brindlex::CardPictures p;
    p.cadre = filled(QSize(100, 142), Qt::transparent);
    p.masque = filled(QSize(100, 142), Qt::black); // wholly opaque
    p.son = filled(QSize(100, 142), Qt::blue);
    p.blanche = filled(QSize(100, 142), Qt::white);
    return p;
}

// Cell, row and column keep their initial values, as the tests that use this helper check the
// prepared card and not its place.
DealtCard dealt(const CardFile& file)
{
    DealtCard d;
    d.card = file;
    return d;
}

} // namespace

class TestDealPreparation : public QObject
{
    Q_OBJECT
private slots:
    // The filled cells form a full rectangle, so columns times rows gives the number of cards: 6 x
    // 2 = 12, 4 x 4 = 16, 6 x 4 = 24 and 8 x 4 = 32.
    void placement_fillsTheCellsOfEachSize_data()
    {
        QTest::addColumn<int>("nbCartes");
        QTest::addColumn<QList<int>>("columns"); // columns filled, all in the given rows
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("12") << 12 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{1, 2};
        QTest::newRow("16") << 16 << QList<int>{2, 3, 4, 5} << QList<int>{0, 1, 2, 3};
        QTest::newRow("24") << 24 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{0, 1, 2, 3};
        QTest::newRow("32") << 32 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << QList<int>{0, 1, 2, 3};
    }
    void placement_fillsTheCellsOfEachSize()
    {
        QFETCH(int, nbCartes);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        // The draw decides which card goes where, not which cells are used, so the checks on the
        // cells do not depend on the numbers this engine gives.
        std::mt19937 engine(3);
        const auto deal = brindlex::chooseDeal(pairList(), nbCartes, [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(engine);
        });
        QCOMPARE(int(deal.size()), nbCartes);
        QCOMPARE(deal.front().cell, 10); // deal index 0: row 1, column 2
        QSet<int> cells;
        QSet<QString> names;
        for (const DealtCard& d : deal) {
            QVERIFY(columns.contains(d.column));
            QVERIFY(rows.contains(d.row));
            QCOMPARE(d.cell, d.row * 8 + d.column);
            cells.insert(d.cell);
            names.insert(d.card.name);
        }
        // As many different cells as cards means that none is used twice. Together with the row
        // and column checks it shows that the whole rectangle is filled.
        QCOMPARE(cells.size(), nbCartes);
        QCOMPARE(cells.size(), int(columns.size() * rows.size()));
        // Whole pairs: the first nbCartes entries of the pair list, nothing else.
        for (int i = 0; i < nbCartes; ++i)
            QVERIFY(names.contains(pairList().at(i).name));
    }

    // A deal of n cards fills the first n cells of its table, so the order of the entries is
    // itself the rule. For 12 cards they lie in rows 1 and 2: cell 21 is row 2, column 5, as 2 x 8
    // + 5.
    void placement_tablesAreTheFixedOrders()
    {
        const auto& few = brindlex::placementTable(12);
        const auto& many = brindlex::placementTable(16);
        QCOMPARE(QList<int>(few.begin(), few.begin() + 12), (QList<int>{10, 11, 12, 13, 21, 20, 19, 18, 17, 9, 14, 22}));
        QCOMPARE(QList<int>(many.begin(), many.begin() + 16),
                 (QList<int>{10, 11, 12, 13, 21, 20, 19, 18, 2, 3, 4, 5, 29, 28, 27, 26}));
        // 32 different values in a table mean that no cell is repeated, even beyond the entries
        // that a small deal uses.
        QCOMPARE(QSet<int>(few.begin(), few.end()).size(), 32);
        QCOMPARE(QSet<int>(many.begin(), many.end()).size(), 32);
    }

    void chooseDeal_drawsAmongCardsNotYetPlaced()
    {
        // Drawing the highest number each time places the pair list's cards in reverse.
        const auto deal = brindlex::chooseDeal(pairList(), 12, [](int, int high) { return high; });
        // The draw covers the first 12 entries of the list, not all 32, so the highest number
        // gives entry 11 first, then 10, down to entry 0 for k = 11.
        for (int k = 0; k < 12; ++k)
            QCOMPARE(deal[k].card.name, pairList().at(11 - k).name);
        QCOMPARE(brindlex::chooseDeal(pairList(), 12, firstDraw)[5].card.name, pairList().at(5).name);
    }

    void dealKinds_describeOnlyTheDealtCards()
    {
        // The pair replaced below sits at entries 30 and 31, outside a deal of 12, which uses
        // entries 0 to 11. Its text, its sound and its A/B order may therefore show in the flags
        // for 32 cards but not in those for 12.
        std::vector<CardFile> list = pairList();
        list[30] = card(QStringLiteral("Z-A.txt"));
        list[31] = card(QStringLiteral("Z-B.wav"));
        const auto small = brindlex::dealKinds(brindlex::chooseDeal(list, 12, firstDraw));
        QVERIFY(small.AvecImage);
        QVERIFY(!small.AvecTexte && !small.AvecSon && !small.DansOrdre);
        const auto all = brindlex::dealKinds(brindlex::chooseDeal(list, 32, firstDraw));
        QVERIFY(all.AvecImage && all.AvecTexte && all.AvecSon && all.DansOrdre);
    }

    void progress_reportsAtMultiplesOfTheStep()
    {
        QList<int> shown;
        const int step = brindlex::progressStep(12);
        QCOMPARE(step, 2);
        // With 12 cards, card 1 gives 8 % and card 5 gives 42 %, both multiples of the step 2;
        // card 2 gives 17 % and is skipped.
        for (int k = 1; k <= 12; ++k) {
            const int percent = brindlex::progressPercent(k, 12);
            if (brindlex::progressReported(percent, step))
                shown << percent;
        }
        QCOMPARE(shown, (QList<int>{8, 42, 50, 58, 92, 100}));
        QCOMPARE(brindlex::progressStep(24), 3);
        QCOMPARE(brindlex::progressStep(32), 4);
        // A step of 0 cannot serve as a divisor, so it is a case of its own: 0 % is reported and
        // 50 % is not.
        QVERIFY(brindlex::progressReported(0, 0));
        QVERIFY(!brindlex::progressReported(50, 0));
    }

    // Pictures are laid from the top left without scaling. The point (80, 100) checked below lies
    // outside a picture of 60 x 60 but inside the two others, so it tells a partly covered face
    // from a full one.
    void pictureCard_isCutOrPartlyCoveredAndWarns_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("cornerOnly");
        QTest::newRow("exact") << QSize(100, 142) << false << false;
        QTest::newRow("larger: top-left part") << QSize(200, 300) << true << false;
        QTest::newRow("smaller: corner only") << QSize(60, 60) << true << true;
    }
    void pictureCard_isCutOrPartlyCoveredAndWarns()
    {
        QFETCH(QSize, size);
        QFETCH(bool, warning);
        QFETCH(bool, cornerOnly);
        QTemporaryDir dir;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.setPixel(size.width() - 1, size.height() - 1, qRgb(0, 255, 0));
        QVERIFY(picture.save(dir.filePath("Chat-1.png")));
        const auto prepared = brindlex::prepareCard(dealt(card("Chat-1.png", dir.filePath("Chat-1.png"))), pictures(), 12);
        QVERIFY(!prepared.failed);
        QCOMPARE(prepared.sizeWarning, warning);
        QCOMPARE(prepared.face.size(), QSize(100, 142));
        QCOMPARE(prepared.face.pixelColor(50, 50), QColor(Qt::red));
        // Outside a smaller picture the face stays as the reset left it: transparent.
        QCOMPARE(prepared.face.pixelColor(80, 100), cornerOnly ? QColor(Qt::transparent) : QColor(Qt::red));
        // The thumbnail is a fifth of the face: 100 / 5 = 20, and 142 / 5 = 28.4 becomes 28.
        QCOMPARE(prepared.thumbnail.size(), QSize(20, 28));
        QVERIFY(prepared.listText.isEmpty());
    }

    void unreadableCard_failsTheLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("picture that is text") << "Chat-1.png" << "text";
        QTest::newRow("pict: no decoder") << "Chat-1.pct" << "text";
        QTest::newRow("missing picture") << "Chat-1.png" << "missing";
        QTest::newRow("picture FIFO") << "Chat-1.png" << "fifo";
        QTest::newRow("text FIFO") << "Chat-1.txt" << "fifo";
        QTest::newRow("text too large") << "Chat-1.txt" << "huge";
    }
    // The missing kind matches none of the branches, so no file is created for it. The other kinds
    // put something at the path that exists but must still set failed.
    void unreadableCard_failsTheLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (kind == QStringLiteral("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else if (kind == QStringLiteral("fifo")) {
            // A FIFO with no writer would hold up an ordinary open for reading, so the preparation
            // has to refuse it without waiting.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QStringLiteral("huge")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte past the limit for text cards. The file closes at the end of this block,
            // before the card is prepared.
            QVERIFY(file.resize(brindlex::kMaxTextCardBytes + 1));
        }
        QVERIFY(brindlex::prepareCard(dealt(card(name, path)), pictures(), 12).failed);
    }

    void textCard_listTextJoinsTitleAndBody()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("Chat-2.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte order mark and the first line, #ch14, do not reach the list text. The next line
        // and the rest are joined with no space or line break, so Le chat and miaule give Le
        // chatmiaule.
        file.write("\xEF\xBB\xBF#ch14\r\nLe chat\r\nmiaule\r\n");
        // Closing writes out the buffered bytes. prepareCard reads the file by its path and could
        // otherwise find it empty or cut short.
        file.close();
        const auto prepared = brindlex::prepareCard(dealt(card("Chat-2.txt", file.fileName())), pictures(), 12);
        QVERIFY(!prepared.failed);
        QCOMPARE(prepared.listText, QStringLiteral("Le chatmiaule"));
        QCOMPARE(prepared.face.pixelColor(50, 5), QColor(Qt::white)); // blank face under the text
    }

    // A sound card's file is read on the loading worker, through an open
    // that never waits: the clip plays what was read. One that cannot be
    // read at once, whatever its format, leaves the card its silence.
    void soundCard_unreadableSoundLeavesSilence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // "wav", "other" or "none"
        QTest::addColumn<bool>("leased");
        QTest::addColumn<bool>("sound");
        QTest::newRow("wav") << "Chat-1.wav" << "wav" << false << true;
        // The bytes written for other are no real sound, yet this row expects one: the preparation
        // reads the file without decoding it. The same bytes under .sfil give no sound, so there
        // the extension decides.
        QTest::newRow("mp3") << "Chat-1.mp3" << "other" << false << true;
        QTest::newRow("missing") << "Chat-1.wav" << "none" << false << false;
        QTest::newRow("sfil: no decoder") << "Chat-1.sfil" << "other" << false << false;
        // An ordinary open of a leased file can wait until the holder lets go. An open that never
        // waits fails at once instead, and the card stays silent although its bytes are in order.
        for (const char* name : {"Chat-1.aif", "Chat-1.aiff", "Chat-1.mp3", "Chat-1.aac"})
            QTest::addRow("%s leased by another process", name) << QString::fromLatin1(name) << "wav" << true << false;
    }
    void soundCard_unreadableSoundLeavesSilence()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(bool, leased);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray bytes = content == "wav" ? testsupport::wavBytes(100) : QByteArray("sound bytes");
        if (content != "none")
            QVERIFY(testsupport::writeFile(path, bytes));
        // Declared outside the if so that the lease lasts to the end of the test and is still held
        // while the card is prepared.
        std::optional<testsupport::HeldLease> lease;
        if (leased) {
            lease.emplace(path);
            // Where no lease can be obtained the situation cannot be set up, so the row is skipped
            // and not failed.
            if (!lease->refusal().isEmpty())
                QSKIP(qPrintable(lease->refusal()));
        }
        const auto prepared = brindlex::prepareCard(dealt(card(name, path)), pictures(), 12);
        QVERIFY(!prepared.failed);
        QCOMPARE(bool(prepared.sound), sound);
        if (sound) {
            QCOMPARE(prepared.sound->path, path);
            // The file to play, open, whatever its format.
            const std::unique_ptr<QIODevice> device = platform::soundDevice(*prepared.sound);
            // The device must give back exactly the bytes written. A null device is compared as
            // empty bytes, so it fails the test without a crash.
            QCOMPARE(device ? device->readAll() : QByteArray(), bytes);
        }
        // The blue sound face is expected in all rows, with or without a sound to play.
        QCOMPARE(prepared.face.pixelColor(50, 50), QColor(Qt::blue));
    }

    void mask_setsTheOpacity()
    {
        // Dark means visible: a black mask point gives alpha 255 and a white one alpha 0.
        QImage mask(2, 1, QImage::Format_RGB32);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(255, 255, 255));
        const QImage out = brindlex::applyMask(filled(QSize(2, 1), Qt::red), mask);
        QCOMPARE(out.pixelColor(0, 0).alpha(), 255);
        QCOMPARE(out.pixelColor(1, 0).alpha(), 0);
    }

    void cardBack_isClippedFramedAndMasked()
    {
        brindlex::CardPictures p = pictures();
        // A single white mask point makes the corner (0, 0) transparent, while (99, 141) stays red
        // under the black part.
        p.masque.setPixelColor(0, 0, Qt::white);
        const QImage back = brindlex::composeCardBack(filled(QSize(120, 160), Qt::red), p);
        QCOMPARE(back.size(), QSize(100, 142));
        QCOMPARE(back.pixelColor(99, 141), QColor(Qt::red));
        QCOMPARE(back.pixelColor(0, 0).alpha(), 0);
        // A picture of 80 x 100 covers rows 0 to 99, so the point in row 120 lies below it. Like a
        // card face, the back is not stretched to fit.
        const QImage small = brindlex::composeCardBack(filled(QSize(80, 100), Qt::red), p);
        QCOMPARE(small.pixelColor(50, 120).alpha(), 0); // the rest stays blank
    }

    void background_isClippedToTheBoard()
    {
        const QImage big = brindlex::composeBackground(filled(QSize(1000, 700), Qt::green));
        QCOMPARE(big.size(), QSize(832, 600));
        QCOMPARE(big.pixelColor(831, 599), QColor(Qt::green));
        // With no picture a canvas is still made: white at the top left corner and transparent at
        // (400, 300).
        const QImage none = brindlex::composeBackground(QImage());
        QCOMPARE(none.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(none.pixelColor(400, 300).alpha(), 0);
    }

    void shippedClassic_validatesAndEveryCardPrepares()
    {
        const QString classic = testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic");
        if (!QFileInfo(classic).isDir())
            QSKIP("the default card game is not laid beside the program");
        std::mt19937 engine(11);
        // One engine serves the pairing and the deal in turn. The lambda holds it by reference, so
        // the engine has to outlive it.
        const brindlex::RandomDraw random = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(engine);
        };
        QStringList questions;
        brindlex::ValidationCallbacks callbacks;
        // Answering 1 would let a bad item pass quietly, so the test also requires that no
        // question was asked.
        callbacks.listing.ask = [&](const QString& message) { return questions << message, 1; };
        const auto result = brindlex::validateCardGameFolder(classic, false, callbacks, random);
        QVERIFY2(result.ok, qPrintable(result.failureMessage));
        QVERIFY2(questions.isEmpty(), qPrintable(questions.join(u'|')));
        QVERIFY(result.warnings.empty());
        const auto deal = brindlex::chooseDeal(result.pairList, 32, random);
        // A deal of 32 takes the whole pair list, so all the validated cards are prepared here.
        for (const DealtCard& d : deal) {
            const auto prepared = brindlex::prepareCard(d, pictures(), 12);
            QVERIFY2(!prepared.failed && !prepared.noKind, qPrintable(d.card.name));
            QVERIFY2(!prepared.sizeWarning, qPrintable(d.card.name));
        }
        const auto kinds = brindlex::dealKinds(deal);
        QVERIFY(kinds.AvecImage && kinds.AvecTexte && kinds.AvecSon);
    }

    void statusText_keepsTheNameAndGivesTheCounts()
    {
        // The ampersand in the name must come through unchanged. The three counts differ, so one
        // left out of the text would be noticed.
        const QString text = common::statusFilesAccepted(QStringLiteral("Chats & Chiens"), 35, 32, 24);
        QVERIFY(text.startsWith(Localisation::Txt_JeuDeCarte() + QStringLiteral("Chats & Chiens\n")));
        QVERIFY(text.contains(QStringLiteral("35")));
        QVERIFY(text.contains(QStringLiteral("32")));
        QVERIFY(text.contains(QStringLiteral("24")));
    }
};

// Text cards draw text on their faces, which in Qt needs a GUI application and not just a core
// one.
QTEST_MAIN(TestDealPreparation)
#include "tst_dealpreparation.moc"
