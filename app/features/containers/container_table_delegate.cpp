/*
 * Paints every cell of the container table and turns clicks and pointer positions into signals and
 * tool tips. Group rows and container rows are painted by separate branches, each ending with a
 * bottom rule. containerActionButtons computes the Actions buttons' rectangles, icons and enabled
 * flags; paint, clicked, toolTipAt and the table's menu all call it, so drawn buttons, hit tests
 * and tool tips agree. Hover comes from the view's hoverPos(), and per-row selection fading from
 * the model's selectionAmount().
 */
#include "features/containers/container_table_delegate.h"

#include "features/containers/container_delegate_click.h"
#include "features/containers/container_table_model.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_pill.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// buttonSize is the square action button, buttonGap the space between buttons, cellGap the right
// margin kept free of text, and indent the Name offset of rows inside groups.
constexpr int buttonSize = 34, buttonGap = 4, cellGap = 12, indent = 24;
const QColor teal = QColor::fromRgba(0xFF34B8A6);
const QColor amber = QColor::fromRgba(0xFFE0A93B);
const QColor blue = QColor::fromRgba(0xFF6AA8F0);
const QColor red = QColor::fromRgba(0xFFF0625A);

// Single-line, left-aligned text, elided with an ellipsis to fit the rectangle's width.
void drawText(QPainter* p, const QRect& r, const TextStyle& style, const QString& text, int flags = Qt::AlignVCenter)
{
    p->setFont(style.font);
    p->setPen(style.color);
    p->drawText(r, flags | Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetrics(style.font).elidedText(text, Qt::ElideRight, r.width()));
}

// Falls back to the application style when the option has no widget.
void drawCheckBox(QPainter* p, const QRect& box, Qt::CheckState state, const QWidget* widget)
{
    QStyleOptionButton opt;
    opt.rect = box;
    opt.state = QStyle::State_Enabled;
    opt.state |= state == Qt::Checked   ? QStyle::State_On
        : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                        : QStyle::State_Off;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, p, widget);
}

// The "+N more" line under the first port, in the ports cell.
QRect moreRect(const QRect& cell)
{
    // Starts one pixel below the cell's centre, under the first port, which is drawn in the 17 px
    // above the centre. The tool-tip hit test uses the same rectangle.
    return QRect(cell.left(), cell.center().y() + 1, cell.width() - cellGap, 16);
}

} // namespace

// Buttons run left to right from 10 px into the cell, vertically centred, each 38 px after the
// last. Read-only gives only Details and Logs. Otherwise: Stop (filled) when running or paused,
// else Start; Resume when paused, else Pause (only while running); Restart (only while running);
// "More actions"; then Remove. Lifecycle buttons need a connection. With the cell at x 0, the
// buttons start at 10, 48, 86 and 124, and Remove at 171 after the 9 px divider gap.
QList<ContainerActionButton> containerActionButtons(
    const QRect& cell, const QString& state, bool connected, bool readOnly)
{
    QList<ContainerActionButton> buttons;
    const int top = cell.top() + (cell.height() - buttonSize) / 2;
    int x = cell.left() + 10;
    auto add = [&](ContainerRowAction action, const char* icon, QColor color, const char* label, bool enabled,
                   bool emphasised = false, bool menu = false) {
        buttons.append({QRect(x, top, buttonSize, buttonSize), action, QString::fromLatin1(icon), color,
            QString::fromLatin1(label), enabled, emphasised, menu});
        x += buttonSize + buttonGap;
    };
    if (readOnly) {
        add(ContainerRowAction::Details, "info", AppTheme::current().colors.onSurfaceVariant, "Details", true);
        add(ContainerRowAction::Logs, "description", AppTheme::current().colors.onSurfaceVariant, "Logs", true);
        return buttons;
    }
    // Only "running" and "paused" are special; every other state is treated as stopped.
    const bool running = state == QLatin1String("running");
    const bool paused = state == QLatin1String("paused");
    if (running || paused)
        add(ContainerRowAction::Stop, "stop", teal, "Stop", connected, true);
    else
        add(ContainerRowAction::Start, "play_arrow", teal, "Start", connected);
    if (paused)
        add(ContainerRowAction::Resume, "play_circle", amber, "Resume", connected);
    else
        add(ContainerRowAction::Pause, "pause", amber, "Pause", connected && running);
    add(ContainerRowAction::Restart, "restart_alt", blue, "Restart", connected && running);
    add(ContainerRowAction::Details, "more_vert", AppTheme::current().colors.onSurfaceVariant, "More actions", true,
        false, true);
    x += 2 + 1 + 6; // the thin divider before "Remove"
    add(ContainerRowAction::Remove, "delete", red, "Remove", connected);
    return buttons;
}

