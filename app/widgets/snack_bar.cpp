#include "widgets/snack_bar.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/formatting.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

SnackBar* SnackBar::show(QWidget* anchor, const QString& text, std::optional<QString> actionLabel,
    std::function<void()> onAction, int durationMs)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    if (SnackBar* old = current(window))
        old->dismiss();
    auto* bar = new SnackBar(window, text, std::move(actionLabel), std::move(onAction), durationMs);
    bar->QFrame::show();
    bar->raise();
    return bar;
}

SnackBar* SnackBar::current(const QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    for (SnackBar* bar : anchor->window()->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->property("dismissed").toBool())
            return bar;
    }
    return nullptr;
}

SnackBar::SnackBar(QWidget* window, const QString& text, std::optional<QString> actionLabel,
    std::function<void()> onAction, int durationMs)
    : QFrame(window)
    , onAction_(std::move(onAction))
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("snackBar"));
    setStyleSheet(
        QStringLiteral("#snackBar { background: %1; border-radius: 10px; }").arg(c.surfaceContainerHighest.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    text_ = AppText::label(text, AppText::bodyMedium(), this);
    text_->setWordWrap(true);
    text_->setMinimumHeight(36);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_, 1);
    if (actionLabel && onAction_) {
        auto* button = new QPushButton(*actionLabel, this);
        AppTheme::setRole(button, "text");
        connect(button, &QPushButton::clicked, this, [this] {
            auto callback = onAction_;
            dismiss();
            callback();
        });
        layout->addWidget(button);
        hasAction_ = true;
    }
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("dismissSnackBar"));
    close->setIcon(AppIcons::icon(AppIcons::Ref("close"), c.onSurfaceVariant));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setAccessibleName(QStringLiteral("Dismiss"));
    connect(close, &QToolButton::clicked, this, &SnackBar::dismiss);
    layout->addWidget(close);
    close_ = close;
    // What the bar keeps clear of may still be on its way (a page shown after the message), and may
    // move while it shows: any widget of the window shown, hidden, moved or resized places it again.
    qApp->installEventFilter(this);
    QTimer::singleShot(durationMs, this, &SnackBar::dismiss);
    place();
}

QString SnackBar::text() const
{
    return text_->text();
}

SnackBar::~SnackBar()
{
    giveRoomBack();
}

void SnackBar::dismiss()
{
    giveRoomBack();
    qApp->removeEventFilter(this);
    setProperty("dismissed", true);
    hide();
    deleteLater();
}

