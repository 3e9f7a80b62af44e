// A text card written by the editor reads back in the game as the editor
// showed it: the same picture, the same settings, the same text.

#include "EditorWindowFixture.h"

#include "app/App.h"
#include "window/CardFileWriter.h"
#include "window/WinMain.h"

#include "board/DealPreparation.h"

#include "CardGameFormat.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "ReadFile.h"
#include "SmallCardGame.h"
#include "TestSupport.h"
#include "TextCardRenderer.h"
#include "ui/Ressources.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using bdxcreator::WinMain;

namespace {

// The editor window, prepareCard and FaireCtext all get this one default. The pictures are
// compared for equality, so the three calls have to keep using the same value.
constexpr int kDefaultSize = 12;

// The game's face of a card picture without frame or mask: the picture over
// the reset face, as the game lays every card out.
QImage gameFace(const QImage& picture)
{
    QImage face(100, 142, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the face is cleared before anything is drawn on
    // it.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setPen(Qt::white);
    // With the one-pixel pen, a rectangle 99 wide and 141 high covers columns 0 to 99 and rows 0
    // to 141: the outermost pixels of the 100 x 142 face.
    painter.drawRect(0, 0, 99, 141);
    // Source and target have the same size, so nothing is scaled. The picture is blended over the
    // outline, which stays visible wherever the picture is transparent.
    painter.drawImage(QRect(0, 0, 100, 142), picture, QRect(0, 0, 100, 142));
    painter.end();
    // Going to straight alpha and back can round the colours of translucent pixels. The image
    // comparison is exact, so the expected face goes through these conversions too and ends in the
    // premultiplied format.
    return face.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The first test fills a bare window, saves one card and reads it back twice, through prepareCard
// and through FaireCtext. The second opens a whole game, renames or swaps a pair and compares the
// saved bytes. m_dialogs lives as long as the test object, so what one row leaves in it is still
// there for the next: a test that counts boxes must clear them first.
class TestTextCardRoundTrip : public QObject
{
    Q_OBJECT
    testsupport::ScriptedDialogs m_dialogs;

private slots:
    void editorCard_readsBackInTheGame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("coloured");
        // Each text meets each mix of settings, 6 x 16 = 96 rows. The text starting with # matters
        // because a header line starts with that character too: here it has to come back as plain
        // text.
        const QList<std::pair<const char*, QString>> texts {
            {"one line", QStringLiteral("Lion")},
            {"title and body", QStringLiteral("Lion\nroi des animaux de la savane africaine")},
            {"CR LF", QStringLiteral("Lion\r\nroi\r\ndes animaux")},
            {"empty", QString()},
            {"leading #", QStringLiteral("#12\nLion")},
            {"no-break spaces", QString::fromUtf8("Le\u00a0Lion\nroi\u00a0! des\u00a0animaux")},
        };
        for (const auto& [name, text] : texts) {
            // The four low bits of the number are the four settings. For example 5 is 1 + 4: size
            // 24 and title on, centring and colour off, so the first text's row is named "one
            // line, size 24, title".
            for (int combination = 0; combination < 16; ++combination) {
                const int size = combination & 1 ? 24 : 0;
                const bool centred = combination & 2;
                const bool title = combination & 4;
                const bool coloured = combination & 8;
                QTest::addRow("%s, size %d%s%s%s", name, size, centred ? ", centred" : "", title ? ", title" : "",
                              coloured ? ", red" : "")
                    << text << size << centred << title << coloured;
            }
        }
    }
    void editorCard_readsBackInTheGame()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, centred);
        QFETCH(bool, title);
        QFETCH(bool, coloured);

        QTemporaryDir root;
        const QString cartes = root.filePath(QStringLiteral("Jeu/Cartes"));
        QVERIFY(QDir().mkpath(cartes));
        WinMain w;
        WinMain::Hooks hooks;
        // The window stands alone here, without the fixture of the second test, so this hook is
        // given an empty function.
        hooks.EnableMenuBoutons = [] {};
        w.setHooks(hooks);
        w.DefTailleTextCartes = kDefaultSize;
        bdxcreator::App* a = bdxcreator::app();
        // The list, the type, the text and the settings are all filled in while initProg is false.
        // It turns true again just before PrepCtext, after which the picture is taken.
        a->initProg = false;
        for (const char* row : {"Copyright jeu", "Fond jeu", "Dos carte", "Lion"})
            w.PopupCartes()->AddRow(QString::fromUtf8(row));
        // Rows count from 0, so 3 is "Lion", the one card pair after the three special rows.
        w.PopupCartes()->setListIndex(3);
        w.TypCart1 = QStringLiteral("CarteTypeTxt");
        w.TxtAreaC1()->setPlainText(text);
        w.EdTailleTextCart1 = qint16(size);
        w.BevButtCentrTxt()->setChecked(centred);
        w.ChBoxPrLgTitr()->setChecked(title);
        // A colour switched off keeps its shade: the card is black all the same.
        w.CoulTextCart1 = QColor(220, 30, 40, coloured ? 255 : 0);
        a->initProg = true;

        w.PrepCtext();
        const QImage shown = w.ImgCarte1;
        QCOMPARE(shown.size(), QSize(100, 142));

        // The text is taken from the window, not from the test's own variable, so whatever the
        // text area does to line ends or no-break spaces is part of the round trip.
        const QString content = w.FaireFtext(w.texteTxtAreaC1(), w.EdTailleTextCart1, centred, title,
                                             w.CoulTextCart1);
        // Folder, pair name and card suffix make up the file name: "Lion", "-1" and the returned
        // ".txt" give the Lion-1.txt read below.
        QCOMPARE(bdxcreator::SauvTxt(content, {cartes, QStringLiteral("Lion"), QStringLiteral("-1")},
                                     QStringLiteral("Text"), {QStringLiteral("Jeu"), nullptr}),
                 QStringLiteral(".txt"));
        const QString path = cartes + QStringLiteral("/Lion-1.txt");

        // The game's own reading and drawing of the file.
        brindlex::DealtCard dealt;
        dealt.card.name = QStringLiteral("Lion-1.txt");
        dealt.card.path = path;
        dealt.card.kind = common::CardKind::Text;
        brindlex::CardPictures pictures;
        pictures.blanche = common::imageOf(common::CarteBlanche());
        const brindlex::PreparedCard prepared = brindlex::prepareCard(dealt, pictures, kDefaultSize);
        QVERIFY(!prepared.failed);
        QCOMPARE(prepared.face, gameFace(shown));

        // The settings and the text as the game's renderer reads them.
        const std::optional<QByteArray> bytes = common::readRegularFile(path, common::kMaxTextCardBytes);
        // QVERIFY leaves the test on failure, so the bytes are dereferenced below only when the
        // file was read.
        QVERIFY(bytes);
        // No row uses size -1, so a size that the reading never sets cannot pass for a correct
        // one.
        qint16 readSize = -1;
        bool readCentred = false;
        bool readTitle = false;
        QColor readColour;
        QString titleText;
        QString bodyText;
        // The first six arguments are filled by the call, and the returned picture is compared
        // with the editor's directly, without the outline that gameFace adds.
        const QImage drawn = common::FaireCtext(readSize, readCentred, readTitle, readColour, titleText, bodyText,
                                                common::toCrLineEnds(QString::fromUtf8(*bytes)), pictures.blanche,
                                                kDefaultSize);
        QCOMPARE(drawn, shown);
        QCOMPARE(int(readSize), size);
        QCOMPARE(readCentred, centred);
        QCOMPARE(readTitle, title);
        // An invalid colour and one that is not fully opaque both count as switched off. The shade
        // itself is compared only for coloured rows.
        QCOMPARE(readColour.isValid() && readColour.alpha() == 255, coloured);
        if (coloured)
            QCOMPARE(readColour.rgb(), QColor(220, 30, 40).rgb());
        QString expected = common::toCrLineEnds(text);
        while (expected.endsWith(u'\r'))
            expected.chop(1);
        QString readText = titleText;
        // The first line comes back apart from the rest, so the CR between them is put back:
        // "Lion" and "roi des animaux" join as "Lion\rroi des animaux". A single line has no body
        // and gets no CR. The body is copied first because replace changes its string in place.
        if (!bodyText.isEmpty() || expected.contains(u'\r'))
            readText += u'\r' + QString(bodyText).replace(u'\n', u'\r');
        QCOMPARE(readText, expected);
    }

