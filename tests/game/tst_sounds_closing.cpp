// The game never waits on a card game's sound when it closes or loads
// another card game, whatever the sound files hold: a WAV cut short, as an
// interrupted copy leaves it, or one whose header claims 2 GB of data. The
// game runs as its own process (the program's start, App::run, in this test
// program started again with the card game to deal), playing to a sound
// server of the test's own (PulseAudio with a null sink), so that its sounds
// are made and played as they are for a user. That process deals the card
// game whole, loads another card game or turns the bad WAV's card when the
// row says so, then closes its main window as a user does (after a turn,
// while the card's sound is heard); it must end within the bound.

#include "app/App.h"
#include "board/BoardGeometry.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "FolderFixtures.h"
#include "OwnWindowApp.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestParts.h"
#include "TestSupport.h"
#include "ui/WinInfos.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <cstring>

namespace {

// The game's own process: the card game to deal, and what comes before the
// close: nothing, another card game loaded ("another"), or the bell's card
// turned ("turn", then the close once the file g_closeWhen exists).
const char kChildArgument[] = "--deal-then-close";
QString g_cardGame;
QString g_then;
QString g_closeWhen;

// Ten times what a quiet machine needs from the close to the process's end
// (sanitizers and their leak check included).
constexpr int kCloseBoundMs = 15000;

void tell(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

brindlex::WinMain* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<brindlex::WinMain*>(widget))
            return window;
    }
    return nullptr;
}

