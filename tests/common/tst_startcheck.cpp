// A second start of either program ends at its once-per-user check, before
// it reads anything of the user's: the real programs, started as processes
// on the offscreen platform with their folders set through XDG_CONFIG_HOME.
// Once the first program runs, a FIFO takes the place of one of its files: a
// start that opened it would block there, and one that refused it would stop
// at its error message. The second start still ends within its bound, having
// brought the first forward.

#include "FolderFixtures.h"
#include "TestSupport.h"

#include "app/EditorPrefs.h"
#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "CardGameFormat.h"
#include "FolderEntries.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Every wait of the test: far above what a busy machine needs to start a
// program built with the sanitizers.
constexpr int kBoundMs = 60000;

const QString kBrindlex = QStringLiteral("Brindlex");
const QString kBdxCreator = QStringLiteral("BdxCreator");
const QByteArray kForwarded("brought forward by another start");

// One user's folders for one program: the configuration folder, a private
// runtime folder, and a support folder of its own (a copy of the shipped
// one) whose games folder holds "Classic" and a leftover of a killed copy,
// which the running program's start removes. The preferences point the
// program at it and turn the update check off; the game has the scores of
// its first configuration.
class UserFolders
{
public:
    explicit UserFolders(const QString& program)
        : m_program(program)
    {
        QVERIFY(QDir().mkpath(runtime()));
        QVERIFY(QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(prefsFolder()));
        QVERIFY(QFile::setPermissions(prefsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        std::error_code error;
        std::filesystem::copy(common::fsPath(testsupport::binDir() + QStringLiteral("/BrindlexSupp")),
                              common::fsPath(supportFolder()), std::filesystem::copy_options::recursive, error);
        QVERIFY2(!error, error.message().c_str());
        QVERIFY(QFileInfo(gamesFolder() + QStringLiteral("/Classic")).isDir());
        QVERIFY(QDir().mkpath(leftover()));
        if (program == kBrindlex) {
            brindlex::PrefsJeu p;
            p.DateDuJour = QDateTime::currentDateTime();
            p.AutoCheckUpdt = false;
            p.DossierBdxSupp = supportFolder();
            p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
            p.OptionsSon = false;
            p.TicTacOn = false;
            p.CharTouches = brindlex::InitCharTouches();
            QVERIFY(testsupport::writeFile(prefsFolder() + QLatin1Char('/') + QLatin1String(brindlex::kNomFichierPrefs),
                                           brindlex::TextePrefs(p, testsupport::binDir()).toUtf8()));
            QVERIFY(testsupport::writeFile(prefsFolder() + QLatin1Char('/')
                                               + common::scoresFileName(QStringLiteral("Classic"), 12, false, {}),
                                           "scores of the configuration\r\n"));
        } else {
            bdxcreator::PrefsEditeur p
                = bdxcreator::prefsEditeurParDefaut(QDateTime::currentDateTime(), testsupport::binDir());
            p.AutoCheckUpdt = false;
            p.DossJeux = QFileInfo(gamesFolder());
            QVERIFY(testsupport::writeFile(prefsFolder() + QLatin1Char('/')
                                               + QLatin1String(bdxcreator::kNomFichierPrefsEditeur),
                                           bdxcreator::textePrefsEditeur(p).toUtf8()));
        }
        m_ready = true;
    }

    bool isReady() const { return m_ready; }
    QString config() const { return m_root.filePath(QStringLiteral("config")); }
    QString runtime() const { return m_root.filePath(QStringLiteral("run")); }
    // The game's own folder in the configuration folder; the configuration
    // folder itself for the editor.
    QString prefsFolder() const { return m_program == kBrindlex ? config() + QStringLiteral("/Brindlex") : config(); }
    QString supportFolder() const { return m_root.filePath(QStringLiteral("BrindlexSupp")); }
    QString gamesFolder() const { return supportFolder() + QStringLiteral("/DurazEdezi"); }
    QString leftover() const { return gamesFolder() + QStringLiteral("/.bdx-swap-7"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        return env;
    }

private:
    QTemporaryDir m_root;
    QString m_program;
    bool m_ready = false;
};

// A program process of the test; killed when the test leaves it running.
class Program
{
public:
    Program(const QString& program, const QProcessEnvironment& env)
    {
        m_process.setProgram(testsupport::binDir() + QLatin1Char('/') + program);
        m_process.setProcessEnvironment(env);
        m_process.start();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kBoundMs);
        }
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Whether it ended by itself within the bound, with status 0.
    bool endsWithSuccess()
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kBoundMs);
        if (ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
            return true;
        qWarning("%s: %s, status %d\n%s", qPrintable(m_process.program()), ended ? "ended" : "still running",
                 m_process.exitCode(), terminal().constData());
        return false;
    }
    QByteArray terminal()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

bool isFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

class TstStartCheck : public QObject
{
    Q_OBJECT

private slots:
    void secondStart_readsNothingBeforeTheCheck_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file"); // in the preferences folder
        QTest::newRow("game, preferences") << kBrindlex << QString::fromLatin1(brindlex::kNomFichierPrefs);
        QTest::newRow("editor, preferences") << kBdxCreator << QString::fromLatin1(bdxcreator::kNomFichierPrefsEditeur);
    }
    void secondStart_readsNothingBeforeTheCheck()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        Program first(program, folders.environment());
        // Its start has listed the games folder, past its reading of the
        // preferences.
        QVERIFY2(testsupport::waitUntil([&] { return !QFileInfo::exists(folders.leftover()); }, kBoundMs),
                 first.terminal().constData());
        QVERIFY(first.isRunning());

        const QString path = folders.prefsFolder() + QLatin1Char('/') + file;
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        Program second(program, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(testsupport::waitUntil([&] { return first.terminal().contains(kForwarded); }, kBoundMs),
                 first.terminal().constData());
        QVERIFY(first.isRunning());
        QVERIFY(isFifo(path));
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TstStartCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startcheck.moc"
