#pragma once

// The pieces that both programs build their menu bars from. Every menu,
// submenu parent, command and separator is a QAction whose objectName is the
// item's name; members of a numbered family share a name and carry their
// Index.
//
//   QMenu* file = common::addMenuTitle(bar, "FichMenu", &Localisation::Menu_Fichier, false);
//   common::buildMenuItems(bar, file, { { "FichierOuvrFich", common::MenuItemKind::Command, ... } });
//   common::usePlainSeparators(bar);

#include <QMenuBar>

#include <functional>
#include <initializer_list>
#include <optional>

class QMenu;

namespace common {

// Dynamic properties that every item of a bar carries.
inline constexpr char kItemIndexProperty[] = "Index"; // member of a numbered family
inline constexpr char kItemAutoEnableProperty[] = "AutoEnable"; // left enabled by the program

enum class MenuItemKind {
    Command, // bound to the application handler of its name
    Submenu, // parent of a submenu
    Separator,
    Application, // program-level command (about, notice, update check)
    Preferences,
    Quit,
    Editing, // standard editing command on the focused text field
    ApplicationSeparator, // separator of the application menu
};

struct MenuItemEntry
{
    const char* name;
    MenuItemKind kind;
    QString (*caption)(); // none for separators and the quit item
    const char* shortcut = "";
    const char* parent = nullptr; // submenu parent of a family member
    qint64 index = -1; // member of a numbered family when >= 0
    bool checkable = false;
    bool autoEnable = false; // also for a separator: left enabled by the program
};

// The quit item's fixed caption.
QString quitCaption();

// Appends a menu titled caption() to bar; its title item is named name.
QMenu* addMenuTitle(QMenuBar* bar, const char* name, QString (*caption)(), bool autoEnable);

// Appends the entries to menu in order (a family member to the submenu named
// by its parent, searched in bar).
void buildMenuItems(const QMenuBar* bar, QMenu* menu, std::initializer_list<MenuItemEntry> entries);

// Separators keep their stored caption "-", which some styles would draw as a
// section title: the bar's menus draw plain lines.
void usePlainSeparators(QMenuBar* bar);

// The editing items' keys act on the focused text field only: while the bar
// itself holds the focus (its keyboard browsing), a key that an editing item
// shows goes to the bar's other item that shows it, if any, as its only one.
void keepEditingKeysToTextFields(QMenuBar* bar);

// The menu or submenu of bar whose title item has this name, at any depth.
QMenu* menuNamed(const QMenuBar* bar, const QString& name);

// Calls visit for every item of bar, menus and submenus included, depth first
// in menu order.
void forEachMenuItem(const QMenuBar* bar, const std::function<void(QAction*)>& visit);

// The item of bar named name (with that Index when index is given), or nullptr.
QAction* findMenuItem(const QMenuBar* bar, const QString& name, std::optional<qint64> index = {});

// Appends a new member of a numbered family to menu: no automatic enabling,
// checkable, visible, no shortcut.
QAction* appendFamilyMember(QMenu* menu, const QString& name, qint64 index, const QString& caption);

} // namespace common
