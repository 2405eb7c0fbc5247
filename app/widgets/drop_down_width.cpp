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

// The width `combo` may take: its window's width less a margin, and inside a scroll area that scrolls only
// up and down (a dialog's form), what that area leaves right of the drop-down beside a scroll bar.
int room(const QComboBox* combo)
{
    int room = combo->window()->width() - windowMargin;
    for (const QWidget* w = combo->parentWidget(); w && w != combo->window(); w = w->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(w);
        if (!area || !area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        int width = area->width() - 2 * area->frameWidth();
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            width -= area->verticalScrollBar()->sizeHint().width();
        room = std::min(room, width - combo->mapTo(area->widget(), QPoint(0, 0)).x());
        break;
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
    const int limit = std::max(room(combo_), combo_->minimumWidth());
    const int width = needed(combo_, limit);
    // Only ever widened: a page's own minimum stays, and a fixed width becomes a floor.
    if (combo_->maximumWidth() < width)
        combo_->setMaximumWidth(width);
    if (combo_->minimumWidth() < width)
        combo_->setMinimumWidth(width);
}

bool DropDownWidth::eventFilter(QObject* watched, QEvent* event)
{
    if (current_ && event->type() == QEvent::Show && watched == combo_->view()->window()) {
        AppStyle::keepInside(combo_->view()->window(), combo_->window());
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
