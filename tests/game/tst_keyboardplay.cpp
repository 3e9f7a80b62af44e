/*
 * Drives the game on a host double, with keys sent to its keyboard handler and mouse positions
 * sent to the canvas handlers, then reads the results from the game state, the recorded flips, the
 * beep count and the board pixels. Most tests start from a board marked as dealt, where a flip is
 * noted but not run; the last one deals and plays a whole game with real flips. Time comes from a
 * virtual clock, so pauses and game times can be checked by exact numbers. The flag
 * Fncts::DrapMenu is shared by all tests and is set again before each.
 */
#include "PlayTestHost.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include "board/BoardCanvas.h"
#include "board/BoardGeometry.h"

#include "Fncts/Flags.h"
#include "platform/Ticks.h"

#include <QPainter>
#include <QWidget>
#include <QTest>

using brindlex::PlayState;
using testsupport::PlayTestHost;

namespace {

// The handler receives keys as text, so Escape is its control character, code 27.
const QString kEsc = QString(QChar(27));

// A host with a dealt board of 12 cards, ready to play, flips only recorded.
void preparer(PlayTestHost& host)
{
    host.flipReel = false;
    host.placerCartes(12);
    // Keys are accepted once dealing has ended. Setting the flag by hand stands for that; the
    // whole-game test gets it from a real deal instead.
    host.etatJeu.InitDistrib = true;
}

} // namespace

class TestKeyboardPlay : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void touche_letterTurnsItsCell_data();
    void touche_letterTurnsItsCell();
    void touche_ignoredWithModifiersOrBeforeStartOrInDialogs_data();
    void touche_ignoredWithModifiersOrBeforeStartOrInDialogs();
    void escape_beforeTheFirstCardBeeps();
    void pause_isNotCounted();
    void space_togglesLettersAndBeepsWhilePaused();
    void lettres_onlyOnFaceDownCards();
    void logo_onThenOffRestoresTheBackground();
    void positionCr_firstCarriageReturn_data();
    void positionCr_firstCarriageReturn();
    void afficherPause_roundedTransparentCorners();
    void canvas_pressAndReleaseOnOneCard_data();
    void canvas_pressAndReleaseOnOneCard();
    void canvas_fingerOnlyOverFaceDownCards();
    void canvas_paintsTheBoardThenTheBarThenThePauseBox();
    void partie_wholeGameOfTwelveCardsByKeyboard();

private:
    platform::ScopedSpeed m_speed{0.0}; // waits pass at once on the virtual clock
};

// Qt Test calls init() before each test and each data row. The flag is global, so a row that sets
// it to false would otherwise make the next tests ignore their keys.
void TestKeyboardPlay::init()
{
    Fncts::DrapMenu = true;
}

void TestKeyboardPlay::touche_letterTurnsItsCell_data()
{
    QTest::addColumn<QString>("touche");
    QTest::addColumn<bool>("pause");
    // Letters follow the alphabet: "a" is 0 and "k" is 10, in either case. With 12 cards the last
    // usable key is "l", and "z" (25) points past them.
    QTest::addColumn<int>("lance"); // the cell index turned, -1 none
    QTest::addColumn<int>("bips");
    QTest::newRow("a turns cell A") << "a" << false << 0 << 0;
    QTest::newRow("K turns cell K") << "K" << false << 10 << 0;
    QTest::newRow("an emptied cell") << "c" << false << -1 << 1;
    QTest::newRow("a cell without a card") << "z" << false << -1 << 1;
    QTest::newRow("any letter while paused") << "b" << true << -1 << 1;
    QTest::newRow("unknown key") << "\r" << false << -1 << 1;
    QTest::newRow("key without text") << "" << false << -1 << 1;
    QTest::newRow("Tab does nothing") << "\t" << false << -1 << 0;
}