ContainerTableDelegate::ContainerTableDelegate(ContainerTreeView* view)
    : ContainerClickDelegate(view)
    , view_(view)
{
}

// An 18 px box centred in the cell; the header uses it too, so its check box lines up with the
// rows'.
QRect ContainerTableDelegate::checkBoxRect(const QRect& cell)
{
    return QRect(cell.left() + (cell.width() - 18) / 2, cell.top() + (cell.height() - 18) / 2, 18, 18);
}

// Group rows are 48 px high and container rows 56 px; the width is nominal, since the header sets
// column widths.
QSize ContainerTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    return {40, model && model->groupAt(index) ? 48 : 56};
}

void ContainerTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    // Only a group or a container row is painted.
    if (!model || (!model->groupAt(index) && !model->rowAt(index)))
        return;
    const ColorScheme& c = AppTheme::current().colors;
    const QRect cell = option.rect;
    const QPoint hover = view_->hoverPos();
    // Only the y coordinate is compared, so every cell of the hovered row gets the tint.
    const bool rowHovered = hover.y() >= cell.top() && hover.y() <= cell.bottom();
    p->save();

    if (const ContainerTableModel::Group* g = model->groupAt(index)) {
        p->fillRect(cell, c.surfaceContainerLow);
        if (rowHovered)
            p->fillRect(cell, QColor(c.onSurface.red(), c.onSurface.green(), c.onSurface.blue(), 10));
        switch (index.column()) {
        case ContainerTableModel::Select:
            if (!model->isReadOnly())
                drawCheckBox(p, checkBoxRect(cell), model->selectionState(g->rows), option.widget);
            break;
        case ContainerTableModel::Name: {
            // Expansion is read from column 0, where the tree view keeps it, whichever column is
            // being painted.
            const bool expanded = view_->isExpanded(index.siblingAtColumn(0));
            const QRect arrow(cell.left(), cell.top() + (cell.height() - 20) / 2, 20, 20);
            p->drawPixmap(arrow,
                AppIcons::pixmap(AppIcons::Ref(expanded ? "expand_more" : "chevron_right"), c.onSurfaceVariant, 20,
                    p->device()->devicePixelRatioF()));
            const TextStyle title = AppText::titleSmall();
            const TextStyle small = AppText::bodySmall();
            const QString count = QString::number(g->rows.size());
            // The name is capped so the count still fits to its right. The count sits 8 px after
            // the name, e.g. "12" for a group of twelve.
            const int countWidth = QFontMetrics(small.font).horizontalAdvance(count) + 8;
            QRect text = cell.adjusted(28, 0, -cellGap - countWidth, 0);
            const int nameWidth = std::min(text.width(), QFontMetrics(title.font).horizontalAdvance(g->name) + 1);
            drawText(p, QRect(text.left(), cell.top(), nameWidth, cell.height()), title, g->name);
            drawText(p, QRect(text.left() + nameWidth + 8, cell.top(), countWidth, cell.height()),
                small.withColor(c.onSurfaceVariant), count);
            break;
        }
        case ContainerTableModel::Status: {
            // The group's pill is clamped to the cell minus cellGap, like a row's pill.
            const StatusResult status = ContainerTableModel::groupStatus(*g);
            QSize size = StatusPill::pillSize(status.label);
            size.setWidth(std::min(size.width(), cell.width() - cellGap));
            StatusPill::paint(p, QRect(QPoint(cell.left(), cell.top() + (cell.height() - size.height()) / 2), size),
                status.label, status.tone);
            break;
        }
        case ContainerTableModel::Actions:
            p->fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), c.outlineVariant);
            break;
        default:
            break;
        }
        p->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), c.outlineVariant);
        p->restore();
        return;
    }

    const ContainerTableModel::Row* row = model->rowAt(index);
    // amount drives the fade: the fill's alpha is 0.45 × amount, so half-way (0.5) gives 0.225.
    // The hover tint shows only while a row has no selection fill.
    const bool selected = model->selectedKeys().contains(row->key);
    const qreal amount = model->selectionAmount(row->key);
    if (amount > 0) {
        QColor fill = c.primaryContainer.isValid() ? c.primaryContainer : c.primary;
        fill.setAlphaF(float(0.45 * amount));
        p->fillRect(cell, fill);
    } else if (rowHovered) {
        p->fillRect(cell, QColor(c.onSurface.red(), c.onSurface.green(), c.onSurface.blue(), 8));
    }
    const ContainerInfo& info = row->container.container;
    switch (index.column()) {
    case ContainerTableModel::Select:
        if (!model->isReadOnly())
            drawCheckBox(p, checkBoxRect(cell), selected ? Qt::Checked : Qt::Unchecked, option.widget);
        break;
    case ContainerTableModel::Name: {
        // Rows inside groups are indented by 24 px.
        const QRect text = cell.adjusted(model->isGrouped() ? indent : 0, 0, -cellGap, 0);
        const TextStyle title = AppText::titleSmall();
        // With a detail line, the two lines are centred as one block with a 2 px gap; without it,
        // the name is centred alone.
        if (row->view.detail) {
            const int h1 = QFontMetrics(title.font).height();
            const TextStyle small = AppText::bodySmall().withColor(c.onSurfaceVariant);
            const int h2 = QFontMetrics(small.font).height();
            const int top = cell.top() + (cell.height() - h1 - h2 - 2) / 2;
            drawText(p, QRect(text.left(), top, text.width(), h1), title, info.name);
            drawText(p, QRect(text.left(), top + h1 + 2, text.width(), h2), small, *row->view.detail);
        } else {
            drawText(p, text, title, info.name);
        }
        break;
    }
    case ContainerTableModel::Status: {
        QSize size = StatusPill::pillSize(row->view.status.label);
        size.setWidth(std::min(size.width(), cell.width() - cellGap));
        StatusPill::paint(p, QRect(QPoint(cell.left(), cell.top() + (cell.height() - size.height()) / 2), size),
            row->view.status.label, row->view.status.tone);
        break;
    }
    case ContainerTableModel::Image:
        drawText(p, cell.adjusted(0, 0, -cellGap, 0), AppText::bodyMedium(), info.image.value_or(QStringLiteral("—")));
        break;
    case ContainerTableModel::Server:
        drawText(p, cell.adjusted(0, 0, -cellGap, 0), AppText::bodyMedium(), row->container.serverName);
        break;
    case ContainerTableModel::Ports: {
        const QRect text = cell.adjusted(0, 0, -cellGap, 0);
        // No ports draws a dash. One port is drawn centred. More than one draws the first above
        // the centre and an underlined "+N more" below it, e.g. "+2 more" for three ports; its
        // tool tip lists them all.
        if (row->ports.isEmpty()) {
            drawText(p, text, AppText::bodySmall().withColor(c.onSurfaceVariant), QStringLiteral("—"));
        } else if (row->ports.size() == 1) {
            drawText(p, text, AppText::mono(12.5).withColor(c.onSurface), row->ports.front());
        } else {
            drawText(p, QRect(text.left(), cell.center().y() - 17, text.width(), 17),
                AppText::mono(12.5).withColor(c.onSurface), row->ports.front());
            TextStyle more = AppText::bodySmall().withColor(blue);
            more.font.setUnderline(true);
            drawText(p, moreRect(cell), more, QStringLiteral("+%1 more").arg(row->ports.size() - 1));
        }
        break;
    }
    case ContainerTableModel::ContainerId:
        drawText(p, cell.adjusted(0, 0, -cellGap, 0), AppText::mono(), shortContainerId(info.containerId));
        break;
    case ContainerTableModel::Actions: {
        p->fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), c.outlineVariant);
        p->setRenderHint(QPainter::Antialiasing);
        const QList<ContainerActionButton> buttons
            = containerActionButtons(cell, info.state, row->view.connected, model->isReadOnly());
        for (const ContainerActionButton& b : buttons) {
            // The Remove divider is drawn 7 px left of the button, inside the 9 px gap
            // containerActionButtons leaves.
            if (b.action == ContainerRowAction::Remove && !model->isReadOnly())
                p->fillRect(QRect(b.rect.left() - 7, cell.top() + 12, 1, cell.height() - 24), c.outlineVariant);
            // Disabled buttons use the muted colour at half opacity. Enabled emphasised buttons
            // get a filled background, and a hovered button a 14% tint of its colour.
            QColor color = b.enabled ? b.color : AppColors::muted();
            if (!b.enabled)
                p->setOpacity(0.5);
            const bool hovered = b.enabled && b.rect.contains(hover);
            if (b.enabled && b.emphasised) {
                p->setPen(Qt::NoPen);
                p->setBrush(color);
                p->drawRoundedRect(QRectF(b.rect), 6, 6);
            } else if (hovered) {
                QColor h = color;
                h.setAlphaF(0.14f);
                p->setPen(Qt::NoPen);
                p->setBrush(h);
                p->drawRoundedRect(QRectF(b.rect), 6, 6);
            }
            const QColor iconColor = b.enabled && b.emphasised ? QColor::fromRgba(0xFF03211D) : color;
            // A 20 px icon inset 7 px is centred in the 34 px button.
            const QRect icon(b.rect.left() + 7, b.rect.top() + 7, 20, 20);
            p->drawPixmap(
                icon, AppIcons::pixmap(AppIcons::Ref(b.icon), iconColor, 20, p->device()->devicePixelRatioF()));
            // Reset on every button, because a disabled one lowered it.
            p->setOpacity(1.0);
        }
        break;
    }
    default:
        break;
    }
    p->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), c.outlineVariant);
    p->restore();
}

