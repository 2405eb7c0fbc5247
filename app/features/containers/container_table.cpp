/*
 * Puts a ContainerTreeView with a custom header and delegate over a ContainerTableModel, and turns
 * the header's, delegate's and view's index-based signals into table signals that carry the
 * FleetContainer. Selection is not stored here: the table only emits toggled or toggledAll and
 * reads selection states back from the model. Collapsed groups are remembered by name in
 * collapsed_ and re-applied after rows are inserted or the model resets. Column visibility and
 * widths are recomputed from the width whenever the frame or the view's viewport is resized.
 */
#include "features/containers/container_table.h"

#include "features/containers/container_table_delegate.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Widths in pixels of the columns that do not flex; Name, Image, Server and Ports share whatever
// width remains.
constexpr int selectWidth = 48, statusWidth = 140, idWidth = 124, actionsWidth = 212;

} // namespace

ContainerTable::Columns ContainerTable::Columns::forWidth(int width)
{
    // The fields are initialised in declaration order (ports, server, containerId), so Ports
    // appears from 860 px, Server from 980 and the container id from 1140. For example, 1000 px
    // shows ports and server but no id.
    return {width >= 860, width >= 980, width >= 1140};
}

ContainerTableHeader::ContainerTableHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    // Fixed mode means only layoutColumns() sets widths; the user cannot drag them.
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A minimum of 0 lets hidden optional columns be sized to 0.
    setMinimumSectionSize(0);
}

QSize ContainerTableHeader::sizeHint() const
{
    return {QHeaderView::sizeHint().width(), 44};
}

void ContainerTableHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const
{
    const ColorScheme& c = AppTheme::current().colors;
    p->save();
    p->fillRect(rect, c.surfaceContainerLow);
    const auto* model = qobject_cast<const ContainerTableModel*>(this->model());
    // The header check box is drawn only when the model is editable. Its state follows
    // overallSelectionState(): Checked draws on, PartiallyChecked draws the no-change mark, and
    // anything else draws off.
    if (logicalIndex == ContainerTableModel::Select) {
        if (model && !model->isReadOnly()) {
            QStyleOptionButton opt;
            opt.rect = ContainerTableDelegate::checkBoxRect(rect);
            const Qt::CheckState state = model->overallSelectionState();
            opt.state = QStyle::State_Enabled
                | (state == Qt::Checked                 ? QStyle::State_On
                        : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                        : QStyle::State_Off);
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, this);
        }
    } else {
        // The Actions title gets a 1 px divider on its left and a 10 px text inset to clear it.
        if (logicalIndex == ContainerTableModel::Actions)
            p->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), c.outlineVariant);
        QFont f = AppText::labelSmall().font;
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        p->setFont(f);
        p->setPen(c.onSurfaceVariant);
        const QRect text = rect.adjusted(logicalIndex == ContainerTableModel::Actions ? 10 : 0, 0, -12, 0);
        const QString title = model ? model->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        p->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(title, Qt::ElideRight, text.width()));
    }
    // Every section, including the selection column, gets the bottom rule.
    p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c.outlineVariant);
    p->restore();
}

void ContainerTableHeader::mousePressEvent(QMouseEvent* event)
{
    // Sections neither move nor sort; only the check box reacts (on release).
    event->accept();
}

// Only a left-button release over the selection section of an editable model asks to toggle all.
// The event is accepted either way, so the base class never sees it.
void ContainerTableHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const auto* model = qobject_cast<const ContainerTableModel*>(this->model());
    if (event->button() == Qt::LeftButton && model && !model->isReadOnly()
        && logicalIndexAt(event->position().toPoint()) == ContainerTableModel::Select)
        emit toggleAllRequested();
    event->accept();
}

