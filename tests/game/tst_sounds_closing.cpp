// The game never waits on a card game's sound when it closes or loads
// another card game, whatever the sound files hold: a WAV cut short, as an
// interrupted copy leaves it, or one whose header claims 2 GB of data. The
// game runs as its own process (the program's start, App::run, in this test
// program started again with the card game to deal), playing to a sound
// server of the test's own (PulseAudio with a null sink), so that its sounds
// are made and played as they are for a user. That process deals the card
// game whole, loads another card game when the row says so, then closes its
// main window as a user does; it must end within the bound.

#include "app/App.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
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

// The game's own process: the card game to deal, and whether another card
// game is loaded before the close.
const char kChildArgument[] = "--deal-then-close";
QString g_cardGame;
bool g_another = false;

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

// The child's steps, each once the window is at rest after the deal before:
// deal the card game, deal the default one again when asked, close the main
// window. The about window that a first start shows is closed first.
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
            if (g_another) {
                deal(classic, reference);
                return;
            }
            break;
        default:
            tell("another dealt");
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
        QTest::addColumn<bool>("another");
        for (const bool another : {false, true}) {
            const char* then = another ? ", another card game, then closed" : ", then closed";
            QTest::addRow("cut to 60%%%s", then) << "cut" << another;
            QTest::addRow("claiming 2 GB%s", then) << "2 GB" << another;
        }
    }
    void cardGameWithABadWav_closesWithinTheBound()
    {
        QFETCH(QString, bell);
        QFETCH(bool, another);
        QByteArray bytes = testsupport::wavBytes(2000, 22050, 12000);
        if (bell == "cut") {
            bytes.truncate(bytes.size() * 6 / 10);
        } else {
            // The sizes of the RIFF and data chunks claim about 2 GB.
            qToLittleEndian(quint32(0x7ffffff0), bytes.data() + 4);
            qToLittleEndian(quint32(0x7fffffc0), bytes.data() + 40);
        }
        const QString folder = cardGame(QStringLiteral("Cloche %1").arg(++m_games), bytes);
        QVERIFY(!folder.isEmpty());

        QProcess game;
        game.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments {QLatin1String(kChildArgument), folder};
        if (another)
            arguments << QStringLiteral("another");
        game.start(QCoreApplication::applicationFilePath(), arguments);
        const auto end = qScopeGuard([&] {
            if (game.state() != QProcess::NotRunning) {
                game.kill();
                game.waitForFinished(testsupport::kWaitBoundMs);
            }
        });
        QVERIFY(game.waitForStarted(testsupport::kWaitBoundMs));
        QByteArray told;
        // A start, a deal and a load take a few seconds on a quiet machine.
        const bool closing = testsupport::waitUntil(
            [&] {
                told += game.readAllStandardOutput();
                return told.contains("closing") || game.state() == QProcess::NotRunning;
            },
            6 * testsupport::kWaitBoundMs);
        QVERIFY2(closing && told.contains("closing"), told.constData());
        QVERIFY2(told.contains("dealt"), told.constData());
        if (another)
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
        g_another = argc >= 4 && std::strcmp(argv[3], "another") == 0;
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
