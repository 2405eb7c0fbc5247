/*
 * Builds the "Add schedule" form on FormDialog and turns what the user picks into one
 * createSchedule call. The constructor lays out two segmented choices (action and kind), a
 * recurring panel with weekday chips and a time row, and a one-time panel with date and time rows.
 * Each control writes straight into the dialog's members, and showValues repaints the value labels
 * and shows only the panel that matches the current kind. The picker coroutines open modal pickers
 * and keep a result only if the dialog still exists. request reads the same members, including the
 * one-time date and time that validate requires to be set.
 */
#include "features/containers/schedule_dialog.h"

#include "api/containers_api.h"
#include "api/run_detached.h"
#include "features/containers/date_time_pickers.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/flow_layout.h"
#include "widgets/show_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace schedule_dialog {
namespace {

// Chip labels indexed by the dialog's weekday numbers, 0 = Monday, the same numbering
// weeklyCronExpression expects; the chip loop reads exactly seven entries.
const char* const weekdayLabels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The system's short time format (12- or 24-hour as the system asks), to the minute: some short formats
// carry seconds ("HH:mm:ss" in the C locale), and a schedule has none.
QString shortTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Drops seconds and fractions together with the separator before them, so "HH:mm:ss" becomes
    // "HH:mm" and "h:mm:ss AP" becomes "h:mm AP"; trimmed then clears any white space left at
    // either end. The expression is static, so it is compiled once.
    static const QRegularExpression seconds(QStringLiteral("[.:]?s+|[.,]?z+"));
    format.remove(seconds);
    return format.trimmed();
}

QString shortTime(QTime time)
{
    // Uses the same format the time picker displays, so a row's label and its picker show the time
    // the same way.
    return QLocale::system().toString(time, shortTimeFormat());
}

QString dateText(QDate date)
{
    // Year, month and day, with month and day zero-padded to two digits: month 3 and day 7 become
    // "03" and "07".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// A segmented choice between two values; `choose` runs with the chosen value.
QWidget* segmented(const QList<std::pair<QString, QString>>& segments, const QString& current,
    std::function<void(const QString&)> choose, QWidget* parent)
{
    // The buttons share an exclusive group, so checking one unchecks the others. A button starts
    // checked only when its value equals `current`, so a `current` that matches no segment leaves
    // every button unchecked. The stretch of 1 gives every segment the same width.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    for (const auto& [label, value] : segments) {
        auto* button = new QPushButton(label, box);
        AppTheme::setRole(button, "segment");
        button->setCheckable(true);
        button->setChecked(value == current);
        button->setAutoDefault(false);
        group->addButton(button);
        // Copies the segment's value into the lambda, so each button reports its own value after
        // the loop has moved on. Only clicks call `choose`; the setChecked during construction
        // does not.
        QObject::connect(button, &QPushButton::clicked, box, [choose, value = value] { choose(value); });
        row->addWidget(button, 1);
    }
    return box;
}

// A row that names a value and opens its picker: the name on the left, the value on the right.
QPushButton* pickerRow(const QString& name, QLabel** value, QWidget* parent)
{
    // The whole row is one button, and `*value` receives the right-hand label so the caller can
    // update it later. The name becomes both the object name and the accessible name; callers may
    // replace the object name afterwards.
    auto* row = new QPushButton(parent);
    row->setObjectName(name);
    row->setAccessibleName(name);
    row->setAutoDefault(false);
    row->setMinimumHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    auto* label = AppText::label(name, AppText::bodyLarge(), row);
    // Both labels let mouse events through, so a click anywhere on the row reaches the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    *value = AppText::label(QString(), AppText::bodyLarge().withColor(AppTheme::current().colors.primary), row);
    (*value)->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(*value);
    return row;
}

