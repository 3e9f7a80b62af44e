// Each program runs once per preferences folder: the real programs, started
// as processes on the offscreen platform with their folders set through
// XDG_CONFIG_HOME. A second start on the same folder brings the running one
// forward (it says so on its terminal) and ends at once, having written and
// cleaned nothing; starts on other folders run; a killed program's lock and
// socket are taken over; of two starts at the same moment one runs; a start
// waits for a program that is quitting, and gives up on one that does not
// answer; a channel that cannot be made leaves the program running alone.

#include "FolderFixtures.h"
#include "TestSupport.h"

#include "app/EditorPrefs.h"
#include "app/KeyboardLetters.h"
#include "app/PrefsFile.h"
#include "CardGameFormat.h"
#include "FolderEntries.h"
#include "platform/SingleInstance.h"
#include "platform/Timings.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

// Every wait of the test: far above what a busy machine needs to start a
// program built with the sanitizers.
constexpr int kBoundMs = 60000;

const QString kBrindlex = QStringLiteral("Brindlex");
const QString kBdxCreator = QStringLiteral("BdxCreator");
const QByteArray kForwarded("brought forward by another start");

// The mode bits of path itself (a socket or a file), as stat gives them.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode;
}

// Every entry under folder with what a write would change: a file's bytes
// and time, a folder's time (an entry made or removed in it); the running
// program's own lock and socket left out.
QStringList stateOf(const QString& folder, const QString& program)
{
    QStringList state;
    const auto stamp = [](const QFileInfo& info) {
        return QString::number(info.lastModified().toMSecsSinceEpoch());
    };
    state << QStringLiteral(". ") + stamp(QFileInfo(folder));
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.fileName() == program + QStringLiteral(".lock") || info.fileName() == program + QStringLiteral(".socket"))
            continue;
        QString line = QDir(folder).relativeFilePath(info.filePath()) + QLatin1Char(' ') + stamp(info);
        if (info.isFile())
            line += QLatin1Char(' ') + QString::fromLatin1(testsupport::fileBytes(info.filePath()).toHex());
        state << line;
    }
    state.sort();
    return state;
}

