// The editor's end and the once-per-user check: the check runs in this
// process on the window's preferences folder, and a real second start of
// the editor asks it. Once the close is decided (after the last question) a
// start is told that the editor is closing, waits, and runs once the editor
// has ended; a close that the user calls off leaves the editor answering as
// before.

#include "EditorWindowFixture.h"

#include "app/EditorPrefs.h"
#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "TestSupport.h"
#include "platform/SingleInstance.h"

#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

using bdxcreator::WinMain;
using testsupport::EditorWindowFixture;

namespace {

// Far above what a busy machine needs to start the editor built with the
// sanitizers.
constexpr int kBoundMs = 60000;

} // namespace

class TestEditorSingleInstance : public QObject
{
    Q_OBJECT
    testsupport::FakeKeys m_keys;

private slots:
    void startWhileTheEditorCloses_data()
    {
        QTest::addColumn<bool>("unsavedCard");
        QTest::addColumn<qint16>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing to ask") << false << qint16(0) << true;
        QTest::newRow("unsaved card, continue") << true << qint16(2) << true;
        QTest::newRow("unsaved card, go back") << true << qint16(1) << false;
    }

    void startWhileTheEditorCloses()
    {
        QFETCH(bool, unsavedCard);
        QFETCH(qint16, answer);
        QFETCH(bool, closes);
        testsupport::ScriptedDialogs dialogs;
        EditorWindowFixture f;
        const QString runtime = f.dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        bdxcreator::PrefsEditeur prefs = bdxcreator::prefsEditeurParDefaut(QDateTime::currentDateTime(),
                                                                           testsupport::binDir());
        prefs.AutoCheckUpdt = false;
        prefs.DossJeux = QFileInfo(f.jeux);
        QVERIFY(testsupport::writeFile(f.config + QLatin1Char('/') + QLatin1String(bdxcreator::kNomFichierPrefsEditeur),
                                       bdxcreator::textePrefsEditeur(prefs).toUtf8()));
        const QString lock = f.config + QStringLiteral("/BdxCreator.lock");

        auto guard = std::make_unique<platform::SingleInstance>(QStringLiteral("BdxCreator"));
        QCOMPARE(guard->start(f.config), platform::SingleInstance::Start::Run);
        WinMain w;
        {
            testsupport::FakeScreen screen;
            f.attach(w);
            w.Event_Open();
        }
        w.DrapSauverCart1 = unsavedCard;
        if (unsavedCard)
            dialogs.answers = { answer };
        QVERIFY(!w.close());
        QCOMPARE(int(dialogs.boxes.size()), unsavedCard ? 1 : 0);
        QCOMPARE(bdxcreator::app()->DrapOkQuit, closes);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), f.config);
        second.setProcessEnvironment(env);
        second.start(testsupport::binDir() + QStringLiteral("/BdxCreator"), {});
        const auto stopSecond = qScopeGuard([&second] {
            second.kill();
            second.waitForFinished(kBoundMs);
        });
        QByteArray said;
        if (!closes) {
            // Still its user's editor: the start is answered and ends.
            QVERIFY(second.waitForFinished(kBoundMs));
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(!second.readAllStandardError().contains("is closing"));
            return;
        }
        QVERIFY(testsupport::waitUntil([&] {
            said += second.readAllStandardError();
            return said.contains("is closing; this start runs once it has ended") || second.state() == QProcess::NotRunning;
        }, kBoundMs));
        QVERIFY2(second.state() == QProcess::Running, said.constData());

        // The quit timer ends the editor, and its lock goes last.
        QTRY_COMPARE_WITH_TIMEOUT(f.exits, QList<int>({ 0 }), kBoundMs);
        guard.reset();
        QVERIFY2(testsupport::waitUntil([&] {
            return testsupport::isLockedByAProcess(lock)
                && testsupport::fileBytes(lock).split('\n').value(0).toLongLong() == second.processId();
        }, kBoundMs), said.constData());
        QCOMPARE(second.state(), QProcess::Running);
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    bdxcreator::App app(argc, argv);
    TestEditorSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editor_singleinstance.moc"
