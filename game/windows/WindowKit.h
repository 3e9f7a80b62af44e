#pragma once

// The game's window routines: the shared window kit, and the card-count
// pop-ups and menu items.

#include "board/DealPreparation.h"
#include "ui/WindowKit.h"

#include <functional>

class QAction;
class QComboBox;

namespace brindlex {

using common::letGo;
using common::madeOnFirstUse;
using common::makeLabel;
using common::placeOver;
using common::sized;

// Fills a card-count pop-up with its four rows and selects the row of
// nbCartes (no row when the count has none).
void fillCardCountPopup(QComboBox* popup, qint16 nbCartes);

// Ticks the card-count menu item of row and unticks the others; itemOf(k)
// gives item k, or null when there is none.
void tickCardCountItem(int row, const std::function<QAction*(int)>& itemOf);

} // namespace brindlex