// The child's steps, each once the window is at rest after the step before:
// deal the card game, deal the default one again or turn the bell's card
// when asked, close the main window. The about window that a first start
// shows is closed first.
void childSteps()
{
    if (g_cardGame.isEmpty())
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step = 0, classic = QFileInfo(), reference = QString()]() mutable {
        // The about window of a first start is closed as a user does.
        if (auto* about = qobject_cast<common::WinInfos*>(QApplication::activeModalWidget())) {
            if (about->isVisible())
                about->BoutonOk()->click();
            return;
        }
        brindlex::WinMain* w = mainWindow();
        if (w == nullptr || !w->isVisible() || !w->InitDistrib || !testsupport::auRepos(*w))
            return;
        brindlex::App* a = brindlex::app();
        const auto deal = [a](const QFileInfo& folder, const QString& name) {
            a->DossJeuCourant = folder;
            a->PathJeuCourant = name;
            a->_OptSmNbC_Action(3);
        };
        switch (step++) {
        case 0:
            classic = a->DossJeuCourant;
            reference = a->PathJeuCourant;
            deal(QFileInfo(g_cardGame), QStringLiteral("\\DurazEdezi\\") + QFileInfo(g_cardGame).fileName());
            return;
        case 1:
            tell("dealt");
            if (g_then == QLatin1String("another")) {
                deal(classic, reference);
                return;
            }
            if (g_then == QLatin1String("turn")) {
                for (int cell = 0; cell < brindlex::geometrie::kNbCases; ++cell) {
                    if (!w->NomCarte[cell % 8][cell / 8].startsWith(QLatin1String("Cloche-1")))
                        continue;
                    const QRect r = brindlex::geometrie::rectCase(cell % 8, cell / 8, w->Px, w->Py);
                    QTest::mouseClick(w->CanvPlat(), Qt::LeftButton, Qt::NoModifier, r.center());
                    tell("turned");
                    return;
                }
                tell("no bell");
            }
            break;
        default:
            if (g_then == QLatin1String("turn") && !QFileInfo::exists(g_closeWhen)) {
                --step;
                return;
            }
            tell(g_then == QLatin1String("turn") ? "heard" : "another dealt");
            break;
        }
        timer->stop();
        tell("closing");
        w->close();
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(childSteps)

class TestSoundsClosing : public QObject
{
    Q_OBJECT

private:
    std::optional<testsupport::SoundServer> m_server;
    QTemporaryDir m_racine;
    int m_games = 0;

    // A copy of the build's "Classic" whose bell is bell, named name.
    QString cardGame(const QString& name, const QByteArray& bell)
    {
        const QString folder = m_racine.filePath(name);
        if (!testsupport::copierDossier(testsupport::binDir() + QStringLiteral("/BrindlexSupp/DurazEdezi/Classic"),
                                        folder))
            return QString();
        QFile file(folder + QStringLiteral("/Cartes/Cloche-1.wav"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bell) != bell.size())
            return QString();
        return folder;
    }

private slots:
    void initTestCase()
    {
        m_server.emplace();
        QVERIFY2(m_server->error().isEmpty(), qPrintable(m_server->error()));
        QVERIFY(m_racine.isValid());
    }

    void cardGameWithABadWav_closesWithinTheBound_data()
    {
        QTest::addColumn<QString>("bell");
        QTest::addColumn<QString>("then"); // "", "another" or "turn"
        for (const bool another : {false, true}) {
            const char* then = another ? ", another card game, then closed" : ", then closed";
            QTest::addRow("cut to 60%%%s", then) << "cut" << (another ? "another" : "");
            QTest::addRow("claiming 2 GB%s", then) << "2 GB" << (another ? "another" : "");
        }
        // Its sound still plays at the close: 6 s of the 10 s it claims.
        QTest::addRow("cut to 60%%, its card turned, then closed as it is heard") << "cut" << "turn";
    }
    void cardGameWithABadWav_closesWithinTheBound()
    {
        QFETCH(QString, bell);
        QFETCH(QString, then);
        const bool turn = then == QLatin1String("turn");
        QByteArray bytes = testsupport::wavBytes(turn ? 10000 : 2000, 22050, 12000);
        if (bell == "cut") {
            bytes.truncate(bytes.size() * 6 / 10);
        } else {
            // The sizes of the RIFF and data chunks claim about 2 GB.
            qToLittleEndian(quint32(0x7ffffff0), bytes.data() + 4);
            qToLittleEndian(quint32(0x7fffffc0), bytes.data() + 40);
        }
        const QString folder = cardGame(QStringLiteral("Cloche %1").arg(++m_games), bytes);
        QVERIFY(!folder.isEmpty());

        const QString closeWhen = m_racine.filePath(QStringLiteral("close %1").arg(m_games));
        std::optional<testsupport::SinkRecording> recording;
        if (turn) {
            recording.emplace(*m_server);
            QVERIFY2(recording->waitStarted(), qPrintable(recording->error()));
        }

        QProcess game;
        game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        game.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChildArgument), folder, then, closeWhen});
        const auto end = qScopeGuard([&] {
            if (game.state() != QProcess::NotRunning) {
                game.kill();
                game.waitForFinished(testsupport::kWaitBoundMs);
            }
        });
        QVERIFY(game.waitForStarted(testsupport::kWaitBoundMs));
        QByteArray told;
        if (turn) {
            // The bell is heard as the game runs; the close comes then.
            const bool turned = testsupport::waitUntil(
                [&] {
                    told += game.readAllStandardOutput();
                    return told.contains("turned") || game.state() == QProcess::NotRunning;
                },
                6 * testsupport::kWaitBoundMs);
            QVERIFY2(turned && told.contains("turned"), told.constData());
            QVERIFY2(recording->waitHeard(500), qPrintable(QStringLiteral("%1 ms heard").arg(recording->heardMs())));
            QVERIFY(testsupport::writeFile(closeWhen, QByteArray()));
        }
        // A start, a deal and a load take a few seconds on a quiet machine.
        const bool closing = testsupport::waitUntil(
            [&] {
                told += game.readAllStandardOutput();
                return told.contains("closing") || game.state() == QProcess::NotRunning;
            },
            6 * testsupport::kWaitBoundMs);
        QVERIFY2(closing && told.contains("closing"), told.constData());
        QVERIFY2(told.contains("dealt"), told.constData());
        if (then == QLatin1String("another"))
            QVERIFY2(told.contains("another dealt"), told.constData());
        QElapsedTimer since;
        since.start();
        const bool ended = testsupport::waitUntil([&] { return game.state() == QProcess::NotRunning; }, kCloseBoundMs);
        QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after its close").arg(since.elapsed())));
        qInfo("ended %lld ms after its close", qint64(since.elapsed()));
        QCOMPARE(game.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], kChildArgument) == 0) {
        g_cardGame = QString::fromLocal8Bit(argv[2]);
        g_then = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        g_closeWhen = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString();
        // The program's own start, as its main() makes it.
        char* programArguments[] = {argv[0], nullptr};
        return brindlex::App::run(1, programArguments);
    }
    QApplication application(argc, argv);
    TestSoundsClosing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_sounds_closing.moc"
