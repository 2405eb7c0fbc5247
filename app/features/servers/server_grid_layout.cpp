/*
 * Works out the server-card grid from the viewport width alone, with no stored state. Every method
 * calls columnsFor, so the column count, card width, card rectangles, total height, hit test and
 * visible range always agree for the same width. Coordinates are content coordinates with the top
 * of the first row at 0; the view adds or subtracts its scroll offset.
 */
#include "features/servers/server_grid_layout.h"

#include <algorithm>
#include <cmath>

int ServerGridLayout::columnsFor(int width)
{
    const int w = width - 2 * sidePadding;
    // Inner width is width minus 32. For example, width 712 gives inner 680 and 2 columns; width
    // 711 gives inner 679 and 1 column.
    return w >= 1080 ? 3 : w >= 680 ? 2 : 1;
}

double ServerGridLayout::cardWidthFor(int width)
{
    const int w = width - 2 * sidePadding;
    const int columns = columnsFor(width);
    // Gaps come only between columns. Width 1112 gives inner 1080 and 3 columns, so each card is
    // (1080 - 24) / 3 = 352. A width below the padding would give a negative value, so it is held
    // at 0.
    return std::max(0.0, double(w - (columns - 1) * gap) / columns);
}

QRect ServerGridLayout::cardRect(int index, int width, int cardHeight)
{
    const int columns = columnsFor(width);
    const double cardWidth = cardWidthFor(width);
    const int column = index % columns, row = index / columns;
    const double left = sidePadding + column * (cardWidth + gap);
    // Both edges are rounded from the fractional position instead of rounding the width.
    // Neighbouring cards then stay about 12 pixels apart without rounding error building up across
    // columns.
    const int x = int(std::lround(left));
    const int right = int(std::lround(left + cardWidth));
    return {x, row * (cardHeight + gap), right - x, cardHeight};
}

int ServerGridLayout::contentHeight(int count, int width, int cardHeight)
{
    const int columns = columnsFor(width);
    const int rows = (count + columns - 1) / columns;
    // The last row has no gap under it. For example, 5 cards in 2 columns make 3 rows, which is 3
    // pitches minus 12, plus the 88 bottom padding. No cards leaves only the padding.
    return (rows > 0 ? rows * (cardHeight + gap) - gap : 0) + bottomPadding;
}

int ServerGridLayout::cardAt(QPoint point, int count, int width, int cardHeight)
{
    if (point.y() < 0 || cardHeight <= 0)
        return -1;
    const int columns = columnsFor(width);
    const int row = point.y() / (cardHeight + gap);
    const double cardWidth = cardWidthFor(width);
    // Points in the side padding or past the last column land on the nearest edge column. The
    // contains test below then rejects them, together with points in the gaps.
    const int column = std::clamp(int((point.x() - sidePadding) / (cardWidth + gap)), 0, columns - 1);
    const int index = row * columns + column;
    if (index >= count || !cardRect(index, width, cardHeight).contains(point))
        return -1;
    return index;
}

std::pair<int, int> ServerGridLayout::cardsIn(int top, int bottom, int count, int width, int cardHeight)
{
    const int columns = columnsFor(width);
    const int pitch = cardHeight + gap;
    if (pitch <= 0 || count <= 0)
        return {0, 0};
    const int firstRow = std::max(0, top / pitch);
    // The band's bottom is exclusive, hence bottom - 1. Whole rows are returned, clamped to count:
    // with pitch 100 and 2 columns, the band [150, 250) covers rows 1 and 2, which gives {2, 6}.
    const int lastRow = std::max(0, (bottom - 1) / pitch);
    return {std::min(count, firstRow * columns), std::min(count, (lastRow + 1) * columns)};
}