// One user's folders for one program: the configuration folder, the runtime
// folder, and a support folder of its own (a copy of the shipped one) whose
// games folder holds "Classic". The preferences point both programs at it
// and turn the update check off.
class UserFolders
{
public:
    UserFolders(const QString& program, const QString& configBase = QString())
        : m_program(program)
    {
        m_config = configBase.isEmpty() ? m_root.filePath(QStringLiteral("config")) : configBase;
        m_runtime = m_root.filePath(QStringLiteral("run"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::error_code error;
        std::filesystem::copy(common::fsPath(testsupport::binDir() + QStringLiteral("/BrindlexSupp")),
                              common::fsPath(supportFolder()), std::filesystem::copy_options::recursive, error);
        m_ready = !error && QFileInfo(gamesFolder() + QStringLiteral("/Classic")).isDir();
        if (program == kBrindlex)
            writeGamePrefs();
        else
            writeEditorPrefs();
    }

    bool isReady() const { return m_ready; }
    QString root() const { return m_root.path(); }
    QString config() const { return m_config; }
    QString runtime() const { return m_runtime; }
    QString supportFolder() const { return m_root.filePath(QStringLiteral("BrindlexSupp")); }
    QString gamesFolder() const { return supportFolder() + QStringLiteral("/DurazEdezi"); }
    // The program's preferences folder: its own in the configuration folder
    // for the game, the configuration folder itself for the editor.
    QString prefsFolder() const
    {
        return m_program == kBrindlex ? m_config + QStringLiteral("/Brindlex") : m_config;
    }
    QString lockFile() const { return prefsFolder() + QLatin1Char('/') + m_program + QStringLiteral(".lock"); }
    // What a copy killed before its swap leaves in a games folder, which the
    // start's listing of the folder removes.
    QString leftover() const { return gamesFolder() + QStringLiteral("/.bdx-swap-7"); }

    // The socket paths the program tries, with or without the runtime
    // folder in its environment.
    QStringList channelPaths(bool withRuntime = true) const
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        if (withRuntime)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QStringList paths = platform::SingleInstance::channelPaths(m_program, prefsFolder());
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        return paths;
    }
    QString socketPath() const { return channelPaths().value(0); }

    QProcessEnvironment environment(bool withRuntime = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        if (withRuntime)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return env;
    }

private:
    void writeGamePrefs()
    {
        QDir().mkpath(prefsFolder());
        QFile::setPermissions(prefsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        brindlex::PrefsJeu p;
        p.DateDuJour = QDateTime::currentDateTime();
        p.AutoCheckUpdt = false;
        p.DossierBdxSupp = supportFolder();
        p.PathJeuCourant = QStringLiteral("\\DurazEdezi\\Classic");
        p.OptionsSon = false;
        p.TicTacOn = false;
        p.CharTouches = brindlex::InitCharTouches();
        m_ready = m_ready
            && testsupport::writeFile(prefsFolder() + QLatin1Char('/') + QLatin1String(brindlex::kNomFichierPrefs),
                                      brindlex::TextePrefs(p, testsupport::binDir()).toUtf8())
            && testsupport::writeFile(prefsFolder() + QLatin1Char('/')
                                          + common::scoresFileName(QStringLiteral("Classic"), 12, false, {}),
                                      "scores of the configuration\r\n");
    }

    void writeEditorPrefs()
    {
        QDir().mkpath(m_config);
        bdxcreator::PrefsEditeur p = bdxcreator::prefsEditeurParDefaut(QDateTime::currentDateTime(),
                                                                       testsupport::binDir());
        p.AutoCheckUpdt = false;
        p.DossJeux = QFileInfo(gamesFolder());
        m_ready = m_ready
            && testsupport::writeFile(prefsFolder() + QLatin1Char('/')
                                          + QLatin1String(bdxcreator::kNomFichierPrefsEditeur),
                                      bdxcreator::textePrefsEditeur(p).toUtf8());
    }

    QTemporaryDir m_root;
    QString m_program;
    QString m_config;
    QString m_runtime;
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

    QProcess& process() { return m_process; }
    // Started and not ended.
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
    // What it wrote on its terminal so far.
    QByteArray terminal()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }
    // Whether it said, within the bound, that a later start brought it forward.
    bool saysBroughtForward(int times = 1)
    {
        return testsupport::waitUntil([this, times] { return terminal().count(kForwarded) >= times; }, kBoundMs);
    }
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(kBoundMs);
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The program is running and holds its folder: its lock is there.
bool holdsFolder(Program& program, const UserFolders& folders)
{
    return testsupport::waitUntil([&] { return QFileInfo::exists(folders.lockFile()); }, kBoundMs)
        && program.isRunning();
}

// Its start has listed its games folder, which removed the leftover.
bool hasCleaned(Program& program, const UserFolders& folders)
{
    return testsupport::waitUntil([&] { return !QFileInfo::exists(folders.leftover()); }, kBoundMs)
        && program.isRunning();
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

    static void programColumn()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("game") << kBrindlex;
        QTest::newRow("editor") << kBdxCreator;
    }

private slots:
    void secondStart_bringsTheFirstForwardAndTouchesNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("channel");
        for (const QString& program : { kBrindlex, kBdxCreator }) {
            const QByteArray tag = program == kBrindlex ? "game" : "editor";
            QTest::newRow(tag + ", socket in the runtime folder") << program << "runtime";
            QTest::newRow(tag + ", no runtime folder") << program << "none";
            QTest::newRow(tag + ", runtime folder open to others") << program << "open";
        }
    }

    void secondStart_bringsTheFirstForwardAndTouchesNothing()
    {
        QFETCH(QString, program);
        QFETCH(QString, channel);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        if (channel == QLatin1String("open"))
            QVERIFY(QFile::setPermissions(folders.runtime(), QFile::permissions(folders.runtime())
                                                                 | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        const QProcessEnvironment env = folders.environment(channel != QLatin1String("none"));
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program first(program, env);
        QVERIFY2(hasCleaned(first, folders), first.terminal().constData());
        // Planted again once the first start has cleaned: a start that ran
        // its cleaning would remove it.
        QVERIFY(QDir().mkpath(folders.leftover()));
        const QStringList prefsBefore = stateOf(folders.prefsFolder(), program);
        const QStringList gamesBefore = stateOf(folders.gamesFolder(), program);

        Program second(program, env);
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        QVERIFY(!second.terminal().contains(kForwarded));
        QVERIFY(first.isRunning());
        QCOMPARE(stateOf(folders.prefsFolder(), program), prefsBefore);
        QCOMPARE(stateOf(folders.gamesFolder(), program), gamesBefore);
        QVERIFY(QFileInfo(folders.leftover()).isDir());

        // The lock and the socket are the user's alone, named after the
        // program, the socket in the runtime folder only when it is private.
        QCOMPARE(modeOf(folders.lockFile()) & 0777, mode_t(0600));
        const QString socket = channel == QLatin1String("runtime")
            ? folders.socketPath()
            : folders.prefsFolder() + QLatin1Char('/') + program + QStringLiteral(".socket");
        QVERIFY2(S_ISSOCK(modeOf(socket)), qPrintable(socket));
        QCOMPARE(modeOf(socket) & 0077, mode_t(0));
        QVERIFY(QFileInfo(socket).fileName().startsWith(program));
        if (channel == QLatin1String("runtime"))
            QCOMPARE(QFileInfo(socket).path(), folders.runtime());
        else
            QCOMPARE(QDir(folders.runtime()).entryList(QDir::System | QDir::Files | QDir::Hidden), QStringList());
    }

    void runningProgram_answersOnlyItsRequest()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        Program first(kBrindlex, folders.environment());
        QVERIFY(holdsFolder(first, folders));
        const QString path = folders.socketPath();
        QVERIFY(testsupport::waitUntil([&path] { return QFileInfo::exists(path); }, kBoundMs));
        const auto exchange = [&path](const QByteArray& message) {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(kBoundMs))
                return QByteArray("<no connection>");
            socket.write(message);
            QByteArray answer;
            while (socket.waitForReadyRead(kBoundMs))
                answer += socket.readAll();
            return answer + socket.readAll();
        };
        QCOMPARE(exchange("quit\n"), QByteArray());
        QCOMPARE(exchange("forward\nforward\n"), QByteArray());
        QCOMPARE(exchange(platform::kForwardRequest), QByteArray(platform::kForwardAnswer));
        QVERIFY(first.saysBroughtForward());
        QCOMPARE(first.terminal().count(kForwarded), 1);
    }

