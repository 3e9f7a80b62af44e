#include "platform/KeyService.h"

#include "platform/MainThread.h"
#include "platform/Ticks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>
#include <atomic>
#include <optional>
#include <unordered_map>

namespace platform {

namespace {

std::array<std::atomic<bool>, 8> g_held{};

int slotOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        return int(HeldKey::Escape);
    case Qt::Key_Space:
        return int(HeldKey::Space);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return int(HeldKey::Tab);
    case Qt::Key_Shift:
        return int(HeldKey::Shift);
    case Qt::Key_Left:
        return int(HeldKey::Left);
    case Qt::Key_Right:
        return int(HeldKey::Right);
    case Qt::Key_Up:
        return int(HeldKey::Up);
    case Qt::Key_Down:
        return int(HeldKey::Down);
    default:
        return -1;
    }
}

// The top-level window of watched, a window or a widget.
QWindow* ownWindow(QObject* watched)
{
    if (watched == nullptr)
        return nullptr;
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window()->windowHandle();
    return watched->isWindowType() ? static_cast<QWindow*>(watched) : nullptr;
}

// The menu bar that widget is in, or that opened the menu it is in, through
// its parent menus: an open menu hands the keys it does not use (Left and
// Right between the menus) to the menu that opened it or to the bar.
QMenuBar* menuBarOf(QWidget* widget)
{
    for (QWidget* inside = widget; inside != nullptr; inside = inside->isWindow() ? nullptr : inside->parentWidget()) {
        if (auto* bar = qobject_cast<QMenuBar*>(inside))
            return bar;
    }
    // A menu is shown from the widgets that hold its menu action. The depth
    // is bounded, should a menu hold itself.
    auto* menu = qobject_cast<QMenu*>(widget->window());
    for (int depth = 0; menu != nullptr && depth < 16; ++depth) {
        QMenu* opener = nullptr;
        for (QObject* holder : menu->menuAction()->associatedObjects()) {
            if (auto* bar = qobject_cast<QMenuBar*>(holder))
                return bar;
            if (opener == nullptr)
                opener = qobject_cast<QMenu*>(holder);
        }
        menu = opener;
    }
    return nullptr;
}

// The window, as the user sees it, that a key event to watched acts in: the
// top-level window of the widget it reaches, except that a menu bar and the
// menus it opens are one window of their own. A widget window hands its keys
// to the open popup if there is one, else to its focus widget, as Qt's
// widget windows do: a key that reaches the window under an open drop-down
// list acts in the list's window.
QObject* windowOf(QObject* watched)
{
    QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (watched->isWindowType() && watched->inherits("QWidgetWindow")) {
        widget = QApplication::activePopupWidget();
        if (widget == nullptr)
            widget = qobject_cast<QWidget*>(static_cast<QWindow*>(watched)->focusObject());
    }
    if (widget == nullptr)
        return ownWindow(watched);
    if (QMenuBar* bar = menuBarOf(widget))
        return bar;
    return widget->window()->windowHandle();
}

// The top-level window that a Hide event hides, if it hides one.
QWindow* hiddenWindow(QObject* watched)
{
    if (watched->isWidgetType() && !static_cast<QWidget*>(watched)->isWindow())
        return nullptr;
    return ownWindow(watched);
}

// A key event that a window hands to its focus widget, or that a widget
// passes on to its parent, reaches the filter again there, perhaps after a
// modal window opened by its handler has closed: only its first delivery
// changes the held states. The focus widget of a window and the widgets
// that contain it get key events only that way, key events built by code
// and sent to the focus widget included.
bool passedOn(QObject* watched)
{
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    // The window's own focus widget, which it keeps while a modal window is
    // active.
    const QWidget* focus = widget->window()->focusWidget();
    return focus != nullptr && widget->isAncestorOf(focus);
}

// The physical key of a key event: its scan code where the platform gives
// one, else its Qt key (with Shift, Tab is pressed as Backtab but may be
// released as Tab).
qint64 keyIdOf(const QKeyEvent* key)
{
    if (key->nativeScanCode() != 0)
        return qint64(key->nativeScanCode()) << 32;
    return key->key() == Qt::Key_Backtab ? qint64(Qt::Key_Tab) : qint64(key->key());
}

// Whether moment a comes before moment b. The platform's moments are
// milliseconds; X11's are 32 bits wide and wrap, so two moments below 2^32
// are compared modulo 2^32. Moments more than 2^31 ms (24 days) apart are
// of two clocks (Qt's own, that its test functions use, and another) and
// neither comes before the other. Modulo 2^32 two moments of one clock that
// far apart cannot be told from close ones: the record of a key (KeyTracker)
// ages out long before that.
bool isBefore(quint64 a, quint64 b)
{
    constexpr quint64 wrap = quint64(1) << 32;
    const quint64 gap = a < wrap && b < wrap ? quint64(quint32(b - a)) : b - a;
    return gap != 0 && gap < wrap / 2;
}

