// The folders test programs run in: what a killed program left goes at the
// next start, and nothing else does.

#include "FileDescriptor.h"
#include "TestFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Far above what a busy machine needs to start a program built with the
// sanitizers.
constexpr int kBoundMs = 60000;

class TestTestFolders : public QObject
{
    Q_OBJECT

private slots:
    void leftFolders_goOnlyWhenTheirProgramIsGone_data();
    void leftFolders_goOnlyWhenTheirProgramIsGone();
    void ownFolder_isKeptWhileItsProgramLives();
};

// A program's folder goes once no process holds its lock: with a fixture's
// read-only folder inside, and links out of it whose targets stay. A folder
// whose program lives stays, and so does whatever the cleaning cannot prove
// a gone program's: another name, a link, a lock that is no locked file of
// the user's, another user's folder.
void TestTestFolders::leftFolders_goOnlyWhenTheirProgramIsGone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("removed");
    QTest::newRow("its program is gone") << "" << true;
    QTest::newRow("its program lives") << "lives" << false;
    QTest::newRow("no lock file") << "no lock" << false;
    QTest::newRow("five letters to its name") << "name bdx-test-abcde" << false;
    QTest::newRow("seven letters to its name") << "name bdx-test-abcdefg" << false;
    QTest::newRow("a dot among its letters") << "name bdx-test-abc.ef" << false;
    QTest::newRow("a link of its name to a left folder") << "link" << false;
    QTest::newRow("the lock a link to a free lock file") << "lock link" << false;
    QTest::newRow("the lock a folder") << "lock folder" << false;
    QTest::newRow("another user's folder") << "other folder" << false;
    QTest::newRow("another user's lock file") << "other lock" << false;
}

void TestTestFolders::leftFolders_goOnlyWhenTheirProgramIsGone()
{
    QFETCH(QString, change);
    QFETCH(bool, removed);
    const bool byAnother = change.startsWith(QLatin1String("other"));
    if (byAnother && ::geteuid() != 0)
        QSKIP("only root makes a folder or a file of another user");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const fs::path base(QFile::encodeName(temporary.path()).toStdString());
    const common::FileDescriptor baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(baseFd.get() >= 0);
    const fs::path outside = base / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "kept") << "kept";

    // A program's folder, as its start makes it.
    std::string name = testsupport::makeTestFolder(baseFd.get());
    QVERIFY(testsupport::isTestFolderName(name));
    fs::path folder = base / name;
    std::optional<common::FileDescriptor> lock;
    if (!change.startsWith(QLatin1String("no lock")) && !change.startsWith(QLatin1String("lock "))) {
        const common::FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        lock.emplace(testsupport::lockTestFolder(folderFd.get()));
        QVERIFY(lock->get() >= 0);
    }
    // What its run made: a fixture's read-only folder, links out of it.
    const fs::path inner = folder / "tmp" / "closed" / "inner";
    fs::create_directories(inner);
    std::ofstream(inner / "file") << "file";
    fs::create_directory_symlink(outside, folder / "tmp" / "to-folder");
    fs::create_symlink(outside / "kept", folder / "tmp" / "to-file");
    QCOMPARE(::chmod(inner.c_str(), 0500), 0);
    QCOMPARE(::chmod(inner.parent_path().c_str(), 0500), 0);
    if (change != QLatin1String("lives"))
        lock.reset();

    const fs::path lockPath = folder / testsupport::kTestFolderLock;
    if (change == QLatin1String("lock link")) {
        std::ofstream(base / "free-lock") << "";
        fs::create_symlink(base / "free-lock", lockPath);
    } else if (change == QLatin1String("lock folder")) {
        fs::create_directory(lockPath);
    } else if (byAnother) {
        // An owner of no account's.
        QCOMPARE(::lchown((change == QLatin1String("other folder") ? folder : lockPath).c_str(), 65534, 65534), 0);
    } else if (change == QLatin1String("link")) {
        fs::rename(folder, base / "elsewhere");
        fs::create_directory_symlink(base / "elsewhere", folder);
        folder = base / "elsewhere";
    } else if (change.startsWith(QLatin1String("name "))) {
        const fs::path renamed = base / change.mid(5).toStdString();
        fs::rename(folder, renamed);
        name = renamed.filename();
        folder = renamed;
    }

    testsupport::removeLeftTestFolders(baseFd.get());
    std::error_code error;
    QCOMPARE(fs::exists(fs::symlink_status(base / name, error)), !removed);
    QCOMPARE(fs::exists(folder / "tmp" / "closed" / "inner" / "file", error), !removed);
    QVERIFY(fs::exists(outside / "kept", error));
    QCOMPARE(fs::exists(base / "free-lock", error), change == QLatin1String("lock link"));
    // What stays goes with the temporary folder.
    if (!removed) {
        ::chmod((folder / "tmp" / "closed").c_str(), 0700);
        ::chmod((folder / "tmp" / "closed" / "inner").c_str(), 0700);
    }
}

// This program lives, and holds its own folder's lock: a second program
// started beside it, in the same temporary folder, keeps that folder and
// what its rows made there.
void TestTestFolders::ownFolder_isKeptWhileItsProgramLives()
{
    // TMPDIR is the "tmp" of this program's own folder.
    const QTemporaryDir made;
    QVERIFY(made.isValid());
    const fs::path own = fs::path(qgetenv("TMPDIR").toStdString()).parent_path();
    QVERIFY(testsupport::isTestFolderName(own.filename().native()));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), QFile::decodeName(own.parent_path().c_str()));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.setStandardOutputFile(QProcess::nullDevice());
    // Its start sweeps the temporary folder; it then only names its rows.
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    QVERIFY(second.waitForFinished(kBoundMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(QFileInfo::exists(made.path()));
}

QTEST_GUILESS_MAIN(TestTestFolders)
#include "tst_testfolders.moc"
