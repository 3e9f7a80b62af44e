/*
 * Drives the rules of a card-pairs game without a visible board and checks what they change.
 * PlayTestHost supplies the shared play state, the rules and the keyboard handling, and records
 * started flips, chronometer timer switches, list selections and ranked times for the tests to
 * read. A test places twelve cards, puts the state flags where the rules expect them, calls a rule
 * and then compares state and records. Time comes from a virtual tick clock that moves when a test
 * advances it, at 60 ticks a second, so durations are exact. The flip tests end each flip by hand:
 * they clear InvEnCours first and then call FinAffInvCarte.
 */
#include "PlayTestHost.h"
#include "PlatformDoubles.h"

#include "windows/ScoresDisplay.h"

#include "Fncts/Flags.h"
#include "TimeText.h"
#include "platform/Ticks.h"

#include <QTest>

using brindlex::PlayState;
using testsupport::PlayTestHost;

class TestPlayRules : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pairRule_orderOfSuffixes_data();
    void pairRule_orderOfSuffixes();
    void flipQueue_twoSlotsAndRefusals_data();
    void flipQueue_twoSlotsAndRefusals();
    void flipQueue_refusalWhileIdleBeepsAtOnce();
    void flipQueue_loadDuringFlipStartsNothing();
    void flipQueue_lastPairEmptiesTheQueue();
    void debAffInvCarte_firstCardStartsTheClockAndRefusesFaceUp();
    void clock_nestedStopsMoveTheTimeOnce();
    void finPartie_timesAndRanksOnlyAFinishedGame_data();
    void finPartie_timesAndRanksOnlyAFinishedGame();
    void finPartie_openStopIsReportedAndStillRanked();
    void finAffPlateau_makesTheBoardPlayable();
    void classement_placeOfTheGameTime_data();
    void classement_placeOfTheGameTime();
    void classement_textsOfA503TickGame();

private:
    platform::ScopedSpeed m_speed{0.0}; // waits pass at once on the virtual clock
};

void TestPlayRules::init()
{
    // DrapMenu is global and finAffPlateau_makesTheBoardPlayable clears it. Qt Test calls init()
    // before every test function and every data row, so a value left by one test can't reach the
    // next.
    Fncts::DrapMenu = true;
}

void TestPlayRules::pairRule_orderOfSuffixes_data()
{
    QTest::addColumn<QString>("premiere");
    QTest::addColumn<QString>("seconde");
    QTest::addColumn<bool>("paire");
    QTest::newRow("A then B") << "Chat-A" << "Chat-B" << true;
    // Letter suffixes have an order and number suffixes have none: A must be turned before B,
    // while 1 and 2 pair either way round. The two kinds don't mix, as the row with 1 and A shows.
    QTest::newRow("B then A") << "Chat-B" << "Chat-A" << false;
    QTest::newRow("1 then 2") << "Chat-1" << "Chat-2" << true;
    QTest::newRow("2 then 1") << "Chat-2" << "Chat-1" << true;
    QTest::newRow("1 then A") << "Chat-1" << "Chat-A" << false;
    QTest::newRow("different pair names") << "Chat-1" << "Chien-2" << false;
    QTest::newRow("letter case of the names") << "chat-a" << "CHAT-B" << true;
    // Cutting at the first dash would give the name Chat for both cards and make them a pair. The
    // names must differ here, so the text between the dashes counts as part of the name.
    QTest::newRow("same text before the first dash") << "Chat-noir-1" << "Chat-blanc-2" << false;
    QTest::newRow("several dashes, same pair") << "Chat-noir-1" << "Chat-noir-2" << true;
}

void TestPlayRules::pairRule_orderOfSuffixes()
{
    QFETCH(QString, premiere);
    QFETCH(QString, seconde);
    QFETCH(bool, paire);
    const brindlex::PairParts a = brindlex::partiesPaire(premiere);
    const brindlex::PairParts b = brindlex::partiesPaire(seconde);
    // The order of the arguments is part of the rule: the card turned first goes in front, and
    // swapping them would change the result for letter suffixes.
    QCOMPARE(brindlex::formentPaire(a.nom, a.suffixe, b.nom, b.suffixe), paire);
}

void TestPlayRules::flipQueue_twoSlotsAndRefusals_data()
{
    // Requests made while a flip runs: a letter is a card (A, B, C), "x" a
    // refused request. Then every flip is ended in turn.
    QTest::addColumn<QString>("demandes");
    QTest::addColumn<QString>("lances");
    QTest::addColumn<int>("bips");
    QTest::newRow("one waiting") << "A" << "A" << 0;
    // Two slots hold A and B; when C arrives, A is dropped and B and C remain, in that order.
    QTest::newRow("third request drops the oldest") << "ABC" << "BC" << 0;
    QTest::newRow("waiting, then refused") << "Ax" << "A" << 1;
    // A refused request takes a slot like a card does. Here B pushes the refusal out before its
    // turn comes, so it is never heard.
    QTest::newRow("refused, then two accepted") << "xAB" << "AB" << 0;
    // The second refusal pushes A out, so both slots hold refusals. Ending the flip gives one beep
    // for the two and starts nothing.
    QTest::newRow("waiting, then two refused") << "Axx" << "" << 1;
    QTest::newRow("refused alone") << "x" << "" << 1;
}