// Returns false only when the index is neither a group nor a row. On a group, the selection column
// of an editable model toggles the group's rows, and anywhere else collapses or expands it. On a
// container row, the selection column toggles the row, except when read-only, when it falls
// through to opening the row like any other column. Actions handles its own buttons.
bool ContainerTableDelegate::clicked(
    const ContainerClick& click, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const ContainerTableModel* model = click.model;
    const QPoint pos = click.pos;
    const QRect cell = option.rect;
    if (model->groupAt(index)) {
        if (index.column() == ContainerTableModel::Select && !model->isReadOnly()) {
            emit toggleRequested(index);
            return true;
        }
        emit groupTapped(index);
        return true;
    }
    const ContainerTableModel::Row* row = model->rowAt(index);
    if (!row)
        return false;
    switch (index.column()) {
    case ContainerTableModel::Select:
        if (model->isReadOnly())
            break;
        emit toggleRequested(index);
        return true;
    case ContainerTableModel::Actions:
        for (const ContainerActionButton& b :
            containerActionButtons(cell, row->container.container.state, row->view.connected, model->isReadOnly())) {
            if (!b.rect.contains(pos))
                continue;
            // A disabled button swallows the click without emitting anything.
            if (!b.enabled)
                return true;
            if (b.menu)
                emit moreActionsRequested(index, view_->viewport()->mapToGlobal(b.rect.bottomLeft()));
            else
                emit actionRequested(index, b.action);
            return true;
        }
        // Between the buttons nothing happens: the cell is the row's controls.
        return true;
    default:
        break;
    }
    emit rowTapped(index);
    return true;
}

