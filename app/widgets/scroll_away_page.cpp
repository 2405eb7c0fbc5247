#include "widgets/scroll_away_page.h"

#include "widgets/column_scroll_area.h"
#include "widgets/floating_action_button.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

QModelIndex lastShownRow(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return {};
    const auto* tree = qobject_cast<const QTreeView*>(view);
    QModelIndex parent = view->rootIndex();
    QModelIndex last;
    while (model->rowCount(parent) > 0) {
        last = model->index(model->rowCount(parent) - 1, 0, parent);
        if (!tree || !tree->isExpanded(last))
            break;
        parent = last;
    }
    return last;
}

namespace {

// A wheel's vertical movement in pixels: a notch moves the header as far as it would move a list.
int wheelPixels(const QWheelEvent* wheel)
{
    if (!wheel->pixelDelta().isNull())
        return wheel->pixelDelta().y();
    if (std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y()))
        return 0;
    return wheel->angleDelta().y() * QApplication::wheelScrollLines() * 20 / 120;
}

bool atTop(const QAbstractScrollArea* list)
{
    return list->verticalScrollBar()->value() <= list->verticalScrollBar()->minimum();
}

bool canScroll(const QAbstractScrollArea* list)
{
    return list->verticalScrollBar()->maximum() > list->verticalScrollBar()->minimum();
}

// How tall the rows of `list` are from the top of its viewport (the list at its top); -1 when unknown.
int rowsHeight(const QAbstractScrollArea* list)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(list)) {
        if (!view->model())
            return -1;
        const QModelIndex last = lastShownRow(view);
        if (!last.isValid())
            return 0;
        return view->visualRect(last).bottom() + 1 + view->verticalScrollBar()->value();
    }
    if (const auto* area = qobject_cast<const QScrollArea*>(list); area && area->widget()) {
        return heightAtWidth(area->widget(), area->viewport()->width());
    }
    return -1;
}

} // namespace

ScrollAwayPage::ScrollAwayPage(QWidget* parent)
    : QWidget(parent)
    , header_(new QWidget(this))
{
    setObjectName(QStringLiteral("scrollAwayPage"));
    header_->setObjectName(QStringLiteral("scrollAwayHeader"));
    auto* layout = new QVBoxLayout(header_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && offset_ > 0 && header_->isAncestorOf(now))
            setOffset(0);
    });
}

QVBoxLayout* ScrollAwayPage::headerLayout() const
{
    return static_cast<QVBoxLayout*>(header_->layout());
}

void ScrollAwayPage::setBody(QWidget* body)
{
    body_ = body;
    body->setParent(this);
    body->installEventFilter(this);
    place();
    updateGeometry();
}

void ScrollAwayPage::follow(QAbstractScrollArea* list)
{
    lists_.append(list);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    // An item view scrolls its current row into view by itself: half a second after a press on a row
    // cut at an edge, while a button is held near an edge, and when an answer removes the current row.
    // Each of these would move the rows (and with them the header) under the pointer; only the keys
    // keep the current row in view (see eventFilter).
    if (auto* view = qobject_cast<QAbstractItemView*>(list))
        view->setAutoScroll(false);
    // A list moved down by any means (keys, its scroll bar, a search hit) gets the whole height.
    QScrollBar* bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (value > bar->minimum() && bar->isVisible())
            setOffset(headerHeight());
    });
    // Rows that now fit (fewer of them, a wider window) take back the header's room they leave empty.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { giveBackIdleRoomLater(); });
    if (auto* view = qobject_cast<QAbstractItemView*>(list); view && view->model()) {
        // Rows gone while nothing scrolls move no scroll bar range.
        QAbstractItemModel* model = view->model();
        const auto giveBack = [this] { giveBackIdleRoomLater(); };
        connect(model, &QAbstractItemModel::rowsRemoved, this, giveBack);
        connect(model, &QAbstractItemModel::layoutChanged, this, giveBack);
        connect(model, &QAbstractItemModel::modelReset, this, giveBack);
    }
}

ScrollAwayPage::~ScrollAwayPage()
{
    // The lists, destroyed after this part of the page, say nothing more to it on their way out.
    for (const QPointer<QAbstractScrollArea>& list : std::as_const(lists_)) {
        if (!list)
            continue;
        list->removeEventFilter(this);
        list->viewport()->removeEventFilter(this);
        list->verticalScrollBar()->disconnect(this);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(list.data()); view && view->model())
            view->model()->disconnect(this);
    }
}

int ScrollAwayPage::headerHeight() const
{
    const int width = this->width();
    if (header_->hasHeightForWidth())
        return std::max(header_->heightForWidth(width), header_->minimumSizeHint().height());
    return header_->sizeHint().height();
}

