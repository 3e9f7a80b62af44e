// The editor's "Jouer son" as a user hears it: the program's own sound
// service plays to a sound server of the test's own (PulseAudio with a null
// sink), whose output is recorded, each play judged beside the media
// library's own player of the same file at the same moment, the control
// (ControlledPlays.h). The window shown on a card game with a sound pair of
// each format plays card 1's sound, which the button's action opens and
// drops as it returns: the sound is heard all the same, and a long one to
// its end, whatever its format. With a sound server that never
// answers, or one that answers and then hangs, the editor run as its own
// process plays silently, never waiting for it.

#include "app/App.h"
#include "window/WinMain.h"

#include "Fncts/Flags.h"
#include "Fncts/Paths.h"
#include "ControlledPlays.h"
#include "FolderFixtures.h"
#include "MainThreadWaits.h"
#include "ProgramProcess.h"
#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "platform/SoundService.h"
#include "platform/Ticks.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The editor's own process: once its main window is at rest on "Classic"
// (the about window of a first start closed), its bell shown, "Jouer son" is
// clicked three times, and the window closed. With a sound server that never
// answers (kHungChildArgument), the bell is of 1.5 s; with one that hangs
// once the first click is heard (kHangingChildArgument), of 10 s, and the
// clicks after the first wait for the file g_hungWhen, made once the server
// hangs.
const char kHungChildArgument[] = "--hung-sound-server";
const char kHangingChildArgument[] = "--hanging-sound-server";
bool g_hungChild = false;
QString g_hungWhen;

using testsupport::tell;

void hungChildSteps()
{
    if (!g_hungChild)
        return;
    auto* waits = new testsupport::MainThreadWaits;
    auto* timer = new QTimer(qApp);
    timer->setInterval(300);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waits, clicks = 0, shown = false]() mutable {
        // The about window of a first start is closed as a user does.
        if (testsupport::closeFirstStartAbout())
            return;
        bdxcreator::WinMain* w = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<bdxcreator::WinMain*>(widget); window && window->isVisible())
                w = window;
        }
        if (w == nullptr || !Fncts::DrapMenu)
            return;
        if (!shown) {
            for (int row = 0; row < w->PopupCartes()->ListCount(); ++row) {
                if (w->PopupCartes()->List(row) == QLatin1String("Cloche")) {
                    w->PopupCartes()->setListIndex(row);
                    shown = true;
                    return;
                }
            }
            tell("no bell");
        } else if (clicks < 3 && w->PushButtJouerSon()->isEnabled()) {
            // A server that answers has answered first; once it hangs, the
            // clicks go on.
            if (!g_hungWhen.isEmpty()
                && (clicks == 0 ? !platform::soundsStarted() : !QFileInfo::exists(g_hungWhen)))
                return;
            w->PushButtJouerSon()->click();
            tell("played " + QByteArray::number(++clicks));
            return;
        }
        timer->stop();
        testsupport::closeTellingWaits(*w, *waits);
    });
    timer->start();
}

// The child's own games folder, in its own data folder, that any user may
// write (the one beside the program is the build's, which a normal user may
// not write, and the editor would then offer one in Documents): "Classic"
// with a pair of bell sounds of the extension and length, named in the
// child's own preferences.
bool writeChildGames(const char* extension, int bellMs)
{
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/jeux");
    testsupport::writeSmallCardGame(root, QStringLiteral("Classic"));
    const QString cartes = root + QStringLiteral("/Classic/Cartes/");
    if (!QFile::remove(cartes + QStringLiteral("P15-1.txt")) || !QFile::remove(cartes + QStringLiteral("P15-2.txt")))
        return false;
    for (const char* card : {"Cloche-1", "Cloche-2"}) {
        if (!testsupport::writeLoudTone(cartes + QLatin1String(card) + QLatin1String(extension), bellMs).isEmpty())
            return false;
    }
    return testsupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/BdxCreator Prefs.txt"),
                                  "Chemin DossJeux :@: " + Fncts::AbsPath_f(QFileInfo(root), true).toUtf8()
                                      + "\nNom Jeu Courant :@: Classic\n");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(hungChildSteps)

