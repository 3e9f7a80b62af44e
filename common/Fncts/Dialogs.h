#pragma once

// The open-file, select-folder and colour dialogs, with the flag protocol of the
// message box (see DialogBox.h). Folder items are QFileInfo; the empty one is
// "none".

#include <QColor>
#include <QFileInfo>
#include <QString>

#include <optional>

class QWidget;

namespace Fncts {

// The chosen file as chosen (a link stays the link), or none when cancelled.
// The dialog opens in startItem when it is a folder, else in its parent
// folder, else in the documents folder (or the program's folder).
QFileInfo MyDialogLoad(const QFileInfo& startItem, const QString& title, const QString& filter, QWidget* parent);

// The chosen folder, or none when cancelled; opens as MyDialogLoad does.
QFileInfo MyDialogFolder(const QFileInfo& startItem, const QString& title, QWidget* parent);

// The colour chooser opened on start with prompt; the chosen colour, or
// nothing when cancelled.
std::optional<QColor> MyDialogColour(const QColor& start, const QString& prompt, QWidget* parent);

// The folder a dialog opens in for startItem (the rule above).
QString DialogStartFolder(const QFileInfo& startItem);

// No folder is a package here.
bool IsPackage_f(const QFileInfo& item);

// True for a folder that can be browsed into: a real folder, not a link to
// one (a link is an alias) and not a package.
bool DossPasPack_f(const QFileInfo& item);

} // namespace Fncts
