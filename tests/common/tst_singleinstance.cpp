// Each program runs once per user and preferences folder: the real programs,
// started as processes on the offscreen platform with their folders set
// through XDG_CONFIG_HOME. A second start on the same folder brings the
// running one forward (it says so on its terminal) and ends at once, having
// written and cleaned nothing, whatever its environment; starts on other
// folders run; whatever lies at the lock's place without a live program
// holding it is taken over; of two starts at the same moment one runs; a
// start made while the program closes (its real close path, in this
// process) runs once it has ended; a start gives up on a program that does
// not answer, and nothing but the user's own program is trusted. Every
// expected path is worked out here from the folders the test makes.

#include "FolderFixtures.h"
#include "PlatformDoubles.h"
#include "SharedTools.h"
#include "TestParts.h"
#include "TestSupport.h"

#include "app/App.h"
#include "app/EditorPrefs.h"
#include "app/KeyboardLetters.h"
#include "app/MenuBar.h"
#include "app/PrefsFile.h"
#include "board/WinMain.h"
#include "CardGameFormat.h"
#include "Fncts/Flags.h"
#include "FolderEntries.h"
#include "platform/SingleInstance.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Every wait of the test: far above what a busy machine needs to start a
// program built with the sanitizers.
constexpr int kBoundMs = 60000;

const QString kBrindlex = QStringLiteral("Brindlex");
const QString kBdxCreator = QStringLiteral("BdxCreator");
const QByteArray kForwarded("brought forward by another start");
const QByteArray kClosingHeard("is closing; this start runs once it has ended");

// The team's tools: a command run as a normal user, a disk that keeps no
// modes. Absent outside the team's machines: those rows are skipped, and
// fail under CI (BDX_REQUIRE_TOOL).
const QString kAsUser = QString::fromUtf8(BDX_SHARED_TOOLS "/as-user");
const QString kRefuseModes = QString::fromUtf8(BDX_SHARED_TOOLS "/refuse-modes");
const char kNormalUser[] = "bdxuser";

// The mode bits of path itself (a socket or a file), as lstat gives them.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode;
}

uid_t ownerOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return uid_t(-1);
    return st.st_uid;
}

// The folder /run/user/<uid> when it is the user's own and private: a
// program uses it for its channel even without XDG_RUNTIME_DIR.
QString privateRunUserFolder()
{
    const QString folder = QStringLiteral("/run/user/") + QString::number(::geteuid());
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0)
        return folder;
    return QString();
}

// Every process below pid, from /proc.
std::vector<pid_t> descendantsOf(pid_t pid)
{
    std::vector<pid_t> found;
    if (pid <= 0)
        return found;
    std::vector<pid_t> parents { pid };
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool isNumber = false;
            const pid_t child = pid_t(entry.toInt(&isNumber));
            if (!isNumber)
                continue;
            const QByteArray stat = testsupport::fileBytes(QStringLiteral("/proc/%1/stat").arg(child));
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toInt() == parent) {
                found.push_back(child);
                parents.push_back(child);
            }
        }
    }
    return found;
}

// Ends a process started by the test and everything below it. Its
// descendants go first; as-user, left without them, then ends by itself
// within the bound and removes the home it made, which a kill of it would
// leave behind.
void endTree(QProcess& process)
{
    if (process.state() == QProcess::NotRunning || process.processId() <= 0)
        return;
    for (const pid_t child : descendantsOf(pid_t(process.processId())))
        ::kill(child, SIGKILL);
    if (process.program() != kAsUser || !process.waitForFinished(kBoundMs))
        process.kill();
    process.waitForFinished(kBoundMs);
}

// Every thread of pid is stopped (a SIGSTOP has taken effect).
bool isStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return !threads.isEmpty() && std::all_of(threads.begin(), threads.end(), [&tasks](const QString& thread) {
        const QByteArray stat = testsupport::fileBytes(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        return stat.mid(stat.lastIndexOf(')') + 2, 1) == "T";
    });
}

// The normal user of the team's as-user tool, made on first use.
std::optional<passwd> normalUser()
{
    if (!QFileInfo(kAsUser).isExecutable() || ::geteuid() != 0)
        return std::nullopt;
    if (!::getpwnam(kNormalUser))
        QProcess::execute(kAsUser, { QStringLiteral("true") });
    const passwd* user = ::getpwnam(kNormalUser);
    return user ? std::optional<passwd>(*user) : std::nullopt;
}

bool giveTo(const QString& path, uid_t uid, gid_t gid)
{
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(common::fsPath(path), error)) {
        if (::lchown(entry.path().c_str(), uid, gid) != 0)
            return false;
    }
    return !error && ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

// Every entry under folder with what a write would change: a file's bytes
// and time, a folder's time (an entry made or removed in it); the running
// program's own lock and channel file left out.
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
        if (info.fileName() == program + QStringLiteral(".lock") || info.fileName() == program + QStringLiteral(".channel"))
            continue;
        QString line = QDir(folder).relativeFilePath(info.filePath()) + QLatin1Char(' ') + stamp(info);
        if (info.isFile())
            line += QLatin1Char(' ') + QString::fromLatin1(testsupport::fileBytes(info.filePath()).toHex());
        state << line;
    }
    state.sort();
    return state;
}

// How a start finds its runtime folder.
enum class Runtime { Own, None, OtherOwn, Tmp };

// One user's folders for one program: the configuration folder, two runtime
// folders, a temporary folder, and a support folder of its own (a copy of
// the shipped one) whose games folder holds "Classic". The preferences
// point both programs at it and turn the update check off.
class UserFolders
{
public:
    UserFolders(const QString& program, const QString& configBase = QString())
        : m_program(program)
    {
        m_config = configBase.isEmpty() ? m_root.filePath(QStringLiteral("config")) : configBase;
        for (const QString& folder : { runtime(), otherRuntime(), temp() }) {
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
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
    QString runtime() const { return m_root.filePath(QStringLiteral("run")); }
    QString otherRuntime() const { return m_root.filePath(QStringLiteral("run2")); }
    QString temp() const { return m_root.filePath(QStringLiteral("tmp")); }
    QString supportFolder() const { return m_root.filePath(QStringLiteral("BrindlexSupp")); }
    QString gamesFolder() const { return supportFolder() + QStringLiteral("/DurazEdezi"); }
    // The program's preferences folder: its own in the configuration folder
    // for the game, the configuration folder itself for the editor.
    QString prefsFolder() const
    {
        return m_program == kBrindlex ? m_config + QStringLiteral("/Brindlex") : m_config;
    }
    QString lockFile() const { return prefsFolder() + QLatin1Char('/') + m_program + QStringLiteral(".lock"); }
    QString channelFile() const { return prefsFolder() + QLatin1Char('/') + m_program + QStringLiteral(".channel"); }
    // What a copy killed before its swap leaves in a games folder, which the
    // start's listing of the folder removes.
    QString leftover() const { return gamesFolder() + QStringLiteral("/.bdx-swap-7"); }

    // The channel's socket in a runtime folder: named after the program and
    // a key of the preferences folder's real path.
    QString socketIn(const QString& runtimeFolder) const
    {
        const QByteArray key = QCryptographicHash::hash(
            QFile::encodeName(QFileInfo(prefsFolder()).canonicalFilePath()), QCryptographicHash::Sha256).toHex().left(16);
        return runtimeFolder + QLatin1Char('/') + m_program + QLatin1Char('-') + QString::fromLatin1(key)
            + QStringLiteral(".socket");
    }
    QString socketPath() const { return socketIn(runtime()); }
    // The path the channel file names, its line end dropped.
    QString namedSocket() const
    {
        QByteArray line = testsupport::fileBytes(channelFile());
        line.chop(1);
        return QFile::decodeName(line);
    }

    QProcessEnvironment environment(Runtime runtimeKind = Runtime::Own) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        env.insert(QStringLiteral("TMPDIR"), temp());
        switch (runtimeKind) {
        case Runtime::Own: env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime()); break;
        case Runtime::None: env.remove(QStringLiteral("XDG_RUNTIME_DIR")); break;
        case Runtime::OtherOwn: env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime()); break;
        case Runtime::Tmp: env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/tmp")); break;
        }
        return env;
    }

    // Hands every folder to uid, the root folder open for it to enter.
    bool giveToUser(const passwd& user)
    {
        return giveTo(m_root.path(), user.pw_uid, user.pw_gid)
            && QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) | QFile::ExeOther);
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
    bool m_ready = false;
};

