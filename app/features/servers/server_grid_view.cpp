/*
 * Lays out the model's rows as cards through ServerGridLayout, using the vertical scroll bar's
 * value as the offset between content and viewport coordinates. Painting asks the layout only for
 * the rows in the exposed band and draws each through the delegate. The delegate holds the focused
 * part and the hover state, and the view repaints just the affected card rectangles.
 * keyboardFocus_ decides whether the focus ring is drawn: key presses and keyboard focus turn it
 * on, mouse presses turn it off. Tab and Shift+Tab step through every focus part of each card
 * before the focus leaves the grid. Model changes reset the scroll range through updateGeometries
 * and then repaint.
 */
#include "features/servers/server_grid_view.h"

#include "widgets/wide_change.h"

#include "features/servers/server_grid_layout.h"
#include "features/servers/server_list_model.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

ServerGridView::ServerGridView(ServerCardDelegate* delegate, QWidget* parent)
    : QAbstractItemView(parent)
    , delegate_(delegate)
{
    // The view takes ownership of the delegate, so the delegate lives exactly as long as the view.
    delegate_->setParent(this);
    setItemDelegate(delegate_);
    // Only the current index is used; the view never selects anything.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Hover comes from mouseMoveEvent and setHover per card part, not from style hover states;
    // paintEvent also strips MouseOver.
    setAttribute(Qt::WA_Hover, false);
    connect(delegate_, &ServerCardDelegate::activated, this, &ServerGridView::cardActivated);
}

void ServerGridView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    // Removals, reorders and resets change the number or the places of the cards. Each one needs
    // the scroll range recomputed and the whole viewport repainted. Insertions are handled in
    // rowsInserted.
    const auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(model, &QAbstractItemModel::modelReset, this, relayout);
}

int ServerGridView::count() const
{
    return model() ? model()->rowCount() : 0;
}

void ServerGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Every card has the same height whatever it shows.
    if (!repaintWideChange(viewport(), topLeft, bottomRight))
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

QRect ServerGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // The layout works in content coordinates, so subtracting the scroll offset gives viewport
    // coordinates.
    return ServerGridLayout::cardRect(index.row(), viewport()->width(), ServerCardDelegate::cardHeight())
        .translated(0, -verticalOffset());
}

QRect ServerGridView::partRect(const QModelIndex& index, CardPart part) const
{
    if (!index.isValid())
        return {};
    // The delegate finds the part inside the card rectangle from the card's view data, because
    // which parts exist depends on what the card shows.
    return delegate_->partRect(visualRect(index), part, index.data(ServerListModel::ViewRole).value<ServerCardView>());
}

QModelIndex ServerGridView::indexAt(const QPoint& point) const
{
    // Adds the offset to turn the viewport point into a content point before hit-testing.
    const int row = ServerGridLayout::cardAt(
        point + QPoint(0, verticalOffset()), count(), viewport()->width(), ServerCardDelegate::cardHeight());
    return row < 0 ? QModelIndex() : model()->index(row, 0);
}

int ServerGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void ServerGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (rect.isEmpty())
        return;
    const QRect area = viewport()->rect();
    QScrollBar* bar = verticalScrollBar();
    const int gap = ServerGridLayout::gap;
    switch (hint) {
    case PositionAtTop:
        // rect.top() is relative to the viewport, so adding it to the scroll value brings the
        // card's top to the viewport's top.
        bar->setValue(bar->value() + rect.top());
        break;
    case PositionAtBottom:
        bar->setValue(bar->value() + rect.bottom() - area.bottom());
        break;
    case PositionAtCenter:
        bar->setValue(bar->value() + rect.center().y() - area.center().y());
        break;
    case EnsureVisible:
        // Scrolls up so that 12 pixels of space show above the card. min keeps the value from
        // going below 0 for the first row: a card at content top 100 with value 150 has rect.top()
        // -50, which gives 150 - 50 - 12 = 88.
        if (rect.top() < area.top())
            bar->setValue(bar->value() + rect.top() - std::min(gap, bar->value() + rect.top()));
        else if (rect.bottom() > area.bottom())
            bar->setValue(bar->value() + rect.bottom() - area.bottom() + gap);
        break;
    }
}

