// The game's sounds as a user hears them: the program's own sound service
// plays to a sound server of the test's own (PulseAudio with a null sink),
// whose output is recorded, and each play is judged beside the media
// library's own player of the same file at the same moment, the control
// (ControlledPlays.h). A sound card of a card game dealt by the real main
// window, turned by a click, is heard in each format; so is the sound chosen
// in the preferences window, which the window plays as it is chosen and then
// drops, and one of the game's own sounds as its events play it; the ticking
// loops without a gap; a clip stopped is heard no more. The game's other
// sounds are off, so that only the sound under test is heard. Time runs at
// speed 0; the recording runs on real time, waited for as it comes.

#include "board/BoardGeometry.h"
#include "board/WinMain.h"

#include "app/App.h"
#include "windows/WinPrefs.h"

#include "ControlledPlays.h"
#include "MainThreadWaits.h"
#include "OwnWindowApp.h"
#include "PlatformDoubles.h"
#include "PrefsFolderOf.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace brindlex;

namespace {

using TestApp = testsupport::OwnWindowApp;
using testsupport::auRepos;
using testsupport::cartesEnJeu;

TestApp* g_app = nullptr;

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

} // namespace

class TstSoundsHeard : public QObject
{
    Q_OBJECT

private:
    platform::ScopedSpeed m_speed{0.0};
    // Started first: the programs' sound service plays to it.
    std::optional<testsupport::SoundServer> m_server;
    testsupport::CountingBeeper m_beeper;
    testsupport::ScriptedDialogs m_dialogs;
    testsupport::FakeScreen m_screen;
    testsupport::FakeKeys m_keys;
    QTemporaryDir m_racine;
    std::unique_ptr<WinMain> m_w;
    // The card game dealt at the start, which the bells' card games copy.
    QFileInfo m_classic;
    // The longest the main thread was held (its run and waits) from the
    // framework's start to the first sound heard.
    qint64 m_firstSoundHeldMs = -1;

    WinMain& w() { return *m_w; }

    bool attendreRepos()
    {
        return testsupport::waitUntil([this] { return auRepos(w()); }, 60000);
    }

    // The bell's sound file of the format and length in its copy of
    // "Classic".
    QString cloche(const QString& extension, int clipMs) const
    {
        return m_racine.filePath(QStringLiteral("Cloche %1 %2/Cartes/Cloche-1").arg(extension.mid(1)).arg(clipMs))
            + extension;
    }

    // A copy of "Classic" whose bell is a sound of the format and length
    // (cloche()), dealt whole, as the current card game: the bell's cell, -1
    // when it cannot be dealt.
    int distribuerCloche(const QString& extension, int clipMs)
    {
        App* a = app();
        const QString nom = QStringLiteral("Cloche %1 %2").arg(extension.mid(1)).arg(clipMs);
        const QString dossier = m_racine.filePath(nom);
        if (!QFileInfo::exists(dossier)) {
            const QString cartes = dossier + QStringLiteral("/Cartes/");
            if (!testsupport::copierDossier(m_classic.absoluteFilePath(), dossier)
                || !QFile::remove(cartes + QStringLiteral("Cloche-1.wav"))
                || !testsupport::writeLoudTone(cloche(extension, clipMs), clipMs).isEmpty())
                return -1;
        }
        a->DossJeuCourant = QFileInfo(dossier);
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + nom;
        if (!a->_OptSmNbC_Action(3) || !attendreRepos() || cartesEnJeu(w()) != 32)
            return -1;
        for (int i = 0; i < 32; ++i) {
            if (w().NomCarte[i % 8][i / 8] == QLatin1String("Cloche-1") && w().CarteSonore[i % 8][i / 8])
                return i;
        }
        return -1;
    }

