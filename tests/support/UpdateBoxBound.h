#pragma once

// The update check's box follows its answer within the program's own bound,
// measured on the program's clock: at each answer of the socket (a page or a
// failure) a timer of the bound starts, after the window's own timer that
// hands the answer to its box; when it fires, the boxes shown so far are
// counted. A box held back, by however little beyond the bound, is not
// counted yet, whatever the speed of the machine.

#include "PlatformDoubles.h"
#include "UpdateCheck.h"
#include "platform/Timings.h"

#include <QObject>
#include <QTimer>

namespace testsupport {

class UpdateBoxBound : public QObject
{
public:
    UpdateBoxBound(common::UpdateSocket* socket, const ScriptedDialogs& dialogs)
    {
        // Connected after the window's own handlers, which start its timer
        // first: of two timers of one length, the first started fires first.
        const auto startBound = [this, &dialogs] {
            ++answers;
            QTimer::singleShot(platform::timings::kUpdateAnswerMs, Qt::PreciseTimer, this,
                               [this, &dialogs] { boxesAtBound = int(dialogs.boxes.size()); });
        };
        connect(socket, &common::UpdateSocket::Error, this, startBound);
        connect(socket, &common::UpdateSocket::PageReceived, this, startBound);
    }

    // Answers of the socket so far.
    int answers = 0;
    // Boxes shown when the bound of the last answer ran out; -1 before.
    int boxesAtBound = -1;
};

} // namespace testsupport