// A program process of the test, started directly or through a command
// (as-user, unshare, refuse-modes); it and everything below it are killed
// when the test leaves it running.
class Program
{
public:
    Program(const QString& program, const QProcessEnvironment& env, const QStringList& through = {},
            std::function<void()> inChild = {})
    {
        // A program's name, or the path of a copy of it.
        const QString binary =
            program.contains(QLatin1Char('/')) ? program : testsupport::binDir() + QLatin1Char('/') + program;
        if (through.isEmpty()) {
            m_process.setProgram(binary);
        } else {
            m_process.setProgram(through.first());
            m_process.setArguments(through.mid(1) << binary);
        }
        m_process.setProcessEnvironment(env);
        if (inChild)
            m_process.setChildProcessModifier(inChild);
        m_process.start();
    }
    ~Program() { killHard(); }

    QProcess& process() { return m_process; }
    // Started and not ended.
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Whether it ended by itself within the bound, with status 0.
    bool endsWithSuccess() { return endsWith(0); }
    bool endsWith(int status)
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kBoundMs);
        if (ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == status)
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
        endTree(m_process);
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The program is running and holds its folder: a live process locks the
// file at the lock's place.
bool holdsFolder(Program& program, const UserFolders& folders)
{
    return testsupport::waitUntil([&] { return S_ISREG(modeOf(folders.lockFile())) && testsupport::isLockedByAProcess(folders.lockFile()); },
                                  kBoundMs)
        && program.isRunning();
}

// The program takes connections at its runtime socket: its channel file
// names the socket once it listens there (the socket's file is there from
// its bind on, before it listens).
bool listensAtRuntimeSocket(const UserFolders& folders)
{
    return testsupport::waitUntil([&] { return folders.namedSocket() == folders.socketPath(); }, kBoundMs);
}

// Its start has listed its games folder, which removed the leftover.
bool hasCleaned(Program& program, const UserFolders& folders)
{
    return testsupport::waitUntil([&] { return !QFileInfo::exists(folders.leftover()) || !program.isRunning(); },
                                  kBoundMs)
        && !QFileInfo::exists(folders.leftover()) && program.isRunning();
}

// The pid that the lock file names on its first line.
qint64 pidInLock(const UserFolders& folders)
{
    return testsupport::fileBytes(folders.lockFile()).split('\n').value(0).toLongLong();
}

// A lock that a program left when it was killed: its pid, name and machine,
// as the program writes them.
QByteArray lockOf(qint64 pid)
{
    return QByteArray::number(pid) + "\nBrindlex\n" + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Connects to the socket at path without sending anything: the descriptor,
// or -1.
int idleConnection(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(std::min<qsizetype>(native.size(), sizeof address.sun_path - 1)));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The environment's XDG_RUNTIME_DIR and TMPDIR for this process, put back
// when it goes.
class ScopedChannelEnvironment
{
public:
    explicit ScopedChannelEnvironment(const UserFolders& folders)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR"))
        , m_temp(qgetenv("TMPDIR"))
        , m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_hadTemp(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime()));
        qputenv("TMPDIR", QFile::encodeName(folders.temp()));
    }
    ~ScopedChannelEnvironment()
    {
        m_hadRuntime ? void(qputenv("XDG_RUNTIME_DIR", m_runtime)) : void(qunsetenv("XDG_RUNTIME_DIR"));
        m_hadTemp ? void(qputenv("TMPDIR", m_temp)) : void(qunsetenv("TMPDIR"));
    }

private:
    QByteArray m_runtime;
    QByteArray m_temp;
    bool m_hadRuntime;
    bool m_hadTemp;
};

// Counts the events of one type that reach an object (none when there is
// no object).
class EventCounter : public QObject
{
public:
    EventCounter(QObject* watched, QEvent::Type type)
        : m_type(type)
    {
        if (watched)
            watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// The game as it stands once its start-up has finished, for a close path
// run in this process.
void gameStartedUp(const QString& prefsFolder)
{
    brindlex::App* a = brindlex::app();
    a->InitProg = true;
    a->DrapOkQuit = false;
    a->DossierPref = QFileInfo(prefsFolder);
    a->DateDuJour = QDateTime::currentDateTime();
    a->DateDerLaunch = a->DateDuJour;
    Fncts::DrapMenu = true;
}

// Another user's listener for the test: answers "ok" to every connection
// at path. Run as this test program with its own arguments.
int answerEveryConnection(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0)
        return 2;
    ::chmod(path, 0777);
    std::fprintf(stderr, "listening\n");
    for (;;) {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client < 0)
            continue;
        char request[16];
        [[maybe_unused]] const ssize_t got = ::read(client, request, sizeof request);
        [[maybe_unused]] const ssize_t sent = ::write(client, platform::kForwardAnswer, std::strlen(platform::kForwardAnswer));
        ::close(client);
    }
}

// Another process that holds an exclusive kernel lock on path (a file or a
// folder) until it is killed, as any user who can read it can. Run as this
// test program with its own arguments.
int holdLock(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return 2;
    std::fprintf(stderr, "held\n");
    for (;;)
        ::pause();
}

// A start of the check alone in a process of its own, with shortened
// bounds for a program that says it is closing. Run as this test program
// with its own arguments; says "running" when it runs, and then holds the
// folder until its input ends.
int startWithClosingBounds(int argc, char** argv)
{
    testsupport::prepareEnvironment();
    QApplication application(argc, argv);
    platform::SingleInstance::Seams seams;
    seams.closingWaitMs = std::atoi(argv[4]);
    seams.closingAskMs = std::atoi(argv[5]);
    platform::SingleInstance guard(QString::fromLocal8Bit(argv[2]), seams);
    const platform::SingleInstance::Start result = guard.start(QFile::decodeName(argv[3]));
    if (result != platform::SingleInstance::Start::Run)
        return guard.exitStatus(result);
    std::fprintf(stderr, "running\n");
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        input.readAll();
    return 0;
}

// This test program in one of its roles above; killed with what it started
// when it goes.
class Helper
{
public:
    explicit Helper(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                    const QStringList& through = {})
    {
        m_process.setProcessEnvironment(env);
        if (through.isEmpty()) {
            m_process.start(QCoreApplication::applicationFilePath(), arguments);
        } else {
            m_process.start(through.first(), through.mid(1) << QCoreApplication::applicationFilePath() << arguments);
        }
    }
    ~Helper()
    {
        endTree(m_process);
    }
    QProcess& process() { return m_process; }
    QByteArray terminal()
    {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }
    bool says(const QByteArray& text)
    {
        return testsupport::waitUntil([&] { return terminal().contains(text) || m_process.state() == QProcess::NotRunning; },
                                      kBoundMs)
            && terminal().contains(text);
    }

private:
    QProcess m_process;
    QByteArray m_errors;
};

