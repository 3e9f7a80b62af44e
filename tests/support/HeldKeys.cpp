#include "HeldKeys.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <cstring>

namespace testsupport {

namespace {

QString textOf(Qt::Key key)
{
    // A printable key of Latin-1 types its character, in lower case.
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return QString(QChar(char16_t(key)).toLower());
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Escape:
        return QString(QChar(27));
    default:
        return QString();
    }
}

// The moment of the next key event these helpers send, in milliseconds: far
// from the moments since the start that Qt's own test events carry, and
// moved on for every fresh event, as a hand never presses within a
// millisecond of a release.
quint64 g_moment = quint64(1) << 40;
// Whether the moments wrap at 2^32, as X11's do.
bool g_wraps = false;
bool g_withScanCodes = true;

// The moment of the next fresh event. A wrapped clock skips 0, the moment of
// keys built by code.
quint64 freshMoment()
{
    ++g_moment;
    if (g_wraps && g_moment >= (quint64(1) << 32))
        g_moment = 1;
    return g_moment;
}

// What X11 gives with a key: its scan code (a keycode of the standard
// keyboard) and its keysym, without Shift.
struct NativeKey
{
    quint32 scanCode;
    quint32 keysym;
};

NativeKey nativeKeyOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The rows of letters of a standard keyboard.
        static const char* const rows[] = { "qwertyuiop", "asdfghjkl", "zxcvbnm" };
        static const quint32 firstCodes[] = { 24, 38, 52 };
        const char letter = char('a' + (key - Qt::Key_A));
        for (int row = 0; row < 3; ++row) {
            if (const char* at = std::strchr(rows[row], letter))
                return { firstCodes[row] + quint32(at - rows[row]), quint32(letter) };
        }
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return { 10 + quint32(key - Qt::Key_1), quint32(key) };
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return { 67 + quint32(key - Qt::Key_F1), 0xffbe + quint32(key - Qt::Key_F1) };
    switch (key) {
    case Qt::Key_0: return { 19, 0x30 };
    case Qt::Key_Escape: return { 9, 0xff1b };
    case Qt::Key_Backspace: return { 22, 0xff08 };
    case Qt::Key_Tab: return { 23, 0xff09 };
    case Qt::Key_Backtab: return { 23, 0xfe20 };
    case Qt::Key_Return: return { 36, 0xff0d };
    case Qt::Key_Control: return { 37, 0xffe3 };
    case Qt::Key_Shift: return { 50, 0xffe1 };
    case Qt::Key_Alt: return { 64, 0xffe9 };
    case Qt::Key_Space: return { 65, 0x20 };
    case Qt::Key_Slash: return { 61, 0x2f };
    case Qt::Key_Question: return { 61, 0x3f };
    case Qt::Key_Enter: return { 104, 0xff8d };
    case Qt::Key_Home: return { 110, 0xff50 };
    case Qt::Key_Up: return { 111, 0xff52 };
    case Qt::Key_PageUp: return { 112, 0xff55 };
    case Qt::Key_Left: return { 113, 0xff51 };
    case Qt::Key_Right: return { 114, 0xff53 };
    case Qt::Key_End: return { 115, 0xff57 };
    case Qt::Key_Down: return { 116, 0xff54 };
    case Qt::Key_PageDown: return { 117, 0xff56 };
    case Qt::Key_Delete: return { 119, 0xffff };
    default:
        qFatal("no scan code for the key %x: add it to nativeKeyOf", unsigned(key));
    }
}

// X11's modifier state: Shift, Lock, Control, Mod1 (Alt), ..., Mod4 (Meta).
quint32 nativeModifiersOf(Qt::KeyboardModifiers modifiers)
{
    quint32 state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        state |= 1;
    if (modifiers.testFlag(Qt::ControlModifier))
        state |= 4;
    if (modifiers.testFlag(Qt::AltModifier))
        state |= 8;
    if (modifiers.testFlag(Qt::MetaModifier))
        state |= 64;
    return state;
}

