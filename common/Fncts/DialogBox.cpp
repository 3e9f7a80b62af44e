/*
 * Hands the message box, the beeps and the timed waits to the platform services. MyDialogBox holds
 * a DialogGuard from its first line, so flags and cursor are set before a box shows and come back
 * on return. BeepNbT takes the gaps between its beeps from Pause in the mode without events.
 */
#include "Fncts/DialogBox.h"

#include "Fncts/DialogGuard.h"
#include "platform/BeepService.h"
#include "platform/DialogService.h"
#include "platform/Ticks.h"
#include "platform/Timings.h"

#include <QCoreApplication>
#include <QThread>

namespace Fncts {

qint16 MyDialogBox(const QString& message, const QString& explanation, const QString& actionCaption,
                   const QString& cancelCaption, const QString& alternateCaption, qint16 icon, QWidget* parent)
{
    const DialogGuard guard;
    platform::DialogService& service = platform::dialogs();
    // An empty caption is reported first, then the box is still requested with it.
    if (actionCaption.isEmpty()) {
        service.plainMessage(QStringLiteral("Error !\nPlease contact the authors.\nMy DialogBox, BtnAct = ''"),
                             parent);
    }
    platform::MessageBoxRequest request;
    request.message = message.isEmpty() ? QStringLiteral(" ") : message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    request.alternateCaption = alternateCaption;
    request.icon = icon;
    const qint16 answer = service.messageBox(request, parent);
    // Any other answer becomes 0, so callers have four values to handle.
    return (answer >= 1 && answer <= 3) ? answer : qint16(0);
}

void BeepNbT(qint16 count)
{
    // The int counter can pass 32767, the largest count, so the loop ends there too.
    for (int i = 1; i <= int(count); ++i) {
        // The gap comes before each beep but the first: 3 beeps make 2 gaps, with no wait at the
        // end.
        if (i > 1)
            Pause(platform::timings::kBeepGapTicks, false);
        platform::beeper().beep();
    }
}

void Pause(quint16 ticks, bool useEvents)
{
    if (useEvents) {
        // Reported once per call rather than at every turn of the wait.
        platform::dialogs().plainMessage(
            QStringLiteral("Error ! Please contact the authors, Fncts - Pause should no longer use App.DoEvents !"),
            nullptr);
        // Taken after the report returns, so time spent in that call does not shorten the wait.
        const qint64 end = platform::ticksNow() + ticks;
        while (platform::ticksNow() < end) {
            QCoreApplication::processEvents();
            platform::waitTicks(1);
        }
        return;
    }
    platform::waitTicks(ticks);
}

} // namespace Fncts
