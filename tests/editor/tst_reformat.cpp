// Rewriting every text card of a card game with one format: which files are
// rewritten and into what, the walk over a "Cartes" folder that holds every
// kind of item, folders that cannot change, and the File-menu command on the
// application object with its question, keys, checks and reload.

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/TextReformat.h"

#include "CardGameFormat.h"
#include "FakeWindowHost.h"
#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "ReadFile.h"
#include "TextCardAutoSize.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace bdxcreator;

namespace {

// Settings that the expected headers are built from. The command tests also copy them into the
// shown card, so both sides must keep coming from here.
const common::TextCardHeader kShown{20, true, true, QColor(255, 0, 0)};

// The header line as a card file holds it, ended by a lone CR. The formatter that the program
// shares makes the line, so these tests check where a header goes rather than how it is spelled.
QByteArray header()
{
    return common::textCardHeaderLine(kShown).toUtf8() + "\r";
}

// Permissions do not stop root: when the tests run as root, the reader and the
// folder check look at the permission bits themselves.
bool runningAsRoot()
{
    return geteuid() == 0;
}

// For an ordinary user the default functions are kept, and the system itself refuses the access.
// For root two of them are replaced by versions that look at the owner bits, so the same rows give
// the same results under both.
ReformatIo permissionBitsIo()
{
    ReformatIo io;
    if (!runningAsRoot())
        return io;
    // An empty result stands for a card that cannot be read, which the walk must leave alone.
    // Otherwise the usual reader runs with the usual size limit, so links, pipes and oversized
    // files meet the same checks as without this replacement.
    io.read = [](const QString& path) -> std::optional<QByteArray> {
        if (!(QFile::permissions(path) & QFileDevice::ReadOwner))
            return std::nullopt;
        return common::readRegularFile(path, common::kMaxTextCardBytes);
    };
    // Replacing a file by renaming needs write permission on its folder, not on the file, so the
    // folder's bit is the one tested.
    io.canReplaceIn = [](const QString& folder) { return bool(QFile::permissions(folder) & QFileDevice::WriteOwner); };
    return io;
}

// The starting format of the direct calls: one header for all cards, with no automatic size and no
// splitting into words asked for. cardText changes single fields of its own copy.
ReformatFormat sharedHeader()
{
    ReformatFormat format;
    format.headerFromSettings = true;
    format.header = kShown;
    format.keys.title = true;
    return format;
}

// The current game must be called "Zoo", because cards() builds its path with that name.
class FakeWindow final : public FakeWindowHost
{
public:
    FakeWindow() { game = QStringLiteral("Zoo"); }
};

} // namespace

class TestReformat : public QObject
{
    Q_OBJECT