// One key event to the focus window (or to target), through the
// window-system interface as a platform plugin sends it, with its scan code,
// keysym and modifier state: a press goes first as its shortcut override,
// then, unless that was taken, as its KeyPress; a window that a modal window
// blocks gets neither.
void sendKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat, quint64 moment,
             const LaidOutKey* laidOut = nullptr, QWindow* target = nullptr)
{
    // Without a focus window (a window just closed, the next not yet
    // active) the key goes nowhere, unless a popup is open: it keeps the
    // keyboard (X11 grabs it for the popup), even where a sub-menu that
    // closed took the focus window with it.
    QWindow* window = target != nullptr ? target : QGuiApplication::focusWindow();
    if (window == nullptr && QApplication::activePopupWidget() != nullptr)
        window = QApplication::activePopupWidget()->windowHandle();
    if (window == nullptr)
        return;
    // X11 gives the modifier state before the event: a modifier key's own
    // flag is off at its press and on at its release.
    const Qt::KeyboardModifier own = key == Qt::Key_Shift ? Qt::ShiftModifier
        : key == Qt::Key_Control                          ? Qt::ControlModifier
        : key == Qt::Key_Alt                              ? Qt::AltModifier
                                                          : Qt::NoModifier;
    modifiers.setFlag(own, type == QEvent::KeyRelease && own != Qt::NoModifier);
    NativeKey native = g_withScanCodes ? nativeKeyOf(laidOut != nullptr ? laidOut->physical : key) : NativeKey { 0, 0 };
    QString text = textOf(key);
    if (modifiers.testFlag(Qt::ShiftModifier))
        text = text.toUpper();
    if (laidOut != nullptr) {
        text = laidOut->text;
        // The keysym of a Latin-1 character is its code.
        if (g_withScanCodes)
            native.keysym = text.isEmpty() ? 0 : quint32(text.at(0).unicode());
    }
    // Delivered at once, as the platform's own events are by the time they
    // reach the application's filters.
    QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    QWindowSystemInterface::handleExtendedKeyEvent(window, ulong(moment), type, key, modifiers, native.scanCode,
                                                   native.keysym, g_withScanCodes ? nativeModifiersOf(modifiers) : 0,
                                                   text, autoRepeat);
    QWindowSystemInterface::setSynchronousWindowSystemEvents(false);
}

} // namespace

WithoutScanCodes::WithoutScanCodes()
{
    g_withScanCodes = false;
}

WithoutScanCodes::~WithoutScanCodes()
{
    g_withScanCodes = true;
}

MomentsFrom::MomentsFrom(quint64 moment)
    : m_kept(g_moment)
{
    g_moment = moment - 1;
    g_wraps = moment < (quint64(1) << 32);
}

MomentsFrom::~MomentsFrom()
{
    g_moment = m_kept;
    g_wraps = false;
}

void skipMoments(quint64 ms)
{
    g_moment += ms;
    if (g_wraps && g_moment >= (quint64(1) << 32))
        g_moment -= (quint64(1) << 32) - 1; // 0 is skipped
}

void platformKey(QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    platformKey(type, key, Qt::NoModifier, autoRepeat);
}

void platformKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    sendKey(type, key, modifiers, autoRepeat, freshMoment());
}

void platformKey(QWindow* window, QEvent::Type type, Qt::Key key)
{
    sendKey(type, key, Qt::NoModifier, false, freshMoment(), nullptr, window);
}

void platformKey(QEvent::Type type, const LaidOutKey& key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    sendKey(type, key.key, modifiers, autoRepeat, freshMoment(), &key);
}

void platformRepeats(const LaidOutKey& key, int count, Qt::KeyboardModifiers modifiers)
{
    for (int i = 0; i < count; ++i) {
        freshMoment();
        sendKey(QEvent::KeyRelease, key.key, modifiers, true, g_moment, &key);
        sendKey(QEvent::KeyPress, key.key, modifiers, true, g_moment, &key);
    }
}

void platformKeyOfTheSameMoment(QEvent::Type type, Qt::Key key)
{
    sendKey(type, key, Qt::NoModifier, false, g_moment);
}

void platformRepeats(Qt::Key key, int count, Qt::KeyboardModifiers modifiers)
{
    for (int i = 0; i < count; ++i) {
        freshMoment();
        sendKey(QEvent::KeyRelease, key, modifiers, true, g_moment);
        sendKey(QEvent::KeyPress, key, modifiers, true, g_moment);
    }
}

void platformClick(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    platformKey(QEvent::KeyPress, key, modifiers);
    platformKey(QEvent::KeyRelease, key, modifiers);
}

void unmarkedRepeats(Qt::Key key, int count, Qt::KeyboardModifiers modifiers)
{
    for (int i = 0; i < count; ++i) {
        freshMoment();
        sendKey(QEvent::KeyRelease, key, modifiers, false, g_moment);
        sendKey(QEvent::KeyPress, key, modifiers, false, g_moment);
    }
}

void focusLeavesTheProgram()
{
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
}

void focusComesBack(QWindow* window)
{
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(window);
}

