/*
 * Shows the control plane's container alerts and alert rules in two tabs. refresh starts load
 * detached; load fetches alerts, rules and servers at once, stores them or the failure, and calls
 * redraw. redraw picks the spinner, error or tab page and rebuilds both tabs from alerts_, rules_
 * and serverNames_. Administrators also get New rule buttons, Acknowledge buttons and rule
 * actions; each runs its change and refreshes after a success.
 */
#include "features/alerts/alerts_screen.h"

#include "api/alerts_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/alerts/alert_card.h"
#include "features/alerts/alert_rule_row.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/await_all.h"
#include "widgets/column_scroll_area.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flush_column.h"
#include "widgets/page_action.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/state_message.h"
#include "widgets/status_tone.h"
#include "widgets/summary_stat.h"
#include "widgets/tab_widget.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace alerts_screen {
namespace {

const QString introText = QStringLiteral(
    "Raised when a container breaches one of your rules, or when its usage departs sharply from its own recent "
    "baseline (spikes, memory leaks). Checked every minute.");
const QString noRulesText = QStringLiteral(
    "Add a rule like \"CPU above 90% for 5 minutes\" to be alerted when a container runs hot. Abnormal-usage "
    "detection works without any rules.");

// A one-pixel line in the theme's outline colour, placed between rule rows.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().colors.outlineVariant.name()));
    return line;
}

} // namespace
} // namespace alerts_screen

AlertsScreen::AlertsScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = flushColumn(this);

    auto* appBar = new AppBar(this, QStringLiteral("Alerts"));
    QToolButton* refreshButton = appBar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &AlertsScreen::refresh);
    // The New rule action appears in the app bar and as a floating button; both stay disabled
    // until redraw sees rules_ loaded.
    if (isAdmin_) {
        const PrimaryAction newRule(
            QStringLiteral("New rule"), AppIcons::Ref("add"), [this] { editRule(std::nullopt); });
        newRuleBar_ = newRule.appBarAction(appBar);
        newRuleBar_->setEnabled(false);
        appBar->addTrailing(newRuleBar_);
        newRuleFab_ = newRule.fab(this);
        newRuleFab_->setEnabled(false);
    } else {
        appBar->row()->addSpacing(12);
    }
    layout->addWidget(appBar);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // Fires only while focus is inside this screen.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &AlertsScreen::refresh);

    // The stack holds the spinner and the tabs; an error page is added to it only when needed.
    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    tabs_ = new TabWidget(body_);
    tabs_->setDocumentMode(true);

    auto* alertsContent = new QWidget;
    alertsContent->setObjectName(QStringLiteral("alertsTab"));
    auto* alertsLayout = new QVBoxLayout(alertsContent);
    alertsLayout->setContentsMargins(0, 0, 0, 88);
    alertsLayout->setSpacing(0);
    showResolvedChip_ = new QPushButton(QStringLiteral("Show resolved"), alertsContent);
    AppTheme::setRole(showResolvedChip_, "chip");
    showResolvedChip_->setCheckable(true);
    showResolvedChip_->setAutoDefault(false);
    // The resolved filter is a parameter of the alerts request, so toggling the chip reloads.
    connect(showResolvedChip_, &QPushButton::toggled, this, [this](bool on) {
        showResolved_ = on;
        refresh();
    });
    intro_ = new PageIntro(alerts_screen::introText, {}, showResolvedChip_, alertsContent);
    alertsLayout->addWidget(intro_);
    alertList_ = new QWidget(alertsContent);
    alertList_->setObjectName(QStringLiteral("alertList"));
    alertListLayout_ = new QVBoxLayout(alertList_);
    alertListLayout_->setContentsMargins(16, 8, 16, 0);
    alertListLayout_->setSpacing(10);
    alertsLayout->addWidget(alertList_);
    alertsLayout->addStretch(1);
    tabs_->addTab(columnScrollArea(tabs_, alertsContent), QStringLiteral("Alerts"));

    auto* rulesTab = new QWidget(tabs_);
    rulesTab->setObjectName(QStringLiteral("rulesTab"));
    rulesTabLayout_ = new QVBoxLayout(rulesTab);
    rulesTabLayout_->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(rulesTab, QStringLiteral("Rules"));
    body_->addWidget(tabs_);
    layout->addWidget(body_, 1);

    // The floating button was made before the body, so it is raised to stay above it.
    if (newRuleFab_)
        newRuleFab_->raise();
    refresh();
}

