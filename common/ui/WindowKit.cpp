/*
 * Sets fonts to pixel sizes, makes plain-text labels, computes where a dialog goes over its owner
 * and closes the program's windows at quit. The longer overloads of sized and makeLabel build on
 * the shorter ones. A file-wide flag, raised only during closeApplicationWindows, lets close
 * handlers ask through closingForQuit why they are called.
 */
#include "ui/WindowKit.h"

#include "platform/ScreenService.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace common {

QFont sized(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

QFont sized(QFont font, int pixels, bool bold)
{
    font.setBold(bold);
    return sized(font, pixels);
}

QLabel* makeLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    // Without this, QLabel would guess the format and could render a text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

QLabel* makeLabel(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment, int pixels)
{
    QLabel* label = makeLabel(parent, text, geometry, alignment);
    label->setFont(sized(label->font(), pixels));
    return label;
}

QPoint placeOver(const QRect& owner, int dialogWidth, int screenWidth)
{
    // An owner at left 100, 800 wide, and a dialog of 430 give 100 + 185 = 285. On a screen of
    // 1440 the limit is 1010, so 285 stands; a dialog of 1500 ends at -60.
    double left = owner.left() + (owner.width() - dialogWidth) / 2.0;
    left = std::min(std::max(0.0, left), double(screenWidth - dialogWidth));
    return {static_cast<int>(std::trunc(left)), owner.top() + 30};
}

void placeDialogOver(QWidget& dialog, const QWidget& owner)
{
    const QPoint place = placeOver(owner.geometry(), dialog.width(), platform::screen().size().width());
    dialog.setGeometry(QRect(place, dialog.size()));
}

namespace {

bool g_closingForQuit = false;

} // namespace

bool closingForQuit()
{
    return g_closingForQuit;
}

bool closeApplicationWindows(QWidget& main)
{
    // The rollback restores the flag on every way out, including a refusal halfway.
    const QScopedValueRollback<bool> quitting(g_closingForQuit, true);
    // Closing one window may delete or hide another, so the list is taken first, with guarded
    // pointers, and each window is checked again before its turn.
    QList<QPointer<QWidget>> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &main && w->isVisible() && w->windowType() != Qt::Desktop)
            others << w;
    }
    for (const QPointer<QWidget>& w : others) {
        if (w && w->isVisible() && !w->close())
            return false;
    }
    return main.close();
}

} // namespace common
