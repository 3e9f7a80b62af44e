#pragma once

// Pieces of the two programs' application objects: their version data, the
// binding of a menu bar's commands, and the windows kept for the program's
// life.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCoreApplication;
class QMenuBar;
class QObject;

namespace common {

// A program's version data.
struct VersionData
{
    int major = 0;
    int minor = 0;
    int revision = 0;
    int stageCode = 3; // final release
    int nonRelease = 0;
    QString shortVersion; // "major.minor.revision"
    QString longVersion; // the copyright line of the about window
    QString description;
};

// The version data of shortVersion, which also becomes application's
// name and version (read by Fncts::TypeCompil).
VersionData makeVersionData(QCoreApplication& application, const QString& programName,
                            const QString& shortVersion, const QString& longVersion, const QString& description);

// For every menu of bar: refresh() before it shows, and dispatch(item) for
// an item chosen in it (each item is taken from its own menu only, not also
// from the menus that hold its submenu).
void bindMenuCommands(const QMenuBar* bar, QObject* context, const std::function<void()>& refresh,
                      const std::function<void(QAction*)>& dispatch);

// Windows made on first use and kept until the program ends; destroyed
// last kept first, before the application object.
class KeptWindows
{
public:
    ~KeptWindows() { clear(); }

    template <class W>
    W* keep(std::unique_ptr<W> window)
    {
        W* kept = window.get();
        m_windows.push_back(std::move(window));
        return kept;
    }

    void clear()
    {
        while (!m_windows.empty())
            m_windows.pop_back();
    }

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace common