QList<AlertCard*> AlertsScreen::alertCards() const
{
    // Only direct children: the cards sit directly in alertList_.
    return alertList_->findChildren<AlertCard*>(Qt::FindDirectChildrenOnly);
}

QList<AlertRuleRow*> AlertsScreen::ruleRows() const
{
    // Before the first rules draw, rulesContent_ is null and there are no rows.
    return rulesContent_ ? rulesContent_->findChildren<AlertRuleRow*>() : QList<AlertRuleRow*>();
}

QList<QAbstractButton*> AlertsScreen::newRuleButtons() const
{
    QList<QAbstractButton*> buttons;
    // The app bar action is a wrapper whose button is its QPushButton child.
    if (newRuleBar_)
        buttons << newRuleBar_->findChild<QPushButton*>();
    if (newRuleFab_)
        buttons << newRuleFab_;
    return buttons;
}

void AlertsScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> AlertsScreen::load()
{
    // The previous failure is cleared; the spinner shows only when no alerts have loaded yet,
    // otherwise the old data stays while reloading.
    loadError_ = nullptr;
    if (!alerts_)
        redraw();
    // All three run at once; each is awaited so that none outlives the load.
    auto alertsTask = client_->listContainerAlerts(showResolved_);
    auto rulesTask = client_->listContainerAlertRules();
    auto serversTask = client_->listServers();
    auto all = awaitAll(std::move(alertsTask), std::move(rulesTask), std::move(serversTask));
    auto run = runLoad(
        slot_, this, std::move(all),
        [this](std::tuple<QList<ContainerAlert>, QList<ContainerAlertRule>, QList<Server>> answer) {
            // A success replaces alerts, rules and the server names together.
            auto& [alerts, rules, servers] = answer;
            alerts_ = std::move(alerts);
            rules_ = std::move(rules);
            serverNames_.clear();
            for (const Server& server : servers)
                serverNames_.append({server.id, server.name});
            redraw();
        },
        [this](std::exception_ptr failure) {
            // A failure keeps the previous alerts_ and rules_; redraw shows the error page only
            // when alerts_ was never loaded.
            loadError_ = failure;
            redraw();
        });
    co_await std::move(run);
}

void AlertsScreen::redraw()
{
    for (QAbstractButton* button : newRuleButtons())
        button->setEnabled(rules_.has_value());
    if (newRuleBar_)
        newRuleBar_->setEnabled(rules_.has_value());
    // The error page is dropped on every redraw and made again only while alerts_ is still
    // missing.
    if (error_) {
        body_->removeWidget(error_);
        error_->deleteLater();
        error_ = nullptr;
    }
    // alerts_ unset means no load has succeeded yet: a failure shows the error page with a retry,
    // otherwise the spinner.
    if (!alerts_) {
        if (loadError_) {
            error_ = StateMessage::error(
                loadError_, [this] { refresh(); }, QStringLiteral("alerts"), body_);
            body_->addWidget(error_);
            body_->setCurrentWidget(error_);
        } else {
            body_->setCurrentWidget(loading_);
        }
        return;
    }
    showAlerts();
    // rules_ is set together with alerts_ in the success handler, so it is present whenever
    // alerts_ is.
    showRules();
    body_->setCurrentWidget(tabs_);
}

