/*
 * Places the visible items left to right in lines that wrap once the next hint would pass the
 * right edge. arrange either only measures, or also places each finished line, shifted by the line
 * alignment and centred on the line's height unless an item asks for AlignTop. It returns the
 * height used from rect's top.
 */
#include "widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : ItemListLayout(parent)
    , hSpacing_(horizontalSpacing)
    , vSpacing_(verticalSpacing)
{
}

void FlowLayout::setLineAlignment(Qt::Alignment alignment)
{
    lineAlignment_ = alignment;
    invalidate();
}

// The widest and the tallest single item, plus margins, since any item may end up alone on a line.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line holding everything.
    int width = 0, height = 0, visible = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing comes only between visible items: three hints 40 wide with spacing 8 give 136.
        width += hint.width() + (visible++ ? hSpacing_ : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), lineHeight = 0;
    // The items of the current line and where they go; a line's items are centred on its height, so a
    // chip or a label sits level with the buttons beside it.
    QList<std::pair<QLayoutItem*, QRect>> line;
    auto placeLine = [&] {
        if (apply && !line.isEmpty()) {
            const int spare = area.right() - line.constLast().second.right();
            // Right alignment moves the line by all the spare room and centring by half of it.
            const int shift = lineAlignment_ & Qt::AlignRight ? spare
                : lineAlignment_ & Qt::AlignHCenter           ? spare / 2
                                                              : 0;
            for (auto& [item, r] : line) {
                const bool top = item->alignment() & Qt::AlignTop;
                item->setGeometry(r.translated(std::max(shift, 0), top ? 0 : (lineHeight - r.height()) / 2));
            }
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint();
        // An item wider than the area is narrowed to the area's width, so it still fits on a line
        // of its own.
        hint.setWidth(std::min(hint.width(), std::max(area.width(), 0)));
        if (!line.isEmpty() && x + hint.width() > area.right() + 1) {
            placeLine();
            x = area.x();
            y += lineHeight + vSpacing_;
            lineHeight = 0;
        }
        line.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + hSpacing_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    placeLine();
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}
