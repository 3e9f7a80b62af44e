/*
 * Turns a label into a clickable address. The Qt event overrides hand pointer events to the Mouse
 * handlers: a left press arms a flag, and the next left release disarms it and, inside the label,
 * passes target() to the platform launcher. The label's text is itself the address, so changing
 * the text changes what a click opens.
 */
#include "ui/LinkLabel.h"

#include "ui/WindowKit.h"

#include "platform/Launcher.h"

#include <QMouseEvent>

namespace common {

LinkLabel::LinkLabel(Kind kind, const QString& address, QWidget* parent)
    : QLabel(address, parent)
    , m_kind(kind)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = sized(this->font(), 10);
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
}

QUrl LinkLabel::target() const
{
    if (m_kind == Kind::Web)
        return QUrl(text());
    const QString subject = m_subject ? m_subject() : QString();
    // Encoding the parts separately keeps an & in the subject (%26) from starting another header
    // field; fromEncoded() then takes the escapes as they are.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(text())
        + QByteArrayLiteral("?Subject=") + QUrl::toPercentEncoding(subject);
    return QUrl::fromEncoded(encoded);
}

void LinkLabel::MouseEnter()
{
    if (isEnabled())
        window()->setCursor(Qt::PointingHandCursor);
}

void LinkLabel::MouseExit()
{
    if (isEnabled())
        window()->setCursor(Qt::ArrowCursor);
}

bool LinkLabel::MouseDown()
{
    m_pressed = true;
    return true;
}

void LinkLabel::MouseUp(const QPoint& point)
{
    if (!m_pressed)
        return;
    // Disarmed before the bounds test, so that a release outside cancels the click too.
    m_pressed = false;
    window()->setCursor(Qt::ArrowCursor);
    // Both bounds included: a release just on the right or bottom edge counts.
    if (point.x() < 0 || point.x() > width() || point.y() < 0 || point.y() > height())
        return;
    platform::launcher().openUrl(target());
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    MouseEnter();
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    MouseExit();
    QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, even from outside it, hence the
    // bounds test in MouseUp().
    if (event->button() == Qt::LeftButton && MouseDown()) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        MouseUp(event->position().toPoint());
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace common
