/*
 * Loads picture, text and sound files into the editor's two cards, through the card-building call
 * itself, the open command and file drops, and checks the state left behind. Each test builds a
 * window on a small card game in a temporary folder, empties both cards, then writes the files it
 * needs. The lower level fills a card without marking it or enabling anything; the open and drop
 * paths above it name the pair, mark card 1 and make one enabling call. Dialogs and beeps go to
 * recording doubles, which init() clears. Drops are answered later, through a posted call that the
 * tests deliver by hand.
 */
#include "EditorWindowFixture.h"

#include "app/App.h"
#include "app/EditorTexts.h"
#include "app/FileTypes.h"
#include "app/Ressources.h"
#include "window/CardLoading.h"
#include "window/PictureScale.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "SmallCardGame.h"
#include "platform/Ticks.h"

#include <QCheckBox>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <sys/stat.h>

namespace bdxcreator {

// Card state that the window keeps to itself.
class TestAccess
{
public:
    static const QImage& ImgOrg1(const WinMain& w) { return w.ImgOrg1; }
    static const QImage& ImgOrg2(const WinMain& w) { return w.ImgOrg2; }
    static QPoint centre1(const WinMain& w) { return { w.Canv1X, w.Canv1Y }; }
    static QPoint centre2(const WinMain& w) { return { w.Canv2X, w.Canv2Y }; }
    // Card 2 has no sliders on the window: its scales are plain numbers, with 10000 for 100 % as
    // on card 1.
    static QSize scale2(const WinMain& w) { return { w.SliderWc2, w.SliderHc2 }; }
    static QFileInfo& C1_Elt(WinMain& w) { return w.C1_Elt; }
    // An empty path becomes a default QFileInfo, meaning no file at all. The extension is passed
    // apart from the path, with its dot and in the file's own case, because the callee decides the
    // kind of card from it.
    static QString CreerCarte(WinMain& w, bool card1, const QString& path, const QString& extension)
    {
        return w.CreerCarte(card1, path.isEmpty() ? QFileInfo() : QFileInfo(path), extension);
    }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;
namespace Loc = bdxcreator::Localisation;

namespace {

// Card 2's text is kept with CR line ends, while card 1's text area gives back LF, so comparisons
// have to convert one into the other.
constexpr char kCr = '\r';

// A picture file of that size, at 300 dots per inch.
void writePicture(const QString& path, QSize size, const char* format = "PNG")
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 40));
    // 300 dots per inch is 300 / 0.0254, about 11811 per metre. It differs from the 72 expected
    // after loading, so a test can see that the resolution was really changed.
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(11811);
    // QVERIFY returns from the function it stands in, which is why this helper returns void.
    QVERIFY(picture.save(path, format));
}

// Resolution is stored as whole dots per metre, so 72 per inch is kept as about 2835, which
// converts back to 72.009. Rounding makes it comparable with 72.
int dpi(int dotsPerMetre)
{
    return qRound(dotsPerMetre * 0.0254);
}

// The editor's window opened on a small card game, then its two cards
// emptied; enabling calls counted from there.
struct LoadWindow
{
    // Declared before the window, so the folder and the recorder of calls exist first and outlive
    // it.
    testsupport::EditorWindowFixture f;
    WinMain w;

    LoadWindow()
    {
        // The game has to be on disk before Event_Open, which opens it; the fixture is attached
        // before that too.
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        f.attach(w, true);
        w.Event_Open();
        // Opening the game fills the cards and records calls. Both are cleared afterwards, the
        // calls last, so that a test sees only what its own action did.
        w.TypCart1.clear();
        w.TypCart2.clear();
        w.DrapSauverCart1 = w.DrapSauverCart2 = false;
        f.calls.clear();
    }

    int enablings() const { return int(f.callsOf(QStringLiteral("EnableMenuBoutons")).size()); }

    QString path(const QString& name) const { return f.dir.filePath(name); }

    // Shows a row as the card list would, card 1 empty, the name in the field.
    void showRow(int row)
    {
        bdxcreator::App* a = bdxcreator::app();
        // With the guard off, the row and the name change without loading the row's card. The
        // emptied type also meets the condition a drop needs, since a card that holds something
        // refuses it.
        a->initProg = false;
        w.PopupCartes()->setListIndex(row);
        w.TxtFieldNomC()->setText(w.PopupCartes()->List(row));
        a->initProg = true;
        w.TypCart1.clear();
        w.DrapSauverCart1 = false;
    }
};

} // namespace

class TestEditorLoading : public QObject
{
    Q_OBJECT
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::CountingBeeper m_beeper;
    platform::ScopedSpeed m_speed { 0.0 };

private slots:
    // Runs before each test and each data row. The list named files holds answers still to be
    // given to file dialogs: left empty, the next dialog is taken as cancelled, so an answer must
    // not survive into another row.
    void init()
    {
        m_dialogs.boxes.clear();
        m_dialogs.fileDialogs.clear();
        m_dialogs.files.clear();
        m_beeper.count = 0;
    }

