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
    if (m_window.isNull()) {
        // Waiting, as an application filter, for the window to be active.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowActivate && widget != nullptr && widget->isWindow()
            && widget == QApplication::activeModalWidget()) {
            m_window = widget;
            qApp->removeEventFilter(this);
            // Filters of the window's widgets see only what the
            // application's filters let through.
            widget->installEventFilter(this);
            for (QWidget* child : widget->findChildren<QWidget*>())
                child->installEventFilter(this);
            QTimer::singleShot(0, this, [this] { drive(); });
        }
        return false;
    }
    const QEvent::Type type = event->type();
    if (m_holding && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == m_held) {
            const QString kind = type == QEvent::KeyRelease ? QStringLiteral("release")
                : type == QEvent::KeyPress                  ? QStringLiteral("press")
                                                            : QStringLiteral("shortcut override");
            heldKeyEvents << QString::fromLatin1(watched->metaObject()->className()) + u' ' + kind
                    + (key->isAutoRepeat() ? QStringLiteral(" (repeat)") : QString());
        }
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
    m_holding = false;
    nextMoment();
    for (Qt::Key key : std::as_const(m_answer)) {
        if (window && window->isVisible())
            platformClick(key);
    }
    answered = openAfterHold && window && !window->isVisible();
    if (window && window->isVisible()) {
        if (auto* modal = qobject_cast<common::ModalWindow*>(window.data()))
            modal->closeAnswered(QDialog::Rejected);
        else if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->done(0);
    }
    driven = true;
}

} // namespace testsupport