namespace {

// The server's sink as the recorder makes it render: in short steps, or in
// long blocks as a desktop's server does with no client asking for a low
// latency.
using testsupport::Listening;
const std::pair<Listening, const char*> kServers[] = {{Listening::Closely, "recorder at 20 ms"},
                                                      {Listening::AsADesktop, "recorder at its default latency"}};

// "Classic" shown, its last pairs made of two sounds of one length, a pair
// of each format: "Son" and the format ("Sonwav", "Sonaiff"...), as son()
// names it.
struct ShownSounds : testsupport::ShownWindow
{
    ShownSounds(const QStringList& extensions, int clipMs)
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        for (int i = 0; i < extensions.size(); ++i) {
            const QString texts = cartes() + QStringLiteral("/P%1").arg(15 - i, 2, 10, QLatin1Char('0'));
            for (const char* card : {"-1", "-2"}) {
                QVERIFY(QFile::remove(texts + QLatin1String(card) + QStringLiteral(".txt")));
                const QString made = testsupport::writeLoudTone(
                    cartes() + u'/' + son(extensions[i]) + QLatin1String(card) + extensions[i], clipMs);
                QVERIFY2(made.isEmpty(), qPrintable(made));
            }
        }
        open(true);
    }

    static QString son(const QString& extension) { return QStringLiteral("Son") + extension.mid(1); }
    // Card 1's sound of the pair of that format.
    QString card1(const QString& extension) const
    {
        return cartes() + u'/' + son(extension) + QStringLiteral("-1") + extension;
    }
};

} // namespace

class TestEditorSoundsHeard : public QObject
{
    Q_OBJECT

private:
    platform::ScopedSpeed m_speed{0.0};
    // Started first: the programs' sound service plays to it.
    std::optional<testsupport::SoundServer> m_server;

private slots:
    void initTestCase()
    {
        m_server.emplace();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        // The media framework starts as the program starts it, and has
        // connected to the server before the first sound.
        platform::prepareSounds();
        QVERIFY(testsupport::waitUntil(platform::soundsStarted));
    }

    // A test program of rows that need the sound server fails when the
    // server did not start, whatever its rows did.
    void cleanupTestCase() { QVERIFY2(m_server && m_server->error().isEmpty(), "no row reached the sound server"); }

    // A sound server that takes the editor's connection and never answers:
    // the editor starts, plays its sound silently at each click and closes,
    // its main thread never waiting for the server: its stalls stay within
    // their bounds, whatever a busy machine or disk does to its own work (a
    // close's writes, the media library's start).
    void hungSoundServer_playsSilentlyAndCloses()
    {
        const testsupport::HungSoundServer hung;
        QVERIFY2(hung.error().isEmpty(), qPrintable(hung.error()));
        testsupport::ProgramProcess editor({QLatin1String(kHungChildArgument)}, hung.address());
        QVERIFY(editor.started());
        QVERIFY2(editor.waitFor("closing", 6 * testsupport::kWaitBoundMs), editor.told().constData());
        QVERIFY2(editor.waitForEnd(testsupport::kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(editor.sinceCloseMs())));
        const QByteArray told = editor.told();
        QVERIFY2(told.contains("played 3"), told.constData());
        // The editor asked the server.
        QVERIFY(hung.connections() > 0);
        const QString stalls = testsupport::stallsPastBounds(editor);
        QVERIFY2(stalls.isEmpty(), qPrintable(stalls));
        QCOMPARE(editor.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.process().exitCode(), 0);
    }