void TestPlayRules::flipQueue_twoSlotsAndRefusals()
{
    QFETCH(QString, demandes);
    QFETCH(QString, lances);
    QFETCH(int, bips);
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    // With flipReel off a started flip is only noted in flipsLances and stays running until the
    // test ends it, which lets requests pile up at a known moment.
    host.flipReel = false;
    host.placerCartes(12);
    host.etatJeu.Start = true;
    host.etatJeu.InvEnCours = true; // a flip runs
    for (QChar d : demandes) {
        // MouseIn has to be set before each request, because it is what makes the request a
        // refused one. Letters become list rows counted from 1: A is 1, B is 2, C is 3.
        host.etatJeu.MouseIn = d != u'x';
        host.regles.InverserCarte(d == u'x' ? 0 : qint16(d.unicode() - u'A' + 1), 0);
    }
    // While a flip runs, requests may only wait. A flip recorded already would mean that the queue
    // had been bypassed.
    QVERIFY(host.flipsLances.empty());
    QString commences;
    // Two slots can start two flips at most, so four rounds are more than enough; the loop
    // normally leaves at the first end that starts nothing.
    for (int fin = 0; fin < 4; ++fin) {
        const std::size_t avant = host.flipsLances.size();
        host.etatJeu.InvEnCours = false; // request 8
        host.regles.FinAffInvCarte();
        if (host.flipsLances.size() == avant)
            break;
        QVERIFY(host.etatJeu.InvEnCours);
        // Turns the row back into its letter, so row 2 gives B and the whole order can be compared
        // as one text.
        commences += QChar(u'A' + host.flipsLances.back().first - 1);
    }
    QCOMPARE(commences, lances);
    QCOMPARE(beeper.count.load(), bips);
}

void TestPlayRules::flipQueue_refusalWhileIdleBeepsAtOnce()
{
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    host.flipReel = false;
    host.placerCartes(12);
    host.etatJeu.MouseIn = false;
    host.regles.InverserCarte(3, 0);
    // With no flip running there is nothing to wait for: the beep comes inside the call, and
    // neither slot may keep a trace of the request that a later flip end would play again.
    QCOMPARE(beeper.count.load(), 1);
    QCOMPARE(host.etatJeu.BuffX, PlayState::kVide);
    QCOMPARE(host.etatJeu.BuffXb, PlayState::kVide);
    QVERIFY(!host.etatJeu.ClicEnCours);
}

void TestPlayRules::flipQueue_loadDuringFlipStartsNothing()
{
    PlayTestHost host;
    host.flipReel = false;
    host.placerCartes(12);
    host.etatJeu.Start = true;
    host.etatJeu.InvEnCours = true;
    host.retourner(1, 0);
    host.retourner(2, 0);
    // ArretInv is raised while cards 1 and 2 wait. At the end of the flip card 1 leaves the queue
    // without being turned and card 2 takes its place.
    host.etatJeu.ArretInv = true;
    host.etatJeu.InvEnCours = false;
    host.regles.FinAffInvCarte();
    QVERIFY(host.flipsLances.empty());
    QVERIFY(!host.etatJeu.InvEnCours);
    // What moved up stays in the first slot.
    QCOMPARE(host.etatJeu.BuffX, qint16(2));
}

void TestPlayRules::flipQueue_lastPairEmptiesTheQueue()
{
    PlayTestHost host;
    host.flipReel = false;
    host.placerCartes(12);
    host.etatJeu.Start = true;
    host.etatJeu.InvEnCours = true;
    host.retourner(4, 0);
    // The flip that just ended found the last pair.
    host.etatJeu.Start = false;
    host.etatJeu.InvEnCours = false;
    host.regles.FinAffInvCarte();
    // Card 4 was still waiting, but with Start cleared it must be discarded and not turned;
    // otherwise the click would start a new game on a finished board.
    QVERIFY(host.flipsLances.empty());
    QVERIFY(!host.etatJeu.Start);
    QCOMPARE(host.etatJeu.BuffX, PlayState::kVide);
}