void ScrollAwayPage::setOffset(int offset)
{
    const int height = headerHeight();
    offset = std::clamp(offset, 0, height);
    if (offset == offset_ && height == placedHeight_)
        return;
    offset_ = offset;
    placedHeight_ = height;
    place();
}

QSize ScrollAwayPage::sizeHint() const
{
    const QSize header = header_->sizeHint();
    const QSize body = body_ ? body_->sizeHint() : QSize(0, 0);
    return {std::max(header.width(), body.width()), header.height() + body.height()};
}

QSize ScrollAwayPage::minimumSizeHint() const
{
    // The header folds away, so only the list needs its height.
    const QSize body = body_ ? body_->minimumSizeHint() : QSize(0, 0);
    return {std::max(header_->minimumSizeHint().width(), body.width()), body.height()};
}

bool ScrollAwayPage::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

bool ScrollAwayPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == header_ || watched == body_)
        && (type == QEvent::LayoutRequest || type == QEvent::ShowToParent || type == QEvent::HideToParent)) {
        place();
        updateGeometry();
        return false;
    }
    if (type == QEvent::Resize && offset_ > 0) {
        for (const QPointer<QAbstractScrollArea>& l : std::as_const(lists_))
            if (l && watched == l->viewport())
                giveBackIdleRoomLater();
        return false;
    }
    if (type != QEvent::Wheel && type != QEvent::KeyPress)
        return false;
    QAbstractScrollArea* list = nullptr;
    for (const QPointer<QAbstractScrollArea>& l : std::as_const(lists_)) {
        if (l && (watched == l || watched == l->viewport()))
            list = l;
    }
    if (!list)
        return false;
    if (type == QEvent::Wheel)
        return scrollHeader(wheelPixels(static_cast<QWheelEvent*>(event)), list);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Home || key == Qt::Key_PageUp) && atTop(list))
        setOffset(0);
    if (auto* view = qobject_cast<QAbstractItemView*>(list); view && watched == view) {
        // The row the key made current is brought into view once the view has taken the key.
        QMetaObject::invokeMethod(
            view,
            [view, before = QPersistentModelIndex(view->currentIndex())] {
                const QModelIndex now = view->currentIndex();
                if (now.isValid() && now != before)
                    view->scrollTo(now);
            },
            Qt::QueuedConnection);
    }
    return false;
}

bool ScrollAwayPage::scrollHeader(int dy, QAbstractScrollArea* list)
{
    if (dy < 0 && offset_ < headerHeight() && (!list || canScroll(list))) {
        setOffset(offset_ - dy);
        return true;
    }
    if (dy > 0 && offset_ > 0 && (!list || atTop(list))) {
        setOffset(offset_ - dy);
        return true;
    }
    return false;
}

void ScrollAwayPage::wheelEvent(QWheelEvent* event)
{
    // A wheel over the header moves it as a wheel over the list would.
    if (!scrollHeader(wheelPixels(event), shownList()))
        event->ignore();
}

QAbstractScrollArea* ScrollAwayPage::shownList() const
{
    for (const QPointer<QAbstractScrollArea>& l : lists_) {
        if (l && l->isVisible())
            return l;
    }
    return nullptr;
}

void ScrollAwayPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ScrollAwayPage::giveBackIdleRoomLater()
{
    // A list lays out its rows from the event loop after a resize: measured once they are placed.
    if (!idlePending_ && offset_ > 0) {
        idlePending_ = true;
        QMetaObject::invokeMethod(this, &ScrollAwayPage::giveBackIdleRoom, Qt::QueuedConnection);
    }
}

void ScrollAwayPage::giveBackIdleRoom()
{
    idlePending_ = false;
    QAbstractScrollArea* list = shownList();
    if (offset_ == 0 || !list || canScroll(list))
        return;
    const int rows = rowsHeight(list);
    if (rows < 0)
        return;
    // The room a floating button over the list keeps under its last row is the rows' own.
    int kept = 0;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(list))
        for (const FloatingActionButton* fab : window()->findChildren<FloatingActionButton*>())
            kept = std::max(kept, fab->coverOf(view));
    const int empty = list->viewport()->height() - rows - kept;
    if (empty > 0)
        setOffset(offset_ - empty);
}

void ScrollAwayPage::place()
{
    const int height = headerHeight();
    // A header scrolled away stays away when it grows (a banner shown while the user reads the list).
    offset_ = offset_ > 0 && offset_ >= placedHeight_ ? height : std::min(offset_, height);
    placedHeight_ = height;
    header_->setGeometry(0, -offset_, width(), height);
    if (body_) {
        const int top = height - offset_;
        body_->setGeometry(0, top, width(), std::max(0, this->height() - top));
    }
}
