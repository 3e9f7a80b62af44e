#include "UpdateCheck.h"
#include "board/WinMain.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "PlatformDoubles.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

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

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("newer version") << 0 << versionFile("v.9.9.9") << Localisation::Txt_Ver_Nouv();
        QTest::newRow("up to date") << 0 << versionFile("v." BDX_VERSION) << Localisation::Txt_Ver_a_jour();
        QTest::newRow("not a version file") << 0 << QByteArray("<html>oops</html>") << Localisation::Txt_Ver_MaJ_impo();
        QTest::newRow("connection refused") << 1 << QByteArray() << Localisation::Txt_Ver_MaJ_impo();
        QTest::newRow("timeout") << 2 << QByteArray() << Localisation::Txt_Ver_MaJ_impo();
    }
    void request_againstLocalServer()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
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
        window.SocketVerMaJ()->setTimeoutMs(300);
        window.EnvoyerVerMaJ();
        QTRY_COMPARE_WITH_TIMEOUT(int(dialogs.boxes.size()), 1, 5000);
        QCOMPARE(dialogs.boxes[0].request.message, shown);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(!window.TimerVerMaJ()->isActive());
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

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
