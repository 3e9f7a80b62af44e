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
#include "TestSupport.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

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
// How long a dropped clip's play is held up at its start: past a load's
// bound (3 s) beyond the sound's own end.
constexpr int kStalledMs = 5000;

// What the first sound may hold the main thread, its run and waits: the
// module's load and the first player made take 25 to 65 ms on a quiet
// machine (sanitizers included), up to 350 ms on a busy one; the framework
// started on the main thread held it 1.4 to 2.0 s more.
constexpr qint64 kFirstSoundHeldMs = 1000;
// What a stop may make the main thread wait: nothing on a quiet machine; the
// player's own stop, asked as it reads the file's start, waits a second.
constexpr qint64 kStopWaitMs = 300;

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
    // The longest the main thread was held (its run and waits) from the
    // framework's start to the first sound heard.
    qint64 m_firstSoundHeldMs = -1;

    WinMain& w() { return *m_w; }

    bool attendreRepos()
    {
        return testsupport::waitUntil([this] { return auRepos(w()); }, 60000);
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
    // wait for it to read the file).
    void soundCard_turnedIsHeard_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        for (const char* extension : {".wav", ".aiff", ".mp3"})
            QTest::newRow(extension) << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << false;
        for (const char* extension : {".wav", ".aiff"})
            QTest::addRow("%s, the main thread busy", extension)
                << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << true;
        QTest::newRow(".mp3 of 10 s, the main thread busy") << ".mp3" << kLongClipMs << kLongClipHeardMs << true;
    }
    void soundCard_turnedIsHeard()
    {
        QFETCH(QString, extension);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        App* a = app();
        const QFileInfo classic = a->DossJeuCourant;
        const QString reference = a->PathJeuCourant;
        const auto retour = qScopeGuard([&] {
            a->DossJeuCourant = classic;
            a->PathJeuCourant = reference;
        });
        const QString nom = QStringLiteral("Cloche %1 %2").arg(extension.mid(1)).arg(clipMs);
        const QString dossier = m_racine.filePath(nom);
        if (!QFileInfo::exists(dossier)) {
            QVERIFY(testsupport::copierDossier(classic.absoluteFilePath(), dossier));
            const QString cartes = dossier + QStringLiteral("/Cartes/");
            QVERIFY(QFile::remove(cartes + QStringLiteral("Cloche-1.wav")));
            const QString fait = testsupport::writeLoudTone(cartes + QStringLiteral("Cloche-1") + extension, clipMs);
            QVERIFY2(fait.isEmpty(), qPrintable(fait));
        }
        a->DossJeuCourant = QFileInfo(dossier);
        a->PathJeuCourant = QStringLiteral("\\DurazEdezi\\") + nom;
        QVERIFY(a->_OptSmNbC_Action(3));
        QVERIFY(attendreRepos());
        QCOMPARE(cartesEnJeu(w()), 32);
        int cloche = -1;
        for (int i = 0; i < 32; ++i) {
            if (w().NomCarte[i % 8][i / 8] == QLatin1String("Cloche-1"))
                cloche = i;
        }
        QVERIFY(cloche >= 0);
        QVERIFY(w().CarteSonore[cloche % 8][cloche / 8]);

        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        std::optional<testsupport::BusyMainThread> occupe;
        if (busy)
            occupe.emplace();
        const QRect r = geometrie::rectCase(cloche % 8, cloche / 8, w().Px, w().Py);
        QTest::mouseClick(w().CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
        QVERIFY2(enregistrement.waitHeard(heardMs),
                 qPrintable(QStringLiteral("%1 ms heard of %2 ms recorded")
                                .arg(enregistrement.heardMs())
                                .arg(enregistrement.recordedMs())));
        QVERIFY(attendreRepos());
    }

    // The preferences window plays the sound chosen for an event from the
    // sounds folder, and keeps nothing of it: the sound is heard all the
    // same, whole, and a long one to its end, whatever its format, the main
    // thread busy or not. heardMs: what must be heard of the clip's clipMs at
    // least.
    void preferences_chosenSoundIsHeard_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        for (const char* extension : {".wav", ".aiff", ".mp3"})
            QTest::newRow(extension) << QString::fromLatin1(extension) << kClipMs << kClipHeardMs << false;
        QTest::newRow(".wav, the main thread busy") << ".wav" << kClipMs << kClipHeardMs << true;
        // Its length known only once the player has read it.
        for (const char* extension : {".mp3", ".aac"})
            QTest::addRow("%s of 10 s, to its end, the main thread busy", extension)
                << QString::fromLatin1(extension) << kLongClipMs << kLongClipHeardMs << true;
    }
    void preferences_chosenSoundIsHeard()
    {
        QFETCH(QString, extension);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        App* a = app();
        const QFileInfo sons = a->DossierSons;
        const auto retour = qScopeGuard([&] { a->DossierSons = sons; });
        const QString dossier = m_racine.filePath(QStringLiteral("Sons %1 %2").arg(extension.mid(1)).arg(clipMs));
        QVERIFY(QDir().mkpath(dossier));
        const QString fait = testsupport::writeLoudTone(dossier + QStringLiteral("/Carillon") + extension, clipMs);
        QVERIFY2(fait.isEmpty(), qPrintable(fait));
        a->DossierSons = QFileInfo(dossier);
        QPointer<WinPrefs> fenetre = winPrefs();
        QVERIFY(fenetre);
        const auto fermer = qScopeGuard([&] { delete fenetre.data(); });
        fenetre->show();
        QComboBox* popup = fenetre->PopupSon(1);
        const int ligne = popup->findText(QStringLiteral("Carillon"), Qt::MatchStartsWith);
        QVERIFY2(ligne > 0, qPrintable(QString::number(popup->count())));
        // Well after any sound played before.
        platform::advanceTicks(60);

        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        std::optional<testsupport::BusyMainThread> occupe;
        if (busy)
            occupe.emplace();
        popup->setCurrentIndex(ligne);
        QCOMPARE(m_beeper.count.load(), 0);
        QVERIFY2(enregistrement.waitHeard(heardMs),
                 qPrintable(QStringLiteral("%1 ms heard of %2 ms recorded")
                                .arg(enregistrement.heardMs())
                                .arg(enregistrement.recordedMs())));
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
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sounds_heard.moc"
