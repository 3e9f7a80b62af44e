#pragma once

// The striped rows of the side windows' lists (the card list, the scores list
// and the collections list).

#include <QColor>

class QAbstractItemView;

namespace brindlex {

// The fill of a row: in the dark appearance even rows #292626 and odd rows
// #211E1E; in the light one even rows #F3F6FA and odd rows none (invalid),
// so that they keep the list's own background.
QColor stripeColour(int row, bool dark);

// True when the widget's palette is a dark one.
bool isDarkAppearance(const QAbstractItemView& view);

// Paints every cell of view over its row's fill; the text is drawn as usual.
void applyStripedRows(QAbstractItemView& view);

} // namespace brindlex
