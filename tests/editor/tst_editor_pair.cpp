/*
 * Runs the editor window on a small card game written to disk and checks how swapping the two
 * cards, typing a pair name, changing the ordering and choosing a file type alter its state. A
 * test usually builds a fresh Opened, gives each card a kind with setCard, sets fields and
 * modified flags to known values, runs one command and compares fields, controls and recorded
 * calls. The file-type table shares one window instead, since each of its rows sets again what it
 * depends on. Whether handlers act hangs on the application-wide initProg flag, which setup code
 * turns off around control changes through quietly.
 */
#include "EditorWindowFixture.h"

#include "app/ControlEnabling.h"
#include "window/PictureScale.h"

#include "PlatformDoubles.h"
#include "SmallCardGame.h"

#include <QCheckBox>
#include <QImage>
#include <QSlider>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
using testsupport::rowsOf;

namespace bdxcreator {
// The window's card state, which the swap and the file-type lists work on.
class TestAccess
{
public:
    static void FairePopTypeFichC(WinMain& w, bool card1, const QString& extension)
    {
        w.FairePopTypeFichC(card1, extension);
    }
    // Returns a reference to the window's own member, so tests use the same accessor to plant a
    // value before a command and to read it afterwards.
    static QFileInfo& elt(WinMain& w, bool card1) { return card1 ? w.C1_Elt : w.C2_Elt; }
    static QImage& org(WinMain& w, bool card1) { return card1 ? w.ImgOrg1 : w.ImgOrg2; }
    static QPoint centre(const WinMain& w, bool card1)
    {
        return card1 ? QPoint(w.Canv1X, w.Canv1Y) : QPoint(w.Canv2X, w.Canv2Y);
    }
    // The window keeps centres as qint16, so a coordinate outside -32768..32767 would be cut here
    // and would not read back the same through centre.
    static void setCentre(WinMain& w, bool card1, QPoint p)
    {
        (card1 ? w.Canv1X : w.Canv2X) = qint16(p.x());
        (card1 ? w.Canv1Y : w.Canv2Y) = qint16(p.y());
    }
    // Card 2's scales; card 1's are its sliders.
    static int& sliderW2(WinMain& w) { return w.SliderWc2; }
    static int& sliderH2(WinMain& w) { return w.SliderHc2; }
};
} // namespace bdxcreator

using bdxcreator::TestAccess;

namespace {

// The window opened on a card game, showing its first pair.
struct Opened
{
    // Member order matters: dialogs, beeper and f are built before the window and destroyed after
    // it, so w never outlives the helpers around it.
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    EditorWindowFixture f;
    WinMain w;
    QDir cartes;

    Opened()
    {
        // The game must be on disk and the fixture attached before Event_Open runs.
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        cartes = QDir(f.jeux + QStringLiteral("/Classic/Cartes"));
        f.attach(w, true);
        w.Event_Open();
        // Forgets the calls recorded while opening, so that enablings() counts only what happens
        // after construction, a test's own setup included.
        f.calls.clear();
    }

    // Counts the recorded EnableMenuBoutons calls since the list was last cleared. Tests compare
    // it with an exact number, so a command that refreshes twice fails as well as one that never
    // does.
    int enablings() const { return int(f.callsOf(QStringLiteral("EnableMenuBoutons")).size()); }

    // The kind of a short name ("img", "txt", "son", "" for none).
    static QString kindOf(const QString& shortKind)
    {
        if (shortKind == QLatin1String("img"))
            return QLatin1String(bdxcreator::kCarteTypeImg);
        if (shortKind == QLatin1String("txt"))
            return QLatin1String(bdxcreator::kCarteTypeTxt);
        if (shortKind == QLatin1String("son"))
            return QLatin1String(bdxcreator::kCarteTypeSon);
        // Any other short name also ends here and yields an empty kind, which is how the window's
        // TypCart fields represent an empty card.
        return {};
    }

