/*
 * Paints the icon at the device's scale on a fixed, translucent 48 by 48 widget that takes no
 * focus; without an icon it draws nothing.
 */
#include "windows/IconCanvas.h"

#include "app/Ressources.h"

#include <QPainter>

namespace brindlex {

IconCanvas::IconCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(48, 48);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconCanvas::paintEvent(QPaintEvent*)
{
    const ScaledPictureRef icon = IconApp_48();
    if (!icon)
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), icon->forScale(devicePixelRatioF()));
}

} // namespace brindlex