    // A text card that is only renamed or swapped is written back with the
    // text as read: every line (empty ones too, trailing ones dropped), every
    // character, CR line ends, no BOM, after its header line. Both cards of
    // the pair "Lion" hold the file; the save answers every question with
    // its first button (replace) or deletes the files of the former name.
    void shownCard_isSavedBackAsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray nbsp = "\xc2\xa0";
        // Left is the file on disk, right what the save must write. "Lion\r\n\r\nroi\r\n" becomes
        // "Lion\r\rroi\r": each CR LF counts once and the empty line stays. "Lion\rroi" gains a
        // final CR, while a run of trailing line ends shrinks to one.
        const QList<std::pair<const char*, std::pair<QByteArray, QByteArray>>> files {
            {"empty line after the title", {"#ch14\rUn blaireau\r\r(badger)\r", "#ch14\rUn blaireau\r\r(badger)\r"}},
            {"empty lines at the start", {"\r\rLion\rroi\r", "\r\rLion\rroi\r"}},
            {"empty line after the header", {"#ch14\r\rLion\r", "#ch14\r\rLion\r"}},
            {"empty lines in the body", {"Lion\rroi\r\r\rdes animaux\r", "Lion\rroi\r\r\rdes animaux\r"}},
            {"LF line ends", {"Lion\n\nroi\ndes\n", "Lion\r\rroi\rdes\r"}},
            {"CR LF line ends", {"Lion\r\n\r\nroi\r\n", "Lion\r\rroi\r"}},
            {"no final line end", {"Lion\rroi", "Lion\rroi\r"}},
            {"trailing line ends", {"Lion\rroi\r\r\n\n", "Lion\rroi\r"}},
            {"no-break spaces", {"Le" + nbsp + "Lion\rroi" + nbsp + "!\r", "Le" + nbsp + "Lion\rroi" + nbsp + "!\r"}},
            {"first line beginning with #", {"#\r#12 Lion\r\rroi\r", "#\r#12 Lion\r\rroi\r"}},
            {"BOM", {"\xef\xbb\xbfLion\r\rroi\r", "Lion\r\rroi\r"}},
            {"header, colour, no title", {"#\xc2\xa7n&cAA0000\rLion\r\rroi\r", "#\xc2\xa7n&cAA0000\rLion\r\rroi\r"}},
        };
        for (const auto& [name, bytes] : files) {
            // The test reads the step back from the end of the row's name, so these words and the
            // endsWith check must change together.
            for (const char* steps : {"rename", "swap"})
                QTest::addRow("%s, %s", name, steps) << bytes.first << bytes.second;
        }
    }
    void shownCard_isSavedBackAsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        const bool swap = QByteArray(QTest::currentDataTag()).endsWith("swap");
        testsupport::CountingBeeper beeper;
        testsupport::EditorWindowFixture f;
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Jeu"));
        const QDir cartes(f.jeux + QStringLiteral("/Jeu/Cartes"));
        // Both cards get the same bytes, so one expected value serves for either of them, even
        // after a swap. They must be on disk before Event_Open loads the game.
        QVERIFY(testsupport::writeFile(cartes.filePath(QStringLiteral("Lion-1.txt")), file));
        QVERIFY(testsupport::writeFile(cartes.filePath(QStringLiteral("Lion-2.txt")), file));
        WinMain w;
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Jeu"));
        for (int row = 0; row < w.PopupCartes()->ListCount(); ++row) {
            if (w.PopupCartes()->List(row) == QLatin1String("Lion"))
                w.PopupCartes()->setListIndex(row);
        }
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("Lion"));
        // Showing the card must not mark it as changed; otherwise the save below could be due to
        // the display and not to the rename or swap.
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);

        if (swap)
            w.PushButtInvCart_Action();
        else
            w.TxtFieldNomC()->setText(QStringLiteral("Tigre"));
        // Forget earlier boxes, so that the count of two below covers the save alone.
        m_dialogs.boxes.clear();
        m_dialogs.answers = swap ? std::deque<qint16>{1, 1} : std::deque<qint16>{2, 2};
        w.ActSauvF();

        // No answer left over and exactly two boxes: the save asked neither fewer nor more
        // questions than expected.
        QVERIFY(m_dialogs.answers.empty());
        QCOMPARE(int(m_dialogs.boxes.size()), 2);
        const QString pair = swap ? QStringLiteral("Lion") : QStringLiteral("Tigre");
        QCOMPARE(testsupport::fileBytes(cartes.filePath(pair + QStringLiteral("-1.txt"))), expected);
        QCOMPARE(testsupport::fileBytes(cartes.filePath(pair + QStringLiteral("-2.txt"))), expected);
        if (!swap) {
            QVERIFY(!cartes.exists(QStringLiteral("Lion-1.txt")));
            QVERIFY(!cartes.exists(QStringLiteral("Lion-2.txt")));
        }
    }
};

int main(int argc, char** argv)
{
    // The environment is prepared first because Qt reads it while the application object is built.
    // That object must in turn exist before a test creates a window.
    testsupport::prepareEnvironment();
    bdxcreator::App app(argc, argv);
    TestTextCardRoundTrip test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textcard_roundtrip.moc"
