#include "features/servers/server_grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace server_grid_layout {
namespace {

constexpr int sidePadding = 16;
constexpr int bottomPadding = 88;
constexpr int gap = 12;

} // namespace
} // namespace server_grid_layout

ServerGridLayout::ServerGridLayout(QWidget* parent)
    : ItemListLayout(parent)
{
}

int ServerGridLayout::columnsFor(int width)
{
    const int w = width - 2 * server_grid_layout::sidePadding;
    return w >= 1080 ? 3 : w >= 680 ? 2 : 1;
}

double ServerGridLayout::cardWidthFor(int width)
{
    const int w = width - 2 * server_grid_layout::sidePadding;
    const int columns = columnsFor(width);
    return std::max(0.0, double(w - (columns - 1) * server_grid_layout::gap) / columns);
}

QSize ServerGridLayout::minimumSize() const
{
    // The height follows the width (heightForWidth); a minimum height taken at the narrowest width would
    // force a scroll bar on wide grids.
    return {2 * server_grid_layout::sidePadding + 200, 0};
}

QSize ServerGridLayout::sizeHint() const
{
    return {1112, heightForWidth(1112)};
}

int ServerGridLayout::arrange(const QRect& rect, bool apply) const
{
    using namespace server_grid_layout;
    const int columns = columnsFor(rect.width());
    const double cardWidth = cardWidthFor(rect.width());
    int y = rect.y();
    for (qsizetype start = 0; start < items_.size(); start += columns) {
        int rowHeight = 0;
        const qsizetype end = std::min(items_.size(), start + columns);
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem* item = items_[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cardWidth)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const double left = rect.x() + sidePadding + double(i - start) * (cardWidth + gap);
                const int x = int(std::lround(left));
                const int right = int(std::lround(left + cardWidth));
                items_[i]->setGeometry(QRect(x, y, right - x, rowHeight));
            }
        }
        y += rowHeight + gap;
    }
    if (!items_.isEmpty())
        y -= gap;
    return y - rect.y() + bottomPadding;
}
