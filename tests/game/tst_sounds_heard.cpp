// The game's sounds as a user hears them: the game runs as a user runs it,
// in a process of its own (the program's start, App::run, in this test
// program started again), its sound effects and ticking off so that only
// the sound under test is heard, playing to a sound server of the test's
// own (PulseAudio with null sinks, recorded). Each play is judged beside the
// media library's own player of the same file at the same moment, the
// control (ControlledPlays.h), here, apart from the game's process. A sound
// card of a card game dealt by the game, turned by a click, is heard in each
// format, and so is the first sound of a game just started; so is the sound
// chosen in the preferences window, which the window plays as it is chosen
// and then drops, and one of the game's own sounds as its events play it;
// the ticking loops without a gap; a clip stopped is heard no more; a
// sound card's play that the sound server holds back is heard whole once
// the server goes on, the card's turn gone on without it. Time runs at
// speed 0 in the game; the recording runs on real time, waited for as it
// comes.

#include "app/App.h"
#include "app/MenuItems.h"
#include "app/PrefsFile.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"
#include "windows/WinPrefs.h"

#include "ControlledPlays.h"
#include "MainThreadWaits.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "ProgramProcess.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

using namespace brindlex;

namespace {

// The game's own process: its start as a user's who turned its sound
// effects and ticking off (its preferences so written), time at speed 0.
// Once its window is at rest and its sounds have started, it tells
// "ready"; then it carries the test's orders (takeOrders()), each "VERB N"
// and a path where it takes one, and tells "done N" once it has carried
// order N (with a number where it answers one), or "failed N" and why:
//   deal N FOLDER    deals the card game of FOLDER whole (32 cards)
//   turn N           turns the bell's card (a sound card) as a user clicks it
//   rested N         done once the bell's card lies face up and the board
//                    is at rest again: its turn is over
//   prefs N FOLDER   opens the preferences window from its menu item, on
//                    the sounds folder FOLDER
//   choose N RANK    chooses for the first event the sound Carillon<RANK> in
//                    that window, as a user does
//   open N PATH      a clip of the sound file at PATH, as the game opens a
//                    card's; "shipped N PATH" as it opens its own sounds
//   play N, loop N, stop N, drop N   the clip played, played in a loop,
//                    stopped, or dropped (its last holder lets it go)
//   watch N          its main thread watched from now (MainThreadWaits)
//   waited N         answers the longest wait of its main thread since
const char kGameArgument[] = "--game";
bool g_game = false;

using testsupport::tell;

// The number of the order begun: one that takes the game's time (a deal, a
// window's opening) is begun once, then looked at until it is over.
QByteArray g_begun;
platform::SoundRef g_clip;
std::optional<testsupport::MainThreadWaits> g_waits;

// The bell's card (the sound card "Cloche-1") face down on the board, -1
// where there is none.
int bellCell(const WinMain& w)
{
    for (int cell = 0; cell < geometrie::kNbCases; ++cell) {
        if (w.NomCarte[cell % 8][cell / 8] == QLatin1String("Cloche-1") && w.CarteSonore[cell % 8][cell / 8]
            && !w.Jeu.caseVide(cell % 8, cell / 8) && !w.Jeu.recto(cell % 8, cell / 8))
            return cell;
    }
    return -1;
}

bool carry(const testsupport::Order& order)
{
    WinMain* w = testsupport::programMainWindow();
    const bool atRest = w != nullptr && w->isVisible() && w->InitDistrib && testsupport::auRepos(*w);
    App* a = app();
    const QByteArray& verb = order.verb;
    if (verb == "deal") {
        if (!atRest)
            return false;
        if (std::exchange(g_begun, order.number) != order.number) {
            const QFileInfo folder(QFile::decodeName(order.argument));
            a->DossJeuCourant = folder;
            a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + folder.fileName();
            if (!a->_OptSmNbC_Action(3))
                return order.failed("not dealt");
            return false;
        }
        if (testsupport::cartesEnJeu(*w) != 32 || bellCell(*w) < 0)
            return order.failed("dealt without its bell face down, or not whole");
        return order.done();
    }
    if (verb == "turn") {
        if (!atRest)
            return false;
        const int cell = bellCell(*w);
        if (cell < 0)
            return order.failed("no bell");
        const QRect r = geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
        QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
        return order.done();
    }
    if (verb == "rested")
        return atRest && bellCell(*w) < 0 && order.done();
    auto* preferences = qobject_cast<WinPrefs*>(QApplication::activeModalWidget());
    if (verb == "prefs") {
        if (g_begun != order.number) {
            if (!atRest)
                return false;
            g_begun = order.number;
            a->DossierSons = QFileInfo(QFile::decodeName(order.argument));
            // Its menu item, as a user chooses it; the window waits for its
            // answer: out of this order.
            QTimer::singleShot(0, a, [] { ApplePrefs()->trigger(); });
            return false;
        }
        return preferences != nullptr && preferences->isVisible() && order.done();
    }
    if (verb == "choose") {
        if (preferences == nullptr)
            return order.failed("no preferences window");
        QComboBox* sons = preferences->PopupSon(1);
        const int row = sons->findText(QStringLiteral("Carillon") + QString::fromLatin1(order.argument),
                                       Qt::MatchStartsWith);
        if (row <= 0)
            return order.failed("no such sound");
        {
            const QSignalBlocker quiet(sons);
            sons->setCurrentIndex(0);
        }
        // Well after any sound played before.
        platform::advanceTicks(60);
        sons->setCurrentIndex(row);
        return order.done();
    }
    if (verb == "open" || verb == "shipped") {
        const QString path = QFile::decodeName(order.argument);
        g_clip = verb == "open" ? platform::sounds().open(path) : platform::sounds().openShipped(path);
        return g_clip ? order.done() : order.failed("no clip");
    }
    if (verb == "play" || verb == "loop" || verb == "stop" || verb == "drop") {
        if (!g_clip)
            return order.failed("no clip");
        if (verb == "play")
            g_clip->play();
        else if (verb == "loop")
            g_clip->playLooping();
        else if (verb == "stop")
            g_clip->stop();
        else
            g_clip.reset();
        return order.done();
    }
    if (verb == "watch") {
        g_waits.emplace();
        return order.done();
    }
    if (verb == "waited")
        return g_waits ? order.done(QByteArray::number(g_waits->longestWaitMs())) : order.failed("not watched");
    return order.failed("no such order");
}

void gameSteps()
{
    if (!g_game)
        return;
    platform::setSpeed(0.0);
    const QString programme = QCoreApplication::applicationDirPath();
    PrefsJeu prefs;
    prefs.DateDuJour = QDateTime::currentDateTime();
    prefs.DossierBdxSupp = programme + QStringLiteral("/BrindlexSupp");
    prefs.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
    prefs.OptionsSon = false;
    prefs.TicTacOn = false;
    PrefsSauver(prefs,
                gamePrefsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), programme),
                programme);
    testsupport::takeOrders(
        [] {
            WinMain* w = testsupport::programMainWindow();
            return w != nullptr && w->isVisible() && w->InitDistrib && testsupport::auRepos(*w)
                && platform::soundsStarted();
        },
        carry);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(gameSteps)

