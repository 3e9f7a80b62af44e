#pragma once

// The programs' message box, the repeated beep and the tick wait.
//
// MyDialogBox shows a modal box through platform::dialogs() (tests script its
// answers there), with the flag protocol of every dialog: DrapDiagBox is True
// while it shows, DrapMenu is False and gets back the value it had before.

#include <QString>

class QWidget;

namespace Fncts {

// 1 action, 2 cancel, 3 alternate; 0 for none (Escape, the close box). Empty
// cancel or alternate captions hide those buttons; an empty message shows one
// blank. Icon 0 information, 1 caution. Main thread only.
qint16 MyDialogBox(const QString& message, const QString& explanation, const QString& actionCaption,
                   const QString& cancelCaption, const QString& alternateCaption, qint16 icon, QWidget* parent);

// Beeps count times, 10 ticks apart; nothing for 0 or less.
void BeepNbT(qint16 count);

// Returns once ticks sixtieths of a second have passed, without handling
// events. useEvents is a mode no caller should use: it is reported as an
// internal error, then events are handled while waiting.
void Pause(quint16 ticks, bool useEvents);

} // namespace Fncts
