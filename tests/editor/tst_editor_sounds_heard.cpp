// The editor's "Jouer son" as a user hears it: the editor runs as a user
// runs it, in a process of its own (the program's start, App::run, in this
// test program started again), playing to a sound server of the test's own
// (PulseAudio with null sinks, recorded); each play is judged beside the
// media library's own player of the same file at the same moment, the
// control (ControlledPlays.h), here, apart from the editor's process. Its
// window shown on a card game with a sound pair of each format plays card
// 1's sound, which the button's action opens and drops as it returns: the
// sound is heard all the same, and a long one to its end, whatever its
// format. With a sound server that never answers, or one that answers and
// then hangs, the editor plays silently, never waiting for it.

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

// "Classic" written into the games root, its last pairs made of two sounds
// of ms each, one pair a sound: its name and its file's extension.
bool writeSoundGame(const QString& root, const QList<std::pair<QString, QString>>& sounds, int ms)
{
    testsupport::writeSmallCardGame(root, QStringLiteral("Classic"));
    const QString cartes = root + QStringLiteral("/Classic/Cartes/");
    for (int i = 0; i < sounds.size(); ++i) {
        const QString texts = cartes + QStringLiteral("P%1").arg(15 - i, 2, 10, QLatin1Char('0'));
        for (const char* card : {"-1", "-2"}) {
            if (!QFile::remove(texts + QLatin1String(card) + QStringLiteral(".txt"))
                || !testsupport::writeLoudTone(cartes + sounds[i].first + QLatin1String(card) + sounds[i].second, ms)
                        .isEmpty())
                return false;
        }
    }
    return true;
}

// The child's preferences, that name root its games folder, "Classic" its
// card game.
bool writeChildPrefs(const QString& root)
{
    return testsupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/BdxCreator Prefs.txt"),
                                  "Chemin DossJeux :@: " + Fncts::AbsPath_f(QFileInfo(root), true).toUtf8()
                                      + "\nNom Jeu Courant :@: Classic\n");
}

// The child's own games folder, in its own data folder, that any user may
// write (the one beside the program is the build's, which a normal user may
// not write, and the editor would then offer one in Documents): "Classic"
// with a pair of bell sounds of the extension and length, named in the
// child's own preferences.
bool writeChildGames(const char* extension, int bellMs)
{
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/jeux");
    return writeSoundGame(root, {{QStringLiteral("Cloche"), QLatin1String(extension)}}, bellMs)
        && writeChildPrefs(root);
}

// The editor's own process for "Jouer son" (kPlayerArgument and a games
// root that holds "Classic"), time at speed 0: once its main window is at
// rest (the about window of a first start closed), its sounds started, it
// tells "ready"; then it carries the test's orders (takeOrders()):
//   show PAIR   shows the pair PAIR, as a user chooses it in the list
//   play        clicks "Jouer son" (well after any sound played before)
const char kPlayerArgument[] = "--jouer-son";
bool g_player = false;

// The editor's main window once at rest, else null.
bdxcreator::WinMain* windowAtRest()
{
    if (testsupport::closeFirstStartAbout())
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<bdxcreator::WinMain*>(widget); window && window->isVisible())
            return Fncts::DrapMenu ? window : nullptr;
    }
    return nullptr;
}

bool playerCarries(const testsupport::Order& order)
{
    bdxcreator::WinMain* w = windowAtRest();
    if (w == nullptr)
        return false;
    QPushButton* jouer = w->PushButtJouerSon();
    if (order.verb == "show") {
        const QString pair = QString::fromUtf8(order.argument);
        if (w->PopupCartes()->ListIndex() < 0 || w->PopupCartes()->List(w->PopupCartes()->ListIndex()) != pair) {
            for (int row = 0; row < w->PopupCartes()->ListCount(); ++row) {
                if (w->PopupCartes()->List(row) == pair) {
                    w->PopupCartes()->setListIndex(row);
                    return false;
                }
            }
            return order.failed("no such pair");
        }
        return jouer->isVisible() && jouer->isEnabled() && order.done();
    }
    if (order.verb == "play") {
        platform::advanceTicks(60);
        jouer->click();
        return order.done();
    }
    return order.failed("no such order");
}

void playerSteps()
{
    if (!g_player)
        return;
    platform::setSpeed(0.0);
    testsupport::takeOrders([] { return windowAtRest() != nullptr && platform::soundsStarted(); }, playerCarries);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(hungChildSteps)
Q_COREAPP_STARTUP_FUNCTION(playerSteps)

namespace {

// The server's sink as the recorder makes it render: in short steps, or in
// long blocks as a desktop's server does with no client asking for a low
// latency.
using testsupport::Listening;
const std::pair<Listening, const char*> kServers[] = {{Listening::Closely, "recorder at 20 ms"},
                                                      {Listening::AsADesktop, "recorder at its default latency"}};

// Card 1's sound of the pair of that format in the games root, and the
// pair's name ("Son" and the format: "Sonwav", "Sonaiff"...).
QString son(const QString& extension)
{
    return QStringLiteral("Son") + extension.mid(1);
}
QString card1(const QString& root, const QString& extension)
{
    return root + QStringLiteral("/Classic/Cartes/") + son(extension) + QStringLiteral("-1") + extension;
}

} // namespace

class TestEditorSoundsHeard : public QObject
{
    Q_OBJECT

private:
    // Started first: the programs' sound service plays to it.
    std::optional<testsupport::SoundServer> m_server;
    QTemporaryDir m_racine;

private slots:
    void initTestCase()
    {
        m_server.emplace();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        QVERIFY(m_racine.isValid());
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
        const QString root = m_racine.filePath(QStringLiteral("jeux %1 %2").arg(extensions.join(QString())).arg(clipMs));
        if (!QFileInfo::exists(root)) {
            QList<std::pair<QString, QString>> sounds;
            for (const QString& extension : extensions)
                sounds.append({son(extension), extension});
            QVERIFY(writeSoundGame(root, sounds, clipMs));
        }
        testsupport::ProgramProcess editor({QLatin1String(kPlayerArgument), root}, m_server->address());
        QVERIFY2(editor.started() && editor.waitFor("ready\n", 6 * testsupport::kWaitBoundMs), editor.told().constData());
        testsupport::ControlledPlays plays(*m_server, listening);
        QVERIFY2(plays.error().isEmpty(), qPrintable(plays.error()));
        for (int n = 0; plays.more(); ++n) {
            const QString& extension = extensions[n % extensions.size()];
            QVERIFY2(editor.done(editor.order("show", son(extension).toUtf8())), editor.told().constData());
            QVERIFY2(plays.playOrdered(card1(root, extension), clipMs, heardMs, editor, "play", QByteArray(), busy),
                     qPrintable(plays.error()));
        }
        QCOMPARE(editor.answer(editor.order("beeps")), 0);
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
    if (argc >= 3 && std::strcmp(argv[1], kPlayerArgument) == 0) {
        g_player = true;
        if (!writeChildPrefs(QString::fromLocal8Bit(argv[2])))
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