QModelIndex ServerGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int n = count();
    if (n == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With cards but no current card, any move starts at the first card.
    if (!current.isValid())
        return model()->index(0, 0);
    const int columns = ServerGridLayout::columnsFor(viewport()->width());
    const int pitch = ServerCardDelegate::cardHeight() + ServerGridLayout::gap;
    // A page is as many whole rows as fit in the viewport, at least one, times the columns. A
    // 500-pixel viewport with pitch 150 and 2 columns gives 3 rows, so 6 cards.
    const int page = std::max(1, viewport()->height() / pitch) * columns;
    const int row = current.row();
    int target = row;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        target = row - 1;
        break;
    case MoveRight:
    case MoveNext:
        target = row + 1;
        break;
    case MoveUp:
        target = row - columns;
        break;
    case MoveDown:
        // From the row above the last one, down reaches the last card even when the column is empty.
        target = row + columns < n ? row + columns : (row / columns < (n - 1) / columns ? n - 1 : row);
        break;
    case MovePageUp:
        // page is a whole number of rows, so the target stays in the same column. row % columns is
        // that column's card in the first row, which serves as the floor.
        target = std::max(row % columns, row - page);
        break;
    case MovePageDown:
        // Clamping to the last card may change the column when the last row is short.
        target = std::min(n - 1, row + page);
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = n - 1;
        break;
    }
    // Moving before the first card, above the first row or past the end keeps the current card.
    if (target < 0 || target >= n)
        target = row;
    return model()->index(target, 0);
}

void ServerGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    // Selection is off, so the card under the rectangle's centre alone is considered.
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid())
        selectionModel()->select(index, command);
}

QRegion ServerGridView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QModelIndex& index : selection.indexes())
        region += visualRect(index);
    return region;
}

