/*
 * Shows one container's schedules in a stacked body with three pages: a spinner, a message label
 * and a scrollable list of rows. refresh() starts load(), which asks the client for the list and
 * rebuilds every row from it each time. Each row's switch and delete button start coroutines that
 * call the client and, on success, reload the whole list; failures show in a snack bar. The add
 * button is not in a layout: it floats over the body, and placeAddButton() repositions it on every
 * resize.
 */
#include "features/containers/container_schedules_screen.h"

#include "api/containers_api.h"
#include "api/run_detached.h"
#include "features/containers/schedule_dialog.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/list_row.h"
#include "widgets/press_guard.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/toggle_switch.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ContainerSchedulesScreen::ContainerSchedulesScreen(
    ApiClient* client, QString serverId, QString containerId, QString containerName, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , containerName_(std::move(containerName))
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QStringLiteral("Schedules — ") + containerName_, true));

    // The pages are added in this order (spinner, message, scroll area), and load() relies on the
    // list being index 2.
    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    message_ = AppText::label(QString(), AppText::bodyLarge().withColor(c.onSurfaceVariant), body_);
    message_->setObjectName(QStringLiteral("schedulesMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setContentsMargins(24, 24, 24, 24);
    body_->addWidget(message_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget on the scroll area reparents it.
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("scheduleList"));
    auto* listLayout = new QVBoxLayout(list_);
    // Room under the last row for the floating button.
    listLayout->setContentsMargins(8, 8, 8, 88);
    listLayout->setSpacing(0);
    // The schedule rows get their own layout, apart from the stretch below it, so load() can empty
    // it without losing the stretch.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    listLayout->addLayout(rows_);
    listLayout->addStretch(1);
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    layout->addWidget(body_, 1);

    // A direct child of the screen rather than of the layout, so it can sit over the list's
    // bottom-right corner.
    add_ = new QPushButton(AppIcons::icon(AppIcons::Ref("add"), c.onPrimary), QStringLiteral("Add schedule"), this);
    add_->setObjectName(QStringLiteral("addSchedule"));
    AppTheme::setRole(add_, "filled");
    add_->setIconSize(QSize(20, 20));
    add_->setMinimumHeight(56);
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, [this] { runDetached(addSchedule()); });
    // Placed once here as well as in resizeEvent, so it has a position before the first resize
    // arrives.
    placeAddButton();
    refresh();
}

QString ContainerSchedulesScreen::timeText(const Instant& time)
{
    return formatExactTimestamp(time);
}

// A "once" schedule shows its run time; any other type is described as recurring with its cron
// expression. A missing time or expression falls back to the same placeholder text.
QString ContainerSchedulesScreen::describe(const Schedule& schedule)
{
    const QString none = QStringLiteral("null");
    if (schedule.scheduleType == QLatin1String("once"))
        return QStringLiteral("Once at ") + (schedule.runOnceAt ? timeText(*schedule.runOnceAt) : none);
    return QStringLiteral("Recurring (") + schedule.cronExpr.value_or(none) + QStringLiteral(", UTC)");
}

void ContainerSchedulesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ContainerSchedulesScreen::placeAddButton()
{
    add_->adjustSize();
    // The width is the hint plus 24, but at least 160, and the height is fixed at 56. A hint of
    // 120 gives 160 and a hint of 150 gives 174. The button sits 16 px from the right and bottom
    // edges.
    const QSize size(std::max(add_->sizeHint().width() + 24, 160), 56);
    add_->setGeometry(QRect(QPoint(width() - size.width() - 16, height() - size.height() - 16), size));
    add_->raise();
}

void ContainerSchedulesScreen::refresh()
{
    runDetached(load());
}

void ContainerSchedulesScreen::showMessage(const QString& text)
{
    message_->setText(text);
    body_->setCurrentWidget(message_);
}

QCoro::Task<void> ContainerSchedulesScreen::load()
{
    // The ticket ties this load to slot_. After the await, results are shown only if
    // slot_.finish(ticket) returns true. isLoading() reports slot_.busy() in the meantime.
    const LoadSlot::Ticket ticket = slot_.start();
    body_->setCurrentWidget(loading_);
    // The screen can be destroyed while the request is pending; the QPointer then reads null and
    // nothing is touched.
    QPointer<ContainerSchedulesScreen> guard(this);
    try {
        const QList<Schedule> schedules = co_await client_->listSchedules(containerId_);
        if (!guard || !slot_.finish(ticket))
            co_return;
        // The switches are deleted together with their rows, so the list is emptied first;
        // otherwise switches() would return dangling pointers.
        switches_.clear();
        // takeAt(0) until it returns null empties rows_. Both the row widget and its layout item
        // are deleted.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (schedules.isEmpty()) {
            showMessage(QStringLiteral("No schedules for this container."));
            co_return;
        }
        for (const Schedule& schedule : schedules)
            rows_->addWidget(row(schedule));
        body_->setCurrentIndex(2);
    } catch (...) {
        if (!guard || !slot_.finish(ticket))
            co_return;
        showMessage(QStringLiteral("Failed to load schedules: ") + errorText(std::current_exception()));
    }
}

