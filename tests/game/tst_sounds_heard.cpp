// The game's sounds as a user hears them: the program's own sound service
// plays to a sound server of the test's own (PulseAudio with a null sink),
// whose output is recorded. A sound card of a card game dealt by the real
// main window, turned by a click, is heard in each format; so is the sound
// chosen in the preferences window, which the window plays as it is chosen
// and then drops; a clip stopped is heard no more. The game's other sounds
// are off, so that only the sound under test is heard. Time runs at speed 0; the recording runs on real
// time, waited for as it comes.

#include "board/BoardGeometry.h"
#include "board/WinMain.h"

#include "app/App.h"
#include "windows/WinPrefs.h"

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
// How many plays in a row are heard whole.
constexpr int kPlays = 20;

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

    // A copy of "Classic" whose bell is a sound of the format and length,
    // dealt whole, as the current card game: the bell's cell, -1 when it
    // cannot be dealt.
    int distribuerCloche(const QString& extension, int clipMs)
    {
        App* a = app();
        const QString nom = QStringLiteral("Cloche %1 %2").arg(extension.mid(1)).arg(clipMs);
        const QString dossier = m_racine.filePath(nom);
        if (!QFileInfo::exists(dossier)) {
            const QString cartes = dossier + QStringLiteral("/Cartes/");
            if (!testsupport::copierDossier(m_classic.absoluteFilePath(), dossier)
                || !QFile::remove(cartes + QStringLiteral("Cloche-1.wav"))
                || !testsupport::writeLoudTone(cartes + QStringLiteral("Cloche-1") + extension, clipMs).isEmpty())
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
                if (!testsupport::writeLoudTone(dossier + QStringLiteral("/Carillon%1").arg(i) + extensions[i], clipMs)
                         .isEmpty())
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
        QVERIFY(attendreRepos());
        m_classic = app()->DossJeuCourant;
        // Only the sound under test is heard: no card, pair or deal sounds,
        // no ticking of the clock.
        w().SonOn = false;
        w().TicTacOn = false;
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
    // wait for it to read the file). In three plays at most: the machine may
    // spoil a play (wholeInThreePlays()).
    void soundCard_turnedIsHeard_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers) {
            for (const char* extension : {".wav", ".aiff", ".mp3", ".aac"})
                QTest::addRow("%s, %s", extension, server)
                    << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << false << listening;
            for (const char* extension : {".wav", ".aiff"})
                QTest::addRow("%s, the main thread busy, %s", extension, server)
                    << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << true << listening;
            QTest::addRow(".mp3 of 10 s, the main thread busy, %s", server)
                << ".mp3" << kLongClipMs << kLongClipHeardMs << true << listening;
        }
    }
    void soundCard_turnedIsHeard()
    {
        QFETCH(QString, extension);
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
        const QString manque = testsupport::wholeInThreePlays(*m_server, [&]() -> QString {
            // Dealt anew for each play: the bell turned stays face up.
            const int cloche = distribuerCloche(extension, clipMs);
            if (cloche < 0)
                return QStringLiteral("the bell's card game cannot be dealt");
            const QString pourquoi =
                testsupport::notWholeWhenPlayed(*m_server, listening, busy, clipMs, heardMs,
                                                testsupport::clicksTold(extension), [&] { retourner(cloche); });
            if (!attendreRepos())
                return QStringLiteral("the board never came to rest");
            return pourquoi;
        });
        QVERIFY2(manque.isEmpty(), qPrintable(manque));
    }

    // The preferences window plays the sound chosen for an event from the
    // sounds folder, and keeps nothing of it: the sound is heard all the
    // same, whole, and a long one to its end, whatever its format, the main
    // thread busy or not, in three plays at most. heardMs: what must be heard
    // of the clip's clipMs at least.
    void preferences_chosenSoundIsHeard_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Listening>("listening");
        for (const auto& [listening, server] : kServers) {
            for (const char* extension : {".wav", ".aiff", ".mp3", ".aac"})
                QTest::addRow("%s, %s", extension, server)
                    << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << false << listening;
            QTest::addRow(".wav, the main thread busy, %s", server)
                << ".wav" << kClipMs << kClipHeardMs << true << listening;
            // Its length known only once the player has read it.
            for (const char* extension : {".mp3", ".aac"})
                QTest::addRow("%s of 10 s, to its end, the main thread busy, %s", extension, server)
                    << QString::fromLatin1(extension) << kLongClipMs << kLongClipHeardMs << true << listening;
        }
    }
    void preferences_chosenSoundIsHeard()
    {
        QFETCH(QString, extension);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        QFETCH(Listening, listening);
        const Preferences preferences(*this, {extension}, clipMs);
        QVERIFY(preferences.popup);

        const QString manque = testsupport::wholeInThreePlays(*m_server, [&] {
            return testsupport::notWholeWhenPlayed(*m_server, listening, busy, clipMs, heardMs,
                                                   testsupport::clicksTold(extension), [&] { preferences.choose(0); });
        });
        QCOMPARE(m_beeper.count.load(), 0);
        QVERIFY2(manque.isEmpty(), qPrintable(manque));
    }

    // Twenty plays of a 1 s sound in a row, each heard whole (at least
    // 0.9 s in one piece) and without a click, at a server whose sink renders
    // in long blocks, its time moving in steps (its recorder listening as a
    // desktop's clients do): in each place the game plays a sound, WAV, AIFF
    // and MP3 in turn, and by the media library's own player, the control (a
    // failure of the others where the control holds is the program's; the
    // control's own, the machine's, skips its row). One play of the twenty
    // may lose a little: the control's own plays do now and then on a busy
    // machine.
    void twentyPlays_heardWholeAtADesktopServer_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("a sound card turned") << "card";
        QTest::newRow("the preferences' preview") << "preview";
        QTest::newRow("an event sound") << "event";
        QTest::newRow("the media library's own player, the control") << "control";
    }
    void twentyPlays_heardWholeAtADesktopServer()
    {
        QFETCH(QString, route);
        // AAC apart: its clicks cannot be told (clicksTold()).
        const QStringList formats{QStringLiteral(".wav"), QStringLiteral(".aiff"), QStringLiteral(".mp3")};
        App* a = app();
        const auto retour = qScopeGuard([&, game = a->DossJeuCourant, reference = a->PathJeuCourant] {
            a->DossJeuCourant = game;
            a->PathJeuCourant = reference;
        });
        std::optional<Preferences> preferences;
        if (route == QLatin1String("preview")) {
            preferences.emplace(*this, formats, kClipMs);
            QVERIFY(preferences->popup);
        }
        const QString evenement = m_racine.filePath(QStringLiteral("Evenement.wav"));
        QVERIFY(testsupport::writeLoudTone(evenement, kClipMs).isEmpty());
        const platform::SoundRef clip = platform::sounds().openShipped(evenement);
        QVERIFY(clip);
        QStringList controles;
        for (const QString& extension : formats) {
            controles << m_racine.filePath(QStringLiteral("Controle") + extension);
            QVERIFY(testsupport::writeLoudTone(controles.back(), kClipMs).isEmpty());
        }

        testsupport::SinkRecording enregistrement(*m_server, Listening::AsADesktop);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        std::vector<qint64> entendus;
        for (int play = 0; play < kPlays; ++play) {
            if (route == QLatin1String("card")) {
                const int cloche = distribuerCloche(formats[play % formats.size()], kClipMs);
                QVERIFY(cloche >= 0);
                retourner(cloche);
            } else if (route == QLatin1String("preview")) {
                preferences->choose(play % formats.size());
            } else if (route == QLatin1String("event")) {
                clip->play();
            } else {
                const QString failed = testsupport::playWithTheLibrarysPlayer(controles[play % controles.size()]);
                QVERIFY2(failed.isEmpty(), qPrintable(failed));
            }
            entendus.push_back(enregistrement.waitNextSound(kClipMs));
            if (route == QLatin1String("card"))
                QVERIFY(attendreRepos());
        }
        const QString manque = testsupport::notWholeInARow(enregistrement, entendus, kClipHeardMs);
        // The control's plays spoiled are the machine's, not the program's.
        if (route == QLatin1String("control") && !manque.isEmpty())
            QSKIP(qPrintable(QStringLiteral("this machine spoils the library's own plays: ") + manque));
        QVERIFY2(manque.isEmpty(), qPrintable(manque));
    }

    // The game's ticking plays in a loop: at a server whose sink renders in
    // long blocks it is heard without a gap from one pass to the next, and
    // no more once stopped.
    void eventSound_loopHeardWithoutAGap()
    {
        const QString path = m_racine.filePath(QStringLiteral("Boucle.wav"));
        QVERIFY(testsupport::writeLoudTone(path, kClipMs).isEmpty());
        const platform::SoundRef clip = platform::sounds().openShipped(path);
        QVERIFY(clip);
        testsupport::SinkRecording enregistrement(*m_server, Listening::AsADesktop);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        clip->playLooping();
        QVERIFY2(enregistrement.waitHeard(3 * kClipMs + kClipHeardMs),
                 qPrintable(QStringLiteral("%1 ms heard").arg(enregistrement.heardMs())));
        clip->stop();
        QVERIFY(enregistrement.waitRecorded(1500));
        const std::vector<qint64> entendus = enregistrement.heardSpans(20);
        QVERIFY2(entendus.size() == 1 && entendus.front() >= 3 * kClipMs + kClipHeardMs
                     && enregistrement.clickMs(testsupport::kLoudToneHeardPeak) == 0,
                 qPrintable(QStringLiteral("heard in %1 stretches, the first %2 ms; %3 ms of clicks")
                                .arg(entendus.size())
                                .arg(entendus.empty() ? 0 : entendus.front())
                                .arg(enregistrement.clickMs(testsupport::kLoudToneHeardPeak))));
    }

    // A clip dropped as it plays goes on to its end, and so it does when its
    // play began so late that it ends past its length and a load's bound
    // from its asking: here the sound server stops as the clip is asked for
    // and dropped, and goes on 5 s later (a loaded machine holds a play up
    // the same way); the play then runs from its start, to its end.
    void clip_droppedAndHeldUpIsHeardToItsEnd()
    {
        const QString path = m_racine.filePath(QStringLiteral("Retenu.mp3"));
        const QString fait = testsupport::writeLoudTone(path, kLongClipMs);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        {
            const auto reprise = qScopeGuard([this] { m_server->goOn(); });
            QVERIFY(m_server->hang());
            platform::SoundRef clip = platform::sounds().open(path);
            QVERIFY(clip);
            clip->play();
            clip.reset();
            // The stop itself is what the row is about: it lasts on the
            // clock, whatever the machine does meanwhile.
            QTest::qWait(kStalledMs);
        }
        QVERIFY2(enregistrement.waitHeard(kLongClipHeardMs),
                 qPrintable(QStringLiteral("%1 ms heard of %2 ms recorded")
                                .arg(enregistrement.heardMs())
                                .arg(enregistrement.recordedMs())));
    }

    // A clip stopped as it plays, as it starts (its file still being read),
    // or as it starts again (played anew as it plays, its file's start read
    // again) is heard no more: at most what was already on its way to the
    // sink; and the stop never makes the main thread wait.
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
        const QString path = m_racine.filePath(QStringLiteral("Long") + extension);
        const QString fait = testsupport::writeLoudTone(path, 4500);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        const platform::SoundRef clip = platform::sounds().open(path);
        QVERIFY(clip);

        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        clip->play();
        if (heardFirst)
            QVERIFY(enregistrement.waitHeard(200));
        const testsupport::MainThreadWaits waits;
        if (playedAgain)
            clip->play();
        clip->stop();
        const qint64 avant = enregistrement.heardMs();
        QVERIFY(enregistrement.waitRecorded(1500));
        QVERIFY2(enregistrement.heardMs() - avant <= 300,
                 qPrintable(QStringLiteral("%1 ms heard after the stop").arg(enregistrement.heardMs() - avant)));
        // The stop itself never waits for the player.
        qInfo("the main thread waited %lld ms at most", waits.longestWaitMs());
        QVERIFY2(waits.longestWaitMs() <= kStopWaitMs,
                 qPrintable(QStringLiteral("the main thread waited %1 ms").arg(waits.longestWaitMs())));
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