ContainerTable::ContainerTable(ContainerTableModel* model, QWidget* parent)
    : QFrame(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("containerTable"));
    setFrameShape(QFrame::NoFrame);
    // The rounded, thinly outlined frame around the table.
    const ColorScheme& c = AppTheme::current().colors;
    // The ID selector matches only this frame's object name, so the border does not cascade to
    // child widgets.
    setStyleSheet(
        QStringLiteral("#containerTable { border: 1px solid %1; border-radius: 12px; }").arg(c.outlineVariant.name()));
    auto* layout = new QVBoxLayout(this);
    // The 1 px margins keep the view inside the 1 px border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    view_ = new ContainerTreeView(this);
    view_->setObjectName(QStringLiteral("containerTableView"));
    header_ = new ContainerTableHeader(view_);
    view_->setHeader(header_);
    view_->setModel(model_);
    delegate_ = new ContainerTableDelegate(view_);
    view_->setItemDelegate(delegate_);
    view_->setAccessibleName(QStringLiteral("Containers"));
    // Needed by eventFilter() to track viewport width changes.
    view_->viewport()->installEventFilter(this);
    layout->addWidget(view_, 1);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.outlineVariant.name()));
    layout->addWidget(divider);
    footer_ = AppText::label(QString(), AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    footer_->setObjectName(QStringLiteral("containerTableFooter"));
    footer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer_->setContentsMargins(12, 8, 16, 8);
    layout->addWidget(footer_);

    // Selects every container unless all are already selected, in which case it clears them. A
    // partly selected table therefore becomes fully selected.
    connect(header_, &ContainerTableHeader::toggleAllRequested, this, [this] {
        const QList<FleetContainer> all = model_->allContainers();
        emit toggledAll(all, model_->overallSelectionState() != Qt::Checked);
    });
    connect(delegate_, &ContainerTableDelegate::toggleRequested, this, &ContainerTable::toggleIndex);
    connect(delegate_, &ContainerTableDelegate::groupTapped, this, [this](const QModelIndex& index) {
        if (const ContainerTableModel::Group* g = model_->groupAt(index))
            toggleGroup(g->name);
    });
    connect(delegate_, &ContainerTableDelegate::rowTapped, this, [this](const QModelIndex& index) {
        if (const ContainerTableModel::Row* r = model_->rowAt(index))
            emit opened(r->container);
    });
    connect(delegate_, &ContainerTableDelegate::actionRequested, this,
        [this](const QModelIndex& index, ContainerRowAction action) {
            if (const ContainerTableModel::Row* r = model_->rowAt(index))
                emit actionRequested(r->container, action);
        });
    connect(delegate_, &ContainerTableDelegate::moreActionsRequested, this,
        [this](const QModelIndex& index, const QPoint& at) { showMenu(index, at, false); });
    connect(view_, &ContainerTreeView::menuRequested, this,
        [this](const QModelIndex& index, const QPoint& at) { showMenu(index, at, true); });
    // Enter on a group row collapses or expands it; on a container row it opens the container.
    connect(view_, &ContainerTreeView::keyActivated, this, [this](const QModelIndex& index) {
        if (const ContainerTableModel::Group* g = model_->groupAt(index))
            toggleGroup(g->name);
        else if (const ContainerTableModel::Row* r = model_->rowAt(index))
            emit opened(r->container);
    });
    // When editable, this toggles selection (all of a group's rows for a group). When read-only,
    // it only collapses or expands groups, and does nothing on a container row.
    connect(view_, &ContainerTreeView::keyToggled, this, [this](const QModelIndex& index) {
        if (!model_->isReadOnly())
            toggleIndex(index);
        else if (const ContainerTableModel::Group* g = model_->groupAt(index))
            toggleGroup(g->name);
    });
    // WidgetShortcut limits Select All to when the view has focus. The shortcut reuses the
    // header's signal, so it behaves exactly like a click on the header check box.
    auto* selectAll = new QShortcut(QKeySequence::SelectAll, view_);
    selectAll->setContext(Qt::WidgetShortcut);
    connect(selectAll, &QShortcut::activated, header_, &ContainerTableHeader::toggleAllRequested);

    // Only top-level rows can be groups. expandGroups() restores their collapsed state from
    // collapsed_.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            expandGroups(first, last);
        updateFooter();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Group rows are 48 px and container rows 56 px (see the delegate's sizeHint), so uniform
        // heights are allowed only without groups.
        view_->setUniformRowHeights(!model_->isGrouped());
        expandGroups(0, model_->rowCount() - 1);
        updateFooter();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ContainerTable::updateFooter);
    // Repaints the header so its overall check box follows selection changes.
    connect(model_, &QAbstractItemModel::dataChanged, header_->viewport(), qOverload<>(&QWidget::update));
    // Selected rows fade in and out: repaint at frame rate while a fade runs.
    auto* fade = new QTimer(this);
    fade->setInterval(16);
    // The timer stops itself once the model reports no fade. fadeStarted restarts it only when
    // idle, so a running timer is not reset.
    connect(fade, &QTimer::timeout, this, [this, fade] {
        view_->viewport()->update();
        if (!model_->fading())
            fade->stop();
    });
    connect(model_, &ContainerTableModel::fadeStarted, fade, [fade] {
        if (!fade->isActive())
            fade->start();
    });
    // Same setup as on modelReset, because the model may already hold rows when the table is
    // built.
    view_->setUniformRowHeights(!model_->isGrouped());
    expandGroups(0, model_->rowCount() - 1);
    updateFooter();
}

