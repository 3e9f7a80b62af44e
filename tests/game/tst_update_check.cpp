#include "UpdateCheck.h"
#include "app/App.h"
#include "app/MenuItems.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "UpdateBoxBound.h"
#include "platform/MediaBackend.h"

#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <optional>

namespace {

// A one-page HTTP server on 127.0.0.1: answers every request with `body`, or
// never answers when silent.
class LocalServer : public QObject
{
public:
    explicit LocalServer(QByteArray body, bool silent = false)
        : m_body(std::move(body))
        , m_silent(silent)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || m_silent)
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/versions/Brindlex_V.txt").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_silent;
};

QByteArray versionFile(const QByteArray& version)
{
    return "Release Notes\rhttps://www.example.org/brindlex\r" + version + "\r-- Better things";
}

// The application's proxy lookup, counting the questions it is asked (from
// any thread) and answering "no proxy".
class CountingProxies final : public QNetworkProxyFactory
{
public:
    explicit CountingProxies(std::atomic_int& count)
        : m_count(count)
    {
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override
    {
        ++m_count;
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    std::atomic_int& m_count;
};

// The application object whose main window is the test's own.
class TestApp final : public brindlex::App
{
public:
    using App::App;
    QPointer<brindlex::WinMain> fenetre;

protected:
    brindlex::WinMain* MainWindow() override { return fenetre; }
};

TestApp* g_app = nullptr;

// Time bound of a request that expects an answer: far beyond what a request
// to 127.0.0.1 takes, so that only a fault reaches it.
constexpr int kAnswerBoundMs = 10000;
// How long a test waits for the box that ends a check: beyond any bound that
// the test gives the request.
constexpr int kBoxWaitMs = 30000;

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    // The media module is loaded once, before the requests that use it.
    void initTestCase() { QVERIFY(platform::mediaBackend() != nullptr); }

    void init()
    {
        Fncts::DrapMenu = true;
        Fncts::AlertVerAjour = true;
        Fncts::TexteVerMaJ = QString();
    }

    void dayRule_checksOnlyOnTheFirstStartOfANewDay_data()
    {
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<QDateTime>("today");
        QTest::addColumn<QDateTime>("lastLaunch");
        QTest::addColumn<bool>("due");
        const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0));
        QTest::newRow("not allowed") << false << noon << noon.addDays(-3) << false;
        QTest::newRow("same day, earlier") << true << noon << noon.addSecs(-3600 * 11) << false;
        QTest::newRow("same moment") << true << noon << noon << false;
        QTest::newRow("yesterday evening") << true << QDateTime(QDate(2026, 12, 12), QTime(0, 0, 1))
                                           << QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59)) << true;
        QTest::newRow("a month ago") << true << noon << noon.addMonths(-1) << true;
        QTest::newRow("dated in the future") << true << noon << noon.addDays(2) << false;
        QTest::newRow("no previous launch") << true << noon << QDateTime() << false;
    }
    void dayRule_checksOnlyOnTheFirstStartOfANewDay()
    {
        QFETCH(bool, autoCheck);
        QFETCH(QDateTime, today);
        QFETCH(QDateTime, lastLaunch);
        QFETCH(bool, due);
        QCOMPARE(brindlex::UpdateCheck::isDueToday(autoCheck, today, lastLaunch), due);
    }

    void answer_pageKeepsAddressCrAndBody()
    {
        const QString address = QStringLiteral("https://example.org/Brindlex_V.txt");
        QCOMPARE(brindlex::UpdateCheck::pageAnswer(address, QByteArray()), address + QChar(13));
        QCOMPARE(brindlex::UpdateCheck::pageAnswer(address, "v.é"), address + QChar(13) + QStringLiteral("v.é"));
    }

    void request_againstLocalServer_data()
    {
        QTest::addColumn<int>("kind"); // 0 page, 1 refused connection, 2 silent server
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("explanation"); // of the box: the version, or why it failed
        QTest::newRow("newer version") << 0 << versionFile("v.9.9.9") << Localisation::Txt_Ver_Nouv()
                                       << QStringLiteral("v.9.9.9\n\u2022 Better things");
        QTest::newRow("up to date") << 0 << versionFile("v." BDX_VERSION) << Localisation::Txt_Ver_a_jour()
                                    << QStringLiteral("v." BDX_VERSION);
        QTest::newRow("not a version file") << 0 << QByteArray("<html>oops</html>") << Localisation::Txt_Ver_MaJ_impo()
                                            << QString();
        QTest::newRow("connection refused") << 1 << QByteArray() << Localisation::Txt_Ver_MaJ_impo()
                                            << QStringLiteral("Server Error 1");
        // Either the request's own transfer bound or the socket's ends it.
        QTest::newRow("timeout") << 2 << QByteArray() << Localisation::Txt_Ver_MaJ_impo() << QString();
    }
    void request_againstLocalServer()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(QString, explanation);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        LocalServer server(body, kind == 2);
        QUrl url = server.url();
        if (kind == 1) {
            // A port that nobody listens on.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            url.setPort(closed.serverPort());
        }
        brindlex::WinMain window;
        window.setAdresseVerMaJ(url);
        // A short bound only where it is what the row shows.
        window.SocketVerMaJ()->setTimeoutMs(kind == 2 ? 300 : kAnswerBoundMs);
        testsupport::UpdateBoxBound bound(window.SocketVerMaJ(), dialogs);
        window.EnvoyerVerMaJ();
        // The box follows the answer within the window's own bound.
        QTRY_VERIFY_WITH_TIMEOUT(bound.boxesAtBound >= 0, kBoxWaitMs);
        QCOMPARE(bound.answers, 1);
        QCOMPARE(bound.boxesAtBound, 1);
        QCOMPARE(dialogs.boxes[0].request.message, shown);
        if (kind != 2)
            QCOMPARE(dialogs.boxes[0].request.explanation, explanation);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!window.TimerVerMaJ()->isActive());
    }

    // "Vérifier les mises à jour…" ends with its message once the time bound
    // has passed since the command, whatever the request meets: no answer at
    // all, a request held back with the media at start, a server that
    // accepts and never replies; its message comes within the window's own
    // bound after the failure.
    void menuCheck_endsWithinItsBoundFromTheCommand_data()
    {
        QTest::addColumn<int>("kind"); // 0 no answer, 1 media held, 2 silent server
        QTest::newRow("no answer from the network") << 0;
        QTest::newRow("request held with the media") << 1;
        QTest::newRow("server that never replies") << 2;
    }
    void menuCheck_endsWithinItsBoundFromTheCommand()
    {
        QFETCH(int, kind);
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        std::optional<testsupport::CannedHttp> silent;
        if (kind == 0) {
            silent.emplace();
            silent->silent = true;
        }
        if (kind == 1)
            platform::holdMedia();
        const auto release = qScopeGuard([] { platform::releaseMedia(); });
        LocalServer server(QByteArray(), true);
        brindlex::WinMain window;
        g_app->fenetre = &window;
        window.setAdresseVerMaJ(server.url());
        constexpr int kBoundMs = 300;
        window.SocketVerMaJ()->setTimeoutMs(kBoundMs);
        QAction* item = brindlex::AppleVMaJ();
        QVERIFY(item && item->isEnabled());
        QSignalSpy ended(window.SocketVerMaJ(), &common::UpdateSocket::Error);
        testsupport::UpdateBoxBound bound(window.SocketVerMaJ(), dialogs);

        QElapsedTimer sinceCommand;
        sinceCommand.start();
        item->trigger();
        // The bound is measured on the clock of the program's own: a timer of
        // the same length started after the command fires after it, however
        // slow the machine, and finds the request given up.
        int endedAtTheBound = -1;
        QTimer::singleShot(kBoundMs, Qt::PreciseTimer, &window, [&] { endedAtTheBound = int(ended.size()); });
        QTRY_VERIFY_WITH_TIMEOUT(endedAtTheBound >= 0, kBoxWaitMs);
        QCOMPARE(endedAtTheBound, 1);
        // And the box follows the failure within the window's own bound.
        QTRY_VERIFY_WITH_TIMEOUT(bound.boxesAtBound >= 0, kBoxWaitMs);
        QCOMPARE(bound.answers, 1);
        QCOMPARE(bound.boxesAtBound, 1);
        QVERIFY(sinceCommand.elapsed() >= kBoundMs);
        QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_Ver_MaJ_impo());
        if (kind != 2)
            QCOMPARE(dialogs.boxes[0].request.explanation,
                     QStringLiteral("Server Error %1").arg(platform::kHttpTimeoutError));
        QCOMPARE(beeper.count.load(), 1);
        if (kind == 0)
            QCOMPARE(silent->requested, QList<QUrl>{server.url()});
        QVERIFY(Fncts::TexteVerMaJ.isEmpty() && Fncts::DrapMenu);

        // Nothing more comes of that request, even once the media are free:
        // it went with its context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::releaseMedia();
        QCoreApplication::processEvents();
        QCOMPARE(int(dialogs.boxes.size()), 1);
        QVERIFY(!window.TimerVerMaJ()->isActive());
    }

    // The request never asks the system's proxy lookup, which runs on the
    // calling thread and may hold it (and the program's end) for minutes
    // without a network; the address is not a loopback one, for which Qt
    // asks nothing anyway.
    void request_neverAsksTheProxyLookup()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        std::atomic_int asked{0};
        QNetworkProxyFactory::setApplicationProxyFactory(new CountingProxies(asked));
        {
            brindlex::WinMain window;
            window.setAdresseVerMaJ(QUrl(QStringLiteral("https://update.invalid/versions/Brindlex_V.txt")));
            window.SocketVerMaJ()->setTimeoutMs(500);
            window.EnvoyerVerMaJ();
            QTRY_COMPARE_WITH_TIMEOUT(int(dialogs.boxes.size()), 1, kBoxWaitMs);
            QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_Ver_MaJ_impo());
        }
        QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
        QCOMPARE(asked.load(), 0);
    }

    void answer_errorLeavesOnlyTheDecimalCode()
    {
        brindlex::WinMain window;
        Fncts::DrapMenu = false; // keep the answer waiting
        window.SocketVerMaJ_Error(99);
        QCOMPARE(Fncts::TexteVerMaJ.value(), QStringLiteral("99"));
        window.SocketVerMaJ_PageReceived(QStringLiteral("https://h/Brindlex_V.txt"), 404, QByteArray());
        QCOMPARE(Fncts::TexteVerMaJ.value(), QStringLiteral("https://h/Brindlex_V.txt\r")); // the newer answer wins
        Fncts::DrapMenu = true;
    }

    void answer_waitsForTheMenusRetryingEverySecond()
    {
        testsupport::ScriptedDialogs dialogs;
        brindlex::WinMain window;
        Fncts::DrapMenu = false; // a load is under way
        window.SocketVerMaJ_PageReceived(QStringLiteral("https://h/Brindlex_V.txt"), 200, versionFile("v.9.9.9"));
        QTimer* timer = window.TimerVerMaJ();
        QCOMPARE(timer->interval(), 1);
        QVERIFY(timer->isActive());
        window.TimerVerMaJ_Action();
        QVERIFY(dialogs.boxes.empty());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isActive() && timer->isSingleShot());

        Fncts::DrapMenu = true; // the load has ended
        window.TimerVerMaJ_Action();
        QCOMPARE(int(dialogs.boxes.size()), 1);
        QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_Ver_Nouv());
        QCOMPARE(timer->interval(), 1);
        QVERIFY(!timer->isActive());
    }
};

int main(int argc, char** argv)
{
    TestApp application(argc, argv);
    application._ApplicationAddMenuHandlers();
    g_app = &application;
    TestUpdateCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_update_check.moc"
