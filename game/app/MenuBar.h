#pragma once

#include <QMenuBar>

#include <functional>
#include <optional>

class QMenu;

namespace brindlex {

// Dynamic properties that every item of the bar carries.
inline constexpr char kItemIndexProperty[] = "Index"; // member of a numbered family
inline constexpr char kItemAutoEnableProperty[] = "AutoEnable"; // left enabled by the program

// The game's one menu bar: File, Edit, Options and Help. Every menu, submenu
// parent, command and separator is a QAction whose objectName is the item's
// name; members of a numbered family share a name and carry their Index.
class Menu1 : public QMenuBar
{
    Q_OBJECT
public:
    explicit Menu1(QWidget* parent = nullptr);

    void Untitled0(); // File menu
    void Untitled1(); // Edit menu
    void Untitled2(); // Options menu
    void Untitled3(); // Help menu

    // The menu or submenu whose title item has this name, searched at any depth.
    QMenu* menuNamed(const QString& name) const;
};

// The program's menu bar, owned by the application object; nullptr when no
// application object exists.
Menu1* menu1();

// Calls visit for every item of bar, menus and submenus included, depth first
// in menu order.
void forEachMenuItem(const QMenuBar* bar, const std::function<void(QAction*)>& visit);

// The item of bar named name (with that Index when index is given), or nullptr.
QAction* findMenuItem(const QMenuBar* bar, const QString& name, std::optional<qint64> index = {});

// Appends a new member of a numbered family to menu: no automatic enabling,
// checkable, visible, no shortcut.
QAction* appendFamilyMember(QMenu* menu, const QString& name, qint64 index, const QString& caption);

} // namespace brindlex
