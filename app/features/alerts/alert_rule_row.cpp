/*
 * Builds the list row of one alert rule: a severity icon, a two-line subtitle with the condition
 * and scope, and, when actions are given, an enabled switch and a delete button wired to the
 * caller's callbacks, with a click on the row opening the edit action.
 */
#include "features/alerts/alert_rule_row.h"

#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"
#include "widgets/toggle_switch.h"

#include <QLabel>
#include <QToolButton>

AlertRuleRow::AlertRuleRow(ContainerAlertRule rule, QString scope, std::optional<Actions> actions, QWidget* parent)
    : ListRow(rule.name, parent)
    , rule_(std::move(rule))
{
    const ColorScheme& c = AppTheme::current().colors;
    rowLayout()->setContentsMargins(16, 10, 8, 10);

    // Any severity other than "critical" gets the warning icon.
    const bool critical = rule_.severity == QLatin1String("critical");
    auto* icon = new QLabel(this);
    icon->setObjectName(critical ? QStringLiteral("criticalIcon") : QStringLiteral("warningIcon"));
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref(critical ? "error" : "warning"),
        toneColor(critical ? StatusTone::Failed : StatusTone::Warning), 24, devicePixelRatioF()));
    setLeading(icon, Qt::AlignTop);

    const QString containers = rule_.containerName.value_or(QStringLiteral("all containers"));
    // Line one is the rule's condition; line two is the scope, then the container name or "all
    // containers".
    addLine(rule_.conditionLabel() + QLatin1Char('\n') + scope + QStringLiteral(" · ") + containers)
        ->setObjectName(QStringLiteral("ruleSubtitle"));

    // Without actions, switch_ and delete_ stay null, as the accessors then return.
    if (actions) {
        setOnOpen(std::move(actions->edit));
        switch_ = new ToggleSwitch(this);
        switch_->setAccessibleName(QStringLiteral("Enabled"));
        switch_->setOn(rule_.enabled);
        // The requested state goes to the toggle callback; the row itself does not call setOn
        // again.
        connect(switch_, &ToggleSwitch::toggleRequested, this, [toggle = actions->toggle](bool on) { toggle(on); });
        addTrailing(switch_);
        delete_ = new QToolButton(this);
        delete_->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
        delete_->setToolTip(QStringLiteral("Delete rule"));
        delete_->setAccessibleName(QStringLiteral("Delete rule"));
        connect(delete_, &QToolButton::clicked, this, [remove = actions->remove] { remove(); });
        addTrailing(delete_);
    }
}
