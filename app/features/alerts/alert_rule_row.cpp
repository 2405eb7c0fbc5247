#include "features/alerts/alert_rule_row.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

AlertRuleRow::AlertRuleRow(ContainerAlertRule rule, QString scope, std::optional<Actions> actions, QWidget* parent)
    : QFrame(parent)
    , rule_(std::move(rule))
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(16);

    const bool critical = rule_.severity == QLatin1String("critical");
    auto* icon = new QLabel(this);
    icon->setObjectName(critical ? QStringLiteral("criticalIcon") : QStringLiteral("warningIcon"));
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref(critical ? "error" : "warning"),
        toneColor(critical ? StatusTone::Failed : StatusTone::Warning), 24, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppText::label(rule_.name, AppText::bodyLarge(), this));
    const QString containers = rule_.containerName.value_or(QStringLiteral("all containers"));
    auto* subtitle
        = AppText::label(rule_.conditionLabel() + QLatin1Char('\n') + scope + QStringLiteral(" · ") + containers,
            AppText::bodyMedium().withColor(c.onSurfaceVariant), this);
    subtitle->setObjectName(QStringLiteral("ruleSubtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    if (actions) {
        edit_ = std::move(actions->edit);
        setCursor(Qt::PointingHandCursor);
        switch_ = new ToggleSwitch(this);
        switch_->setAccessibleName(QStringLiteral("Enabled"));
        switch_->setOn(rule_.enabled);
        connect(switch_, &ToggleSwitch::toggleRequested, this, [toggle = actions->toggle](bool on) { toggle(on); });
        layout->addWidget(switch_, 0, Qt::AlignVCenter);
        delete_ = new QToolButton(this);
        delete_->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
        delete_->setToolTip(QStringLiteral("Delete rule"));
        delete_->setAccessibleName(QStringLiteral("Delete rule"));
        connect(delete_, &QToolButton::clicked, this, [remove = actions->remove] { remove(); });
        layout->addWidget(delete_, 0, Qt::AlignVCenter);
    }
}

void AlertRuleRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (edit_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        edit_();
}
