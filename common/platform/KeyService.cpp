#include "platform/KeyService.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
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

// The top-level window that a key event or a blocking went to.
QWindow* windowOf(QObject* watched)
{
    if (watched->isWindowType())
        return static_cast<QWindow*>(watched);
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window()->windowHandle();
    return nullptr;
}

// A key event that a widget passes on to its parent reaches the filter again
// there, perhaps after a modal window opened by its handler has closed: only
// its first delivery is a press. The widgets that contain the focus widget
// of their window get key events only that way.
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

// Follows presses and releases of the held keys anywhere in the program, and
// keeps a key held since before a modal window opened out of that window: its
// repeats and its release reach none but the window it was pressed in; it
// acts again once released and pressed anew.
// It runs on the main thread; workers only read the atomic states.
class KeyTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (type != QEvent::ShortcutOverride && !key->isAutoRepeat()) {
                const int slot = slotOf(key->key());
                if (slot >= 0 && type == QEvent::KeyRelease) {
                    g_held[size_t(slot)] = false;
                } else if (slot >= 0 && !passedOn(watched)) {
                    g_held[size_t(slot)] = true;
                    m_pressedIn[size_t(slot)] = windowOf(watched);
                }
            }
            if (heldFromBefore(watched, key)) {
                // Accepted, a shortcut override also keeps the key from
                // the shortcuts.
                key->accept();
                return true;
            }
        } else if (type == QEvent::WindowBlocked) {
            // A modal window over the window that had a key takes its
            // release, which that window never sees: the key is up for it.
            const QWindow* blocked = windowOf(watched);
            for (size_t slot = 0; slot < g_held.size(); ++slot) {
                if (m_pressedIn[slot].isNull() || m_pressedIn[slot] == blocked)
                    g_held[slot] = false;
            }
            // A modal window has opened: the keys down now were pressed
            // before it.
            for (auto& [id, down] : m_down)
                down.beforeModal = true;
        } else if (type == QEvent::ApplicationDeactivate) {
            // Releases are not seen once focus has gone elsewhere.
            for (auto& held : g_held)
                held = false;
            m_down.clear();
            m_unseenRelease.clear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A key down, from the first event of its press.
    struct Down
    {
        Down(QWindow* pressedIn, quint64 moment)
            : window(pressedIn)
            , pressedAt(moment)
        {
        }

        QPointer<QWindow> window;          // the window its press reached first
        quint64 pressedAt;                 // the moment of its press
        bool keyPressDue = true;           // its press's KeyPress has not reached a window yet
        bool beforeModal = false;          // a modal window opened since
        std::optional<quint64> releasedAt; // its release, kept from another window
    };

    // Follows the keys down; true when the event belongs to a key pressed
    // before a modal window opened and goes to another window than the one
    // it was pressed in, or is a repeat or the release of a key whose press
    // was not seen while a modal window is open.
    // A press reaches a window first as its shortcut override, which may
    // act at once (a drop-down list chooses its row there), then as its
    // KeyPress, of the same moment; the widgets then get both, and a widget
    // may pass the KeyPress on to its parent, perhaps after a modal window
    // opened by its handler has closed. Only the override at a window begins
    // a press: a KeyPress that comes after its key's release (handled inside
    // the override's nested event loop) or that a widget passes on leaves
    // nothing behind.
    bool heldFromBefore(QObject* watched, const QKeyEvent* key)
    {
        const qint64 id = keyIdOf(key);
        QWindow* window = windowOf(watched);
        const QEvent::Type type = key->type();
        const quint64 moment = key->timestamp();
        const auto found = m_down.find(id);
        Down* down = found != m_down.end() ? &found->second : nullptr;
        // An X11 repeat is a release and a press of the same moment; when
        // the press is late, Qt marks neither as a repeat. A press made
        // again by a hand comes later.
        const bool repeat = key->isAutoRepeat()
            || (type != QEvent::KeyRelease && down != nullptr && down->releasedAt == moment)
            || (type != QEvent::KeyRelease && down == nullptr && unseenRelease(id) == moment);
        if (type != QEvent::KeyRelease && !key->isAutoRepeat())
            m_unseenRelease.erase(id);
        if (repeat) {
            if (down == nullptr)
                return QGuiApplication::modalWindow() != nullptr;
            if (type == QEvent::KeyPress)
                down->releasedAt.reset();
            return swallowed(*down, window);
        }
        if (type == QEvent::KeyRelease) {
            if (down == nullptr) {
                // The release of a key whose press was not seen, perhaps the
                // first half of a repeat: kept from a modal window, and its
                // moment remembered until the key's next press, so that an
                // unmarked repeat's press is known. Events sent by code carry
                // no moment (0).
                if (moment != 0)
                    m_unseenRelease.insert_or_assign(id, moment);
                return QGuiApplication::modalWindow() != nullptr;
            }
            const bool kept = swallowed(*down, window);
            if (kept)
                down->releasedAt = moment;
            else
                m_down.erase(found);
            return kept;
        }
        if (watched->isWindowType() && type == QEvent::ShortcutOverride) {
            m_down.insert_or_assign(id, Down(window, moment));
            return false;
        }
        // The same press seen again: its KeyPress, or either passed on.
        if (down == nullptr || down->pressedAt != moment)
            return false;
        const bool kept = swallowed(*down, window);
        if (type == QEvent::KeyPress && watched->isWindowType())
            down->keyPressDue = false;
        // Released already (out of sight): once its KeyPress has come, or is
        // passed on, nothing of it stays.
        if (down->releasedAt && !down->keyPressDue)
            m_down.erase(found);
        return kept;
    }

    static bool swallowed(const Down& down, const QWindow* window)
    {
        return down.beforeModal && down.window.data() != window;
    }

    std::optional<quint64> unseenRelease(qint64 id) const
    {
        const auto found = m_unseenRelease.find(id);
        return found != m_unseenRelease.end() ? std::optional(found->second) : std::nullopt;
    }

    // The window each key was last pressed in.
    std::array<QPointer<QWindow>, 8> m_pressedIn;
    // Every key down, by keyIdOf().
    std::unordered_map<qint64, Down> m_down;
    // The moment of the last release of a key whose press was not seen, by
    // keyIdOf(), until its next press.
    std::unordered_map<qint64, quint64> m_unseenRelease;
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
    static QPointer<KeyTracker> tracker;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !isMainThread() || !tracker.isNull())
        return;
    tracker = new KeyTracker(app);
    app->installEventFilter(tracker);
}

} // namespace platform
