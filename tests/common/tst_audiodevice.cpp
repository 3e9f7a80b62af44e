// On a machine without an audio output device, the programs' sounds are
// silent and the terminal says so once, however many sounds they make; a
// sound played there is over at once, so that nothing waits for it.

#include "SoundFixtures.h"
#include "TestSupport.h"
#include "platform/SoundService.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {

std::atomic<int> g_noDeviceWarnings{0};
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("No audio device detected")))
        ++g_noDeviceWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class TestAudioDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(countingHandler); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void noDevice_toldOnceForManySounds()
    {
        if (!QMediaDevices::audioOutputs().isEmpty())
            QSKIP("This machine has an audio output device.");
        // The framework's start tells that there is none.
        platform::prepareSounds();
        QVERIFY(testsupport::waitUntil(platform::soundsStarted));
        QTemporaryDir dir;
        {
            std::vector<platform::SoundRef> clips;
            for (int i = 0; i < 4; ++i) {
                const QString path = dir.filePath(QStringLiteral("Son-%1.wav").arg(i));
                QVERIFY(testsupport::writeWav(path, 100));
                platform::SoundRef clip = platform::sounds().open(path);
                QVERIFY(clip);
                clip->play();
                QVERIFY(!clip->isPlaying());
                clips.push_back(std::move(clip));
            }
            // Qt tells of a missing device from its event loop, some time
            // after play(), for each sound effect made: no event marks the
            // last of them, so the loop runs a bounded 2 s with the clips
            // alive (on a busy machine all of them came within 50 ms).
            QTest::qWait(2000);
        }
        // What the clips' destruction leaves to the loop runs before the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(g_noDeviceWarnings.load(), 1);
    }
};

QTEST_MAIN(TestAudioDevice)
#include "tst_audiodevice.moc"
