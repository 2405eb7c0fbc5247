/*
 * Shows the container table model as painted cards in a header-less tree view that keeps only
 * column 0. Taps, key presses, long presses and menu requests from the delegate and the view
 * become this widget's signals, which carry the row's FleetContainer. Group rows become sections
 * whose collapsed state is kept by group name in collapsed_. That way the state outlives model
 * resets and inserted rows: expandGroups applies it again to each top-level row that arrives. A
 * viewport filter queues a single relayout whenever the width changes, since card heights depend
 * on width. showMenu builds a popup that deletes itself on close and whose actions emit
 * actionRequested.
 */
#include "features/containers/container_card_list.h"

#include "features/containers/container_card_delegate.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"

#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where a menu of `size` opens at `anchor` inside `window` (screen coordinates): under the anchor, or
// over it where the window has no room below; from the anchor's left edge, or ending at its right edge
// where the window has no room to the right. The menu never covers its anchor.
QPoint menuPlace(const QSize& size, const QRect& anchor, const QRect& window)
{
    // QRect::bottom() is the last pixel row, hence the +1. Example: an anchor spanning y 500 to
    // 519 with a 300-high menu in a window from y 0 to 599 gives 520 + 300 > 600 while 500 - 300
    // >= 0, so the menu moves up to y 200 and ends just above the anchor.
    QPoint at(anchor.left(), anchor.bottom() + 1);
    // The menu flips above only if it fits there; with room on neither side it stays below the
    // anchor.
    if (at.y() + size.height() > window.bottom() + 1 && anchor.top() - size.height() >= window.top())
        at.setY(anchor.top() - size.height());
    if (at.x() + size.width() > window.right() + 1)
        at.setX(std::max(window.left(), anchor.right() + 1 - size.width()));
    return at;
}

} // namespace

ContainerCardList::ContainerCardList(ContainerTableModel* model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new ContainerTreeView(this);
    view_->setObjectName(QStringLiteral("containerCards"));
    view_->setAccessibleName(QStringLiteral("Containers"));
    view_->setHeaderHidden(true);
    view_->setModel(model_);
    // Only column 0 carries a card. setModel brings the other columns back, so setShown hides them
    // again.
    hideColumns();
    // The single visible column stretches to the viewport width, which is the width the cards are
    // painted and measured at.
    view_->header()->setStretchLastSection(true);
    delegate_ = new ContainerCardDelegate(view_);
    view_->setItemDelegate(delegate_);
    layout->addWidget(view_);

    // Gives null for group rows and indexes with no row, so each handler below ignores those.
    auto containerOf = [this](const QModelIndex& index) -> const FleetContainer* {
        const auto* row = model_->rowAt(index);
        return row ? &row->container : nullptr;
    };
    // Tapping a section header flips that group between collapsed and expanded.
    connect(delegate_, &ContainerCardDelegate::groupTapped, this, [this](const QModelIndex& index) {
        if (const auto* g = model_->groupAt(index))
            toggleGroup(g->name);
    });
    connect(delegate_, &ContainerCardDelegate::cardTapped, this, [this, containerOf](const QModelIndex& index) {
        if (const FleetContainer* c = containerOf(index))
            emit tapped(*c);
    });
    connect(delegate_, &ContainerCardDelegate::actionRequested, this,
        [this, containerOf](const QModelIndex& index, const QString& action) {
            if (const FleetContainer* c = containerOf(index))
                emit actionRequested(*c, action);
        });
    connect(delegate_, &ContainerCardDelegate::menuRequested, this,
        [this](const QModelIndex& index, const QRect& button) { showMenu(index, button, false); });
    // A right click or the menu key gives a point, not a button, so a 1x1 rectangle serves as the
    // anchor. This menu also lists the card's main action. No menu opens in selection mode.
    connect(view_, &ContainerTreeView::menuRequested, this, [this](const QModelIndex& index, const QPoint& at) {
        if (!delegate_->selectionMode())
            showMenu(index, QRect(at, QSize(1, 1)), true);
    });
    connect(view_, &ContainerTreeView::longPressed, this, [this, containerOf](const QModelIndex& index) {
        // A read-only model ignores long presses.
        if (model_->isReadOnly())
            return;
        if (const FleetContainer* c = containerOf(index))
            emit longPressed(*c);
    });
    // Enter and the toggle key act like a tap: a group row toggles its section, and a card row
    // emits tapped.
    auto activate = [this, containerOf](const QModelIndex& index) {
        if (const auto* g = model_->groupAt(index))
            toggleGroup(g->name);
        else if (const FleetContainer* c = containerOf(index))
            emit tapped(*c);
    };
    // A card's height follows the width (its server line may take two lines): a new width lays the
    // cards out again, once per turn of the event loop however many resizes came.
    view_->viewport()->installEventFilter(this);
    connect(view_, &ContainerTreeView::keyActivated, this, activate);
    connect(view_, &ContainerTreeView::keyToggled, this, activate);

    // Only top-level rows can be group headers. Expansion is view state on each index, so new rows
    // need collapsed_ applied to them.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            expandGroups(first, last);
    });
    // A reset drops every expansion in the view, so all top-level rows are set again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { expandGroups(0, model_->rowCount() - 1); });
    expandGroups(0, model_->rowCount() - 1);
}

