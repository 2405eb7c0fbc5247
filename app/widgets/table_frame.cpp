/*
 * Turns a QTreeView into a table with no selection, whose rows can carry compact icon actions in
 * one column and an expand/collapse button in another. TableActionDelegate paints both from the
 * model's TableRoles::Actions data and the frame's hover point, and swallows mouse events that hit
 * them. The frame's mouseReleaseEvent then uses hitTest to toggle expansion or call trigger, which
 * emits actionTriggered once presses_ lets the press through. A left drag scrolls the view instead
 * of clicking. Enter and row clicks emit rowClicked only while rows open a detail, and the menu
 * key or a right click lists the same actions in a popup menu.
 */
#include "widgets/table_frame.h"

#include "widgets/wide_change.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <utility>

namespace table_frame {
namespace {

// Each action button is a 32-px square, icons are drawn at 18 px, and no row is shorter than 40
// px.
constexpr int buttonSize = 32;
constexpr int iconSize = 18;
constexpr int rowHeight = 40;

QList<TableAction> actionsOf(const QModelIndex& index)
{
    return index.data(TableRoles::Actions).value<QList<TableAction>>();
}

// Buttons start 4 px into the cell, sit side by side and are centred vertically. In a cell at x =
// 100, button 2 starts at 100 + 4 + 64 = 168.
QRect buttonRect(const QRect& cell, int i)
{
    return QRect(
        cell.left() + 4 + i * buttonSize, cell.top() + (cell.height() - buttonSize) / 2, buttonSize, buttonSize);
}

QColor iconColor(const QColor& wanted)
{
    // An invalid colour, as a default QColor is, falls back to the theme's onSurfaceVariant.
    return wanted.isValid() ? wanted : AppTheme::current().colors.onSurfaceVariant;
}

} // namespace
} // namespace table_frame

// Joins the actions' tips with ", ", so tips "Start" and "Stop" give "Start, Stop"; an empty list
// gives an empty string.
QString tableActionsAccessibleText(const QList<TableAction>& actions)
{
    QStringList tips;
    for (const TableAction& a : actions)
        tips.append(a.tip);
    return tips.join(QStringLiteral(", "));
}

// Paints a row's compact icon actions and its expander, and reports clicks on them.
class TableActionDelegate : public QStyledItemDelegate {
public:
    explicit TableActionDelegate(TableFrame* frame)
        : QStyledItemDelegate(frame)
        , frame_(frame)
    {
    }

