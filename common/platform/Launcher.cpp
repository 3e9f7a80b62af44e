/*
 * Checks an address, folder or program before handing it to the desktop or starting it, through
 * one process-wide service that a substitute can replace.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

namespace platform {

namespace {

class QtLauncherService final : public LauncherService
{
public:
    bool openUrl(const QUrl& url) override
    {
        return isOpenableUrl(url) && QDesktopServices::openUrl(url);
    }

    bool openFolder(const QString& path) override
    {
        const QFileInfo info(path);
        return info.isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        const QFileInfo info(program);
        if (!info.isFile() || !info.isExecutable())
            return false;
        // Passes the absolute path of the file just checked: a bare name would be searched for in
        // PATH and could start a different program.
        return QProcess::startDetached(info.absoluteFilePath(), arguments);
    }
};

std::atomic<LauncherService*> g_installed{nullptr};

} // namespace

bool isOpenableUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto URL carries its recipient in the path and has no host, so the host test below would
    // refuse it.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

LauncherService& launcher()
{
    static QtLauncherService qtService;
    LauncherService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setLauncher(LauncherService* service)
{
    g_installed = service;
}

} // namespace platform