void ContainerCardList::setSelectionMode(bool on)
{
    // Returns early when the mode is unchanged, so the delegate is not set twice.
    if (delegate_->selectionMode() == on)
        return;
    // The cards keep their heights: nothing to lay out again.
    delegate_->setSelectionMode(on);
}

bool ContainerCardList::eventFilter(QObject* watched, QEvent* event)
{
    // Only a width change matters, because height does not change card heights. relayoutPending_
    // folds many resizes into one queued relayout, and a hidden list with no model is skipped.
    if (watched == view_->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent*>(event)->oldSize().width() != view_->viewport()->width() && !relayoutPending_
        && view_->model()) {
        relayoutPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared before the layout runs, so a resize caused by that layout
                // can queue the next one.
                relayoutPending_ = false;
                // setShown may have dropped the model between queuing and running.
                if (view_->model())
                    view_->doItemsLayout();
            },
            Qt::QueuedConnection);
    }
    // The event always passes on; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void ContainerCardList::hideColumns()
{
    for (int column = 1; column < model_->columnCount(); ++column)
        view_->setColumnHidden(column, true);
}

void ContainerCardList::setShown(bool shown)
{
    // The list counts as shown exactly when its view holds model_, so repeated calls do nothing.
    if ((view_->model() == model_) == shown)
        return;
    view_->setModel(shown ? model_ : nullptr);
    if (!shown)
        return;
    hideColumns();
    // A fresh setModel loses hidden columns and expansion, so both are applied again.
    expandGroups(0, model_->rowCount() - 1);
}

void ContainerCardList::resetSections()
{
    // The next expandGroups then finds no names and expands every section.
    collapsed_.clear();
    expandGroups(0, model_->rowCount() - 1);
}

void ContainerCardList::expandGroups(int first, int last)
{
    // An ungrouped model has no header rows to expand.
    if (!model_->isGrouped())
        return;
    for (int i = first; i <= last; ++i) {
        const QModelIndex index = model_->index(i, 0);
        // Each header is expanded unless its group name is in collapsed_.
        if (const auto* g = model_->groupAt(index))
            view_->setExpanded(index, !collapsed_.contains(g->name));
    }
}

void ContainerCardList::toggleGroup(const QString& name)
{
    // QSet::remove returns true only if the name was present: a collapsed group is removed and so
    // expands, otherwise it is added and collapses.
    if (!collapsed_.remove(name))
        collapsed_.insert(name);
    // If the group is not in the model now, only collapsed_ changes. The state is then applied
    // when the group shows up through expandGroups.
    const QModelIndex index = model_->groupIndex(name);
    if (index.isValid())
        view_->setExpanded(index, !collapsed_.contains(name));
}

void ContainerCardList::showMenu(const QModelIndex& index, const QRect& anchor, bool mainActionToo)
{
    const auto* row = model_->rowAt(index);
    // No menu opens for group rows, for read-only models, or for rows whose view is not connected.
    if (!row || model_->isReadOnly() || !row->view.connected)
        return;
    // The container is copied, so the actions emit this snapshot even if the model changes while
    // the menu is open.
    const FleetContainer container = row->container;
    const ColorScheme& c = AppTheme::current().colors;
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, so repeated menus do not pile up under this widget.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const char* icon, const QString& text, const QString& action, const QColor& color) {
        QAction* a = menu->addAction(AppIcons::icon(AppIcons::Ref(icon), color), text);
        connect(a, &QAction::triggered, this, [this, container, action] { emit actionRequested(container, action); });
    };
    const QString state = container.container.state;
    // Only the view's menu request sets mainActionToo; the card's own menu button already offers
    // the main action.
    if (mainActionToo) {
        // The keyboard's menu also carries the card's own button.
        const QString main = ContainerCardDelegate::mainAction(state);
        // Icon and label follow mainAction's answer: stop, resume, or start for any other state.
        add(main == QLatin1String("stop")         ? "stop"
                : main == QLatin1String("resume") ? "play_circle"
                                                  : "play_arrow",
            main == QLatin1String("stop")         ? QStringLiteral("Stop")
                : main == QLatin1String("resume") ? QStringLiteral("Resume")
                                                  : QStringLiteral("Start"),
            main, c.onSurfaceVariant);
    }
    // Restart and Pause are offered only for running containers; Remove is offered for every
    // state.
    if (state == QLatin1String("running")) {
        add("restart_alt", QStringLiteral("Restart"), QStringLiteral("restart"), c.onSurfaceVariant);
        add("pause", QStringLiteral("Pause"), QStringLiteral("pause"), c.onSurfaceVariant);
    }
    menu->addSeparator();
    const QColor red = QColor::fromRgba(0xFFF0625A);
    add("delete", QStringLiteral("Remove"), QStringLiteral("remove"), red);
    const QWidget* window = this->window();
    // The menu is polished first so that sizeHint reflects the style's fonts before menuPlace uses
    // it.
    menu->ensurePolished();
    // The window's rectangle is converted to screen coordinates to match the anchor, which is also
    // in screen coordinates.
    menu->popup(menuPlace(menu->sizeHint(), anchor, QRect(window->mapToGlobal(QPoint(0, 0)), window->size())));
}
