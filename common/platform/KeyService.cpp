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

// Follows presses and releases of the held keys anywhere in the program.
// It runs on the main thread; workers only read the atomic states.
class KeyTracker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                const int slot = slotOf(key->key());
                if (slot >= 0 && type == QEvent::KeyRelease) {
                    g_held[size_t(slot)] = false;
                } else if (slot >= 0 && !passedOn(watched)) {
                    g_held[size_t(slot)] = true;
                    m_pressedIn[size_t(slot)] = windowOf(watched);
                }
            }
        } else if (type == QEvent::WindowBlocked) {
            // A modal window over the window that had a key takes its
            // release, which that window never sees: the key is up for it.
            const QWindow* blocked = windowOf(watched);
            for (size_t slot = 0; slot < g_held.size(); ++slot) {
                if (m_pressedIn[slot].isNull() || m_pressedIn[slot] == blocked)
                    g_held[slot] = false;
            }
        } else if (type == QEvent::ApplicationDeactivate) {
            // Releases are not seen once focus has gone elsewhere.
            for (auto& held : g_held)
                held = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window each key was last pressed in.
    std::array<QPointer<QWindow>, 8> m_pressedIn;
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
