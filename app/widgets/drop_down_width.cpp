#include "widgets/drop_down_width.h"

#include "theme/app_style.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

// Past this many entries the list is a picker to search, not a choice to read whole; the first ones
// give the width.
constexpr int measuredEntries = 500;
// Room kept between a widened drop-down and its window's edges.
constexpr int windowMargin = 48;

// The width a drop-down takes to show a text `text` pixels wide, with an icon when `icons`: the same measure
// its own size hint takes, the style adding its padding, frame and arrow.
int widthFor(const QComboBox* combo, int text, bool icons)
{
    if (icons)
        text += combo->iconSize().width() + 4;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    const QSize contents(text, std::max(combo->fontMetrics().height(), icons ? combo->iconSize().height() : 0));
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

// The area that scrolls `combo` up and down (a form's fields, a page's column), or null.
QScrollArea* scrollingArea(const QComboBox* combo)
{
    for (QWidget* w = combo->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w->parentWidget()); area && w == area->viewport())
            return area;
    return nullptr;
}

// The width `combo` may take: its window's width less a margin, and in a scrolled column what keeps it inside
// the viewport (as far from its right edge as from its left), so a long entry never widens the column under
// the area's scroll bar.
int room(const QComboBox* combo)
{
    int room = combo->window()->width() - windowMargin;
    if (QScrollArea* area = scrollingArea(combo)) {
        const int left = combo->mapTo(area->viewport(), QPoint(0, 0)).x() + area->horizontalScrollBar()->value();
        room = std::min(room, area->viewport()->width() - 2 * left);
    }
    return room;
}

} // namespace

void DropDownWidth::fitCurrent(QComboBox* combo, int maxWidth)
{
    keep(combo);
    auto* rule = combo->findChild<DropDownWidth*>(QString(), Qt::FindDirectChildrenOnly);
    rule->maxWidth_ = maxWidth;
    if (rule->current_)
        return;
    rule->current_ = true;
    // Its open list, wider than the drop-down, opens where it fits inside the window.
    combo->view()->window()->installEventFilter(rule);
}

void DropDownWidth::keep(QComboBox* combo)
{
    if (combo->findChild<DropDownWidth*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new DropDownWidth(combo);
}

DropDownWidth::DropDownWidth(QComboBox* combo)
    : QObject(combo)
    , combo_(combo)
{
    combo->installEventFilter(this);
}

int DropDownWidth::needed(const QComboBox* combo, int limit)
{
    const QFontMetrics metrics = combo->fontMetrics();
    int text = combo->placeholderText().isEmpty() ? 0 : metrics.horizontalAdvance(combo->placeholderText());
    bool icons = false;
    const int count = std::min(combo->count(), measuredEntries);
    for (int i = 0; i < count; ++i) {
        text = std::max(text, metrics.horizontalAdvance(combo->itemText(i)));
        icons = icons || !combo->itemIcon(i).isNull();
    }
    const int width = widthFor(combo, text, icons);
    return std::min(width, limit);
}

void DropDownWidth::follow(QAbstractItemModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model)
        return;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &DropDownWidth::fitLater);
    connect(model, &QAbstractItemModel::dataChanged, this, &DropDownWidth::fitLater);
    connect(model, &QAbstractItemModel::modelReset, this, &DropDownWidth::fitLater);
}

void DropDownWidth::fitLater()
{
    if (pending_ || !combo_->isVisible())
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &DropDownWidth::fit, Qt::QueuedConnection);
}

void DropDownWidth::fit()
{
    pending_ = false;
    if (!combo_->isVisible())
        return;
    if (current_) {
        const int limit = room(combo_);
        combo_->setFixedWidth(std::min(needed(combo_, limit), maxWidth_));
        // The open list shows every entry whole, also when it is wider than the drop-down.
        combo_->view()->setMinimumWidth(needed(combo_, limit));
        return;
    }
    // A scrolled column's viewport is followed: the room changes with its width.
    if (QScrollArea* area = scrollingArea(combo_); area && !areas_.contains(area->viewport())) {
        areas_.append(area->viewport());
        area->viewport()->installEventFilter(this);
    }
    if (ownMinimum_ < 0) {
        ownMinimum_ = combo_->minimumWidth();
        ownMaximum_ = combo_->maximumWidth();
    }
    const int width = needed(combo_, std::max(room(combo_), ownMinimum_));
    // Never narrower than the page made it: its own minimum stays, and a fixed width becomes a floor.
    combo_->setMaximumWidth(std::max(ownMaximum_, width));
    combo_->setMinimumWidth(std::max(ownMinimum_, width));
}

bool DropDownWidth::eventFilter(QObject* watched, QEvent* event)
{
    if (current_ && event->type() == QEvent::Show && watched == combo_->view()->window()) {
        AppStyle::keepInside(combo_->view()->window(), combo_->window());
        return false;
    }
    if (event->type() == QEvent::Resize && areas_.contains(watched)) {
        fitLater();
        return false;
    }
    if (watched == combo_) {
        switch (event->type()) {
        case QEvent::Show:
            follow(combo_->model());
            fit();
            break;
        case QEvent::FontChange:
        case QEvent::StyleChange:
            fitLater();
            break;
        default:
            break;
        }
    }
    return false;
}