// Returns full text for the columns that may be elided. For Ports, it returns every port only over
// the "+N more" line; for Actions, it returns the label of the button under the pointer. Groups
// and other places get no tool tip.
QString ContainerTableDelegate::toolTipAt(const QRect& cell, const QModelIndex& index, const QPoint& pos) const
{
    const ContainerTableModel* model = ContainerTableModel::of(index);
    const ContainerTableModel::Row* row = model ? model->rowAt(index) : nullptr;
    if (!row)
        return {};
    const ContainerInfo& info = row->container.container;
    switch (index.column()) {
    case ContainerTableModel::Name:
        return info.name;
    case ContainerTableModel::Image:
        return info.image.value_or(QStringLiteral("—"));
    case ContainerTableModel::Server:
        return row->container.serverName;
    case ContainerTableModel::ContainerId:
        return info.containerId;
    case ContainerTableModel::Ports:
        if (row->ports.size() > 1 && moreRect(cell).contains(pos))
            return row->ports.join(QLatin1Char('\n'));
        return {};
    case ContainerTableModel::Actions:
        for (const ContainerActionButton& b :
            containerActionButtons(cell, info.state, row->view.connected, model->isReadOnly()))
            if (b.rect.contains(pos))
                return b.label;
        return {};
    default:
        return {};
    }
}
