#include "platform/KeyService.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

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

// Follows presses and releases of the held keys anywhere in the program.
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
                if (slot >= 0)
                    g_held[size_t(slot)] = (type == QEvent::KeyPress);
            }
        } else if (type == QEvent::ApplicationDeactivate) {
            // Releases are not seen once focus has gone elsewhere.
            for (auto& held : g_held)
                held = false;
        }
        return QObject::eventFilter(watched, event);
    }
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
        if (isMainThread())
            startKeyTracking();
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
    if (app == nullptr || !tracker.isNull() || !isMainThread())
        return;
    tracker = new KeyTracker(app);
    app->installEventFilter(tracker);
}

} // namespace platform
