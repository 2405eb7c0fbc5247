/*
 * Shows one container's page: an app bar with a busy spinner and, for admins, an actions menu; a
 * tab bar; and a slot that holds only the current tab's content, rebuilt on every switch. Detached
 * coroutines load the server record, the inspection and the image rollback history into fields,
 * and the Overview tab is refilled from those fields. ContainerDetailActions reports outcomes by
 * signals wired to setBusy, markChanged, refreshDetail and closeWithTrue. Every coroutine checks
 * shown() after its await, and loadDetail also checks a generation counter, so late answers are
 * dropped.
 */
#include "features/containers/container_detail_screen.h"

#include "api/api_exception.h"
#include "api/containers_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/clone_rename_dialogs.h"
#include "features/containers/container_detail_actions.h"
#include "features/containers/container_events_screen.h"
#include "features/containers/container_inspected_panel.h"
#include "features/containers/container_inspection.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_overview_tab.h"
#include "features/containers/container_resources_screen.h"
#include "features/containers/container_terminal_screen.h"
#include "theme/app_icons.h"
#include "widgets/app_bar.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/tab_bar.h"

#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace container_detail_screen {

// Results are applied only while the page is alive and not popped (a popped page is hidden first).
bool shown(const QPointer<ContainerDetailScreen>& page)
{
    // A deleted page makes the QPointer null, and a popped page is hidden.
    return page && !page->isHidden();
}

} // namespace container_detail_screen