void TestPlayRules::debAffInvCarte_firstCardStartsTheClockAndRefusesFaceUp()
{
    testsupport::CountingBeeper beeper;
    PlayTestHost host;
    host.flipReel = false;
    host.placerCartes(12);
    host.etatJeu.setRecto(2, 0, true);
    // Moves the clock away from the time of the set-up, so the start time checked below can only
    // come from the request itself.
    platform::advanceTicks(500);
    host.retourner(2, 0);
    // The first request of a game starts its clock even when it is refused.
    QVERIFY(host.etatJeu.Start);
    QCOMPARE(host.etatJeu.horloge.lecture().TicksPartie, platform::ticksNow());
    QCOMPARE(host.timerChrono, std::vector<bool>{true});
    QCOMPARE(beeper.count.load(), 1);
    QVERIFY(!host.etatJeu.InvEnCours);
    QVERIFY(host.flipsLances.empty());

    // A cell without a card has no row in the list.
    host.retourner(5, 3);
    QCOMPARE(beeper.count.load(), 2);

    // An accepted card, after two refusals, shows that refusals leave the rules ready: one flip
    // starts and row 3 gets selected in the list.
    host.retourner(3, 0);
    QCOMPARE(host.flipsLances.size(), std::size_t(1));
    QVERIFY(host.etatJeu.InvEnCours);
    QCOMPARE(host.selections.back(), (std::pair<int, bool>{3, true}));
}

void TestPlayRules::clock_nestedStopsMoveTheTimeOnce()
{
    PlayTestHost host;
    brindlex::PlayClock& horloge = host.etatJeu.horloge;
    horloge.demarrer(platform::ticksNow());
    const qint64 debut = horloge.lecture().TicksPartie;
    platform::advanceTicks(100);
    host.regles.ouvrirArretChrono(); // the pair note
    platform::advanceTicks(50);
    host.etatJeu.Paused = true;
    host.clavier.ModePause(); // the pause within it
    platform::advanceTicks(600);
    host.regles.fermerArretChrono();
    // Closing the inner stop only lowers the count from 2 to 1. The start time must not move yet,
    // since the outer stop is still open.
    QCOMPARE(horloge.lecture().TicksPartie, debut);
    QCOMPARE(horloge.NoAttPause(), 1);
    platform::advanceTicks(30);
    host.etatJeu.Paused = false;
    host.clavier.ModePause();
    QCOMPARE(horloge.NoAttPause(), 0);
    // The start moves by the whole outer stop, 50 + 600 + 30 = 680 ticks, and the overlap counts
    // once. Of the 780 ticks that passed, the 100 before the stop remain as playing time.
    QCOMPARE(horloge.lecture().TicksPartie, debut + 680);
    // The chronometer's timer stops at the outer begin and runs at the outer end only.
    QCOMPARE(host.timerChrono, (std::vector<bool>{false, true}));
    QVERIFY(host.etatJeu.ArAnimInv);
}

void TestPlayRules::finPartie_timesAndRanksOnlyAFinishedGame_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("paires");
    QTest::addColumn<bool>("quitte");
    QTest::addColumn<bool>("classe");
    // Twelve cards make six pairs. A time is ranked only if all three hold: verify is true, six
    // pairs are found and the host isn't quitting. Each further row breaks one of them.
    QTest::newRow("last pair found") << true << 6 << false << true;
    QTest::newRow("menus disabled") << false << 6 << false << false;
    QTest::newRow("pairs left") << true << 5 << false << false;
    QTest::newRow("quitting") << true << 6 << true << false;
}

void TestPlayRules::finPartie_timesAndRanksOnlyAFinishedGame()
{
    QFETCH(bool, verify);
    QFETCH(int, paires);
    QFETCH(bool, quitte);
    QFETCH(bool, classe);
    testsupport::ScriptedDialogs dialogs;
    PlayTestHost host;
    host.icone = QImage(128, 128, QImage::Format_ARGB32);
    host.icone.fill(Qt::red);
    host.placerCartes(12);
    host.quitte = quitte;
    host.etatJeu.NbPaires = qint16(paires);
    host.etatJeu.Row1 = 4;
    host.etatJeu.BuffX = 2;
    host.rowClic = 3;
    host.etatJeu.horloge.demarrer(platform::ticksNow());
    platform::advanceTicks(901);
    host.regles.FinPartie(verify);
    // The clean-up of selection, click row and waiting card, and the stop of the timer, are due in
    // every row, ranked or not.
    QCOMPARE(host.etatJeu.Row1.load(), qint16(-1));
    QCOMPARE(host.rowClic, qint16(-1));
    QCOMPARE(host.etatJeu.BuffX, PlayState::kVide);
    QCOMPARE(host.timerChrono, std::vector<bool>{false});
    QVERIFY(dialogs.plainMessages.isEmpty());
    if (classe) {
        QCOMPARE(host.tempsClasses.size(), std::size_t(1));
        // 901 ticks are a little over 15 seconds; the odd tick shows that the time isn't cut to
        // whole seconds.
        QCOMPARE(host.tempsClasses.front(), 901.0 / 60.0);
        QCOMPARE(host.plateauImg.TampFdImg().pixelColor(400, 200), QColor(Qt::red)); // the logo
    } else {
        QVERIFY(host.tempsClasses.empty());
    }
}

