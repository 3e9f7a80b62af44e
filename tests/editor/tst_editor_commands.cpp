#include "EditorWindowFixture.h"

#include "app/ControlEnabling.h"
#include "app/MenuBar1.h"
#include "app/EditorTexts.h"

#include "FolderEntries.h"
#include "FolderFixtures.h"
#include "MessageTexts.h"
#include "PlatformDoubles.h"
#include "RemovalHazards.h"
#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "TestParts.h"
#include "platform/Ticks.h"

#include "ui/MenuKit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;
namespace Loc = bdxcreator::Localisation;

namespace bdxcreator {
// The window's card files.
class TestAccess
{
public:
    static QFileInfo& elt(WinMain& w, bool card1) { return card1 ? w.C1_Elt : w.C2_Elt; }
    static QImage& org1(WinMain& w) { return w.ImgOrg1; }
};
} // namespace bdxcreator

using bdxcreator::TestAccess;

namespace {

// The window opened on the card games named, with its own layout, showing
// the first pair of the first one.
struct Opened
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingLauncher launcher;
    testsupport::FakeSounds sounds;
    EditorWindowFixture f;
    WinMain w;

    explicit Opened(const QStringList& games = { QStringLiteral("Classic"), QStringLiteral("Zoo") })
    {
        for (const QString& game : games)
            testsupport::writeSmallCardGame(f.jeux, game);
        f.realLayout = true;
        f.attach(w, true);
        w.Event_Open();
        f.calls.clear();
    }

    int enablings() const { return int(f.callsOf(QStringLiteral("EnableMenuBoutons")).size()); }
    QString cartes() const { return f.jeux + QStringLiteral("/Classic/Cartes"); }
};

// Classic with a picture pair "Champignon" among its text pairs, opened in
// the window shown on screen, its controls enabled as the program does.
struct Shown : testsupport::ShownWindow
{
    Shown()
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        // Sixteen pairs, the last one made of pictures.
        for (const char* card : { "P15-1.txt", "P15-2.txt" })
            QVERIFY(QFile::remove(cartes() + u'/' + QLatin1String(card)));
        for (const char* card : { "Champignon-1.png", "Champignon-2.png" }) {
            QImage picture(100, 142, QImage::Format_RGB32);
            picture.fill(QColor(180, 90, 20));
            picture.setPixelColor(5, 5, Qt::white);
            QVERIFY(picture.save(cartes() + u'/' + QLatin1String(card)));
        }
        open(false);
    }
};

} // namespace

// The commands on the shown pair: clearing card 1, the background colour,
// playing card 1's sound, and the arrow keys of the focus canvas.
class TestEditorCommands : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;
    testsupport::CannedHttp m_http;
    testsupport::FakeKeys m_keys;
    platform::ScopedSpeed m_speed { 0.0 };