QWidget* ContainerSchedulesScreen::row(const Schedule& schedule)
{
    const ColorScheme& c = AppTheme::current().colors;
    // Any action other than "start" is titled "Stop", for example "Start — Once at <time>".
    const bool start = schedule.action == QLatin1String("start");
    auto* row = new ListRow(
        (start ? QStringLiteral("Start") : QStringLiteral("Stop")) + QStringLiteral(" — ") + describe(schedule), list_);
    row->setObjectName(QStringLiteral("scheduleRow"));
    row->rowLayout()->setContentsMargins(16, 10, 8, 10);

    auto* icon = new QLabel(row);
    icon->setObjectName(schedule.enabled ? QStringLiteral("enabledIcon") : QStringLiteral("disabledIcon"));
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref(start ? "play_arrow" : "stop"),
        schedule.enabled ? c.onSurface : QColor::fromRgba(0xFF8D98A5), 24, devicePixelRatioF()));
    row->setLeading(icon);

    // The second line is "Last run: <time> (<status, or —>) • next: <time>", or "Never run • next:
    // <time>" when the schedule has not run.
    const QString next = QStringLiteral("next: ") + timeText(schedule.nextRunAt);
    row->addLine(schedule.lastRunAt
            ? QStringLiteral("Last run: ") + timeText(*schedule.lastRunAt) + QStringLiteral(" (")
                + schedule.lastRunStatus.value_or(QStringLiteral("—")) + QStringLiteral(") • ") + next
            : QStringLiteral("Never run • ") + next);

    auto* toggle = new ToggleSwitch(row);
    toggle->setAccessibleName(QStringLiteral("Enabled"));
    toggle->setOn(schedule.enabled);
    connect(toggle, &ToggleSwitch::toggleRequested, this,
        [this, schedule](bool on) { runDetached(this->toggle(schedule, on)); });
    // switches_ lists the toggles in row order, as switches() returns them.
    switches_.append(toggle);
    row->addTrailing(toggle);
    auto* remove = new QToolButton(row);
    remove->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
    remove->setIconSize(QSize(24, 24));
    remove->setAutoRaise(true);
    remove->setObjectName(QStringLiteral("deleteSchedule"));
    remove->setToolTip(QStringLiteral("Delete"));
    remove->setAccessibleName(QStringLiteral("Delete"));
    connect(remove, &QToolButton::clicked, this, [this, schedule] { runDetached(this->remove(schedule)); });
    row->addTrailing(remove);
    return row;
}

// Sends the new enabled state; on success the list reloads, so every switch shows what the server
// returned.
QCoro::Task<void> ContainerSchedulesScreen::toggle(Schedule schedule, bool enabled)
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    QPointer<ContainerSchedulesScreen> guard(this);
    try {
        co_await client_->updateScheduleEnabled(schedule.id, enabled);
        if (guard)
            refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to update schedule: ") + errorText(std::current_exception()));
    }
}

// Asks first; the dialog deletes itself on close. The guard is checked after the dialog because
// the screen may be gone by the time it is answered, and only Accepted goes on to the delete.
QCoro::Task<void> ContainerSchedulesScreen::remove(Schedule schedule)
{
    QPointer<ContainerSchedulesScreen> guard(this);
    auto* confirm = new ConfirmDialog(QStringLiteral("Delete schedule?"),
        QStringLiteral("Remove the ") + schedule.action + QStringLiteral(" schedule for ") + schedule.containerName
            + QStringLiteral("?"),
        QStringLiteral("Delete"), FootAction::Destroys, this);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(confirm);
    if (!guard || answer != QDialog::Accepted)
        co_return;
    try {
        co_await client_->deleteSchedule(schedule.id);
        if (guard)
            refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to delete schedule: ") + errorText(std::current_exception()));
    }
}

// showScheduleDialog yields an optional bool. The list reloads only when it holds true; false or
// empty leaves the list as it is.
QCoro::Task<void> ContainerSchedulesScreen::addSchedule()
{
    QPointer<ContainerSchedulesScreen> guard(this);
    const std::optional<bool> created
        = co_await showScheduleDialog(this, client_, containerId_, containerName_, serverId_);
    if (guard && created.value_or(false))
        refresh();
}
