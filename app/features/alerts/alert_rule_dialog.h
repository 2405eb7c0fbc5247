#pragma once
#include "models/alert.h"
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <QList>
#include <optional>
#include <utility>

class ApiClient;
class QComboBox;
class QLabel;
class TextField;

// Server ids and names, in the order of the server list.
using ServerNameList = QList<std::pair<QString, QString>>;

// Creates or edits a container alert rule in an operator's units (CPU in cores, durations in minutes).
// Finishes Accepted after the control plane took the rule, with `Cancelled` after "Cancel", and Rejected
// when dismissed; while the save runs it stays open, and a refused save stays in the dialog as red text.
class AlertRuleDialog : public FormDialog {
    Q_OBJECT

public:
    AlertRuleDialog(ApiClient* client, std::optional<ContainerAlertRule> rule, ServerNameList serverNames,
        QWidget* parent = nullptr);

    // The field text of a stored threshold: cores for "cpu", whole numbers without decimals, else at most
    // two decimals ("cpu" 90 gives "0.9", "memory" 85.5 gives "85.5").
    static QString thresholdText(const QString& metric, double threshold);
    // "0.9" for "cpu", "90" for "memory", "500" for "pids".
    static QString defaultThresholdText(const QString& metric);

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    void setMetric(const QString& metric);
    // The first failed check's message (and in `field` the field it is about), or the rule to send.
    std::optional<QString> check(ContainerAlertRule& out, TextField** field = nullptr) const;

    ApiClient* client_;
    std::optional<ContainerAlertRule> rule_;
    QString metric_;
    QString severity_;
    // What the threshold and duration fields first showed: unchanged, the stored values are kept as
    // they are instead of being re-read from their rounded texts.
    QString initialThresholdText_;
    QString initialDurationText_;

    TextField* name_;
    QComboBox* metricBox_;
    TextField* threshold_;
    QLabel* thresholdSuffix_;
    TextField* duration_;
    QComboBox* server_;
    TextField* container_;
};

// Opens the rule dialog over `parent`: true after a save, false after "Cancel", nothing when dismissed.
QCoro::Task<std::optional<bool>> showAlertRuleDialog(
    QWidget* parent, ApiClient* client, std::optional<ContainerAlertRule> rule, ServerNameList serverNames);
