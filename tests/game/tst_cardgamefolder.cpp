/*
 * Builds small card-game folders in temporary directories and checks what the folder validation
 * makes of them. A test creates a GameFixture, adds or spoils files in it, runs the validation and
 * reads the result. Callbacks take the place of dialogs: ask receives a question and answers with
 * a button number, 1 to pass the item over or 2 to cancel. Pairing takes its random numbers from a
 * function, so a fixed draw makes the outcome repeatable. The pairing, the pair-notes detection
 * and the listing are also called on their own.
 */
#include "board/CardGameFolder.h"

#include "FolderFixtures.h"
#include "Localisation.h"

#include <QtTest>

#include <sys/stat.h>

using brindlex::CardFile;
using brindlex::ItemProblem;

namespace {

// Always draws the lowest number: the pairing then takes the cards in listing order.
int firstDraw(int low, int)
{
    return low;
}

// The format is passed explicitly because a file called plain Dos has no extension from which
// QImage::save could choose one. It also means that Dos.jpg holds PNG data here. A failing QVERIFY
// returns from this helper alone, so the calling test is marked as failed but runs on.
void writePicture(const QString& path, QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path, format));
}

// A card-game folder whose "Cartes" holds the given pairs ("Chat" gives Chat-1.png
// and Chat-2.png) and extra files.
struct GameFixture
{
    // The directory and its files are deleted with the fixture, so the fixture has to outlive any
    // validation that reads them.
    QTemporaryDir dir;
    QString game() const { return dir.filePath(QStringLiteral("Jeu")); }
    QString cartes() const { return dir.filePath(QStringLiteral("Jeu/Cartes")); }

    // With the defaults the folder passes: 16 pairs make 32 files. Pass 0 pairs when withCartes is
    // false, since the card files are written inside Cartes. The files hold just the byte x, which
    // suffices because the validation judges cards by name and type and does not decode them.
    explicit GameFixture(int pairs = 16, bool withCartes = true)
    {
        QDir(dir.path()).mkdir(QStringLiteral("Jeu"));
        if (withCartes)
            QDir(game()).mkdir(QStringLiteral("Cartes"));
        for (int p = 0; p < pairs; ++p) {
            // Two digits with a leading zero keep the name order equal to the number order, from
            // Paire00 to Paire15. The cancel tests rely on where other names sort against these.
            const QString stem = QStringLiteral("Paire%1").arg(p, 2, 10, QLatin1Char('0'));
            testsupport::writeFile(cartes() + u'/' + stem + QStringLiteral("-1.png"), "x");
            testsupport::writeFile(cartes() + u'/' + stem + QStringLiteral("-2.png"), "x");
        }
    }
    void add(const QString& name) const { testsupport::writeFile(cartes() + u'/' + name, "x"); }
};

// Runs the validation with the background picture wanted (the false argument) and with pairing in
// listing order. The tests that leave ask empty use folders whose items raise no question.
brindlex::CardGameFolderResult validate(const GameFixture& fixture, std::function<int(const QString&)> ask = {},
                                        const std::atomic_bool* cancel = nullptr)
{
    brindlex::ValidationCallbacks callbacks;
    callbacks.listing.ask = std::move(ask);
    return brindlex::validateCardGameFolder(fixture.game(), false, callbacks, firstDraw, cancel);
}

// Makes a CardFile for the pairing tests with no file on disk; the name also serves as the path.
// The name has to split into pair name and suffix, as Chat-noir-1.png does into Chat-noir and 1,
// because the split result is dereferenced at once.
CardFile card(const QString& name)
{
    const auto split = common::splitCardFileName(name);
    return CardFile{name, name, split->baseName, split->pairName, split->suffix,
                    common::cardKindOf(common::extensionOfName(name))};
}

} // namespace

