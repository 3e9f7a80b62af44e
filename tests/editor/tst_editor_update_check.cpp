// The editor's update check asked from its menu, through its main window.

#include "EditorWindowFixture.h"

#include "app/MenuBar1.h"

#include "Fncts/Flags.h"
#include "Localisation.h"
#include "PlatformDoubles.h"
#include "UpdateBoxBound.h"
#include "UpdateCheck.h"
#include "platform/MediaBackend.h"
#include "ui/MenuKit.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;

class TestEditorUpdateCheck : public QObject
{
    Q_OBJECT
    testsupport::FakeScreen m_screen;

private slots:
    // A network that never answers: "Vérifier les mises à jour…" still ends
    // with its message once the request's time bound has passed since the
    // command, the message within the window's own bound after the failure.
    void menuCheck_endsWithItsMessageWhenTheNetworkNeverAnswers()
    {
        testsupport::ScriptedDialogs dialogs;
        testsupport::CountingBeeper beeper;
        testsupport::CannedHttp http;
        http.silent = true;
        EditorWindowFixture f;
        WinMain w;
        f.attach(w);
        w.Event_Open();
        QVERIFY(Fncts::DrapMenu && Fncts::AlertVerAjour);
        QVERIFY(http.requested.isEmpty());
        constexpr int kBoundMs = 300;
        w.SocketVerMaJ()->setTimeoutMs(kBoundMs);
        QAction* item = common::findMenuItem(bdxcreator::menuBar1(), QStringLiteral("AppleVMaJ"));
        QVERIFY(item && item->isEnabled());
        QSignalSpy ended(w.SocketVerMaJ(), &common::UpdateSocket::Error);
        testsupport::UpdateBoxBound bound(w.SocketVerMaJ(), dialogs);

        QElapsedTimer sinceCommand;
        sinceCommand.start();
        item->trigger();
        // The bound is measured on the clock of the program's own: a timer of
        // the same length started after the command fires after it, however
        // slow the machine, and finds the request given up.
        int endedAtTheBound = -1;
        QTimer::singleShot(kBoundMs, Qt::PreciseTimer, &w, [&] { endedAtTheBound = int(ended.size()); });
        QTRY_VERIFY_WITH_TIMEOUT(endedAtTheBound >= 0, 30000);
        QCOMPARE(endedAtTheBound, 1);
        // And the box follows the failure within the window's own bound.
        QTRY_VERIFY_WITH_TIMEOUT(bound.boxesAtBound >= 0, 30000);
        QCOMPARE(bound.answers, 1);
        QCOMPARE(bound.boxesAtBound, 1);
        QVERIFY(sinceCommand.elapsed() >= kBoundMs);
        QCOMPARE(http.requested.size(), 1);
        QVERIFY(http.requested[0].toString().endsWith(QStringLiteral("/BdxCreator_V.txt")));
        QCOMPARE(dialogs.boxes[0].request.message, Localisation::Txt_Ver_MaJ_impo());
        QCOMPARE(dialogs.boxes[0].request.explanation,
                 QStringLiteral("Server Error %1").arg(platform::kHttpTimeoutError));
        QCOMPARE(beeper.count.load(), 1);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty() && Fncts::DrapMenu);
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorUpdateCheck test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_update_check.moc"
