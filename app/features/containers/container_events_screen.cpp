/*
 * Loads one container's recent events through the API client and shows them in a list drawn by a
 * custom two-line delegate. The constructor builds a bar with a spinner and a refresh button over
 * the list, binds Ctrl+R, and starts the first load; refresh, the shortcut and the constructor all
 * go through reload(), which starts the load() coroutine without awaiting it. load() counts
 * generations, so that when loads overlap only the latest one writes to the list, and it checks a
 * QPointer after the await in case the screen was destroyed meanwhile. Event rows carry their
 * formatted time under SubtitleRole, which the delegate uses to choose between its two-line
 * drawing and the default one.
 */
#include "features/containers/container_events_screen.h"

#include "api/api_exception.h"
#include "api/containers_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace container_events_screen {

const QColor eventRed(0xF0, 0x62, 0x5A);
const QColor eventGreen(0x4C, 0xC2, 0x6A);
// A role of its own above Qt::UserRole holds the time text; the error and "No recent events" rows
// never set it, so they draw as plain default rows.
constexpr int SubtitleRole = Qt::UserRole + 1;

// A dense two-line row: icon, the action as title and the time below it.
class EventDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows without a subtitle keep the default height, raised to at least 40 pixels; event
        // rows are a fixed 52 pixels tall across the row's width.
        if (index.data(SubtitleRole).toString().isEmpty())
            return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 40));
        return {option.rect.width(), 52};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString subtitle = index.data(SubtitleRole).toString();
        if (subtitle.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws only the row's background, selection and hover state, because the text
        // and icon are cleared here and painted by hand below.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.icon = QIcon();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // Insets the row by 16 pixels on each side; the 24-pixel icon is centred vertically and
        // the text starts 40 pixels in. For a row from x 0 to 300 the icon spans 16 to 40 and the
        // text starts at 56.
        const QRect r = option.rect.adjusted(16, 0, -16, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        icon.paint(painter, QRect(r.left(), r.center().y() - 12, 24, 24));
        const QRect text = r.adjusted(40, 6, 0, -6);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(AppText::bodyMedium().font);
        // The title takes the upper half of the text box, aligned to its bottom, and the time
        // takes the lower half, aligned to its top, so the two lines meet at the middle of the
        // row. The title is elided to the box's width.
        painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
            option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->setFont(AppText::bodySmall().font);
        painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, subtitle);
        // A thin divider under every row but the last.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(AppTheme::current().colors.outlineVariant, 1));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        // Pairs with save() above, so the pen and font set here do not carry over into the next
        // rows painted.
        painter->restore();
    }
};

} // namespace container_events_screen

ContainerEventsScreen::ContainerEventsScreen(ApiClient* client, QString serverId, QString containerId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 4, 8, 4);
    bar->addStretch(1);
    spinner_ = new ProgressSpinner(20, this);
    spinner_->hide();
    bar->addWidget(spinner_);
    auto* refresh = AppBar::iconButton(AppIcons::Ref("refresh"), QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("refreshEvents"));
    connect(refresh, &QToolButton::clicked, this, &ContainerEventsScreen::reload);
    bar->addWidget(refresh);
    layout->addLayout(bar);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("events"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new container_events_screen::EventDelegate(list_));
    // Sizes vary because plain message rows and two-line event rows have different heights.
    list_->setUniformItemSizes(false);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(list_, 1);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    // Ctrl+R fires only while focus is inside this screen, so the same keys elsewhere in the
    // window are not taken.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ContainerEventsScreen::reload);

    reload();
}

void ContainerEventsScreen::reload()
{
    // The coroutine is not awaited here; load() itself discards results that arrive after a newer
    // load or after the screen is gone.
    runDetached(load());
}

AppIcons::Ref ContainerEventsScreen::iconFor(const QString& action)
{
    // Built once on the first call. Keys match the whole action, so "health_status: healthy" must
    // match exactly, and anything else falls back to the empty circle.
    static const QHash<QString, AppIcons::Ref> icons{
        {"start", AppIcons::Ref("play_arrow")},
        {"stop", AppIcons::Ref("stop")},
        {"die", AppIcons::Ref("stop")},
        {"kill", AppIcons::Ref("warning_amber")},
        {"restart", AppIcons::Ref("refresh")},
        {"pause", AppIcons::Ref("pause")},
        {"unpause", AppIcons::Ref("play_circle")},
        {"health_status: healthy", AppIcons::Ref("check_circle")},
        {"health_status: unhealthy", AppIcons::Ref("error_outline")},
        {"oom", AppIcons::Ref("memory")},
        {"destroy", AppIcons::Ref("delete")},
    };
    return icons.value(action, AppIcons::Ref("radio_button_unchecked"));
}

std::optional<QColor> ContainerEventsScreen::colorFor(const QString& action)
{
    // Unlike iconFor, this matches parts of the action, so any action containing "unhealthy" is
    // red, for example "health_status: unhealthy".
    if (action.contains(QLatin1String("unhealthy")))
        return container_events_screen::eventRed;
    if (action == QLatin1String("die") || action == QLatin1String("oom") || action == QLatin1String("kill"))
        return container_events_screen::eventRed;
    // "start" must match whole, so "restart" gets no colour and is drawn in the plain text colour.
    if (action == QLatin1String("start") || action.contains(QLatin1String("health_status: healthy")))
        return container_events_screen::eventGreen;
    return std::nullopt;
}

QCoro::Task<void> ContainerEventsScreen::load()
{
    QPointer<ContainerEventsScreen> self(this);
    // Each call takes a new generation; a call that finds a larger one after its await was
    // overtaken and leaves the list to the newer call.
    const int generation = ++generation_;
    loading_ = true;
    spinner_->show();
    QList<ContainerEvent> events;
    std::optional<QString> error;
    try {
        QCoro::Task<QList<ContainerEvent>> request = client_->listContainerEvents(serverId_, containerId_);
        events = co_await std::move(request);
    } catch (const std::exception& e) {
        // Any failure of the request becomes a message row instead of escaping the detached
        // coroutine.
        error = errorText(e);
    }
    // A stale or orphaned result returns before touching loading_ or the spinner, which the newer
    // load or nobody now owns.
    if (!self || generation != generation_)
        co_return;
    loading_ = false;
    spinner_->hide();
    list_->clear();
    if (error) {
        list_->addItem(QStringLiteral("Failed to load events: ") + *error);
        co_return;
    }
    if (events.isEmpty()) {
        list_->addItem(QStringLiteral("No recent events"));
        co_return;
    }
    const QColor plain = palette().color(QPalette::WindowText);
    // Walks the received list from its end, so the last event received is the top row.
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        auto* item = new QListWidgetItem(it->action);
        item->setIcon(AppIcons::icon(iconFor(it->action), colorFor(it->action).value_or(plain)));
        item->setData(container_events_screen::SubtitleRole, formatExactTimestamp(it->timestamp));
        // The full action goes in the tooltip, because the title may be elided.
        item->setToolTip(plainToolTip(it->action));
        list_->addItem(item);
    }
}
