/*
 * Turns cards on a test board and checks what a flip leaves behind: repaint requests, the recorded
 * cards, pairs removed or turned back, notes, the ranking and the game clock. Each test builds its
 * own PlayTestHost, changes settings or cells, then turns cards through retournerEtAttendre, which
 * returns once the host is at rest. Only then are the host's logs and state read. Cards are placed
 * in twos, so cells 0 and 1 match, as do 4 and 5, while 0 and 2 do not.
 */
#include "PlayTestHost.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"

#include "Fncts/Flags.h"
#include "platform/Ticks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::PlayTestHost;

namespace {

// Turns a card and waits until its flip and every request have ended.
bool retournerEtAttendre(PlayTestHost& host, int c, int r)
{
    // Read before the flip is asked for, since it may end before the wait begins. The count alone
    // is not enough: being at rest also covers what follows the flip, such as turning two cards
    // back.
    const int avant = host.finsRetournement;
    host.retourner(c, r);
    return testsupport::waitUntil([&] { return host.finsRetournement > avant && host.auRepos(); });
}

// The content does not matter, only the name. QVERIFY needs a void function and, by default,
// returns from this one only: after a failed open the test is marked failed but its caller goes
// on.
void ecrire(const QString& chemin)
{
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("note");
}

} // namespace

class TestFlip : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void flip_repaintRequestsPerCard_data();
    void flip_repaintRequestsPerCard();
    void flip_firstCardIsRecordedFaceUp();
    void flip_turnBackOfTwoCards();
    void flip_foundPairLeavesTheBoard();
    void flip_noteLookup_data();
    void flip_noteLookup();
    void flip_lastPairEndsAndRanksTheGame();
    void flip_abandonedWhileWaitingForARepaint();
    void flip_soundCardPlaysOutsideTheGameTime_data();
    void flip_soundCardPlaysOutsideTheGameTime();

private:
    platform::ScopedSpeed m_speed{0.0}; // waits pass at once on the virtual clock
};

// Runs before each test function and each data row, so a value left in this global flag by one
// does not reach the next.
void TestFlip::init()
{
    Fncts::DrapMenu = true;
}

void TestFlip::flip_repaintRequestsPerCard_data()
{
    QTest::addColumn<bool>("animations");
    QTest::addColumn<int>("touche"); // -1 none, else a held key
    QTest::addColumn<int>("requetes");
    QTest::newRow("speed 6") << true << -1 << 12;
    // Five times the 12 requests of the row above: 5 x 12 = 60.
    QTest::newRow("Shift: five times slower") << true << int(platform::HeldKey::Shift) << 60;
    // With no animation the card is shown in one request; holding Escape gives the same count.
    QTest::newRow("animations off") << false << -1 << 1;
    QTest::newRow("Escape held") << true << int(platform::HeldKey::Escape) << 1;
}

void TestFlip::flip_repaintRequestsPerCard()
{
    QFETCH(bool, animations);
    QFETCH(int, touche);
    QFETCH(int, requetes);
    testsupport::FakeKeys keys;
    if (touche >= 0)
        keys.setHeld(platform::HeldKey(touche), true);
    // Made after the key double, so it is destroyed first and the held keys outlast it.
    PlayTestHost host;
    host.placerCartes(12);
    host.settings.Animations = animations;
    QVERIFY(retournerEtAttendre(host, 3, 0));
    QCOMPARE(int(host.repeints.size()), requetes);
    // Each request covers the whole card and nothing more: column 3 starts at 16 + 3 x 100 = 316.
    // The pixel read below, (366, 80), is therefore (50, 64) within the card.
    for (const QRect& r : host.repeints)
        QCOMPARE(r, QRect(16 + 300, 16, 100, 142));
    // The card's face is what the board shows at the end.
    QCOMPARE(host.plateauImg.TampFdImg().pixelColor(366, 80), host.cells[3].CarteRecto.pixelColor(50, 64));
}