    // A card of that kind with a file of its own and its file-type list (a
    // picture card in JPEG, a text card, a WAVE sound), or an empty card.
    void setCard(bool card1, const QString& shortKind)
    {
        // The kind goes into the window before the file-type list is filled below, because the
        // rows of that list depend on the kind as well as on the extension.
        const QString kind = kindOf(shortKind);
        (card1 ? w.TypCart1 : w.TypCart2) = kind;
        QString extension;
        if (shortKind == QLatin1String("img"))
            extension = QStringLiteral(".jpeg");
        else if (shortKind == QLatin1String("txt"))
            extension = QStringLiteral(".txt");
        else if (shortKind == QLatin1String("son"))
            extension = QStringLiteral(".wav");
        // The extension is empty exactly when the short name was none of the three kinds, so this
        // one test separates empty cards from the others.
        if (extension.isEmpty()) {
            // An empty card holds no picture.
            TestAccess::elt(w, card1) = QFileInfo();
            // Both the original and the shown picture are dropped. In the other branch the
            // pictures are left as they are, so a test that needs particular ones assigns them
            // after setCard.
            TestAccess::org(w, card1) = QImage();
            (card1 ? w.ImgCarte1 : w.ImgCarte2) = QImage();
        } else {
            // Card 1 as a picture gets "S-1.jpeg" and card 2 gets "S-2.jpeg". The digit keeps the
            // two files apart when both cards have the same kind, so a swap of the paths can be
            // seen.
            const QString path = cartes.filePath(QStringLiteral("S-%1%2").arg(card1 ? 1 : 2).arg(extension));
            // The content is a single letter, not a real picture or sound. The file only has to
            // exist, and nothing in these tests may rely on decoding it.
            testsupport::writeTestFile(path, "x");
            TestAccess::elt(w, card1) = QFileInfo(path);
        }
        TestAccess::FairePopTypeFichC(w, card1, extension);
    }

    // Sets a control without its handler acting, as the window does.
    template <class F>
    void quietly(F change)
    {
        // Handlers act only while initProg is true. The flag is set back to true rather than to
        // its earlier value, so calls must not be nested: the inner one would switch handlers on
        // for the rest of the outer change.
        bdxcreator::app()->initProg = false;
        change();
        bdxcreator::app()->initProg = true;
    }
};

// The two cards' kinds ("img", "txt", "son", "" for none) and modified
// flags before a command, and the flags expected after it.
void addCardColumns()
{
    // Rows must stream their values in this order: both kinds, both flags before the command, both
    // flags after it. The fetching tests look the columns up by these names.
    QTest::addColumn<QString>("kind1");
    QTest::addColumn<QString>("kind2");
    QTest::addColumn<bool>("modified1");
    QTest::addColumn<bool>("modified2");
    QTest::addColumn<bool>("expected1");
    QTest::addColumn<bool>("expected2");
}

QImage picture(QSize size, QColor colour, int dotsPerMeter)
{
    // Builds a picture that shows up a careless copy: the corner pixel is nearly transparent, and
    // the vertical resolution differs from the horizontal one. For 3000 dots per metre across, it
    // holds 3100 down.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(1, 2, 3, 4));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter + 100);
    return image;
}

} // namespace

// The pair below the two cards: swapping them, its name, its ordering and
// the file type of each card.
class TestEditorPair : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    // The screen and HTTP doubles are declared before the shared window, so they exist before it
    // is built and would be destroyed after it.
    testsupport::CannedHttp m_http;
    std::unique_ptr<Opened> m_shared; // one window for the file-type table