class TestCardGameFolder : public QObject
{
    Q_OBJECT
private slots:
    // Totals that miss 32: 15 pairs plus one single card make 31, and 16 pairs plus one make 33. A
    // missing Cartes folder and an empty one both count as 0 cards.
    void count_mustBe32_data()
    {
        QTest::addColumn<int>("pairs");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("withCartes");
        QTest::addColumn<int>("recognised");
        QTest::newRow("no Cartes") << 0 << QStringList() << false << 0;
        QTest::newRow("empty Cartes") << 0 << QStringList() << true << 0;
        QTest::newRow("31") << 15 << QStringList{"Seul-1.png"} << true << 31;
        QTest::newRow("33") << 16 << QStringList{"Zebre-1.png"} << true << 33;
    }
    void count_mustBe32()
    {
        QFETCH(int, pairs);
        QFETCH(QStringList, extra);
        QFETCH(bool, withCartes);
        QFETCH(int, recognised);
        GameFixture fixture(pairs, withCartes);
        for (const QString& name : extra)
            fixture.add(name);
        const auto result = validate(fixture);
        QVERIFY(!result.ok);
        QVERIFY(!result.cancelled);
        QCOMPARE(result.listing.recognisedCount, recognised);
        // The count runs past the limit but the list does not: for 33 files recognisedCount is 33
        // while at most 32 entries are kept.
        QVERIFY(result.listing.recognised.size() <= 32);
        QCOMPARE(result.failureMessage, brindlex::countMessage(recognised));
        // The number itself has to be readable in the message, which the comparison with
        // countMessage alone would not show.
        QVERIFY(result.failureMessage.contains(QString::number(recognised)));
    }