// A small picker dialog: `content` above "Cancel" and "OK", framed as every picker is.
QDialog* pickerDialog(const QString& objectName, const QString& title, QWidget* content, QWidget* parent)
{
    // The `::` reaches the global pickerDialog, which this namespace's function of the same name
    // would otherwise hide; the argument order differs between the two.
    return ::pickerDialog(parent, objectName, title, content);
}

// Opens a time picker starting at `initial`; none when it is dismissed.
QCoro::Task<std::optional<QTime>> pickTimeOf(QWidget* parent, QTime initial)
{
    // The dialog is held by a QPointer because it may be destroyed while the coroutine waits. The
    // edit is read only after the check confirms the dialog is still alive, and deleteLater defers
    // deletion until control returns to the event loop.
    auto* edit = new QTimeEdit(initial);
    edit->setObjectName(QStringLiteral("timeEdit"));
    edit->setDisplayFormat(shortTimeFormat());
    QPointer<QDialog> dialog = pickerDialog(QStringLiteral("timePicker"), QStringLiteral("Select time"), edit, parent);
    edit->setFocus();
    const int result = co_await showDialog(dialog);
    std::optional<QTime> picked;
    if (dialog && result == QDialog::Accepted) {
        const QTime t = edit->time();
        // Seconds are dropped, because a schedule is kept to the minute.
        picked = QTime(t.hour(), t.minute());
    }
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace
} // namespace schedule_dialog

QString weeklyCronExpression(const QSet<int>& weekdays, QTime localTime, QDate localDate)
{
    // The local date and time, to the minute, are converted with the offset in force on
    // `localDate`; the resulting cron keeps that UTC hour on every later run.
    const QDateTime local(localDate, QTime(localTime.hour(), localTime.minute()), Qt::LocalTime);
    const QDateTime utc = local.toUTC();
    // Calendar dates, not elapsed hours: on the day the clock changes a day has 23 or 25 hours, and
    // the dates still tell whether UTC is on the day before, the same day or the day after.
    const int shift = int(local.date().daysTo(utc.date()));
    QList<int> days;
    for (const int d : weekdays) {
        // Moves from 0 = Monday to cron's 0 = Sunday with (d + 1) % 7, then adds the day shift;
        // the added 7 keeps the result non-negative when the shift is -1. Example: Sunday (6) at
        // 01:00 local, two hours ahead of UTC, is 23:00 on the day before, so shift = -1 and ((0 -
        // 1) % 7 + 7) % 7 = 6, Saturday.
        const int cronDay = (((d + 1) % 7 + shift) % 7 + 7) % 7;
        // Keeps each cron day once; std::sort then orders the list, so the output does not depend
        // on QSet's iteration order.
        if (!days.contains(cronDay))
            days.append(cronDay);
    }
    std::sort(days.begin(), days.end());
    QStringList joined;
    for (const int d : days)
        joined << QString::number(d);
    // Cron field order is minute, hour, day of month, month, weekday. Example: Monday to Friday at
    // 20:00 local, two hours ahead of UTC, gives "0 18 * * 1,2,3,4,5".
    return QStringLiteral("%1 %2 * * %3")
        .arg(utc.time().minute())
        .arg(utc.time().hour())
        .arg(joined.join(QLatin1Char(',')));
}

