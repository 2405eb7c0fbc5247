#pragma once
#include "features/alerts/alert_rule_dialog.h"
#include "models/alert.h"
#include "widgets/load_slot.h"
#include "widgets/press_guard.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <exception>
#include <optional>

class AlertCard;
class AlertRuleRow;
class ApiClient;
class PageIntro;
class QAbstractButton;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

// The Alerts module: the container alerts the control plane raised (firing, or also resolved) and the
// threshold rules that raise them. Administrators acknowledge alerts and create, edit, switch and
// delete rules; everyone else reads. It reloads only on its own events, never on a timer.
class AlertsScreen : public QWidget {
    Q_OBJECT

public:
    AlertsScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QList<AlertCard*> alertCards() const;
    QList<AlertRuleRow*> ruleRows() const;
    // The "New rule" buttons (app bar and floating), present for administrators only.
    QList<QAbstractButton*> newRuleButtons() const;

private:
    void refresh();
    QCoro::Task<void> load();
    void redraw();
    void showAlerts();
    void showRules();
    QString serverName(const QString& id) const;
    QCoro::Task<void> acknowledge(QString alertId);
    QCoro::Task<void> toggleRule(ContainerAlertRule rule, bool enabled);
    QCoro::Task<void> deleteRule(ContainerAlertRule rule);
    QCoro::Task<void> editRule(std::optional<ContainerAlertRule> rule);

    ApiClient* client_;
    bool isAdmin_;
    std::optional<QList<ContainerAlert>> alerts_;
    std::optional<QList<ContainerAlertRule>> rules_;
    ServerNameList serverNames_;
    std::exception_ptr loadError_;
    // "Show resolved" changes what is asked: only the load started last may show its answer.
    LoadSlot slot_{LoadWinner::NewestStarted};
    bool showResolved_ = false;
    // An alert's "Acknowledge" and a rule's switch take one press per request, also when the list is
    // drawn again under the pointer.
    PressGate presses_;

    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* error_ = nullptr;
    QTabWidget* tabs_;
    PageIntro* intro_;
    QPushButton* showResolvedChip_;
    QWidget* alertList_;
    QVBoxLayout* alertListLayout_;
    QVBoxLayout* rulesTabLayout_;
    QWidget* rulesContent_ = nullptr;
    QWidget* newRuleBar_ = nullptr;
    QAbstractButton* newRuleFab_ = nullptr;
};
