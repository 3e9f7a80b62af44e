#pragma once

// The keyboard modifiers at the moment of the call, and whether Escape,
// Space, Tab, Shift or an arrow key is held down.
//
// Use: platform::keys().modifiers() and platform::keys().isHeld(HeldKey::Escape).
// The held keys are kept up to date by an application event filter that
// startKeyTracking() installs; the application object calls it once at start
// (the Qt service also installs it on its first use on the main thread).
// Tests: install a double with settable values via platform::setKeys(&d);
// nullptr restores the Qt one.

#include <Qt>

class QCoreApplication;

namespace platform {

enum class HeldKey { Escape, Space, Tab, Shift, Left, Right, Up, Down };

class KeyService
{
public:
    virtual ~KeyService() = default;
    virtual Qt::KeyboardModifiers modifiers() const = 0;
    virtual bool isHeld(HeldKey key) const = 0;
};

KeyService& keys();
void setKeys(KeyService* service);

// Installs the event filter that follows the held keys (once per application).
void startKeyTracking();

} // namespace platform