ScheduleDialog::ScheduleDialog(
    ApiClient* client, QString containerId, QString containerName, QString serverId, QWidget* parent)
    : FormDialog(QStringLiteral("Add schedule"), QStringLiteral("Create"),
        QStringLiteral("Failed to create schedule: "), 372, parent)
    , client_(client)
    , containerId_(std::move(containerId))
    , containerName_(std::move(containerName))
    , serverId_(std::move(serverId))
{
    using namespace schedule_dialog;
    addField(segmented(
        {{QStringLiteral("Stop"), QStringLiteral("stop")}, {QStringLiteral("Start"), QStringLiteral("start")}}, action_,
        [this](const QString& value) { action_ = value; }, nullptr));
    addField(segmented(
        {{QStringLiteral("Recurring"), QStringLiteral("recurring")},
            {QStringLiteral("One-time"), QStringLiteral("once")}},
        type_,
        [this](const QString& value) {
            // Changing the kind clears the last failure and both field messages, then showValues
            // swaps the visible panel and refits the dialog.
            type_ = value;
            // What the last Create refused was about the other kind of schedule.
            clearFailure();
            daysMessage_->setMessage(std::nullopt);
            whenMessage_->setMessage(std::nullopt);
            showValues();
        },
        nullptr));

    recurring_ = new QWidget;
    auto* recurringLayout = new QVBoxLayout(recurring_);
    recurringLayout->setContentsMargins(0, 0, 0, 0);
    recurringLayout->setSpacing(10);
    auto* chipBox = new QWidget(recurring_);
    auto* chips = new FlowLayout(chipBox, 6, 6);
    for (int d = 0; d < 7; ++d) {
        auto* chip = new QPushButton(QString::fromLatin1(weekdayLabels[d]), chipBox);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        chip->setChecked(weekdays_.contains(d));
        chip->setAutoDefault(false);
        // The handler is connected after setChecked, so the initial check state does not run it;
        // later toggles also keep weekdays_ in step with the chips.
        connect(chip, &QPushButton::toggled, this, [this, d](bool on) {
            if (on)
                weekdays_.insert(d);
            else
                weekdays_.remove(d);
            clearFailure();
            daysMessage_->setMessage(std::nullopt);
        });
        chips->addWidget(chip);
    }
    recurringLayout->addWidget(chipBox);
    // A check that finds no day says so under the days; the first day takes the focus.
    daysMessage_ = new FieldMessage(chipBox->findChild<QPushButton*>(), recurring_);
    recurringLayout->addWidget(daysMessage_);
    auto* weekly = pickerRow(QStringLiteral("Time"), &weeklyTimeText_, recurring_);
    // Replaces the "Time" object name that pickerRow gave the row, so it can be told apart from
    // the one-time "Time" row; validate finds the one-time rows by their own names.
    weekly->setObjectName(QStringLiteral("weeklyTime"));
    // runDetached starts the coroutine without waiting for it; the coroutine itself checks that
    // the dialog is still alive after its picker closes.
    connect(weekly, &QPushButton::clicked, this, [this] { runDetached(pickTime()); });
    recurringLayout->addWidget(weekly);
    addField(recurring_);

    once_ = new QWidget;
    auto* onceLayout = new QVBoxLayout(once_);
    onceLayout->setContentsMargins(0, 0, 0, 0);
    onceLayout->setSpacing(10);
    auto* date = pickerRow(QStringLiteral("Date"), &dateText_, once_);
    date->setObjectName(QStringLiteral("oneTimeDate"));
    connect(date, &QPushButton::clicked, this, [this] { runDetached(pickOneTimeDate()); });
    auto* time = pickerRow(QStringLiteral("Time"), &timeText_, once_);
    time->setObjectName(QStringLiteral("oneTimeTime"));
    connect(time, &QPushButton::clicked, this, [this] { runDetached(pickOneTimeTime()); });
    onceLayout->addWidget(date);
    onceLayout->addWidget(time);
    whenMessage_ = new FieldMessage(date, once_);
    onceLayout->addWidget(whenMessage_);
    addField(once_);
    // Fills every value label and shows only the panel for the starting kind.
    showValues();
}

void ScheduleDialog::showValues()
{
    using namespace schedule_dialog;
    // Exactly one panel is visible for the two kinds the segmented choice can set.
    recurring_->setVisible(type_ == QLatin1String("recurring"));
    once_->setVisible(type_ == QLatin1String("once"));
    weeklyTimeText_->setText(shortTime(weeklyTime_));
    dateText_->setText(oneTimeDate_ ? dateText(*oneTimeDate_) : QStringLiteral("Pick a date"));
    timeText_->setText(oneTimeTime_ ? shortTime(*oneTimeTime_) : QStringLiteral("Pick a time"));
    // The two panels differ in height, so the dialog is refitted after every change.
    refitDialogToContent(this);
}