void TestFlip::flip_firstCardIsRecordedFaceUp()
{
    PlayTestHost host;
    host.placerCartes(12);
    QVERIFY(retournerEtAttendre(host, 5, 0));
    QVERIFY(host.etatJeu.recto(5, 0));
    // Cell 5 belongs to pair 5 / 2 = 2, counted from 0.
    QCOMPARE(host.etatJeu.C1, QStringLiteral("P2"));
    QCOMPARE(host.etatJeu.N1, QStringLiteral("2"));
    QCOMPARE(host.etatJeu.Row1.load(), qint16(5));
    QCOMPARE(host.etatJeu.Cx1.load(), qint16(5));
    QVERIFY(host.etatJeu.Start);
    // Back at 0 once all is at rest, so the flip leaves no hold on the game clock.
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
}

void TestFlip::flip_turnBackOfTwoCards()
{
    PlayTestHost host;
    host.placerCartes(12);
    // Turns the key letters on, so that the backs drawn again carry the badge looked for at the
    // end.
    host.settings.VoirTouches = true;
    QVERIFY(retournerEtAttendre(host, 0, 0));
    // Drops the first card's requests, so the count below is the second flip's alone.
    host.repeints.clear();
    QVERIFY(retournerEtAttendre(host, 2, 0));
    // 12 for the second card, 8 for each card turned back.
    QCOMPARE(int(host.repeints.size()), 12 + 16);
    // The cards are deselected in the order they were turned.
    QCOMPARE(host.deselections, (std::vector<int>{0, 2}));
    QVERIFY(!host.etatJeu.recto(0, 0));
    QVERIFY(!host.etatJeu.recto(2, 0));
    QVERIFY(host.etatJeu.C1.isEmpty());
    // -1 means no card is recorded, so the next one turned counts as a first card.
    QCOMPARE(host.etatJeu.Row1.load(), qint16(-1));
    QCOMPARE(host.etatJeu.Row2.load(), qint16(-1));
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(0));
    QVERIFY(host.etatJeu.Start);
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
    // The back is drawn again, with its key letter's white badge on it.
    const QImage board = host.plateauImg.TampFdImg();
    // Cell 0 starts at (16, 16). Its point (5, 5) lies outside the badge and must match the plain
    // back; (30, 45) lies on the badge and must differ.
    QCOMPARE(board.pixelColor(16 + 5, 16 + 5), host.verso.pixelColor(5, 5));
    QVERIFY(board.pixelColor(16 + 30, 16 + 45) != host.verso.pixelColor(30, 45));
}

void TestFlip::flip_foundPairLeavesTheBoard()
{
    PlayTestHost host;
    host.placerCartes(12);
    QVERIFY(retournerEtAttendre(host, 5, 0));
    QVERIFY(retournerEtAttendre(host, 4, 0));
    QVERIFY(host.etatJeu.caseVide(4, 0));
    QVERIFY(host.etatJeu.caseVide(5, 0));
    // In the order of turning, not of cell number.
    QCOMPARE(host.suppressions, (std::vector<int>{5, 4}));
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(1));
    QVERIFY(host.etatJeu.Start);
    // Both cells show the background again.
    const QImage board = host.plateauImg.TampFdImg();
    // Columns 4 and 5 span 400 to 500 and 500 to 600 past the margin, so 450 and 550 fall in the
    // middle of each.
    QCOMPARE(board.pixelColor(16 + 450, 80), QColor(0, 90, 0));
    QCOMPARE(board.pixelColor(16 + 550, 80), QColor(0, 90, 0));
}