    FakeWindow m_window;
    // Made anew for each test and each data row. Replacing the pointer deletes the folder of the
    // previous run, which works only if its permissions have been given back.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString root() const { return m_dir->filePath("Jeux"); }
    QString cards() const { return root() + "/Zoo/Cartes"; }
    QString card(const QString& name) const { return cards() + "/" + name; }

private slots:
    // Runs before each data row too, so nothing a row changes on the shared application object
    // reaches the next one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(cards()));
        // Assigning a fresh value clears the recorded calls and flags while the object keeps its
        // address, the one handed to the application below.
        m_window = FakeWindow();
        app()->setWindowHost(&m_window);
        app()->DossJeux = QFileInfo(root());
        app()->shownTextCard = nullptr;
        // The flag comes first, since enabling the items reads it: the "item disabled" row clears
        // it and calls the same function.
        Fncts::DrapMenu = true;
        app()->Event_EnableMenuItems();
        // Both reload hooks write into the list that also records the window's calls, so one
        // comparison checks the order of the unsaved-cards check and the reload.
        app()->gameFolderHooks.setNomJeuCour = [this](const QString& name) {
            m_window.calls << "NomJeuCour " + name;
        };
        app()->gameFolderHooks.FairePopJeux = [this](bool usable) {
            m_window.calls << QStringLiteral("FairePopJeux %1").arg(usable);
        };
    }

    // Also runs after a failed check, when the folder may still be read-only and could not be
    // emptied. The host pointer and the hooks refer to this test object, which is destroyed before
    // the application in main, so they are taken back here.
    void cleanup()
    {
        QFile::setPermissions(cards(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app()->setWindowHost(nullptr);
        app()->gameFolderHooks = {};
        app()->shownTextCard = nullptr;
    }

    // The names taken for text cards agree with the card-game reader.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("suffix");
        // An empty stem in the rows below means that the name is not a text card. Of the suffixes,
        // the rows accept 1, A and B, in either letter case, and keep the case as written.
        QTest::newRow("card") << "x-1.txt" << "x" << "-1";
        QTest::newRow("ordered, letter case kept") << "x-a.Txt" << "x" << "-a";
        QTest::newRow("extension upper case") << "X-1.TXT" << "X" << "-1";
        // The suffix starts at the last dash: "a-b-B" splits into "a-b" and "-B".
        QTest::newRow("dash in the stem") << "a-b-B.txt" << "a-b" << "-B";
        QTest::newRow("suffix 3") << "x-3.txt" << "" << "";
        QTest::newRow("no dash") << "x_1.txt" << "" << "";
        QTest::newRow("not a text") << "x-1.rtf" << "" << "";
        QTest::newRow("hidden") << ".x-1.txt" << "" << "";
        QTest::newRow("no stem") << "-1.txt" << "" << "";
        QTest::newRow("no extension") << "x-1" << "" << "";
        QTest::newRow("Thumbs.db") << "Thumbs.db" << "" << "";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QFETCH(QString, suffix);
        const std::optional<ReformatName> parts = reformatName(name);
        // An accepted name has a stem, so an empty expected stem can stand for no result at all.
        QCOMPARE(parts.has_value(), !stem.isEmpty());
        if (parts) {
            QCOMPARE(parts->stem, stem);
            QCOMPARE(parts->suffix, suffix);
        }
    }

    // The old header goes, the text stays with CR line ends.
    void textWithoutHeader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("oneWordPerLine");
        QTest::addColumn<QString>("text");
        QTest::newRow("header removed") << QByteArray("#ch20\rLe chat\rgris\r") << false << "Le chat\rgris\r";
        QTest::newRow("no header kept whole") << QByteArray("Le chat\r\ngris\n") << false << "Le chat\rgris\r";
        // The header may run to the end of the file, and the text is then empty rather than the
        // header itself.
        QTest::newRow("only a header, no line end") << QByteArray("#\xC2\xA7n") << false << "";
        // The mark has to go before the first character is tested, or the "#" behind it would not
        // be seen as a header.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF#ch\rabc") << false << "abc";
        // A line holding only "#" is an empty header that shields a text beginning with "#". Only
        // that first line goes; the second stays as text.
        QTest::newRow("protected #") << QByteArray("#\r#abc\r") << false << "#abc\r";
        // The header is cut before the words are split, so "a" and "b" do not turn up as words.
        // Runs of spaces give no empty lines, and no line end is added after "trois".
        QTest::newRow("one word per line after the header")
            << QByteArray("#  a b\r  un  deux \rtrois") << true << "un\rdeux\rtrois";
    }
    void textWithoutHeader()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, oneWordPerLine);
        QFETCH(QString, text);
        // The qualified name is needed: inside the class the slot of the same name hides the
        // function.
        QCOMPARE(bdxcreator::textWithoutHeader(content, oneWordPerLine), text);
    }

    // Each card takes the shared header, none, or its own size; a text that
    // begins with "#" keeps its protecting line; a second run changes nothing.
    void cardText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("withHeader");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QString>("expected");
        const QString h = QString::fromUtf8(header());
        QTest::newRow("shared header") << QByteArray("#\rLe chat") << true << false << h + "Le chat";
        QTest::newRow("headers removed") << QByteArray("#ch\rLe chat") << false << false << "Le chat";
        // Without its shield line the result would be "#abc", and the next reading would take the
        // text for a header and drop it.
        QTest::newRow("# text, no header") << QByteArray("#\r#abc\r") << false << false << "#\r#abc\r";
        // A real header already fills the first line, so the extra "#" line is not kept.
        QTest::newRow("# text, header") << QByteArray("#\r#abc\r") << true << false << h + "#abc\r";
        common::TextCardHeader sized = kShown;
        // The size is measured on the text without its old header, and it replaces the 20 of the
        // shared settings.
        sized.size = common::autoTextSize(QStringLiteral("Le chat"), false, true, false);
        QTest::newRow("automatic size")
            << QByteArray("#ch\rLe chat") << true << true << common::textCardHeaderLine(sized) + "\rLe chat";
    }
    void cardText()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, withHeader);
        QFETCH(bool, autoSize);
        QFETCH(QString, expected);
        ReformatFormat format = sharedHeader();
        format.headerFromSettings = withHeader;
        format.keys.autoSize = autoSize;
        const QString once = reformattedCardText(content, format);
        QCOMPARE(once, expected);
        // Feeds the result back in. A header that was added twice, or a shield line that was lost,
        // would show here.
        QCOMPARE(reformattedCardText(once.toUtf8(), format), once);
    }

    // A "Cartes" folder with every kind of item: only the text cards change;
    // "X-1.TXT" becomes "X-1.txt"; a card that is not UTF-8, which a rewrite
    // would change, stays as it is; nothing is asked or reported.
    void onlyTextCardsChange()
    {
        // A trailing slash makes a folder, here one named like a card. The files made this way
        // hold their own name as content, which the check on u-1.txt relies on at the end.
        QVERIFY(testsupport::makeTree(cards(), {"x-3.txt", "x_1.txt", "x-1.rtf", ".x-1.txt", "Thumbs.db",
                                                "d-1.txt/", "u-1.txt"}));
        QVERIFY(testsupport::writeFile(card("x-2.txt"), "#ch\rLe chat\r\ngris"));
        QVERIFY(testsupport::writeFile(card("X-1.TXT"), "Un\nDeux\n"));
        QVERIFY(testsupport::writeFile(card("y-A.txt"), "#\xC2\xA7n"));
        // One byte over the limit of the reader, so the card is skipped instead of being cut.
        QVERIFY(testsupport::writeFile(card("big-1.txt"), QByteArray(common::kMaxTextCardBytes + 1, 'a')));
        // Here \xE9 and \xE8 are single bytes that do not form valid UTF-8. Decoding and writing
        // them back would replace them, so the whole card is left alone, header included.
        QVERIFY(testsupport::writeFile(card("caf-1.txt"), "#ch\rcaf\xE9 cr\xE8me\r"));
        // The link leads to a real text card. Rewriting through it would put a regular file in the
        // place of the link.
        QVERIFY(QFile::link("x-2.txt", card("l-1.txt")));
        // Opening a pipe that has no writer blocks, so a walk that opened this one like a file
        // would hang the test instead of failing it.
        QCOMPARE(mkfifo(QFile::encodeName(card("f-2.txt")).constData(), 0600), 0);
        // Write permission alone: the card has a valid name but cannot be read, so there is no
        // text to rewrite.
        QVERIFY(QFile::setPermissions(card("u-1.txt"), QFileDevice::WriteOwner));
        // The link, the pipe, the folder and the unreadable card are missing from this list
        // because comparing bytes does not suit them; they have their own checks below.
        const QStringList untouched{"x-3.txt", "x_1.txt", "x-1.rtf", ".x-1.txt", "Thumbs.db", "big-1.txt", "caf-1.txt"};
        QHash<QString, QByteArray> before;
        for (const QString& name : untouched)
            before[name] = testsupport::fileBytes(card(name));
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        reformatTextCards(cards(), sharedHeader(), SaveDialogContext{"Zoo", nullptr}, permissionBitsIo());

        // The full listing also shows that no temporary file is left and that "X-1.TXT" is gone,
        // not kept beside "X-1.txt". Capitals sort before small letters.
        QCOMPARE(testsupport::treeOf(cards()),
                 (QStringList{".x-1.txt", "Thumbs.db", "X-1.txt", "big-1.txt", "caf-1.txt", "d-1.txt/", "f-2.txt",
                              "l-1.txt", "u-1.txt", "x-1.rtf", "x-2.txt", "x-3.txt", "x_1.txt", "y-A.txt"}));
        // The CR LF pair became one CR, and the last line, which had no line end, received one.
        QCOMPARE(testsupport::fileBytes(card("x-2.txt")), header() + "Le chat\rgris\r");
        QCOMPARE(testsupport::fileBytes(card("X-1.txt")), header() + "Un\rDeux\r");
        // A card with a header and no text becomes the new header alone.
        QCOMPARE(testsupport::fileBytes(card("y-A.txt")), header());
        for (const QString& name : untouched)
            QCOMPARE(testsupport::fileBytes(card(name)), before[name]);
        QCOMPARE(QFileInfo(card("l-1.txt")).symLinkTarget(), QFileInfo(card("x-2.txt")).absoluteFilePath());
        QVERIFY(QFileInfo(card("f-2.txt")).isFile() == false);
        // The read permission is given back only so that the test can look at the content; the
        // walk met the file without it.
        QVERIFY(QFile::setPermissions(card("u-1.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(testsupport::fileBytes(card("u-1.txt")), QByteArray("u-1.txt"));
        QVERIFY(dialogs.boxes.empty());
        QVERIFY(dialogs.plainMessages.isEmpty());
        QCOMPARE(beeper.count.load(), 0);
    }

    // Another file of the card's name is still asked about: refused, the old
    // card stays; accepted, it goes once the new card is in place.
    void otherFileOfTheCardIsAskedAbout_data()
    {
        QTest::addColumn<qint16>("answer");
        // 1 is the box's action button and 2 its cancel button.
        QTest::newRow("Remplacer") << qint16(1);
        QTest::newRow("Ne pas remplacer") << qint16(2);
    }
    void otherFileOfTheCardIsAskedAbout()
    {
        QFETCH(qint16, answer);
        QVERIFY(testsupport::writeFile(card("z-1.txt"), "Zèbre"));
        QVERIFY(testsupport::writeFile(card("z-1.png"), "png"));
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = {answer};

        reformatTextCards(cards(), sharedHeader(), SaveDialogContext{"Zoo", nullptr});

        // One box for two files: replacing z-1.txt by its own new version is not asked about, only
        // the picture with the same name is.
        QCOMPARE(int(dialogs.boxes.size()), 1);
        QVERIFY(dialogs.boxes[0].request.message.contains("z-1.png"));
        if (answer == 1) {
            QCOMPARE(testsupport::treeOf(cards()), QStringList{"z-1.txt"});
            QCOMPARE(testsupport::fileBytes(card("z-1.txt")), header() + "Zèbre\r");
        } else {
            QCOMPARE(testsupport::treeOf(cards()), (QStringList{"z-1.png", "z-1.txt"}));
            // Refusing gives up the whole rewrite of this card, so it has not received the header
            // either.
            QCOMPARE(testsupport::fileBytes(card("z-1.txt")), QByteArray("Zèbre"));
        }
    }

    // A folder whose files cannot be replaced, a swap that fails, a write that
    // fails: every file stays whole and no temporary is left. Only a write
    // that fails is reported, by the writer, card by card.
    void folderThatCannotChangeKeepsEveryFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("reports");
        // The folder is tested before anything is written, so this row reports nothing, and
        // neither does a failed swap. A failed write is reported once for each of the two cards.
        QTest::newRow("read-only folder") << "folder" << 0;
        QTest::newRow("swap fails") << "rename" << 0;
        QTest::newRow("write fails") << "write" << 2;
    }
    void folderThatCannotChangeKeepsEveryFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, reports);
        QVERIFY(testsupport::writeFile(card("a-1.txt"), "#ch\rUn"));
        QVERIFY(testsupport::writeFile(card("a-2.txt"), "Deux"));
        const QStringList tree = testsupport::treeOf(cards());
        // Under root the read-only row depends on the replaced folder check, since the system
        // would let the files be changed.
        ReformatIo io = permissionBitsIo();
        if (failure == "folder")
            QVERIFY(QFile::setPermissions(cards(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else if (failure == "rename")
            io.ops.renameOver = [](const QString&, const QString&) { return false; };
        else
            io.ops.writeNew = [](const QString&, const QByteArray&) { return false; };
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;

        reformatTextCards(cards(), sharedHeader(), SaveDialogContext{"Zoo", nullptr}, io);

        QVERIFY(QFile::setPermissions(cards(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Same names as before the call: nothing lost and nothing added.
        QCOMPARE(testsupport::treeOf(cards()), tree);
        QCOMPARE(testsupport::fileBytes(card("a-1.txt")), QByteArray("#ch\rUn"));
        QCOMPARE(testsupport::fileBytes(card("a-2.txt")), QByteArray("Deux"));
        QCOMPARE(int(dialogs.plainMessages.size()), reports);
        // Each report comes with three beeps, so the two failed writes give six.
        QCOMPARE(beeper.count.load(), 3 * reports);
    }

    // The command: the shown card and the keys held at its question choose
    // each card's header; the card game is read afresh after.
    void commandFormatsEveryCard_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("textCard");
        QTest::addColumn<bool>("pairRow");
        QTest::addColumn<qint16>("size");
        QTest::addColumn<QByteArray>("expected");
        // One text in its two expected forms. Without the OS key the double space stays; with it
        // each word has its own line and the spaces go.
        const QByteArray plain = "Le  chat gris\r";
        const QByteArray words = "Le\rchat\rgris\r";
        // Expected file for a pair row: the shown card's settings with the size of the row, then
        // the text.
        const auto sized = [](qint16 size, const QByteArray& text) {
            common::TextCardHeader h = kShown;
            h.size = size;
            return common::textCardHeaderLine(h).toUtf8() + "\r" + text;
        };
        // Automatic sizes are measured on the text with its final CR, as it will be written.
        const QString body = QStringLiteral("Le  chat gris\r");
        QTest::newRow("no text card") << 0 << false << false << qint16(20) << plain;
        QTest::newRow("no text card, OS key") << int(Qt::MetaModifier) << false << false << qint16(20) << words;
        QTest::newRow("no text card, Shift") << int(Qt::ShiftModifier) << false << false << qint16(20) << plain;
        // A text card on the notice row gives no header, so Ctrl has no size to change. The OS key
        // still splits the words, as the next row shows.
        QTest::newRow("notice row, Ctrl") << int(Qt::ControlModifier) << true << false << qint16(20) << plain;
        QTest::newRow("notice row, OS key") << int(Qt::MetaModifier) << true << false << qint16(20) << words;
        QTest::newRow("pair row") << 0 << true << true << qint16(20) << sized(20, plain);
        // A size of 0 is passed on as it is; it does not mean that the header is left out.
        QTest::newRow("pair row, size 0") << 0 << true << true << qint16(0) << sized(0, plain);
        QTest::newRow("pair row, OS key") << int(Qt::MetaModifier) << true << true << qint16(20) << sized(20, words);
        QTest::newRow("pair row, Shift")
            << int(Qt::ShiftModifier) << true << true << qint16(20)
            << sized(common::autoTextSize(body, false, true, false), plain);
        // Shift wins over the other keys: the size is the one of Shift alone, and the words are
        // not split although the OS key is down.
        QTest::newRow("Shift with Ctrl, Alt and the OS key")
            << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) << true << true
            << qint16(20) << sized(common::autoTextSize(body, false, true, false), plain);
        // Ctrl sets the first flag of the size calculation and Alt, in the row below, the last
        // one.
        QTest::newRow("pair row, Ctrl") << int(Qt::ControlModifier) << true << true << qint16(20)
                                        << sized(common::autoTextSize(body, true, true, false), plain);
        QTest::newRow("pair row, Alt") << int(Qt::AltModifier) << true << true << qint16(20)
                                       << sized(common::autoTextSize(body, false, true, true), plain);
    }
    void commandFormatsEveryCard()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, textCard);
        QFETCH(bool, pairRow);
        QFETCH(qint16, size);
        QFETCH(QByteArray, expected);
        // One card has an old header and no final line end, the other no header and a CR LF. Both
        // must end up with the same bytes.
        QVERIFY(testsupport::writeFile(card("a-1.txt"), "#§n\rLe  chat gris"));
        QVERIFY(testsupport::writeFile(card("a-2.txt"), "Le  chat gris\r\n"));
        // Without a text card the hook stays null, as init left it, and the command has to accept
        // that.
        if (textCard)
            app()->shownTextCard = [pairRow, size] {
                App::ShownTextCard shown;
                shown.shown = true;
                shown.pairRow = pairRow;
                shown.size = size;
                shown.centred = kShown.centred;
                shown.title = kShown.titleLine;
                shown.colour = kShown.colour;
                return shown;
            };
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeKeys keys;
        // Set before the command runs, because the keys are read while its question is open.
        keys.setModifiers(Qt::KeyboardModifiers(modifiers));
        dialogs.answers = {1};

        QVERIFY(app()->_FichierReFormatCtext_Action());

        QCOMPARE(int(dialogs.boxes.size()), 1);
        const platform::MessageBoxRequest& question = dialogs.boxes[0].request;
        QVERIFY(question.message.contains("Super"));
        QCOMPARE(question.actionCaption, bdxcreator::Localisation::Btn_ReFormat());
        QCOMPARE(question.cancelCaption, bdxcreator::Localisation::Btn_Annuler());
        // An empty caption means that the box has no third button.
        QVERIFY(question.alternateCaption.isEmpty());
        QCOMPARE(testsupport::fileBytes(card("a-1.txt")), expected);
        QCOMPARE(testsupport::fileBytes(card("a-2.txt")), expected);
        // The unsaved-cards check comes first and the reload last. The game name is handed over
        // with a backslash in front, and "1" says that the game folder is usable.
        QCOMPARE(m_window.calls, (QStringList{"VrifCartesSauvees", "NomJeuCour \\Zoo", "FairePopJeux 1"}));
    }

    // The shown card's colour goes into every card only while it is on: the
    // last colour used, switched off, writes no colour code.
    void commandWritesTheColourOnlyWhenOn_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("colour on") << true << QByteArray("#ch20&cAA0000\rLe chat\r");
        QTest::newRow("colour switched off") << false << QByteArray("#ch20\rLe chat\r");
    }
    void commandWritesTheColourOnlyWhenOn()
    {
        QFETCH(bool, on);
        QFETCH(QByteArray, expected);
        QVERIFY(testsupport::writeFile(card("a-1.txt"), "Le chat\r"));
        // This card has a colour of its own. It must go in both rows, even when no new colour
        // replaces it.
        QVERIFY(testsupport::writeFile(card("a-2.txt"), "#&c0000FF\rLe chat\r"));
        app()->shownTextCard = [on] {
            App::ShownTextCard shown;
            shown.shown = true;
            shown.pairRow = true;
            shown.size = 20;
            shown.centred = true;
            // On and off differ only in the alpha value. The red stays in the object when switched
            // off, so the code has to look at the alpha and not just at the colour.
            shown.colour = QColor(0xAA, 0, 0, on ? 255 : 0);
            return shown;
        };
        testsupport::ScriptedDialogs dialogs;
        testsupport::FakeKeys keys;
        keys.setModifiers(Qt::NoModifier);
        dialogs.answers = {1};

        QVERIFY(app()->_FichierReFormatCtext_Action());

        QCOMPARE(testsupport::fileBytes(card("a-1.txt")), expected);
        QCOMPARE(testsupport::fileBytes(card("a-2.txt")), expected);
    }

    // Nothing is written and nothing reloaded: the item disabled, back to
    // unsaved cards, the question refused or closed, or the folders missing
    // (these with one beep and the error box).
    void nothingDone_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("beeps");
        // From "back to the cards" on, the rows expect the unsaved-cards check to be the single
        // call. The disabled item does not get even that far.
        const QStringList asked{"VrifCartesSauvees"};
        QTest::newRow("item disabled") << "disabled" << QStringList{} << 0 << 0;
        QTest::newRow("back to the cards") << "back" << asked << 0 << 0;
        QTest::newRow("Annuler") << "cancel" << asked << 1 << 0;
        QTest::newRow("box closed") << "closed" << asked << 1 << 0;
        // Two boxes: the folders are looked at after the question has been accepted, and the error
        // box follows with its beep.
        QTest::newRow("no current game") << "no game" << asked << 2 << 1;
        QTest::newRow("game folder missing") << "missing game" << asked << 2 << 1;
        QTest::newRow("Cartes missing") << "no Cartes" << asked << 2 << 1;
        QTest::newRow("Cartes a link") << "Cartes link" << asked << 2 << 1;
        QTest::newRow("games root missing") << "no root" << asked << 2 << 1;
    }
    void nothingDone()
    {
        QFETCH(QString, case_);
        QFETCH(QStringList, calls);
        QFETCH(int, boxes);
        QFETCH(int, beeps);
        QVERIFY(testsupport::writeFile(card("a-1.txt"), "#ch\rUn"));
        // A shown pair card with another size, so that a run that went on by mistake would change
        // the header and be caught by the last check.
        app()->shownTextCard = [] {
            App::ShownTextCard shown;
            shown.shown = shown.pairRow = true;
            shown.size = 30;
            return shown;
        };
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        // 0 is the answer of a box closed without a button, and it must count as a refusal.
        dialogs.answers = {case_ == "cancel" ? qint16(2) : case_ == "closed" ? qint16(0) : qint16(1)};
        // The menu items follow the flag only once they are enabled again, so the call below is
        // part of the setup.
        Fncts::DrapMenu = case_ != "disabled";
        app()->Event_EnableMenuItems();
        m_window.backToCards = case_ == "back";
        if (case_ == "no game")
            m_window.game.clear();
        else if (case_ == "missing game")
            m_window.game = "Lion";
        else if (case_ == "no root")
            app()->DossJeux = QFileInfo(m_dir->filePath("Ailleurs"));
        // The folder moves out of the game. In the link case a link to it takes its place, and
        // following that link would rewrite files outside the games folder.
        if (case_ == "no Cartes" || case_ == "Cartes link") {
            QVERIFY(QDir().rename(cards(), m_dir->filePath("Autre")));
            if (case_ == "Cartes link")
                QVERIFY(QFile::link(m_dir->filePath("Autre"), cards()));
        }

        // True even when nothing was done: the result does not tell whether cards were rewritten.
        QVERIFY(app()->_FichierReFormatCtext_Action());
        Fncts::DrapMenu = true;

        QCOMPARE(m_window.calls, calls);
        QCOMPARE(int(dialogs.boxes.size()), boxes);
        QCOMPARE(beeper.count.load(), beeps);
        // The rows with a beep are exactly those with missing folders, so their last box must be
        // the error and not the question.
        if (beeps) {
            QCOMPARE(dialogs.boxes.back().request.message, bdxcreator::Localisation::Txt_ErrOpeSurDossJeu());
            QCOMPARE(dialogs.boxes.back().request.icon, qint16(1));
        }
        // The card went along with its renamed folder, so it is looked for there.
        const QString file = case_ == "no Cartes" || case_ == "Cartes link" ? m_dir->filePath("Autre/a-1.txt")
                                                                            : card("a-1.txt");
        QCOMPARE(testsupport::fileBytes(file), QByteArray("#ch\rUn"));
    }

    // An empty "Cartes": nothing to write, the card game is still read afresh.
    void emptyFolderStillReloads()
    {
        testsupport::ScriptedDialogs dialogs;
        dialogs.answers = {1};
        QVERIFY(app()->_FichierReFormatCtext_Action());
        // The same three calls as with cards: the reload does not depend on how many files were
        // written.
        QCOMPARE(m_window.calls, (QStringList{"VrifCartesSauvees", "NomJeuCour \\Zoo", "FairePopJeux 1"}));
        QVERIFY(testsupport::treeOf(cards()).isEmpty());
    }
};

// Written out instead of using a Qt Test macro, because the tests need the program's own App as
// application object, with its menu handlers added.
int main(int argc, char** argv)
{
    // Must come before App is built, since Qt picks its platform plugin then. A value already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App application(argc, argv);
    application._ApplicationAddMenuHandlers();
    // Built after the application and so destroyed before it; init and cleanup use app()
    // throughout.
    TestReformat test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reformat.moc"