    void valid32_givesSixteenPairsOfPartners()
    {
        GameFixture fixture;
        // A fixed seed makes the shuffled pairing repeat from run to run with the same standard
        // library.
        std::mt19937 engine(7);
        brindlex::ValidationCallbacks callbacks;
        int lastPercent = -1;
        callbacks.listing.progress = [&](int percent) { lastPercent = percent; };
        const auto result = brindlex::validateCardGameFolder(
            fixture.game(), false, callbacks,
            [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); });
        QVERIFY(result.ok);
        QCOMPARE(lastPercent, 100);
        QCOMPARE(result.listing.itemCount, 32);
        QCOMPARE(result.pairList.size(), std::size_t(32));
        QSet<QString> seen;
        // Partners sit next to each other in pairList, at m and m + 1, so the loop goes in twos:
        // entries 0 and 1 are the first pair, 30 and 31 the last.
        for (std::size_t m = 0; m < 32; m += 2) {
            QCOMPARE(result.pairList[m].pairName, result.pairList[m + 1].pairName);
            QVERIFY(common::suffixesFormPair(result.pairList[m].suffix, result.pairList[m + 1].suffix));
            seen.insert(result.pairList[m].name);
            seen.insert(result.pairList[m + 1].name);
        }
        // 32 different names among 32 entries mean that no card was used twice and none was left
        // out.
        QCOMPARE(seen.size(), 32);
        // No Dos or Fond file was written, so both paths stay empty, which stands for the built-in
        // picture. The -1 further down is the value detectPairNotes gives when there is no notes
        // folder.
        QVERIFY(result.dos.path.isEmpty());
        QVERIFY(result.fond.path.isEmpty());
        QCOMPARE(result.TaillTextPaire, qint16(-1));
    }

    // Each row adds one bad item to a folder that is otherwise complete. Chat1.doc is wrong in
    // both ways and must be reported for its type, which fixes the order of the two checks. A
    // folder counts as a wrong type even when its name would suit a card, as with Dossier-1.png.
    void unusableItem_typeCheckComesBeforeNameCheck_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("problem");
        QTest::newRow("no extension") << "Chat-1" << int(ItemProblem::Type);
        QTest::newRow("trailing dot") << "Chat-1." << int(ItemProblem::Type);
        QTest::newRow("doc") << "Chat-1.doc" << int(ItemProblem::Type);
        QTest::newRow("bad name and bad type") << "Chat1.doc" << int(ItemProblem::Type);
        QTest::newRow("sub-folder") << "Sous-dossier" << int(ItemProblem::Type);
        QTest::newRow("sub-folder with a card name") << "Dossier-1.png" << int(ItemProblem::Type);
        QTest::newRow("no dash") << "Chat1.png" << int(ItemProblem::Name);
        QTest::newRow("wrong letter") << "Chat-C.png" << int(ItemProblem::Name);
        QTest::newRow("empty pair name") << "-1.png" << int(ItemProblem::Name);
    }
    void unusableItem_typeCheckComesBeforeNameCheck()
    {
        QFETCH(QString, item);
        QFETCH(int, problem);
        GameFixture fixture;
        // The start of the name decides whether a folder or a file is made, so a new row for a
        // folder has to begin with Sous or Dossier.
        if (item.startsWith(QStringLiteral("Sous")) || item.startsWith(QStringLiteral("Dossier")))
            QVERIFY(QDir(fixture.cartes()).mkdir(item));
        else
            fixture.add(item);
        QStringList asked;
        const auto result = validate(fixture, [&](const QString& message) {
            asked << message;
            return 1;
        });
        QVERIFY(result.ok); // the first button passes the item over
        QCOMPARE(result.listing.issues.size(), std::size_t(1));
        QCOMPARE(int(result.listing.issues[0].problem), problem);
        QCOMPARE(result.listing.issues[0].itemName, item);
        const QString text = problem == int(ItemProblem::Type) ? Localisation::Txt_ErreurTypeCarte()
                                                               : Localisation::Txt_ErreurNomCarte();
        // Exactly one question is asked, made of the item name, a line break and the text for its
        // problem.
        QCOMPARE(asked, QStringList{item + u'\n' + text});
        // The bad item is left out of this count, so the 16 good pairs still make 32.
        QCOMPARE(result.listing.recognisedCount, 32);
    }

    // Items are listed in name order. 0notes.doc sorts before Paire00-1.png, so the cancel comes
    // before the cards are in; zz-notes.doc sorts after Paire15-2.png, when all 32 have been
    // recognised.
    void cancel_endsListing_failsOnlyBelow32_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("ok");
        QTest::newRow("before the cards") << "0notes.doc" << false;
        QTest::newRow("after the 32 cards") << "zz-notes.doc" << true;
    }
    void cancel_endsListing_failsOnlyBelow32()
    {
        QFETCH(QString, item);
        QFETCH(bool, ok);
        GameFixture fixture;
        fixture.add(item);
        // This second bad item would raise a second question if the listing went on after the
        // cancel.
        fixture.add(QStringLiteral("zzz-autre.doc"));
        int questions = 0;
        const auto result = validate(fixture, [&](const QString&) {
            ++questions;
            return 2;
        });
        QCOMPARE(questions, 1); // no further question once cancelled
        QVERIFY(result.listing.cancelled);
        // listing.cancelled says that the listing was cut short and is true in both rows.
        // result.cancelled is true just when that left too few cards, so with 32 already found the
        // load succeeds and does not count as cancelled.
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.cancelled, !ok);
        QVERIFY(result.failureMessage.isEmpty()); // no count message after a cancel
    }

    // The flag is the other way to cancel, set from outside and not by a button. Raised before the
    // start, it ends the listing before a single card is recognised.
    void cancelFlag_stopsTheListing()
    {
        GameFixture fixture;
        std::atomic_bool cancel{true};
        const auto before = validate(fixture, {}, &cancel);
        QVERIFY(!before.ok);
        QVERIFY(before.cancelled);
        QCOMPARE(before.listing.recognisedCount, 0);
        QVERIFY(before.failureMessage.isEmpty());

        // Raised once every card file has been recognised: the load goes on.
        fixture.add(QStringLiteral("zz.doc"));
        cancel = false;
        // zz.doc sorts after the cards, so its question comes when all 32 are known. The answer is
        // 1, which passes the item over, so the cancel that follows can come from the flag alone.
        const auto after = validate(fixture, [&](const QString&) {
            cancel = true;
            return 1;
        }, &cancel);
        QVERIFY(after.listing.cancelled);
        QVERIFY(after.ok);
    }

    // Hidden files and Thumbs.db raise no question. Without its leading dot .Cache-1.png would be
    // a valid card name, so it shows that the hidden check wins over the name check.
    void hiddenItems_arePassedOverSilently()
    {
        GameFixture fixture;
        fixture.add(QStringLiteral(".DS_Store"));
        fixture.add(QStringLiteral(".Cache-1.png"));
        fixture.add(QStringLiteral("Thumbs.db"));
        // Needs a file system that tells upper from lower case. There it is a second file beside
        // Thumbs.db, giving 32 + 4 = 36 items; otherwise both names would be one file and the
        // total 35.
        fixture.add(QStringLiteral("thumbs.DB"));
        int questions = 0;
        const auto result = validate(fixture, [&](const QString&) { return ++questions, 1; });
        QVERIFY(result.ok);
        QCOMPARE(questions, 0);
        QCOMPARE(result.listing.itemCount, 36); // counted as items, not as card files
        QCOMPARE(result.listing.recognisedCount, 32);
    }

    // A link takes its kind from the file it points to, but its name, pair name and suffix from
    // itself. The 15 pairs give 30 cards, and the links Chat-1 and Chat-2 complete the 32.
    void links_kindFromTargetNameFromLink()
    {
        GameFixture fixture(15);
        testsupport::writeFile(fixture.dir.filePath(QStringLiteral("son.wav")), "x");
        testsupport::writeFile(fixture.dir.filePath(QStringLiteral("photo.jpg")), "x");
        // The link extensions disagree with their targets: .png leads to a sound and .txt to a
        // picture. A kind taken from the link's own extension would therefore be caught.
        // QFile::link takes the target first and the link name second.
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("son.wav")), fixture.cartes() + "/Chat-2.png"));
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("photo.jpg")), fixture.cartes() + "/Chat-1.txt"));
        const auto result = validate(fixture);
        QVERIFY2(result.ok, qPrintable(result.failureMessage));
        const auto it = std::find_if(result.pairList.begin(), result.pairList.end(),
                                     [](const CardFile& c) { return c.name == QStringLiteral("Chat-2.png"); });
        QVERIFY(it != result.pairList.end());
        QCOMPARE(int(it->kind), int(common::CardKind::Sound));
        QCOMPARE(it->pairName, QStringLiteral("Chat"));
        QCOMPARE(it->suffix, QChar(u'2'));
        const auto text = std::find_if(result.pairList.begin(), result.pairList.end(),
                                       [](const CardFile& c) { return c.name == QStringLiteral("Chat-1.txt"); });
        QCOMPARE(int(text->kind), int(common::CardKind::Picture));
    }

    // Perdu-1.png points at a file that does not exist. Relais-1.png points at lien.png, itself a
    // link to the real vrai.png, so it is refused although a picture lies at the end of the chain.
    // Both get the alias text, not the type or name text.
    void links_danglingOrToALinkAreUnusable()
    {
        GameFixture fixture;
        testsupport::writeFile(fixture.dir.filePath(QStringLiteral("vrai.png")), "x");
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("vrai.png")), fixture.dir.filePath("lien.png")));
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("absent.png")), fixture.cartes() + "/Perdu-1.png"));
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("lien.png")), fixture.cartes() + "/Relais-1.png"));
        QStringList asked;
        const auto result = validate(fixture, [&](const QString& message) { return asked << message, 1; });
        // Both links were passed over with answer 1 and the 32 ordinary files remain, so the load
        // succeeds.
        QVERIFY(result.ok);
        QCOMPARE(asked, (QStringList{"Perdu-1.png\n" + Localisation::Txt_ErreurAlias(),
                                     "Relais-1.png\n" + Localisation::Txt_ErreurAlias()}));
    }

    // The Cartes entry here is a link to the Cartes folder of a second fixture. The first fixture
    // is made without its own, which leaves the name free for the link, and the second has to stay
    // alive until the validation is over.
    void cartesLink_isFollowed()
    {
        GameFixture fixture(0, false);
        GameFixture other;
        QVERIFY(QFile::link(other.cartes(), fixture.cartes()));
        QVERIFY(validate(fixture).ok);
    }

    // The number after the colon picks the file to make: 0 writes a text stub, 100 a picture of
    // 100 x 142, the size that gives no warning, and another width w a picture of w x (w + 40), so
    // 120 gives 120 x 160.
    void folderPicture_priorityAndSizeWarning_data()
    {
        QTest::addColumn<QStringList>("files");   // name:width
        QTest::addColumn<QString>("used");        // "" for the built-in picture
        QTest::addColumn<bool>("warning");
        QTest::newRow("none") << QStringList() << "" << false;
        // Dos.png is written first here, so the choice of Dos.jpg comes from a fixed preference
        // and not from the order of creation.
        QTest::newRow("jpg before png") << QStringList{"Dos.png:100", "Dos.jpg:100"} << "Dos.jpg" << false;
        QTest::newRow("pict passed over") << QStringList{"Dos.pct:0", "Dos.png:100"} << "Dos.png" << false;
        QTest::newRow("plain Dos last") << QStringList{"Dos:100", "Dos.bmp:100"} << "Dos.bmp" << false;
        QTest::newRow("plain Dos alone") << QStringList{"Dos:100"} << "Dos" << false;
        QTest::newRow("too big") << QStringList{"Dos.png:120"} << "Dos.png" << true;
        QTest::newRow("too small") << QStringList{"Dos.png:80"} << "Dos.png" << true;
    }
    void folderPicture_priorityAndSizeWarning()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, used);
        QFETCH(bool, warning);
        GameFixture fixture;
        for (const QString& entry : files) {
            const QString name = entry.section(u':', 0, 0);
            const int width = entry.section(u':', 1).toInt();
            const QString path = fixture.game() + u'/' + name;
            if (width == 0)
                testsupport::writeFile(path, "PICT");
            else
                writePicture(path, width == 100 ? QSize(100, 142) : QSize(width, width + 40));
        }
        QStringList warnings;
        brindlex::ValidationCallbacks callbacks;
        callbacks.warn = [&](const QString& message) { warnings << message; };
        const auto result = brindlex::validateCardGameFolder(fixture.game(), false, callbacks, firstDraw);
        QVERIFY(result.ok);
        // fileName() of an empty path is empty, so the same comparison covers the built-in
        // picture, for which the image is null as well.
        QCOMPARE(QFileInfo(result.dos.path).fileName(), used);
        QCOMPARE(result.dos.image.isNull(), used.isEmpty());
        // A wrong size brings one warning and nothing worse: the picture is still used and the
        // load still succeeds.
        QCOMPARE(warnings, warning ? QStringList{Localisation::Txt_TailleImgCarteDos()} : QStringList());
    }

    // A link without a target counts as an absent picture, not as an unreadable one, so the load
    // goes on. Fond at 832 x 600 has the expected size and brings no warning.
    void folderPicture_danglingCandidateFallsBackToBuiltIn()
    {
        GameFixture fixture;
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("absent.jpg")), fixture.game() + "/Dos.jpg"));
        writePicture(fixture.game() + "/Fond.png", QSize(832, 600));
        const auto result = validate(fixture);
        QVERIFY(result.ok);
        QVERIFY(result.dos.path.isEmpty());
        QCOMPARE(result.fond.image.size(), QSize(832, 600));
        QVERIFY(result.warnings.empty());
    }

    // A picture that exists but cannot be read stops the load, in contrast to a dangling link,
    // which is treated as no picture.
    void folderPicture_unreadableFailsTheLoadBeforeListing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // text, fifo, huge
        QTest::newRow("Fond not a picture") << "Fond.jpg" << "text";
        QTest::newRow("Dos not a picture") << "Dos.png" << "text";
        QTest::newRow("Dos is a FIFO") << "Dos.png" << "fifo";
        QTest::newRow("Fond too large a file") << "Fond.png" << "huge";
    }
    void folderPicture_unreadableFailsTheLoadBeforeListing()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        GameFixture fixture;
        const QString path = fixture.game() + u'/' + name;
        if (kind == QStringLiteral("text")) {
            testsupport::writeFile(path, "not a picture");
        } else if (kind == QStringLiteral("fifo")) {
            // Opening a FIFO for reading normally blocks until a writer appears, and there is none
            // here, so the validation has to turn it down without such a wait.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that must be refused. The file is
            // closed at the end of this block, before the validation runs.
            QVERIFY(file.resize(brindlex::kMaxPictureFileBytes + 1)); // sparse
        }
        const auto result = validate(fixture);
        QVERIFY(!result.ok);
        QVERIFY(result.failureMessage.isEmpty());
        // No item was counted, so the pictures are examined before Cartes is listed. With the
        // message empty, the unreadable flags tell what went wrong.
        QCOMPARE(result.listing.itemCount, 0);
        QVERIFY(result.dos.unreadable || result.fond.unreadable);
    }

    // The argument true asks for a blank background. Fond.jpg holds the same text that fails the
    // load in the test above, so success here shows that the file has no say when the background
    // is blank.
    void blankBackground_skipsFond()
    {
        GameFixture fixture;
        testsupport::writeFile(fixture.game() + "/Fond.jpg", "not a picture");
        const auto result = brindlex::validateCardGameFolder(fixture.game(), true, {}, firstDraw);
        QVERIFY(result.ok);
        QVERIFY(result.fond.path.isEmpty());
    }

    // An absent game folder fails with no message, whereas a missing Cartes folder inside an
    // existing one gives the message for 0 cards.
    void missingFolder_fails()
    {
        QTemporaryDir dir;
        const auto result = brindlex::validateCardGameFolder(dir.filePath("absent"), false, {}, firstDraw);
        QVERIFY(!result.ok);
        QVERIFY(result.failureMessage.isEmpty());
    }

    // A fault message starts with the cards concerned: two names joined by an ellipsis when their
    // suffixes do not go together, one name when a card lacks a single partner. The card drawn
    // first is named first, so swapping Chat-1 and Chat-B in the list swaps them in the text.
    void pairing_reportsTheFirstFault_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        const QString mismatch = Localisation::Txt_CartesFormantPaire();
        const QString alone = Localisation::Txt_CarteDoiventPaire();
        QTest::newRow("1 with B") << QStringList{"Chat-1.png", "Chat-B.png"}
                                  << QString("Chat-1 \u2026 Chat-B\n" + mismatch);
        QTest::newRow("B drawn first") << QStringList{"Chat-B.png", "Chat-1.png"}
                                       << QString("Chat-B \u2026 Chat-1\n" + mismatch);
        QTest::newRow("same suffix") << QStringList{"Chat-1.png", "Chat-1.txt"}
                                     << QString("Chat-1 \u2026 Chat-1\n" + mismatch);
        // Chat-1 is drawn first and finds two cards with suffix 2, which is reported like a
        // missing partner. Lune-1 has no partner either, but the first fault ends the pairing.
        QTest::newRow("two partners") << QStringList{"Chat-1.png", "Chat-2.png", "Chat-2.txt", "Lune-1.png"}
                                      << QString("Chat-1\n" + alone);
        // The same four cards with a 2 in front give another fault: Chat-2.txt has the suffix of
        // the drawn card, and that clash is reported although Chat-1 would fit.
        QTest::newRow("two partners, a 2 drawn first") << QStringList{"Chat-2.png", "Chat-1.png", "Chat-2.txt", "Lune-1.png"}
                                                       << QString("Chat-2 \u2026 Chat-2\n" + mismatch);
        QTest::newRow("no partner") << QStringList{"Chat-1.png", "Lune-1.png"} << QString("Chat-1\n" + alone);
        // Letter case is ignored in the pair name and in the suffix alike.
        QTest::newRow("ordered pair ignoring case") << QStringList{"chat-a.png", "CHAT-B.txt"} << QString();
        // The last dash separates the suffix, so the pair name here is Chat-noir.
        QTest::newRow("dashes in the pair name") << QStringList{"Chat-noir-1.png", "Chat-noir-2.png"} << QString();
        QTest::newRow("different pair names") << QStringList{"Chat-noir-1.png", "Chat-blanc-2.png"}
                                              << QString("Chat-noir-1\n" + alone);
    }
    void pairing_reportsTheFirstFault()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        std::vector<CardFile> cards;
        for (const QString& name : names)
            cards.push_back(card(name));
        const brindlex::Pairing pairing = brindlex::pairCards(cards, firstDraw);
        QCOMPARE(pairing.error, message);
        // pairs is a flat list of cards, so two cards that go together give a size of 2, not 1.
        if (message.isEmpty())
            QCOMPARE(pairing.pairs.size(), cards.size());
    }

    // The result is 0 for the plain folder, the number for a numbered one and -1 for none. Numbers
    // from 9 to 19 are accepted, written without a leading zero: #09 is refused although its value
    // is in range.
    void pairNotes_plainFolderWinsThenSmallestNumber_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("size");
        QTest::newRow("none") << QStringList() << -1;
        QTest::newRow("plain and numbered") << QStringList{"NotesCartes", "NotesCartes#12"} << 0;
        QTest::newRow("smallest number") << QStringList{"NotesCartes#12", "NotesCartes#10"} << 10;
        QTest::newRow("leading zero") << QStringList{"NotesCartes#09"} << -1;
        QTest::newRow("below range") << QStringList{"NotesCartes#8"} << -1;
        QTest::newRow("above range") << QStringList{"NotesCartes#20"} << -1;
        // As text, 19 would sort before 9, so the expected 9 shows that the numbers are compared
        // by value.
        QTest::newRow("bounds") << QStringList{"NotesCartes#19", "NotesCartes#9"} << 9;
    }
    void pairNotes_plainFolderWinsThenSmallestNumber()
    {
        QFETCH(QStringList, folders);
        QFETCH(int, size);
        GameFixture fixture(0);
        // The notes folders lie in the game folder beside Cartes, not inside it.
        for (const QString& folder : folders)
            QVERIFY(QDir(fixture.game()).mkdir(folder));
        QCOMPARE(int(brindlex::detectPairNotes(fixture.game())), size);
    }

    void listingProgress_reportsAtMultiplesOfTheStep()
    {
        GameFixture fixture;
        QList<int> percents;
        brindlex::ListingCallbacks callbacks;
        callbacks.progress = [&](int percent) { percents << percent; };
        brindlex::listCards(fixture.game(), callbacks);
        // 32 items: step 4, every item is 3.125 %; reported when the rounded percentage is a multiple of 4.
        QList<int> expected;
        // Item 5 stands at 15.625 %, which rounds to 16 and is reported; item 4 stands at 12.5 %,
        // which rounds to 13 and is not.
        for (int i = 1; i <= 32; ++i) {
            const int p = qRound(i * 100.0 / 32);
            if (p % 4 == 0)
                expected << p;
        }
        // Item 32 has already put 100 in the list, so the expected reports end with 100 twice: one
        // for the item and one that closes the listing.
        expected << 100;
        QCOMPARE(percents, expected);
    }
};

// A core application is enough, since QImage needs no window system. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCardGameFolder)
#include "tst_cardgamefolder.moc"
