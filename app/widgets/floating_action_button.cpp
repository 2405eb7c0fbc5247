#include "widgets/floating_action_button.h"

#include "theme/app_theme.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace floating_action_button {
namespace {

// Where the last shown row of `list` ends, in pixels from the top of its content; 0 without rows.
int contentHeight(const QAbstractItemView* list)
{
    const QAbstractItemModel* model = list->model();
    if (!model)
        return 0;
    const auto* tree = qobject_cast<const QTreeView*>(list);
    QModelIndex parent = list->rootIndex();
    QModelIndex last;
    for (;;) {
        const int rows = model->rowCount(parent);
        if (rows == 0)
            break;
        last = model->index(rows - 1, 0, parent);
        if (!tree || !tree->isExpanded(last))
            break;
        parent = last;
    }
    if (!last.isValid())
        return 0;
    return list->visualRect(last).bottom() + 1 + list->verticalScrollBar()->value();
}

// Adds a floating button's cover to the scroll range a list sets itself: the list sets its range again
// whenever its rows or its size change, and the room is added each time.
class ListClearance final : public QObject {
public:
    ListClearance(QAbstractItemView* list, const FloatingActionButton* button)
        : QObject(list)
        , list_(list)
        , button_(button)
        , natural_(list->verticalScrollBar()->maximum())
    {
        connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
            if (adjusting_)
                return;
            natural_ = maximum;
            apply();
        });
        apply();
    }

    const QAbstractItemView* list() const { return list_; }

    void apply()
    {
        // Rows scrolled by pixels only: a list scrolled by whole rows has no room to give in pixels.
        if (list_->verticalScrollMode() != QAbstractItemView::ScrollPerPixel)
            return;
        const int room = button_ ? button_->coverOf(list_) : 0;
        int wanted = natural_;
        if (room > 0) {
            // Rows taller than the list tell their height by the range; shorter ones are measured.
            const int height = list_->viewport()->height();
            const int content = natural_ > 0 ? natural_ + height : contentHeight(list_);
            wanted = std::max(natural_, content + room - height);
        }
        QScrollBar* bar = list_->verticalScrollBar();
        if (bar->maximum() == wanted)
            return;
        adjusting_ = true;
        bar->setRange(bar->minimum(), wanted);
        adjusting_ = false;
    }

private:
    QAbstractItemView* list_;
    QPointer<const FloatingActionButton> button_;
    int natural_; // the range's end as the list set it
    bool adjusting_ = false;
};

} // namespace
} // namespace floating_action_button

FloatingActionButton::FloatingActionButton(const QIcon& icon, const QString& tooltip, QWidget* page)
    : QAbstractButton(page)
{
    setIcon(icon);
    setIconSize(QSize(24, 24));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
    page->installEventFilter(this);
    place();
}

void FloatingActionButton::setVisible(bool visible)
{
    QAbstractButton::setVisible(visible);
    keepListsClear();
}

int FloatingActionButton::coverOf(const QAbstractItemView* list) const
{
    QWidget* page = parentWidget();
    const QWidget* viewport = list->viewport();
    if (!page || !isVisibleTo(page) || !page->isAncestorOf(viewport))
        return 0;
    const QRect shown(viewport->mapTo(page, QPoint(0, 0)), viewport->size());
    const QRect button = geometry();
    if (!shown.intersects(button))
        return 0;
    return std::min(shown.bottom() - button.top() + 1, shown.height());
}

void FloatingActionButton::place()
{
    if (auto* page = parentWidget()) {
        move(page->width() - width() - 16, page->height() - height() - 16);
        raise();
    }
    keepListsClear();
}

void FloatingActionButton::keepListsClear()
{
    using floating_action_button::ListClearance;
    QWidget* page = parentWidget();
    if (!page)
        return;
    clearances_.removeAll(nullptr);
    for (QAbstractItemView* list : page->findChildren<QAbstractItemView*>()) {
        // Headings and the lists of drop-downs (popups, windows of their own) are not the page's lists.
        if (qobject_cast<QHeaderView*>(list) || list->window() != page->window())
            continue;
        const bool known = std::any_of(clearances_.cbegin(), clearances_.cend(),
            [list](const QPointer<QObject>& c) { return static_cast<ListClearance*>(c.data())->list() == list; });
        if (!known)
            clearances_.append(new ListClearance(list, this));
    }
    for (const QPointer<QObject>& c : std::as_const(clearances_))
        static_cast<ListClearance*>(c.data())->apply();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return false;
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = c.primary;
    if (isDown())
        fill = fill.lighter(112);
    else if (underMouse())
        fill = fill.lighter(106);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const QRect iconRect(QPoint((width() - 24) / 2, (height() - 24) / 2), QSize(24, 24));
    icon().paint(&p, iconRect);
}
