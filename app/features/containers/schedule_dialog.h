#pragma once
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QSet>
#include <QTime>
#include <optional>

class ApiClient;
class QButtonGroup;
class FieldMessage;
class QLabel;
class QPushButton;
class QWidget;

// The weekly cron expression, in UTC, for a local time of day on local weekdays (0 = Monday ..
// 6 = Sunday), as of `localDate`. The weekdays move by the number of calendar days between the local
// date and the UTC date of that time, so a time that lands on another day in UTC moves every day by one.
QString weeklyCronExpression(const QSet<int>& weekdays, QTime localTime, QDate localDate);

// "Add schedule": a start or stop of one container, weekly on chosen weekdays at a local time, or once
// at a local date and time. The control plane keeps schedules in UTC.
class ScheduleDialog : public FormDialog {
    Q_OBJECT

public:
    ScheduleDialog(
        ApiClient* client, QString containerId, QString containerName, QString serverId, QWidget* parent = nullptr);

    QString action() const { return action_; }
    QString scheduleType() const { return type_; }
    QSet<int> weekdays() const { return weekdays_; }
    QTime weeklyTime() const { return weeklyTime_; }
    std::optional<QDate> oneTimeDate() const { return oneTimeDate_; }
    std::optional<QTime> oneTimeTime() const { return oneTimeTime_; }

    // The pickers: each opens a dialog (object names "timePicker" and "datePicker") and keeps what it
    // gives; a dismissed picker changes nothing.
    QCoro::Task<void> pickTime();
    QCoro::Task<void> pickOneTimeDate();
    QCoro::Task<void> pickOneTimeTime();

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    void showValues();

    ApiClient* client_;
    QString containerId_;
    QString containerName_;
    QString serverId_;
    QString action_ = QStringLiteral("stop");
    QString type_ = QStringLiteral("recurring");
    QSet<int> weekdays_{0, 1, 2, 3, 4};
    QTime weeklyTime_ = QTime(20, 0);
    std::optional<QDate> oneTimeDate_;
    std::optional<QTime> oneTimeTime_;

    QWidget* recurring_;
    QWidget* once_;
    QLabel* weeklyTimeText_;
    QLabel* dateText_;
    QLabel* timeText_;
    FieldMessage* daysMessage_ = nullptr;
    FieldMessage* whenMessage_ = nullptr;
};

// True when a schedule was created, false after "Cancel", none when dismissed.
QCoro::Task<std::optional<bool>> showScheduleDialog(
    QWidget* context, ApiClient* client, QString containerId, QString containerName, QString serverId);