ContainerDetailScreen::ContainerDetailScreen(ApiClient* client, QString serverId, QString serverName,
    ContainerInfo container, bool isAdmin, int initialTab, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , serverName_(std::move(serverName))
    , container_(std::move(container))
    , isAdmin_(isAdmin)
    , initialTab_(initialTab)
    , actions_(new ContainerDetailActions(client_, serverId_, container_.containerId, container_.name, this))
{
    // stale reloads both the inspection and the record; closeRequested pops the page with true.
    connect(actions_, &ContainerDetailActions::busyChanged, this, &ContainerDetailScreen::setBusy);
    connect(actions_, &ContainerDetailActions::changed, this, &ContainerDetailScreen::markChanged);
    connect(actions_, &ContainerDetailActions::stale, this, &ContainerDetailScreen::refreshDetail);
    connect(actions_, &ContainerDetailActions::closeRequested, this, &ContainerDetailScreen::closeWithTrue);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(this, container_.name, true);
    busySpinner_ = appBar_->addBusySpinner(20);
    if (isAdmin_) {
        // Only admins get the actions button; actionsButton_ stays null otherwise, and setBusy
        // checks for that.
        actionsButton_ = appBar_->addIconAction(AppIcons::Ref("more_vert"), QStringLiteral("Actions"));
        actionsButton_->setObjectName(QStringLiteral("detailActions"));
        actionsButton_->setPopupMode(QToolButton::InstantPopup);
        actionsButton_->setMenu(actions_->menu(actionsButton_));
    }
    layout->addWidget(appBar_);
    tabs_ = new TabBar(this);
    tabs_->setObjectName(QStringLiteral("detailTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    for (const char* title : {"Overview", "Resources", "Logs", "Terminal", "Events"}) {
        // Non-admins have no Terminal tab, so the Events tab has index 3 for them; tabAt maps
        // indexes back with a matching table.
        if (!isAdmin_ && QLatin1String(title) == QLatin1String("Terminal"))
            continue;
        tabs_->addTab(QString::fromLatin1(title));
    }
    layout->addWidget(tabs_);
    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(slot_, 1);

    // The initial tab is clamped into range. For example, -1 gives 0, and 9 gives 3 for a
    // non-admin or 4 for an admin.
    int first = std::max(0, initialTab_);
    first = std::min(first, tabs_->count() - 1);
    // The inspection exists before the first tab, which may hand it on.
    runDetached(loadServer());
    // QCoro tasks run until their first await, so loadDetail has already set inspection_ and
    // cleared the detail by the time showTab builds the first tab.
    runDetached(loadDetail());
    runDetached(loadRollbackHistory());

    tabs_->setCurrentIndex(first);
    showTab(first);
    // Connected only after the first showTab, so the setCurrentIndex above does not build the
    // first tab a second time.
    connect(tabs_, &QTabBar::currentChanged, this, &ContainerDetailScreen::showTab);
}

ContainerDetailScreen::~ContainerDetailScreen() = default;

ContainerDetailScreen::Tab ContainerDetailScreen::tabAt(int index) const
{
    static const Tab admin[] = {Tab::Overview, Tab::Resources, Tab::Logs, Tab::Terminal, Tab::Events};
    static const Tab other[] = {Tab::Overview, Tab::Resources, Tab::Logs, Tab::Events};
    // The index comes from the tab bar, whose tabs the constructor added in the same order as the
    // table chosen for this role.
    return isAdmin_ ? admin[index] : other[index];
}

void ContainerDetailScreen::showTab(int index)
{
    if (content_) {
        // Deleted now, not later, so that its requests and streams stop with the tab.
        delete content_.data();
    }
    // overview_ pointed into the content just deleted; only the Overview case sets it again.
    overview_ = nullptr;
    QWidget* next = nullptr;
    switch (tabAt(index)) {
    case Tab::Overview: {
        auto* overview = new ContainerOverviewTab(container_, serverName_, server_, isAdmin_, this);
        ContainerInspectedPanel* inspected = overview->inspected();
        // The inspected panel's buttons are forwarded to the actions object, which runs each one
        // detached.
        connect(inspected, &ContainerInspectedPanel::restartPolicyRequested, this,
            [this](const ContainerDetail& d) { runDetached(actions_->changeRestartPolicy(d)); });
        connect(inspected, &ContainerInspectedPanel::resizeRequested, this,
            [this](const ContainerDetail& d) { runDetached(actions_->resizeResources(d)); });
        connect(inspected, &ContainerInspectedPanel::recreateRequested, this,
            [this](const ContainerDetail& d) { runDetached(actions_->recreate(container_, d)); });
        // Rollback targets the newest history entry, the first in the list; with no history the
        // request is ignored.
        connect(inspected, &ContainerInspectedPanel::rollbackRequested, this, [this] {
            if (!rollbackHistory_.isEmpty())
                runDetached(actions_->rollback(rollbackHistory_.first().previousImage));
        });
        overview_ = overview;
        // The new panel is filled at once from the cached detail, error, history and busy flag, so
        // switching tabs refetches nothing.
        fillInspected();
        next = overview;
        break;
    }
    case Tab::Resources: {
        ReviewSuggestedLimits review;
        // Only admins get a review callback; for others the empty function is passed on.
        if (isAdmin_)
            review = [this](ResourceLimits limits) { return actions_->reviewSuggestedLimits(std::move(limits)); };
        next = new ContainerResourcesScreen(
            client_, serverId_, container_.containerId, container_.state, inspection_, std::move(review), this);
        break;
    }
    case Tab::Logs:
        next = new ContainerLogsScreen(
            client_, serverId_, container_.containerId, container_.name, container_.deploymentId, this);
        break;
    case Tab::Terminal:
        next = new ContainerTerminalScreen(client_, serverId_, container_.containerId, container_.name, false, this);
        break;
    case Tab::Events:
        next = new ContainerEventsScreen(client_, serverId_, container_.containerId, this);
        break;
    }
    content_ = next;
    slot_->addWidget(next);
    next->show();
}

void ContainerDetailScreen::fillInspected()
{
    // Called after every load as well as on building the tab, so the panel always reflects the
    // latest fields.
    if (overview_)
        overview_->inspected()->showDetail(detail_, detailError_, !rollbackHistory_.isEmpty(), busy_);
}

void ContainerDetailScreen::redrawOverview()
{
    if (!overview_)
        return;
    const int index = tabs_->currentIndex();
    // The Overview is rebuilt only while it is the current tab, so it picks up a new server_ or
    // container_.
    if (tabAt(index) == Tab::Overview)
        showTab(index);
}

void ContainerDetailScreen::setBusy(bool busy)
{
    busy_ = busy;
    busySpinner_->setVisible(busy);
    if (actionsButton_)
        actionsButton_->setEnabled(!busy);
    if (overview_)
        overview_->inspected()->setBusy(busy);
}

void ContainerDetailScreen::markChanged()
{
    // The flag is recorded, and the navigator's back result is set to true, so leaving the page in
    // any way yields true.
    changed_ = true;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->setBackResult(this, true);
}

void ContainerDetailScreen::closeWithTrue()
{
    PageNavigator* navigator = PageNavigator::of(this);
    // The page pops only when it is on top, so a screen pushed over it, such as schedules, is not
    // popped in its place.
    if (navigator && navigator->top() == this)
        navigator->pop(true);
}

QCoro::Task<void> ContainerDetailScreen::loadServer()
{
    QPointer<ContainerDetailScreen> self(this);
    try {
        QCoro::Task<QList<Server>> request = client_->listServers();
        const QList<Server> servers = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        // The server is matched by id; if none matches, server_ keeps its old value and nothing is
        // redrawn.
        for (const Server& s : servers) {
            if (s.id == serverId_) {
                server_ = s;
                redrawOverview();
                break;
            }
        }
    } catch (...) {
        // Without the server the page counts it as connected.
    }
}

QCoro::Task<void> ContainerDetailScreen::loadDetail()
{
    QPointer<ContainerDetailScreen> self(this);
    // Each load takes a new generation. For example, two quick refreshes take 3 and 4; the answer
    // to 3 still settles its own inspection but is not copied into detail_.
    const int generation = ++detailGeneration_;
    // A new inspection replaces the old one, here and in the Resources tab.
    if (inspection_)
        inspection_->deleteLater();
    auto* inspection = new ContainerInspection(this);
    inspection_ = inspection;
    QPointer<ContainerInspection> mine(inspection);
    // An open Resources tab switches to the new inspection at once.
    if (auto* resources = qobject_cast<ContainerResourcesScreen*>(content_.data()))
        resources->setInspection(inspection);
    // The cleared fields show the panel as loading until the answer comes.
    detail_.reset();
    detailError_.reset();
    fillInspected();
    std::optional<ContainerDetail> detail;
    std::optional<QString> error;
    try {
        QCoro::Task<ContainerDetail> request = client_->inspectContainer(serverId_, container_.containerId);
        detail = co_await std::move(request);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    // The inspection is settled even when the page is no longer shown, unless a later load already
    // deleted it.
    if (mine)
        mine->settle(detail, error);
    if (!container_detail_screen::shown(self) || generation != detailGeneration_)
        co_return;
    detail_ = std::move(detail);
    detailError_ = std::move(error);
    fillInspected();
}

QCoro::Task<void> ContainerDetailScreen::loadRollbackHistory()
{
    QPointer<ContainerDetailScreen> self(this);
    try {
        QCoro::Task<QList<ImageRollbackEntry>> request
            = client_->listImageRollbackHistory(serverId_, container_.containerId);
        QList<ImageRollbackEntry> history = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        // A non-empty history lets fillInspected offer the Rollback button.
        rollbackHistory_ = std::move(history);
        fillInspected();
    } catch (...) {
        // No history: no "Rollback" button.
    }
}

QCoro::Task<void> ContainerDetailScreen::reloadRecord()
{
    QPointer<ContainerDetailScreen> self(this);
    try {
        ContainerListFilter filter;
        // The list is filtered by server, and the loop below still matches both the server and the
        // container id.
        filter.serverId = serverId_;
        QCoro::Task<QList<FleetContainer>> request = client_->listContainers(std::move(filter));
        const QList<FleetContainer> list = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        for (const FleetContainer& fc : list) {
            if (fc.serverId == serverId_ && fc.container.containerId == container_.containerId) {
                const ContainerInfo& fresh = fc.container;
                // Only the state, status, ports, networks and mounts are refreshed; the name,
                // image and other fields stay as they were.
                container_.state = fresh.state;
                container_.status = fresh.status;
                container_.ports = fresh.ports;
                container_.networks = fresh.networks;
                container_.mounts = fresh.mounts;
                redrawOverview();
                break;
            }
        }
    } catch (...) {
        // The record shown stays; the inspection below still reloads.
    }
}

void ContainerDetailScreen::refreshDetail()
{
    // Both reloads run concurrently, and each redraws the Overview on its own when its answer
    // arrives.
    runDetached(loadDetail());
    runDetached(reloadRecord());
}