void TestKeyboardPlay::touche_letterTurnsItsCell()
{
    QFETCH(QString, touche);
    QFETCH(bool, pause);
    QFETCH(int, lance);
    QFETCH(int, bips);
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    preparer(host);
    host.etatJeu.setCaseVide(2, 0, true);
    host.etatJeu.Paused = pause;
    host.clavier.ToucheAppuyee(touche);
    // The index is split into column and row on 8 columns: cell 10 is column 10 % 8 = 2, row 10 /
    // 8 = 1.
    if (lance < 0)
        QVERIFY(host.flipsLances.empty());
    else
        QCOMPARE(host.flipsLances, (std::vector<std::pair<int, int>>{{lance % 8, lance / 8}}));
    QCOMPARE(beeper.count.load(), bips);
}

void TestKeyboardPlay::touche_ignoredWithModifiersOrBeforeStartOrInDialogs_data()
{
    QTest::addColumn<int>("modificateurs");
    QTest::addColumn<bool>("initProg");
    QTest::addColumn<bool>("drapMenu");
    QTest::newRow("Ctrl held") << int(Qt::ControlModifier) << true << true;
    QTest::newRow("Alt held") << int(Qt::AltModifier) << true << true;
    QTest::newRow("during the start-up") << 0 << false << true;
    QTest::newRow("while a dialog is open") << 0 << true << false;
}

void TestKeyboardPlay::touche_ignoredWithModifiersOrBeforeStartOrInDialogs()
{
    QFETCH(int, modificateurs);
    QFETCH(bool, initProg);
    QFETCH(bool, drapMenu);
    testsupport::CountingBeeper beeper;
    testsupport::FakeKeys keys;
    keys.setModifiers(Qt::KeyboardModifiers(modificateurs));
    PlayTestHost host;
    preparer(host);
    host.initProg = initProg;
    Fncts::DrapMenu = drapMenu;
    // Escape would beep on this board and Space would turn the letters on, so the checks below
    // prove that the keys are dropped before any handling, without even a refusal beep.
    for (const QString& touche : {QStringLiteral("a"), QStringLiteral("?"), kEsc, QStringLiteral(" ")})
        host.clavier.ToucheAppuyee(touche);
    QVERIFY(host.flipsLances.empty());
    QVERIFY(!host.etatJeu.Paused);
    QVERIFY(!host.settings.VoirTouches);
    QCOMPARE(beeper.count.load(), 0);
}

void TestKeyboardPlay::escape_beforeTheFirstCardBeeps()
{
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    preparer(host);
    // No card has been turned, so there is no running game to pause: the key is refused and the
    // clock stays out of its paused state.
    host.clavier.ToucheAppuyee(kEsc);
    QCOMPARE(beeper.count.load(), 1);
    QVERIFY(!host.etatJeu.Paused);
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
}

void TestKeyboardPlay::pause_isNotCounted()
{
    PlayTestHost host;
    preparer(host);
    host.clavier.ToucheAppuyee(QStringLiteral("a"));
    // The first flip starts the game time, so its start tick is read after the key.
    const qint64 debut = host.etatJeu.horloge.lecture().TicksPartie;
    platform::advanceTicks(120);
    host.clavier.ToucheAppuyee(kEsc);
    QVERIFY(host.etatJeu.Paused);
    QVERIFY(host.etatJeu.ArAnimInv);
    platform::advanceTicks(600); // ten seconds paused
    host.clavier.ToucheAppuyee(kEsc);
    QVERIFY(!host.etatJeu.Paused);
    platform::advanceTicks(60);
    const brindlex::PlayClockReading lecture = host.etatJeu.horloge.lecture();
    QCOMPARE(lecture.NoAttPause, 0);
    // Resuming moves the start of the game forward by the length of the pause. In all 120 + 600 +
    // 60 = 780 ticks pass; less the 600 paused, 180 remain, which is 3.0 seconds at 60 ticks a
    // second.
    QCOMPARE(lecture.TicksPartie, debut + 600);
    QCOMPARE(brindlex::tempsPartie(lecture, platform::ticksNow()), 3.0);
}

