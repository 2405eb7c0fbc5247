#pragma once
#include "widgets/item_list_layout.h"

// The server cards' grid: from the width W it gets, 16 pixels at each side, then 3 columns from 1080
// pixels of inner width, 2 from 680, else 1; equal card widths, 12 pixels between cards and rows,
// and 88 pixels below the last row.
class ServerGridLayout : public ItemListLayout {
public:
    explicit ServerGridLayout(QWidget* parent = nullptr);

    // Columns and card width for a grid given `width` pixels.
    static int columnsFor(int width);
    static double cardWidthFor(int width);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize minimumSize() const override;
    QSize sizeHint() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;
};