void nextMoment()
{
    QElapsedTimer clock;
    clock.start();
    // Two milliseconds on this clock: at least one on the platform's.
    if (!QTest::qWaitFor([&clock] { return clock.elapsed() >= 2; }))
        qWarning("the clock did not move");
}

ReleaseInNestedLoop::ReleaseInNestedLoop(Qt::Key key)
    : m_key(key)
    , m_level(QThread::currentThread()->loopLevel())
    , m_timer(new QTimer(this))
{
    // A zero timer runs at each pass of whatever loop handles events.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (QThread::currentThread()->loopLevel() <= m_level)
            return;
        m_timer->stop();
        platformKey(QEvent::KeyRelease, m_key);
        released = true;
    });
    m_timer->start();
}

QString openMenuTitle()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr ? menu->title() : QString();
}

void closeOpenPopups()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

bool hasTheKeyboard(const QWidget* window)
{
    return window != nullptr && window->isVisible() && QGuiApplication::focusWindow() != nullptr
        && QGuiApplication::focusWindow() == window->windowHandle();
}

KeyEventsReaching::KeyEventsReaching(QWidget* window, Qt::Key key)
    : m_window(window)
    , m_key(key)
{
    window->installEventFilter(this);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool KeyEventsReaching::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != m_key || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    const QString kind = type == QEvent::KeyRelease ? QStringLiteral("release")
        : type == QEvent::KeyPress                  ? QStringLiteral("press")
                                                    : QStringLiteral("shortcut override");
    events << QString::fromLatin1(watched->metaObject()->className()) + u' ' + kind
            + (key->isAutoRepeat() ? QStringLiteral(" (repeat)") : QString());
    return false;
}

UserSteps& UserSteps::then(std::function<bool()> when, std::function<void()> act)
{
    m_steps.append({ std::move(when), std::move(act) });
    if (!m_started) {
        m_started = true;
        m_waiting.start();
        QTimer::singleShot(0, this, [this] { tick(); });
    }
    return *this;
}

UserSteps& UserSteps::then(std::function<void()> act)
{
    return then([] { return true; }, std::move(act));
}

void UserSteps::tick()
{
    if (done() || stuckAt >= 0)
        return;
    const Step& step = m_steps.at(m_next);
    if (!step.when()) {
        if (m_waiting.elapsed() > kWaitBoundMs) {
            stuckAt = m_next;
            qWarning("step %lld: its condition did not come", qlonglong(m_next));
            closeUnanswered(QApplication::activeModalWidget());
            return;
        }
        QTimer::singleShot(1, this, [this] { tick(); });
        return;
    }
    const std::function<void()> act = step.act;
    ++m_next;
    m_waiting.restart();
    // Queued first: the next step may have to run inside a loop this one opens.
    if (!done())
        QTimer::singleShot(0, this, [this] { tick(); });
    act();
}

HeldKeyOverModal::HeldKeyOverModal(Qt::Key held, QList<Qt::Key> answer, Repeats kind, int repeats)
    : m_held(held)
    , m_answer(std::move(answer))
    , m_kind(kind)
    , m_repeats(repeats)
{
    qApp->installEventFilter(this);
}

HeldKeyOverModal::~HeldKeyOverModal()
{
    qApp->removeEventFilter(this);
}

bool HeldKeyOverModal::eventFilter(QObject* watched, QEvent* event)
{
    // Waiting, as an application filter, for the window to be active.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (m_window.isNull() && event->type() == QEvent::WindowActivate && widget != nullptr && widget->isWindow()
        && widget == QApplication::activeModalWidget()) {
        m_window = widget;
        qApp->removeEventFilter(this);
        m_heldKey = std::make_unique<KeyEventsReaching>(widget, m_held);
        QTimer::singleShot(0, this, [this] { drive(); });
    }
    return false;
}

void HeldKeyOverModal::drive()
{
    const QPointer<QWidget> window = m_window;
    hadTheKeyboard = QGuiApplication::focusWindow() == window->windowHandle();
    if (atOpen)
        atOpen(window);
    if (m_kind == Repeats::Marked)
        platformRepeats(m_held, m_repeats);
    else
        unmarkedRepeats(m_held, m_repeats);
    platformKey(QEvent::KeyRelease, m_held);
    openAfterHold = window && window->isVisible();
    if (openAfterHold && afterHold)
        afterHold(window);
    heldKeyEvents = m_heldKey->events;
    m_heldKey.reset();
    nextMoment();
    for (Qt::Key key : std::as_const(m_answer)) {
        if (window && window->isVisible())
            platformClick(key);
    }
    answered = openAfterHold && window && !window->isVisible();
    closeUnanswered(window);
    driven = true;
}

} // namespace testsupport
