#pragma once

#include "app/App.h"

namespace bdxcreator {

// Lowers the control-event guard (App::initProg) for the window's own changes
// to its controls and raises it again after them, so that the controls'
// handlers do only their display work meanwhile.
class ControlEventsOff
{
public:
    ControlEventsOff() { app()->initProg = false; }
    ~ControlEventsOff() { app()->initProg = true; }
    ControlEventsOff(const ControlEventsOff&) = delete;
    ControlEventsOff& operator=(const ControlEventsOff&) = delete;
};

} // namespace bdxcreator
