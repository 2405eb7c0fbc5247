#include "widgets/snack_bar.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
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
    }
    window->installEventFilter(this);
    QTimer::singleShot(durationMs, this, &SnackBar::dismiss);
    place();
}

QString SnackBar::text() const
{
    return text_->text();
}

void SnackBar::dismiss()
{
    setProperty("dismissed", true);
    hide();
    deleteLater();
}

namespace snack_bar {
namespace {

// Space kept between the bar and the window's edge or what it keeps clear of.
constexpr int edgeGap = 16;
constexpr int clearGap = 8;

bool inScrollArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    }
    return false;
}

// The bottom edge the bar may reach over `window`: above the bands along the window's bottom (the
// status bar, a navigation bar, a page's footer), then above any fixed button the bar would cover, and
// never into the window's upper half.
int floorFor(const QWidget* window, const QWidget* bar, int width, int height)
{
    const QRect area = window->rect();
    QList<QRect> bands;
    QList<QRect> buttons;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w == bar || bar->isAncestorOf(w) || w->isWindow())
            continue;
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()) & area;
        if (r.isEmpty())
            continue;
        // What scrolls can be scrolled clear of the bar; what stays put must not be covered.
        if (inScrollArea(w, window))
            continue;
        if (qobject_cast<const QAbstractButton*>(w))
            buttons.append(r);
        else if (r.width() >= area.width() / 2 && r.height() <= 96)
            bands.append(r);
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
    const int left = (area.width() - width) / 2;
    for (bool moved = true; moved && floor > lowest;) {
        moved = false;
        const QRect place(left, floor - height - clearGap, width, height + 2 * clearGap);
        for (const QRect& r : std::as_const(buttons)) {
            if (r.intersects(place)) {
                floor = r.top() - clearGap;
                moved = true;
            }
        }
    }
    return std::max(floor, lowest);
}

} // namespace
} // namespace snack_bar

void SnackBar::place()
{
    QWidget* window = parentWidget();
    const int width = std::min(window->width() - 24, 560);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const int floor = snack_bar::floorFor(window, this, width, height);
    setGeometry((window->width() - width) / 2, floor - height, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return false;
}