    // The preferences window on a sounds folder of tones of the formats,
    // its popup of the first event's sound; choose() plays the tone of the
    // format of that rank, as a user who chooses it.
    struct Preferences
    {
        Preferences(TstSoundsHeard& test, const QStringList& extensions, int clipMs)
            : sons(app()->DossierSons)
        {
            const QString dossier =
                test.m_racine.filePath(QStringLiteral("Sons %1 %2").arg(extensions.join(QString())).arg(clipMs));
            if (!QDir().mkpath(dossier))
                return;
            for (int i = 0; i < extensions.size(); ++i) {
                fichiers << dossier + QStringLiteral("/Carillon%1").arg(i) + extensions[i];
                if (!testsupport::writeLoudTone(fichiers.back(), clipMs).isEmpty())
                    return;
            }
            app()->DossierSons = QFileInfo(dossier);
            fenetre = winPrefs();
            if (!fenetre)
                return;
            fenetre->show();
            QComboBox* sons = fenetre->PopupSon(1);
            for (int i = 0; i < extensions.size(); ++i) {
                lignes << sons->findText(QStringLiteral("Carillon%1").arg(i), Qt::MatchStartsWith);
                if (lignes.back() <= 0)
                    return;
            }
            popup = sons;
        }
        ~Preferences()
        {
            delete fenetre.data();
            app()->DossierSons = sons;
        }
        Preferences(const Preferences&) = delete;
        Preferences& operator=(const Preferences&) = delete;

        void choose(int rank) const
        {
            {
                const QSignalBlocker quiet(popup);
                popup->setCurrentIndex(0);
            }
            // Well after any sound played before.
            platform::advanceTicks(60);
            popup->setCurrentIndex(lignes[rank]);
        }

        const QFileInfo sons;
        QStringList fichiers; // the sound of each rank
        QPointer<WinPrefs> fenetre;
        QComboBox* popup = nullptr;
        QList<int> lignes;
    };