// Follows the held keys, and lets a key's repeats and release act only in
// the window its press reached (KeyService.h). It runs on the main thread;
// workers only read the atomic states.
class KeyTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (acts(watched, *key))
                break;
            // Accepted, a shortcut override also keeps the key from the
            // shortcuts.
            key->accept();
            return true;
        }
        case QEvent::Hide:
            // A window shown again later is another window.
            if (QWindow* hidden = hiddenWindow(watched)) {
                for (auto& [id, press] : m_presses) {
                    if (press.actsIn != nullptr && ownWindow(press.actsIn) == hidden)
                        press.actsIn.clear();
                }
            }
            break;
        case QEvent::WindowBlocked: {
            // A modal window over the window that had a key takes its
            // release, which that window never sees: the key is up for it.
            const QWindow* blocked = ownWindow(watched);
            for (size_t slot = 0; slot < g_held.size(); ++slot) {
                if (m_heldIn[slot].isNull() || m_heldIn[slot] == blocked)
                    g_held[slot] = false;
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Releases are not seen once the focus has gone elsewhere, and
            // a key held there is no press of a window of ours.
            for (auto& held : g_held)
                held = false;
            for (auto& [id, press] : m_presses)
                press.actsIn.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

public:
    void forgetKeys() { m_presses.clear(); }

private:
    // A record older than this, by the program's own clock, counts as none:
    // the moments it holds could no longer be told from the next ones.
    static constexpr qint64 kRecordLifeMs = qint64(1) << 30;

    // What the rule knows of one physical key.
    struct Press
    {
        QPointer<QObject> actsIn;         // the window (windowOf), perhaps a menu bar, that its last fresh
                                          // press reached; null once that window hides or the focus
                                          // leaves the program
        std::optional<quint64> pressedAt; // the moment of that press
        std::optional<quint64> releasedAt; // the moment of its last release
        qint64 writtenAt = 0;             // when the program last wrote either moment (msNow)
    };

    // The record of key, empty when the program has none or one too old.
    Press& recordOf(const QKeyEvent& key)
    {
        Press& press = m_presses[keyIdOf(&key)];
        if (msNow() - press.writtenAt > kRecordLifeMs)
            press = Press();
        return press;
    }

    // Follows the key, and tells whether the event may act where it goes.
    // A press reaches a window first as its shortcut override, then as its
    // KeyPress of the same moment; a window hands both to its focus widget,
    // which may pass them on to its parents.
    bool acts(QObject* watched, const QKeyEvent& key)
    {
        const QEvent::Type type = key.type();
        const int slot = slotOf(key.key());
        const bool first = !passedOn(watched);
        const quint64 moment = key.timestamp();
        if (moment == 0) {
            // Built by code: it acts where it is sent.
            if (slot >= 0 && first && type != QEvent::ShortcutOverride && !key.isAutoRepeat())
                setHeld(slot, type == QEvent::KeyPress, ownWindow(windowOf(watched)));
            return true;
        }
        Press& press = recordOf(key);
        // A key passed on reached its window through the focus widget: a
        // menu bar that holds the focus hands the keys it leaves (a press's
        // shortcut override among them) to the window that holds it, and
        // they are still the bar's.
        QObject* window = windowOf(first ? watched : static_cast<QWidget*>(watched)->window()->focusWidget());
        const bool inItsWindow = window != nullptr && press.actsIn == window;
        if (type == QEvent::KeyRelease) {
            press.releasedAt = moment;
            press.writtenAt = msNow();
            if (slot >= 0 && first && !key.isAutoRepeat())
                g_held[size_t(slot)] = false;
            return inItsWindow;
        }
        const bool repeat = key.isAutoRepeat() || moment == press.releasedAt;
        if (repeat) {
            // The key is still down: a repeat in its window gives back the
            // state that the release of its X11 pair cleared.
            if (inItsWindow && slot >= 0 && first && type == QEvent::KeyPress)
                g_held[size_t(slot)] = true;
            return inItsWindow;
        }
        if (moment == press.pressedAt)
            return inItsWindow; // the same press seen again
        if ((press.pressedAt && isBefore(moment, *press.pressedAt))
            || (press.releasedAt && isBefore(moment, *press.releasedAt)))
            return false; // an old press, delivered after a nested event loop
        press.actsIn = window;
        press.pressedAt = moment;
        press.writtenAt = msNow();
        if (slot >= 0)
            setHeld(slot, true, ownWindow(window));
        return true;
    }

    void setHeld(int slot, bool held, QWindow* window)
    {
        g_held[size_t(slot)] = held;
        if (held)
            m_heldIn[size_t(slot)] = window;
    }

    // The rule's record: every key seen, by keyIdOf(). Keys built by code
    // have none.
    std::unordered_map<qint64, Press> m_presses;
    // Per held key, the top-level window of the press that set its state,
    // by the platform or by code, kept until the next such press: a modal
    // window that blocks that window clears the state.
    std::array<QPointer<QWindow>, 8> m_heldIn;
};

class QtKeyService final : public KeyService
{
public:
    Qt::KeyboardModifiers modifiers() const override
    {
        if (!isMainThread() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
            return QGuiApplication::keyboardModifiers();
        return QGuiApplication::queryKeyboardModifiers();
    }

    bool isHeld(HeldKey key) const override
    {
        if (key == HeldKey::Shift && isMainThread()
            && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
            && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier))
            return true;
        return g_held[size_t(key)].load();
    }
};

std::atomic<KeyService*> g_installed{nullptr};

// The application's tracker, once startKeyTracking() has made it.
QPointer<KeyTracker> g_tracker;

} // namespace

KeyService& keys()
{
    static QtKeyService qtService;
    KeyService* installed = g_installed.load();
    return installed != nullptr ? *installed : qtService;
}

void setKeys(KeyService* service)
{
    g_installed = service;
}

void startKeyTracking()
{
    // One tracker per application object; it dies with it.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !isMainThread() || !g_tracker.isNull())
        return;
    g_tracker = new KeyTracker(app);
    app->installEventFilter(g_tracker);
}

void forgetKeyRecords()
{
    if (!g_tracker.isNull())
        g_tracker->forgetKeys();
}

} // namespace platform