    // The check uses the row's column-0 sibling, where a tree model keeps a row's children,
    // whatever column is being painted.
    bool hasChildren(const QModelIndex& index) const
    {
        const QModelIndex first = index.siblingAtColumn(0);
        return index.model()->hasChildren(first);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell background and state are drawn by the style as usual, but with the text and
        // icon removed, so only the buttons drawn below show in these columns.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // Pixmaps are made at the device's pixel ratio so icons stay sharp on high-density
        // screens; without a device the ratio is 1.0.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        auto drawButton = [&](const QRect& box, const AppIcons::Ref& icon, const QColor& color) {
            // hover_ is in viewport coordinates like the cell rects, so the button under the
            // pointer gets a rounded highlight inset 2 px.
            if (box.contains(frame_->hover_)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(AppTheme::current().colors.surfaceContainerHighest);
                painter->drawRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
                painter->restore();
            }
            const QPixmap pm = AppIcons::pixmap(icon, color, table_frame::iconSize, dpr);
            // QRect::center rounds down, so for a 32-px box at left L the centre is L + 15. The +1
            // then places the 18-px icon at L + 7, leaving 7 px on each side.
            painter->drawPixmap(
                QRect(box.center().x() - table_frame::iconSize / 2 + 1,
                    box.center().y() - table_frame::iconSize / 2 + 1, table_frame::iconSize, table_frame::iconSize),
                pm);
        };
        // The expander column shows only the expander, never actions; a row without children gets
        // an empty cell there.
        if (index.column() == frame_->expanderColumn_) {
            if (hasChildren(index)) {
                const bool open = frame_->isExpanded(index.siblingAtColumn(0));
                drawButton(frame_->expanderRect(index), AppIcons::Ref(open ? "expand_more" : "chevron_right"),
                    table_frame::iconColor({}));
            }
            return;
        }
        const QList<TableAction> actions = table_frame::actionsOf(index);
        for (int i = 0; i < actions.size(); ++i)
            drawButton(
                table_frame::buttonRect(option.rect, i), actions[i].icon, table_frame::iconColor(actions[i].color));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The action column's width fits every button plus 8 px, so 3 actions give 8 + 96 = 104.
        if (index.column() == frame_->actionColumn_)
            size.setWidth(8 + table_frame::buttonSize * int(table_frame::actionsOf(index).size()));
        // This 40-px floor matters because uniform row heights take one row's height for all of
        // them.
        size.setHeight(std::max(size.height(), table_frame::rowHeight));
        return size;
    }

    // Presses and releases on an action or the expander are the frame's (see mouseReleaseEvent): the
    // view must neither select nor report a row click for them.
    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Returning true consumes the event, so the view's own press and release handling
            // never sees it.
            if (frame_->hitTest(index, pos).has_value())
                return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        // Each tooltip is tied to the box it describes, so it hides when the pointer leaves that
        // button.
        if (event->type() == QEvent::ToolTip) {
            if (index.column() == frame_->expanderColumn_ && hasChildren(index)
                && frame_->expanderRect(index).contains(event->pos())) {
                const bool open = frame_->isExpanded(index.siblingAtColumn(0));
                QToolTip::showText(event->globalPos(), open ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                    view->viewport(), frame_->expanderRect(index));
                return true;
            }
            const QList<TableAction> actions = table_frame::actionsOf(index);
            for (int i = 0; i < actions.size(); ++i) {
                const QRect box = table_frame::buttonRect(option.rect, i);
                if (box.contains(event->pos())) {
                    QToolTip::showText(event->globalPos(), actions[i].tip, view->viewport(), box);
                    return true;
                }
            }
            // Anywhere else in a delegated cell the tooltip is hidden and the event consumed, so
            // the model's own tooltip for these columns never shows.
            QToolTip::hideText();
            return true;
        }
        // Help events other than tooltips go to the base delegate.
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    // The delegate reads the frame's hover point and column settings directly at paint and event
    // time, so a change on the frame shows at the next repaint.
    TableFrame* frame_;
};

TableFrame::TableFrame(QWidget* parent)
    : QTreeView(parent)
    , delegate_(new TableActionDelegate(this))
{
    setObjectName(QStringLiteral("tableFrame"));
    // Rows cannot be selected or edited; they respond only to clicks, keys and their actions.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A scroll bar shows while there is something to scroll (a list ending under a floating button
    // has that much more, see FloatingActionButton).
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without root decoration and indentation, child rows line up with their parents, and the
    // expander column's button replaces the branch arrows.
    setRootIsDecorated(false);
    setIndentation(0);
    // Uniform heights let the view place rows without asking each one for its size; the delegate
    // keeps every row at least 40 px tall.
    setUniformRowHeights(true);
    // Expansion happens only through the expander button or Space, not by double-clicking.
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    // Mouse tracking delivers moves with no button held, which keeps hover_ current for the button
    // highlight.
    setMouseTracking(true);
    setIconSize(QSize(table_frame::iconSize, table_frame::iconSize));
    setFrameShape(QFrame::NoFrame);
    // Headings line up with the text of their cells.
    header()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px 4px; }"));
    header()->setSectionsMovable(false);
    // Headers cannot be clicked, so there is no sorting by column.
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The flag records that some row was expanded, so resetView can skip collapseAll when none
    // ever was.
    connect(this, &QTreeView::expanded, this, [this] { mayHaveExpanded_ = true; });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // Clicks count only while rows open a detail. Clicks on buttons never arrive here, because
        // the delegate consumed them.
        if (opensDetail_ && index.isValid())
            emit rowClicked(index);
    });
}

// When repaintWideChange reports that it handled the range, the base class's handling of the
// change is skipped.
void TableFrame::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Rows are of one height (uniform heights) and a row's children come and go by insertion and removal.
    if (!repaintWideChange(viewport(), topLeft, bottomRight))
        QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void TableFrame::setActionColumn(int column)
{
    actionColumn_ = column;
    // Both special columns share the one delegate, which tells them apart by column number at
    // paint and event time.
    setItemDelegateForColumn(column, delegate_);
}

