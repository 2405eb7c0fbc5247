/*
 * Shows the container table as a tree with its own pointer and keyboard handling, turning gestures
 * into signals. Hover events record the pointer in `hover_`, repaint the rows it leaves and
 * enters, and restart a 600 ms timer after which showToolTip asks the row's ContainerItemDelegate
 * for a tip at that point. A left press on a row arms a 500 ms long-press timer that movement
 * beyond 8 px cancels; once it fires, the release is swallowed. Right clicks and the Menu and
 * Shift+F10 keys request a menu, and Return, Enter and Space become activation and toggle signals.
 * drawRow adds a focus ring around the current row.
 */
#include "features/containers/container_tree_view.h"

#include "theme/app_theme.h"
#include "widgets/plain_text.h"
#include "widgets/wide_change.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

ContainerTreeView::ContainerTreeView(QWidget* parent)
    : QTreeView(parent)
{
    // Mouse tracking and WA_Hover make the viewport receive the hover events that viewportEvent
    // handles.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    // Group rows are lower than container rows; ContainerTable turns uniform heights on for a flat list,
    // where the view then finds a row's place without asking every row above it for its height.
    setUniformRowHeights(false);
    // The view keeps no selection of its own; only the current index is tracked, for keys and the
    // focus ring.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAllColumnsShowFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);

    toolTipTimer_ = new QTimer(this);
    toolTipTimer_->setSingleShot(true);
    toolTipTimer_->setInterval(600);
    connect(toolTipTimer_, &QTimer::timeout, this, &ContainerTreeView::showToolTip);
    longPressTimer_ = new QTimer(this);
    longPressTimer_->setSingleShot(true);
    longPressTimer_->setInterval(500);
    connect(longPressTimer_, &QTimer::timeout, this, [this] {
        // The pressed index is persistent, so a row removed during the press invalidates it and no
        // long press is emitted.
        if (!pressed_.isValid())
            return;
        longPressFired_ = true;
        emit longPressed(pressed_);
    });
}

bool ContainerTreeView::showsFocusRing(const QModelIndex& index) const
{
    // Comparing row and parent rather than the whole index matches whatever column is current, so
    // the ring frames the row.
    return hasFocus() && index.isValid() && currentIndex().isValid() && currentIndex().row() == index.row()
        && currentIndex().parent() == index.parent();
}

void ContainerTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A container row is 56 px and a group row 48 whatever their data, and container rows have no children.
    if (!repaintWideChange(viewport(), topLeft, bottomRight))
        QTreeView::dataChanged(topLeft, bottomRight, roles);
}

bool ContainerTreeView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        const QPoint pos = static_cast<QHoverEvent*>(event)->position().toPoint();
        // The row under the old position is found before hover_ is overwritten.
        const QModelIndex before = indexAt(hover_);
        hover_ = pos;
        const QModelIndex now = indexAt(pos);
        // Repaint the rows the pointer left and entered (hover highlights of buttons and rows).
        if (before.isValid())
            viewport()->update(QRect(0, visualRect(before).y(), viewport()->width(), visualRect(before).height()));
        if (now.isValid())
            viewport()->update(QRect(0, visualRect(now).y(), viewport()->width(), visualRect(now).height()));
        QToolTip::hideText();
        // Each move hides a shown tip and restarts the timer, so a tip appears only after the
        // pointer rests.
        toolTipTimer_->start();
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (const QModelIndex before = indexAt(hover_); before.isValid())
            viewport()->update(QRect(0, visualRect(before).y(), viewport()->width(), visualRect(before).height()));
        // (-1, -1) lies outside the viewport, so indexAt finds no row until the pointer hovers
        // again.
        hover_ = {-1, -1};
        toolTipTimer_->stop();
        break;
    case QEvent::ToolTip:
        // Shown by our own timer after 600 ms of rest.
        return true;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void ContainerTreeView::showToolTip()
{
    const QModelIndex index = indexAt(hover_);
    auto* delegate = qobject_cast<ContainerItemDelegate*>(itemDelegateForIndex(index));
    // A row without a ContainerItemDelegate gets no tip.
    if (!index.isValid() || !delegate)
        return;
    const QRect rect = visualRect(index);
    const QString text = delegate->toolTipAt(rect, index, hover_);
    if (!text.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(hover_), plainToolTip(text), viewport(), rect);
}

void ContainerTreeView::mousePressEvent(QMouseEvent* event)
{
    toolTipTimer_->stop();
    QToolTip::hideText();
    // Each press starts with no long press recorded.
    longPressFired_ = false;
    pressed_ = indexAt(event->position().toPoint());
    pressPos_ = event->position().toPoint();
    // Only a left press on a row arms the long press.
    if (event->button() == Qt::LeftButton && pressed_.isValid())
        longPressTimer_->start();
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            setCurrentIndex(index);
            emit menuRequested(index, event->globalPosition().toPoint());
        }
        // A right press makes the row current and requests the menu, and is kept from the base
        // class, so it triggers no click handling.
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ContainerTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Movement is measured as Manhattan length: an offset of (5, 4) is 9 and cancels the long
    // press.
    if (longPressTimer_->isActive() && (event->position().toPoint() - pressPos_).manhattanLength() > 8)
        longPressTimer_->stop();
    QTreeView::mouseMoveEvent(event);
}

void ContainerTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    longPressTimer_->stop();
    // After a long press the release is not passed on, so it triggers no click.
    if (longPressFired_) {
        // The long press was the gesture; the release is not a tap.
        longPressFired_ = false;
        pressed_ = QPersistentModelIndex();
        return;
    }
    pressed_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

void ContainerTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is two taps, never an edit or an expansion of its own.
    mousePressEvent(event);
}

void ContainerTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit keyActivated(index);
            return;
        case Qt::Key_Space:
            emit keyToggled(index);
            return;
        case Qt::Key_Menu:
            emit menuRequested(index, viewport()->mapToGlobal(visualRect(index).center()));
            return;
        case Qt::Key_F10:
            // Shift+F10 is the other menu key; plain F10 falls through to the base class.
            if (event->modifiers() & Qt::ShiftModifier) {
                emit menuRequested(index, viewport()->mapToGlobal(visualRect(index).center()));
                return;
            }
            break;
        default:
            break;
        }
    }
    // Without a current index every key goes to the base class.
    QTreeView::keyPressEvent(event);
}

void ContainerTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    // The ring is drawn over the row after the base class paints it: inset 2 px, corner radius 6,
    // with a 2 px pen in the theme's primary colour.
    if (!showsFocusRing(index))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::current().colors.primary, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 6, 6);
    painter->restore();
}