namespace {

// A short sound, and what of it must be heard: the whole of it, but for the
// recording's own edges (a whole second is heard 990 to 1010 ms).
constexpr int kClipMs = 1000;
constexpr int kClipHeardMs = 900;
// A long sound, and what of it must be heard.
constexpr int kLongClipMs = 10000;
constexpr int kLongClipHeardMs = 9500;
// The formats whose plays a row makes in turn.
const QStringList kEachFormat{QStringLiteral(".wav"), QStringLiteral(".aiff"), QStringLiteral(".mp3"),
                              QStringLiteral(".aac")};

// The server's sink as the recorder makes it render: in short steps, or in
// long blocks as a desktop's server does with no client asking for a low
// latency.
using testsupport::Listening;
const std::pair<Listening, const char*> kServers[] = {{Listening::Closely, "recorder at 20 ms"},
                                                      {Listening::AsADesktop, "recorder at its default latency"}};

// How long a dropped clip's play is held up at its start: past a load's
// bound (3 s) beyond the sound's own end.
constexpr int kStalledMs = 5000;
// How long a sound card's play is held back after its card was turned: well
// past the hang's bound (0.5 s) after which the turn goes on without it.
constexpr int kHeldBackMs = 4000;

// What the first sound may hold the main thread, its run and waits: the
// module's load and the first player made take 25 to 65 ms on a quiet
// machine (sanitizers included), up to 350 ms on a busy one; the framework
// started on the main thread held it 1.4 to 2.0 s more.
constexpr qint64 kFirstSoundHeldMs = 1000;
// What a stop may make the main thread wait: 5 to 31 ms measured on a quiet
// machine, 105 ms beside a build, 390 ms beside the busy loops of
// scripts/test-under-load; the player's own stop, asked as it reads the
// file's start, waits a second.
constexpr qint64 kStopWaitMs = 600;

// The game as a user runs it, in a process of its own (gameSteps()),
// playing to the test's sound server; ready() once it is at rest, its
// sounds started.
struct Game : testsupport::ProgramProcess
{
    explicit Game(const QString& address)
        : ProgramProcess({QLatin1String(kGameArgument)}, address)
    {
    }

