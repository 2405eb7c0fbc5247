#pragma once
#include <QRect>
#include <utility>

// The server cards' grid: from the width W it gets, 16 pixels at each side, then 3 columns from 1080
// pixels of inner width, 2 from 680, else 1; equal card widths, 12 pixels between cards and rows,
// and 88 pixels below the last row. Cards all have one height, so any card's place is arithmetic.
class ServerGridLayout {
public:
    static constexpr int sidePadding = 16;
    static constexpr int bottomPadding = 88;
    static constexpr int gap = 12;

    // Columns and card width for a grid given `width` pixels.
    static int columnsFor(int width);
    static double cardWidthFor(int width);

    // The place of card `index` in a grid `width` wide whose cards are `cardHeight` high.
    static QRect cardRect(int index, int width, int cardHeight);
    // The grid's whole height for `count` cards, bottom padding included.
    static int contentHeight(int count, int width, int cardHeight);
    // The card at `point`, -1 in the gaps and outside the cards.
    static int cardAt(QPoint point, int count, int width, int cardHeight);
    // The first and one past the last card that cross the band [top, bottom).
    static std::pair<int, int> cardsIn(int top, int bottom, int count, int width, int cardHeight);
};
