#pragma once

// Small routines every window uses: the control offsets applied when a window
// opens, the clipboard text, and the build description.

#include <QString>

class QWidget;

namespace Fncts {

// Moves every slider of window down by 2 pixels and every progress bar by 3;
// other controls stay. Called once, when the window opens.
void DecPosCtrl(QWidget* window);

// Puts text on the system clipboard (an empty text clears it).
void PressPapTxt(const QString& text);

// "Linux 64-bit (<release>)": the build description of help messages and
// mail links.
QString TypeCompil();

} // namespace Fncts