    bool ready() { return started() && waitFor("ready\n", 6 * testsupport::kWaitBoundMs); }
    // An order with a path, as the game takes it.
    int order(const QByteArray& verb, const QString& path = QString())
    {
        return ProgramProcess::order(verb, QFile::encodeName(path));
    }
    // An order carried out; whether it was.
    bool ask(const QByteArray& verb, const QString& path = QString()) { return done(order(verb, path)); }
};

} // namespace

class TstSoundsHeard : public QObject
{
    Q_OBJECT

private:
    // Started first: the programs' sound service plays to it.
    std::optional<testsupport::SoundServer> m_server;
    QTemporaryDir m_racine;
    // The longest the main thread was held (its run and waits) from the
    // framework's start to the first sound heard.
    qint64 m_firstSoundHeldMs = -1;

    // The bell's sound file of the format and length in its card game
    // (bellGame()).
    QString cloche(const QString& extension, int clipMs) const
    {
        return m_racine.filePath(QStringLiteral("Cloche %1 %2/Cartes/Cloche-1").arg(extension.mid(1)).arg(clipMs))
            + extension;
    }

    // A copy of the build's "Classic" whose bell is a sound of the format
    // and length (cloche()): its folder, empty when it cannot be made.
    QString bellGame(const QString& extension, int clipMs) const
    {
        const QString dossier = m_racine.filePath(QStringLiteral("Cloche %1 %2").arg(extension.mid(1)).arg(clipMs));
        if (QFileInfo::exists(dossier))
            return dossier;
        const QString cartes = dossier + QStringLiteral("/Cartes/");
        if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"),
                                        dossier)
            || !QFile::remove(cartes + QStringLiteral("Cloche-1.wav"))
            || !testsupport::writeLoudTone(cloche(extension, clipMs), clipMs).isEmpty())
            return QString();
        return dossier;
    }

    // A sounds folder of tones of the formats, of clipMs each, named
    // Carillon and their rank: the sound of each rank.
    QStringList carillons(const QStringList& extensions, int clipMs) const
    {
        const QString dossier =
            m_racine.filePath(QStringLiteral("Sons %1 %2").arg(extensions.join(QString())).arg(clipMs));
        QStringList fichiers;
        if (!QDir().mkpath(dossier))
            return {};
        for (int i = 0; i < extensions.size(); ++i) {
            fichiers << dossier + QStringLiteral("/Carillon%1").arg(i) + extensions[i];
            if (!QFileInfo::exists(fichiers.back()) && !testsupport::writeLoudTone(fichiers.back(), clipMs).isEmpty())
                return {};
        }
        return fichiers;
    }

    // Deals a card game whose bell is a sound of the format and length in
    // the game, then turns the bell's card as the control plays its sound,
    // the game's main thread kept busy when busy: why the row cannot go on,
    // empty when it may.
    QString turnBell(Game& game, testsupport::ControlledPlays& plays, const QString& extension, int clipMs,
                     int heardMs, bool busy)
    {
        const QString dossier = bellGame(extension, clipMs);
        if (dossier.isEmpty() || !game.ask("deal", dossier))
            return QStringLiteral("the bell's card game cannot be dealt: ") + QString::fromLocal8Bit(game.told());
        if (!plays.playOrdered(cloche(extension, clipMs), clipMs, heardMs, game, "turn", QByteArray(), busy))
            return plays.error();
        return QString();
    }

