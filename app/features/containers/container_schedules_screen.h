#pragma once
#include "models/container.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class ApiClient;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ToggleSwitch;

// The start and stop schedules of one container: switch each on or off, delete it after a
// confirmation, add one through the schedule dialog. The list is loaded afresh each time.
class ContainerSchedulesScreen : public QWidget {
    Q_OBJECT

public:
    ContainerSchedulesScreen(
        ApiClient* client, QString serverId, QString containerId, QString containerName, QWidget* parent = nullptr);

    // The timing text of a row: "Once at …" or "Recurring (<cron>, UTC)".
    static QString describe(const Schedule& schedule);
    // A time as the rows show it: local, "2025-03-01 20:00:00.000".
    static QString timeText(const Instant& time);

    void refresh();
    bool isLoading() const { return slot_.busy(); }
    QList<ToggleSwitch*> switches() const { return switches_; }
    QPushButton* addButton() const { return add_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load();
    QWidget* row(const Schedule& schedule);
    void showMessage(const QString& text);
    QCoro::Task<void> toggle(Schedule schedule, bool enabled);
    QCoro::Task<void> remove(Schedule schedule);
    QCoro::Task<void> addSchedule();
    void placeAddButton();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString containerName_;
    LoadSlot slot_;
    QStackedWidget* body_;
    QWidget* loading_;
    QLabel* message_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QList<ToggleSwitch*> switches_;
    QPushButton* add_;
};