QCoro::Task<void> ScheduleDialog::pickTime()
{
    // The picker is modal on this dialog, and the dialog may be destroyed while it waits. After
    // the co_await, members are touched only if the guard still holds this dialog.
    QPointer<ScheduleDialog> guard(this);
    const std::optional<QTime> picked = co_await schedule_dialog::pickTimeOf(this, weeklyTime_);
    if (!guard || !picked)
        co_return;
    weeklyTime_ = *picked;
    showValues();
}

QCoro::Task<void> ScheduleDialog::pickOneTimeTime()
{
    QPointer<ScheduleDialog> guard(this);
    // With no time picked yet, the picker opens at the current time to the minute.
    const QTime now = QTime::currentTime();
    const std::optional<QTime> picked
        = co_await schedule_dialog::pickTimeOf(this, oneTimeTime_.value_or(QTime(now.hour(), now.minute())));
    if (!guard || !picked)
        co_return;
    oneTimeTime_ = *picked;
    showValues();
}

QCoro::Task<void> ScheduleDialog::pickOneTimeDate()
{
    QPointer<ScheduleDialog> guard(this);
    const QDate today = QDate::currentDate();
    // Only dates from today through 365 days ahead can be picked; the picker opens at the earlier
    // pick, or at today.
    auto picking
        = ::pickDate(this, QStringLiteral("Select date"), today, today.addDays(365), oneTimeDate_.value_or(today));
    const std::optional<QDate> picked = co_await picking;
    if (!guard || !picked)
        co_return;
    oneTimeDate_ = *picked;
    showValues();
}

bool ScheduleDialog::validate()
{
    FieldChecks checks;
    if (type_ == QLatin1String("recurring")) {
        checks.check(daysMessage_,
            weekdays_.isEmpty() ? std::optional(QStringLiteral("Select at least one day")) : std::nullopt);
    } else {
        // A one-time schedule needs both a date and a time. Focus goes to the row still missing a
        // value: with a date but no time it is "oneTimeTime", and otherwise "oneTimeDate".
        const bool picked = oneTimeDate_ && oneTimeTime_;
        whenMessage_->setMessage(picked ? std::nullopt : std::optional(QStringLiteral("Pick a date and time")));
        // The picker still wanting a value takes the focus.
        checks.note(picked, once_,
            findChild<QPushButton*>(oneTimeDate_ ? QStringLiteral("oneTimeTime") : QStringLiteral("oneTimeDate")));
    }
    return checks.done();
}

QCoro::Task<FormDialog::Reply> ScheduleDialog::request()
{
    if (type_ == QLatin1String("recurring")) {
        // The UTC conversion uses today's offset, so the weekdays and hour match the local choice
        // as of today.
        const QString cron = weeklyCronExpression(weekdays_, weeklyTime_, QDate::currentDate());
        co_await client_->createSchedule(
            action_, containerId_, containerName_, QStringLiteral("recurring"), serverId_, cron);
        co_return Reply{};
    }
    // Dereferences both optionals; this relies on validate having required that both are set.
    const QDateTime runAt(*oneTimeDate_, *oneTimeTime_, Qt::LocalTime);
    co_await client_->createSchedule(
        action_, containerId_, containerName_, QStringLiteral("once"), serverId_, std::nullopt, runAt);
    co_return Reply{};
}

QCoro::Task<std::optional<bool>> showScheduleDialog(
    QWidget* context, ApiClient* client, QString containerId, QString containerName, QString serverId)
{
    auto* dialog
        = new ScheduleDialog(client, std::move(containerId), std::move(containerName), std::move(serverId), context);
    auto showing = FormDialog::showForOutcome(dialog);
    co_return co_await std::move(showing);
}
