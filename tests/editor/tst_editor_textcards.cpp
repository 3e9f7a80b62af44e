/*
 * Drives the text-card controls of the editor window with simulated keys and clicks, and checks
 * the size, the title line, the colour, the centring and the text written to the file. A
 * TextWindow sets up the window on a chosen row. The tests then read the window's fields, the "to
 * save" flag, the count of enabling calls and the drawn picture, which they compare with a fresh
 * drawing by PrepCtext. The App's initProg flag is shared by all of them: while it is false the
 * controls' handlers stand aside, so a test clears it around its own setup and sets it again
 * before acting as the user.
 */
#include "app/App.h"
#include "window/WinMain.h"

#include "PlatformDoubles.h"
#include "TestSupport.h"

#include "TextCardAutoSize.h"
#include "TextCardRenderer.h"

#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

namespace bdxcreator {

// Card 1's file and the recorded first line break.
class TestAccess
{
public:
    static QFileInfo C1_Elt(const WinMain& w) { return w.C1_Elt; }
    static void ActBevButEdTxt(WinMain& w, bool on, bool keepFocus) { w.ActBevButEdTxt(on, keepFocus); }
    static QPoint centre(const WinMain& w) { return {w.Canv1X, w.Canv1Y}; }
    // The window keeps the centre as two 16-bit numbers, so a point outside -32768 to 32767 would
    // not survive the conversion.
    static void setCentre(WinMain& w, QPoint p)
    {
        w.Canv1X = qint16(p.x());
        w.Canv1Y = qint16(p.y());
    }
};

} // namespace bdxcreator

using bdxcreator::TestAccess;
using bdxcreator::WinMain;

namespace {

// The value TypCart1 holds for a text card. Tests assign it directly to get a text card without
// going through the edit button.
constexpr char kTxt[] = "CarteTypeTxt";

// A window on the pair row "Lion" of the card game "Jeu", default text size
// 10, the guard on, the enabling calls counted.
struct TextWindow
{
    // The doubles and the folder are declared before the window because members are destroyed in
    // reverse order: the window goes first, while what it may use still exists.
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::FakeKeys keys;
    QTemporaryDir root;
    WinMain w;
    // Raised by the window's EnableMenuBoutons hook. Tests expect 1 after a first change and 0
    // when nothing was marked, so it also shows a change being marked twice.
    int enablings = 0;

    // Rows 0 to 2 are the notice, the background and the card back, so the default row 3 is the
    // first pair row. Tests of the other kinds pass 0, 1 or 2, and -1 selects no row.
    explicit TextWindow(int row = 3)
    {
        QDir().mkpath(root.filePath(QStringLiteral("Jeu/Cartes")));
        bdxcreator::App* a = bdxcreator::app();
        a->DossJeux = QFileInfo(root.path());
        WinMain::Hooks hooks;
        // The hook keeps the address of this object, so a TextWindow has to stay where it was
        // built for as long as its window lives.
        hooks.EnableMenuBoutons = [this] { ++enablings; };
        w.setHooks(hooks);
        w.NomJeuCour = QStringLiteral("Jeu");
        w.DefTailleTextCartes = 10;
        // The rows, the selection and the name are filled in with the guard off, so that they do
        // not count as the user's choices. The last line turns it on again, whatever state an
        // earlier test left it in.
        a->initProg = false;
        for (const char* name : {"Copyright jeu", "Fond jeu", "Dos carte", "Lion"})
            w.PopupCartes()->AddRow(QString::fromUtf8(name));
        w.PopupCartes()->setListIndex(row);
        w.TxtFieldNomC()->setText(QStringLiteral("Lion"));
        a->initProg = true;
    }

    // Focus events reach only an active window.
    bool activate()
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }

    // A text card of text shown for editing, nothing marked yet.
    void editText(const QString& text)
    {
        // The type is set before editing is switched on, so the window finds an existing text card
        // and does not make a new one with its own file name and boxes.
        w.TypCart1 = QLatin1String(kTxt);
        bdxcreator::app()->initProg = false;
        w.TxtAreaC1()->setPlainText(text);
        bdxcreator::app()->initProg = true;
        // setChecked emits no clicked signal, so the switch to editing is run by the direct call
        // that follows.
        w.BevButtEditTxt()->setChecked(true);
        TestAccess::ActBevButEdTxt(w, true, false);
        // Switching editing on may itself mark the card. Clearing the flag and the count here lets
        // a test see just the changes it makes afterwards.
        w.DrapSauverCart1 = false;
        enablings = 0;
    }