    // Turns the card of the cell, as a user does.
    void retourner(int cellule)
    {
        const QRect r = geometrie::rectCase(cellule % 8, cellule / 8, w().Px, w().Py);
        QTest::mouseClick(w().CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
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
        {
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
        QVERIFY(QDir().mkpath(m_racine.filePath(QStringLiteral("config"))));
        m_w = std::make_unique<WinMain>();
        g_app->fenetre = m_w.get();
        WinMain::Hooks hooks;
        hooks.aPropos = [] {};
        hooks.quitter = [](int) {};
        w().setHooks(std::move(hooks));
        w().setDossiersDemarrage(gamePrefsFolder(m_racine.filePath(QStringLiteral("config")), testsupport::binDir()),
                                 testsupport::binDir());
        w().Event_Open();
        // Only the sound under test is heard: no card, pair or deal sounds,
        // no ticking of the clock, from the first deal on (its deal sounds,
        // five at once, played on as the first row's first sound began).
        w().SonOn = false;
        w().TicTacOn = false;
        QVERIFY(attendreRepos());
        m_classic = app()->DossJeuCourant;
    }

    void cleanupTestCase()
    {
        if (m_w && !app()->DrapOkQuit) {
            testsupport::closeAndQuit(w());
        }
        m_w.reset();
        // A test program of rows that need the sound server fails when the
        // server did not start, whatever its rows did.
        QVERIFY2(m_server && m_server->error().isEmpty(), "no row reached the sound server");
    }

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

    // A copy of "Classic" whose bell is a sound file of the format, dealt
    // whole; turned, the bell is heard whole, and so it is while the main
    // thread is kept busy, as a loaded machine keeps it (the player must not
    // wait for it to read the file). Eight plays, the formats in turn.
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
        App* a = app();
        const QFileInfo classic = a->DossJeuCourant;
        const QString reference = a->PathJeuCourant;
        const auto retour = qScopeGuard([&] {
            a->DossJeuCourant = classic;
            a->PathJeuCourant = reference;
        });
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const QString& extension = extensions[n % extensions.size()];
            // Dealt anew for each play: the bell turned stays face up.
            const int cellule = distribuerCloche(extension, clipMs);
            QVERIFY2(cellule >= 0, "the bell's card game cannot be dealt");
            QVERIFY2(plays.playWhole(cloche(extension, clipMs), clipMs, heardMs, busy, [&] { retourner(cellule); }),
                     qPrintable(plays.error()));
            QVERIFY(attendreRepos());
        }
        QCOMPARE(m_beeper.count.load(), 0);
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
        const Preferences preferences(*this, extensions, clipMs);
        QVERIFY(preferences.popup);
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const int rang = n % extensions.size();
            QVERIFY2(plays.playWhole(preferences.fichiers[rang], clipMs, heardMs, busy,
                                     [&] { preferences.choose(rang); }),
                     qPrintable(plays.error()));
        }
        QCOMPARE(m_beeper.count.load(), 0);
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
        const platform::SoundRef clip = platform::sounds().openShipped(evenement);
        QVERIFY(clip);
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n)
            QVERIFY2(plays.playWhole(evenement, kClipMs, kClipHeardMs, false, [&] { clip->play(); }),
                     qPrintable(plays.error()));
        BDX_VERIFY_HEARD(plays);
    }

    // The game's ticking plays in a loop: at a server whose sink renders in
    // long blocks it is heard without a gap from one pass to the next (four
    // passes), and no more once stopped; the control loops the same file.
    void eventSound_loopHeardWithoutAGap()
    {
        const QString path = m_racine.filePath(QStringLiteral("Boucle.wav"));
        QVERIFY(testsupport::writeLoudTone(path, kClipMs).isEmpty());
        const platform::SoundRef clip = platform::sounds().openShipped(path);
        QVERIFY(clip);
        constexpr qint64 kLoopHeardMs = 3 * kClipMs + kClipHeardMs;
        // A gap of a sound's own: what sets two of its stretches apart.
        constexpr qint64 kGapMs = 20;
        testsupport::ControlledPlays plays(*m_server, Listening::AsADesktop);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        testsupport::SinkRecording* const recordings[] = {&plays.program(), &plays.control()};
        for (int n = 0; plays.more(); ++n) {
            const qint64 from[] = {plays.program().recordedMs(), plays.control().recordedMs()};
            plays.controlPlayer().play(path, true);
            clip->playLooping();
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
            clip->stop();
            plays.controlPlayer().stop();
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
    // MP3, whose length is known only once it is read: its bound is then a
    // load's, twice.
    void clip_droppedAndHeldUpIsHeardToItsEnd()
    {
        constexpr int kHeldClipMs = 2000;
        const QString path = m_racine.filePath(QStringLiteral("Retenu.mp3"));
        const QString fait = testsupport::writeLoudTone(path, kHeldClipMs);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        testsupport::ControlledPlays plays(*m_server, Listening::Closely);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const bool played = plays.playWhole(path, kHeldClipMs, kHeldClipMs - 200, false, [&] {
                const auto reprise = qScopeGuard([this] { m_server->goOn(); });
                if (!m_server->hang())
                    return;
                platform::SoundRef clip = platform::sounds().open(path);
                if (!clip)
                    return;
                clip->play();
                clip.reset();
                // The stop itself is what the row is about: it lasts on the
                // clock, whatever the machine does meanwhile.
                QTest::qWait(kStalledMs);
            });
            QVERIFY2(played, qPrintable(plays.error()));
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
        const platform::SoundRef clip = platform::sounds().open(path);
        QVERIFY(clip);

        testsupport::ControlledPlays plays(*m_server, Listening::Closely);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        testsupport::SinkRecording* const recordings[] = {&plays.program(), &plays.control()};
        qint64 longestWaitMs = 0;
        for (int n = 0; plays.more(); ++n) {
            const qint64 from[] = {plays.program().recordedMs(), plays.control().recordedMs()};
            plays.controlPlayer().play(path);
            clip->play();
            if (heardFirst) {
                testsupport::waitUntil([&] {
                    return recordings[0]->heardMsFrom(from[0]) >= 200 && recordings[1]->heardMsFrom(from[1]) >= 200;
                });
            }
            const testsupport::MainThreadWaits waits;
            if (playedAgain) {
                plays.controlPlayer().play(path);
                clip->play();
            }
            clip->stop();
            plays.controlPlayer().stop();
            const qint64 avant[] = {recordings[0]->heardMsFrom(from[0]), recordings[1]->heardMsFrom(from[1])};
            longestWaitMs = std::max(longestWaitMs, waits.longestWaitMs());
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
        qInfo("the main thread waited %lld ms at most", longestWaitMs);
        QVERIFY2(longestWaitMs <= kStopWaitMs, qPrintable(QStringLiteral("the main thread waited %1 ms").arg(longestWaitMs)));
        BDX_VERIFY_HEARD(plays);
    }
};

int main(int argc, char** argv)
{
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    g_app = &application;
    TstSoundsHeard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_sounds_heard.moc"