private slots:
    void init() { m_keys.setModifiers(Qt::NoModifier); }

    void clearing_asksThenClears_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("clear button") << 2 << false << true;
        QTest::newRow("cancel button") << 1 << false << false;
        QTest::newRow("Escape or the close box") << 0 << false << false;
        QTest::newRow("clear while the text is edited") << 2 << true << true;
        QTest::newRow("cancel while the text is edited") << 1 << true << false;
    }

    void clearing_asksThenClears()
    {
        QFETCH(int, answer);
        QFETCH(bool, editing);
        QFETCH(bool, cleared);
        Opened o;
        WinMain& w = o.w;
        w.TypCart1 = QLatin1String(bdxcreator::kCarteTypeTxt);
        w.ImgCarte1 = QImage(100, 142, QImage::Format_ARGB32);
        bdxcreator::app()->initProg = false;
        w.TxtAreaC1()->setPlainText(QStringLiteral("Chat"));
        w.ChBoxCoulText()->setChecked(true);
        w.ChBoxPrLgTitr()->setChecked(true);
        bdxcreator::app()->initProg = true;
        w.BevButtEditTxt()->setChecked(editing);
        w.DrapSauverCart1 = false;
        const QString file1 = TestAccess::elt(w, true).filePath();
        o.dialogs.answers = { qint16(answer) };

        w.PushButtEffCarte_Action();

        // Text editing ends before the question.
        QVERIFY(!w.BevButtEditTxt()->isChecked());
        QCOMPARE(int(o.beeper.count), 1);
        QCOMPARE(o.dialogs.boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = o.dialogs.boxes.front().request;
        QCOMPARE(box.message, Loc::Txt_SurEffCart());
        QCOMPARE(box.actionCaption, Loc::Btn_Annuler());
        QCOMPARE(box.cancelCaption, Loc::Btn_EffCarte());
        QVERIFY(box.alternateCaption.isEmpty());
        QCOMPARE(box.icon, qint16(0));

        QCOMPARE(w.TypCart1.isEmpty(), cleared);
        QCOMPARE(w.ImgCarte1.isNull(), cleared);
        QCOMPARE(w.TxtAreaC1()->toPlainText().isEmpty(), cleared);
        QCOMPARE(w.ChBoxCoulText()->isChecked(), !cleared);
        QCOMPARE(w.ChBoxPrLgTitr()->isChecked(), !cleared);
        if (cleared) {
            QVERIFY(TestAccess::org1(w).isNull());
            QCOMPARE(w.PopMenuTypFichC1()->ListCount(), 0);
            QVERIFY(w.DrapSauverCart1);
            QVERIFY(o.enablings() >= 1);
        } else if (!editing) {
            QVERIFY(!w.DrapSauverCart1);
        }
        // The card's file stays named: no file is deleted here.
        QCOMPARE(TestAccess::elt(w, true).filePath(), file1);
        QVERIFY(QFileInfo::exists(file1));
    }

    void clearing_switchesTheTextColourOff_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("opaque red") << QColor(255, 0, 0) << QColor(255, 0, 0, 0);
        QTest::newRow("already off") << QColor(0, 0, 255, 0) << QColor(0, 0, 255, 0);
        QTest::newRow("half transparent") << QColor(0, 255, 0, 128) << QColor(0, 255, 0, 128);
    }

    void clearing_switchesTheTextColourOff()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, expected);
        Opened o;
        WinMain& w = o.w;
        w.CoulTextCart1 = colour;
        o.dialogs.answers = { 2 };
        w.PushButtEffCarte_Action();
        QCOMPARE(w.CoulTextCart1, expected);
    }

    void clearing_anEmptyCard_asksNothing()
    {
        Opened o;
        WinMain& w = o.w;
        w.TypCart1.clear();
        w.DrapSauverCart1 = false;
        w.PushButtEffCarte_Action();
        QVERIFY(o.dialogs.boxes.empty());
        QCOMPARE(int(o.beeper.count), 0);
        QVERIFY(w.DrapSauverCart1);
    }

    void clearing_withAlt_revealsACardFile_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("card 1") << false << true;
        QTest::newRow("card 1 deleted since") << false << false;
        QTest::newRow("card 2") << true << true;
        QTest::newRow("card 2 deleted since") << true << false;
    }

    void clearing_withAlt_revealsACardFile()
    {
        QFETCH(bool, shift);
        QFETCH(bool, fileThere);
        Opened o;
        WinMain& w = o.w;
        // Card 2's file lies in a folder of its own, to tell the two apart.
        const QString other = o.f.dir.filePath(QStringLiteral("Autre"));
        QVERIFY(QDir().mkpath(other));
        testsupport::writeTestFile(other + QStringLiteral("/S-2.txt"), "x");
        TestAccess::elt(w, false) = QFileInfo(other + QStringLiteral("/S-2.txt"));
        const QString file = TestAccess::elt(w, !shift).absoluteFilePath();
        if (!fileThere)
            QVERIFY(QFile::remove(file));
        const QString kind = w.TypCart1;
        m_keys.setModifiers(shift ? Qt::AltModifier | Qt::ShiftModifier : Qt::AltModifier);

        w.PushButtEffCarte_Action();

        QCOMPARE(o.launcher.folders, fileThere ? QStringList { QFileInfo(file).absolutePath() } : QStringList());
        QCOMPARE(int(o.beeper.count), fileThere ? 0 : 1);
        QVERIFY(o.dialogs.boxes.empty());
        QCOMPARE(w.TypCart1, kind);
    }

    void backgroundColour_withAlt_showsItsCode()
    {
        Opened o;
        WinMain& w = o.w;
        QCOMPARE(w.CoulFondCanv, QColor(255, 255, 255));
        m_keys.setModifiers(Qt::AltModifier);
        w.PushButtSelColFdImg_Action();
        QCOMPARE(o.dialogs.boxes.size(), std::size_t(1));
        const platform::MessageBoxRequest& box = o.dialogs.boxes.front().request;
        QCOMPARE(box.message, Loc::Txt_CodeCoul() + QStringLiteral("&cFFFFFF00"));
        QCOMPARE(box.actionCaption, Loc::Btn_Ok());
        QVERIFY(box.cancelCaption.isEmpty() && box.alternateCaption.isEmpty());
        QVERIFY(o.dialogs.colourDialogs.empty());
        QCOMPARE(w.CoulFondCanv, QColor(255, 255, 255));
    }

    void backgroundColour_fromTheChooser_data()
    {
        QTest::addColumn<QColor>("chosen"); // invalid: cancelled
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<bool>("reported");
        QTest::newRow("cancelled") << QColor() << QColor(255, 255, 255) << false;
        QTest::newRow("opaque green") << QColor(0, 128, 0) << QColor(0, 128, 0) << false;
        QTest::newRow("half transparent green") << QColor(0, 128, 0, 128) << QColor(0, 128, 0) << true;
    }

    void backgroundColour_fromTheChooser()
    {
        QFETCH(QColor, chosen);
        QFETCH(QColor, expected);
        QFETCH(bool, reported);
        Opened o;
        WinMain& w = o.w;
        w.DrapSauverCart1 = false;
        w.DrapSauverCart2 = false;
        o.dialogs.colours = { chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt };

        w.PushButtSelColFdImg_Action();

        QCOMPARE(o.dialogs.colourDialogs.size(), std::size_t(1));
        QCOMPARE(o.dialogs.colourDialogs.front().start, QColor(255, 255, 255));
        QCOMPARE(o.dialogs.colourDialogs.front().prompt, Loc::Txt_SelectCoul());
        QCOMPARE(w.CoulFondCanv, expected);
        QCOMPARE(o.dialogs.plainMessages,
                 reported ? QStringList { "Error ! Please contact the authors, PushButtSelColFdImg\n"
                                          "Can't select a color with transparency." }
                          : QStringList());
        // A setting of the editor, not content of a card.
        QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
        // The swatch shows the colour inside a light grey frame.
        const QImage swatch = w.CanvSelColFdImg()->grab().toImage();
        QCOMPARE(QColor(swatch.pixel(swatch.width() / 2, swatch.height() / 2)), expected);
        QCOMPARE(QColor(swatch.pixel(0, 0)), QColor(224, 224, 224));
        QCOMPARE(QColor(swatch.pixel(swatch.width() - 1, swatch.height() - 1)), QColor(224, 224, 224));
    }

    // A sound card's file another process holds a lease on, in each format
    // that goes to the media player, is a sound that cannot be read: a beep,
    // at once.
    // The program's own sound service runs then, its media module ready, so
    // that a name handed to it would be opened there and waited on.
    void playing_card1Sound_data()
    {
        QTest::addColumn<QString>("file"); // "none", "missing", "fifo", "refused", "sound" or "leased"
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a sound") << "sound" << "S-1.wav" << true << false;
        QTest::newRow("no file") << "none" << "S-1.wav" << false << true;
        QTest::newRow("a file deleted since") << "missing" << "S-1.wav" << false << true;
        QTest::newRow("a fifo") << "fifo" << "S-1.wav" << false << false;
        QTest::newRow("not a sound") << "refused" << "S-1.wav" << false << false;
        for (const char* name : {"S-1.aif", "S-1.aiff", "S-1.mp3", "S-1.aac", "S-1.sfil"})
            QTest::addRow("%s leased by another process", name) << "leased" << QString::fromLatin1(name) << false << false;
    }

    void playing_card1Sound()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(bool, played);
        QFETCH(bool, reported);
        Opened o;
        WinMain& w = o.w;
        const QString path = o.cartes() + u'/' + name;
        if (file == "sound" || file == "refused")
            testsupport::writeTestFile(path, "RIFF");
        if (file == "leased")
            testsupport::writeTestFile(path, testsupport::wavBytes(100));
        if (file == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (file == "refused")
            o.sounds.refused.insert(path);
        std::optional<testsupport::HeldLease> lease;
        std::optional<testsupport::ProgramSounds> programme;
        if (file == "leased") {
            lease.emplace(path);
            if (!lease->refusal().isEmpty())
                QSKIP(qPrintable(lease->refusal()));
            programme.emplace(o.sounds);
        }
        TestAccess::elt(w, true) = file == "none" ? QFileInfo() : QFileInfo(path);
        w.TypCart1 = QLatin1String(bdxcreator::kCarteTypeSon);
        // Well after any sound played before.
        platform::advanceTicks(60);

        w.PushButtJouerSon_Action();

        QCOMPARE(o.sounds.log(), played ? QStringList { QStringLiteral("play ") + path } : QStringList());
        QCOMPARE(o.dialogs.plainMessages,
                 reported ? QStringList { "Error ! Please contact the authors.\nC1_Elt must exists to be played as sound !" }
                          : QStringList());
        // A file that cannot be played as a sound gives a beep.
        QCOMPARE(int(o.beeper.count), !played && !reported ? 1 : 0);
        if (file == "fifo")
            QVERIFY(o.sounds.opened().isEmpty());
    }

    void navigation_walksTheRowsWithinTheirBounds_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // Classic's rows: notice, background, back, then pairs 3 to 18; the
        // games list: Classic, Zoo, then its seven command rows.
        QTest::newRow("up") << 30 << false << 5 << 4;
        QTest::newRow("up on the notice row") << 30 << false << 0 << 0;
        QTest::newRow("down from the notice row") << 31 << false << 0 << 1;
        QTest::newRow("down to the last pair") << 31 << false << 17 << 18;
        QTest::newRow("down on the last pair") << 31 << false << 18 << 18;
        QTest::newRow("alt up on the first game") << 30 << true << 0 << 0;
        QTest::newRow("alt up") << 30 << true << 1 << 0;
        QTest::newRow("alt down to the last game") << 31 << true << 0 << 1;
        QTest::newRow("alt down on the last game") << 31 << true << 1 << 1;
        QTest::newRow("another key") << int('a') << false << 5 << 5;
        QTest::newRow("return") << 13 << false << 5 << 5;
    }

    void navigation_walksTheRowsWithinTheirBounds()
    {
        QFETCH(int, key);
        QFETCH(bool, alt);
        QFETCH(int, start);
        QFETCH(int, expected);
        Opened o;
        WinMain& w = o.w;
        bdxcreator::PopupMenu* popup = alt ? w.PopupJeux() : w.PopupCartes();
        popup->setListIndex(start);
        QCOMPARE(popup->ListIndex(), start);
        m_keys.setModifiers(alt ? Qt::AltModifier : Qt::NoModifier);

        // The key always goes on to the window.
        QVERIFY(!w.CanvFocus_KeyDown(QString(QChar(key))));
        QCOMPARE(popup->ListIndex(), expected);
        // A row chosen from the keys is shown as a chosen one is.
        if (alt)
            QCOMPARE(w.NomJeuCour, popup->List(expected));
        else
            QCOMPARE(w.TxtFieldNomC()->text(), popup->List(expected));
    }

    void navigation_throughTheFocusCanvas()
    {
        Opened o;
        WinMain& w = o.w;
        w.CanvFocus()->setFocus();
        QTest::keyClick(w.CanvFocus(), Qt::Key_Down);
        QCOMPARE(w.PopupCartes()->ListIndex(), 4);
        QTest::keyClick(w.CanvFocus(), Qt::Key_Up);
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
    }

    void navigation_withUnsavedCards_staysWhenAsked()
    {
        Opened o;
        WinMain& w = o.w;
        w.DrapSauverCart1 = true;
        o.dialogs.answers = { 1 }; // back to the cards
        w.CanvFocus_KeyDown(QString(QChar(31)));
        QCOMPARE(o.dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
    }

    // Tab passes through the text-size field between the focus canvas and
    // the swap button: on a text card with a size of its own, leaving the
    // field unchanged marks nothing, so Down shows the next pair without a
    // question and the card file is not written; a size typed, or an arrow,
    // marks card 1.
    void textSize_marksCard1OnlyWhenTheSizeChanges()
    {
        Shown s;
        WinMain& w = s.w;
        // A text card as a text editor writes it: LF line ends.
        const QByteArray card = "#ch22&c166534\nArbre\n";
        const QString file = s.cartes() + QStringLiteral("/P05-1.txt");
        testsupport::writeTestFile(file, card);
        const int row = s.rowOf(QStringLiteral("P05"));
        const auto showUnmarked = [&] {
            w.PopupCartes()->setListIndex(row);
            QCOMPARE(w.PopupCartes()->ListIndex(), row);
            QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("22"));
            QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
            QVERIFY(!w.PushButtSauvFich()->isEnabled());
        };
        showUnmarked();

        // Through the field and back, by Tab and Shift+Tab.
        QVERIFY(s.tabTo(w.EdFieldTaillTxtC1()));
        QVERIFY(s.tabTo(w.PushButtInvCart()));
        QVERIFY(s.tabTo(w.CanvFocus(), true));
        QCOMPARE(int(w.EdTailleTextCart1), 22);
        QVERIFY(!w.DrapSauverCart1);
        QVERIFY(!w.PushButtSauvFich()->isEnabled());
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);
        QVERIFY(s.dialogs.boxes.empty());
        QCOMPARE(testsupport::fileBytes(file), card);

        // A size typed (Tab selects the field's text).
        showUnmarked();
        QVERIFY(s.tabTo(w.EdFieldTaillTxtC1()));
        QTest::keyClicks(w.EdFieldTaillTxtC1(), QStringLiteral("30"));
        QCOMPARE(w.EdFieldTaillTxtC1()->text(), QStringLiteral("30"));
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
        QCOMPARE(w.focusWidget(), w.PushButtInvCart());
        QCOMPARE(int(w.EdTailleTextCart1), 30);
        QVERIFY(w.DrapSauverCart1);
        QVERIFY(w.PushButtSauvFich()->isEnabled());
        s.dialogs.answers = { 1, 2 }; // "Revenir", then "Continuer"
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QCOMPARE(s.dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(s.dialogs.boxes.back().request.message, Loc::Txt_CarteNonSauvees());
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QCOMPARE(s.dialogs.boxes.size(), std::size_t(2));
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);

        // An arrow.
        showUnmarked();
        QTest::mouseClick(w.UpDownArrTaillTxtC()->upButton(), Qt::LeftButton);
        QCOMPARE(int(w.EdTailleTextCart1), 23);
        QVERIFY(w.DrapSauverCart1);
        QVERIFY(w.PushButtSauvFich()->isEnabled());
        QCOMPARE(testsupport::fileBytes(file), card);
    }

    void navigation_withoutAnyGame_altDownDoesNothing()
    {
        Opened o(QStringList {});
        WinMain& w = o.w;
        QCOMPARE(w.PopupJeux()->ListCount(), 8);
        const int row = w.PopupJeux()->ListIndex();
        m_keys.setModifiers(Qt::AltModifier);
        w.CanvFocus_KeyDown(QString(QChar(31)));
        QCOMPARE(w.PopupJeux()->ListIndex(), row);
    }

    void navigation_leftAndRight_swapOnPairRowsOnly_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("left on a pair") << 3 << 28 << true << true;
        QTest::newRow("right on a pair") << 10 << 29 << true << true;
        QTest::newRow("swap button disabled") << 3 << 29 << false << false;
        QTest::newRow("notice row") << 0 << 28 << true << false;
        QTest::newRow("background row") << 1 << 29 << true << false;
        QTest::newRow("back row") << 2 << 28 << true << false;
    }

    void navigation_leftAndRight_swapOnPairRowsOnly()
    {
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(bool, enabled);
        QFETCH(bool, swapped);
        Opened o;
        WinMain& w = o.w;
        w.PopupCartes()->setListIndex(row);
        w.PushButtInvCart()->setEnabled(enabled);
        const QString file1 = TestAccess::elt(w, true).filePath();
        const QString file2 = TestAccess::elt(w, false).filePath();
        QVERIFY(file1 != file2);
        m_keys.setModifiers(key == 28 ? Qt::AltModifier : Qt::NoModifier);

        QVERIFY(!w.CanvFocus_KeyDown(QString(QChar(key))));
        QCOMPARE(TestAccess::elt(w, true).filePath(), swapped ? file2 : file1);
        QCOMPARE(TestAccess::elt(w, false).filePath(), swapped ? file1 : file2);
    }

    void navigation_whileTheMenusAreOff_doesNothing()
    {
        Opened o;
        WinMain& w = o.w;
        Fncts::DrapMenu = false;
        const QString file1 = TestAccess::elt(w, true).filePath();
        for (const int key : { 28, 29, 30, 31 })
            QVERIFY(!w.CanvFocus_KeyDown(QString(QChar(key))));
        QCOMPARE(w.PopupCartes()->ListIndex(), 3);
        QCOMPARE(TestAccess::elt(w, true).filePath(), file1);
        Fncts::DrapMenu = true;
    }

    // Once a command of the window has ended, its questions answered either
    // way, the focus is back on the focus canvas: Down shows the next pair,
    // asking only about what the command left unsaved, and never selects
    // "Ordonné". Steps: a control clicked, "focus X" (as Tab gives it) or
    // "menu X" (a menu item chosen).
    void afterACommand_downShowsTheNextPair_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QList<QColor>>("colours"); // invalid: the chooser cancelled
        QTest::addColumn<int>("downs");
        const QString picture = QStringLiteral("Champignon");
        const QString text = QStringLiteral("P00");
        const QList<QColor> none;
        const QColor cancelled;
        QTest::newRow("turn, save, do not replace, Down twice")
            << picture << QStringList { "PushButtRotG", "PushButtSauvFich" } << QList<int> { 2 } << none << 2;
        QTest::newRow("turn, save from the menu, do not replace")
            << picture << QStringList { "PushButtRotG", "focus PushButtInvCart", "menu FichierSauvFich" }
            << QList<int> { 2 } << none << 2;
        QTest::newRow("turn") << picture << QStringList { "PushButtRotD" } << QList<int> {} << none << 1;
        QTest::newRow("mirror") << picture << QStringList { "PushButtSymAxeV" } << QList<int> {} << none << 1;
        QTest::newRow("centre the picture") << picture << QStringList { "PushButtCentrImgC1" } << QList<int> {} << none
                                            << 1;
        QTest::newRow("fit the width") << picture << QStringList { "PushButtAdjWImgC1" } << QList<int> {} << none << 1;
        QTest::newRow("keep the proportions") << picture << QStringList { "ChBoxImgC1Prop" } << QList<int> {} << none
                                              << 1;
        QTest::newRow("background colour chosen") << picture << QStringList { "PushButtSelColFdImg" } << QList<int> {}
                                                  << QList<QColor> { Qt::red } << 1;
        QTest::newRow("background colour cancelled") << picture << QStringList { "PushButtSelColFdImg" }
                                                     << QList<int> {} << QList<QColor> { cancelled } << 1;
        QTest::newRow("clear, cleared") << picture << QStringList { "PushButtEffCarte" } << QList<int> { 2 } << none
                                        << 1;
        QTest::newRow("clear, cancelled") << picture << QStringList { "PushButtEffCarte" } << QList<int> { 1 } << none
                                          << 1;
        QTest::newRow("clear, Escape") << picture << QStringList { "PushButtEffCarte" } << QList<int> { 0 } << none
                                       << 1;
        QTest::newRow("swap") << picture << QStringList { "PushButtInvCart" } << QList<int> {} << none << 1;
        QTest::newRow("ordered by a click") << picture << QStringList { "RdButtOrdo1" } << QList<int> {} << none << 1;
        QTest::newRow("centre the text") << text << QStringList { "BevButtCentrTxt" } << QList<int> {} << none << 1;
        QTest::newRow("centre the text, save, replace")
            << text << QStringList { "BevButtCentrTxt", "PushButtSauvFich" } << QList<int> { 1 } << none << 2;
        QTest::newRow("text colour chosen") << text << QStringList { "PushButtSelColText" } << QList<int> {}
                                            << QList<QColor> { Qt::blue } << 1;
        QTest::newRow("text colour cancelled") << text << QStringList { "PushButtSelColText" } << QList<int> {}
                                               << QList<QColor> { cancelled } << 1;
        QTest::newRow("title line") << text << QStringList { "ChBoxPrLgTitr" } << QList<int> {} << none << 1;
        QTest::newRow("clear the text card, cleared") << text << QStringList { "PushButtEffCarte" } << QList<int> { 2 }
                                                      << none << 1;
    }

    void afterACommand_downShowsTheNextPair()
    {
        QFETCH(QString, pair);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, answers);
        QFETCH(QList<QColor>, colours);
        QFETCH(int, downs);
        Shown s;
        WinMain& w = s.w;
        const int row = s.rowOf(pair);
        QVERIFY(row >= 3);
        w.PopupCartes()->setListIndex(row);
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QVERIFY(w.RdButtOrdo(0)->isChecked());
        for (int answer : answers)
            s.dialogs.answers.push_back(qint16(answer));
        for (const QColor& colour : colours)
            s.dialogs.colours.push_back(colour.isValid() ? std::optional<QColor>(colour) : std::nullopt);

        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("menu "))) {
                QAction* item = common::findMenuItem(bdxcreator::app()->MenuBar(), step.mid(5));
                QVERIFY(item != nullptr && item->isEnabled());
                item->trigger();
            } else if (step.startsWith(QLatin1String("focus "))) {
                QWidget* control = w.findChild<QWidget*>(step.mid(6));
                QVERIFY(control != nullptr);
                control->setFocus(Qt::TabFocusReason);
                QCOMPARE(w.focusWidget(), control);
            } else {
                QAbstractButton* button = step == QLatin1String("RdButtOrdo1") ? w.RdButtOrdo(1)
                                                                               : w.findChild<QAbstractButton*>(step);
                QVERIFY2(button != nullptr && button->isEnabled() && button->isVisible(), qPrintable(step));
                QTest::mouseClick(button, Qt::LeftButton);
            }
            QVERIFY(Shown::idle());
        }
        QVERIFY(s.dialogs.answers.empty());
        QVERIFY(s.dialogs.colours.empty());

        for (int down = 1; down <= downs; ++down) {
            const std::size_t boxes = s.dialogs.boxes.size();
            const bool unsaved = w.DrapSauverCart1 || w.DrapSauverCart2;
            if (unsaved)
                s.dialogs.answers.push_back(2); // "Continuer"
            QTest::keyClick(w.windowHandle(), Qt::Key_Down);
            QCOMPARE(s.dialogs.boxes.size(), boxes + (unsaved ? 1 : 0));
            if (unsaved)
                QCOMPARE(s.dialogs.boxes.back().request.message, Loc::Txt_CarteNonSauvees());
            QCOMPARE(w.PopupCartes()->ListIndex(), row + down);
            QVERIFY(w.RdButtOrdo(0)->isChecked());
            QVERIFY(!w.DrapSauverCart1 && !w.DrapSauverCart2);
            QCOMPARE(w.focusWidget(), w.CanvFocus());
        }
        // No card file was renamed as an ordered pair's.
        QCOMPARE(QDir(s.cartes()).entryList({ QStringLiteral("*-A.*"), QStringLiteral("*-B.*") }), QStringList());
        for (const char* card : { "Champignon-1.png", "Champignon-2.png", "P00-1.txt", "P00-2.txt" })
            QVERIFY2(QFileInfo::exists(s.cartes() + u'/' + QLatin1String(card)), card);
    }

    // On a push button or an order button the arrows are the window's
    // navigation keys; the order changes by Space on its focused button.
    void order_changesBySpaceNeverByArrows()
    {
        Shown s;
        WinMain& w = s.w;
        const int row = s.rowOf(QStringLiteral("P00"));
        w.PopupCartes()->setListIndex(row);

        QVERIFY(s.tabTo(w.RdButtOrdo(0)));
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);
        QVERIFY(w.RdButtOrdo(0)->isChecked());
        QVERIFY(s.tabTo(w.RdButtOrdo(1)));
        QTest::keyClick(w.windowHandle(), Qt::Key_Up);
        QCOMPARE(w.PopupCartes()->ListIndex(), row);
        QVERIFY(w.RdButtOrdo(0)->isChecked());
        // Backwards, to the clear button.
        QVERIFY(s.tabTo(w.PushButtEffCarte(), true));
        QTest::keyClick(w.windowHandle(), Qt::Key_Down);
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);
        // Left and right swap the cards, as on the focus canvas; the focus
        // stays on the button.
        const QString file1 = TestAccess::elt(w, true).fileName();
        QVERIFY(s.tabTo(w.PushButtEffCarte(), true));
        QTest::keyClick(w.windowHandle(), Qt::Key_Right);
        QCOMPARE(TestAccess::elt(w, false).fileName(), file1);
        QCOMPARE(w.focusWidget(), w.PushButtEffCarte());
        QVERIFY(w.RdButtOrdo(0)->isChecked());
        QVERIFY(s.dialogs.boxes.empty());

        QVERIFY(s.tabTo(w.RdButtOrdo(1)));
        QTest::keyClick(w.windowHandle(), Qt::Key_Space);
        QVERIFY(w.RdButtOrdo(1)->isChecked());
        QVERIFY(w.DrapSauverCart1 && w.DrapSauverCart2);
        QCOMPARE(w.focusWidget(), w.CanvFocus());
    }

    // A command that gives the focus to a field on purpose keeps it there:
    // the text editing button; and a menu command chosen while the pair name
    // is typed leaves the focus there.
    void afterACommand_aFieldKeepsTheFocus()
    {
        Shown s;
        WinMain& w = s.w;
        w.PopupCartes()->setListIndex(s.rowOf(QStringLiteral("P00")));
        QTest::mouseClick(w.BevButtEditTxt(), Qt::LeftButton);
        QVERIFY(w.BevButtEditTxt()->isChecked());
        QCOMPARE(w.focusWidget(), w.TxtAreaC1());

        QTest::mouseClick(w.TxtFieldNomC(), Qt::LeftButton);
        QCOMPARE(w.focusWidget(), w.TxtFieldNomC());
        common::findMenuItem(bdxcreator::app()->MenuBar(), QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(w.focusWidget(), w.TxtFieldNomC());
    }

    // A question opened by a key takes that key's release, which the window
    // never sees: once answered, the key is no longer held (so card 1's
    // arrows do not keep moving its picture down).
    // The card games Animaux and Mer, Mer read into the window.
    static void openMerBesideAnimaux(EditorWindowFixture& f, WinMain& w)
    {
        for (const char* game : { "Animaux", "Mer" })
            testsupport::writeSmallCardGame(f.jeux, QLatin1String(game));
        f.realLayout = true;
        f.realEnabling = true;
        f.preferences = [](bdxcreator::App&, WinMain& window) { window.NomJeuCour = QStringLiteral("Mer"); };
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
    }

    // A "Supprimer Jeu de cartes…" that fails leaves the card game current,
    // never the one of the row above: as it was when nothing of it could be
    // removed, read again when part of it was, so that the pairs shown are
    // those left on disk.
    void deletion_thatFails_keepsTheCardGame_data()
    {
        QTest::addColumn<QString>("refused"); // the one entry the removal refuses; empty: every entry
        QTest::addColumn<QStringList>("pairs"); // the pair rows shown after
        QStringList all;
        for (int i = 0; i < 16; ++i)
            all << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("nothing removed") << QString() << all;
        QTest::newRow("part removed") << "P03-1.txt" << QStringList { "P03" };
    }
    void deletion_thatFails_keepsTheCardGame()
    {
        QFETCH(QString, refused);
        QFETCH(QStringList, pairs);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        for (const char* game : { "Animaux", "Mer" })
            testsupport::writeSmallCardGame(f.jeux, QLatin1String(game));
        f.realLayout = true;
        f.realEnabling = true;
        f.preferences = [](bdxcreator::App&, WinMain& window) { window.NomJeuCour = QStringLiteral("Mer"); };
        f.deleteEntry = refused.isEmpty() ? Fncts::DeleteEntry([](int, const std::filesystem::path&) { return false; })
                                          : testsupport::deletionRefusing(refused.toStdString());
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        dialogs.boxes.clear();
        dialogs.answers = { 2 };

        QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());

        QCOMPARE(dialogs.boxes.at(1).request.message, Loc::Txt_ErrOpeSurDossJeu());
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        QCOMPARE(w.PopupJeux()->List(w.PopupJeux()->ListIndex()), QStringLiteral("Mer"));
        // The pairs read; the empty places of a card game short of cards (a
        // backslash and "Paire 02"…) left out.
        QStringList rows = testsupport::rowsOf(w.PopupCartes()).mid(3);
        rows.removeIf([](const QString& row) { return row.startsWith(u'\\'); });
        QCOMPARE(rows, pairs);
    }

    // "Supprimer Jeu de cartes…" on a card game that this user cannot wholly
    // remove (a hazard of each kind in its "Cartes") removes nothing of it:
    // the failure is reported, the card game stays current with all its
    // pairs, and it is as it was, entry by entry and byte by byte, with its
    // modes, owners and times.
    void deletion_ofACardGameThatCannotGo_removesNothing_data() { testsupport::RemovalHazard::addRows(); }
    void deletion_ofACardGameThatCannotGo_removesNothing()
    {
        QFETCH(int, hazard);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        for (const char* game : { "Animaux", "Mer" })
            testsupport::writeSmallCardGame(f.jeux, QLatin1String(game));
        const QString game = QDir(f.jeux).filePath(QStringLiteral("Mer"));
        QVERIFY(testsupport::writeFile(QDir(game).filePath(QStringLiteral("NotesCartes#12")), "ma note"));
        testsupport::RemovalHazard layout { testsupport::RemovalHazard::Kind(hazard) };
        const QString skip = layout.layOut(f.dir.path(), game);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        const QList<QByteArray> before = testsupport::RemovalHazard::stateOf(game);
        f.mountPoint = layout.mountProbe();
        f.realLayout = true;
        f.realEnabling = true;
        f.preferences = [](bdxcreator::App&, WinMain& window) { window.NomJeuCour = QStringLiteral("Mer"); };
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        const QStringList pairs = testsupport::rowsOf(w.PopupCartes());
        dialogs.boxes.clear();
        dialogs.answers = { 2 };

        layout.run([] { QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action()); });
        QCOMPARE(dialogs.boxes.size(), std::size_t(2));
        QCOMPARE(dialogs.boxes.at(1).request.message, Loc::Txt_ErrOpeSurDossJeu());
        QCOMPARE(testsupport::RemovalHazard::stateOf(game), before);
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        QCOMPARE(w.PopupJeux()->List(w.PopupJeux()->ListIndex()), QStringLiteral("Mer"));
        QCOMPARE(testsupport::rowsOf(w.PopupCartes()), pairs);
    }

    // "Supprimer Jeu de cartes…" removes the card game it read and nothing
    // else, whatever is swapped above it: the games folder swapped for a
    // link to a folder outside that holds a card game of that name. Swapped
    // once the card game is found (at the check's first look for a mount
    // point), the card game read goes, from the games folder now beside the
    // link. Swapped while the question shows, before the games folder is
    // opened, or before the command, once the card game was read, the folder
    // found is not the one read: nothing is removed, and the failure is
    // told. Either way the outside folder keeps every file, mode and time.
    void deletion_neverReachesOutsideThroughAGamesFolderSwapped_data()
    {
        QTest::addColumn<int>("when"); // 0 at the check, 1 while asking, 2 before the command
        QTest::newRow("swapped between the check and the removal") << 0;
        QTest::newRow("swapped while the question shows") << 1;
        QTest::newRow("swapped once read, before the command") << 2;
    }
    void deletion_neverReachesOutsideThroughAGamesFolderSwapped()
    {
        QFETCH(int, when);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        for (const char* game : { "Animaux", "Mer" })
            testsupport::writeSmallCardGame(f.jeux, QLatin1String(game));
        const QString outside = f.dir.filePath(QStringLiteral("Dehors"));
        testsupport::writeSmallCardGame(outside, QStringLiteral("Mer"));
        QVERIFY(testsupport::writeFile(outside + QStringLiteral("/Mer/NotesCartes#12/koala.txt"), "précieux"));
        QVERIFY(::chmod(QFile::encodeName(outside + QStringLiteral("/Mer/NotesCartes#12/koala.txt")).constData(), 0400) == 0);
        QVERIFY(testsupport::writeFile(outside + QStringLiteral("/notes.txt"), "à moi"));
        const QList<QByteArray> kept = testsupport::RemovalHazard::stateOf(outside);
        const QList<QByteArray> read = testsupport::exactTreeOf(f.jeux + QStringLiteral("/Mer"));
        testsupport::FolderSwappedForLink swap(f.jeux, outside);
        if (when == 0)
            f.mountPoint = swap.swappingAtTheCheck();
        f.realLayout = true;
        f.realEnabling = true;
        f.preferences = [](bdxcreator::App&, WinMain& window) { window.NomJeuCour = QStringLiteral("Mer"); };
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        dialogs.boxes.clear();
        dialogs.answers = { 2 };
        if (when == 1)
            dialogs.duringNextBox = [&swap] { swap.swap(); };
        if (when == 2)
            QVERIFY(swap.swap());

        QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
        QVERIFY(swap.swapped());
        QCOMPARE(testsupport::RemovalHazard::stateOf(outside), kept);
        if (when != 0) {
            QCOMPARE(dialogs.boxes.size(), std::size_t(2));
            QCOMPARE(dialogs.boxes.at(1).request.message, Loc::Txt_ErrOpeSurDossJeu());
            QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
            QCOMPARE(testsupport::exactTreeOf(swap.movedTo() + QStringLiteral("/Mer")), read);
        } else {
            QVERIFY(!common::entryExists(swap.movedTo() + QStringLiteral("/Mer")));
            QVERIFY(common::entryExists(swap.movedTo() + QStringLiteral("/Animaux")));
            for (const auto& box : dialogs.boxes)
                QVERIFY(box.request.message != Loc::Txt_ErrOpeSurDossJeu());
        }
    }

    // After a refusal (the card game's folder replaced since it was read, as
    // a disk whose inode numbers change also gives it) the card game is read
    // again, its entry with it: the next "Supprimer Jeu de cartes…", from
    // the File menu or the games pop-up, removes what is there now, after
    // its question; the folder read at first, moved away, is kept.
    void deletion_afterARefusal_actsOnWhatIsThereNow_data()
    {
        QTest::addColumn<bool>("fromPopup");
        QTest::newRow("again from the menu") << false;
        QTest::newRow("again from the pop-up") << true;
    }
    void deletion_afterARefusal_actsOnWhatIsThereNow()
    {
        QFETCH(bool, fromPopup);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        openMerBesideAnimaux(f, w);
        const QString mer = QDir(f.jeux).filePath(QStringLiteral("Mer"));
        const QString lu = f.dir.filePath(QStringLiteral("Mer-lu"));
        QVERIFY(QDir().rename(mer, lu));
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Mer"));
        const QList<QByteArray> luAvant = testsupport::exactTreeOf(lu);
        dialogs.boxes.clear();
        dialogs.answers = { 2 };
        QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
        QCOMPARE(dialogs.boxes.size(), std::size_t(2));
        QCOMPARE(dialogs.boxes.at(1).request.message, Loc::Txt_ErrOpeSurDossJeu());
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        QVERIFY(common::entryExists(mer));

        dialogs.boxes.clear();
        dialogs.answers = { 2 };
        if (fromPopup) {
            w.PopupJeux()->setListIndex(w.PopupJeux()->ListCount() - 3);
            // The rebuild that the pop-up posts, as its timer runs it.
            w.TimerAct()->stop();
            w.TimerAct_Action();
        } else {
            QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
        }
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QCOMPARE(dialogs.boxes.at(0).request.message, common::fillMarks(Loc::Txt_SurEffJeuC(), { QStringLiteral("Mer") }));
        QVERIFY(!common::entryExists(mer));
        QCOMPARE(w.NomJeuCour, QStringLiteral("Animaux"));
        QCOMPARE(testsupport::exactTreeOf(lu), luAvant);
    }

    // Where the window kept no entry of the current card game (its reading
    // found none), "Supprimer Jeu de cartes…" reads the card game first: its
    // question is about what the window then shows, and the folder is
    // removed when it is the one that reading found. A folder that comes
    // only while the question shows was never read: it is kept, and the
    // failure is told.
    void deletion_withNoEntryKept_readsTheCardGameFirst_data()
    {
        QTest::addColumn<bool>("whileAsking"); // the folder comes back while the question shows
        QTest::newRow("back before the command") << false;
        QTest::newRow("back while the question shows") << true;
    }
    void deletion_withNoEntryKept_readsTheCardGameFirst()
    {
        QFETCH(bool, whileAsking);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        openMerBesideAnimaux(f, w);
        const QStringList pairs = testsupport::rowsOf(w.PopupCartes());
        const QString mer = QDir(f.jeux).filePath(QStringLiteral("Mer"));
        const QString loin = f.dir.filePath(QStringLiteral("Mer-loin"));
        // Gone outside the editor: the refusal reads the card game again,
        // and finds no entry of that name.
        QVERIFY(QDir().rename(mer, loin));
        dialogs.boxes.clear();
        dialogs.answers = { 2 };
        QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
        QCOMPARE(dialogs.boxes.size(), std::size_t(2));
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        QVERIFY(testsupport::rowsOf(w.PopupCartes()) != pairs);

        const QList<QByteArray> tree = testsupport::exactTreeOf(loin);
        dialogs.boxes.clear();
        dialogs.answers = { 2 };
        QStringList shown;
        if (whileAsking) {
            dialogs.duringNextBox = [&] { QVERIFY(QDir().rename(loin, mer)); };
        } else {
            QVERIFY(QDir().rename(loin, mer));
            dialogs.duringNextBox = [&] { shown = testsupport::rowsOf(w.PopupCartes()); };
        }
        QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action());
        QCOMPARE(dialogs.boxes.at(0).request.message, common::fillMarks(Loc::Txt_SurEffJeuC(), { QStringLiteral("Mer") }));
        if (whileAsking) {
            QCOMPARE(dialogs.boxes.size(), std::size_t(2));
            QCOMPARE(dialogs.boxes.at(1).request.message, Loc::Txt_ErrOpeSurDossJeu());
            QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
            QCOMPARE(testsupport::exactTreeOf(mer), tree);
        } else {
            QCOMPARE(shown, pairs);
            QCOMPARE(dialogs.boxes.size(), std::size_t(1));
            QVERIFY(!common::entryExists(mer));
            QCOMPARE(w.NomJeuCour, QStringLiteral("Animaux"));
        }
    }

    // As a normal user, a card game of theirs that holds a folder they may
    // not even read (0000, theirs) can go, and so can one whose own folder is
    // so: the check looks inside it, and "Supprimer Jeu de cartes…" removes
    // it all.
    void deletion_asANormalUser_removesAClosedFolderOfTheirs_data()
    {
        QTest::addColumn<QString>("closed"); // of the card game's folder
        QTest::newRow("a folder in it") << "Notes";
        QTest::newRow("the card game's own folder") << "";
    }
    void deletion_asANormalUser_removesAClosedFolderOfTheirs()
    {
        QFETCH(QString, closed);
        if (::geteuid() != 0)
            QSKIP("the test switches to a normal user, as root alone can");
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::FakeSounds sounds;
        EditorWindowFixture f;
        WinMain w;
        for (const char* game : { "Animaux", "Mer" })
            testsupport::writeSmallCardGame(f.jeux, QLatin1String(game));
        const QString game = QDir(f.jeux).filePath(QStringLiteral("Mer"));
        QVERIFY(testsupport::writeFile(QDir(game).filePath(QStringLiteral("Notes/Anciennes/note.txt")), "note"));
        QVERIFY(testsupport::RemovalHazard::giveToUser(f.dir.path()));
        QVERIFY(::chmod(QFile::encodeName(closed.isEmpty() ? game : QDir(game).filePath(closed)).constData(), 0) == 0);
        f.realLayout = true;
        f.realEnabling = true;
        f.preferences = [](bdxcreator::App&, WinMain& window) { window.NomJeuCour = QStringLiteral("Mer"); };
        f.attach(w, true);
        w.Event_Open();
        QCOMPARE(w.NomJeuCour, QStringLiteral("Mer"));
        dialogs.boxes.clear();
        dialogs.answers = { 2 };

        QVERIFY(testsupport::RemovalHazard::runAsUser([] { QVERIFY(bdxcreator::app()->_FichierSuppJeuC_Action()); }));
        QCOMPARE(dialogs.boxes.size(), std::size_t(1));
        QVERIFY(!common::entryExists(game));
        QCOMPARE(w.NomJeuCour, QStringLiteral("Animaux"));
    }

    void heldKeys_aQuestionOpenedByAKeyReleasesIt()
    {
        const testsupport::ProgramKeys keys(m_keys);
        Shown s;
        WinMain& w = s.w;
        // The program's own message box, answered "Continuer" once it shows.
        platform::setDialogs(nullptr);
        const auto restore = qScopeGuard([&s] { platform::setDialogs(&s.dialogs); });
        QTimer answer;
        bool answered = false;
        connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == Loc::Btn_Cont()) {
                    answered = true;
                    answer.stop();
                    button->click();
                }
            }
        });
        answer.start(0);
        const int row = s.rowOf(QStringLiteral("Champignon"));
        w.PopupCartes()->setListIndex(row);
        w.CanvFocus()->setFocus();
        // Without a question the key is held until released.
        QTest::keyPress(w.windowHandle(), Qt::Key_Down);
        QVERIFY(platform::keys().isHeld(platform::HeldKey::Down));
        QTest::keyRelease(w.windowHandle(), Qt::Key_Down);
        QVERIFY(!platform::keys().isHeld(platform::HeldKey::Down));
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 1);

        w.DrapSauverCart1 = true;
        QTest::keyPress(w.windowHandle(), Qt::Key_Down);
        QVERIFY(answered);
        QCOMPARE(w.PopupCartes()->ListIndex(), row + 2);
        QVERIFY(!platform::keys().isHeld(platform::HeldKey::Down));
        QTest::keyRelease(w.windowHandle(), Qt::Key_Down);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_editor_commands.moc"
