/*
 * Paints and handles the Deploy page's dense lists. DenseRowModel holds the rows and replaces them
 * all at once. One Delegate sizes each row from its number of subtitle lines and paints the
 * leading icon or dot, the elided title and subtitle lines, and the trailing action icons.
 * Painting, tooltips and click handling all place things through the same helpers (buttonRect,
 * textSpan), so a tooltip or click always matches the button that was drawn. DenseRowList turns a
 * left press and release on the same row into actionTriggered or rowActivated, and offers the same
 * actions through a context menu.
 */
#include "features/compose/dense_row_list.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/plain_text.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace dense_row_list {
namespace {

// Pixel metrics shared by painting, tooltips and hit testing; changing one changes all three
// together because each goes through buttonRect and textSpan.
constexpr int padX = 16, padY = 8, leadingWidth = 40, gap = 16, buttonSize = 40, iconSize = 22;

// Counts the lines split by "\n": "a\nb" gives 2 and an empty subtitle gives 0. A trailing newline
// counts as one more, empty, line.
int subtitleLines(const QString& subtitle)
{
    return subtitle.isEmpty() ? 0 : int(subtitle.count(QLatin1Char('\n'))) + 1;
}

// Buttons are placed right to left so the last action touches `right`. Example: with
// rowRect.right() at 499, right is 491; with two actions, action 0 has left 491 - 80 + 1 = 412 and
// covers 412..451, and action 1 covers 452..491. Each button is centered vertically in the row.
QRect buttonRect(const QRect& rowRect, int count, int i)
{
    // The +8 lets the buttons reach 8 pixels into the row's right padding.
    const int right = rowRect.right() - padX + 8;
    const int left = right - (count - i) * buttonSize + 1;
    return QRect(left, rowRect.top() + (rowRect.height() - buttonSize) / 2, buttonSize, buttonSize);
}

// Where the texts of a row with `actions` actions are drawn in `box`: between the leading icon and the
// actions.
std::pair<int, int> textSpan(const QRect& box, int actions)
{
    const int left = box.left() + padX + leadingWidth;
    // With actions, the text stops `gap` pixels before the leftmost button; with none, it stops at
    // the right padding. The width is clamped at 0 so a very narrow row never gets a negative
    // span.
    const int right = actions > 0 ? buttonRect(box, actions, 0).left() - gap : box.right() - padX;
    return {left, std::max(0, right - left)};
}

class Delegate final : public QStyledItemDelegate {
public:
    Delegate(DenseRowList* list)
        : QStyledItemDelegate(list)
        , list_(list)
    {
    }