// Linear search; an id not in the list gives an empty string.
QString AlertsScreen::serverName(const QString& id) const
{
    for (const auto& [serverId, name] : serverNames_)
        if (serverId == id)
            return name;
    return QString();
}

void AlertsScreen::showAlerts()
{
    const ColorScheme& c = AppTheme::current().colors;
    int firing = 0;
    int critical = 0;
    // Only unresolved alerts count as firing; of those, the "critical" ones are counted again.
    for (const ContainerAlert& alert : *alerts_) {
        if (alert.resolvedAt)
            continue;
        ++firing;
        if (alert.severity == QLatin1String("critical"))
            ++critical;
    }
    // The firing count always shows, in the warning tone once above zero; the critical count shows
    // only when above zero.
    QList<QWidget*> stats{new SummaryStat(QString::number(firing), QStringLiteral("firing"),
        firing > 0 ? std::optional(toneColor(StatusTone::Warning)) : std::nullopt)};
    if (critical > 0)
        stats << new SummaryStat(QString::number(critical), QStringLiteral("critical"), toneColor(StatusTone::Failed));
    intro_->setStats(stats);

    // Every old card or empty message is hidden at once and destroyed later by the event loop.
    while (QLayoutItem* item = alertListLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (alerts_->isEmpty()) {
        auto* empty = new QWidget(alertList_);
        empty->setObjectName(QStringLiteral("noAlerts"));
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(24, 48, 24, 24);
        emptyLayout->setSpacing(8);
        auto* icon = new QLabel(empty);
        icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("notifications"), AppColors::muted(), 48, devicePixelRatioF()));
        emptyLayout->addWidget(icon, 0, Qt::AlignHCenter);
        // With resolved alerts included, an empty list means none ever happened.
        auto* title
            = AppText::label(showResolved_ ? QStringLiteral("No alerts yet") : QStringLiteral("No alerts firing"),
                AppText::titleMedium(), empty);
        emptyLayout->addWidget(title, 0, Qt::AlignHCenter);
        auto* text = AppText::label(QStringLiteral("Every running container is within its rules and usual usage."),
            AppText::bodyMedium().withColor(c.onSurfaceVariant), empty);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(text);
        alertListLayout_->addWidget(empty);
        return;
    }
    for (const ContainerAlert& alert : *alerts_) {
        // The server's text falls back from the alert's own name to the loaded server list, then
        // to the raw id.
        QString server = alert.serverName;
        if (server.isEmpty())
            server = serverName(alert.serverId);
        if (server.isEmpty())
            server = alert.serverId;
        std::function<void()> onAcknowledge;
        // Only administrators can acknowledge, and only alerts neither resolved nor acknowledged;
        // otherwise the card gets an empty function and no button.
        if (isAdmin_ && !alert.resolvedAt && !alert.acknowledgedAt)
            onAcknowledge = [this, id = alert.id] { acknowledge(id); };
        alertListLayout_->addWidget(new AlertCard(alert, server, std::move(onAcknowledge), alertList_));
    }
}

