// The preferences folder: inside the system's configuration folder, made
// owner-only when missing; beside the program only when that cannot be made;
// an earlier run's folder beside the program carried over once.

#include "FolderFixtures.h"
#include "PrefsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// QFileInfo::permissions also reports the current user's own rights in separate ReadUser,
// WriteUser and ExeUser bits. Masking with these nine owner, group and other bits drops them, so a
// folder with mode 0700 compares equal to kOwnerOnly.
constexpr QFile::Permissions kAll = kOwnerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

// Every path lies below m_dir, so a run leaves the real configuration folder alone. Tests lay out
// files there, run resolve() as a program start would, then look at the folder it returned.
class TstPrefsFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only the configuration base varies between tests. programFolder and besideName together must
    // spell the same path as beside().
    common::PrefsFolderRule rule(const QString& configBase) const
    {
        common::PrefsFolderRule r;
        r.configBase = configBase;
        r.programFolder = m_dir.filePath(QStringLiteral("program"));
        r.name = QStringLiteral("Brindlex");
        r.besideName = QStringLiteral("BrindlexPrefs");
        r.prefsFileName = QStringLiteral("Brindlex Prefs.txt");
        return r;
    }

    QString beside() const { return m_dir.filePath(QStringLiteral("program/BrindlexPrefs")); }

    // A start's two steps: the folder made before the once-per-user check,
    // then what an earlier run left beside the program carried over.
    static QString resolve(const common::PrefsFolderRule& r)
    {
        // The folder chosen here is also the target of the carry-over. In the fallback case that
        // is beside() itself, so source and target are then one folder.
        const QString folder = common::makePrefsFolder(r);
        common::carryOverPrefs(r, folder);
        return folder;
    }

private slots:
    // Qt Test calls this before each test function and each data row. The removal takes m_dir's
    // own folder too, and mkpath makes it again along with "program".
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("program"))));
    }

    void missingConfigFolderIsMadeOwnerOnly()
    {
        const QString config = m_dir.filePath(QStringLiteral("home/.config"));
        const QString folder = resolve(rule(config));
        QCOMPARE(folder, config + QStringLiteral("/Brindlex"));
        QVERIFY(QFileInfo(folder).isDir());
        // None of the three levels existed before, so the parents made on the way must be as
        // private as the last folder.
        for (const QString& made : { m_dir.filePath(QStringLiteral("home")), config, folder })
            QCOMPARE(QFileInfo(made).permissions() & kAll, kOwnerOnly);
        QVERIFY(!QFileInfo::exists(beside()));
    }

    void configFolderThatCannotBeMadeFallsBesideTheProgram_data()
    {
        QTest::addColumn<QString>("config");
        // "file" is written as a plain file, so no folder can be made below it, whatever rights
        // the user running the test has.
        QTest::newRow("below a file") << QStringLiteral("file/.config");
        QTest::newRow("none named") << QString();
    }
    void configFolderThatCannotBeMadeFallsBesideTheProgram()
    {
        QFETCH(QString, config);
        QVERIFY(testsupport::writeFile(m_dir.filePath(QStringLiteral("file")), "x"));
        // An empty name has to stay empty: filePath would turn it into the temporary folder, which
        // is a usable base.
        const QString base = config.isEmpty() ? QString() : m_dir.filePath(config);
        QCOMPARE(resolve(rule(base)), beside());
        QVERIFY(QFileInfo(beside()).isDir());
    }

    void earlierFolderBesideTheProgramIsCarriedOverOnce()
    {
        QVERIFY(QDir().mkpath(beside()));
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/Brindlex Prefs.txt"), "prefs v1"));
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/Classic.scores"), "scores"));
        // Qt takes a path with a leading colon for a resource and treats it as absolute, so
        // QDir::filePath would return this name without its folder. Joining the strings by hand
        // avoids that.
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/:Zoo.scores"), "zoo"));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("file")), beside() + QStringLiteral("/link")));
        const QString config = m_dir.filePath(QStringLiteral("config"));

        const QString folder = resolve(rule(config));
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/Brindlex Prefs.txt")), QByteArray("prefs v1"));
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/Classic.scores")), QByteArray("scores"));
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/:Zoo.scores")), QByteArray("zoo"));
        // The link's target is never created, so exists() would be false even for a copied link;
        // isSymLink looks at the link itself.
        QVERIFY(!QFileInfo(folder + QStringLiteral("/link")).isSymLink());
        QVERIFY(QFileInfo::exists(beside() + QStringLiteral("/Brindlex Prefs.txt"))); // the source stays

        // Once the configuration folder holds preferences, nothing more comes over.
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/Brindlex Prefs.txt"), "prefs v2"));
        // A name new to the target shows a second carry-over even if copying skipped files already
        // there, which the "prefs v1" check alone would not.
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/Other.scores"), "other"));
        QCOMPARE(resolve(rule(config)), folder);
        QCOMPARE(testsupport::fileBytes(folder + QStringLiteral("/Brindlex Prefs.txt")), QByteArray("prefs v1"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Other.scores")));
    }

    // The preferences file decides whether anything is carried over; scores alone do not start it.
    void folderBesideWithoutPreferencesIsNotCarriedOver()
    {
        QVERIFY(QDir().mkpath(beside()));
        QVERIFY(testsupport::writeFile(beside() + QStringLiteral("/Classic.scores"), "scores"));
        const QString folder = resolve(rule(m_dir.filePath(QStringLiteral("config"))));
        QVERIFY(QDir(folder).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPrefsFolder)
#include "tst_prefsfolder.moc"