    void startsOnTwoFolders_bothRun_data() { programColumn(); }
    void startsOnTwoFolders_bothRun()
    {
        QFETCH(QString, program);
        UserFolders one(program);
        UserFolders other(program);
        QVERIFY(one.isReady() && other.isReady());
        Program first(program, one.environment());
        Program second(program, other.environment());
        QVERIFY(holdsFolder(first, one));
        QVERIFY(holdsFolder(second, other));

        Program third(program, other.environment());
        QVERIFY(third.endsWithSuccess());
        QVERIFY(second.saysBroughtForward());
        QVERIFY(!first.terminal().contains(kForwarded));
        QVERIFY(first.isRunning() && second.isRunning());
    }

    void killedProgram_nextStartRuns_data() { programColumn(); }
    void killedProgram_nextStartRuns()
    {
        QFETCH(QString, program);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        const QProcessEnvironment env = folders.environment();
        const QString socket = folders.socketPath();
        {
            Program killed(program, env);
            QVERIFY(holdsFolder(killed, folders));
            QVERIFY(testsupport::waitUntil([&] { return QFileInfo::exists(socket); }, kBoundMs));
            killed.killHard();
        }
        // What it left: its lock and its socket.
        QVERIFY(QFileInfo::exists(folders.lockFile()));
        QVERIFY(S_ISSOCK(modeOf(socket)));

        Program next(program, env);
        QVERIFY(testsupport::waitUntil([&] {
            qint64 pid = 0;
            QString host, app;
            return QLockFile(folders.lockFile()).getLockInfo(&pid, &host, &app) && pid == next.process().processId();
        }, kBoundMs));
        Program later(program, env);
        QVERIFY(later.endsWithSuccess());
        QVERIFY(next.saysBroughtForward());
        QVERIFY(next.isRunning());
    }