// The command that runs a program as the normal user with the test's
// folders and settings (as-user gives it a home of its own).
QStringList asUserWith(const QProcessEnvironment& env, bool withRuntime = true)
{
    QStringList through { kAsUser, QStringLiteral("env") };
    if (!withRuntime)
        through << QStringLiteral("-u") << QStringLiteral("XDG_RUNTIME_DIR");
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "QT_QPA_PLATFORM", "QT_QPA_FONTDIR",
                              "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS" }) {
        if (const QString key = QString::fromLatin1(name); env.contains(key))
            through << key + QLatin1Char('=') + env.value(key);
    }
    return through;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A folder that a program made for its channel in /tmp, which its kill
// left: removed when the test goes.
void removeChannelFolderInTmp(const QString& socket)
{
    const QString folder = QFileInfo(socket).path();
    if (QFileInfo(folder).path() == QLatin1String("/tmp") && QFileInfo(folder).fileName().contains(QLatin1Char('-')))
        QDir(folder).removeRecursively();
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

    testsupport::FakeSounds m_sounds;
    platform::ScopedSpeed m_speed { 0.0 };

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
        const QProcessEnvironment env = folders.environment(channel == QLatin1String("none") ? Runtime::None : Runtime::Own);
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

        // The lock and the channel file are the user's alone, named after
        // the program; the socket lies in a folder closed to others: the
        // runtime folder when it is private, else /run/user/<uid> when it
        // is, else a folder of its own in the temporary folder.
        QCOMPARE(modeOf(folders.lockFile()) & 0777, mode_t(0600));
        QCOMPARE(modeOf(folders.channelFile()) & 0777, mode_t(0600));
        const QString socket = folders.namedSocket();
        QVERIFY2(S_ISSOCK(modeOf(socket)), qPrintable(socket));
        const QString socketFolder = QFileInfo(socket).path();
        QCOMPARE(modeOf(socketFolder) & 0777, mode_t(0700));
        QCOMPARE(ownerOf(socketFolder), ::geteuid());
        if (channel == QLatin1String("runtime")) {
            QCOMPARE(socket, folders.socketPath());
        } else {
            QCOMPARE(QDir(folders.runtime()).entryList(QDir::System | QDir::Files | QDir::Hidden), QStringList());
            if (const QString runUser = privateRunUserFolder(); !runUser.isEmpty()) {
                QCOMPARE(socket, folders.socketIn(runUser));
            } else {
                QCOMPARE(QFileInfo(socketFolder).path(), folders.temp());
                QVERIFY(QFileInfo(socketFolder).fileName().startsWith(program + QLatin1Char('-')));
                QCOMPARE(QFileInfo(socket).fileName(), program + QStringLiteral(".socket"));
            }
        }
    }

    void runningProgram_answersOnlyItsRequest()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        Program first(kBrindlex, folders.environment());
        QVERIFY(holdsFolder(first, folders));
        QVERIFY(listensAtRuntimeSocket(folders));
        const QString path = folders.socketPath();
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

    // A start that has given up (here: sent the request and closed its end
    // while the program was stopped) brings nothing forward later.
    void requestOfAStartThatGaveUp_bringsNothingForward()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        Program first(kBrindlex, folders.environment());
        QVERIFY(holdsFolder(first, folders));
        QVERIFY(listensAtRuntimeSocket(folders));
        const pid_t pid = pid_t(first.process().processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QVERIFY(testsupport::waitUntil([pid] { return isStopped(pid); }, kBoundMs));
        for (int i = 0; i < 3; ++i) {
            const int fd = idleConnection(folders.socketPath());
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, platform::kForwardRequest, std::strlen(platform::kForwardRequest)),
                     ssize_t(std::strlen(platform::kForwardRequest)));
            ::close(fd);
        }
        QCOMPARE(::kill(pid, SIGCONT), 0);

        for (int start = 1; start <= 2; ++start) {
            Program later(kBrindlex, folders.environment());
            QVERIFY(later.endsWithSuccess());
            QVERIFY(first.saysBroughtForward(start));
            QVERIFY2(first.terminal().count(kForwarded) == start, first.terminal().constData());
        }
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
        QVERIFY(holdsFolder(next, folders));
        QVERIFY(testsupport::waitUntil([&] { return pidInLock(folders) == next.process().processId(); }, kBoundMs));
        Program later(program, env);
        QVERIFY(later.endsWithSuccess());
        QVERIFY(next.saysBroughtForward());
        QVERIFY(next.isRunning());
    }

    // A power cut can leave the lock file empty (its content never reached
    // the disk): no process holds it, and the next start takes it over.
    void emptyLockFromAPowerCut_nextStartRuns()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(testsupport::writeFile(folders.lockFile(), QByteArray()));
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program next(kBrindlex, folders.environment());
        QVERIFY(hasCleaned(next, folders));
        QCOMPARE(pidInLock(folders), next.process().processId());
    }

    // Whatever lies at the lock's place with no live program of the user
    // holding it is taken over, and never blocks a start: the start runs
    // (it cleans its games folder) and holds a lock that the next start
    // respects. Nothing is written through a link. The rows that the user
    // cannot read run as a normal user (root reads every file).
    void lockPlace_takenOverWhenNoLiveProgramHoldsIt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("asUser");
        QTest::addColumn<bool>("withRuntime");
        QTest::newRow("file naming a dead process, mode 0000") << "dead-0000" << true << true;
        QTest::newRow("root's 0600 file naming a dead process") << "root-0600" << true << true;
        QTest::newRow("root's 0600 file naming a dead process, no runtime folder") << "root-0600" << true << false;
        QTest::newRow("empty folder") << "folder" << false << true;
        QTest::newRow("link to a file") << "link" << false << true;
        QTest::newRow("link to nothing") << "dangling" << false << true;
        QTest::newRow("second name of a file of the user's") << "hardlink" << false << true;
        QTest::newRow("FIFO") << "fifo" << false << true;
        QTest::newRow("FIFO, as a normal user") << "fifo" << true << true;
        QTest::newRow("file naming a live game that holds no lock") << "live-pid" << false << true;
        QTest::newRow("file naming the pid the start gets in its PID namespace") << "namespace" << false << true;
    }

    void lockPlace_takenOverWhenNoLiveProgramHoldsIt()
    {
        QFETCH(QString, entry);
        QFETCH(bool, asUser);
        QFETCH(bool, withRuntime);
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        const QString lock = folders.lockFile();
        const QString target = folders.root() + QStringLiteral("/target");
        const QByteArray deadLock = lockOf(999999);
        std::unique_ptr<UserFolders> elsewhere;
        std::unique_ptr<Program> liveGame;
        QStringList through;

        std::optional<passwd> user;
        if (asUser) {
            BDX_REQUIRE_TOOL(kAsUser);
            user = normalUser();
            if (!user)
                QSKIP("needs root and ../shared/tools/as-user: as root every lock file can be read, so the row cannot fail");
            QVERIFY(folders.giveToUser(*user));
        }
        if (entry == QLatin1String("namespace")) {
            if (QProcess::execute(QStringLiteral("unshare"), { "-p", "-f", "--mount-proc", "true" }) != 0)
                QSKIP("unshare of a PID namespace is refused here; the row with a live game's pid stands for it");
            through = QStringList { "unshare", "-p", "-f", "--mount-proc", "--kill-child=SIGKILL" };
        }

        if (entry == QLatin1String("dead-0000")) {
            QVERIFY(testsupport::writeFile(lock, deadLock));
            QVERIFY(::lchown(QFile::encodeName(lock).constData(), user->pw_uid, user->pw_gid) == 0);
            QVERIFY(QFile::setPermissions(lock, {}));
        } else if (entry == QLatin1String("root-0600")) {
            QVERIFY(testsupport::writeFile(lock, deadLock));
            QVERIFY(QFile::setPermissions(lock, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(ownerOf(lock), uid_t(0));
        } else if (entry == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lock));
        } else if (entry == QLatin1String("link")) {
            QVERIFY(testsupport::writeFile(target, "a file of the user's, not a lock\n"));
            QVERIFY(QFile::link(target, lock));
        } else if (entry == QLatin1String("hardlink")) {
            QVERIFY(testsupport::writeFile(target, "MY IMPORTANT NOTES\n"));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(lock).constData()), 0);
        } else if (entry == QLatin1String("dangling")) {
            QVERIFY(QFile::link(target, lock));
        } else if (entry == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
            if (user)
                QCOMPARE(::lchown(QFile::encodeName(lock).constData(), user->pw_uid, user->pw_gid), 0);
        } else if (entry == QLatin1String("live-pid")) {
            elsewhere = std::make_unique<UserFolders>(kBrindlex);
            QVERIFY(elsewhere->isReady());
            liveGame = std::make_unique<Program>(kBrindlex, elsewhere->environment());
            QVERIFY(holdsFolder(*liveGame, *elsewhere));
            QVERIFY(testsupport::writeFile(lock, lockOf(liveGame->process().processId())));
        } else if (entry == QLatin1String("namespace")) {
            // A game killed in a PID namespace of its own: pid 1 there, as
            // the next start in a new namespace is.
            Program killed(kBrindlex, folders.environment(), through);
            QVERIFY2(hasCleaned(killed, folders), killed.terminal().constData());
            QVERIFY(testsupport::waitUntil([&] { return testsupport::isLockedByAProcess(lock); }, kBoundMs));
            QCOMPARE(pidInLock(folders), qint64(1));
            killed.killHard();
            QVERIFY(testsupport::waitUntil([&] { return !testsupport::isLockedByAProcess(lock); }, kBoundMs));
            QVERIFY(QDir().mkpath(folders.leftover()));
        }
        const QByteArray targetBefore = testsupport::fileBytes(target);
        const mode_t targetModeBefore = modeOf(target);

        QProcessEnvironment env = folders.environment(withRuntime ? Runtime::Own : Runtime::None);
        if (user)
            through = asUserWith(env, withRuntime);
        Program start(kBrindlex, env, through);
        QVERIFY2(hasCleaned(start, folders), start.terminal().constData());
        QVERIFY(!start.terminal().contains("already running"));
        QVERIFY(S_ISREG(modeOf(lock)));
        QCOMPARE(modeOf(lock) & 0777, mode_t(0600));
        QVERIFY(testsupport::waitUntil([&] { return testsupport::isLockedByAProcess(lock); }, kBoundMs));
        if (user)
            QCOMPARE(ownerOf(lock), user->pw_uid);
        QCOMPARE(testsupport::fileBytes(target), targetBefore);
        QCOMPARE(modeOf(target), targetModeBefore);
        QCOMPARE(QFileInfo::exists(target), entry == QLatin1String("link") || entry == QLatin1String("hardlink"));

        Program later(kBrindlex, env, through);
        QVERIFY(later.endsWithSuccess());
        QVERIFY(start.saysBroughtForward());
        QVERIFY(start.isRunning());
        if (liveGame)
            QVERIFY(!liveGame->terminal().contains(kForwarded));
    }

    // A folder that is not empty at the lock's place is never removed: the
    // program runs without the check and says so in one line.
    void lockPlace_folderThatIsNotEmpty_programRunsUnguarded()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.lockFile() + QStringLiteral("/kept")));
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program start(kBrindlex, folders.environment());
        QVERIFY2(hasCleaned(start, folders), start.terminal().constData());
        QVERIFY(QFileInfo(folders.lockFile() + QStringLiteral("/kept")).isDir());
        QByteArray said = start.terminal();
        QCOMPARE(said.count("running without the check"), 1);
        QVERIFY(!said.contains("already running"));
    }

    // A live lock that its owner made read-only is still the running
    // program's: a second start reaches it, also while another process holds
    // the preferences folder itself (flock -x, as any user who can read the
    // folder may), never running beside it. As a normal user (root opens a
    // 0400 file for writing).
    void liveLockMadeReadOnly_secondStartReachesTheProgram_data()
    {
        QTest::addColumn<bool>("folderHeld");
        QTest::newRow("the preferences folder free") << false;
        QTest::newRow("the preferences folder held by another process") << true;
    }

    void liveLockMadeReadOnly_secondStartReachesTheProgram()
    {
        QFETCH(bool, folderHeld);
        BDX_REQUIRE_TOOL(kAsUser);
        const std::optional<passwd> user = normalUser();
        if (!user)
            QSKIP("needs root and ../shared/tools/as-user: root opens a 0400 lock for writing, so the row cannot fail");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(folders.giveToUser(*user));
        const QStringList through = asUserWith(folders.environment());
        Program first(kBrindlex, folders.environment(), through);
        QVERIFY(holdsFolder(first, folders));
        const ino_t lock = inodeOf(folders.lockFile());
        QVERIFY(QFile::setPermissions(folders.lockFile(), QFile::ReadOwner));
        std::optional<Helper> folderHolder;
        if (folderHeld)
            QVERIFY(folderHolder.emplace(QStringList { QStringLiteral("--hold-lock"), folders.prefsFolder() }).says("held"));

        Program second(kBrindlex, folders.environment(), through);
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        QVERIFY(!second.terminal().contains("running without the check"));
        QCOMPARE(inodeOf(folders.lockFile()), lock);
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
    }

    // A live lock of another uid on the folder (a run of root's on the
    // user's folder, as sudo -E gives) is never removed: the start ends with
    // its line, and the running program keeps its lock, also while another
    // process holds the preferences folder itself. The normal user's start
    // meets root's lock through /proc/locks, as it cannot open it.
    void liveLockOfAnotherUser_isNeverRemoved_data()
    {
        QTest::addColumn<bool>("holderIsUser");
        QTest::addColumn<bool>("folderHeld");
        QTest::newRow("root's start, the user's program running") << true << false;
        QTest::newRow("the user's start, root's program running") << false << false;
        QTest::newRow("the user's start, root's program running, the preferences folder held by another process")
            << false << true;
    }

    void liveLockOfAnotherUser_isNeverRemoved()
    {
        QFETCH(bool, holderIsUser);
        QFETCH(bool, folderHeld);
        BDX_REQUIRE_TOOL(kAsUser);
        const std::optional<passwd> user = normalUser();
        if (!user)
            QSKIP("needs root and ../shared/tools/as-user for a lock of another uid");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(folders.giveToUser(*user));
        const QProcessEnvironment env = folders.environment();
        const QStringList asUser = asUserWith(env);
        Program holder(kBrindlex, env, holderIsUser ? asUser : QStringList());
        QVERIFY2(holdsFolder(holder, folders), holder.terminal().constData());
        const ino_t lock = inodeOf(folders.lockFile());
        QCOMPARE(ownerOf(folders.lockFile()), holderIsUser ? user->pw_uid : uid_t(0));
        std::optional<Helper> folderHolder;
        if (folderHeld)
            QVERIFY(folderHolder.emplace(QStringList { QStringLiteral("--hold-lock"), folders.prefsFolder() }).says("held"));

        Program start(kBrindlex, env, holderIsUser ? QStringList() : asUser);
        QVERIFY(start.endsWith(1));
        QCOMPARE(start.terminal().count("is already running as another user"), 1);
        QCOMPARE(inodeOf(folders.lockFile()), lock);
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
        QVERIFY(holder.isRunning());
        if (holderIsUser) {
            Program later(kBrindlex, env, asUser);
            QVERIFY(later.endsWithSuccess());
            QVERIFY2(holder.saysBroughtForward(), holder.terminal().constData());
        }
    }

    // Between the look at a leftover of another owner and its take-over, a
    // live process locks that very file (as a start of its owner that found
    // it free would): the take-over tests the kernel lock again and removes
    // nothing.
    void takeOver_fileLockedMeanwhileIsKept()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another uid");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(testsupport::writeFile(folders.lockFile(), lockOf(999999)));
        QCOMPARE(::lchown(QFile::encodeName(folders.lockFile()).constData(), 4242, 4242), 0);
        const ino_t lock = inodeOf(folders.lockFile());
        const ScopedChannelEnvironment channelEnvironment(folders);
        std::unique_ptr<Helper> holder;
        platform::SingleInstance::Seams seams;
        seams.takingOver = [&] {
            if (!holder) {
                holder = std::make_unique<Helper>(QStringList { QStringLiteral("--hold-lock"), folders.lockFile() });
                QVERIFY(holder->says("held"));
            }
        };
        platform::SingleInstance guard(kBrindlex, seams);
        QCOMPARE(guard.start(folders.prefsFolder()), platform::SingleInstance::Start::OtherUser);
        QVERIFY(holder);
        QCOMPARE(inodeOf(folders.lockFile()), lock);
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
    }

    // The take-over keeps the file that it found free locked until the
    // file's name is gone: just before the removal, no other process can
    // lock it (a start of its owner that did would run on a lock about to go).
    void takeOver_keepsTheFileLockedUntilItIsRemoved()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another uid");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(testsupport::writeFile(folders.lockFile(), lockOf(999999)));
        QCOMPARE(::lchown(QFile::encodeName(folders.lockFile()).constData(), 4242, 4242), 0);
        const ScopedChannelEnvironment channelEnvironment(folders);
        QList<bool> lockedAtRemoval;
        platform::SingleInstance::Seams seams;
        seams.removing = [&] {
            if (ownerOf(folders.lockFile()) == 4242)
                lockedAtRemoval << testsupport::isLockedByAProcess(folders.lockFile());
        };
        platform::SingleInstance guard(kBrindlex, seams);
        QCOMPARE(guard.start(folders.prefsFolder()), platform::SingleInstance::Start::Run);
        QCOMPARE(lockedAtRemoval, QList<bool>({ true }));
        QCOMPARE(ownerOf(folders.lockFile()), ::geteuid());
    }

    // The user's start in a PID namespace of its own, facing root's live
    // lock, which the user cannot open: /proc/locks there lists no lock of a
    // process outside the namespace, so nothing proves the lock free and
    // nothing is removed. The start runs without the check, and says so.
    void liveLockOfAnotherUser_startInAnotherPidNamespace_removesNothing()
    {
        BDX_REQUIRE_TOOL(kAsUser);
        const std::optional<passwd> user = normalUser();
        if (!user)
            QSKIP("needs root and ../shared/tools/as-user for a lock of another uid");
        if (QProcess::execute(QStringLiteral("unshare"), { "-p", "-f", "--mount-proc", "true" }) != 0)
            QSKIP("unshare of a PID namespace is refused here; the rows of the first PID namespace stand for it");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(folders.giveToUser(*user));
        const QProcessEnvironment env = folders.environment();
        Program holder(kBrindlex, env);
        QVERIFY2(holdsFolder(holder, folders), holder.terminal().constData());
        const ino_t lock = inodeOf(folders.lockFile());
        QCOMPARE(ownerOf(folders.lockFile()), uid_t(0));

        const QStringList through = QStringList { "unshare", "-p", "-f", "--mount-proc", "--kill-child=SIGKILL" }
            + asUserWith(env);
        Program start(kBrindlex, env, through);
        // Ended below as-user, which then removes the home it made.
        const auto endBelowAsUser = qScopeGuard([&start] {
            const QString binary = QFileInfo(testsupport::binDir() + QLatin1Char('/') + kBrindlex).canonicalFilePath();
            for (const pid_t pid : descendantsOf(pid_t(start.process().processId()))) {
                if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == binary)
                    ::kill(pid, SIGKILL);
            }
            start.process().waitForFinished(kBoundMs);
        });
        QVERIFY(testsupport::waitUntil(
            [&] {
                return start.terminal().contains("running without the check") || !start.isRunning()
                    || ownerOf(folders.lockFile()) != 0;
            },
            kBoundMs));
        QCOMPARE(start.terminal().count("is left in place, as it may be held by a running program"), 1);
        QCOMPARE(inodeOf(folders.lockFile()), lock);
        QCOMPARE(ownerOf(folders.lockFile()), uid_t(0));
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
        QVERIFY(holder.isRunning());
    }

    // Another process holds the preferences folder itself (flock needs only
    // read access, so another user can): the program starts all the same,
    // and a later start reaches it. With a leftover at the lock's place, the
    // take-over cannot lock the folder: it removes nothing and says so.
    void prefsFolderHeldByAnotherProcess_programStarts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("leftover");
        QTest::newRow("game") << kBrindlex << false;
        QTest::newRow("editor") << kBdxCreator << false;
        QTest::newRow("game, a link to nothing at the lock's place") << kBrindlex << true;
    }

    void prefsFolderHeldByAnotherProcess_programStarts()
    {
        QFETCH(QString, program);
        QFETCH(bool, leftover);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        if (leftover)
            QVERIFY(QFile::link(folders.root() + QStringLiteral("/nothing"), folders.lockFile()));
        const Helper holder({ QStringLiteral("--hold-lock"), folders.prefsFolder() });
        QVERIFY(const_cast<Helper&>(holder).says("held"));

        Program start(program, folders.environment());
        QVERIFY2(hasCleaned(start, folders), start.terminal().constData());
        if (leftover) {
            QVERIFY(QFileInfo(folders.lockFile()).isSymLink());
            QCOMPARE(start.terminal().count("stays locked by another process, and nothing was removed"), 1);
            return;
        }
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
        Program later(program, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY2(start.saysBroughtForward(), start.terminal().constData());
    }

    // Every start of the user on the same preferences folder reaches the
    // running program, whatever its runtime folder: the running one names
    // its channel beside its lock. A runtime folder that another uid owns
    // is not used.
    void startInAnotherEnvironment_reachesTheRunningProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("firstRuntime");
        QTest::addColumn<int>("secondRuntime");
        for (const QString& program : { kBrindlex, kBdxCreator }) {
            const QByteArray tag = program == kBrindlex ? "game" : "editor";
            QTest::newRow(tag + ", second start without XDG_RUNTIME_DIR") << program << int(Runtime::Own) << int(Runtime::None);
            QTest::newRow(tag + ", second start with another own runtime folder")
                << program << int(Runtime::Own) << int(Runtime::OtherOwn);
            QTest::newRow(tag + ", second start with XDG_RUNTIME_DIR=/tmp") << program << int(Runtime::Own) << int(Runtime::Tmp);
            QTest::newRow(tag + ", first start without XDG_RUNTIME_DIR") << program << int(Runtime::None) << int(Runtime::Own);
        }
    }

    void startInAnotherEnvironment_reachesTheRunningProgram()
    {
        QFETCH(QString, program);
        QFETCH(int, firstRuntime);
        QFETCH(int, secondRuntime);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program first(program, folders.environment(Runtime(firstRuntime)));
        QVERIFY(hasCleaned(first, folders));
        Program second(program, folders.environment(Runtime(secondRuntime)));
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
    }

    void runtimeFolderOfAnotherUid_isNotUsed()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another uid");
        QCOMPARE(::chown(QFile::encodeName(folders.runtime()).constData(), 4242, 4242), 0);
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program first(kBrindlex, folders.environment());
        QVERIFY(hasCleaned(first, folders));
        QCOMPARE(QDir(folders.runtime()).entryList(QDir::System | QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!folders.namedSocket().startsWith(folders.runtime() + QLatin1Char('/')));
        Program second(kBrindlex, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QVERIFY(first.saysBroughtForward());
    }

    // The preferences folder on a disk that keeps no modes: the channel is
    // made all the same, and a later start reaches it.
    void prefsFolderThatRefusesModes_secondStartIsAnswered_data() { programColumn(); }
    void prefsFolderThatRefusesModes_secondStartIsAnswered()
    {
        QFETCH(QString, program);
        BDX_REQUIRE_TOOL(kRefuseModes);
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        QProcessEnvironment env = folders.environment(Runtime::None);
        // The preloaded library comes before the sanitizers' runtime.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        const QStringList through { kRefuseModes, folders.config() };
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program first(program, env, through);
        QVERIFY2(hasCleaned(first, folders), first.terminal().constData());
        Program second(program, env, through);
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
    }

    // A burst of connections that send nothing, more than the program has
    // descriptors: the channel still answers afterwards.
    void burstOfIdleConnections_laterStartIsStillAnswered()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        constexpr rlim_t kProgramDescriptors = 256;
        Program first(kBrindlex, folders.environment(), {}, [] {
            const rlimit limit { kProgramDescriptors, kProgramDescriptors };
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        QVERIFY(holdsFolder(first, folders));
        QVERIFY(listensAtRuntimeSocket(folders));
        std::vector<int> idle;
        const auto closeAll = qScopeGuard([&idle] {
            for (const int fd : idle)
                ::close(fd);
        });
        for (rlim_t i = 0; i < 2 * kProgramDescriptors; ++i) {
            if (const int fd = idleConnection(folders.socketPath()); fd >= 0)
                idle.push_back(fd);
        }
        Program second(kBrindlex, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
    }

    // Another user's listener where the old channel lay (a preferences
    // folder that a group can write), answering "ok" to everything, and
    // named by the channel file, while the user's program runs: not trusted,
    // and the user's program is the one that answers.
    void listenerOfAnotherUser_isNotTrusted()
    {
        BDX_REQUIRE_TOOL(kAsUser);
        const std::optional<passwd> other = normalUser();
        if (!other)
            QSKIP("needs root and ../shared/tools/as-user for a listener of another uid");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        for (const QString& folder : { folders.root(), folders.config() })
            QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeOther));
        QCOMPARE(::chown(QFile::encodeName(folders.prefsFolder()).constData(), 0, other->pw_gid), 0);
        QCOMPARE(::chmod(QFile::encodeName(folders.prefsFolder()).constData(), 0775), 0);
        Program running(kBrindlex, folders.environment());
        QVERIFY(holdsFolder(running, folders));
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(folders.socketPath())); }, kBoundMs));
        const QString socket = folders.prefsFolder() + QStringLiteral("/Brindlex.socket");
        QProcess listener;
        listener.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        listener.start(kAsUser, { QCoreApplication::applicationFilePath(), QStringLiteral("--answer-every-connection"),
                                  socket });
        const auto stopListener = qScopeGuard([&listener] { endTree(listener); });
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(socket)); }, kBoundMs));
        QCOMPARE(ownerOf(socket), other->pw_uid);
        // It names itself as the channel too, as another user can there.
        QVERIFY(testsupport::writeFile(folders.channelFile(), QFile::encodeName(socket) + '\n'));
        QCOMPARE(::lchown(QFile::encodeName(folders.channelFile()).constData(), 0, other->pw_gid), 0);

        Program start(kBrindlex, folders.environment());
        QVERIFY(start.endsWithSuccess());
        QVERIFY2(running.saysBroughtForward(), running.terminal().constData());
    }

    // The running program ends (its lock goes) between a start's opening of
    // the lock and its flock: the start locks the file at the path, not the
    // removed one, and a later start reaches it.
    void lockRemovedBetweenOpenAndFlock_startLocksTheFileAtThePath()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const ScopedChannelEnvironment channelEnvironment(folders);
        int held = ::open(QFile::encodeName(folders.lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        platform::SingleInstance::Seams seams;
        seams.lockOpened = [&] {
            if (held < 0)
                return;
            // As the program's end does: the lock removed while held, then let go.
            QFile::remove(folders.lockFile());
            ::close(held);
            held = -1;
        };
        platform::SingleInstance guard(kBrindlex, seams);
        QCOMPARE(guard.start(folders.prefsFolder()), platform::SingleInstance::Start::Run);
        QCOMPARE(held, -1);
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
        Program later(kBrindlex, folders.environment());
        QVERIFY(later.endsWithSuccess());
    }

    // The folder is held by a program that accepts the request but never
    // answers: the start ends after its bound, having started nothing.
    void runningProgramThatDoesNotAnswer_startEndsAfterTheBound()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        const int held = ::open(QFile::encodeName(folders.lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        QLocalServer silent;
        QVERIFY(silent.listen(folders.socketPath()));
        const QStringList prefsBefore = stateOf(folders.prefsFolder(), kBrindlex);

        QElapsedTimer clock;
        clock.start();
        Program start(kBrindlex, folders.environment());
        QVERIFY(start.endsWith(1));
        QVERIFY(clock.elapsed() >= platform::timings::kForwardAnswerMs);
        QVERIFY(start.terminal().contains("already running but did not answer"));
        QVERIFY(QFileInfo(folders.leftover()).isDir());
        QCOMPARE(stateOf(folders.prefsFolder(), kBrindlex), prefsBefore);
    }

    // The running program keeps its channel: its socket removed while it
    // runs (by a cleaner of the temporary folder, with the folder made for
    // it), it listens again, and a later start reaches it.
    void socketRemovedWhileRunning_laterStartReachesTheProgram_data()
    {
        QTest::addColumn<bool>("withRuntime");
        QTest::newRow("socket in the runtime folder") << true;
        QTest::newRow("folder made for the socket in the temporary folder") << false;
    }

    void socketRemovedWhileRunning_laterStartReachesTheProgram()
    {
        QFETCH(bool, withRuntime);
        if (!withRuntime && !privateRunUserFolder().isEmpty())
            QSKIP("/run/user/<uid> takes the channel here");
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const QProcessEnvironment env = folders.environment(withRuntime ? Runtime::Own : Runtime::None);
        Program first(kBrindlex, env);
        QVERIFY(holdsFolder(first, folders));
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(folders.namedSocket())); }, kBoundMs));
        const QString socket = folders.namedSocket();
        if (withRuntime) {
            QCOMPARE(socket, folders.socketPath());
            QVERIFY(QFile::remove(socket));
        } else {
            QCOMPARE(QFileInfo(QFileInfo(socket).path()).path(), folders.temp());
            QVERIFY(QDir(QFileInfo(socket).path()).removeRecursively());
        }
        // Made again (the file system may give it the same number).
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(folders.namedSocket())); }, kBoundMs));

        Program later(kBrindlex, env);
        QVERIFY(later.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
    }

    // A copy of the preferences folder (cp -a, the channel file with it),
    // started in a second home: it leaves the first program's live socket
    // alone, and a start on the original still reaches the first program.
    void startOnACopyOfThePrefsFolder_leavesTheFirstProgramReachable()
    {
        UserFolders folders(kBrindlex);
        UserFolders copy(kBrindlex);
        QVERIFY(folders.isReady() && copy.isReady());
        Program first(kBrindlex, folders.environment());
        QVERIFY(holdsFolder(first, folders));
        QVERIFY(testsupport::waitUntil([&] { return QFileInfo::exists(folders.channelFile()); }, kBoundMs));
        QVERIFY(QDir(copy.prefsFolder()).removeRecursively());
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), folders.prefsFolder(), copy.config() }), 0);
        QCOMPARE(copy.namedSocket(), folders.socketPath());

        Program onCopy(kBrindlex, copy.environment());
        QVERIFY(holdsFolder(onCopy, copy));
        QVERIFY(testsupport::waitUntil([&] { return copy.namedSocket() == copy.socketPath(); }, kBoundMs));
        QVERIFY(S_ISSOCK(modeOf(folders.socketPath())));
        Program later(kBrindlex, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        QVERIFY(!onCopy.terminal().contains(kForwarded));
    }

    // Something that is not a socket at the channel's place in the runtime
    // folder: left alone, and the channel goes to the next place.
    void junkAtTheRuntimeSocketPlace_channelGoesElsewhere_data()
    {
        QTest::addColumn<QString>("junk");
        QTest::newRow("link to nothing") << "dangling";
        QTest::newRow("folder that is not empty") << "folder";
    }

    void junkAtTheRuntimeSocketPlace_channelGoesElsewhere()
    {
        QFETCH(QString, junk);
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        if (junk == QLatin1String("dangling"))
            QVERIFY(QFile::link(folders.root() + QStringLiteral("/nothing"), folders.socketPath()));
        else
            QVERIFY(QDir().mkpath(folders.socketPath() + QStringLiteral("/kept")));
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program first(kBrindlex, folders.environment());
        QVERIFY(hasCleaned(first, folders));
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(folders.namedSocket())); }, kBoundMs));
        Program later(kBrindlex, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        if (junk == QLatin1String("dangling"))
            QVERIFY(QFileInfo(folders.socketPath()).isSymLink());
        else
            QVERIFY(QFileInfo(folders.socketPath() + QStringLiteral("/kept")).isDir());
    }

    // A folder that is not empty at the channel file's place: the program
    // stays on its runtime name and says so in one line.
    void channelFileThatCannotBeWritten_oneLine()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.channelFile() + QStringLiteral("/kept")));
        QVERIFY(QDir().mkpath(folders.leftover()));
        Program first(kBrindlex, folders.environment());
        QVERIFY(hasCleaned(first, folders));
        QCOMPARE(first.terminal().count("Brindlex.channel cannot be written"), 1);
        QVERIFY(QFileInfo(folders.channelFile() + QStringLiteral("/kept")).isDir());
        Program later(kBrindlex, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
    }

    // No runtime folder, and a temporary folder that cannot be used: one
    // that does not exist, or one so deep that no socket path fits in it.
    // The program makes its channel's folder in /tmp, and a later start
    // reaches it.
    void unusableTemporaryFolder_channelGoesToTmp_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("temp");
        for (const QString& program : { kBrindlex, kBdxCreator }) {
            const QByteArray tag = program == kBrindlex ? "game" : "editor";
            QTest::newRow(tag + ", TMPDIR that does not exist") << program << "missing";
            QTest::newRow(tag + ", TMPDIR too deep for a socket") << program << "deep";
        }
    }

    void unusableTemporaryFolder_channelGoesToTmp()
    {
        QFETCH(QString, program);
        QFETCH(QString, temp);
        if (!privateRunUserFolder().isEmpty())
            QSKIP("/run/user/<uid> takes the channel here");
        UserFolders folders(program);
        QVERIFY(folders.isReady());
        const QString deep = temp == QLatin1String("missing")
            ? folders.temp() + QStringLiteral("/nonexistent/tmp")
            : folders.temp() + QLatin1Char('/') + QString(60, QLatin1Char('d')) + QLatin1Char('/') + QString(60, QLatin1Char('e'));
        if (temp == QLatin1String("deep"))
            QVERIFY(QDir().mkpath(deep));
        QProcessEnvironment env = folders.environment(Runtime::None);
        env.insert(QStringLiteral("TMPDIR"), deep);
        QVERIFY(QDir().mkpath(folders.leftover()));

        Program first(program, env);
        QVERIFY(hasCleaned(first, folders));
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
        QVERIFY(testsupport::waitUntil([&] { return S_ISSOCK(modeOf(folders.namedSocket())); }, kBoundMs));
        const QString socket = folders.namedSocket();
        const auto removeLeft = qScopeGuard([&] {
            first.killHard();
            removeChannelFolderInTmp(socket);
        });
        QCOMPARE(QFileInfo(QFileInfo(socket).path()).path(), QStringLiteral("/tmp"));
        Program second(program, env);
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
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

    // The check's channel in this process, asked by a real second start:
    // the main window comes back from the dock, and an open modal box, not
    // the main window, is raised and activated.
    void request_bringsTheWindowForward_data()
    {
        QTest::addColumn<bool>("withBox");
        QTest::newRow("minimized main window") << false;
        QTest::newRow("minimized main window with an open modal box") << true;
    }

    void request_bringsTheWindowForward()
    {
        QFETCH(bool, withBox);
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const ScopedChannelEnvironment channelEnvironment(folders);
        platform::SingleInstance guard(kBrindlex);
        QCOMPARE(guard.start(folders.prefsFolder()), platform::SingleInstance::Start::Run);

        QMainWindow main;
        main.resize(400, 300);
        main.showMinimized();
        std::unique_ptr<QDialog> box;
        if (withBox) {
            box = std::make_unique<QDialog>(&main);
            box->setModal(true);
            box->show();
            QTRY_COMPARE(QApplication::activeModalWidget(), box.get());
        }
        QVERIFY(main.isMinimized());
        QWidget* const expected = withBox ? static_cast<QWidget*>(box.get()) : &main;
        QWidget* const other = withBox ? &main : nullptr;
        const EventCounter expectedRaised(expected, QEvent::ZOrderChange);
        const EventCounter otherRaised(other, QEvent::ZOrderChange);

        Program second(kBrindlex, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QTRY_VERIFY_WITH_TIMEOUT(!main.isMinimized(), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(expected->isActiveWindow(), kBoundMs);
        QCOMPARE(QApplication::activeWindow(), expected);
        QVERIFY(expectedRaised.count >= 1);
        QCOMPARE(otherRaised.count, 0);
    }

    // A start made while the game closes, through its real close path in
    // this process ("Quitter", or its window's close): it is told that the
    // game is closing, waits, and runs once the game has ended. Exactly one
    // game runs afterwards.
    void startWhileTheGameCloses_runsOnceItHasEnded_data()
    {
        QTest::addColumn<bool>("byQuitter");
        QTest::newRow("Quitter") << true;
        QTest::newRow("window's close") << false;
    }

    void startWhileTheGameCloses_runsOnceItHasEnded()
    {
        QFETCH(bool, byQuitter);
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        QVERIFY(QDir().mkpath(folders.leftover()));
        const ScopedChannelEnvironment channelEnvironment(folders);
        auto guard = std::make_unique<platform::SingleInstance>(kBrindlex);
        QCOMPARE(guard->start(folders.prefsFolder()), platform::SingleInstance::Start::Run);
        gameStartedUp(folders.prefsFolder());
        auto game = std::make_unique<brindlex::WinMain>();
        QList<int> exits;
        brindlex::WinMain::Hooks hooks;
        hooks.quitter = [&exits](int code) { exits << code; };
        game->setHooks(hooks);

        if (byQuitter)
            brindlex::findMenuItem(brindlex::app()->MenuBar(), QStringLiteral("FichierQuitter"))->trigger();
        else
            game->close();
        QVERIFY(brindlex::app()->DrapOkQuit);
        // The quit timer's shot is fired by hand below, once the start waits.
        QVERIFY(game->TimerQuit()->isActive());
        game->TimerQuit()->stop();

        Program waiting(kBrindlex, folders.environment(Runtime::None));
        QVERIFY2(testsupport::waitUntil([&] { return waiting.terminal().contains(kClosingHeard) || !waiting.isRunning(); },
                                        kBoundMs),
                 waiting.terminal().constData());
        QVERIFY2(waiting.isRunning(), waiting.terminal().constData());
        QVERIFY(QFileInfo(folders.leftover()).isDir());

        // The rest of the close: the quit timer ends the program, and its
        // lock goes last.
        game->TimerQuit_Action();
        QCOMPARE(exits, QList<int>({ 0 }));
        game.reset();
        guard.reset();

        // The waiting start runs on the preferences that the game wrote.
        QVERIFY2(holdsFolder(waiting, folders), waiting.terminal().constData());
        QVERIFY(testsupport::waitUntil([&] { return pidInLock(folders) == waiting.process().processId(); }, kBoundMs));
        Program later(kBrindlex, folders.environment());
        QVERIFY(later.endsWithSuccess());
        QVERIFY(waiting.saysBroughtForward());
        QVERIFY(waiting.isRunning());
    }

    // Two starts during one slow close, both told that the program is
    // closing: once it has ended, one runs, and the other, asking again,
    // is brought forward by it.
    void twoStartsDuringASlowClose_oneRunsAndBringsTheOtherForward()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const ScopedChannelEnvironment channelEnvironment(folders);
        auto closing = std::make_unique<platform::SingleInstance>(kBrindlex);
        QCOMPARE(closing->start(folders.prefsFolder()), platform::SingleInstance::Start::Run);
        platform::SingleInstance::announceClosing();

        Program one(kBrindlex, folders.environment());
        Program other(kBrindlex, folders.environment());
        for (Program* start : { &one, &other })
            QVERIFY2(testsupport::waitUntil([&] { return start->terminal().contains(kClosingHeard) || !start->isRunning(); },
                                            kBoundMs),
                     start->terminal().constData());
        // The close goes on past a few of their questions.
        QTest::qWait(2 * platform::timings::kClosingAskMs);
        QVERIFY(one.isRunning() && other.isRunning());
        closing.reset();

        QVERIFY(testsupport::waitUntil([&] { return !one.isRunning() || !other.isRunning(); }, kBoundMs));
        Program& ended = one.isRunning() ? other : one;
        Program& running = one.isRunning() ? one : other;
        QVERIFY(ended.endsWithSuccess());
        QVERIFY2(running.saysBroughtForward(), running.terminal().constData());
        QVERIFY(holdsFolder(running, folders));
        QVERIFY(!ended.terminal().contains("did not answer"));
    }

    // A close that lasts longer than the closing bound (shortened here)
    // while the program still says that it is closing: the start waits,
    // and runs once the close has ended. A program that says it is closing
    // and then stops answering while it holds the folder: the start says
    // so, and runs nothing.
    void closeLongerThanTheClosingBound_startRunsOnceItHasEnded()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const ScopedChannelEnvironment channelEnvironment(folders);
        auto closing = std::make_unique<platform::SingleInstance>(kBrindlex);
        QCOMPARE(closing->start(folders.prefsFolder()), platform::SingleInstance::Start::Run);
        platform::SingleInstance::announceClosing();
        constexpr int kBoundOfTheStart = 1000;

        Helper start({ QStringLiteral("--start-with-closing-bounds"), kBrindlex, folders.prefsFolder(),
                       QString::number(kBoundOfTheStart), QStringLiteral("100") },
                     folders.environment());
        QVERIFY2(start.says(kClosingHeard), start.terminal().constData());
        QTest::qWait(3 * kBoundOfTheStart);
        QVERIFY2(start.process().state() == QProcess::Running, start.terminal().constData());
        closing.reset();
        QVERIFY2(start.says("running"), start.terminal().constData());
        QVERIFY(testsupport::isLockedByAProcess(folders.lockFile()));
    }

    void closingProgramThatStopsAnswering_startSaysSo()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        const int held = ::open(QFile::encodeName(folders.lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(held >= 0);
        const auto closeHeld = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        // Says "closing" once, then listens no more.
        QLocalServer closingOnce;
        QVERIFY(closingOnce.listen(folders.socketPath()));
        QVERIFY(testsupport::writeFile(folders.channelFile(), QFile::encodeName(folders.socketPath()) + '\n'));
        QObject::connect(&closingOnce, &QLocalServer::newConnection, &closingOnce, [&closingOnce] {
            QLocalSocket* socket = closingOnce.nextPendingConnection();
            if (socket->bytesAvailable() == 0)
                socket->waitForReadyRead(kBoundMs);
            socket->write(platform::kClosingAnswer);
            socket->waitForBytesWritten(kBoundMs);
            socket->disconnectFromServer();
            closingOnce.close();
        });

        Helper start({ QStringLiteral("--start-with-closing-bounds"), kBrindlex, folders.prefsFolder(),
                       QStringLiteral("1000"), QStringLiteral("100") },
                     folders.environment());
        QVERIFY(testsupport::waitUntil([&] { return start.process().state() == QProcess::NotRunning; }, kBoundMs));
        QCOMPARE(start.process().exitCode(), 1);
        QVERIFY2(start.terminal().contains(kClosingHeard), start.terminal().constData());
        QCOMPARE(start.terminal().count("is closing but no longer answers; nothing was started"), 1);
        QVERIFY(!start.terminal().contains("did not answer"));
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

    // Nor does a second start decode the shipped pictures before the check
    // (it would wait for them before it ends): a copy of the game beside a
    // copy of its "Brindlex Resources", started on the running game's
    // folder, opens none of them.
    void secondStart_decodesNoShippedPictureBeforeTheCheck()
    {
        UserFolders folders(kBrindlex);
        QVERIFY(folders.isReady());
        Program first(kBrindlex, folders.environment());
        QVERIFY2(holdsFolder(first, folders), first.terminal().constData());

        const QString copy = folders.root() + QStringLiteral("/bin");
        const QString resources = copy + QStringLiteral("/Brindlex Resources");
        const QString game = copy + QLatin1Char('/') + kBrindlex;
        QVERIFY(QDir().mkpath(copy));
        std::error_code error;
        std::filesystem::copy(common::fsPath(testsupport::binDir() + QStringLiteral("/Brindlex Resources")),
                              common::fsPath(resources), std::filesystem::copy_options::recursive, error);
        QVERIFY2(!error, error.message().c_str());
        // The program itself by a second name, or copied where the disk
        // refuses one.
        const QString binary = testsupport::binDir() + QLatin1Char('/') + kBrindlex;
        if (::link(QFile::encodeName(binary).constData(), QFile::encodeName(game).constData()) != 0)
            QVERIFY(QFile::copy(binary, game));

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(resources).constData(), IN_OPEN | IN_ACCESS) >= 0);

        Program second(game, folders.environment());
        QVERIFY(second.endsWithSuccess());
        QVERIFY2(first.saysBroughtForward(), first.terminal().constData());
        // Every open of the ended start is queued by now.
        QStringList opened;
        alignas(inotify_event) char events[4096];
        for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0)
                    opened << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        opened.removeDuplicates();
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QStringLiteral(", "))));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--answer-every-connection") == 0)
        return answerEveryConnection(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLock(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "--start-with-closing-bounds") == 0)
        return startWithClosingBounds(argc, argv);
    testsupport::prepareEnvironment();
    brindlex::App app(argc, argv);
    TstSingleInstance test;
    return testsupport::execInParts(&test, argc, argv);
}

#include "tst_singleinstance.moc"