void TestPlayRules::finPartie_openStopIsReportedAndStillRanked()
{
    testsupport::ScriptedDialogs dialogs;
    PlayTestHost host;
    host.placerCartes(12);
    host.etatJeu.NbPaires = 6;
    host.etatJeu.horloge.demarrer(platform::ticksNow());
    platform::advanceTicks(60);
    // This stop is left open on purpose, so that the game ends with a stop count of 1.
    host.etatJeu.horloge.ouvrirArret(platform::ticksNow());
    platform::advanceTicks(60);
    host.regles.FinPartie(true);
    QCOMPARE(dialogs.plainMessages,
             QStringList{QStringLiteral("Error ! Please contact the authors, FinPartie\nNoAttPause 1 and should be 0 !")});
    // The open stop isn't deducted: 60 ticks before it and 60 within it give 120, or 2.0 seconds.
    // The message doesn't keep the game out of the ranking.
    QCOMPARE(host.tempsClasses, std::vector<double>{2.0});
}

void TestPlayRules::finAffPlateau_makesTheBoardPlayable()
{
    PlayTestHost host;
    host.placerCartes(12);
    // These values are the opposite of what the rule must leave behind, so each check below proves
    // a change. Start stays false because the first card request starts the clock.
    host.etatJeu.NbPaires = 3;
    host.etatJeu.PlatEnCours = true;
    Fncts::DrapMenu = false;
    host.regles.FinAffPlateau();
    QVERIFY(host.etatJeu.InitDistrib);
    QVERIFY(!host.etatJeu.PlatEnCours);
    QVERIFY(!host.etatJeu.Start);
    QVERIFY(Fncts::DrapMenu);
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(0));
    QCOMPARE(host.tris, 1);
    QCOMPARE(host.chronoRemis, 1);
}

void TestPlayRules::classement_placeOfTheGameTime_data()
{
    // A table whose slot k holds 10 + k seconds for k below `remplis`; the
    // game's time in ticks.
    QTest::addColumn<int>("remplis");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<int>("place");
    QTest::newRow("empty table: place 1") << 0 << qint64(30000) << 0;
    // 780 ticks are 13.00 seconds, the time in slot 3. An equal time goes in front of the older
    // one.
    QTest::newRow("equal to the 4th: takes its slot") << 20 << qint64(13 * 60) << 3;
    QTest::newRow("place 15") << 20 << qint64(23 * 60 + 30) << 14;
    QTest::newRow("place 20") << 20 << qint64(28 * 60 + 30) << 19;
    // 1741 ticks are just over 29 seconds, the time in the last slot, so there is no place and the
    // result is -1.
    QTest::newRow("worse than the 20th") << 20 << qint64(29 * 60 + 1) << -1;
    QTest::newRow("behind a short table") << 5 << qint64(60 * 60) << 5;
}

void TestPlayRules::classement_placeOfTheGameTime()
{
    QFETCH(int, remplis);
    QFETCH(qint64, ticks);
    QFETCH(int, place);
    brindlex::ScoresTable table;
    for (int k = 0; k < remplis; ++k)
        table.MScore[std::size_t(k)] = common::scoreText(10.0 + k);
    // The time as the end of a game takes it.
    PlayTestHost host;
    host.placerCartes(12);
    host.etatJeu.NbPaires = 6;
    host.etatJeu.horloge.demarrer(platform::ticksNow());
    platform::advanceTicks(ticks);
    host.regles.FinPartie(true);
    QCOMPARE(host.tempsClasses.size(), std::size_t(1));
    // The time is turned into text before the comparison, as the table's entries are, so both
    // sides carry the same rounding.
    QCOMPARE(brindlex::placeOf(table, common::scoreText(host.tempsClasses.front())), place);
}

void TestPlayRules::classement_textsOfA503TickGame()
{
    PlayTestHost host;
    host.placerCartes(12);
    host.etatJeu.NbPaires = 6;
    host.etatJeu.horloge.demarrer(platform::ticksNow());
    platform::advanceTicks(503);
    host.regles.FinPartie(true);
    QCOMPARE(host.tempsClasses.size(), std::size_t(1));
    // 503 / 60 is 8.3833, which gives 8.38 in both texts. The score text is filled with zeros to
    // ten characters.
    QCOMPARE(common::scoreText(host.tempsClasses.front()), QStringLiteral("0000008.38"));
    QCOMPARE(common::timeText(host.tempsClasses.front()), QStringLiteral("00:00:08'38"));
}

QTEST_MAIN(TestPlayRules)
#include "tst_playrules.moc"
