#include "windows/WindowKit.h"

#include "Localisation.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace brindlex {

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
    double left = owner.left() + (owner.width() - dialogWidth) / 2.0;
    left = std::min(std::max(0.0, left), double(screenWidth - dialogWidth));
    return {static_cast<int>(std::trunc(left)), owner.top() + 30};
}

void fillCardCountPopup(QComboBox* popup, qint16 nbCartes)
{
    popup->clear();
    for (const QString& caption : {Localisation::Menu_12Cartes(), Localisation::Menu_16Cartes(),
                                   Localisation::Menu_24Cartes(), Localisation::Menu_32Cartes()})
        popup->addItem(caption);
    const auto count = std::find(kCardCounts.begin(), kCardCounts.end(), nbCartes);
    popup->setCurrentIndex(count == kCardCounts.end() ? -1 : int(count - kCardCounts.begin()));
}

void tickCardCountItem(int row, const std::function<QAction*(int)>& itemOf)
{
    for (int k = 0; k < int(kCardCounts.size()); ++k) {
        if (QAction* item = itemOf(k))
            item->setChecked(k == row);
    }
}

} // namespace brindlex
