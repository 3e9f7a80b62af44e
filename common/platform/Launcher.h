#pragma once

// Opening a web address or a folder with the desktop's programs, and starting
// another program.
//
// Use: platform::launcher().openUrl(url), openFolder(path) and
// startProgram(path, args). Programs are started directly with their
// arguments (no shell reads them), and only http, https and mailto addresses
// are handed to the desktop.
// Tests: install a recording double via platform::setLauncher(&d) (the double
// in tests/support does it for its lifetime); nullptr restores the Qt one.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class LauncherService
{
public:
    virtual ~LauncherService() = default;
    // False when the address is refused or the desktop could not open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // False when path is not an existing folder or could not be opened.
    virtual bool openFolder(const QString& path) = 0;
    // False when program is not an executable file or could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};

LauncherService& launcher();
void setLauncher(LauncherService* service);

// The addresses that openUrl hands on: http, https and mailto.
bool isOpenableUrl(const QUrl& url);

} // namespace platform