    void pictureCard_data()
    {
        QTest::addColumn<bool>("card1");
        QTest::addColumn<QString>("name");
        QTest::newRow("card 1") << true << "chien.png";
        QTest::newRow("card 2") << false << "chien.png";
        QTest::newRow("upper-case extension") << true << "chien.PNG";
    }
    // Sliders already at 100 % raise no change: the fields must still show it.
    void firstPicture_showsItsScale()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        writePicture(lw.path(QStringLiteral("a-1.png")), QSize(100, 142));
        // Emptied so that text already in the fields cannot pass for the result.
        w.TxtFieldSlidWc1()->clear();
        w.TxtFieldSlidHc1()->clear();
        // Confirms the starting point of the test: at 100 % already, setting the slider again
        // emits no change that could refresh the fields.
        QCOMPARE(w.SliderWc1()->value(), 10000);
        TestAccess::CreerCarte(w, true, lw.path(QStringLiteral("a-1.png")), QStringLiteral(".png"));
        QCOMPARE(w.TxtFieldSlidWc1()->text(), bdxcreator::scalePercentText(10000));
        QCOMPARE(w.TxtFieldSlidHc1()->text(), bdxcreator::scalePercentText(10000));
    }

    void pictureCard()
    {
        QFETCH(bool, card1);
        QFETCH(QString, name);
        LoadWindow lw;
        WinMain& w = lw.w;
        writePicture(lw.path(name), QSize(100, 142));
        // Card 1's controls as another card left them.
        bdxcreator::app()->initProg = false;
        // Half scale and old text must be gone after loading card 1, and must still be there after
        // loading card 2.
        w.SliderWc1()->setValue(5000);
        w.TxtAreaC1()->setPlainText(QStringLiteral("old"));
        bdxcreator::app()->initProg = true;

        // The extension runs from the last dot, dot included, and keeps its case, so the .PNG row
        // reaches the callee in capitals.
        const QString size = TestAccess::CreerCarte(w, card1, lw.path(name), name.mid(name.lastIndexOf('.')));
        QCOMPARE(size, QStringLiteral("100x142"));
        const QImage& source = card1 ? TestAccess::ImgOrg1(w) : TestAccess::ImgOrg2(w);
        const QImage& shown = card1 ? w.ImgCarte1 : w.ImgCarte2;
        QCOMPARE(card1 ? w.TypCart1 : w.TypCart2, QStringLiteral("CarteTypeImg"));
        QCOMPARE(source.size(), QSize(100, 142));
        // A fresh picture is shown at 100 %, so source and shown picture have the same pixels.
        // They must not share a buffer, though, as the next check makes sure.
        QVERIFY(source == shown);
        QVERIFY(source.constBits() != shown.constBits()); // two pictures, not one shared
        // The file was written at 300 dots per inch; both pictures must come out at 72, with their
        // pixel size unchanged.
        for (const QImage* picture : { &source, &shown }) {
            QCOMPARE(dpi(picture->dotsPerMeterX()), 72);
            QCOMPARE(dpi(picture->dotsPerMeterY()), 72);
        }
        QCOMPARE(shown.pixelColor(50, 71), QColor(20, 120, 40));
        // The loader sets card 1's controls itself, so this checks that the guard is on again when
        // it returns.
        QVERIFY(bdxcreator::app()->initProg);
        if (card1) {
            QCOMPARE(w.SliderWc1()->value(), 10000);
            QCOMPARE(w.SliderHc1()->value(), 10000);
            // The middle of the 100 x 142 card.
            QCOMPARE(TestAccess::centre1(w), QPoint(50, 71));
            QVERIFY(w.TxtAreaC1()->toPlainText().isEmpty());
            QVERIFY(w.TypCart2.isEmpty());
        } else {
            QCOMPARE(TestAccess::scale2(w), QSize(10000, 10000));
            QCOMPARE(TestAccess::centre2(w), QPoint(50, 71));
            QVERIFY(w.TexteC2.isEmpty());
            // Card 1's controls are left alone.
            QCOMPARE(w.SliderWc1()->value(), 5000);
            QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("old"));
            QVERIFY(w.TypCart1.isEmpty());
        }
        QCOMPARE(lw.enablings(), 0); // the callers enable
        // Marking a card as changed is left to the callers as well; merely showing a file is not a
        // change.
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
    }

    // Anything that gives no picture ends the same way: size "0x0", no type, no pictures and an
    // empty type menu. The content column says what is put under the name, from plain text to
    // nothing at all.
    void noPicture_leavesTheCardEmpty_data()
    {
        QTest::addColumn<bool>("card1");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // "text", "fifo", "huge", "missing", "none"
        QTest::newRow("jpg holding text") << true << "photo.jpg" << "text";
        // Opening a FIFO for reading waits until something writes to it. The loader has to turn it
        // down without opening it, or this row would never end.
        QTest::newRow("FIFO named like a picture") << true << "photo.png" << "fifo";
        QTest::newRow("pct: no decoder") << true << "photo.pct" << "text";
        QTest::newRow("picture above the cap") << true << "photo.png" << "huge";
        QTest::newRow("missing picture") << true << "photo.png" << "missing";
        QTest::newRow("no kind") << true << "notes.doc" << "text";
        QTest::newRow("no extension") << true << "notes" << "text";
        QTest::newRow("card 2, no file") << false << "" << "none";
    }
    void noPicture_leavesTheCardEmpty()
    {
        QFETCH(bool, card1);
        QFETCH(QString, name);
        QFETCH(QString, content);
        LoadWindow lw;
        WinMain& w = lw.w;
        const QString path = name.isEmpty() ? QString() : lw.path(name);
        if (content == QLatin1String("text")) {
            testsupport::writeFile(path, "Chat\nGris\n");
        } else if (content == QLatin1String("fifo")) {
            // mkfifo is a system call, so the path is converted to the file system's own encoding
            // first.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (content == QLatin1String("huge")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse: nothing is written
        }
        // A card that held something before.
        w.TypCart1 = w.TypCart2 = QStringLiteral("CarteTypeImg");
        w.ImgCarte1 = w.ImgCarte2 = QImage(10, 10, QImage::Format_RGB32);
        w.PopMenuTypFichC1()->AddRow(QStringLiteral("Png"));
        w.PopMenuTypFichC2()->AddRow(QStringLiteral("Png"));

        // Without a dot the position is -1 and the extension is left empty, as for "notes".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        QCOMPARE(TestAccess::CreerCarte(w, card1, path, dot < 0 ? QString() : name.mid(dot)), QStringLiteral("0x0"));
        QVERIFY((card1 ? w.TypCart1 : w.TypCart2).isEmpty());
        QVERIFY((card1 ? w.ImgCarte1 : w.ImgCarte2).isNull());
        QVERIFY((card1 ? TestAccess::ImgOrg1(w) : TestAccess::ImgOrg2(w)).isNull());
        QCOMPARE((card1 ? w.PopMenuTypFichC1() : w.PopMenuTypFichC2())->ListCount(), 0);
    }

    // The three kinds of line end must give the same text, with a CR closing the last line even
    // when the file lacks one; an empty file thus becomes a single CR. Size 0 means that the file
    // names none.
    void textCard_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text"); // the card's text, CR line ends
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QColor>("colour"); // alpha 0: no colour
        // A file without a colour keeps the card's previous one but with alpha 0: the value is
        // remembered, just switched off.
        const QColor last(10, 20, 30, 0);
        QTest::newRow("two lines, LF") << QByteArray("Chat\nGris\n") << "Chat\rGris\r" << 0 << false << true << last;
        QTest::newRow("two lines, CR") << QByteArray("Chat\rGris\r") << "Chat\rGris\r" << 0 << false << true << last;
        QTest::newRow("two lines, CR LF") << QByteArray("Chat\r\nGris\r\n") << "Chat\rGris\r" << 0 << false << true
                                          << last;
        // The literal is split after the mark because C is a hexadecimal digit: written in one
        // piece, the last escape would swallow the start of "Chat". The mark itself must not show
        // up in the text.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "Chat\r\nGris") << "Chat\rGris\r" << 0 << false
                                         << true << last;
        QTest::newRow("one line") << QByteArray("Chat") << "Chat\r" << 0 << false << true << last;
        QTest::newRow("empty file") << QByteArray() << "\r" << 0 << false << true << last;
        // A first line beginning with # sets the style and is not part of the text. This one asks
        // for size 14 and colour FF8000, which is 255, 128, 0. The bytes C2 A7 are one character
        // in UTF-8.
        QTest::newRow("header") << QByteArray("#\xC2\xA7nch14&cFF8000\r\nLe chat\r\nmiaule\r\n") << "Le chat\rmiaule\r"
                                << 14 << true << false << QColor(255, 128, 0);
        QTest::newRow("size only") << QByteArray("#20\rChat") << "Chat\r" << 20 << false << true << last;
    }
    void textCard()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, centred);
        QFETCH(bool, title);
        QFETCH(QColor, colour);
        LoadWindow lw;
        WinMain& w = lw.w;
        testsupport::writeFile(lw.path(QStringLiteral("Chat-1.txt")), file);
        // The last colours: kept, switched off, when the file names none.
        w.CoulTextCart1 = w.CoulTextCart2 = QColor(10, 20, 30);
        // Centring and title are set to the opposite of what the row expects and the size field to
        // 99, so a control the loader forgot to set fails the test.
        bdxcreator::app()->initProg = false;
        w.ChBoxCoulText()->setChecked(true);
        w.BevButtCentrTxt()->setChecked(!centred);
        w.ChBoxPrLgTitr()->setChecked(!title);
        w.EdFieldTaillTxtC1()->setText(QStringLiteral("99"));
        bdxcreator::app()->initProg = true;

        QCOMPARE(TestAccess::CreerCarte(w, true, lw.path(QStringLiteral("Chat-1.txt")), QStringLiteral(".txt")),
                 QStringLiteral("100x142"));
        QCOMPARE(w.TypCart1, QStringLiteral("CarteTypeTxt"));
        QCOMPARE(w.ImgCarte1.size(), QSize(100, 142));
        QVERIFY(w.ImgCarte1 == TestAccess::ImgOrg1(w));
        // The text area separates lines with LF, so the expected CR text is converted before
        // comparing.
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QString(text).replace(kCr, u'\n'));
        QCOMPARE(w.EdTailleTextCart1, qint16(size));
        // The default size is shown as an empty field rather than as 0.
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), size == 0 ? QString() : QString::number(size));
        QCOMPARE(w.BevButtCentrTxt()->isChecked(), centred);
        QCOMPARE(w.ChBoxPrLgTitr()->isChecked(), title);
        QCOMPARE(w.CoulTextCart1, colour);
        // The box follows the alpha: ticked for a colour the file names, unticked for one that is
        // only remembered.
        QCOMPARE(w.ChBoxCoulText()->isChecked(), colour.alpha() == 255);
        QCOMPARE(TestAccess::centre1(w), QPoint(50, 71));
        QVERIFY(bdxcreator::app()->initProg);

        // The same file again, now for card 2. It has no controls of its own, so the results are
        // read from the window's fields, where the text keeps its CR ends.
        QCOMPARE(TestAccess::CreerCarte(w, false, lw.path(QStringLiteral("Chat-1.txt")), QStringLiteral(".txt")),
                 QStringLiteral("100x142"));
        QCOMPARE(w.TypCart2, QStringLiteral("CarteTypeTxt"));
        QCOMPARE(w.TexteC2, text);
        QCOMPARE(w.EdTailleTextCart2, qint16(size));
        QCOMPARE(w.DrapCentrText2, centred);
        QCOMPARE(w.DrapPrLgTitr2, title);
        QCOMPARE(w.CoulTextCart2, colour);
        // Both cards must draw the same file identically, although one takes its settings from
        // controls and the other from fields.
        QVERIFY(w.ImgCarte2 == w.ImgCarte1);
    }

    // Converting line ends must happen before the drawing: a CR LF taken as two ends would add
    // blank lines and move the text on the card.
    void textCard_lineEndsGiveTheSameCard()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        testsupport::writeFile(lw.path(QStringLiteral("cr.txt")), "#ch18\rLe chat\rGris et\rblanc\r");
        testsupport::writeFile(lw.path(QStringLiteral("crlf.txt")), "#ch18\r\nLe chat\r\nGris et\r\nblanc\r\n");
        TestAccess::CreerCarte(w, true, lw.path(QStringLiteral("cr.txt")), QStringLiteral(".txt"));
        // Copied before the second load replaces it. QImage shares its data until one side is
        // written, so this copy keeps the first result.
        const QImage cr = w.ImgCarte1;
        const QString crText = w.TxtAreaC1()->toPlainText();
        TestAccess::CreerCarte(w, true, lw.path(QStringLiteral("crlf.txt")), QStringLiteral(".txt"));
        QVERIFY(w.ImgCarte1 == cr);
        QCOMPARE(w.TxtAreaC1()->toPlainText(), crText);
        // Drawn on the blank card face, not on nothing.
        const common::PictureRef blank = bdxcreator::_x_CarteBlanche();
        QVERIFY(blank);
        // A point near the top edge, compared with the blank face, shows that the face was laid
        // under the text.
        QCOMPARE(cr.pixelColor(50, 5), blank->pixelColor(50, 5));
    }

    // In contrast to a picture, a text file that cannot be read still gives a text card, with the
    // same single CR as an empty file. The FIFO also shows that the loader does not wait on it.
    void textCard_unreadableFileIsAnEmptyCard()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        const QString path = lw.path(QStringLiteral("Chat-1.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(TestAccess::CreerCarte(w, false, path, QStringLiteral(".txt")), QStringLiteral("100x142"));
        QCOMPARE(w.TypCart2, QStringLiteral("CarteTypeTxt"));
        QCOMPARE(w.TexteC2, QString(QChar(kCr)));
    }

    void soundCard_copiesTheFace()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        const common::PictureRef face = bdxcreator::_x_CarteSon();
        QVERIFY(face);
        // The sound file is not opened: a missing one still makes a sound card.
        QCOMPARE(TestAccess::CreerCarte(w, true, lw.path(QStringLiteral("miaou.wav")), QStringLiteral(".wav")),
                 QStringLiteral("100x142"));
        QCOMPARE(w.TypCart1, QStringLiteral("CarteTypeSon"));
        // The face is converted to the card picture's format first, since QImage compares pixels
        // in like formats.
        QVERIFY(w.ImgCarte1 == face->convertToFormat(w.ImgCarte1.format()));
        // Three separate buffers are required: the face, the shown picture and the source. Drawing
        // on one card must not change the face that later sound cards are copied from.
        QVERIFY(w.ImgCarte1.constBits() != face->constBits());
        QVERIFY(TestAccess::ImgOrg1(w).constBits() != w.ImgCarte1.constBits());
        QVERIFY(w.TxtAreaC1()->toPlainText().isEmpty());
    }

    // The pair takes the file's name only on a pair row whose field starts with a backslash, as in
    // "\Paire 01". A name already given, such as "Chat", stays, and so does the field on the
    // notice, background and back rows.
    void open_namesAPairWithoutFiles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair without files") << 3 << "\\Paire 01" << "chien.png" << "chien";
        QTest::newRow("upper-case extension") << 3 << "\\Paire 01" << "chien.PNG" << "chien";
        // Only the last dot separates the extension, so "le.chien.png" gives "le.chien".
        QTest::newRow("several dots") << 3 << "\\Paire 01" << "le.chien.png" << "le.chien";
        QTest::newRow("named pair") << 4 << "Chat" << "chien.png" << "Chat";
        QTest::newRow("notice row") << 0 << "\\x" << "chien.txt" << "\\x";
        QTest::newRow("background row") << 1 << "\\x" << "chien.png" << "\\x";
        QTest::newRow("back row") << 2 << "\\x" << "chien.png" << "\\x";
        // Names no card file can carry keep the field as it was.
        QTest::newRow("backslash in the name") << 3 << "\\Paire 01" << "a\\b.png" << "\\Paire 01";
        QTest::newRow("tab in the name") << 3 << "\\Paire 01" << "a\tb.png" << "\\Paire 01";
        QTest::newRow("line end in the name") << 3 << "\\Paire 01" << "a\nb.png" << "\\Paire 01";
        // Without its extension this file is named "." and the next one ".chien"; names that begin
        // with a dot are not taken.
        QTest::newRow("leading dot") << 3 << "\\Paire 01" << "..png" << "\\Paire 01";
        QTest::newRow("dot-name") << 3 << "\\Paire 01" << ".chien.png" << "\\Paire 01";
        QTest::newRow("accented letters") << 3 << "\\Paire 01" << "éléphant.gif" << "éléphant";
        QTest::newRow("control character") << 3 << "\\Paire 01" << QStringLiteral("a%1b.png").arg(QChar(1))
                                            << "\\Paire 01";
    }
    void open_namesAPairWithoutFiles()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(row);
        // showRow() has already put the list's name in the field. It is replaced here with the
        // guard off, so that the edit does not count as the user renaming the card.
        bdxcreator::app()->initProg = false;
        w.TxtFieldNomC()->setText(field);
        bdxcreator::app()->initProg = true;
        if (file.endsWith(QLatin1String(".txt")))
            testsupport::writeFile(lw.path(file), "Chat");
        else
            writePicture(lw.path(file), QSize(100, 142));

        // With a file passed in there is nothing to ask, so no file dialog may be recorded.
        w.ActOuvrF(QFileInfo(lw.path(file)));
        QCOMPARE(w.TxtFieldNomC()->text(), expected);
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(TestAccess::C1_Elt(w).absoluteFilePath(), QFileInfo(lw.path(file)).absoluteFilePath());
        QCOMPARE(w.TypCart1, QString::fromLatin1(file.endsWith(QLatin1String(".txt")) ? "CarteTypeTxt" : "CarteTypeImg"));
        // The load itself makes no enabling call, so this one comes from the open command, once
        // per file.
        QCOMPARE(lw.enablings(), 1);
        QVERIFY(bdxcreator::app()->initProg);
        QVERIFY(m_dialogs.fileDialogs.empty());
    }

    // A file that cannot be decoded leaves card 1 without type or picture, yet the open counts as
    // a change: the file is remembered, the card marked and the enabling call made. The type menu
    // ends empty, with no row selected.
    void open_failedPictureStillMarksTheCard()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(4);
        testsupport::writeFile(lw.path(QStringLiteral("photo.jpg")), "not a picture");
        w.ActOuvrF(QFileInfo(lw.path(QStringLiteral("photo.jpg"))));
        QVERIFY(w.TypCart1.isEmpty());
        QVERIFY(w.ImgCarte1.isNull());
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(TestAccess::C1_Elt(w).fileName(), QStringLiteral("photo.jpg"));
        QCOMPARE(w.PopMenuTypFichC1()->ListCount(), 0);
        QCOMPARE(w.PopMenuTypFichC1()->ListIndex(), -1);
        QCOMPARE(lw.enablings(), 1);
    }

    void open_showsTheFirstFileType()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(4);
        writePicture(lw.path(QStringLiteral("chien.png")), QSize(100, 142));
        // The picture types, the file's own shown.
        bdxcreator::app()->initProg = false;
        // The menu starts on its second row, Png. After the load the first row must be selected,
        // so a selection merely left alone would fail.
        for (const char* type : { "Bmp", "Png", "Jpeg" })
            w.PopMenuTypFichC1()->AddRow(QString::fromLatin1(type));
        w.PopMenuTypFichC1()->setListIndex(1);
        bdxcreator::app()->initProg = true;
        w.ActOuvrF(QFileInfo(lw.path(QStringLiteral("chien.png"))));
        QVERIFY(w.PopMenuTypFichC1()->ListCount() > 0);
        QCOMPARE(w.PopMenuTypFichC1()->ListIndex(), 0);
        QVERIFY(bdxcreator::app()->initProg);
    }

    // The dialog's filter depends on the row: text for the notice, pictures for the background and
    // the back, and text, pictures or sounds for a pair.
    void open_asksForTheFile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("filter");
        QTest::newRow("notice") << 0 << FileTypes::QueText().dialogFilter();
        QTest::newRow("background") << 1 << FileTypes::ImgBdx().dialogFilter();
        QTest::newRow("back") << 2 << FileTypes::ImgBdx().dialogFilter();
        QTest::newRow("pair") << 3 << FileTypes::TextImgSon().dialogFilter();
    }
    void open_asksForTheFile()
    {
        QFETCH(int, row);
        QFETCH(QString, filter);
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(row);
        QDir().mkpath(lw.path(QStringLiteral("Cartes")));
        // The dialog is expected to start in the folder of card 1's last file. That folder is
        // created first, while the file itself need not exist.
        TestAccess::C1_Elt(w) = QFileInfo(lw.path(QStringLiteral("Cartes/old-1.png")));
        bdxcreator::app()->initProg = false;
        w.TxtFieldNomC()->setText(QStringLiteral("\\Paire 01"));
        bdxcreator::app()->initProg = true;

        // Cancelled: nothing changes.
        w.ActOuvrF();
        QCOMPARE(m_dialogs.fileDialogs.size(), size_t(1));
        // Refers into the list of recorded dialogs, so it is read only before the second dialog
        // below is added to that list.
        const platform::FileDialogRequest& request = m_dialogs.fileDialogs[0].request;
        QCOMPARE(request.filter, filter);
        QCOMPARE(request.title, Loc::Txt_SelectFichier());
        // Compared as absolute paths, so a trailing slash or a relative spelling makes no
        // difference.
        QCOMPARE(QDir(request.startFolder).absolutePath(), QDir(lw.path(QStringLiteral("Cartes"))).absolutePath());
        QVERIFY(!w.DrapSauverCart1);
        QVERIFY(w.TypCart1.isEmpty());
        QCOMPARE(lw.enablings(), 0);

        // Chosen: loaded.
        const QString chosen = lw.path(row == 0 ? QStringLiteral("notice.txt") : QStringLiteral("chien.png"));
        if (row == 0)
            testsupport::writeFile(chosen, "Notice");
        else
            writePicture(chosen, QSize(100, 142));
        // Queues the answer for the next dialog; the button then has to take the same path as the
        // direct call above.
        m_dialogs.files.push_back(chosen);
        w.PushButtOuvFich_Action();
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(w.TypCart1, QString::fromLatin1(row == 0 ? "CarteTypeTxt" : "CarteTypeImg"));
        // Only row 3 is a pair, so only there does the file's name replace the one starting with a
        // backslash.
        QCOMPARE(w.TxtFieldNomC()->text(), row == 3 ? QStringLiteral("chien") : QStringLiteral("\\Paire 01"));
        QCOMPARE(lw.enablings(), 1);
    }

    // The refusals have an order: menus off gives a beep and no message, then come a missing game,
    // a full card and finally the files themselves. Without a game, the message depends on whether
    // the games folder exists.
    void drop_data()
    {
        QTest::addColumn<bool>("drapMenu");
        QTest::addColumn<bool>("game");
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("card1Full");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("files"); // "->x": a link to x
        QTest::addColumn<QString>("message");   // empty: no message
        QTest::addColumn<QString>("opened");    // the file loaded into card 1
        const QStringList picture { "chien.png" };
        QTest::newRow("menus off: a beep only") << false << true << true << false << 3 << picture << "" << "";
        QTest::newRow("no card game, root") << true << false << true << false << 3 << picture
                                            << Loc::Txt_CreerUnJeuC() << "";
        QTest::newRow("no card game, no root") << true << false << false << false << 3 << picture
                                               << Loc::Txt_DabSelDossCG() << "";
        QTest::newRow("card 1 not empty") << true << true << true << true << 3 << picture
                                          << Loc::Txt_CarteDoitVide() << "";
        QTest::newRow("two pictures") << true << true << true << false << 3 << QStringList { "chien.png", "chat.png" }
                                      << Loc::Txt_DropQueFichImgTxtSon() << "";
        QTest::newRow("text on the background") << true << true << true << false << 1 << QStringList { "chat.txt" }
                                                << Loc::Txt_DropQueFichImgFdDos() << "";
        QTest::newRow("sound on the back") << true << true << true << false << 2 << QStringList { "miaou.wav" }
                                           << Loc::Txt_DropQueFichImgFdDos() << "";
        QTest::newRow("no extension") << true << true << true << false << 3 << QStringList { "chien" }
                                      << Loc::Txt_DropQueFichImgTxtSon() << "";
        QTest::newRow("aac is not opened") << true << true << true << false << 3 << QStringList { "miaou.aac" }
                                           << Loc::Txt_DropQueFichImgTxtSon() << "";
        QTest::newRow("a folder") << true << true << true << false << 3 << QStringList { "dossier.png" }
                                  << Loc::Txt_DropQueFichImgTxtSon() << "";
        // One level of link is followed, two are not: this row is refused although the chain ends
        // at a real picture, while "->chien.png" below is opened.
        QTest::newRow("link to a link") << true << true << true << false << 3 << QStringList { "->->chien.png" }
                                        << Loc::Txt_DropQueFichImgTxtSon() << "";
        QTest::newRow("picture on a pair") << true << true << true << false << 3 << picture << "" << "chien.png";
        QTest::newRow("picture on the background") << true << true << true << false << 1 << picture << ""
                                                   << "chien.png";
        QTest::newRow("text on a pair") << true << true << true << false << 4 << QStringList { "chat.txt" } << ""
                                        << "chat.txt";
        QTest::newRow("link to a picture") << true << true << true << false << 3 << QStringList { "->chien.png" } << ""
                                           << "chien.png";
    }
    void drop()
    {
        QFETCH(bool, drapMenu);
        QFETCH(bool, game);
        QFETCH(bool, root);
        QFETCH(bool, card1Full);
        QFETCH(int, row);
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        LoadWindow lw;
        WinMain& w = lw.w;
        writePicture(lw.path(QStringLiteral("chien.png")), QSize(100, 142));
        writePicture(lw.path(QStringLiteral("chat.png")), QSize(100, 142));
        testsupport::writeFile(lw.path(QStringLiteral("chat.txt")), "Chat");
        testsupport::writeFile(lw.path(QStringLiteral("miaou.wav")), "RIFF");
        testsupport::writeFile(lw.path(QStringLiteral("miaou.aac")), "aac");
        // A real picture without an extension, so the refusal in that row can only come from the
        // name. The folder named dossier.png below is the reverse case.
        writePicture(lw.path(QStringLiteral("chien")), QSize(100, 142));
        QDir().mkpath(lw.path(QStringLiteral("dossier.png")));
        // The prefix "->" is simply part of the link's file name. The second link points to the
        // first one, which makes the chain of two.
        QVERIFY(QFile::link(lw.path(QStringLiteral("chien.png")), lw.path(QStringLiteral("->chien.png"))));
        QVERIFY(QFile::link(lw.path(QStringLiteral("->chien.png")), lw.path(QStringLiteral("->->chien.png"))));
        lw.showRow(row);
        if (!game)
            w.NomJeuCour.clear();
        // Points the games folder at a path that does not exist, which is how the tests express
        // having no root.
        if (!root)
            bdxcreator::app()->DossJeux = QFileInfo(lw.path(QStringLiteral("missing")));
        if (card1Full)
            w.TypCart1 = QStringLiteral("CarteTypeImg");
        // A global shared by all tests, so each row sets it and the end of the test turns it back
        // on.
        Fncts::DrapMenu = drapMenu;
        QStringList paths;
        for (const QString& file : files)
            paths << lw.path(file);

        w.CanvC1_DropObject(paths);
        // Nothing happens inside the drop event itself.
        QCOMPARE(m_beeper.count.load(), 0);
        QCOMPARE(lw.enablings(), 0);
        // Delivers the call that the drop handler posted to the window, without running a whole
        // event loop.
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);

        // A refusal beeps once, with or without a message; a file that is opened makes no sound.
        QCOMPARE(m_beeper.count.load(), opened.isEmpty() ? 1 : 0);
        QCOMPARE(m_dialogs.boxes.size(), size_t(message.isEmpty() ? 0 : 1));
        if (!message.isEmpty()) {
            QCOMPARE(m_dialogs.boxes[0].request.message, message);
            QCOMPARE(m_dialogs.boxes[0].request.actionCaption, Loc::Btn_Ok());
            QVERIFY(m_dialogs.boxes[0].request.cancelCaption.isEmpty());
            QCOMPARE(m_dialogs.boxes[0].request.icon, qint16(0));
        }
        QCOMPARE(w.DrapSauverCart1, !opened.isEmpty());
        if (!opened.isEmpty()) {
            // For a dropped link this is the target's path: absoluteFilePath() does not follow
            // links, so the editor must have done it before keeping the file.
            QCOMPARE(TestAccess::C1_Elt(w).absoluteFilePath(), QFileInfo(lw.path(opened)).absoluteFilePath());
            QVERIFY(!w.TypCart1.isEmpty());
            QCOMPARE(lw.enablings(), 1);
        }
        Fncts::DrapMenu = true;
    }

    void drop_throughTheCanvas_passesEveryLocalFile()
    {
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(3);
        writePicture(lw.path(QStringLiteral("chien.png")), QSize(100, 142));
        testsupport::writeFile(lw.path(QStringLiteral("lettre.doc")), "doc");
        // The extension list decides whether the drag is let in, not which files are handed over:
        // lettre.doc does not match it and still arrives. The web address is left out because it
        // is no local file.
        w.CanvC1()->AcceptFileDrop(FileTypes::TextImgSon().extensions);
        QStringList seen;
        // Replaces the canvas's handler to record the files, so the window has not seen this drop;
        // the list is passed to it by hand further down.
        w.CanvC1()->DropObject = [&seen](const QStringList& files) {
            seen = files;
            return true;
        };

        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(lw.path(QStringLiteral("chien.png"))),
                       QUrl::fromLocalFile(lw.path(QStringLiteral("lettre.doc"))),
                       QUrl(QStringLiteral("https://example.org/chat.png")) });
        // The drag enters first: it names the drop's target.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.CanvC1(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.CanvC1(), &event);
        QCOMPARE(seen, QStringList({ lw.path(QStringLiteral("chien.png")), lw.path(QStringLiteral("lettre.doc")) }));

        // The window refuses such a drag of two files.
        w.CanvC1_DropObject(seen);
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        QCOMPARE(m_dialogs.boxes.size(), size_t(1));
        QCOMPARE(m_dialogs.boxes[0].request.message, Loc::Txt_DropQueFichImgTxtSon());
        QVERIFY(w.TypCart1.isEmpty());
    }

    // The editor only reads a dropped file: whatever the source proposes
    // (here a move), a drop taken answers Copy, so that the source never
    // deletes its file; a drop refused is ignored.
    void drop_answersCopyWhateverTheSourceProposes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("card1Full");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a card file") << "chien.png" << false << true << true;
        // The window refuses it ("La carte doit être vide…"): the source keeps it.
        QTest::newRow("a card file on a full card") << "chien.png" << true << true << false;
        // The canvas itself turns this one away when the drag enters, so the window never hears of
        // it and shows no message. On a full card the drag is let in, and the refusal comes at the
        // drop.
        QTest::newRow("another document") << "lettre.doc" << false << false << false;
        QTest::newRow("no local file") << "" << false << false << false;
    }
    void drop_answersCopyWhateverTheSourceProposes()
    {
        QFETCH(QString, file);
        QFETCH(bool, card1Full);
        QFETCH(bool, entered);
        QFETCH(bool, accepted);
        LoadWindow lw;
        WinMain& w = lw.w;
        lw.showRow(3);
        writePicture(lw.path(QStringLiteral("chien.png")), QSize(100, 142));
        testsupport::writeFile(lw.path(QStringLiteral("lettre.doc")), "doc");
        w.CanvC1()->AcceptFileDrop(FileTypes::TextImgSon().extensions);
        if (card1Full)
            w.TypCart1 = QStringLiteral("CarteTypeImg");
        QMimeData data;
        data.setUrls({ file.isEmpty() ? QUrl(QStringLiteral("https://example.org/chat.png"))
                                      : QUrl::fromLocalFile(lw.path(file)) });

        // Shift asks the source for a move.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::ShiftModifier);
        // Makes sure that the source really proposes a move; otherwise a Copy answer would prove
        // nothing.
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(w.CanvC1(), &enter);
        QCOMPARE(enter.isAccepted(), entered);
        // The drop action has a meaning only on an accepted event, so it is not looked at for a
        // refused one.
        if (entered)
            QCOMPARE(enter.dropAction(), Qt::CopyAction);

        // Sent even after a refused entry, so the drop has to be turned down in its own right. The
        // handler in place here is the window's own, not a recorder.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(drop.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(w.CanvC1(), &drop);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The window's answer follows the drop: the file opened, or the refusal.
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        QCOMPARE(w.DrapSauverCart1, accepted);
        // Only the full card brings up a message box; the two drags refused at entry end in
        // silence.
        QCOMPARE(m_dialogs.boxes.size(), size_t(card1Full ? 1 : 0));
        Fncts::DrapMenu = true;
    }

    // The second argument limits the test to pictures, as the background and the back need. Case
    // does not matter. The extension alone decides: .pct passes here even though a .pct file gives
    // no picture when loaded.
    void extensionTest_picturesOnlyForBackgroundAndBack_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("anyCard");
        QTest::addColumn<bool>("picturesOnly");
        QTest::newRow("png") << ".png" << true << true;
        QTest::newRow("PNG") << ".PNG" << true << true;
        QTest::newRow("pct") << ".pct" << true << true;
        QTest::newRow("txt") << ".txt" << true << false;
        QTest::newRow("mp3") << ".mp3" << true << false;
        QTest::newRow("aac") << ".aac" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // A dot without letters is no extension and must not match, just like the empty string.
        QTest::newRow("dot alone") << "." << false << false;
    }
    void extensionTest_picturesOnlyForBackgroundAndBack()
    {
        QFETCH(QString, extension);
        QFETCH(bool, anyCard);
        QFETCH(bool, picturesOnly);
        QCOMPARE(bdxcreator::app()->ExtInFileType(extension, false), anyCard);
        QCOMPARE(bdxcreator::app()->ExtInFileType(extension, true), picturesOnly);
    }
};

// The App is built before the test object and outlives it, since the fixtures reach it through
// app() and create widgets.
int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    TestEditorLoading test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_loading.moc"
