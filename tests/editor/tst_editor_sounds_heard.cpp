// The editor's "Jouer son" as a user hears it: the program's own sound
// service plays to a sound server of the test's own (PulseAudio with a null
// sink), whose output is recorded. The window shown on a card game whose
// sound pair is of each format plays card 1's sound, which the button's
// action opens and drops as it returns: the sound is heard all the same.

#include "app/App.h"

#include "SmallCardGame.h"
#include "SoundFixtures.h"
#include "SoundServer.h"
#include "TestSupport.h"
#include "platform/Ticks.h"

#include <QPushButton>
#include <QtTest>

#include <optional>

namespace {

// The sound files' length; half of it heard counts as the sound heard.
constexpr int kClipMs = 1500;

// "Classic" shown, its last pair "Son" made of two sounds of one format.
struct ShownSounds : testsupport::ShownWindow
{
    explicit ShownSounds(const QString& extension)
    {
        testsupport::writeSmallCardGame(f.jeux, QStringLiteral("Classic"));
        for (const char* card : {"P15-1.txt", "P15-2.txt"})
            QVERIFY(QFile::remove(cartes() + u'/' + QLatin1String(card)));
        for (const char* card : {"/Son-1", "/Son-2"}) {
            const QString made = testsupport::writeLoudTone(cartes() + QLatin1String(card) + extension, kClipMs);
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
        open(true);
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
    }

    void playSound_card1IsHeard_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".wav", ".aiff", ".mp3"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void playSound_card1IsHeard()
    {
        QFETCH(QString, extension);
        std::optional<ShownSounds> shown;
        shown.emplace(extension);
        if (QTest::currentTestFailed())
            return;
        const testsupport::ProgramSounds programme(shown->sounds);
        shown->show(QStringLiteral("Son"));
        QPushButton* jouer = shown->w.PushButtJouerSon();
        QVERIFY(jouer->isVisible() && jouer->isEnabled());
        // Well after any sound played before.
        platform::advanceTicks(60);

        testsupport::SinkRecording enregistrement(*m_server);
        QVERIFY2(enregistrement.waitStarted(), qPrintable(enregistrement.error()));
        jouer->click();
        QCOMPARE(shown->beeper.count.load(), 0);
        QVERIFY2(enregistrement.waitHeard(kClipMs / 2),
                 qPrintable(QStringLiteral("%1 ms heard of %2 ms recorded")
                                .arg(enregistrement.heardMs())
                                .arg(enregistrement.recordedMs())));
    }
};

int main(int argc, char** argv)
{
    bdxcreator::App app(argc, argv);
    app._ApplicationAddMenuHandlers();
    TestEditorSoundsHeard test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_sounds_heard.moc"