    // A power cut can leave the lock file empty (its content never reached
    // the disk): it names no process, and the next start takes it over.
    void emptyLockFromAPowerCut_nextStartRuns()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(testsupport::writeFile(folders.lockFile(), QByteArray()));
        QFile lock(folders.lockFile());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program next(kBrindlex, folders.environment());
        QVERIFY(hasCleaned(next, folders));
        qint64 pid = 0;
        QString host, app;
        QVERIFY(QLockFile(folders.lockFile()).getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, next.process().processId());
    }

    void twoStartsAtOnce_exactlyOneRuns_data() { programColumn(); }
    void twoStartsAtOnce_exactlyOneRuns()
    {
        QFETCH(QString, program);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        const QProcessEnvironment env = folders.environment();
        Program one(program, env);
        Program other(program, env);
        QVERIFY(testsupport::waitUntil([&] { return !one.isRunning() || !other.isRunning(); }, kBoundMs));
        Program& ended = one.isRunning() ? other : one;
        Program& running = one.isRunning() ? one : other;
        QVERIFY(ended.endsWithSuccess());
        QVERIFY(running.saysBroughtForward());
        QVERIFY(!ended.terminal().contains(kForwarded));

        Program later(program, env);
        QVERIFY(later.endsWithSuccess());
        QVERIFY(running.saysBroughtForward(2));
        QVERIFY(running.isRunning());
    }

    // A program that is quitting holds its lock and no longer answers: here
    // the test holds both the lock and the socket, and drops every
    // connection. A start waits, and runs once the lock is free.
    void startWhileQuitting_runsOnceTheOtherHasEnded_data() { programColumn(); }
    void startWhileQuitting_runsOnceTheOtherHasEnded()
    {
        QFETCH(QString, program);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.prefsFolder()));
        QVERIFY(QDir().mkpath(folders.leftover()));
        auto quitting = std::make_unique<QLockFile>(folders.lockFile());
        QVERIFY(quitting->tryLock(0));
        auto closing = std::make_unique<QLocalServer>();
        QVERIFY(closing->listen(folders.socketPath()));
        int attempts = 0;
        connect(closing.get(), &QLocalServer::newConnection, closing.get(), [&] {
            while (QLocalSocket* socket = closing->nextPendingConnection()) {
                ++attempts;
                socket->abort();
                socket->deleteLater();
            }
        });

        Program waiting(program, folders.environment());
        // Asked again after a dropped connection: it waits for the lock.
        QVERIFY(testsupport::waitUntil([&] { return attempts >= 2; }, kBoundMs));
        QVERIFY(waiting.isRunning());
        QVERIFY(QFileInfo(folders.leftover()).isDir());
        closing.reset();
        quitting.reset();

        QVERIFY(hasCleaned(waiting, folders));
        Program later(program, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY(waiting.saysBroughtForward());
    }

    // The folder is held by a program that accepts the request but never
    // answers: the start ends after its bound, having started nothing.
    void runningProgramThatDoesNotAnswer_startEndsAfterTheBound()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        QLockFile held(folders.lockFile());
        QVERIFY(held.tryLock(0));
        QLocalServer silent;
        QVERIFY(silent.listen(folders.socketPath()));
        const QStringList prefsBefore = stateOf(folders.prefsFolder(), kBrindlex);

        QElapsedTimer clock;
        clock.start();
        Program start(kBrindlex, folders.environment());
        QVERIFY(start.process().waitForFinished(kBoundMs));
        QVERIFY(clock.elapsed() >= platform::timings::kForwardAnswerMs);
        QCOMPARE(start.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.process().exitCode(), 1);
        QVERIFY(start.terminal().contains("did not answer"));
        QVERIFY(QFileInfo(folders.leftover()).isDir());
        QCOMPARE(stateOf(folders.prefsFolder(), kBrindlex), prefsBefore);
    }

    // No runtime folder and a configuration folder so deep that no socket
    // path fits in it: the program starts all the same, and holds its lock.
    void channelThatCannotBeMade_programStartsNormally_data() { programColumn(); }
    void channelThatCannotBeMade_programStartsNormally()
    {
        QFETCH(QString, program);
        QTemporaryDir deep;
        const QString config = deep.filePath(QString(60, QLatin1Char('d')) + QLatin1Char('/') + QString(60, QLatin1Char('e')));
        UserFolders folders(program, config);
        QVERIFY(folders.isReady());
        QVERIFY(QFile::encodeName(folders.prefsFolder() + QLatin1Char('/') + program + QStringLiteral(".socket")).size()
                > 107);
        QCOMPARE(folders.channelPaths(false), QStringList());
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program first(program, folders.environment(false));
        QVERIFY(hasCleaned(first, folders));
        QVERIFY(QFileInfo::exists(folders.lockFile()));
    }

    // Nothing of the user's is read before the check: once the first program
    // runs, a FIFO takes the place of its preferences file. A start that
    // opened it would block there, and one whose reader refuses it would stop
    // at its error message; the second start still ends within its bound.
    void secondStart_readsNothingBeforeTheCheck_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("file"); // in the preferences folder
        QTest::newRow("game") << kBrindlex << QString::fromLatin1(brindlex::kNomFichierPrefs);
        QTest::newRow("editor") << kBdxCreator << QString::fromLatin1(bdxcreator::kNomFichierPrefsEditeur);
    }
    void secondStart_readsNothingBeforeTheCheck()
    {
        QFETCH(QString, program);
        QFETCH(QString, file);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program first(program, folders.environment());
        QVERIFY2(hasCleaned(first, folders), first.terminal().constData());

        const QString path = folders.prefsFolder() + QLatin1Char('/') + file;
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        Program second(program, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        QVERIFY(first.isRunning());
        QVERIFY(S_ISFIFO(modeOf(path)));
    }
};

int main(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    QCoreApplication app(argc, argv);
    TstSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