    // A sound server that answers, and hangs as the editor plays a long
    // sound: the editor answers the clicks that follow, plays silently and
    // closes, its main thread never waiting for the server.
    void hangingSoundServer_answersAndCloses()
    {
        testsupport::SoundServer server(testsupport::SoundServer::Use::Aside);
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const QString hung = QDir::temp().filePath(QStringLiteral("hung"));
        std::optional<testsupport::SinkRecording> recording(std::in_place, server.address());
        QVERIFY2(recording->waitStarted(), qPrintable(recording->error()));
        testsupport::ProgramProcess editor({QLatin1String(kHangingChildArgument), hung}, server.address());
        QVERIFY(editor.started());
        QVERIFY2(editor.waitFor("played 1", 6 * testsupport::kWaitBoundMs), editor.told().constData());
        QVERIFY2(recording->waitHeard(500), qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
        recording.reset();
        QVERIFY(server.hang());
        QVERIFY(testsupport::writeFile(hung, QByteArray()));
        QVERIFY2(editor.waitFor("closing", 6 * testsupport::kWaitBoundMs), editor.told().constData());
        QVERIFY2(editor.waitForEnd(testsupport::kCloseBoundMs),
                 qPrintable(QStringLiteral("still running %1 ms after its close").arg(editor.sinceCloseMs())));
        const QByteArray told = editor.told();
        QVERIFY2(told.contains("played 3"), told.constData());
        const QString stalls = testsupport::stallsPastBounds(editor);
        QVERIFY2(stalls.isEmpty(), qPrintable(stalls));
        QCOMPARE(editor.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.process().exitCode(), 0);
    }

    // Card 1's sound is heard whole, and so it is while the main thread is
    // kept busy, as a loaded machine keeps it (the player must not wait for
    // it to read the file), and a long one to its end. Eight plays, the
    // formats in turn. heardMs: what must be heard of the clip's clipMs at
    // least (a whole second is heard 990 to 1010 ms).
    void playSound_card1IsHeard_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<int>("clipMs");
        QTest::addColumn<int>("heardMs");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<Listening>("listening");
        const QStringList each{QStringLiteral(".wav"), QStringLiteral(".aiff"), QStringLiteral(".mp3"),
                               QStringLiteral(".aac")};
        for (const auto& [listening, server] : kServers) {
            for (const bool busy : {false, true})
                QTest::addRow("each format in turn%s, %s", busy ? ", the main thread busy" : "", server)
                    << each << 1000 << 900 << busy << listening;
            // Its length known only once the player has read it.
            QTest::addRow(".mp3 and .aac of 10 s in turn, to their end, the main thread busy, %s", server)
                << QStringList{QStringLiteral(".mp3"), QStringLiteral(".aac")} << 10000 << 9500 << true << listening;
            QTest::addRow(".wav of 2 s, %s", server) << QStringList{QStringLiteral(".wav")} << 2000 << 1800 << false
                                                      << listening;
        }
    }
    void playSound_card1IsHeard()
    {
        QFETCH(QStringList, extensions);
        QFETCH(int, clipMs);
        QFETCH(int, heardMs);
        QFETCH(bool, busy);
        QFETCH(Listening, listening);
        std::optional<ShownSounds> shown;
        shown.emplace(extensions, clipMs);
        if (QTest::currentTestFailed())
            return;
        const testsupport::ProgramSounds programme(shown->sounds);
        QPushButton* jouer = shown->w.PushButtJouerSon();
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const QString& extension = extensions[n % extensions.size()];
            shown->show(ShownSounds::son(extension));
            QVERIFY(jouer->isVisible() && jouer->isEnabled());
            // Well after any sound played before.
            platform::advanceTicks(60);
            QVERIFY2(plays.playWhole(shown->card1(extension), clipMs, heardMs, busy, [jouer] { jouer->click(); }),
                     qPrintable(plays.error()));
        }
        QCOMPARE(shown->beeper.count.load(), 0);
        BDX_VERIFY_HEARD(plays);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kHungChildArgument) == 0) {
        g_hungChild = true;
        if (!writeChildGames(".wav", 1500))
            return EXIT_FAILURE;
        return testsupport::runProgram(argv[0], &bdxcreator::App::run);
    }
    if (argc >= 3 && std::strcmp(argv[1], kHangingChildArgument) == 0) {
        g_hungChild = true;
        g_hungWhen = QString::fromLocal8Bit(argv[2]);
        if (!writeChildGames(".mp3", 10000))
            return EXIT_FAILURE;
        return testsupport::runProgram(argv[0], &bdxcreator::App::run);
    }
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorSoundsHeard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_editor_sounds_heard.moc"