private slots:
    void initTestCase()
    {
        m_server.emplace();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        QVERIFY(m_racine.isValid());
        // The media framework starts as the program starts it, and has
        // connected to the server before the first sound, which is heard;
        // the main thread is watched meanwhile (firstSound_...).
        const testsupport::MainThreadWaits waits;
        platform::prepareSounds();
        QVERIFY(testsupport::waitUntil(platform::soundsStarted));
        const QString path = m_racine.filePath(QStringLiteral("Premier.wav"));
        QVERIFY(testsupport::writeLoudTone(path, 300).isEmpty());
        const platform::SoundRef clip = platform::sounds().open(path);
        QVERIFY(clip);
        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        clip->play();
        QVERIFY(enregistrement.waitHeard(100));
        m_firstSoundHeldMs = waits.longestHeldMs();
    }

    // A test program of rows that need the sound server fails when the
    // server did not start, whatever its rows did.
    void cleanupTestCase() { QVERIFY2(m_server && m_server->error().isEmpty(), "no row reached the sound server"); }

    // The media framework starts off the main thread: the first sound holds
    // it no longer than a later one does (the first player made). Started on
    // the main thread, the framework held it the few hundred milliseconds of
    // its plugins' load and its connection to the server.
    void firstSound_holdsTheMainThreadBriefly()
    {
        qInfo("the main thread was held %lld ms at most", m_firstSoundHeldMs);
        QVERIFY(m_firstSoundHeldMs >= 0);
        QVERIFY2(m_firstSoundHeldMs <= kFirstSoundHeldMs,
                 qPrintable(QStringLiteral("the main thread was held %1 ms").arg(m_firstSoundHeldMs)));
    }

    // A game just started as a user starts it, its sound effects off, deals
    // a card game whose bell is a sound card and turns it: that first sound
    // of its process is heard whole, beside the first play of the media
    // library's own player just started too (each loads the library's parts
    // for the format as it first plays one). Eight games, one play each, the
    // formats in turn.
    void firstSound_ofAGameJustStartedIsHeard_data()
    {
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers)
            QTest::addRow("%s", server) << listening;
    }
    void firstSound_ofAGameJustStartedIsHeard()
    {
        QFETCH(Listening, listening);
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            Game game(m_server->address());
            if (n > 0)
                QVERIFY2(plays.freshControl(), qPrintable(plays.error()));
            QVERIFY2(game.ready(), game.told().constData());
            const QString why = turnBell(game, plays, kEachFormat[n % kEachFormat.size()], kClipMs, kClipHeardMs, false);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        BDX_VERIFY_HEARD(plays);
    }

    // A copy of "Classic" whose bell is a sound file of the format, dealt
    // whole; turned, the bell is heard whole, and so it is while the game's
    // main thread is kept busy, as a loaded machine keeps it (the player
    // must not wait for it to read the file). Eight plays, the formats in
    // turn.
    void soundCard_turnedIsHeard_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers) {
            QTest::addRow("each format in turn, %s", server) << kEachFormat << kClipMs << kClipHeardMs << false
                                                               << listening;
            for (const char* extension : {".wav", ".aiff"})
                QTest::addRow("%s, the main thread busy, %s", extension, server)
                    << QStringList{QString::fromLatin1(extension)} << kClipMs << kClipHeardMs << true << listening;
            QTest::addRow(".mp3 of 10 s, the main thread busy, %s", server)
                << QStringList{QStringLiteral(".mp3")} << kLongClipMs << kLongClipHeardMs << true << listening;
        }
    }
    void soundCard_turnedIsHeard()
    {
        QFETCH(QStringList, extensions);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        QFETCH(Listening, listening);
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        // Dealt anew for each play: the bell turned stays face up.
        for (int n = 0; plays.more(); ++n) {
            const QString why = turnBell(game, plays, extensions[n % extensions.size()], clipMs, heardMs, busy);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        QCOMPARE(game.answer(game.order("beeps")), 0);
        BDX_VERIFY_HEARD(plays);
    }

    // A sound card turned while the sound server holds its play back (the
    // server stopped, as a hung one is) does not hold the turn: the board
    // comes back to rest while the server still hangs. The play, still
    // asked, is heard whole once the server goes on 4 s later, a long sound
    // to its end, nothing else asked meanwhile.
    void soundCard_heldBackIsHeardWhole_data()
    {
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        // The long sound first: so dealt into the program's parts
        // (TestParts.h), it shares its part with no other long sound.
        QTest::addRow(".wav of 10 s") << kLongClipMs << kLongClipHeardMs;
        QTest::addRow(".wav of 1 s") << kClipMs << kClipHeardMs;
    }
    void soundCard_heldBackIsHeardWhole()
    {
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        const QString extension = QStringLiteral(".wav");
        const QString dossier = bellGame(extension, clipMs);
        QVERIFY(!dossier.isEmpty());
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        testsupport::ControlledPlays plays(*m_server, Listening::Closely);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        // Dealt anew for each play: the bell turned stays face up.
        for (int n = 0; plays.more(); ++n) {
            QVERIFY2(game.ask("deal", dossier), game.told().constData());
            bool turned = false;
            bool rested = false;
            const bool played = plays.playWhole(cloche(extension, clipMs), clipMs, heardMs, [&] {
                const auto reprise = qScopeGuard([this] { m_server->goOn(); });
                if (!m_server->hang())
                    return;
                turned = game.ask("turn");
                QElapsedTimer held;
                held.start();
                rested = turned && game.ask("rested");
                if (rested)
                    qInfo("at rest %lld ms after the turn, the sound server stopped", held.elapsed());
                // The hold-up itself is what the row is about: it lasts on
                // the clock, whatever the machine does meanwhile.
                QTest::qWait(int(std::max<qint64>(0, kHeldBackMs - held.elapsed())));
            });
            QVERIFY2(played, qPrintable(plays.error()));
            QVERIFY2(turned, game.told().constData());
            QVERIFY2(rested, qPrintable(QStringLiteral("the turn did not come back to rest while the sound server "
                                                       "held its sound back: ")
                                        + QString::fromLocal8Bit(game.told())));
        }
        QCOMPARE(game.answer(game.order("beeps")), 0);
        BDX_VERIFY_HEARD(plays);
    }

    // The preferences window plays the sound chosen for an event from the
    // sounds folder, and keeps nothing of it: the sound is heard all the
    // same, whole, and a long one to its end, whatever its format, the main
    // thread busy or not. Eight plays, the formats in turn. heardMs: what
    // must be heard of the clip's clipMs at least.
    void preferences_chosenSoundIsHeard_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers) {
            QTest::addRow("each format in turn, %s", server) << kEachFormat << kClipMs << kClipHeardMs << false
                                                               << listening;
            QTest::addRow(".wav, the main thread busy, %s", server)
                << QStringList{QStringLiteral(".wav")} << kClipMs << kClipHeardMs << true << listening;
            // Its length known only once the player has read it.
            QTest::addRow(".mp3 and .aac of 10 s in turn, to their end, the main thread busy, %s", server)
                << QStringList{QStringLiteral(".mp3"), QStringLiteral(".aac")} << kLongClipMs << kLongClipHeardMs
                << true << listening;
        }
    }
    void preferences_chosenSoundIsHeard()
    {
        QFETCH(QStringList, extensions);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        QFETCH(Listening, listening);
        const QStringList fichiers = carillons(extensions, clipMs);
        QVERIFY(!fichiers.isEmpty());
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        QVERIFY2(game.ask("prefs", QFileInfo(fichiers.front()).path()), game.told().constData());
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const int rang = n % extensions.size();
            QVERIFY2(plays.playOrdered(fichiers[rang], clipMs, heardMs, game, "choose", QByteArray::number(rang), busy),
                     qPrintable(plays.error()));
        }
        QCOMPARE(game.answer(game.order("beeps")), 0);
        BDX_VERIFY_HEARD(plays);
    }

    // One of the game's own sounds, played as its events play it (its clip
    // kept, its player with it), is heard whole play after play.
    void eventSound_isHeard_data()
    {
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers)
            QTest::addRow("%s", server) << listening;
    }
    void eventSound_isHeard()
    {
        QFETCH(Listening, listening);
        const QString evenement = m_racine.filePath(QStringLiteral("Evenement.wav"));
        QVERIFY(testsupport::writeLoudTone(evenement, kClipMs).isEmpty());
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        QVERIFY2(game.ask("shipped", evenement), game.told().constData());
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n)
            QVERIFY2(plays.playOrdered(evenement, kClipMs, kClipHeardMs, game, "play"), qPrintable(plays.error()));
        BDX_VERIFY_HEARD(plays);
    }

    // The game's ticking plays in a loop: at a server whose sink renders in
    // long blocks it is heard without a gap from one pass to the next (four
    // passes), and no more once stopped; the control loops the same file.
    void eventSound_loopHeardWithoutAGap()
    {
        const QString path = m_racine.filePath(QStringLiteral("Boucle.wav"));
        QVERIFY(testsupport::writeLoudTone(path, kClipMs).isEmpty());
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        QVERIFY2(game.ask("shipped", path), game.told().constData());
        constexpr qint64 kLoopHeardMs = 3 * kClipMs + kClipHeardMs;
        // A gap of a sound's own: what sets two of its stretches apart.
        constexpr qint64 kGapMs = 20;
        testsupport::ControlledPlays plays(*m_server, Listening::AsADesktop);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        testsupport::SinkRecording* const recordings[] = {&plays.program(), &plays.control()};
        for (int n = 0; plays.more(); ++n) {
            const qint64 from[] = {plays.program().recordedMs(), plays.control().recordedMs()};
            plays.controlPlayer().play(path, true);
            game.order("loop");
            // Heard long enough, or never will be: once the recording holds
            // well past that length. The recorder at its default latency
            // hands its sound up to 2 s late, so that where it was at the
            // asking lags that much: 3 s past the length stopped loops that
            // began late at 3830 to 3890 ms heard, the control's as well
            // (load 14).
            const auto heardOrNot = [&](int i) {
                return recordings[i]->heardMsFrom(from[i]) >= kLoopHeardMs
                    || recordings[i]->recordedMs() >= from[i] + kLoopHeardMs + 10000 || !recordings[i]->recording();
            };
            testsupport::waitUntil([&] { return heardOrNot(0) && heardOrNot(1); }, int(kLoopHeardMs) + 30000);
            const int stop = game.order("stop");
            plays.controlPlayer().stop();
            QVERIFY2(game.done(stop), game.told().constData());
            testsupport::waitUntil([&] {
                for (int i = 0; i < 2; ++i) {
                    if (recordings[i]->recording() && !recordings[i]->soundFrom(from[i], INT_MAX, kGapMs).ended)
                        return false;
                }
                return true;
            });
            QString why[2];
            qint64 loopEdgeClickMs = 0;
            for (int i = 0; i < 2; ++i) {
                // The clicks of the stop's cut, past the passes judged,
                // are not the loop's; nor, alone, one at its very start
                // (ControlledPlays.h).
                const testsupport::SinkRecording::Sound sound =
                    recordings[i]->soundFrom(from[i], testsupport::kLoudToneHeardPeak, kGapMs, kLoopHeardMs - 100);
                if (i == 0)
                    loopEdgeClickMs = sound.edgeClickMs;
                if (sound.pieces != 1 || sound.firstPieceMs < kLoopHeardMs || sound.clickMs > sound.edgeClickMs
                    || !sound.ended)
                    why[i] = QStringLiteral("heard in %1 stretches, the first %2 ms; %3 ms of clicks%4")
                                 .arg(sound.pieces)
                                 .arg(sound.firstPieceMs)
                                 .arg(sound.clickMs)
                                 .arg(sound.ended ? QString() : QStringLiteral("; still heard after its stop"));
            }
            qInfo("loop %d: %s; the control's: %s", n + 1, why[0].isEmpty() ? "whole" : qPrintable(why[0]),
                  why[1].isEmpty() ? "whole" : qPrintable(why[1]));
            plays.judge(QStringLiteral("a loop"), why[0], why[1], loopEdgeClickMs);
        }
        BDX_VERIFY_HEARD(plays);
    }

    // A clip dropped as it plays goes on to its end, and so it does when its
    // play began so late that it ends past its length and a load's bound
    // from its asking: here the sound server stops as the clip is asked for
    // and dropped, and goes on 5 s later (a loaded machine holds a play up
    // the same way); the play then runs from its start, to its end. A 2 s
    // MP3, whose length is known only once it is read (its bound is then a
    // load's, twice), and a 1 s WAV, whose header tells it at once.
    void clip_droppedAndHeldUpIsHeardToItsEnd_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addRow(".mp3 of 2 s") << QStringLiteral(".mp3") << 2000 << 1800;
        QTest::addRow(".wav of 1 s") << QStringLiteral(".wav") << kClipMs << kClipHeardMs;
    }
    void clip_droppedAndHeldUpIsHeardToItsEnd()
    {
        QFETCH(QString, extension);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        const QString path = m_racine.filePath(QStringLiteral("Retenu") + extension);
        const QString fait = testsupport::writeLoudTone(path, clipMs);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        testsupport::ControlledPlays plays(*m_server, Listening::Closely);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            bool dropped = false;
            const bool played = plays.playWhole(path, clipMs, heardMs, [&] {
                const auto reprise = qScopeGuard([this] { m_server->goOn(); });
                if (!m_server->hang())
                    return;
                game.order("open", path);
                game.order("play");
                dropped = game.done(game.order("drop"));
                // The stop itself is what the row is about: it lasts on the
                // clock, whatever the machine does meanwhile.
                QTest::qWait(kStalledMs);
            });
            QVERIFY2(played, qPrintable(plays.error()));
            QVERIFY2(dropped, game.told().constData());
        }
        BDX_VERIFY_HEARD(plays);
    }

    // A clip stopped as it plays, as it starts (its file still being read),
    // or as it starts again (played anew as it plays, its file's start read
    // again) is heard no more: at most what was already on its way to the
    // sink, as of the control stopped at the same moment; and the stop never
    // makes the main thread wait.
    void clip_stoppedIsHeardNoMore_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("heardFirst");
        QTest::addColumn<bool>("playedAgain");
        for (const char* extension : {".wav", ".mp3"}) {
            QTest::addRow("%s, as it plays", extension) << QString::fromLatin1(extension) << true << false;
            QTest::addRow("%s, as it starts", extension) << QString::fromLatin1(extension) << false << false;
            QTest::addRow("%s, as it starts again", extension) << QString::fromLatin1(extension) << true << true;
        }
    }
    void clip_stoppedIsHeardNoMore()
    {
        QFETCH(QString, extension);
        QFETCH(bool, heardFirst);
        QFETCH(bool, playedAgain);
        // What may still be heard after the stop.
        constexpr qint64 kAfterStopMs = 300;
        const QString path = m_racine.filePath(QStringLiteral("Long") + extension);
        const QString fait = testsupport::writeLoudTone(path, 4500);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        Game game(m_server->address());
        QVERIFY2(game.ready(), game.told().constData());
        QVERIFY2(game.ask("open", path), game.told().constData());

        testsupport::ControlledPlays plays(*m_server, Listening::Closely);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        testsupport::SinkRecording* const recordings[] = {&plays.program(), &plays.control()};
        qint64 longestWaitMs = 0;
        for (int n = 0; plays.more(); ++n) {
            const qint64 from[] = {plays.program().recordedMs(), plays.control().recordedMs()};
            plays.controlPlayer().play(path);
            game.order("play");
            if (heardFirst) {
                testsupport::waitUntil([&] {
                    return recordings[0]->heardMsFrom(from[0]) >= 200 && recordings[1]->heardMsFrom(from[1]) >= 200;
                });
            }
            // The game watches its main thread over the stop.
            game.order("watch");
            if (playedAgain) {
                plays.controlPlayer().play(path);
                game.order("play");
            }
            game.order("stop");
            plays.controlPlayer().stop();
            const qint64 avant[] = {recordings[0]->heardMsFrom(from[0]), recordings[1]->heardMsFrom(from[1])};
            const qint64 waited = game.answer(game.order("waited"));
            QVERIFY2(waited >= 0, game.told().constData());
            longestWaitMs = std::max(longestWaitMs, waited);
            QString why[2];
            for (int i = 0; i < 2; ++i) {
                QVERIFY(recordings[i]->waitRecorded(1500));
                const qint64 apres = recordings[i]->heardMsFrom(from[i]) - avant[i];
                if (heardFirst && avant[i] < 200)
                    why[i] = QStringLiteral("%1 ms heard before the stop").arg(avant[i]);
                else if (apres > kAfterStopMs)
                    why[i] = QStringLiteral("%1 ms heard after the stop").arg(apres);
            }
            qInfo("stop %d: %lld ms heard after it; the control's %lld ms", n + 1,
                  recordings[0]->heardMsFrom(from[0]) - avant[0], recordings[1]->heardMsFrom(from[1]) - avant[1]);
            plays.judge(QStringLiteral("a stop"), why[0], why[1]);
            // Nothing of this play is heard in the next.
            for (testsupport::SinkRecording* recording : recordings)
                QVERIFY(recording->waitQuiet(600));
        }
        // The stop itself never waits for the player.
        qInfo("the game's main thread waited %lld ms at most", longestWaitMs);
        QVERIFY2(longestWaitMs <= kStopWaitMs, qPrintable(QStringLiteral("the main thread waited %1 ms").arg(longestWaitMs)));
        BDX_VERIFY_HEARD(plays);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kGameArgument) == 0) {
        g_game = true;
        return testsupport::runProgram(argv[0], &brindlex::App::run);
    }
    QApplication application(argc, argv);
    TstSoundsHeard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_sounds_heard.moc"
