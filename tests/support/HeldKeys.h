#pragma once

// Keys as the platform delivers them, and a user who holds a key while a
// modal window opens.
//
// platformKey() gives one key event to the window that has the focus the way
// the X11 platform plugin does, through the window-system interface: with
// the key's scan code, keysym and modifier state, a press first as its
// shortcut override (to the shortcuts, the application's event filters,
// then the window's widgets), then as its KeyPress of the same moment. Each
// fresh event has a moment of its own. On X11 a held key repeats as a
// release and a press of one moment, both marked autorepeat;
// platformRepeats() sends such pairs, unmarkedRepeats() the same pairs as Qt
// gives them when the repeat's press reaches it late: marked neither. With
// Shift, Tab is pressed as Backtab; once Shift is up it is released as Tab.
// modifiers are the modifier keys held; as on X11, the state sent is the one
// before the event, so a modifier key (Alt) has its own flag off at its press
// and on at its release.

#include "ModalCloser.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace testsupport {

void platformKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false);
void platformKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
// One modifier alone, which would otherwise be taken for autoRepeat.
inline void platformKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifier modifier, bool autoRepeat = false)
{
    platformKey(type, key, Qt::KeyboardModifiers(modifier), autoRepeat);
}
// The same, to window instead of the focus window (one that is not active,
// as the platform may send to): a window that a modal window blocks gets
// nothing.
void platformKey(QWindow* window, QEvent::Type type, Qt::Key key);
// A key event of the moment of the last one sent: another key's press that
// comes with a release, as X11 may give them.
void platformKeyOfTheSameMoment(QEvent::Type type, Qt::Key key);
void platformRepeats(Qt::Key key, int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A fresh press and release.
void platformClick(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void unmarkedRepeats(Qt::Key key, int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A physical key of the standard keyboard (that of `physical`, its scan
// code) as a layout gives it: the Qt key `key`, typing `text`. On a French
// layout the key of 1 gives "&" alone and "1" with Shift; its repeats follow
// Shift as it goes up or down.
struct LaidOutKey
{
    Qt::Key physical;
    Qt::Key key;
    QString text;
};
void platformKey(QEvent::Type type, const LaidOutKey& key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false);
void platformRepeats(const LaidOutKey& key, int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// While it lives, the helpers send keys without scan code, keysym or
// modifier state, as a platform that gives none.
class WithoutScanCodes
{
public:
    WithoutScanCodes();
    ~WithoutScanCodes();
    WithoutScanCodes(const WithoutScanCodes&) = delete;
    WithoutScanCodes& operator=(const WithoutScanCodes&) = delete;
};

// While it lives, the helpers' moments go on from moment; below 2^32 they
// wrap there as X11's do. Then they go on from where they were.
class MomentsFrom
{
public:
    explicit MomentsFrom(quint64 moment);
    ~MomentsFrom();
    MomentsFrom(const MomentsFrom&) = delete;
    MomentsFrom& operator=(const MomentsFrom&) = delete;

private:
    quint64 m_kept;
};
// The helpers' moments jump ms on (wrapping as they do), as when a key is
// next pressed that long after the last.
void skipMoments(quint64 ms);
// The focus goes to another program, and comes back to window, as the
// platform tells it.
void focusLeavesTheProgram();
void focusComesBack(QWindow* window);
// Returns once the platform's clock (milliseconds) has moved on, so that the
// next key event that Qt's test functions send (QTest::keyClick on a window)
// is not of the moment of the last: a hand never presses a key again within
// a millisecond of its release.
void nextMoment();

// While it lives, the release of `key` is sent, as the platform sends it, from
// the first event loop that runs inside the one it was made in: the nested
// loop of the work that the key's press started (loading a card game, a
// folder copy). A quick hand lets the key go while that work runs; the
// release then comes before the press's own KeyPress when the press acted
// at its shortcut override, as a drop-down list does.
class ReleaseInNestedLoop : public QObject
{
public:
    explicit ReleaseInNestedLoop(Qt::Key key);

    // The release was sent, from inside a nested loop.
    bool released = false;

private:
    Qt::Key m_key;
    int m_level;
    QTimer* m_timer;
};

// The title of the menu open on top, or an empty string.
QString openMenuTitle();
// Closes the open popups (menus, drop-down lists), the last opened first.
void closeOpenPopups();

// Whether window is shown and is the window that gets the keys.
bool hasTheKeyboard(const QWidget* window);


// While it lives, records the events of `key` (its shortcut overrides,
// presses and releases) that reach window or a widget in it, one line each:
// "QLineEdit press (repeat)". The widgets are those in the window as it
// stands; a drop-down list's own window is not the window. Filters of
// widgets see only what the application's event filters let through.
class KeyEventsReaching : public QObject
{
public:
    KeyEventsReaching(QWidget* window, Qt::Key key);

    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Qt::Key m_key;
};

// A user's steps, played one at a time from zero timers, so that they go on
// inside the event loop of a modal window that the test or a step opened:
// each step acts once its condition holds, and the next is already queued
// when it acts. A condition that does not hold within the bound stops the
// play and closes the open modal window unanswered, so that no test blocks.
class UserSteps : public QObject
{
public:
    // The steps begin at the first pass of an event loop after the first call.
    UserSteps& then(std::function<bool()> when, std::function<void()> act);
    UserSteps& then(std::function<void()> act);

    // Every step has acted.
    bool done() const { return m_next == m_steps.size(); }
    // The step (from 0) whose condition did not come, or -1.
    qsizetype stuckAt = -1;

private:
    struct Step
    {
        std::function<bool()> when;
        std::function<void()> act;
    };
    void tick();

    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_started = false;
    QElapsedTimer m_waiting;
};

// While it lives, the first modal window that becomes active is met by a user
// who held `held` since before it opened: from the window's own event loop,
// `repeats` repeats of the key arrive, then its release; then, a moment
// later, each key of `answer` is pressed and released afresh. A window still open after that is
// closed without an answer, so that no test blocks.
class HeldKeyOverModal : public QObject
{
public:
    enum class Repeats { Marked, Unmarked };
    HeldKeyOverModal(Qt::Key held, QList<Qt::Key> answer, Repeats kind = Repeats::Marked, int repeats = 3);
    ~HeldKeyOverModal() override;

    // Reads the window as it opened, then once the held key is released.
    std::function<void(QWidget*)> atOpen;
    std::function<void(QWidget*)> afterHold;

    bool driven = false;
    // The window was the focus window as it opened.
    bool hadTheKeyboard = false;
    // Still open once the held key was released.
    bool openAfterHold = false;
    // Closed by the fresh keys.
    bool answered = false;
    // Key events of the held key that reached a widget of the window.
    QStringList heldKeyEvents;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drive();

    Qt::Key m_held;
    QList<Qt::Key> m_answer;
    Repeats m_kind;
    int m_repeats;
    QPointer<QWidget> m_window;
    std::unique_ptr<KeyEventsReaching> m_heldKey;
};

} // namespace testsupport