void ServerGridView::updateGeometries()
{
    const int height = ServerGridLayout::contentHeight(count(), viewport()->width(), ServerCardDelegate::cardHeight());
    QScrollBar* bar = verticalScrollBar();
    // The range is the content height minus the viewport height, held at 0 when everything fits. A
    // wheel step is a third of a card pitch.
    bar->setRange(0, std::max(0, height - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep((ServerCardDelegate::cardHeight() + ServerGridLayout::gap) / 3);
    QAbstractItemView::updateGeometries();
}

void ServerGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    // The exposed rectangle becomes a content band. QRect::bottom() is inclusive and cardsIn's
    // bottom is exclusive, hence + 1.
    const auto [first, last] = ServerGridLayout::cardsIn(area.top() + offset, area.bottom() + 1 + offset, count(),
        viewport()->width(), ServerCardDelegate::cardHeight());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Focus and mouse-over are cleared from the shared option, then focus is set again per card,
    // so only the current card can draw the ring.
    const QStyle::State base = option.state & ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QModelIndex current = currentIndex();
    for (int row = first; row < last; ++row) {
        const QModelIndex index = model()->index(row, 0);
        option.rect = visualRect(index);
        // cardsIn returns whole rows, so cards in those rows that lie outside the exposed
        // rectangle are skipped.
        if (!option.rect.intersects(area))
            continue;
        option.state = base;
        if (hasFocus() && keyboardFocus_ && index == current)
            option.state |= QStyle::State_HasFocus;
        delegate_->paint(&painter, option, index);
    }
}

void ServerGridView::setFocusPart(const QModelIndex& index, CardPart part)
{
    // The delegate stores one focus part, which is for the current card, so only that card needs
    // repainting.
    delegate_->setFocusPart(part);
    viewport()->update(visualRect(index));
}

void ServerGridView::setHover(const QModelIndex& index, CardPart part)
{
    // The persistent index is compared as a plain index; when nothing changed, mouse moves cause
    // no repaint or cursor change.
    if (QModelIndex(hoverIndex_) == index && hoverPart_ == part)
        return;
    // The card hovered before is repainted to clear its hover; a persistent index still finds it
    // after rows move.
    if (hoverIndex_.isValid())
        viewport()->update(visualRect(hoverIndex_));
    hoverIndex_ = index;
    hoverPart_ = part;
    delegate_->setHover(index, part);
    if (index.isValid())
        viewport()->update(visualRect(index));
    // The pointing hand shows only over a part, not over empty space in a card.
    if (part == CardPart::None)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(Qt::PointingHandCursor);
}

void ServerGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Any key press shows the ring, and the current card is repainted so the ring appears at once.
    if (!keyboardFocus_) {
        keyboardFocus_ = true;
        viewport()->update(visualRect(current));
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // The keypad modifier is ignored so that keypad Enter counts. A key with any other
        // modifier falls through to the base handling.
        if (current.isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit cardActivated(current, focusPart());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        // The Menu key works only when the delegate offers a Menu part. The focus moves to that
        // part first, so the ring marks the button the menu opens from.
        if (current.isValid() && delegate_->focusParts().contains(CardPart::Menu)) {
            setFocusPart(current, CardPart::Menu);
            emit cardActivated(current, CardPart::Menu);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}

void ServerGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    CardPart part = CardPart::None;
    if (index.isValid())
        part = delegate_->partAt(visualRect(index), event->position().toPoint(),
            index.data(ServerListModel::ViewRole).value<ServerCardView>());
    setHover(index, part);
    QAbstractItemView::mouseMoveEvent(event);
}

void ServerGridView::mousePressEvent(QMouseEvent* event)
{
    // A click hides the ring until the next key press.
    keyboardFocus_ = false;
    QAbstractItemView::mousePressEvent(event);
}

void ServerGridView::leaveEvent(QEvent* event)
{
    // Leaving the viewport clears the hover and restores the cursor.
    setHover({}, CardPart::None);
    QAbstractItemView::leaveEvent(event);
}

void ServerGridView::focusInEvent(QFocusEvent* event)
{
    // Focus gained by a click, by a popup closing or by the window becoming active does not show
    // the ring; other reasons, such as Tab, do.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason)
        keyboardFocus_ = true;
    QAbstractItemView::focusInEvent(event);
    const int n = count();
    if (n == 0)
        return;
    // Tab enters the grid at its first card, Shift+Tab at the last card's last button.
    if (event->reason() == Qt::TabFocusReason) {
        const QModelIndex first = model()->index(0, 0);
        setCurrentIndex(first);
        setFocusPart(first, CardPart::Card);
        scrollTo(first);
    } else if (event->reason() == Qt::BacktabFocusReason) {
        const QModelIndex last = model()->index(n - 1, 0);
        setCurrentIndex(last);
        // Shift+Tab lands on the last part in the delegate's order, not on the card itself.
        setFocusPart(last, delegate_->focusParts().constLast());
        scrollTo(last);
    }
}

bool ServerGridView::focusNextPrevChild(bool next)
{
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid()) {
        keyboardFocus_ = true;
        const QList<CardPart> parts = delegate_->focusParts();
        // indexOf returns -1 when the focused part is not in the list; that is treated as the
        // first part. With parts [Card, Deploy, Menu], Tab from Menu wraps to Card on the next
        // card.
        int at = std::max(0, int(parts.indexOf(focusPart())));
        int row = current.row();
        if (next && ++at == parts.size()) {
            at = 0;
            ++row;
        } else if (!next && --at < 0) {
            at = int(parts.size()) - 1;
            --row;
        }
        // Stepping before the first card or after the last one falls through to the base, which
        // moves the focus out of the grid.
        if (row >= 0 && row < count()) {
            const QModelIndex target = model()->index(row, 0);
            // currentChanged resets the part to Card, so the current card must change before the
            // target part is set.
            if (target != current)
                setCurrentIndex(target);
            setFocusPart(target, parts[at]);
            scrollTo(target);
            return true;
        }
    }
    return QAbstractItemView::focusNextPrevChild(next);
}

void ServerGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Every new current card starts with the whole card focused; callers that want another part
    // set it afterwards.
    delegate_->setFocusPart(CardPart::Card);
    QAbstractItemView::currentChanged(current, previous);
    // Both cards are repainted so the ring moves from the old card to the new one.
    viewport()->update(visualRect(previous));
    viewport()->update(visualRect(current));
}

void ServerGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Inserted cards lengthen the content, so the scroll range must grow before the repaint.
    updateGeometries();
    viewport()->update();
}

void ServerGridView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // The removed cards disappear at once; the scroll range is updated when rowsRemoved fires,
    // through the connection made in setModel.
    viewport()->update();
}
