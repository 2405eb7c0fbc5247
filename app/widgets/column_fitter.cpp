/*
 * Keeps a tree view's column widths fitted to its viewport by attaching a helper object to the
 * table. fitColumnsToWidth creates the helper as a child of the table, so the table owns and
 * deletes it. Its constructor installs a filter on the viewport and fits once. Each fit sums the
 * fixed widths, hides give-way columns in order until the fill column can get its minimum, then
 * sizes all the columns.
 */
#include "widgets/column_fitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

namespace column_fitter {
namespace {

class Fitter final : public QObject {
public:
    Fitter(QTreeView* table, QList<int> widths, int fill, int fillMinimum, QList<int> givesWay)
        : QObject(table)
        , table_(table)
        , widths_(std::move(widths))
        , fill_(fill)
        , fillMinimum_(fillMinimum)
        , givesWay_(std::move(givesWay))
    {
        // The viewport's width is the one the columns must fit, since it excludes the frame and
        // any vertical scroll bar.
        viewport_ = table->viewport();
        viewport_->installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport, not the table: while the table is destroyed it still reports to this filter.
        if (watched == viewport_ && event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const int available = viewport_->width();
        int others = 0;
        for (int c = 0; c < widths_.size(); ++c)
            if (c != fill_)
                others += widths_[c];
        // Visibility is recomputed from scratch on every fit, so columns hidden earlier reappear
        // once the viewport is wide enough again.
        QList<bool> hidden(widths_.size(), false);
        // Example: with a viewport of 600, others totalling 500 and a minimum of 200, the fill is
        // 100 short. The first give-way column hides, and if it was 150 wide, 250 remains and the
        // loop stops.
        for (const int c : givesWay_) {
            if (available - others >= fillMinimum_)
                break;
            hidden[c] = true;
            others -= widths_[c];
        }
        for (int c = 0; c < widths_.size(); ++c) {
            if (c == fill_)
                continue;
            table_->setColumnHidden(c, hidden[c]);
            if (!hidden[c])
                table_->header()->resizeSection(c, widths_[c]);
        }
        // The fill column is never hidden. If the shortfall remains after every give-way column is
        // hidden, it still gets fillMinimum and the row runs past the viewport.
        table_->header()->resizeSection(fill_, std::max(fillMinimum_, available - others));
    }

    QTreeView* table_;
    QWidget* viewport_;
    QList<int> widths_;
    int fill_;
    int fillMinimum_;
    QList<int> givesWay_;
};

} // namespace
} // namespace column_fitter

void fitColumnsToWidth(QTreeView* table, QList<int> widths, int fill, int fillMinimum, QList<int> givesWay)
{
    new column_fitter::Fitter(table, std::move(widths), fill, fillMinimum, std::move(givesWay));
}
