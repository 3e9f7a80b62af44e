/*
 * Provides three independent helpers for windows: shifting some controls, setting the clipboard
 * text and describing the build.
 */
#include "Fncts/Placement.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QSysInfo>
#include <QTextEdit>
#include <QWidget>

namespace Fncts {

namespace {

// The offset of a control's kind; the first kind that matches decides.
int topOffset(const QWidget* control)
{
    // qobject_cast also matches subclasses, so a class derived from QLabel gets 0 as well.
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control)
        || qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QLabel*>(control))
        return 0;
    if (qobject_cast<const QSlider*>(control))
        return 2;
    if (qobject_cast<const QProgressBar*>(control))
        return 3;
    return 0;
}

} // namespace

void DecPosCtrl(QWidget* window)
{
    if (window == nullptr)
        return;
    // The search is recursive, so controls nested in inner widgets move too, each within its own
    // parent. A slider at y 40 goes to 42, a progress bar to 43. The shift is relative, so a
    // second call would add it again.
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const int offset = topOffset(control);
        if (offset != 0)
            control->move(control->x(), control->y() + offset);
    }
}

void PressPapTxt(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString TypeCompil()
{
    // The running program's version: the game's or the editor's.
    QString version = QCoreApplication::applicationVersion();
    // The version built in stands in when the application has set none.
    if (version.isEmpty())
        version = QStringLiteral(BDX_VERSION);
    // WordSize is the pointer width of the build: a 32-bit program says 32 even on a 64-bit
    // system.
    return QStringLiteral("Linux") + QStringLiteral(" %1-bit").arg(QSysInfo::WordSize) + QStringLiteral(" (") + version
        + QStringLiteral(")");
}

} // namespace Fncts
