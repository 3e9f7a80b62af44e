#include "PlatformDoubles.h"
#include "platform/Ticks.h"
#include "platform/WorkerThread.h"

#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void speedZero_waitsReturnAtOnce();
};

void TestPlatform::speedZero_waitsReturnAtOnce()
{
    platform::ScopedSpeed speed(0.0);
    const qint64 before = platform::ticksNow();
    platform::waitTicks(600);
    QCOMPARE(platform::ticksNow() - before, qint64(600));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
