#include "platform/SingleInstance.h"

#include "FolderEntries.h"
#include "platform/Timings.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace platform {

namespace {

const QByteArray kRequest(kForwardRequest);
const QByteArray kAnswer(kForwardAnswer);

// The longest socket path the system takes (the terminating NUL excluded).
constexpr qsizetype kMaxSocketPath = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;

constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// $XDG_RUNTIME_DIR when it is a folder itself, the user's, and closed to
// everyone else, as the base-directory rules promise; else nothing.
QString ownRuntimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute() || !common::isFolderEntry(folder))
        return QString();
    const QFileInfo info(folder);
    constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (info.ownerId() != ::geteuid() || (info.permissions() & kOthers))
        return QString();
    return folder;
}

// The window a later start brings forward: the open modal box, else the main
// window, restored when minimized. Where the window manager refuses to
// activate it, it is marked as needing attention (the mark goes when it is
// activated).
void bringForward()
{
    QMainWindow* principale = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* fenetre = qobject_cast<QMainWindow*>(widget); fenetre && fenetre->isVisible()) {
            principale = fenetre;
            break;
        }
    }
    if (principale && principale->isMinimized())
        principale->setWindowState(principale->windowState() & ~Qt::WindowMinimized);
    QWidget* cible = QApplication::activeModalWidget();
    if (!cible)
        cible = principale;
    if (!cible)
        return;
    if (cible->isMinimized())
        cible->setWindowState(cible->windowState() & ~Qt::WindowMinimized);
    cible->raise();
    cible->activateWindow();
    QApplication::alert(cible);
}

// One connection to the channel: the fixed request, read within the bound,
// brings the window forward and is answered; anything else is dropped.
void serveConnection(QLocalSocket* socket, const QString& programName)
{
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(timings::kForwardAnswerMs, socket, [socket] { socket->abort(); });
    auto recu = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, recu, programName] {
        recu->append(socket->read(kRequest.size() + 1 - recu->size()));
        if (*recu == kRequest) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [programName] {
                bringForward();
                qInfo("%s: brought forward by another start", qPrintable(programName));
            }, Qt::QueuedConnection);
            socket->write(kAnswer);
            socket->disconnectFromServer();
        } else if (!kRequest.startsWith(*recu)) {
            socket->abort();
        }
    });
}

// The channel's thread: listens on the first path that takes a socket and
// answers until the thread is asked to quit. Runs while this process holds
// the lock, so a socket left at these paths by a killed run is ours to
// remove.
void serveChannel(const QStringList& paths, const QString& programName)
{
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    for (const QString& path : paths) {
        QLocalServer::removeServer(path);
        if (server.listen(path))
            break;
    }
    if (!server.isListening())
        return;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, programName] {
        while (QLocalSocket* socket = server.nextPendingConnection())
            serveConnection(socket, programName);
    });
    QEventLoop boucle;
    boucle.exec();
}

// A lock file that names no process although its maker wrote it at once:
// what a power cut leaves of a lock whose content never reached the disk.
// Nothing holds it, and it would keep every start out.
bool holdsNoOwner(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false;
    const QFileInfo info(lock.fileName());
    return info.isFile() && !info.isSymLink()
        && info.lastModified().msecsTo(QDateTime::currentDateTime()) > timings::kForwardAnswerMs;
}

// Asks the program listening at one of paths to come forward: true when it
// answered so before the deadline.
bool askToComeForward(const QStringList& paths, const QDeadlineTimer& deadline)
{
    for (const QString& path : paths) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(int(deadline.remainingTime())))
            continue;
        socket.write(kRequest);
        QByteArray reponse;
        while (reponse.size() < kAnswer.size() && !deadline.hasExpired()) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
            reponse.append(socket.read(kAnswer.size() - reponse.size()));
        }
        if (reponse == kAnswer)
            return true;
    }
    return false;
}

} // namespace

SingleInstance::SingleInstance(QString programName)
    : m_name(std::move(programName))
{
}

SingleInstance::~SingleInstance()
{
    closeChannel();
}

QStringList SingleInstance::channelPaths(const QString& programName, const QString& folder)
{
    QStringList paths;
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(folder).canonicalFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
    if (const QString runtime = ownRuntimeFolder(); !runtime.isEmpty())
        paths << common::EntryFolder(runtime).filePath(programName + QLatin1Char('-') + key + QStringLiteral(".socket"));
    paths << common::EntryFolder(folder).filePath(programName + QStringLiteral(".socket"));
    paths.removeIf([](const QString& path) { return QFile::encodeName(path).size() > kMaxSocketPath; });
    return paths;
}

SingleInstance::Start SingleInstance::start(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return Start::Run;
    const QString folderPath = QFileInfo(folder).absoluteFilePath();
    m_lock = std::make_unique<QLockFile>(common::EntryFolder(folderPath).filePath(m_name + QStringLiteral(".lock")));
    // Held for the program's life: only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    const QStringList paths = channelPaths(m_name, folderPath);
    const QDeadlineTimer deadline(timings::kForwardAnswerMs);
    for (;;) {
        if (askToComeForward(paths, deadline))
            return Start::Forwarded;
        if (m_lock->tryLock(0)) {
            QFile::setPermissions(m_lock->fileName(), kOwnerOnlyFile);
            openChannel(paths);
            return Start::Run;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // A folder that cannot be locked never keeps the program from
            // starting.
            m_lock.reset();
            return Start::Run;
        }
        if (holdsNoOwner(*m_lock) && m_lock->removeStaleLockFile())
            continue;
        if (deadline.hasExpired())
            return Start::NoAnswer;
        QThread::msleep(timings::kForwardStepMs);
    }
}

int SingleInstance::exitStatus(Start result) const
{
    if (result != Start::NoAnswer)
        return 0;
    qWarning("%s is already running but did not answer; nothing was started.", qPrintable(m_name));
    return 1;
}

void SingleInstance::openChannel(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_channel.reset(QThread::create(serveChannel, paths, m_name));
    m_channel->start();
    // A program that is quitting no longer answers: a later start waits for
    // the lock and runs once this one has ended.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { closeChannel(); });
}

void SingleInstance::closeChannel()
{
    if (!m_channel)
        return;
    m_channel->quit();
    m_channel->wait();
    m_channel.reset();
}

} // namespace platform
