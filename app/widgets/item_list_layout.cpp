/*
 * Keeps layout items in a list and sends both height queries and geometry changes through the one
 * arrange pass: a query only measures, while setGeometry also places the items.
 */
#include "widgets/item_list_layout.h"

ItemListLayout::ItemListLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    // The layout owns its items, so each one taken out is deleted; takeAt(0) returns null once the
    // list is empty.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int ItemListLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    // QList::value gives a null pointer for an index out of range, which is what QLayout expects
    // from itemAt.
    return items_.value(index);
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int ItemListLayout::heightForWidth(int width) const
{
    // A zero-height rect with apply off only measures, so no item moves.
    return arrange(QRect(0, 0, width, 0), false);
}

void ItemListLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
