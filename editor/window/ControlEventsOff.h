#pragma once

#include "app/App.h"

namespace bdxcreator {

// Lowers the main window's control-event guard (App::initProg) while the
// window sets its own controls, and raises it again after them, whatever it
// was before.
class ControlEventsOff
{
public:
    ControlEventsOff() { app()->initProg = false; }
    ~ControlEventsOff() { app()->initProg = true; }
    ControlEventsOff(const ControlEventsOff&) = delete;
    ControlEventsOff& operator=(const ControlEventsOff&) = delete;
};

} // namespace bdxcreator
