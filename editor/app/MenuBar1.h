#pragma once

#include <QMenuBar>

namespace bdxcreator {

// The editor's one menu bar: File, Edit and Help. Every menu, command and
// separator is a QAction whose objectName is the item's name.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT
public:
    explicit MenuBar1(QWidget* parent = nullptr);

    void Untitled0(); // File menu
    void Untitled1(); // Edit menu
    void Untitled2(); // Help menu
};

// The program's menu bar, owned by the application object; nullptr when no
// application object exists.
MenuBar1* menuBar1();

} // namespace bdxcreator