    // Card 1 as PrepCtext draws it now; the card on show is left as it was.
    QImage drawnCard()
    {
        // PrepCtext leaves its result in ImgCarte1, the same picture the tests examine. The shown
        // one is set aside and put back, so a call inside a comparison does not replace what is
        // being checked.
        const QImage shown = w.ImgCarte1;
        w.PrepCtext();
        const QImage drawn = w.ImgCarte1;
        w.ImgCarte1 = shown;
        return drawn;
    }
};

// Position counts characters from 0, so 0 puts the cursor at 1 and reads the first one. For a line
// break the cursor lands at the start of the next line, where Qt gives the format of the character
// after it if the line is not empty.
bool boldAt(const QTextEdit* area, int position)
{
    QTextCursor cursor(area->document());
    cursor.setPosition(position + 1); // the format of the character before
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

// The pixel size the text area shows at position.
int pixelSizeAt(const QTextEdit* area, int position)
{
    QTextCursor cursor(area->document());
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    // A character without a pixel size of its own is shown in the area's font, so that font's size
    // is the one to report.
    return format.hasProperty(QTextFormat::FontPixelSize) ? format.intProperty(QTextFormat::FontPixelSize)
                                                         : area->font().pixelSize();
}

} // namespace

// A failed check leaves its test function at once, possibly with initProg still false. This does
// not spread, because each test builds its own TextWindow, whose constructor sets the flag to
// true.
class TestEditorTextCards : public QObject
{
    Q_OBJECT

private slots:
    // Sizes run from 6 to 144. A number outside is brought to the nearer bound with one beep: 3
    // becomes 6, and 200 becomes 144. Zero, however written, means no size of its own and empties
    // the field without a beep, and leading zeros are dropped, so 007 becomes 7.
    void sizeField_appliedOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("beeps");
        QTest::newRow("empty") << "" << "" << 0 << 0;
        QTest::newRow("0") << "0" << "" << 0 << 0;
        QTest::newRow("00") << "00" << "" << 0 << 0;
        QTest::newRow("007") << "007" << "7" << 7 << 0;
        QTest::newRow("3") << "3" << "6" << 6 << 1;
        QTest::newRow("5") << "5" << "6" << 6 << 1;
        QTest::newRow("6") << "6" << "6" << 6 << 0;
        QTest::newRow("144") << "144" << "144" << 144 << 0;
        QTest::newRow("145") << "145" << "144" << 144 << 1;
        QTest::newRow("200") << "200" << "144" << 144 << 1;
        QTest::newRow("999") << "999" << "144" << 144 << 1;
    }
    void sizeField_appliedOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(int, size);
        QFETCH(int, beeps);
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        w.TypCart1 = QLatin1String(kTxt);
        // No row of the table ends at 20, so leaving the field is a real change for all of them
        // and must mark the card exactly once.
        w.EdTailleTextCart1 = 20;
        w.EdFieldTaillTxtC1()->setFocus();
        w.EdFieldTaillTxtC1()->clear();
        QTest::keyClicks(w.EdFieldTaillTxtC1(), typed);
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), typed);
        // Return leaves the field, which applies the size.
        QTest::keyClick(w.EdFieldTaillTxtC1(), Qt::Key_Return);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.CanvFocus()));
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), field);
        QCOMPARE(int(w.EdTailleTextCart1), size);
        QCOMPARE(tw.beeper.count.load(), beeps);
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);
        // The card is drawn at the size (the default one for 0).
        QVERIFY(!w.ImgCarte1.isNull());
        // The shown card has to match a fresh drawing with the current settings, which proves that
        // leaving the field redrew it.
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
    }

    // The keypad's Enter has to work as Return does. The size 12 it applies is the starting point
    // of the two later parts, so their order matters.
    void sizeField_enterLeavesIt_andTheGuardKeepsItsSize()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        w.EdFieldTaillTxtC1()->setFocus();
        w.EdFieldTaillTxtC1()->clear();
        QTest::keyClicks(w.EdFieldTaillTxtC1(), QStringLiteral("12"));
        QTest::keyClick(w.EdFieldTaillTxtC1(), Qt::Key_Enter);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.CanvFocus()));
        QCOMPARE(int(w.EdTailleTextCart1), 12);

        // Left again unchanged, or with the same size written otherwise: not
        // a change of the card.
        for (const char* same : { "12", "012" }) {
            // Both texts read as 12, the size already held. The field is rewritten as "12", and
            // neither the flag nor the count may move.
            w.DrapSauverCart1 = false;
            tw.enablings = 0;
            w.EdFieldTaillTxtC1()->setFocus();
            w.EdFieldTaillTxtC1()->setText(QLatin1String(same));
            w.CanvFocus()->setFocus();
            QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("12"));
            QVERIFY(!w.DrapSauverCart1);
            QCOMPARE(tw.enablings, 0);
        }

        // A focus change made while the program sets controls applies nothing.
        w.DrapSauverCart1 = false;
        // The field gets the focus and its new text with the guard on. Just the loss of focus
        // happens with it off, so that is the step shown to apply nothing: 30 is in the field, but
        // the size stays 12.
        w.EdFieldTaillTxtC1()->setFocus();
        w.EdFieldTaillTxtC1()->setText(QStringLiteral("30"));
        bdxcreator::app()->initProg = false;
        w.CanvFocus()->setFocus();
        bdxcreator::app()->initProg = true;
        QCOMPARE(int(w.EdTailleTextCart1), 12);
        QVERIFY(!w.DrapSauverCart1);
    }

    // From no size of its own (0), either arrow gives the default 10, not 11 or 9. At 144 going up
    // and at 6 going down the size stays and one beep sounds.
    void arrows_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("autoFlags"); // -1 manual, else 1 fill height + 2 widest word
        const int none = int(Qt::NoModifier);
        QTest::newRow("no size of its own, up: the default") << 0 << true << none << 10 << 0 << -1;
        QTest::newRow("no size of its own, down: the default") << 0 << false << none << 10 << 0 << -1;
        QTest::newRow("12 up") << 12 << true << none << 13 << 0 << -1;
        QTest::newRow("12 down") << 12 << false << none << 11 << 0 << -1;
        QTest::newRow("144 up stays") << 144 << true << none << 144 << 1 << -1;
        QTest::newRow("6 down stays") << 6 << false << none << 6 << 1 << -1;
        // From here on the size column is a placeholder 0: arrows() works out the expected size
        // itself, since it depends on how the text fits the card. Shift gives 0 for both criteria,
        // even with Ctrl and Alt held.
        QTest::newRow("Shift") << 12 << true << int(Qt::ShiftModifier) << 0 << 0 << 0;
        QTest::newRow("Shift and Ctrl: Shift alone counts")
            << 12 << false << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 0 << 0 << 0;
        QTest::newRow("Ctrl: fill the height") << 12 << true << int(Qt::ControlModifier) << 0 << 0 << 1;
        QTest::newRow("Alt: widest word") << 12 << true << int(Qt::AltModifier) << 0 << 0 << 2;
        QTest::newRow("Ctrl and Alt: both") << 12 << false << int(Qt::ControlModifier | Qt::AltModifier) << 0 << 0
                                            << 3;
    }
    void arrows()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, modifiers);
        QFETCH(int, size);
        QFETCH(int, beeps);
        QFETCH(int, autoFlags);
        TextWindow tw;
        WinMain& w = tw.w;
        const QString text = QStringLiteral("Lion\nroi des animaux de la savane");
        w.TypCart1 = QLatin1String(kTxt);
        bdxcreator::app()->initProg = false;
        w.TxtAreaC1()->setPlainText(text);
        bdxcreator::app()->initProg = true;
        w.EdTailleTextCart1 = qint16(start);
        // A card without a size of its own shows an empty field, so the setup writes no "0" there.
        w.EdFieldTaillTxtC1()->setText(start ? QString::number(start) : QString());
        // The modifiers come from the key double, so they must be in place before the arrow is
        // called.
        tw.keys.setModifiers(Qt::KeyboardModifiers(modifiers));
        if (up)
            w.UpDownArrTaillTxtC()->Up();
        else
            w.UpDownArrTaillTxtC()->Down();
        // The direction of the arrow plays no part in an automatic size. The text area takes LF,
        // but the size is computed on text with CR, hence the conversion.
        if (autoFlags >= 0) {
            QString crText = text;
            crText.replace(u'\n', u'\r');
            // The two bits are tested separately: 3 asks for both criteria, 2 for the widest word
            // alone, 0 for neither.
            size = common::autoTextSize(crText, autoFlags & 1, true, autoFlags & 2);
        }
        QCOMPARE(int(w.EdTailleTextCart1), size);
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QString::number(size));
        QCOMPARE(tw.beeper.count.load(), beeps);
        // Held at a bound, an arrow changes nothing.
        QCOMPARE(w.DrapSauverCart1, size != start);
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
    }

    // The field still has the focus with 20 typed and not applied, while the window holds 12. The
    // arrow must take over the 20 before adding one, which gives 21; stepping from the old size
    // would give 13.
    void arrows_applyASizeStillBeingTypedFirst()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        w.EdTailleTextCart1 = 12;
        w.EdFieldTaillTxtC1()->setFocus();
        w.EdFieldTaillTxtC1()->clear();
        QTest::keyClicks(w.EdFieldTaillTxtC1(), QStringLiteral("20"));
        w.UpDownArrTaillTxtC()->Up();
        QCOMPARE(int(w.EdTailleTextCart1), 21);
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("21"));
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.CanvFocus()));
    }

    // If the criteria gave equal sizes, arrows() would pass whichever key the window obeyed. The
    // text must stay the same as the one in arrows(), with CR in place of LF.
    void arrows_chooseDifferentSizesByTheirKeys()
    {
        // The text of the arrows' table fits differently by each criterion,
        // so that the table tells the criteria apart.
        const QString text = QStringLiteral("Lion\rroi des animaux de la savane");
        // The set drops equal sizes, so its count is the number of different results among the
        // four combinations of flags. One pair may coincide.
        QSet<int> sizes;
        for (int flags = 0; flags < 4; ++flags)
            sizes << common::autoTextSize(text, flags & 1, true, flags & 2);
        QVERIFY2(sizes.size() >= 3, qPrintable(QString::number(sizes.size())));
    }

    void firstLineBreak_stylesTheTitle_data()
    {
        QTest::addColumn<bool>("title");
        QTest::newRow("title") << true;
        QTest::newRow("no title") << false;
    }
    void firstLineBreak_stylesTheTitle()
    {
        QFETCH(bool, title);
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        tw.editText(QString());
        bdxcreator::app()->initProg = false;
        w.ChBoxPrLgTitr()->setChecked(title);
        bdxcreator::app()->initProg = true;
        QTextEdit* area = w.TxtAreaC1();
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(area));

        QTest::keyClicks(area, QStringLiteral("Lion"));
        // The title is not bold while it is being typed; the first line break is what styles it.
        QVERIFY(!boldAt(area, 0));
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, QStringLiteral("roi"));
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("Lion\rroi"));
        // Characters 0 to 3 are "Lion", 4 is the break and 5 to 7 are "roi". The second line stays
        // plain even when the title box is ticked.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(boldAt(area, i), title);
        for (int i = 5; i < 8; ++i)
            QVERIFY(!boldAt(area, i));
        // 4 letters, the break and 3 letters make 8: styling the first line in mid-typing must not
        // move the caret away from the end.
        QCOMPARE(area->textCursor().position(), 8);
        // Typing marks nothing on a pair row: editing on and off does.
        QCOMPARE(tw.enablings, 0);
        QVERIFY(!w.DrapSauverCart1);
    }

    void firstLineBreak_alreadyThere_leavesTheStyleAlone()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        tw.editText(QStringLiteral("Lion\nroi"));
        QTextEdit* area = w.TxtAreaC1();
        QVERIFY(boldAt(area, 0));
        // Were the break styled again, the title box now unticked would
        // make the first line plain.
        bdxcreator::app()->initProg = false;
        w.ChBoxPrLgTitr()->setChecked(false);
        bdxcreator::app()->initProg = true;
        QTextCursor cursor = area->textCursor();
        // Switching editing on has added a final break, so the area holds "Lion", "roi" and an
        // empty line. Position 8 is just after "roi" and before that last break, which therefore
        // ends up after "des".
        cursor.setPosition(8);
        area->setTextCursor(cursor);
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, QStringLiteral("des"));
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("Lion\rroi\rdes\r"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(boldAt(area, i));
    }

    void noticeRow_firstKeystrokeMakesATextCard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no notice yet") << QString();
        QTest::newRow("a notice") << QString::fromLatin1(kTxt);
    }
    void noticeRow_firstKeystrokeMakesATextCard()
    {
        QFETCH(QString, kind);
        // Row 0 is the notice, whose text is typed straight into the area; the edit button takes
        // no part here.
        TextWindow tw(0);
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        w.TypCart1 = kind;
        w.TxtAreaC1()->show();
        w.TxtAreaC1()->setFocus();
        // The first key does two things at once: it gives the card the text type, even if it had
        // none, and marks it to be saved with a single enabling call.
        QTest::keyClick(w.TxtAreaC1(), Qt::Key_A);
        QCOMPARE(w.TypCart1, QString::fromLatin1(kTxt));
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);
        // That keystroke styles nothing, and the next ones mark nothing more.
        QTest::keyClick(w.TxtAreaC1(), Qt::Key_Return);
        QTest::keyClick(w.TxtAreaC1(), Qt::Key_B);
        QCOMPARE(tw.enablings, 1);
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("a\rb"));
    }

    void editingOn_makesAPairWithoutFilesATextCard()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        // A picture moved aside before: the text card sits on the frame.
        w.TypCart1 = QStringLiteral("CarteTypeImg");
        w.CanvC1()->resize(100, 142);
        TestAccess::setCentre(w, QPoint(7, 9));
        bdxcreator::app()->initProg = false;
        // The leading backslash belongs to the name of a pair without files. Switching editing on
        // must strip it, and must tick the title box that is unticked here.
        w.TxtFieldNomC()->setText(QStringLiteral("\\Lion"));
        w.ChBoxPrLgTitr()->setChecked(false);
        bdxcreator::app()->initProg = true;
        w.BevButtEditTxt()->click();

        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("Lion"));
        QVERIFY(w.ChBoxPrLgTitr()->isChecked());
        QCOMPARE(w.TypCart1, QString::fromLatin1(kTxt));
        // The middle of the 100 by 142 frame: 100 / 2 = 50 and 142 / 2 = 71.
        QCOMPARE(TestAccess::centre(w), QPoint(50, 71));
        QCOMPARE(TestAccess::C1_Elt(w).absoluteFilePath(),
                 QDir(tw.root.path()).absoluteFilePath(QStringLiteral("Jeu/Lion-1.txt")));
        // Editing chooses the file's name but writes nothing; the card is merely marked to be
        // saved.
        QVERIFY(!TestAccess::C1_Elt(w).exists());
        QVERIFY(w.DrapSauverCart1);
        QVERIFY(tw.enablings >= 1);
        QVERIFY(w.TxtAreaC1()->isVisible());
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.TxtAreaC1()));
        QCOMPARE(w.TxtAreaC1()->textCursor().position(), 0);
        // The guard changes made on the way ran no handler of theirs.
        QVERIFY(bdxcreator::app()->initProg);

        QTest::keyClicks(w.TxtAreaC1(), QStringLiteral("Roi"));
        w.BevButtEditTxt()->click();
        QVERIFY(!w.TxtAreaC1()->isVisible());
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.CanvFocus()));
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
        // The area was empty when editing began, and styling adds no final CR to an empty text, so
        // "Roi" comes back without one.
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("Roi"));
    }

    void editingOn_aTextCardKeepsItsFileAndBoxes()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        QVERIFY(tw.activate());
        bdxcreator::app()->initProg = false;
        w.ChBoxPrLgTitr()->setChecked(false);
        bdxcreator::app()->initProg = true;
        // Since editText gives the card its text type first, this takes the path of an existing
        // text card: the title box stays unticked, and no file name is set.
        tw.editText(QStringLiteral("Lion\r\nroi"));
        QVERIFY(!w.ChBoxPrLgTitr()->isChecked());
        QVERIFY(TestAccess::C1_Elt(w).filePath().isEmpty());
        QCOMPARE(w.TxtFieldNomC()->text(), QStringLiteral("Lion"));
        QCOMPARE(w.texteTxtAreaC1(), QStringLiteral("Lion\rroi\r"));
        QVERIFY(!boldAt(w.TxtAreaC1(), 0));

        // Switching off marks card 1 modified even with nothing typed.
        w.BevButtEditTxt()->click();
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);
    }

    // Styled text has CR as its line break and ends with exactly one, unless it is empty: "Lion"
    // gains one, while "Lion\nroi\n" gains none. The caret goes to the end of the first line, so 4
    // after "Lion" and 7 after the seven characters of the last row. A size of 0 is shown as the
    // default 10.
    void styling_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QString>("styled");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("pixels");
        QTest::newRow("empty") << "" << 0 << true << "" << 0 << 10;
        QTest::newRow("one line gets a CR") << "Lion" << 14 << true << "Lion\r" << 4 << 14;
        QTest::newRow("LF") << "Lion\nroi\n" << 0 << true << "Lion\rroi\r" << 4 << 10;
        QTest::newRow("CR LF, no title") << "Lion\r\nroi" << 20 << false << "Lion\rroi\r" << 4 << 20;
        QTest::newRow("no-break spaces kept") << QString::fromUtf8("Le\u00a0Lion") << 0 << true
                                              << QString::fromUtf8("Le\u00a0Lion\r") << 7 << 10;
    }
    void styling()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, title);
        QFETCH(QString, styled);
        QFETCH(int, caret);
        QFETCH(int, pixels);
        TextWindow tw;
        WinMain& w = tw.w;
        w.EdTailleTextCart1 = qint16(size);
        bdxcreator::app()->initProg = false;
        w.ChBoxPrLgTitr()->setChecked(title);
        w.TxtAreaC1()->setPlainText(text);
        // The guard is still off from the setup above, and the check that follows expects the
        // styling to have turned it on again by itself.
        w.MisEnFormTxtAreaC1();
        QVERIFY(bdxcreator::app()->initProg);
        QCOMPARE(w.texteTxtAreaC1(), styled);
        QCOMPARE(w.TxtAreaC1()->textCursor().position(), caret);
        QVERIFY(!w.TxtAreaC1()->textCursor().hasSelection());
        QCOMPARE(w.TxtAreaC1()->font().pixelSize(), pixels);
        // For the empty text this is -1, but the loop then has no character to visit. Otherwise
        // the break itself, at index 4 after "Lion", is already expected not to be bold.
        const int firstLine = int(styled.indexOf(u'\r'));
        for (int i = 0; i < styled.size(); ++i) {
            QCOMPARE(pixelSizeAt(w.TxtAreaC1(), i), pixels);
            QCOMPARE(boldAt(w.TxtAreaC1(), i), title && i < firstLine);
        }
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 0);
    }

    void colour_checkBoxSwitchesItKeepingItsShade()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        tw.editText(QStringLiteral("Lion\rroi"));
        w.CoulTextCart1 = QColor(200, 10, 20);
        bdxcreator::app()->initProg = false;
        w.ChBoxCoulText()->setChecked(true);
        bdxcreator::app()->initProg = true;

        w.ChBoxCoulText()->click(); // off
        // Off is stored as an alpha of 0 with red, green and blue untouched, which is how the same
        // shade can come back when the box is ticked again.
        QCOMPARE(w.CoulTextCart1, QColor(200, 10, 20, 0));
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);
        // While editing the area keeps the shade until the next styling.
        QCOMPARE(w.TxtAreaC1()->palette().color(QPalette::Text), QColor(200, 10, 20));
        w.MisEnFormTxtAreaC1();
        QCOMPARE(w.TxtAreaC1()->palette().color(QPalette::Text), QColor(0, 0, 0));

        w.ChBoxCoulText()->click(); // on again
        QCOMPARE(w.CoulTextCart1, QColor(200, 10, 20));
        QCOMPARE(w.TxtAreaC1()->palette().color(QPalette::Text), QColor(200, 10, 20));

        // Not editing: the card is drawn again, black while off.
        w.BevButtEditTxt()->setChecked(false);
        w.ChBoxCoulText()->click();
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
        const QImage off = w.ImgCarte1;
        // This click turns the colour on again, and the picture must differ from the one drawn
        // while it was off. Otherwise the shade would not be reaching the card.
        w.ChBoxCoulText()->click();
        QVERIFY(w.ImgCarte1 != off);
    }

    // The colour and checked columns are what must hold afterwards. Cancelling keeps both as they
    // were, including an alpha of 0, whereas choosing a colour also switches it on.
    void colour_chooser_data()
    {
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("plainMessages");
        const QColor red(255, 0, 0);
        QTest::newRow("cancelled while off") << false << true << QColor() << QColor(10, 20, 30, 0) << false << 0;
        QTest::newRow("cancelled while on") << true << true << QColor() << QColor(10, 20, 30) << true << 0;
        QTest::newRow("chosen while off") << false << false << red << red << true << 0;
        QTest::newRow("chosen while on") << true << false << red << red << true << 0;
        // An alpha of 128 brings one message, and the shade is still taken, made opaque, with the
        // box ticked.
        QTest::newRow("transparent is refused") << false << false << QColor(255, 0, 0, 128) << red << true << 1;
    }
    void colour_chooser()
    {
        QFETCH(bool, wasOn);
        QFETCH(bool, cancel);
        QFETCH(QColor, chosen);
        QFETCH(QColor, colour);
        QFETCH(bool, checked);
        QFETCH(int, plainMessages);
        TextWindow tw;
        WinMain& w = tw.w;
        w.TypCart1 = QLatin1String(kTxt);
        w.CoulTextCart1 = QColor(10, 20, 30, wasOn ? 255 : 0);
        bdxcreator::app()->initProg = false;
        w.ChBoxCoulText()->setChecked(wasOn);
        bdxcreator::app()->initProg = true;
        // With no colour queued, the scripted dialog plays the user's cancel.
        if (!cancel)
            tw.dialogs.colours.push_back(chosen);
        w.PushButtSelColText()->click();

        QCOMPARE(tw.dialogs.colourDialogs.size(), size_t(1));
        QCOMPARE(tw.dialogs.colourDialogs[0].start, QColor(10, 20, 30)); // opened opaque
        QCOMPARE(tw.dialogs.colourDialogs[0].prompt, QStringLiteral("Sélectionner une couleur"));
        QCOMPARE(w.CoulTextCart1, colour);
        QCOMPARE(w.ChBoxCoulText()->isChecked(), checked);
        QCOMPARE(tw.dialogs.plainMessages.size(), plainMessages);
        if (plainMessages)
            QCOMPARE(tw.dialogs.plainMessages[0], QStringLiteral("Error ! Please contact the authors, "
                                                                 "PushButtSelColText\nCan't select a color with "
                                                                 "transparency."));
        // The box was ticked by the program: its own handler did nothing.
        QCOMPARE(w.DrapSauverCart1, !cancel);
        QCOMPARE(tw.enablings, cancel ? 0 : 1);
        if (!cancel)
            QCOMPARE(w.ImgCarte1, tw.drawnCard());
    }

    void colour_altClickShowsTheCode()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        w.CoulTextCart1 = QColor(0xAB, 0x12, 0x34, 0);
        tw.keys.setModifiers(Qt::AltModifier);
        w.PushButtSelColText()->click();
        QCOMPARE(tw.dialogs.boxes.size(), size_t(1));
        // The code ends in FF for a colour whose alpha is 0, so its last two digits are not the
        // alpha itself. Showing it opens no chooser and changes nothing on the card.
        QCOMPARE(tw.dialogs.boxes[0].request.message, QStringLiteral("Code couleur : &cAB1234FF"));
        QVERIFY(tw.dialogs.colourDialogs.empty());
        QCOMPARE(w.CoulTextCart1, QColor(0xAB, 0x12, 0x34, 0));
        QVERIFY(!w.DrapSauverCart1);
    }

    void colour_swatchShowsTheShadeFramedInGrey()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        w.CoulTextCart1 = QColor(0, 128, 255, 0); // off: the swatch shows it all the same
        bdxcreator::Canvas* swatch = w.CanvSelColText();
        QImage picture(swatch->size(), QImage::Format_ARGB32);
        // Black is neither the shade nor the grey of the frame, so a pixel the paint method left
        // out would fail the checks below.
        picture.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&picture);
            w.CanvSelColText_Paint(painter, swatch->rect());
        }
        QCOMPARE(picture.pixelColor(swatch->width() / 2, swatch->height() / 2), QColor(0, 128, 255));
        for (const QPoint& corner : {QPoint(0, 0), QPoint(swatch->width() - 1, swatch->height() - 1)})
            QCOMPARE(picture.pixelColor(corner), QColor(0xE0, 0xE0, 0xE0));
    }

    void centring_whileEditing_waitsForTheEnd()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        tw.editText(QStringLiteral("Lion"));
        // The picture as it stands when editing starts. Centring during editing must neither
        // redraw it nor mark the card.
        const QImage blank = w.ImgCarte1;
        w.BevButtCentrTxt()->click();
        QVERIFY(w.BevButtCentrTxt()->isChecked());
        QCOMPARE(w.ImgCarte1, blank);
        QVERIFY(!w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 0);

        w.BevButtEditTxt()->click(); // the centring shows now
        const QImage centred = w.ImgCarte1;
        QCOMPARE(centred, tw.drawnCard());
        // setChecked changes the button without a click, so the shown card stays centred while
        // drawnCard draws without centring. The two must differ, or the centring would have had no
        // visible effect.
        w.BevButtCentrTxt()->setChecked(false);
        QVERIFY(centred != tw.drawnCard());
    }

    void centringAndTitle_notEditing_drawTheCard()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        w.TypCart1 = QLatin1String(kTxt);
        bdxcreator::app()->initProg = false;
        // Two lines of different lengths, the first of which can be a title, give both the
        // centring and the title style something visible to change.
        w.TxtAreaC1()->setPlainText(QStringLiteral("Lion\nroi des animaux"));
        bdxcreator::app()->initProg = true;
        w.PrepCtext();
        QImage before = w.ImgCarte1;
        w.BevButtCentrTxt()->click();
        QVERIFY(w.ImgCarte1 != before);
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
        QVERIFY(w.DrapSauverCart1);
        QCOMPARE(tw.enablings, 1);

        before = w.ImgCarte1;
        w.ChBoxPrLgTitr()->click();
        QVERIFY(w.ImgCarte1 != before);
        QCOMPARE(w.ImgCarte1, tw.drawnCard());
        QCOMPARE(tw.enablings, 1); // already marked
    }

    void title_whileEditing_restylesTheArea()
    {
        TextWindow tw;
        WinMain& w = tw.w;
        tw.editText(QStringLiteral("Lion\rroi"));
        QVERIFY(boldAt(w.TxtAreaC1(), 0));
        w.ChBoxPrLgTitr()->click();
        QVERIFY(!boldAt(w.TxtAreaC1(), 0));
        // Unlike centring, the title box marks the card at once, even during editing.
        QVERIFY(w.DrapSauverCart1);
    }

    // Just the pair row gets a header line before the text. The other rows, and no row at all,
    // give the text alone, with CR LF turned into CR.
    void fileText_headerOnlyOnPairRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("content");
        // The 24 and the 00FF00 are the size and the colour handed to FaireFtext in the test.
        const QString header = QString::fromUtf8("#\u00a7nch24&c00FF00\r");
        QTest::newRow("no row") << -1 << "#a\rb";
        QTest::newRow("notice") << 0 << "#a\rb";
        QTest::newRow("background") << 1 << "#a\rb";
        QTest::newRow("card back") << 2 << "#a\rb";
        QTest::newRow("pair") << 3 << header + "#a\rb";
    }
    void fileText_headerOnlyOnPairRows()
    {
        QFETCH(int, row);
        QFETCH(QString, content);
        TextWindow tw(row);
        QCOMPARE(tw.w.FaireFtext(QStringLiteral("#a\r\nb"), 24, true, false, QColor(0, 255, 0)), content);
        // A colour switched off writes no code.
        if (row == 3)
            QCOMPARE(tw.w.FaireFtext(QStringLiteral("a"), 0, false, true, QColor(0, 255, 0, 0)),
                     QStringLiteral("a"));
    }
};

int main(int argc, char** argv)
{
    // Done before the App is built, because a Qt application reads settings from its environment
    // while it is being constructed. This single App then serves all the tests.
    testsupport::prepareEnvironment();
    bdxcreator::App app(argc, argv);
    TestEditorTextCards test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_textcards.moc"
