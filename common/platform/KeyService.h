#pragma once

// The keyboard modifiers at the moment of the call, and whether Escape,
// Space, Tab, Shift or an arrow key is held down.
//
// Use: platform::keys().modifiers() and platform::keys().isHeld(HeldKey::Escape).
// The held keys are kept up to date by an application event filter that
// startKeyTracking() installs; each program's application object calls it on
// the main thread when it is made, so that the first key is seen. Workers may
// ask at any time: the states are atomic. A key held in a window that a modal
// window then blocks counts as released.
// The same filter keeps a key held since before a modal window (a message
// box, a file or colour dialog, a program's dialog) opened out of it: its
// repeats and its release never act there; once released, the key acts again
// at its next press. A modal window acts on a key only after a fresh press
// that reached the program after it opened: a key counts as pressed from the
// first event of its press (the shortcut override, on which a drop-down list
// already acts), and the repeats and release of a key whose press was not
// seen never reach a modal window.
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

// Installs the event filter that follows the held keys (once per application;
// on the main thread only, elsewhere it does nothing).
void startKeyTracking();

} // namespace platform
