/*
 * Runs whole card deals on a PlayTestHost, with the waits passing on a virtual clock, and checks
 * the posted codes and the resulting board. A test lays out cards, changes the settings, then
 * calls distribuerEtAttendre, which starts the deal and waits for its end. host.codes begins with
 * 11 and ends with 15, and what lies between shows how many repaints the flights took. The board
 * picture is sampled at the cell centres.
 */
#include "PlayTestHost.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include "board/BoardGeometry.h"

#include "Fncts/Flags.h"
#include "platform/Ticks.h"

#include <QTest>

using namespace brindlex::geometrie;
using testsupport::PlayTestHost;

namespace {

// The fixed seed makes the deal repeatable. The wait asks for exactly one finished deal and a host
// at rest, so a host serves for a single deal.
bool distribuerEtAttendre(PlayTestHost& host)
{
    host.distribution.setGraine(7);
    host.distribution.lancer();
    return testsupport::waitUntil([&] { return host.finsDistribution == 1 && host.auRepos(); });
}

} // namespace

class TestDealing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void deal_animationsOffPostsOnlyShowAndEnd();
    void deal_oneRepaintPerStepAndLandingSkippingEmptyCells_data();
    void deal_oneRepaintPerStepAndLandingSkippingEmptyCells();
    void deal_abortKeyPlacesTheRestAtOnce();
    void deal_faceUpShowsFacesButCountsFaceDown();
    void deal_tooFewStepsAreRaisedNotReported();

private:
    platform::ScopedSpeed m_speed{0.0}; // waits pass at once on the virtual clock
};

// Qt Test calls this before each test and each data row. DrapMenu is a global that a finished deal
// sets to true, so without the reset a check on it could pass on a value left by an earlier deal.
void TestDealing::init()
{
    Fncts::DrapMenu = false;
}

void TestDealing::deal_animationsOffPostsOnlyShowAndEnd()
{
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.Animations = false;
    QVERIFY(distribuerEtAttendre(host));
    QCOMPARE(host.codes, (std::vector<int>{11, 15}));
    const QImage board = host.plateauImg.TampFdImg();
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(host.etatJeu.CaseVide[std::size_t(i)].load(), i >= 12);
        QVERIFY(!host.etatJeu.Recto[std::size_t(i)]);
        // Cells are numbered along the rows, 8 to a row: cell 12, the first empty one, is column 4
        // of row 1.
        const QRect cell = rectCase(i % 8, i / 8, 16, 16);
        QCOMPARE(board.pixelColor(cell.center()), i < 12 ? host.verso.pixelColor(50, 71) : QColor(0, 90, 0));
    }
    // The end of the deal made the board playable.
    QVERIFY(host.etatJeu.InitDistrib);
    QVERIFY(Fncts::DrapMenu);
}

void TestDealing::deal_oneRepaintPerStepAndLandingSkippingEmptyCells_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tas");
    QTest::addColumn<int>("nbCartes");
    QTest::newRow("12 cards in rows from the centre") << 2 << 4 << 12;
    QTest::newRow("16 cards, spiral from the top left") << 0 << 0 << 16;
    QTest::newRow("24 cards in columns from the bottom right") << 3 << 8 << 24;
}

void TestDealing::deal_oneRepaintPerStepAndLandingSkippingEmptyCells()
{
    QFETCH(int, mode);
    QFETCH(int, tas);
    QFETCH(int, nbCartes);
    PlayTestHost host;
    host.placerCartes(nbCartes);
    host.settings.ModeDistrib = {mode};
    host.settings.PosTasCartes = {tas};
    QVERIFY(distribuerEtAttendre(host));
    const QPoint pile = positionTas(tas, 16, 16);
    int attendues = 0;
    for (int i = 0; i < nbCartes; ++i) {
        const QPoint d = rectCase(i % 8, i / 8, 16, 16).topLeft();
        // A flight of n steps gives n - 1 repaints on the way and 1 for the landing, which the - 1
        // + 1 spells out, so a card adds n. The step count depends on the distance from the pile
        // to the cell.
        attendues += nbPasVol(10, std::abs(d.x() - pile.x()), std::abs(d.y() - pile.y())) - 1 + 1;
    }
    // The two extra codes are the 11 at the start and the 15 at the end.
    QCOMPARE(int(host.codes.size()), attendues + 2);
    QCOMPARE(host.codes.front(), 11);
    QCOMPARE(host.codes.back(), 15);
    // The pile is gone; cells without a card show the background.
    const QImage board = host.plateauImg.TampFdImg();
    for (int i = nbCartes; i < 32; ++i)
        QCOMPARE(board.pixelColor(rectCase(i % 8, i / 8, 16, 16).center()), QColor(0, 90, 0));
    for (int i = 0; i < nbCartes; ++i)
        QCOMPARE(board.pixelColor(rectCase(i % 8, i / 8, 16, 16).center()), host.verso.pixelColor(50, 71));
}

void TestDealing::deal_abortKeyPlacesTheRestAtOnce()
{
    testsupport::FakeKeys keys;
    // Escape is down before the deal starts and is not released, so the first card's flight
    // already meets it.
    keys.setHeld(platform::HeldKey::Escape, true);
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.ModeDistrib = {2};
    QVERIFY(distribuerEtAttendre(host));
    // One step of the first card, then nothing but the end.
    QCOMPARE(host.codes, (std::vector<int>{11, 3, 15}));
    for (int i = 0; i < 12; ++i)
        QVERIFY(!host.etatJeu.CaseVide[std::size_t(i)]);
}

void TestDealing::deal_faceUpShowsFacesButCountsFaceDown()
{
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.VoirRectoCartes = true;
    host.settings.Animations = false;
    QVERIFY(distribuerEtAttendre(host));
    const QImage board = host.plateauImg.TampFdImg();
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(board.pixelColor(rectCase(i % 8, i / 8, 16, 16).center()),
                 host.cells[std::size_t(i)].CarteRecto.pixelColor(50, 71));
        // Recto stays false although the face is drawn: showing faces changes the picture, not the
        // state of the card.
        QVERIFY(!host.etatJeu.Recto[std::size_t(i)]);
    }
}

void TestDealing::deal_tooFewStepsAreRaisedNotReported()
{
    // Has to exist before the deal, so that a message shown during it would land in plainMessages.
    testsupport::ScriptedDialogs dialogs;
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.NbPasAnimDistrib = 1;
    host.settings.PosTasCartes = {4};
    QVERIFY(distribuerEtAttendre(host));
    QVERIFY(dialogs.plainMessages.isEmpty());
    QCOMPARE(host.codes.back(), 15);
}

QTEST_MAIN(TestDealing)
#include "tst_dealing.moc"
