/*
 * Stripes a view by a delegate that fills a cell with its row's colour, then lets the standard
 * painting draw over it. The appearance is read again at each paint, so a changed palette shows at
 * the next repaint.
 */
#include "windows/StripedRows.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace brindlex {

namespace {

class StripedRowsDelegate : public QStyledItemDelegate
{
public:
    explicit StripedRowsDelegate(QAbstractItemView& view)
        : QStyledItemDelegate(&view)
        , m_view(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QColor fill = stripeColour(index.row(), isDarkAppearance(m_view));
        // Odd rows of the light appearance give an invalid colour and are left unfilled.
        if (fill.isValid())
            painter->fillRect(option.rect, fill);
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    QAbstractItemView& m_view;
};

} // namespace

QColor stripeColour(int row, bool dark)
{
    if (dark)
        return row % 2 == 0 ? QColor(0x29, 0x26, 0x26) : QColor(0x21, 0x1E, 0x1E);
    return row % 2 == 0 ? QColor(0xF3, 0xF6, 0xFA) : QColor();
}

bool isDarkAppearance(const QAbstractItemView& view)
{
    return view.palette().color(QPalette::Base).lightness() < 128;
}

void applyStripedRows(QAbstractItemView& view)
{
    // The view takes no ownership of a delegate; the constructor makes the view its parent.
    view.setItemDelegate(new StripedRowsDelegate(view));
}

} // namespace brindlex
