#include "board/WinMain.h"

#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void mainWindow_showsProgramTitle()
    {
        brindlex::WinMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.windowTitle().startsWith(QStringLiteral("Brindlex")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
