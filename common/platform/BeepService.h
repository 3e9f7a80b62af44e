#pragma once

// The system beep.
//
// Use: platform::beeper().beep(). Fncts::BeepNbT repeats it.
// Tests: install a counting double with platform::setBeeper(&double) (the
// double in tests/support does it for its lifetime); nullptr restores Qt's.

namespace platform {

class BeepService
{
public:
    virtual ~BeepService() = default;
    virtual void beep() = 0;
};

BeepService& beeper();
void setBeeper(BeepService* service);

} // namespace platform