// Does nothing when the model is not grouped. For each top-level row from first to last that is a
// group, it expands the row unless its name is in collapsed_. Keying by name lets the state
// survive resets.
void ContainerTable::expandGroups(int first, int last)
{
    if (!model_->isGrouped())
        return;
    for (int i = first; i <= last; ++i) {
        const QModelIndex index = model_->index(i, 0);
        if (const ContainerTableModel::Group* g = model_->groupAt(index))
            view_->setExpanded(index, !collapsed_.contains(g->name));
    }
}

void ContainerTable::toggleGroup(const QString& name)
{
    // The name is flipped in collapsed_ even when no such group is shown now; expandGroups()
    // applies it once the group appears.
    if (!collapsed_.remove(name))
        collapsed_.insert(name);
    const QModelIndex index = model_->groupIndex(name);
    if (index.isValid())
        view_->setExpanded(index, !collapsed_.contains(name));
}

void ContainerTable::resetGroups()
{
    collapsed_.clear();
    expandGroups(0, model_->rowCount() - 1);
}

// For a group, it emits toggledAll with all the group's containers, with value true unless every
// row is already selected. For a container row, it emits toggled.
void ContainerTable::toggleIndex(const QModelIndex& index)
{
    if (const ContainerTableModel::Group* g = model_->groupAt(index)) {
        QList<FleetContainer> containers;
        containers.reserve(g->rows.size());
        for (const auto& r : g->rows)
            containers.append(r->container);
        emit toggledAll(containers, model_->selectionState(g->rows) != Qt::Checked);
    } else if (const ContainerTableModel::Row* r = model_->rowAt(index)) {
        emit toggled(r->container);
    }
}