void AlertsScreen::showRules()
{
    if (rulesContent_) {
        rulesTabLayout_->removeWidget(rulesContent_);
        rulesContent_->hide();
        rulesContent_->deleteLater();
        rulesContent_ = nullptr;
    }
    QWidget* rulesTab = rulesTabLayout_->parentWidget();
    // With no rules, a message takes the tab's place; its New rule action is offered to
    // administrators only.
    if (rules_->isEmpty()) {
        std::optional<QString> action;
        std::function<void()> onAction;
        if (isAdmin_) {
            action = QStringLiteral("New rule");
            onAction = [this] { editRule(std::nullopt); };
        }
        rulesContent_ = new StateMessage(AppIcons::Ref("notifications"), QStringLiteral("No alert rules yet"),
            alerts_screen::noRulesText, action, AppIcons::Ref("add"), std::move(onAction), false, rulesTab);
        rulesTabLayout_->addWidget(rulesContent_);
        return;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("ruleList"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 88);
    listLayout->setSpacing(0);
    bool first = true;
    for (const ContainerAlertRule& rule : *rules_) {
        // Dividers go between rows, never before the first.
        if (!first)
            listLayout->addWidget(alerts_screen::divider(list));
        first = false;
        // No server id means all servers; an id missing from the server list shows as "Removed
        // server".
        QString scope = QStringLiteral("All servers");
        if (rule.serverId) {
            scope = serverName(*rule.serverId);
            if (scope.isEmpty())
                scope = QStringLiteral("Removed server");
        }
        std::optional<AlertRuleRow::Actions> actions;
        // Each callback holds its own copy of the rule as drawn, which stays valid after rules_ is
        // replaced.
        if (isAdmin_)
            actions = AlertRuleRow::Actions{
                [this, rule](bool enabled) { toggleRule(rule, enabled); },
                [this, rule] { deleteRule(rule); },
                [this, rule] { editRule(rule); },
            };
        listLayout->addWidget(new AlertRuleRow(rule, scope, std::move(actions), list));
    }
    listLayout->addStretch(1);
    rulesContent_ = columnScrollArea(rulesTab, list);
    rulesTabLayout_->addWidget(rulesContent_);
}

QCoro::Task<void> AlertsScreen::acknowledge(QString alertId)
{
    const QString key = QStringLiteral("alert:") + alertId;
    // Presses share one gate per key, prefixed so alert and rule ids cannot clash; the hold lasts
    // until this coroutine ends.
    if (!presses_.pass(key))
        co_return;
    const PressHold hold = presses_.hold(key);
    ApiClient* client = client_;
    auto change = runPageChange(
        this, [client, alertId] { return client->acknowledgeContainerAlert(alertId); },
        QStringLiteral("Couldn't acknowledge: "));
    // Reloads only when the change reports success.
    if (co_await std::move(change))
        refresh();
}

QCoro::Task<void> AlertsScreen::toggleRule(ContainerAlertRule rule, bool enabled)
{
    const QString key = QStringLiteral("rule:") + rule.id;
    if (!presses_.pass(key))
        co_return;
    const PressHold hold = presses_.hold(key);
    ApiClient* client = client_;
    // The copy with the new enabled flag is what is sent; the switch shows the stored state again
    // after the refresh.
    const ContainerAlertRule changed = rule.copyWith(enabled);
    auto change = runPageChange(
        this, [client, changed] { return client->updateContainerAlertRule(changed); },
        QStringLiteral("Couldn't update rule: "));
    if (co_await std::move(change))
        refresh();
}

QCoro::Task<void> AlertsScreen::deleteRule(ContainerAlertRule rule)
{
    auto* confirm = new ConfirmDialog(QStringLiteral("Delete \"") + rule.name + QStringLiteral("\"?"),
        QStringLiteral("Its open alerts are resolved; past alerts stay in the history."), QStringLiteral("Delete"),
        FootAction::Destroys, this);
    ApiClient* client = client_;
    const QString id = rule.id;
    // The confirmation dialog and the delete call go together to runConfirmedPageChange.
    auto change = runConfirmedPageChange(
        this, confirm, [client, id] { return client->deleteContainerAlertRule(id); },
        QStringLiteral("Couldn't delete rule: "));
    if (co_await std::move(change))
        refresh();
}

QCoro::Task<void> AlertsScreen::editRule(std::optional<ContainerAlertRule> rule)
{
    // QPointer turns null if the screen is destroyed while the dialog is open, so refresh is not
    // called on a gone screen.
    QPointer<AlertsScreen> guard(this);
    std::optional<bool> saved;
    try {
        saved = co_await showAlertRuleDialog(this, client_, std::move(rule), serverNames_);
    } catch (...) {
        co_return;
    }
    // Only a save (true) reloads; "Cancel" (false) and dismissal (nothing) do not.
    if (guard && saved == true)
        refresh();
}
