#pragma once

#include "ui/MenuKit.h"

#include <QMenuBar>

class QMenu;

namespace brindlex {

using common::appendFamilyMember;
using common::findMenuItem;
using common::forEachMenuItem;
using common::kItemAutoEnableProperty;
using common::kItemIndexProperty;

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

} // namespace brindlex
