#pragma once

#include <QLabel>
#include <QUrl>

#include <functional>

namespace common {

// A label that acts as a link: blue underlined text over which the window's
// pointer becomes a pointing finger. A press and a release on it open its
// web address in the browser, or a new message to its mail address (with the
// subject given by the window) in the mail program. A release outside the
// label cancels the click.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Kind { Web, Mail };

    // address: a whole web address with its scheme, or a bare mail address.
    LinkLabel(Kind kind, const QString& address, QWidget* parent);

    Kind kind() const { return m_kind; }

    // The press flag: set by a press, cleared by the next release.
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }

    // The subject of a mail label's message, read at each release.
    void setSubject(std::function<QString()> subject) { m_subject = std::move(subject); }

    // The address that a click opens: the text unchanged for a web label;
    // for a mail label "mailto:", the address, "?Subject=" and the subject,
    // each percent-encoded as a whole.
    QUrl target() const;

    // The mouse handlers, at a point in the label's coordinates.
    void MouseEnter();
    void MouseExit();
    bool MouseDown();
    void MouseUp(const QPoint& point);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Kind m_kind;
    bool m_pressed = false;
    std::function<QString()> m_subject;
};

} // namespace common