void ContainerTable::updateFooter()
{
    // For example, 1 gives "Showing 1 item", while 0 and 3 give "Showing 0 items" and "Showing 3
    // items".
    const int n = model_->containerCount();
    footer_->setText(
        QStringLiteral("Showing %1 %2").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items")));
}

void ContainerTable::showMenu(const QModelIndex& index, const QPoint& globalPos, bool lifecycleToo)
{
    // Group rows have no menu: rowAt returns null for them.
    const ContainerTableModel::Row* row = model_->rowAt(index);
    if (!row)
        return;
    // A copy, because each action's lambda captures it and runs after this call returns. The menu
    // deletes itself on close.
    const FleetContainer container = row->container;
    const ColorScheme& c = AppTheme::current().colors;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const char* icon, const QString& text, ContainerRowAction action, bool enabled = true) {
        QAction* a = menu->addAction(AppIcons::icon(AppIcons::Ref(icon), c.onSurfaceVariant), text);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, container, action] { emit actionRequested(container, action); });
    };
    // The keyboard's menu offers every button of the row; the "More actions" button its three entries.
    if (lifecycleToo) {
        // The cell only feeds containerActionButtons; the menu uses each button's label, icon,
        // action and enabled flag, never its geometry.
        const QRect cell(0, 0, 212, 56);
        for (const ContainerActionButton& b :
            containerActionButtons(cell, container.container.state, row->view.connected, model_->isReadOnly())) {
            // The "More actions" button is skipped because its entries are added below.
            if (b.menu)
                continue;
            add(b.icon.toLatin1().constData(), b.label, b.action, b.enabled);
        }
        // The separator is added only when editable, because only then do the three entries
        // follow.
        if (!model_->isReadOnly())
            menu->addSeparator();
    }
    // When read-only, the row's buttons are Details and Logs already, so the menu stops here
    // instead of repeating them.
    if (lifecycleToo && model_->isReadOnly()) {
        menu->popup(globalPos);
        return;
    }
    add("info", QStringLiteral("Details"), ContainerRowAction::Details);
    add("description", QStringLiteral("Logs"), ContainerRowAction::Logs);
    add("terminal", QStringLiteral("Terminal"), ContainerRowAction::Terminal);
    menu->popup(globalPos);
}

void ContainerTable::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutColumns();
}

bool ContainerTable::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll bar that comes or goes changes the viewport's width.
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    return QFrame::eventFilter(watched, event);
}

// Which optional columns show follows the frame's width, but sizes use the viewport's width, or
// the frame's width minus its 2 border pixels before the viewport has one. Worked example: an
// available width of 998 at frame width 1000 gives fixed = 48+140+212 = 400 and weights = 11, so
// share = 598. Name gets 217, Image 163, and Server and Ports 108 each. used is 784, so Actions
// gets max(212, 214) = 214.
void ContainerTable::layoutColumns()
{
    columns_ = Columns::forWidth(width());
    view_->setColumnHidden(ContainerTableModel::Server, !columns_.server);
    view_->setColumnHidden(ContainerTableModel::Ports, !columns_.ports);
    view_->setColumnHidden(ContainerTableModel::ContainerId, !columns_.containerId);
    const int available = view_->viewport()->width() > 0 ? view_->viewport()->width() : width() - 2;
    int fixed = selectWidth + statusWidth + actionsWidth + (columns_.containerId ? idWidth : 0);
    int weights = 4 + 3 + (columns_.server ? 2 : 0) + (columns_.ports ? 2 : 0);
    const int share = std::max(0, available - fixed);
    // Integer division rounds each part down; the remainder ends up in the Actions column.
    auto part = [&](int weight) { return share * weight / weights; };
    header_->resizeSection(ContainerTableModel::Select, selectWidth);
    header_->resizeSection(ContainerTableModel::Name, part(4));
    header_->resizeSection(ContainerTableModel::Status, statusWidth);
    header_->resizeSection(ContainerTableModel::Image, part(3));
    header_->resizeSection(ContainerTableModel::Server, columns_.server ? part(2) : 0);
    header_->resizeSection(ContainerTableModel::Ports, columns_.ports ? part(2) : 0);
    // Set even when the column is hidden; setColumnHidden alone decides whether it shows.
    header_->resizeSection(ContainerTableModel::ContainerId, idWidth);
    // The actions column takes what rounding left over.
    const int used = selectWidth + part(4) + statusWidth + part(3) + (columns_.server ? part(2) : 0)
        + (columns_.ports ? part(2) : 0) + (columns_.containerId ? idWidth : 0);
    header_->resizeSection(ContainerTableModel::Actions, std::max(actionsWidth, available - used));
}