void TestFlip::flip_noteLookup_data()
{
    QTest::addColumn<int>("taille");
    QTest::addColumn<QString>("dossier");
    QTest::addColumn<QStringList>("fichiers");
    QTest::addColumn<QString>("note"); // empty: none shown
    QTest::addColumn<int>("tailleApres");
    // The files are listed with the preferred one last, here and in the next row, so taking the
    // first one created would fail.
    QTest::newRow(".txt before .htm") << 12 << "NotesCartes#12" << QStringList{"Chat-noir.htm", "Chat-noir.txt"}
                                      << "Chat-noir.txt" << 12;
    QTest::newRow(".htm before .html") << 0 << "NotesCartes" << QStringList{"Chat-noir.html", "Chat-noir.htm"}
                                       << "Chat-noir.htm" << 0;
    // Nothing is named after the whole pair, "Chat-noir", so the shorter "Chat" is used.
    QTest::newRow("the text before the first dash") << 0 << "NotesCartes" << QStringList{"Chat.txt"} << "Chat.txt"
                                                    << 0;
    // A missing note leaves the size alone, so later pairs are still looked up; a missing folder,
    // in the next row, sets it to -1, the value that means off.
    QTest::newRow("no note for this pair") << 0 << "NotesCartes" << QStringList{"Autre.txt"} << "" << 0;
    QTest::newRow("no notes folder") << 0 << "Ailleurs" << QStringList{"Chat-noir.txt"} << "" << -1;
    QTest::newRow("notes off") << -1 << "NotesCartes" << QStringList{"Chat-noir.txt"} << "" << -1;
}

void TestFlip::flip_noteLookup()
{
    QFETCH(int, taille);
    QFETCH(QString, dossier);
    QFETCH(QStringList, fichiers);
    QFETCH(QString, note);
    QFETCH(int, tailleApres);
    QTemporaryDir jeu;
    QVERIFY(QDir(jeu.path()).mkdir(dossier));
    for (const QString& f : fichiers)
        ecrire(jeu.path() + u'/' + dossier + u'/' + f);
    PlayTestHost host;
    host.placerCartes(12);
    // The two names differ only after the last dash, which makes them a pair called "Chat-noir".
    // The host's list is given the same names.
    host.cells[0].NomCarte = QStringLiteral("Chat-noir-A");
    host.cells[1].NomCarte = QStringLiteral("Chat-noir-B");
    host.listeCartes[0] = host.cells[0].NomCarte;
    host.listeCartes[1] = host.cells[1].NomCarte;
    host.dossJeu = QFileInfo(jeu.path());
    host.etatJeu.TaillTextPaire = qint16(taille);
    QVERIFY(retournerEtAttendre(host, 0, 0));
    QVERIFY(retournerEtAttendre(host, 1, 0));
    // Proves the pair was found, so an empty list of notes means no note was shown and not that
    // the cards failed to match.
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(1));
    QCOMPARE(host.notesMontrees, note.isEmpty() ? QStringList() : QStringList{note});
    QCOMPARE(int(host.etatJeu.TaillTextPaire), tailleApres);
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
}

void TestFlip::flip_lastPairEndsAndRanksTheGame()
{
    PlayTestHost host;
    // With two cards, the first pair found is also the last.
    host.placerCartes(2);
    QVERIFY(retournerEtAttendre(host, 0, 0));
    const qint64 debut = host.etatJeu.horloge.lecture().TicksPartie;
    // A click on the second card and one more queued while it turns.
    host.surRepeint = [&host] {
        host.surRepeint = nullptr;
        host.retourner(0, 0);
    };
    QVERIFY(retournerEtAttendre(host, 1, 0));
    QVERIFY(!host.etatJeu.Start);
    QCOMPARE(host.etatJeu.NbPaires.load(), qint16(1));
    // Ranked once only. The time expected below is 10 + 10 + 160 + 384 + 160 = 724 ms, give or
    // take one tick of 1/60 s.
    QCOMPARE(host.tempsClasses.size(), std::size_t(1));
    // Counted: the 10 ms at the start of each flip and the waits after the
    // found pair (160 + 24 x 16 + 160 ms); the animations are not.
    QVERIFY(std::abs(host.tempsClasses.front() - 0.724) < 1.0 / 60 + 1e-9);
    QVERIFY(debut <= platform::ticksNow());
    QCOMPARE(host.timerChrono.back(), false);
    // The queued click started nothing: the game stays ended.
    QCOMPARE(host.flipsLances.size(), std::size_t(2));
    // The queued click has been taken out of the buffer as well, so nothing is left to act on a
    // later game.
    QCOMPARE(host.etatJeu.BuffX, brindlex::PlayState::kVide);
}

