#pragma once

// Small routines of both programs' windows.

#include <QDateTime>
#include <QString>

class QWidget;

namespace Fncts {

// toCaption: every "&" doubled, so that a name shows as is in a menu item or
// caption; otherwise every "&&" made "&" again.
QString MenuLabEt(const QString& text, bool toCaption);

// True while Ctrl is held down at the moment of the call.
bool KbAsyncShCutKey();

// Empties every pop-up menu (combo box) of window; the last step of a close.
void WAcrashWinClose(QWidget* window);

// A fresh copy of date in whole seconds of local time; invalid for invalid.
QDateTime MemeDate(const QDateTime& date);

} // namespace Fncts
