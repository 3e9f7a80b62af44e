/*
 * Manages a window's pair of hidden labels, which are found by type and index, not by object name.
 * Opening member 0 creates member 1 and then runs the same handler on it; that nested call finds
 * member 1 present and stops.
 */
#include "ui/OverlayLabel.h"

#include "platform/BeepService.h"
#include "platform/DialogService.h"

#include <QMouseEvent>
#include <QWidget>

namespace common {

namespace {

const QString kArrayName = QStringLiteral("LabBlockUI");
const char* const kIndexProperty = "Index";

// Only informs the user: after a wrong parent is reported, LabBlockUI_Open() still makes the copy.
void reportLayoutFault(QWidget* window, const QString& what)
{
    platform::dialogs().plainMessage(QStringLiteral("Error !\nPlease contact the authors.\n") + what, window);
}

} // namespace

LabBlockUI::LabBlockUI(QWidget* window)
    : LabBlockUI(window, 0)
{
}

LabBlockUI::LabBlockUI(QWidget* window, int index)
    : QLabel(window)
    , m_index(index)
{
    setObjectName(kArrayName);
    setProperty(kIndexProperty, index);
    setGeometry(0, 0, 16, 16);
    setText(QStringLiteral("UI"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    setPalette(pal);
    setAutoFillBackground(false);
    setVisible(false);
}

LabBlockUI* LabBlockUI::install(QWidget* window)
{
    return new LabBlockUI(window); // owned by the window
}

LabBlockUI* LabBlockUI::member(const QWidget* window, int index)
{
    if (!window)
        return nullptr;
    // The search covers nested containers too, so a member 0 placed in one is found and its parent
    // can be checked.
    const auto labels = window->findChildren<LabBlockUI*>();
    for (LabBlockUI* label : labels) {
        if (label->index() == index)
            return label;
    }
    return nullptr;
}

void LabBlockUI::LabBlockUI_Open(LabBlockUI* label)
{
    if (!label)
        return;
    QWidget* window = label->window();
    // Ends the recursion and makes a repeated opening harmless to the pair: once member 1 exists,
    // no further copy is made.
    if (member(window, 1)) {
        if (member(window, 2))
            reportLayoutFault(window, QStringLiteral("LabBlockUI, LabBlockUI(2) is not Nil"));
        return;
    }
    // Member 0 belongs to the window itself, not to a container inside it.
    if (label->parentWidget() != window)
        reportLayoutFault(window, QStringLiteral("LabBlockUI, LabBlockUI(0).Parent is not Nil"));

    // The constructor stores index 1 at once, so member() finds the copy before the nested call
    // below; without that the recursion would not end.
    auto* copy = new LabBlockUI(window, 1); // owned by the window
    copy->setObjectName(label->objectName() + QStringLiteral("1"));
    copy->setText(QStringLiteral(" "));
    copy->setGeometry(label->geometry());
    copy->setVisible(false);
    label->setText(QStringLiteral(" "));
    LabBlockUI_Open(copy);
}

bool LabBlockUI::LabBlockUI_MouseDown(LabBlockUI*, int, int)
{
    platform::beeper().beep();
    return false;
}

void LabBlockUI::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // The handler returns false, so the press is ignored and Qt offers it to the parent widget.
    if (!LabBlockUI_MouseDown(this, p.x(), p.y()))
        event->ignore();
}

} // namespace common