namespace snack_bar {
namespace {

// Space kept between the bar and the window's edge or what it keeps clear of.
constexpr int edgeGap = 16;
constexpr int clearGap = 8;

const QAbstractScrollArea* scrollAreaOf(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
            return area;
    }
    return nullptr;
}

// A button the bar may cover: where it shows, and how far the user can still scroll it up in its list.
struct Button {
    QRect shown;
    int scrollRoom = 0;
    QScrollArea* list = nullptr;
};

// Where the bar goes, and the lists whose last rows it covers there, with the room each needs to scroll
// them out from under it.
struct Placement {
    int floor = 0;
    QList<std::pair<QScrollArea*, int>> lists;
};

// The bottom edge the bar may reach over `window`: above the bands along the window's bottom (the
// status bar, a navigation bar, a page's footer), then above any button the bar would cover and that
// cannot be scrolled out from under it (a fixed one, or one near the end of its list) when the lower
// half of the window has a free place for it.
Placement floorFor(const QWidget* window, const QWidget* bar, int width, int height)
{
    const QRect area = window->rect();
    QList<QRect> bands;
    QList<Button> buttons;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w == bar || bar->isAncestorOf(w) || w->isWindow())
            continue;
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()) & area;
        if (r.isEmpty())
            continue;
        const QAbstractScrollArea* scroll = scrollAreaOf(w, window);
        if (qobject_cast<const QAbstractButton*>(w)) {
            if (!scroll) {
                buttons.append({r});
                continue;
            }
            const QWidget* port = scroll->viewport();
            const QRect shown = r & QRect(port->mapTo(window, QPoint(0, 0)), port->size());
            const QScrollBar* scrollBar = scroll->verticalScrollBar();
            if (!shown.isEmpty())
                buttons.append({shown, scrollBar->maximum() - scrollBar->value(),
                    qobject_cast<QScrollArea*>(const_cast<QAbstractScrollArea*>(scroll))});
        } else if (!scroll && r.width() >= area.width() / 2 && r.height() <= 96) {
            bands.append(r);
        }
    }
    const int lowest = area.height() / 2;
    int floor = area.bottom() + 1;
    for (bool moved = true; moved && floor > lowest;) {
        moved = false;
        for (const QRect& r : std::as_const(bands)) {
            if (r.bottom() + 1 >= floor && r.top() < floor) {
                floor = r.top();
                moved = true;
            }
        }
    }
    floor -= floor > area.bottom() ? edgeGap : clearGap;
    const int usual = std::max(floor, lowest);
    const int left = (area.width() - width) / 2;
    const auto covers = [&](int at) {
        const QRect place(left, at - height - clearGap, width, height + 2 * clearGap);
        for (const Button& b : std::as_const(buttons)) {
            if (b.shown.intersects(place) && b.shown.bottom() - b.scrollRoom >= place.top())
                return &b;
        }
        return static_cast<const Button*>(nullptr);
    };
    for (const Button* b = covers(floor); b; b = covers(floor)) {
        floor = b->shown.top() - clearGap;
        // Rows of buttons up to the window's middle leave no free place: the bar then stays at its
        // usual place rather than over the middle of the page, and the lists it covers need room.
        if (floor - height < lowest) {
            Placement placement{usual, {}};
            const int top = usual - height - clearGap;
            for (const Button& c : std::as_const(buttons)) {
                const int room = c.shown.bottom() + 1 - top - c.scrollRoom;
                if (c.list && c.list->widget() && c.shown.intersects(QRect(left, top, width, height + 2 * clearGap))
                    && room > 0)
                    placement.lists.append({c.list, room});
            }
            return placement;
        }
    }
    return {floor, {}};
}

} // namespace
} // namespace snack_bar

void SnackBar::place()
{
    QWidget* window = parentWidget();
    // A compact window gives the bar its width and, unless it offers an action, a close button: it then
    // covers more of the page.
    const bool compact = isCompactWidth(window);
    close_->setVisible(compact && !hasAction_);
    const int width = std::min(window->width() - (compact ? 16 : 24), 560);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const snack_bar::Placement placement = snack_bar::floorFor(window, this, width, height);
    setGeometry((window->width() - width) / 2, placement.floor - height, width, height);
    for (const auto& [list, room] : placement.lists)
        reserveRoom(list, room);
    // Above what the window shows, also a page put in after the bar.
    raise();
}

void SnackBar::reserveRoom(QScrollArea* area, int room)
{
    QWidget* content = area->widget();
    auto it = std::find_if(
        reserved_.begin(), reserved_.end(), [content](const Reserved& r) { return r.content == content; });
    if (it == reserved_.end())
        it = reserved_.insert(reserved_.end(), {content, 0, content->minimumHeight()});
    // Blank room at the content's foot: its rows keep their places until the user scrolls.
    it->room += room;
    QMargins margins = content->contentsMargins();
    margins.setBottom(margins.bottom() + room);
    content->setContentsMargins(margins);
    content->setMinimumHeight(std::max(content->minimumHeight(), content->height() + room));
    // The area measures its scroll range again on a layout request of its own.
    QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
}

void SnackBar::giveRoomBack()
{
    for (const Reserved& r : std::as_const(reserved_)) {
        if (!r.content)
            continue;
        QMargins margins = r.content->contentsMargins();
        margins.setBottom(margins.bottom() - r.room);
        r.content->setContentsMargins(margins);
        r.content->setMinimumHeight(r.minimumHeight);
        if (QWidget* area = r.content->parentWidget() ? r.content->parentWidget()->parentWidget() : nullptr)
            QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
    }
    reserved_.clear();
}

void SnackBar::placeSoon()
{
    if (placing_)
        return;
    placing_ = true;
    QTimer::singleShot(0, this, [this] {
        placing_ = false;
        if (!property("dismissed").toBool())
            place();
    });
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest: {
        if (watched == this || !watched->isWidgetType())
            break;
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget == parentWidget() && event->type() == QEvent::Resize)
            place();
        else if (widget->window() == parentWidget() && !isAncestorOf(widget))
            placeSoon();
        break;
    }
    default:
        break;
    }
    return false;
}