    // The row height is the vertical padding, one title line and one line per subtitle line, with
    // 56 as the minimum. Example: a 20-pixel title and two 16-pixel subtitle lines give 16 + 20 +
    // 32 = 68; with no subtitle, 36 is raised to 56.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DenseRow& r = list_->rows()->row(index.row());
        const QFontMetrics title(AppText::bodyLarge().font);
        const QFontMetrics sub(AppText::bodySmall().font);
        const int h = padY * 2 + title.height() + subtitleLines(r.subtitle) * sub.height();
        return {200, std::max(h, 56)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& c = AppTheme::current().colors;
        const DenseRow& r = list_->rows()->row(index.row());
        const QRect box = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The translucent white hover tint follows the pointer because viewportEvent repaints on
        // every hover move.
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(box, QColor(255, 255, 255, 12));
        // The focus ring is drawn only while the list itself has focus, so the current row is not
        // outlined while focus is elsewhere.
        if (option.state & QStyle::State_HasFocus && list_->hasFocus()) {
            p->setPen(QPen(c.primary, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(box).adjusted(2, 2, -2, -2), 6, 6);
        }
        const QRect lead(box.left() + padX, box.top(), leadingWidth - 8, box.height());
        // A null icon falls back to a dot of radius 5, centered 6 pixels into the leading area, in
        // leadingColor or the outline color.
        if (!r.icon.isNull()) {
            const QColor tint = r.leadingColor.isValid() ? r.leadingColor : c.onSurfaceVariant;
            const QPixmap pm = AppIcons::pixmap(r.icon, tint, 24, p->device()->devicePixelRatioF());
            p->drawPixmap(lead.left(), lead.top() + (lead.height() - 24) / 2, 24, 24, pm);
        } else {
            p->setPen(Qt::NoPen);
            p->setBrush(r.leadingColor.isValid() ? r.leadingColor : c.outline);
            p->drawEllipse(QPointF(lead.left() + 6, lead.center().y() + 0.5), 5, 5);
        }
        const int n = int(r.actions.size());
        const auto [textLeft, width] = textSpan(box, n);
        const TextStyle titleStyle = AppText::bodyLarge();
        const TextStyle subStyle = AppText::bodySmall().withColor(c.onSurfaceVariant);
        const QFontMetrics tm(titleStyle.font), sm(subStyle.font);
        // The title and subtitle lines form one block that is centered vertically; the block uses
        // the same line count as sizeHint, so it fits the row height.
        const int total = tm.height() + subtitleLines(r.subtitle) * sm.height();
        int y = box.top() + (box.height() - total) / 2;
        p->setFont(titleStyle.font);
        p->setPen(titleStyle.color.isValid() ? titleStyle.color : c.onSurface);
        // The title is cut with an ellipsis to the text span; helpEvent then shows the whole text
        // as a tooltip.
        p->drawText(QRect(textLeft, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(r.title, Qt::ElideRight, width));
        y += tm.height();
        p->setFont(subStyle.font);
        p->setPen(subStyle.color);
        if (!r.subtitle.isEmpty()) {
            // Each subtitle line is elided and drawn on its own, one subtitle line height apart.
            for (const QString& line : r.subtitle.split(QLatin1Char('\n'))) {
                p->drawText(QRect(textLeft, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(line, Qt::ElideRight, width));
                y += sm.height();
            }
        }
        // Each action icon is centered in its buttonRect, the same rectangle that
        // mouseReleaseEvent and helpEvent hit-test.
        for (int i = 0; i < n; ++i) {
            const TableAction& a = r.actions.at(i);
            const QRect b = buttonRect(box, n, i);
            const QColor tint = a.color.isValid() ? a.color : c.onSurfaceVariant;
            const QPixmap pm = AppIcons::pixmap(a.icon, tint, iconSize, p->device()->devicePixelRatioF());
            p->drawPixmap(
                b.left() + (buttonSize - iconSize) / 2, b.top() + (buttonSize - iconSize) / 2, iconSize, iconSize, pm);
        }
        p->restore();
    }

    // Over an action button this shows that action's tip. Anywhere else in the row it shows the
    // full title and subtitle, but only when the painted text was cut.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            const DenseRow& r = list_->rows()->row(index.row());
            for (int i = 0; i < r.actions.size(); ++i) {
                const QRect b = buttonRect(option.rect, int(r.actions.size()), i);
                if (b.contains(event->pos())) {
                    QToolTip::showText(event->globalPos(), r.actions.at(i).tip, view->viewport(), b);
                    return true;
                }
            }
            // A title or line cut short shows whole in the tooltip.
            const int width = textSpan(option.rect, int(r.actions.size())).second;
            // This measures against the same textSpan width the painting uses, so the tooltip
            // appears exactly when an ellipsis was drawn.
            bool cut = QFontMetrics(AppText::bodyLarge().font).horizontalAdvance(r.title) > width;
            const QFontMetrics sub(AppText::bodySmall().font);
            for (const QString& line : r.subtitle.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                cut = cut || sub.horizontalAdvance(line) > width;
            if (cut)
                QToolTip::showText(event->globalPos(),
                    plainToolTip(r.subtitle.isEmpty() ? r.title : r.title + QLatin1Char('\n') + r.subtitle),
                    view->viewport(), option.rect);
            else
                QToolTip::hideText();
            // Returning true for every tooltip request on a row stops the base delegate from
            // showing its own DisplayRole tooltip.
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    DenseRowList* list_;
};

} // namespace
} // namespace dense_row_list

// A model reset tells the views to drop their current index and row geometry, which is needed
// because the whole list is replaced.
void DenseRowModel::setRows(QList<DenseRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int DenseRowModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DenseRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DenseRow& r = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return r.title;
    case SubtitleRole:
        return r.subtitle;
    // The accessible text joins the title, each subtitle line and the actions with commas.
    // Example: title "api" with subtitle "running\n2 services" gives "api, running, 2 services".
    case Qt::AccessibleTextRole: {
        QString text = r.title;
        if (!r.subtitle.isEmpty())
            text += QStringLiteral(", ") + QString(r.subtitle).replace(QLatin1Char('\n'), QStringLiteral(", "));
        if (!r.actions.isEmpty())
            text += QStringLiteral(", actions: ") + tableActionsAccessibleText(r.actions);
        return text;
    }
    default:
        return {};
    }
}

DenseRowList::DenseRowList(DenseRowModel* model, QWidget* parent)
    : QListView(parent)
    , model_(model)
{
    setModel(model);
    setItemDelegate(new dense_row_list::Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Rows are never selected; the current index only marks the row that keyboard keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setResizeMode(QListView::Adjust);
    // Hover events on the viewport, together with mouse tracking, drive the hover tint and
    // viewportEvent's repaints.
    viewport()->setAttribute(Qt::WA_Hover);
}

// Returns an empty rectangle for an unknown row or action index; otherwise returns the painted
// button rectangle, in viewport coordinates because visualRect uses them.
QRect DenseRowList::actionRect(int row, int i) const
{
    const QModelIndex index = model_->index(row);
    if (!index.isValid() || i < 0 || i >= model_->row(row).actions.size())
        return {};
    return dense_row_list::buttonRect(visualRect(index), int(model_->row(row).actions.size()), i);
}

void DenseRowList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press outside any row stores -1, so the matching release cannot count as a tap.
        pressedRow_ = index.isValid() ? index.row() : -1;
    }
    QListView::mousePressEvent(event);
}

void DenseRowList::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // std::exchange clears the stored row, so each press is acted on by one release only.
    const int pressed = std::exchange(pressedRow_, -1);
    // A release from another button, outside the rows, or on a row other than the pressed one goes
    // to the base class and triggers nothing.
    if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressed) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Making the tapped row current lets Enter and the menu key continue from it.
    setCurrentIndex(index);
    const int row = index.row();
    for (int i = 0; i < model_->row(row).actions.size(); ++i) {
        const QRect b = actionRect(row, i);
        if (b.contains(event->position().toPoint())) {
            // An action tap reports the button's bottom-left corner in global coordinates, so a
            // menu opened there appears just below the icon.
            emit actionTriggered(row, model_->row(row).actions.at(i).key, viewport()->mapToGlobal(b.bottomLeft()));
            event->accept();
            return;
        }
    }
    event->accept();
    emit rowActivated(row);
}