private slots:
    // The window is built here rather than in the constructor and released in cleanupTestCase, so
    // its life falls inside the test run.
    void initTestCase() { m_shared = std::make_unique<Opened>(); }
    void cleanupTestCase() { m_shared.reset(); }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shown");
        // The order is part of the expectation: Bmp is row 0, Png row 1 and Jpeg row 2. Tests
        // further down choose types by these indexes.
        const QStringList pictures { "Bmp", "Png", "Jpeg" };
        QTest::newRow("jpeg") << "img" << ".jpeg" << pictures << "Jpeg";
        QTest::newRow("jpg") << "img" << ".jpg" << pictures << "Jpeg";
        // The extension is matched without regard to case.
        QTest::newRow("JPG in capitals") << "img" << ".JPG" << pictures << "Jpeg";
        QTest::newRow("bmp") << "img" << ".bmp" << pictures << "Bmp";
        QTest::newRow("png") << "img" << ".png" << pictures << "Png";
        // PICT cannot be written here: listed nowhere, shown for no file.
        QTest::newRow("pct") << "img" << ".pct" << pictures << "";
        QTest::newRow("pict") << "img" << ".pict" << pictures << "";
        QTest::newRow("gif") << "img" << ".gif" << pictures << "";
        QTest::newRow("tif") << "img" << ".tif" << pictures << "";
        QTest::newRow("tiff") << "img" << ".tiff" << pictures << "";
        // A picture card lists the same three types whatever its extension; only the selection is
        // lost when none matches. Text and sound cards differ: an unsupported extension leaves
        // their list empty.
        QTest::newRow("picture without extension") << "img" << "" << pictures << "";
        QTest::newRow("text") << "txt" << ".txt" << QStringList { "Text" } << "Text";
        QTest::newRow("text of another extension") << "txt" << ".rtf" << QStringList() << "";
        QTest::newRow("aif") << "son" << ".aif" << QStringList { "Aiff" } << "Aiff";
        QTest::newRow("aiff") << "son" << ".aiff" << QStringList { "Aiff" } << "Aiff";
        QTest::newRow("wav") << "son" << ".wav" << QStringList { "WAVE" } << "WAVE";
        QTest::newRow("mp3") << "son" << ".mp3" << QStringList { "MPG3" } << "MPG3";
        QTest::newRow("sfil") << "son" << ".sfil" << QStringList { "Sfil" } << "Sfil";
        // This row carries the bare extension as its name, unlike the other sounds, which show a
        // type name of their own.
        QTest::newRow("aac keeps its own type") << "son" << ".aac" << QStringList { "aac" } << "aac";
        QTest::newRow("sound of another extension") << "son" << ".ogg" << QStringList() << "";
        // Without a kind the extension is ignored: a .png file that would select "Png" on a
        // picture card lists nothing here.
        QTest::newRow("erased card") << "" << ".png" << QStringList() << "";
    }

    void fileTypes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, extension);
        QFETCH(QStringList, rows);
        QFETCH(QString, shown);
        WinMain& w = m_shared->w;
        // Filling a list never runs its handler, which would end text editing.
        w.BevButtEditTxt()->setChecked(true);
        for (const bool card1 : { true, false }) {
            (card1 ? w.TypCart1 : w.TypCart2) = Opened::kindOf(kind);
            bdxcreator::PopupMenu* popup = card1 ? w.PopMenuTypFichC1() : w.PopMenuTypFichC2();
            // Switched off on purpose, so that the check after the call proves that
            // FairePopTypeFichC itself leaves the flag on.
            bdxcreator::app()->initProg = false;
            TestAccess::FairePopTypeFichC(w, card1, extension);
            QVERIFY(bdxcreator::app()->initProg);
            QCOMPARE(rowsOf(popup), rows);
            QCOMPARE(popup->Text(), shown);
        }
        // Still checked after both lists were filled. Choosing a row through the handler would
        // have unchecked it, as ordering_andFileType_endTextEditing shows.
        QVERIFY(w.BevButtEditTxt()->isChecked());
        w.BevButtEditTxt()->setChecked(false);
    }

    void swap_exchangesTheCards_data()
    {
        addCardColumns();
        // A card with a file counts as modified after a swap; an empty card
        // only when the card it came from was.
        QTest::newRow("picture and empty") << "img" << "" << false << false << false << true;
        // Card 2's flag travels with its emptiness: card 1 becomes empty and stays marked because
        // the card it received was modified. Card 2 is marked simply because it now has a file.
        QTest::newRow("picture and modified empty") << "img" << "" << false << true << true << true;
        QTest::newRow("both empty") << "" << "" << false << false << false << false;
        // With no file on either side the flags just change places, so true and false become false
        // and true.
        QTest::newRow("both empty, card 1 modified") << "" << "" << true << false << false << true;
        QTest::newRow("sound and text") << "son" << "txt" << false << false << true << true;
        QTest::newRow("text and picture, both modified") << "txt" << "img" << true << true << true << true;
    }

    void swap_exchangesTheCards()
    {
        QFETCH(QString, kind1);
        QFETCH(QString, kind2);
        QFETCH(bool, modified1);
        QFETCH(bool, modified2);
        QFETCH(bool, expected1);
        QFETCH(bool, expected2);
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, kind1);
        o.setCard(false, kind2);
        // Card 1's chosen file type follows it to card 2.
        o.quietly([&] { w.PopMenuTypFichC1()->setListIndex(w.PopMenuTypFichC1()->ListCount() > 0 ? 0 : -1); });
        // For a picture this reads "Bmp", row 0, although the file is a .jpeg. The check after the
        // swap can therefore tell a choice that was carried over from one worked out again from
        // the extension.
        const QString type1 = w.PopMenuTypFichC1()->Text();
        const QString type2 = w.PopMenuTypFichC2()->Text();
        // Only picture cards have an original, while any card that is not empty has a shown
        // picture. All four differ in size and colour, so a mix-up between cards or between
        // original and shown picture fails.
        const QImage org1 = kind1 == "img" ? picture(QSize(30, 20), Qt::red, 3000) : QImage();
        const QImage org2 = kind2 == "img" ? picture(QSize(12, 40), Qt::blue, 4000) : QImage();
        const QImage shown1 = kind1.isEmpty() ? QImage() : picture(QSize(100, 142), Qt::yellow, 2835);
        const QImage shown2 = kind2.isEmpty() ? QImage() : picture(QSize(50, 71), Qt::cyan, 2835);
        TestAccess::org(w, true) = org1;
        TestAccess::org(w, false) = org2;
        w.ImgCarte1 = shown1;
        w.ImgCarte2 = shown2;
        TestAccess::setCentre(w, true, QPoint(10, -20));
        TestAccess::setCentre(w, false, QPoint(300, 40));
        o.quietly([&] {
            w.SliderWc1()->setValue(40000);
            w.SliderHc1()->setValue(3);
        });
        // Card 2's scales are plain numbers in the window, with no slider to set. Both 40000 and
        // 50000 exceed what a qint16 holds, so the values also show that scales are not narrowed
        // on the way.
        TestAccess::sliderW2(w) = 12345;
        TestAccess::sliderH2(w) = 50000;
        const QString file1 = TestAccess::elt(w, true).filePath();
        const QString file2 = TestAccess::elt(w, false).filePath();
        // The flags are set last, directly before the command, so that no earlier setup step can
        // disturb them.
        w.DrapSauverCart1 = modified1;
        w.DrapSauverCart2 = modified2;

        // Goes through the button's action; the other swap tests call InverserCartes directly.
        w.PushButtInvCart_Action();

        QCOMPARE(w.TypCart1, Opened::kindOf(kind2));
        QCOMPARE(w.TypCart2, Opened::kindOf(kind1));
        QCOMPARE(TestAccess::elt(w, true).filePath(), file2);
        QCOMPARE(TestAccess::elt(w, false).filePath(), file1);
        QCOMPARE(w.PopMenuTypFichC1()->Text(), type2);
        QCOMPARE(w.PopMenuTypFichC2()->Text(), type1);
        QCOMPARE(TestAccess::org(w, true), org2);
        QCOMPARE(TestAccess::org(w, false), org1);
        // QImage equality ignores the resolution, so it is checked separately: 3000 + 100 = 3100.
        if (!org1.isNull())
            QCOMPARE(TestAccess::org(w, false).dotsPerMeterY(), 3100);
        QCOMPARE(w.ImgCarte1, shown2);
        QCOMPARE(w.ImgCarte2, shown1);
        QCOMPARE(TestAccess::centre(w, true), QPoint(300, 40));
        QCOMPARE(TestAccess::centre(w, false), QPoint(10, -20));
        // Card 1's scales land in its sliders, card 2's in the plain numbers, so the swap has to
        // convert between the two forms.
        QCOMPARE(w.SliderWc1()->value(), 12345);
        QCOMPARE(w.SliderHc1()->value(), 50000);
        QCOMPARE(TestAccess::sliderW2(w), 40000);
        QCOMPARE(TestAccess::sliderH2(w), 3);
        // The percentage fields follow; the pictures are not scaled again.
        QCOMPARE(w.TxtFieldSlidWc1()->text(), bdxcreator::scalePercentText(12345));
        QCOMPARE(w.DrapSauverCart1, expected1);
        QCOMPARE(w.DrapSauverCart2, expected2);
        // One refresh for the whole swap. The setup above is counted too, so it must not cause
        // any.
        QCOMPARE(o.enablings(), 1);
        QVERIFY(o.dialogs.plainMessages.isEmpty());
    }

    void swap_exchangesTheTextFormats()
    {
        Opened o;
        WinMain& w = o.w;
        // Both cards are empty, so the text and its format are shown to move even when no card has
        // the text kind.
        o.setCard(true, QString());
        o.setCard(false, QString());
        o.quietly([&] {
            w.TxtAreaC1()->setPlainText(QStringLiteral("Un\nDeux"));
            w.EdFieldTaillTxtC1()->setText(QString());
            w.BevButtCentrTxt()->setChecked(true);
            w.ChBoxCoulText()->setChecked(false);
            w.ChBoxPrLgTitr()->setChecked(true);
            w.SliderWc1()->setValue(40000);
        });
        // Size 0 goes with the empty size field set above. After the second swap the field must be
        // empty again, not "0".
        w.EdTailleTextCart1 = 0;
        w.CoulTextCart1 = QColor(255, 0, 0, 0); // red, switched off
        w.TexteC2 = QStringLiteral("Trois");
        w.EdTailleTextCart2 = 24;
        w.DrapCentrText2 = false;
        w.CoulTextCart2 = QColor(0, 0, 255); // blue, on
        w.DrapPrLgTitr2 = false;
        TestAccess::sliderW2(w) = 10000;

        w.InverserCartes();
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("Trois"));
        // Card 2 keeps the text as card 1 held it, with CR line ends.
        QCOMPARE(w.TexteC2, QStringLiteral("Un\rDeux"));
        QCOMPARE(w.EdTailleTextCart1, qint16(24));
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("24"));
        QVERIFY(!w.BevButtCentrTxt()->isChecked());
        QVERIFY(w.DrapCentrText2);
        QCOMPARE(w.CoulTextCart1, QColor(0, 0, 255));
        QVERIFY(w.ChBoxCoulText()->isChecked());
        // The colour's alpha holds the on/off state: 0 unchecks the box and 255 checks it. The red
        // itself survives while switched off, so the comparison includes it.
        QCOMPARE(w.CoulTextCart2, QColor(255, 0, 0, 0));
        QVERIFY(!w.ChBoxPrLgTitr()->isChecked());
        QVERIFY(w.DrapPrLgTitr2);
        // No handler of the controls acted on the empty cards.
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        // A handler that had drawn the new text would have left a picture here.
        QVERIFY(w.ImgCarte1.isNull());

        // A second swap must restore everything, including the LF line ends in the text area and
        // the unchecked colour box.
        w.InverserCartes();
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("Un\nDeux"));
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QString());
        QVERIFY(w.BevButtCentrTxt()->isChecked());
        QVERIFY(!w.ChBoxCoulText()->isChecked());
        QCOMPARE(w.CoulTextCart1, QColor(255, 0, 0, 0));
        QVERIFY(w.ChBoxPrLgTitr()->isChecked());
        QCOMPARE(w.SliderWc1()->value(), 40000);
        QCOMPARE(w.TxtFieldSlidWc1()->text(), bdxcreator::scalePercentText(40000));
        QCOMPARE(o.enablings(), 2);
    }

    void swap_endsTextEditingFirst()
    {
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("txt"));
        o.setCard(false, QString());
        w.DrapSauverCart1 = false;
        w.DrapSauverCart2 = false;
        // Card 2 is empty but still has a text stored, which must reach card 1's text area after
        // the swap.
        w.TexteC2 = QStringLiteral("Chien");
        o.quietly([&] { w.TxtAreaC1()->setPlainText(QStringLiteral("Chat")); });
        // Switched on outside quietly, so the window really is in text editing when the swap
        // starts.
        w.BevButtEditTxt()->setChecked(true);

        w.InverserCartes();
        QVERIFY(!w.BevButtEditTxt()->isChecked());
        QCOMPARE(w.TypCart2, QLatin1String(bdxcreator::kCarteTypeTxt));
        QVERIFY(w.DrapSauverCart2);
        QCOMPARE(w.TexteC2, QStringLiteral("Chat"));
        QCOMPARE(w.TxtAreaC1()->toPlainText(), QStringLiteral("Chien"));
    }

    void swap_cardWithoutItsFile_isReportedAndSwapped()
    {
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("img"));
        o.setCard(false, QString());
        // Takes away the file but leaves the picture kind, the contradiction that the swap
        // reports.
        TestAccess::elt(w, true) = QFileInfo();
        w.InverserCartes();
        QCOMPARE(o.dialogs.plainMessages,
                 QStringList { "Please contact the authors.\nInvCart : C1_Elt is Nil and TypCart1 should be '' "
                               "and is 'CarteTypeImg' !" });
        QCOMPARE(w.TypCart2, QLatin1String(bdxcreator::kCarteTypeImg));
        // The chosen type still follows the card.
        QCOMPARE(w.PopMenuTypFichC2()->Text(), QStringLiteral("Jpeg"));
        // The flag depends on the file, not on the kind: card 2 is now a picture card, yet without
        // a file the swap does not mark it.
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
    }

    void name_refusesWhatCannotNameAFile_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString chat = QStringLiteral("Chat");
        QTest::newRow("a new name") << chat << "Chats" << true;
        QTest::newRow("emptied") << chat << "" << true;
        QTest::newRow("a dot inside") << chat << "Ch.at" << true;
        QTest::newRow("blanks and accents") << chat << "Chat gris é" << true;
        QTest::newRow("tab") << chat << "Chat\t" << false;
        QTest::newRow("backslash") << chat << "Ch\\at" << false;
        // This name breaks two rules, the leading dot and the slash. The slash alone is tried as
        // "Lion/" in name_afterARefusal_theLastAcceptedNameComesBack.
        QTest::newRow("slash") << chat << "../Chat" << false;
        QTest::newRow("line feed") << chat << "Ch\nat" << false;
        QTest::newRow("carriage return") << chat << "Chat\r" << false;
        // Joined as a QString because a C string literal would end at the NUL and arrive as plain
        // "Chat", which is a valid name.
        QTest::newRow("nul") << chat << (chat + QChar(0)) << false;
        QTest::newRow("delete") << chat << (chat + QChar(127)) << false;
        QTest::newRow("leading dot") << chat << ".Chat" << false;
        QTest::newRow("dot dot") << chat << ".." << false;
        // The mark is the leading backslash. As long as it remains the text is refused like any
        // other backslash, so the name has to be replaced as a whole, as in the next row.
        QTest::newRow("typing after the mark of a new pair") << "\\Paire 01" << "\\Paire 01x" << false;
        QTest::newRow("replacing the mark of a new pair") << "\\Paire 01" << "Chat" << true;
    }

    void name_refusesWhatCannotNameAFile()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Opened o;
        WinMain& w = o.w;
        // The naming rules apply to pairs, whose rows come after the fixed ones at the top of the
        // list. Row 1, for example, takes any text.
        QVERIFY(w.PopupCartes()->ListIndex() > 2);
        o.setCard(true, QStringLiteral("img"));
        o.setCard(false, QString());
        // The flags start as the opposite of the cards' content: card 1 has a file and is
        // unmarked, card 2 is empty and marked. An accepted name therefore flips both, and a
        // refused one leaves both visible as they were.
        w.DrapSauverCart1 = false;
        w.DrapSauverCart2 = true;
        // Set quietly, because the start with a backslash would itself be refused. It still has to
        // count as the last good name, since a refusal brings it back.
        o.quietly([&] { w.TxtFieldNomC()->setText(start); });

        w.TxtFieldNomC()->setText(typed);
        QCOMPARE(w.TxtFieldNomC()->text(), accepted ? typed : start);
        // Exactly one beep for a refusal: putting the old text back changes the field again, and
        // that change must not beep.
        QCOMPARE(int(o.beeper.count), accepted ? 0 : 1);
        // An accepted name marks the cards by their content; a refused one
        // marks nothing.
        QCOMPARE(w.DrapSauverCart1, accepted);
        QCOMPARE(w.DrapSauverCart2, !accepted);
        QCOMPARE(o.enablings(), accepted ? 1 : 0);
        QVERIFY(o.dialogs.boxes.empty());
    }

    void name_afterARefusal_theLastAcceptedNameComesBack()
    {
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("txt"));
        w.TxtFieldNomC()->setText(QStringLiteral("Lion"));
        w.TxtFieldNomC()->setText(QStringLiteral("Lion/"));
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("Lion"));
        // 4 is the length of "Lion", so the cursor stands at the end and typing can go on there.
        QCOMPARE(w.TxtFieldNomC()->cursorPosition(), 4);
    }

    void name_onTheFixedRows_takesEveryText()
    {
        Opened o;
        WinMain& w = o.w;
        w.PopupCartes()->setListIndex(1);
        // Selecting the row runs the window's handlers, so the flags and the recorded calls are
        // reset only after it.
        w.DrapSauverCart1 = false;
        w.DrapSauverCart2 = false;
        o.f.calls.clear();
        // Combines a leading dot, a backslash and a tab, each of which is refused in the name of a
        // pair.
        w.TxtFieldNomC()->setText(QStringLiteral(".a\\b\t"));
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral(".a\\b\t"));
        QCOMPARE(int(o.beeper.count), 0);
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        QCOMPARE(o.enablings(), 0);
    }

    void name_whileEditingText_endsEditingAndKeepsTheTyping()
    {
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("txt"));
        w.BevButtEditTxt()->setChecked(true);
        w.TxtFieldNomC()->setText(QStringLiteral("Zèbre"));
        QVERIFY(!w.BevButtEditTxt()->isChecked());
        // Ending the editing must not put the previous name back over the one just typed.
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("Zèbre"));
    }

    void ordering_marksTheCardsByTheirContent_data()
    {
        addCardColumns();
        QTest::newRow("picture and empty") << "img" << "" << false << false << true << false;
        QTest::newRow("picture and modified empty") << "img" << "" << false << true << true << false;
        QTest::newRow("empty and sound") << "" << "son" << true << false << false << true;
        // Card 2 is empty, yet its flag is not cleared: when both flags are already set, the
        // marking is skipped altogether, and with it the refresh counted at the end of the test.
        QTest::newRow("both already modified") << "img" << "" << true << true << true << true;
    }

    void ordering_marksTheCardsByTheirContent()
    {
        QFETCH(QString, kind1);
        QFETCH(QString, kind2);
        QFETCH(bool, modified1);
        QFETCH(bool, modified2);
        QFETCH(bool, expected1);
        QFETCH(bool, expected2);
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, kind1);
        o.setCard(false, kind2);
        w.DrapSauverCart1 = modified1;
        w.DrapSauverCart2 = modified2;
        // The first ordering has to be the checked one, otherwise the click below would change
        // nothing.
        QVERIFY(w.RdButtOrdo(0)->isChecked());
        w.RdButtOrdo(1)->click();
        QVERIFY(w.RdButtOrdo(1)->isChecked());
        QCOMPARE(w.DrapSauverCart1, expected1);
        QCOMPARE(w.DrapSauverCart2, expected2);
        QCOMPARE(o.enablings(), modified1 && modified2 ? 0 : 1);
    }

    void ordering_andFileType_endTextEditing_data()
    {
        QTest::addColumn<bool>("ordering");
        QTest::newRow("ordering") << true;
        QTest::newRow("file type") << false;
    }

    void ordering_andFileType_endTextEditing()
    {
        QFETCH(bool, ordering);
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("txt"));
        w.BevButtEditTxt()->setChecked(true);
        // A .txt card lists the single row "Text", which is already selected. Choosing row 0 again
        // must still end the editing.
        if (ordering)
            w.RdButtOrdo(1)->click();
        else
            w.PopMenuTypFichC1()->setListIndex(0);
        QVERIFY(!w.BevButtEditTxt()->isChecked());
    }

    void fileType_choosingAnother_marksNothing()
    {
        Opened o;
        WinMain& w = o.w;
        o.setCard(true, QStringLiteral("img"));
        o.setCard(false, QStringLiteral("img"));
        w.DrapSauverCart1 = false;
        w.DrapSauverCart2 = false;
        // Both lists start on Jpeg, row 2, because setCard gives picture cards .jpeg files. Row 1
        // is Png and row 0 is Bmp, so both choices are real changes.
        w.PopMenuTypFichC1()->setListIndex(1);
        w.PopMenuTypFichC2()->setListIndex(0);
        QCOMPARE(w.PopMenuTypFichC1()->Text(), QStringLiteral("Png"));
        QCOMPARE(w.PopMenuTypFichC2()->Text(), QStringLiteral("Bmp"));
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        QCOMPARE(o.enablings(), 0);
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any window is built. Declared first, it is also
    // destroyed last, after the test object.
    bdxcreator::App app(argc, argv);
    TestEditorPair test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_pair.moc"