void TestKeyboardPlay::space_togglesLettersAndBeepsWhilePaused()
{
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    preparer(host);
    host.clavier.ToucheAppuyee(QStringLiteral(" "));
    QVERIFY(host.settings.VoirTouches);
    QCOMPARE(host.repeintsComplets, 1);
    // Paused is set directly, since Escape would be refused before the first card. The setting
    // must then survive the second Space, and the single beep shows that the first one was
    // accepted.
    host.etatJeu.Paused = true;
    host.clavier.ToucheAppuyee(QStringLiteral(" "));
    QVERIFY(host.settings.VoirTouches);
    QCOMPARE(beeper.count.load(), 1);
}

void TestKeyboardPlay::lettres_onlyOnFaceDownCards()
{
    PlayTestHost host;
    preparer(host);
    // Backs on every dealt cell; cell 1 face up, cell 2 emptied.
    host.plateauImg.drawBoard([&](QImage& board) {
        QPainter p(&board);
        for (int i = 0; i < 12; ++i)
            p.drawImage(brindlex::geometrie::rectCase(i, 0, 16, 16).topLeft(), host.verso);
    });
    host.etatJeu.setRecto(1, 0, true);
    host.etatJeu.setCaseVide(2, 0, true);
    // A QImage copy shares its pixels until one side is written, so this keeps the board as it was
    // before the letters are drawn.
    const QImage avant = host.plateauImg.TampFdImg();
    host.settings.VoirTouches = true;
    host.touchesLogo.AfficherTouches();
    const QImage avec = host.plateauImg.TampFdImg();
    QCOMPARE(host.repeintsComplets, 1);
    const QPoint carre(30, 50); // inside the badge's square
    // Cells are 100 pixels apart from a margin of 16, so the probe in cell 3 is at (346, 66).
    // Cells 0 and 3 are face down and must change; cell 1 is face up and cell 2 is empty, so both
    // must stay as they were.
    for (int c = 0; c < 4; ++c) {
        const QPoint p = QPoint(16 + 100 * c, 16) + carre;
        QCOMPARE(avec.pixel(p) != avant.pixel(p), c == 0 || c == 3);
    }
    // Off: the backs are drawn again without their badge; the others untouched.
    host.settings.VoirTouches = false;
    // The same call draws or removes the letters, depending on VoirTouches, so the setting has to
    // be changed first.
    host.touchesLogo.AfficherTouches();
    const QImage sans = host.plateauImg.TampFdImg();
    for (int c = 0; c < 4; ++c) {
        const QPoint p = QPoint(16 + 100 * c, 16) + carre;
        QCOMPARE(sans.pixel(p), avant.pixel(p));
    }
}

void TestKeyboardPlay::logo_onThenOffRestoresTheBackground()
{
    PlayTestHost host;
    host.icone = QImage(128, 128, QImage::Format_ARGB32);
    host.icone.fill(Qt::yellow);
    // The logo is centred across the board: (832 - 128) / 2 = 352. QRect takes its second point as
    // inside, so a side of 128 ends at 479 and 287.
    QCOMPARE(brindlex::KeyLettersLogo::carreLogo(832, 600), QRect(QPoint(352, 160), QPoint(479, 287)));
    host.plateauImg.drawBoard([](QImage& board) { board.fill(Qt::magenta); });
    host.touchesLogo.AfficherLogo(true);
    QCOMPARE(host.plateauImg.TampFdImg().pixelColor(352, 160), QColor(Qt::yellow));
    QCOMPARE(host.plateauImg.TampFdImg().pixelColor(351, 160), QColor(Qt::magenta));
    host.touchesLogo.AfficherLogo(false);
    const QImage board = host.plateauImg.TampFdImg();
    const QImage fond = host.plateauImg.Fond();
    // Removing the logo is checked against Fond(), not against the magenta painted before it.
    // Steps of 9 stop at 478 and 286, which is why the last corner is tested on its own below.
    for (int y = 160; y < 288; y += 9)
        for (int x = 352; x < 480; x += 9)
            QCOMPARE(board.pixelColor(x, y), fond.pixelColor(x, y));
    QCOMPARE(board.pixelColor(479, 287), fond.pixelColor(479, 287));
    QCOMPARE(board.pixelColor(480, 288), QColor(Qt::magenta));
}

