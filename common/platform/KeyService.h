#pragma once

// The keyboard modifiers at the moment of the call, and whether Escape,
// Space, Tab, Shift or an arrow key is held down.
//
// Use: platform::keys().modifiers() and platform::keys().isHeld(HeldKey::Escape).
// The held keys are kept up to date by an application event filter that
// startKeyTracking() installs; each program's application object calls it on
// the main thread when it is made, so that the first key is seen. Workers may
// ask at any time: the states are atomic. A key counts as held from a fresh
// press anywhere in the program, and again at each of its repeats that act,
// until its release, until a modal window blocks the window it was pressed
// in, or until the focus leaves the program. A key event built by code sets
// or clears a held state only at its first delivery, as a platform's key
// reaches its window: one sent straight to the focus widget (or to a widget
// that contains it) counts as handed on there, and sets none.
//
// The same filter holds every key to one rule, as the user sees it:
// - a fresh press acts where it lands, as Qt gives it;
// - its repeats and its release act only in the window its press reached:
//   the top-level window that got its first event (the shortcut override;
//   an open drop-down list is a window of its own, and a menu bar with the
//   menus it opens is one window, apart from the rest of its window). Not
//   in a window opened since (the same dialog shown again included), not in
//   the one that gets the focus when that window closes, not anywhere once
//   the focus has left the program while the key was down. A box over that
//   window that closes again gives the key back to it;
// - a press that Qt delivers again after a newer press or release of the
//   same key (once a box opened by its handler has closed) is never fresh:
//   it acts nowhere.
// A repeat is a press marked as one, or the press of an X11 pair: a release
// and a press of the same moment. A key is its scan code, or its Qt key on a
// platform that gives none. A key event of moment 0 was built by code and
// sent to a widget: it is never a repeat and always acts.
// The first press of a key that the filter has no record of is fresh, at
// whatever moment. The platform's moments wrap (X11's at 2^32 ms), so a
// record that the program last wrote more than 2^30 ms ago by its own clock
// (platform::msNow()) counts as none.
// Tests: install a double with settable values via platform::setKeys(&d);
// nullptr restores the Qt one. The filter's record ages with msNow(), which
// platform::advanceMs() moves on; forgetKeyRecords() empties it.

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

// Tests only: the filter forgets every key it has seen, as at the start.
void forgetKeyRecords();

} // namespace platform