void TestFlip::flip_abandonedWhileWaitingForARepaint()
{
    PlayTestHost host;
    host.placerCartes(12);
    // A load begins while the second step waits for its repaint.
    host.surRepeint = [&host] {
        // The request is already in the list when the hook runs, so 2 is the second step of the
        // 12.
        if (host.repeints.size() == 2) {
            host.etatJeu.ArAnimInv = true;
            host.etatJeu.ArretInv = true;
        }
    };
    QVERIFY(retournerEtAttendre(host, 6, 0));
    // No third request: the flip stops at the step it was waiting on.
    QCOMPARE(int(host.repeints.size()), 2);
    // A card is recorded face up only by a flip that completes, so an abandoned one leaves the
    // state as if it had not been turned.
    QVERIFY(!host.etatJeu.recto(6, 0));
    QCOMPARE(host.etatJeu.Row1.load(), qint16(-1));
    QCOMPARE(host.etatJeu.horloge.NoAttPause(), 0);
    QVERIFY(host.notesMontrees.isEmpty());
}

void TestFlip::flip_soundCardPlaysOutsideTheGameTime_data()
{
    QTest::addColumn<bool>("echap");
    QTest::newRow("played to its end, sounds off") << false;
    QTest::newRow("Escape stops it") << true;
}

void TestFlip::flip_soundCardPlaysOutsideTheGameTime()
{
    QFETCH(bool, echap);
    testsupport::FakeSounds sons;
    // Lets the double open a path that has no file behind it.
    sons.acceptMissing = true;
    sons.clipDurationMs = 3000;
    testsupport::FakeKeys keys;
    keys.setHeld(platform::HeldKey::Escape, echap);
    PlayTestHost host;
    host.placerCartes(12);
    // The clip is still expected to play once in both rows: this setting does not silence a sound
    // card.
    host.settings.SonOn = false;
    const platform::SoundRef clip = sons.open(QStringLiteral("/nowhere/chat.wav"));
    QVERIFY(clip);
    // Both fields are set by hand, as placerCartes has dealt ordinary cards.
    host.cells[2].CarteSonore = true;
    host.cells[2].SonCarte = clip;
    // Read from the virtual clock, where the 3000 ms of the clip pass without a real wait.
    const qint64 avant = platform::msNow();
    QVERIFY(retournerEtAttendre(host, 2, 0));
    // The cast is valid because the clip was opened by the double above.
    const auto* fake = static_cast<const testsupport::FakeClip*>(clip.get());
    QCOMPARE(fake->plays.load(), 1);
    // Stopped if and only if Escape is held; a clip played to its end gets no stop.
    QCOMPARE(fake->stops.load() > 0, echap);
    const qint64 duree = platform::msNow() - avant;
    // The limits lie well apart: a clip cut short stays under 1000 ms, a whole one takes at least
    // its 3000.
    QVERIFY(echap ? duree < 1000 : duree >= 3000);
    // Only the 10 ms before the flip counts in the game time.
    const brindlex::PlayClockReading lecture = host.etatJeu.horloge.lecture();
    // The hold taken while the clip played is released, whether it ended or was stopped. The 10 ms
    // that count are less than one tick of about 16.7 ms, hence the limit below.
    QCOMPARE(lecture.NoAttPause, 0);
    QVERIFY(brindlex::tempsPartie(lecture, platform::ticksNow()) <= 1.0 / 60 + 1e-9);
}

QTEST_MAIN(TestFlip)
#include "tst_flip.moc"