void TestKeyboardPlay::positionCr_firstCarriageReturn_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("longueur");
    // Positions count from 1. Without a carriage return the result is one past the length, as 4
    // for "abc", and a length of 0 gives 0 whatever the text holds.
    QTest::addColumn<int>("position");
    QTest::newRow("CR after two letters") << "ab\rcd" << 5 << 3;
    QTest::newRow("no CR") << "abc" << 3 << 4;
    QTest::newRow("begins with CR") << "\rab" << 3 << 1;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("no CR, length 0") << "abc" << 0 << 0;
    QTest::newRow("only the first CR") << "a\rb\rc" << 5 << 2;
    QTest::newRow("a line feed is no line end") << "a\nb" << 3 << 4;
}

void TestKeyboardPlay::positionCr_firstCarriageReturn()
{
    QFETCH(QString, texte);
    QFETCH(int, longueur);
    QFETCH(int, position);
    QCOMPARE(int(brindlex::PositionCr(texte, qint16(longueur))), position);
}

void TestKeyboardPlay::afficherPause_roundedTransparentCorners()
{
    const QImage box = brindlex::AfficherPause(QStringLiteral("Pause"), 236, 230, 360, 140);
    QCOMPARE(box.size(), QSize(360, 140));
    QCOMPARE(qAlpha(box.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(box.pixel(359, 139)), 0);
    QCOMPARE(qAlpha(box.pixel(20, 5)), 205);
    QCOMPARE(box.pixelColor(20, 5).red(), 20);
    // The first two numbers place the box on the board and must not alter its pixels.
    QCOMPARE(box, brindlex::AfficherPause(QStringLiteral("Pause"), 0, 0, 360, 140));
    // The text is there, in opaque white.
    bool blanc = false;
    // Row 70 is the middle of the 140 high box. The scan stops at the first opaque white pixel,
    // which the background, with its alpha of 205, cannot supply.
    for (int x = 0; x < 360 && !blanc; ++x)
        blanc = box.pixel(x, 70) == qRgba(255, 255, 255, 255);
    QVERIFY(blanc);
}

void TestKeyboardPlay::canvas_pressAndReleaseOnOneCard_data()
{
    QTest::addColumn<QPoint>("appui");
    QTest::addColumn<QPoint>("lacher");
    QTest::addColumn<bool>("enCours"); // a flip runs
    // While a flip runs, a press gives no answer at once, so the beep count is 0 even for a cell
    // that will be refused.
    QTest::addColumn<int>("bipsAppui");
    QTest::addColumn<bool>("retournee");
    // Cell (1, 0) covers x 116..215, y 16..157; its mask is black at (0, 0).
    QTest::newRow("press and release on a card") << QPoint(150, 50) << QPoint(160, 60) << false << 0 << true;
    QTest::newRow("last pixel of the cell") << QPoint(215, 157) << QPoint(215, 157) << false << 0 << true;
    QTest::newRow("release on the next cell") << QPoint(215, 50) << QPoint(216, 50) << false << 0 << false;
    QTest::newRow("press on a black mask pixel") << QPoint(116, 16) << QPoint(116, 16) << false << 1 << false;
    QTest::newRow("press left of the board") << QPoint(15, 50) << QPoint(15, 50) << false << 1 << false;
    QTest::newRow("press on an empty cell") << QPoint(350, 50) << QPoint(350, 50) << false << 1 << false;
    QTest::newRow("refused press during a flip") << QPoint(350, 50) << QPoint(350, 50) << true << 0 << false;
    QTest::newRow("queued during a flip") << QPoint(150, 50) << QPoint(150, 50) << true << 0 << false;
}

void TestKeyboardPlay::canvas_pressAndReleaseOnOneCard()
{
    QFETCH(QPoint, appui);
    QFETCH(QPoint, lacher);
    QFETCH(bool, enCours);
    QFETCH(int, bipsAppui);
    QFETCH(bool, retournee);
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    preparer(host);
    // The mask is read relative to the card, so its black pixel (0, 0) is board point (116, 16)
    // for cell (1, 0).
    host.masque.setPixel(0, 0, qRgb(0, 0, 0));
    host.etatJeu.setCaseVide(3, 0, true);
    host.etatJeu.Start = true;
    host.etatJeu.InvEnCours = enCours;
    brindlex::CanvPlatHandlers canvas(host, host.regles);
    // The press is reported as handled in every row, including the refused ones.
    QVERIFY(canvas.CanvPlat_MouseDown(appui.x(), appui.y()));
    QCOMPARE(beeper.count.load(), bipsAppui);
    canvas.CanvPlat_MouseUp(lacher.x(), lacher.y());
    QCOMPARE(host.flipsLances.size(), std::size_t(retournee ? 1 : 0));
    if (retournee)
        QCOMPARE(host.flipsLances.front(), (std::pair<int, int>{1, 0}));
    if (enCours) {
        // Nothing at once: the end of the flip beeps or starts the queued card.
        QCOMPARE(beeper.count.load(), 0);
        // Flips are only recorded here, so the test ends the running one itself: first the flag is
        // cleared, then the end-of-flip step is called. That step settles the waiting press, with
        // a beep for the empty cell at (350, 50) or a flip for the card at (150, 50).
        host.etatJeu.InvEnCours = false;
        host.regles.FinAffInvCarte();
        QCOMPARE(beeper.count.load(), appui == QPoint(350, 50) ? 1 : 0);
        QCOMPARE(host.flipsLances.size(), std::size_t(appui == QPoint(350, 50) ? 0 : 1));
    } else if (bipsAppui == 0 && !retournee) {
        QCOMPARE(beeper.count.load(), 1); // the release beeps instead
    }
}

void TestKeyboardPlay::canvas_fingerOnlyOverFaceDownCards()
{
    PlayTestHost host;
    preparer(host);
    host.etatJeu.setRecto(1, 0, true);
    brindlex::CanvPlatHandlers canvas(host, host.regles);
    canvas.CanvPlat_MouseMove(50, 50);
    QVERIFY(host.curseurDoigt);
    canvas.CanvPlat_MouseMove(150, 50); // face up
    QVERIFY(!host.curseurDoigt);
    // Puts the finger back first, so that the margin is seen to take it away.
    canvas.CanvPlat_MouseMove(50, 50);
    canvas.CanvPlat_MouseMove(5, 5); // margin
    QVERIFY(!host.curseurDoigt);
    host.etatJeu.Paused = true;
    // The same face-down card that gave the finger before no longer does so during a pause.
    canvas.CanvPlat_MouseMove(50, 50);
    QVERIFY(!host.curseurDoigt);
}

void TestKeyboardPlay::canvas_paintsTheBoardThenTheBarThenThePauseBox()
{
    PlayTestHost host;
    preparer(host);
    QImage bar(400, 64, QImage::Format_ARGB32);
    bar.fill(Qt::yellow);
    host.plateauImg.setBarBoxProgress(bar);
    brindlex::CanvPlatHandlers handlers(host, host.regles);
    QWidget window;
    window.resize(832, 600);
    // The canvas is a child of the window but lives on the stack. Declared after it, it is
    // destroyed first and leaves its parent; in the opposite order the window would try to delete
    // it.
    brindlex::PlateauCanvas canvas(handlers, &window);
    QCOMPARE(canvas.geometry(), QRect(0, 0, 832, 600));
    // grab() renders the widget without showing it, so the window never has to be opened.
    const QImage sansPause = canvas.grab().toImage();
    QCOMPARE(sansPause.pixelColor(10, 10), QColor(0, 90, 0));
    // A bar 400 wide, centred in 832, starts at x 216.
    QCOMPARE(sansPause.pixelColor(216, 304), QColor(Qt::yellow));
    host.etatJeu.Paused = true;
    const QImage avecPause = canvas.grab().toImage();
    QCOMPARE(avecPause.pixelColor(10, 10), QColor(0, 90, 0));
    // The box at 236, 230 covers the bar, letting a fifth of it show.
    const QColor voile = avecPause.pixelColor(250, 310);
    // The box has red 20 at alpha 205 over yellow with red 255: 20 x 205 / 255 + 255 x 50 / 255 is
    // about 66. A bar painted over the box would give 255, and a missing bar about 16.
    QVERIFY(voile.red() < 90 && voile.red() > 30);
    QCOMPARE(avecPause.pixelColor(236, 230), sansPause.pixelColor(236, 230)); // a transparent corner
}

void TestKeyboardPlay::partie_wholeGameOfTwelveCardsByKeyboard()
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.VoirTouches = true;
    // Starts at false to show that the end of the deal gives the keys back; the letters pressed
    // below would be ignored otherwise.
    Fncts::DrapMenu = false;
    // A fixed seed makes the deal repeatable.
    host.distribution.setGraine(3);
    host.distribution.lancer();
    // Both conditions count: the deal must have ended once and the host must be at rest before a
    // key is sent.
    QVERIFY(testsupport::waitUntil([&] { return host.finsDistribution == 1 && host.auRepos(); }));
    QVERIFY(Fncts::DrapMenu);
    QVERIFY(host.etatJeu.InitDistrib);

    // One wrong try, then the six pairs; each key once the board is at rest.
    const QStringList touches{"a", "c", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (const QString& touche : touches) {
        // Read before the key is sent, so the wait asks for exactly one more finished flip. A key
        // sent too early could be queued or refused and upset the order of the pairs.
        const int fins = host.finsRetournement;
        host.clavier.ToucheAppuyee(touche);
        QVERIFY2(testsupport::waitUntil([&] { return host.finsRetournement == fins + 1 && host.auRepos(); }),
                 qPrintable(touche));
    }
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(6));
    QVERIFY(!host.etatJeu.Start);
    for (int i = 0; i < 12; ++i)
        QVERIFY(host.etatJeu.CaseVide[std::size_t(i)]);
    QCOMPARE(host.suppressions.size(), std::size_t(12));
    // Cells 0 and 2 are the wrong try, "a" then "c", and are the only cards turned back. The 12
    // removals above are two for each of the six pairs.
    QCOMPARE(host.deselections, (std::vector<int>{0, 2}));
    // The time counts the 10 ms at the start of each of the 14 flips, the
    // waits of the wrong try (160 + 16 x 16 + 160 ms) and of each found pair
    // (160 + 24 x 16 + 160 ms), and none of the animations.
    QCOMPARE(host.tempsClasses.size(), std::size_t(1));
    // In milliseconds: 14 x 10 = 140, the wrong try 576, and six pairs of 704 make 4224, in all
    // 4940. The clock counts in sixtieths of a second, so one tick of difference is allowed, plus
    // a little for floating-point rounding.
    QVERIFY(std::abs(host.tempsClasses.front() - 4.940) < 1.0 / 60 + 1e-9);
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
    QCOMPARE(beeper.count.load(), 0);
    QVERIFY(dialogs.plainMessages.isEmpty());
}

// QTEST_MAIN creates a QApplication when Qt Widgets is part of the build, and the canvas tests
// need one for their QWidget.
QTEST_MAIN(TestKeyboardPlay)
#include "tst_keyboardplay.moc"