void DenseRowList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit rowActivated(current.row());
        return;
    }
    // The menu key or Shift+F10 opens the current row's menu at the row's center.
    if (current.isValid()
        && (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier))) {
        showRowMenu(current.row(), viewport()->mapToGlobal(visualRect(current).center()));
        return;
    }
    QListView::keyPressEvent(event);
}

void DenseRowList::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse right click uses the row under the pointer; a keyboard request uses the current row.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    showRowMenu(index.row(), event->globalPos());
}

void DenseRowList::showRowMenu(int row, const QPoint& globalPos)
{
    const DenseRow& r = model_->row(row);
    if (r.actions.isEmpty())
        return;
    auto* menu = new QMenu(this);
    // The menu deletes itself when it closes, so opening menus again and again does not pile them
    // up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TableAction& a : r.actions) {
        QAction* item = menu->addAction(AppIcons::icon(a.icon, AppTheme::current().colors.onSurfaceVariant), a.tip);
        const QString key = a.key;
        // The row and key are captured by value. A row index that is past the end of the list when
        // the entry is chosen is dropped.
        connect(item, &QAction::triggered, this, [this, row, key, globalPos] {
            if (row < model_->rowCount())
                emit actionTriggered(row, key, globalPos);
        });
    }
    menu->popup(globalPos);
}

bool DenseRowList::viewportEvent(QEvent* event)
{
    // Repainting on every hover move and on leaving lets the hover tint follow the pointer and
    // clear when it leaves.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave)
        viewport()->update();
    return QListView::viewportEvent(event);
}
