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
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A key down, as its press was seen.
    struct Down
    {
        explicit Down(QWindow* pressedIn)
            : window(pressedIn)
        {
        }

        QPointer<QWindow> window;         // the window it was pressed in
        bool beforeModal = false;        // a modal window opened since
        std::optional<quint64> releasedAt; // its release, kept from another window
    };

    // Follows the keys down; true when the event belongs to a key pressed
    // before a modal window opened and goes to another window than the one
    // it was pressed in. A press that comes from the platform reaches a
    // window first: it is a new press. A press seen again at a widget is
    // the same one passed on to the widgets and their parents, perhaps after
    // a modal window opened by its handler has closed.
    bool heldFromBefore(QObject* watched, const QKeyEvent* key)
    {
        const qint64 id = keyIdOf(key);
        QWindow* window = windowOf(watched);
        const QEvent::Type type = key->type();
        const auto found = m_down.find(id);
        if (found == m_down.end()) {
            if (type == QEvent::KeyPress && !key->isAutoRepeat())
                m_down.emplace(id, Down(window));
            return false;
        }
        Down& down = found->second;
        // An X11 repeat is a release and a press of the same moment; when
        // the press is late, Qt marks neither as a repeat. A press made
        // again by a hand comes later.
        const bool fresh = !key->isAutoRepeat()
            && (type == QEvent::KeyRelease || !down.releasedAt || *down.releasedAt != key->timestamp());
        if (type == QEvent::ShortcutOverride && fresh)
            return false;
        if (type == QEvent::KeyPress && fresh && (down.releasedAt || watched->isWindowType())) {
            down = Down(window);
            return false;
        }
        const bool swallowed = down.beforeModal && down.window.data() != window;
        if (type == QEvent::KeyRelease && fresh) {
            if (swallowed)
                down.releasedAt = key->timestamp();
            else
                m_down.erase(found);
        } else if (type == QEvent::KeyPress) {
            down.releasedAt.reset();
        }
        return swallowed;
    }

    // The window each key was last pressed in.
    std::array<QPointer<QWindow>, 8> m_pressedIn;
    // Every key down, by keyIdOf().
    std::unordered_map<qint64, Down> m_down;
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
