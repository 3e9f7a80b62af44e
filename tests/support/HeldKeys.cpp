#include "HeldKeys.h"

#include "ui/ModalWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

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

// One key event to the focus window, through the window-system interface as
// a platform plugin sends it: a press goes first as its shortcut override,
// then, unless that was taken, as its KeyPress; a window that a modal window
// blocks gets neither.
void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat, quint64 moment)
{
    // Without a focus window (a window just closed, the next not yet
    // active) the key goes nowhere.
    QWindow* window = QGuiApplication::focusWindow();
    if (window == nullptr)
        return;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, ulong(moment), type, key, Qt::NoModifier, textOf(key), autoRepeat);
}

} // namespace

void platformKey(QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    sendKey(type, key, autoRepeat, ++g_moment);
}

void platformRepeats(Qt::Key key, int count)
{
    for (int i = 0; i < count; ++i) {
        ++g_moment;
        sendKey(QEvent::KeyRelease, key, true, g_moment);
        sendKey(QEvent::KeyPress, key, true, g_moment);
    }
}

void platformClick(Qt::Key key)
{
    platformKey(QEvent::KeyPress, key);
    platformKey(QEvent::KeyRelease, key);
}

void unmarkedRepeats(Qt::Key key, int count)
{
    for (int i = 0; i < count; ++i) {
        ++g_moment;
        sendKey(QEvent::KeyRelease, key, false, g_moment);
        sendKey(QEvent::KeyPress, key, false, g_moment);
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

bool hasTheKeyboard(const QWidget* window)
{
    return window != nullptr && window->isVisible() && QGuiApplication::focusWindow() != nullptr
        && QGuiApplication::focusWindow() == window->windowHandle();
}

void closeUnanswered(QWidget* window)
{
    if (window == nullptr || !window->isVisible())
        return;
    if (auto* modal = qobject_cast<common::ModalWindow*>(window))
        modal->closeAnswered(QDialog::Rejected);
    else if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(0);
    else
        window->close();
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
        // Ten times what a quiet machine needs for a window to open.
        if (m_waiting.elapsed() > 20000) {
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
