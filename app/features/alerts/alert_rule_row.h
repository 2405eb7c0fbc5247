#pragma once
#include "models/alert.h"
#include "widgets/list_row.h"

#include <functional>

class QToolButton;
class ToggleSwitch;

// One alert rule: its severity icon, name, condition and scope. Given actions (administrators), it has
// a switch for the enabled flag and a delete button, and a click on it edits the rule.
class AlertRuleRow : public ListRow {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(bool enabled)> toggle;
        std::function<void()> remove;
        std::function<void()> edit;
    };

    // `scope` is the rule's server text ("All servers", a server's name or "Removed server").
    AlertRuleRow(ContainerAlertRule rule, QString scope, std::optional<Actions> actions, QWidget* parent = nullptr);

    const ContainerAlertRule& rule() const { return rule_; }
    ToggleSwitch* enabledSwitch() const { return switch_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    ContainerAlertRule rule_;
    ToggleSwitch* switch_ = nullptr;
    QToolButton* delete_ = nullptr;
};
