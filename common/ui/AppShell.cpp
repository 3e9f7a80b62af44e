/*
 * Fills a program's version data while naming the application object, and connects a menu bar's
 * menus to one refresh and one dispatch callback.
 */
#include "ui/AppShell.h"

#include "ui/MenuKit.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QVersionNumber>

namespace common {

VersionData makeVersionData(QCoreApplication& application, const QString& programName,
                            const QString& shortVersion, const QString& longVersion, const QString& description)
{
    // A part that shortVersion lacks reads as 0: "1.4" gives revision 0, while the text itself is
    // kept as given.
    const QVersionNumber number = QVersionNumber::fromString(shortVersion);
    VersionData version;
    version.major = number.majorVersion();
    version.minor = number.minorVersion();
    version.revision = number.microVersion();
    version.shortVersion = shortVersion;
    version.longVersion = longVersion;
    version.description = description;
    application.setApplicationName(programName);
    application.setApplicationVersion(shortVersion);
    return version;
}

void bindMenuCommands(const QMenuBar* bar, QObject* context, const std::function<void()>& refresh,
                      const std::function<void(QAction*)>& dispatch)
{
    forEachMenuItem(bar, [&](QAction* item) {
        QMenu* menu = item->menu();
        if (!menu)
            return;
        QObject::connect(menu, &QMenu::aboutToShow, context, refresh);
        QObject::connect(menu, &QMenu::triggered, context, [menu, dispatch](QAction* chosen) {
            // Qt also emits triggered from the parent menus of a submenu, so without this test an
            // item in a submenu would be dispatched once for each connected menu above it too.
            if (menu->actions().contains(chosen))
                dispatch(chosen);
        });
    });
}

} // namespace common