void TableFrame::setExpanderColumn(int column)
{
    expanderColumn_ = column;
    setItemDelegateForColumn(column, delegate_);
}

void TableFrame::setColumnWidths(const QList<int>& widths)
{
    // Widths are applied to sections 0, 1, 2 and so on in order; columns beyond the list keep
    // their width.
    for (int i = 0; i < widths.size(); ++i)
        header()->resizeSection(i, widths[i]);
}

void TableFrame::setRowsOpenDetail(bool open)
{
    opensDetail_ = open;
    // The hand cursor over the rows shows whether a click opens a detail.
    viewport()->setCursor(open ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QRect TableFrame::actionRect(const QModelIndex& index, int i) const
{
    const QModelIndex cell = index.siblingAtColumn(actionColumn_);
    // The result is an empty rect when there is no action column, or when i is outside the row's
    // actions.
    if (actionColumn_ < 0 || i < 0 || i >= table_frame::actionsOf(cell).size())
        return {};
    return table_frame::buttonRect(visualRect(cell), i);
}

// hitTest returns an empty string for the expander and the action's key for an action; it returns
// nothing when pos hits neither.
std::optional<QString> TableFrame::hitTest(const QModelIndex& index, const QPoint& pos) const
{
    if (!index.isValid())
        return std::nullopt;
    if (index.column() == expanderColumn_ && model()->hasChildren(index.siblingAtColumn(0))
        && expanderRect(index).contains(pos))
        return QString();
    if (index.column() == actionColumn_) {
        const QList<TableAction> actions = table_frame::actionsOf(index);
        for (int i = 0; i < actions.size(); ++i)
            if (table_frame::buttonRect(visualRect(index), i).contains(pos))
                return actions[i].key;
    }
    return std::nullopt;
}

QRect TableFrame::expanderRect(const QModelIndex& index) const
{
    const QRect cell = visualRect(index.siblingAtColumn(expanderColumn_));
    // The expander is a 28-px square 4 px into its cell and centred vertically, a little smaller
    // than the 32-px action buttons.
    return QRect(cell.left() + 4, cell.top() + (cell.height() - 28) / 2, 28, 28);
}

void TableFrame::resetView()
{
    // Folding lays out every row again: over a fleet's flat list that is a frame's work for nothing.
    if (std::exchange(mayHaveExpanded_, false))
        collapseAll();
    // The view returns to the top-left corner.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void TableFrame::mousePressEvent(QMouseEvent* event)
{
    // Every press starts a new gesture; the press point and the scroll offsets are the anchor for
    // drag scrolling.
    dragging_ = false;
    if (event->button() == Qt::LeftButton) {
        pressPos_ = event->position().toPoint();
        pressScroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    QTreeView::mousePressEvent(event);
}

void TableFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // A drag starts once the pointer has moved startDragDistance (Manhattan) from the press,
        // so small jitter still counts as a click.
        if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
            dragging_ = true;
        if (dragging_) {
            const QPoint moved = pos - pressPos_;
            // The content follows the pointer: moving 50 px down from a press taken at scroll 200
            // sets the vertical value to 150. The scroll bars clamp values out of range.
            horizontalScrollBar()->setValue(pressScroll_.x() - moved.x());
            verticalScrollBar()->setValue(pressScroll_.y() - moved.y());
            // Returning early keeps the base view from acting on the move while dragging.
            return;
        }
    }
    // The viewport repaints only when the point really moves, so the hover highlight follows the
    // pointer.
    if (hover_ != pos) {
        hover_ = pos;
        viewport()->update();
    }
    QTreeView::mouseMoveEvent(event);
}

void TableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        // A drag scrolls; it neither clicks an action nor opens a row.
        dragging_ = false;
        event->accept();
        return;
    }
    // The release is tested at its own point, and the press point must have hit the same target
    // for the click to count.
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (const std::optional<QString> hit = hitTest(index, pos)) {
            event->accept();
            // The target is compared by key: pressing one button and releasing on another, or on
            // nothing, does nothing, but the event is still consumed.
            if (hit != hitTest(indexAt(pressPos_), pressPos_))
                return; // pressed elsewhere
            // An empty key means the expander, which toggles the row's column-0 index.
            if (hit->isEmpty()) {
                const QModelIndex first = index.siblingAtColumn(0);
                setExpanded(first, !isExpanded(first));
            } else {
                // The release's global position goes with the key to trigger, which hands it to
                // presses_.
                trigger(index, *hit, event->globalPosition().toPoint());
            }
            return;
        }
    }
    // Any other release goes to the view, which emits clicked and so rowClicked.
    QTreeView::mouseReleaseEvent(event);
}

