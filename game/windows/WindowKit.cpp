/*
 * Fills the card-count pop-up and ticks the matching menu item, tying each row to a position in
 * kCardCounts.
 */
#include "windows/WindowKit.h"

#include "Localisation.h"

#include <QAction>
#include <QComboBox>

#include <algorithm>

namespace brindlex {

void fillCardCountPopup(QComboBox* popup, qint16 nbCartes)
{
    popup->clear();
    for (const QString& caption : {Localisation::Menu_12Cartes(), Localisation::Menu_16Cartes(),
                                   Localisation::Menu_24Cartes(), Localisation::Menu_32Cartes()})
        popup->addItem(caption);
    // The position in kCardCounts becomes the row, so the captions must keep that array's order;
    // an unlisted count gives -1, no selection.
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
