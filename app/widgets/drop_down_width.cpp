#include "widgets/drop_down_width.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

// Past this many entries the list is a picker to search, not a choice to read whole; the first ones
// give the width.
constexpr int measuredEntries = 500;
// Room kept between a widened drop-down and its window's edges.
constexpr int windowMargin = 48;

} // namespace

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
    if (icons)
        text += combo->iconSize().width() + 4;
    // The same measure the drop-down's own size hint takes: the style adds its padding, frame and arrow.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.iconSize = combo->iconSize();
    const QSize contents(text, std::max(metrics.height(), icons ? combo->iconSize().height() : 0));
    const int width = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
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
    const int limit = std::max(combo_->window()->width() - windowMargin, combo_->minimumWidth());
    const int width = needed(combo_, limit);
    // Only ever widened: a page's own minimum stays, and a fixed width becomes a floor.
    if (combo_->maximumWidth() < width)
        combo_->setMaximumWidth(width);
    if (combo_->minimumWidth() < width)
        combo_->setMinimumWidth(width);
}

bool DropDownWidth::eventFilter(QObject* watched, QEvent* event)
{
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