void TableFrame::leaveEvent(QEvent* event)
{
    // (-1, -1) lies outside every button, so no highlight remains once the pointer has left.
    hover_ = QPoint(-1, -1);
    viewport()->update();
    QTreeView::leaveEvent(event);
}

void TableFrame::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    // No row is ever selected; the keyboard's current row gets a ring while the table has focus.
    const QModelIndex current = currentIndex();
    // drawRow is called for every row, and the current index may be in any column, so rows are
    // matched by row number and parent.
    if (!hasFocus() || !current.isValid() || current.row() != index.row() || current.parent() != index.parent())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::current().colors.primary, 2));
    painter->setBrush(Qt::NoBrush);
    // The 1-px inset keeps the 2-px ring inside the row rect.
    painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 4, 4);
    painter->restore();
}

void TableFrame::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // When rows open no detail, Enter falls through to the view's own handling.
            if (opensDetail_) {
                emit rowClicked(current);
                return;
            }
            break;
        case Qt::Key_Space:
            // Space toggles rows that have children; on other rows it falls through to the view.
            if (model()->hasChildren(current.siblingAtColumn(0))) {
                setExpanded(current.siblingAtColumn(0), !isExpanded(current.siblingAtColumn(0)));
                return;
            }
            break;
        case Qt::Key_Menu:
            // The menu key opens the action menu just below the current cell's bottom-left corner.
            showActionMenu(current, viewport()->mapToGlobal(visualRect(current).bottomLeft()));
            return;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TableFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse-opened menu uses the row under the pointer, and a keyboard-opened one uses the
    // current row; off any row, no menu opens.
    const QModelIndex at = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (at.isValid())
        showActionMenu(at, event->globalPos());
}

void TableFrame::showActionMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // The keyboard's way to a row's actions.
    if (actionColumn_ < 0)
        return;
    // A persistent index follows the row when rows move, and becomes invalid if the row is
    // removed.
    const QPersistentModelIndex cell(index.siblingAtColumn(actionColumn_));
    const QList<TableAction> actions = table_frame::actionsOf(cell);
    if (actions.isEmpty())
        return;
    // Shown without a nested event loop; the row may be gone by the time an item is chosen.
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, so each call makes a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TableAction& a : actions) {
        QAction* item = menu->addAction(AppIcons::icon(a.icon, table_frame::iconColor(a.color)), a.tip);
        // Each menu item carries its action's key, which the triggered handler reads back.
        item->setData(a.key);
    }
    connect(menu, &QMenu::triggered, this, [this, cell](QAction* chosen) {
        if (cell.isValid())
            trigger(cell, chosen->data().toString(), std::nullopt);
    });
    menu->popup(globalPos);
}

void TableFrame::trigger(const QModelIndex& index, const QString& key, std::optional<QPoint> globalAt)
{
    // A row is identified by its Key role, or else by the path of row numbers from the root. For
    // example, row 3 under top-level row 1 gives "/3", then "/1/3".
    QString row = index.data(TableRoles::Key).toString();
    if (row.isEmpty()) {
        for (QModelIndex at = index; at.isValid(); at = at.parent())
            row.prepend(QLatin1Char('/') + QString::number(at.row()));
    }
    // The NUL character between row and key stops row "a" with key "bc" colliding with row "ab"
    // with key "c". actionTriggered is emitted, with a persistent index, only when presses_.pass
    // accepts this row and key.
    if (presses_.pass(row + QChar(0) + key, globalAt))
        emit actionTriggered(QPersistentModelIndex(index), key);
}
