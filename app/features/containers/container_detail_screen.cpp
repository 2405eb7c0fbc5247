#include "features/containers/container_detail_screen.h"

#include "api/api_exception.h"
#include "api/containers_api.h"
#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/clone_rename_dialogs.h"
#include "features/containers/container_events_screen.h"
#include "features/containers/container_inspection.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_resources_screen.h"
#include "features/containers/container_schedules_screen.h"
#include "features/containers/container_terminal_screen.h"
#include "features/containers/create_container_sheet.h"
#include "features/containers/resource_limits_dialog.h"
#include "features/containers/restart_policy_dialog.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/formatting.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace container_detail_screen {

struct DetailRow {
    QString label;
    QString value;
};

const QColor detailAmber(0xE0, 0xA9, 0x3B);

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = AppText::label(text, style, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A word too wide for the label column (a key such as "com.docker.compose.project") gets break
// opportunities after its separators, so that it wraps instead of being cut.
QString breakable(const QString& text, const QFont& font, int width)
{
    static const QRegularExpression separators(QStringLiteral("([./_:-])"));
    const QFontMetrics metrics(font);
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > width)
            word.replace(separators, QStringLiteral("\\1\u200B"));
    }
    return words.join(QLatin1Char(' '));
}

// A heading with an optional button area at its right.
QHBoxLayout* addHeading(QVBoxLayout* column, QWidget* parent, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 4);
    row->setSpacing(8);
    row->addWidget(AppText::label(title, AppText::titleSmall(), parent), 1);
    column->addLayout(row);
    return row;
}

// Rows with a label draw it in a 140-pixel column; rows without one draw only their value, small.
void addRows(QVBoxLayout* column, QWidget* parent, const QList<DetailRow>& rows)
{
    for (const DetailRow& r : rows) {
        if (r.label.isEmpty()) {
            column->addWidget(plainLabel(r.value, AppText::bodySmall(), parent));
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        const QString text = breakable(r.label, AppText::bodySmall().font, 140);
        auto* label = plainLabel(text, AppText::bodySmall(), parent);
        label->setFixedWidth(140);
        if (text != r.label)
            label->setToolTip(plainToolTip(r.label));
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(plainLabel(r.value, AppText::bodyMedium(), parent), 1);
        column->addLayout(line);
    }
}

void addSection(QVBoxLayout* column, QWidget* parent, const QString& title, const QList<DetailRow>& rows)
{
    if (!title.isEmpty())
        addHeading(column, parent, title);
    addRows(column, parent, rows);
}

QString exact(const std::optional<Instant>& t)
{
    return t ? formatExactTimestamp(*t) : QStringLiteral("—");
}

QString cores(qint64 nanoCpus)
{
    return nanoCpus == 0 ? QStringLiteral("unlimited") : QString::number(double(nanoCpus) / 1e9, 'f', 2) + " cores";
}

// Results are applied only while the page is alive and not popped (a popped page is hidden first).
bool shown(const QPointer<ContainerDetailScreen>& page)
{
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
    , currentName_(container_.name)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(this, currentName_, true);
    busySpinner_ = new ProgressSpinner(20, appBar_);
    busySpinner_->hide();
    appBar_->addTrailing(busySpinner_);
    if (isAdmin_) {
        actionsButton_ = appBar_->addIconAction(AppIcons::Ref("more_vert"), QStringLiteral("Actions"));
        actionsButton_->setObjectName(QStringLiteral("detailActions"));
        actionsButton_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(actionsButton_);
        const QList<std::pair<QString, QString>> lifecycle{
            {"start", "Start"}, {"stop", "Stop"}, {"restart", "Restart"}, {"pause", "Pause"}, {"resume", "Resume"}};
        for (const auto& [action, label] : lifecycle)
            menu->addAction(label, this, [this, action] { runDetached(runAction(action)); });
        menu->addAction(QStringLiteral("Force-kill"), this, [this] { runDetached(confirmAndRun("kill")); });
        menu->addAction(QStringLiteral("Remove"), this, [this] { runDetached(confirmAndRun("remove", true)); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Rename"), this, [this] { runDetached(renameContainer()); });
        menu->addAction(QStringLiteral("Clone"), this, [this] { runDetached(cloneContainer()); });
        menu->addAction(QStringLiteral("Schedules"), this, [this] { runDetached(openSchedules()); });
        actionsButton_->setMenu(menu);
    }
    layout->addWidget(appBar_);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("detailTabs"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    for (const char* title : {"Overview", "Resources", "Logs", "Terminal", "Events"}) {
        if (!isAdmin_ && QLatin1String(title) == QLatin1String("Terminal"))
            continue;
        tabs_->addTab(QString::fromLatin1(title));
    }
    layout->addWidget(tabs_);
    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(slot_, 1);

    int first = std::max(0, initialTab_);
    first = std::min(first, tabs_->count() - 1);
    // The inspection exists before the first tab, which may hand it on.
    runDetached(loadServer());
    runDetached(loadDetail());
    runDetached(loadRollbackHistory());

    tabs_->setCurrentIndex(first);
    showTab(first);
    connect(tabs_, &QTabBar::currentChanged, this, &ContainerDetailScreen::showTab);
}

ContainerDetailScreen::~ContainerDetailScreen() = default;

ContainerDetailScreen::Tab ContainerDetailScreen::tabAt(int index) const
{
    static const Tab admin[] = {Tab::Overview, Tab::Resources, Tab::Logs, Tab::Terminal, Tab::Events};
    static const Tab other[] = {Tab::Overview, Tab::Resources, Tab::Logs, Tab::Events};
    return isAdmin_ ? admin[index] : other[index];
}

void ContainerDetailScreen::showTab(int index)
{
    if (content_) {
        // Deleted now, not later, so that its requests and streams stop with the tab.
        delete content_.data();
    }
    overview_ = nullptr;
    inspected_ = nullptr;
    QWidget* next = nullptr;
    switch (tabAt(index)) {
    case Tab::Overview:
        next = buildOverview();
        break;
    case Tab::Resources: {
        ReviewSuggestedLimits review;
        if (isAdmin_)
            review = [this](ResourceLimits limits) { return reviewSuggestedLimits(std::move(limits)); };
        next = new ContainerResourcesScreen(
            client_, serverId_, container_.containerId, container_.state, inspection_, std::move(review), this);
        break;
    }
    case Tab::Logs:
        next = new ContainerLogsScreen(
            client_, serverId_, container_.containerId, currentName_, container_.deploymentId, this);
        break;
    case Tab::Terminal:
        next = new ContainerTerminalScreen(client_, serverId_, container_.containerId, currentName_, false, this);
        break;
    case Tab::Events:
        next = new ContainerEventsScreen(client_, serverId_, container_.containerId, this);
        break;
    }
    content_ = next;
    slot_->addWidget(next);
    next->show();
}

bool ContainerDetailScreen::serverDisconnected() const
{
    return server_ && serverStatus(*server_).tone == StatusTone::Failed;
}

QString ContainerDetailScreen::uptime(const std::optional<Instant>& created, const QDateTime& now)
{
    if (!created)
        return QStringLiteral("—");
    const qint64 minutes = std::max<qint64>(0, created->secsTo(now)) / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    if (days > 0)
        return QStringLiteral("%1d %2h").arg(days).arg(hours % 24);
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1m").arg(minutes);
}

QWidget* ContainerDetailScreen::buildOverview()
{
    busyControls_.clear();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("overview"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(4);

    if (container_.deploymentId) {
        auto* card = new QFrame(page);
        AppTheme::setRole(card, "card");
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        auto* icon = new QLabel(card);
        icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("info"), palette().color(QPalette::WindowText), 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(container_detail_screen::plainLabel(
                           QStringLiteral("This container belongs to a deployed stack. Lifecycle actions here act "
                                          "on the container directly and won't update the stack's desired "
                                          "configuration."),
                           AppText::bodyMedium(), card),
            1);
        column->addWidget(card);
        column->addSpacing(12);
    }

    const bool disconnected = serverDisconnected();
    if (disconnected) {
        const QString message = server_->lastHeartbeatAt
            ? QStringLiteral("Its agent last reported ") + formatAgo(*server_->lastHeartbeatAt)
                + QStringLiteral(". Details below are from that report and may be out of date; actions will fail "
                                 "until it reconnects.")
            : QStringLiteral("Its agent hasn't reported yet, so this container's current state is unknown.");
        auto* banner = new NoticeBanner(StatusTone::Warning, AppIcons::Ref("link_off"),
            serverName_ + QStringLiteral(" is disconnected"), message, {}, {}, page);
        banner->setObjectName(QStringLiteral("disconnectedBanner"));
        column->addWidget(banner);
        column->addSpacing(12);
    }

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    StatusPill* pill = nullptr;
    QLabel* statusText = nullptr;
    if (disconnected) {
        pill = new StatusPill(QStringLiteral("Unknown"), StatusTone::Neutral, page);
        statusText = AppText::label(
            QStringLiteral("Was ") + containerStatus(container_.state).label.toLower(), AppText::bodySmall(), page);
    } else {
        pill = new StatusPill(containerStatusDetailed(container_.state, container_.status), page);
        if (container_.status && !container_.status->isEmpty()) {
            statusText = AppText::label(*container_.status, AppText::bodySmall(), page);
            statusText->setTextFormat(Qt::PlainText);
        }
    }
    pill->setObjectName(QStringLiteral("statusPill"));
    statusRow->addWidget(pill);
    if (statusText) {
        statusText->setObjectName(QStringLiteral("statusText"));
        statusRow->addWidget(statusText, 1);
    } else {
        statusRow->addStretch(1);
    }
    column->addLayout(statusRow);

    QList<container_detail_screen::DetailRow> overview{{"Container ID", container_.containerId},
        {"Server", serverName_}, {"Image", container_.image.value_or(QStringLiteral("—"))}};
    if (container_.imageId && !container_.imageId->isEmpty())
        overview.append({"Image ID", *container_.imageId});
    overview.append({"Created", container_detail_screen::exact(container_.createdAt)});
    overview.append({"Uptime", uptime(container_.createdAt)});
    container_detail_screen::addSection(column, page, QStringLiteral("Overview"), overview);

    QList<container_detail_screen::DetailRow> ports;
    for (const ContainerPort& p : container_.ports) {
        const QString value = p.publicPort == 0
            ? QStringLiteral("not published")
            : (p.ip.isEmpty() ? QStringLiteral("0.0.0.0") : p.ip) + ":" + QString::number(p.publicPort);
        ports.append({QString::number(p.privatePort) + "/" + p.type, value});
    }
    if (ports.isEmpty())
        ports.append({{}, QStringLiteral("No published ports")});
    container_detail_screen::addSection(column, page, QStringLiteral("Ports"), ports);

    QList<container_detail_screen::DetailRow> networks;
    for (const ContainerNetworkInfo& n : container_.networks)
        networks.append({n.name, n.ipAddress.isEmpty() ? QStringLiteral("—") : n.ipAddress});
    if (networks.isEmpty())
        networks.append({{}, QStringLiteral("No networks")});
    container_detail_screen::addSection(column, page, QStringLiteral("Networks"), networks);

    QList<container_detail_screen::DetailRow> mounts;
    for (const ContainerMountInfo& m : container_.mounts)
        mounts.append({m.name.isEmpty() ? m.source : m.name,
            m.destination + " (" + (m.readWrite ? QStringLiteral("rw") : QStringLiteral("ro")) + ")"});
    if (mounts.isEmpty())
        mounts.append({{}, QStringLiteral("No mounts")});
    container_detail_screen::addSection(column, page, QStringLiteral("Volumes / Mounts"), mounts);

    container_detail_screen::addHeading(column, page, QStringLiteral("Details"));
    auto* inspected = new QWidget(page);
    inspected->setObjectName(QStringLiteral("inspected"));
    new QVBoxLayout(inspected);
    inspected->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(inspected);
    column->addStretch(1);

    scroll->setWidget(page);
    overview_ = scroll;
    inspected_ = inspected;
    fillInspected();
    return scroll;
}

void ContainerDetailScreen::fillInspected()
{
    if (!inspected_)
        return;
    auto* column = static_cast<QVBoxLayout*>(inspected_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    busyControls_.removeAll(nullptr);

    auto* body = new QWidget(inspected_);
    column->addWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    if (detailError_) {
        auto* line
            = container_detail_screen::plainLabel(QStringLiteral("Failed to load container details: ") + *detailError_,
                AppText::bodyMedium().withColor(container_detail_screen::detailAmber), body);
        line->setObjectName(QStringLiteral("detailError"));
        col->addWidget(line);
        return;
    }
    if (!detail_) {
        col->addWidget(new ProgressSpinner(28, body), 0, Qt::AlignHCenter);
        return;
    }
    const ContainerDetail d = *detail_;
    auto addButton = [&](QHBoxLayout* heading, const QString& text, const QString& icon, auto run) {
        auto* button = new QPushButton(text, body);
        if (!icon.isEmpty())
            button->setIcon(AppIcons::icon(AppIcons::Ref(icon), palette().color(QPalette::ButtonText)));
        button->setEnabled(!busy_);
        connect(button, &QPushButton::clicked, this, run);
        heading->addWidget(button);
        busyControls_.append(button);
    };

    QHBoxLayout* restart = container_detail_screen::addHeading(col, body, QStringLiteral("Restart policy"));
    if (isAdmin_)
        addButton(restart, QStringLiteral("Change"), {}, [this, d] { runDetached(changeRestartPolicy(d)); });
    QList<container_detail_screen::DetailRow> policy{
        {"Policy", d.restartPolicyName.isEmpty() ? QStringLiteral("—") : d.restartPolicyName}};
    if (d.restartPolicyMaxRetryCount > 0)
        policy.append({"Max retries", QString::number(d.restartPolicyMaxRetryCount)});
    policy.append({"Restart count", QString::number(d.restartCount)});
    container_detail_screen::addRows(col, body, policy);

    QHBoxLayout* limits = container_detail_screen::addHeading(col, body, QStringLiteral("Resource limits"));
    if (isAdmin_)
        addButton(limits, QStringLiteral("Resize"), {}, [this, d] { runDetached(resizeResources(d)); });
    container_detail_screen::addRows(col, body,
        {{"CPU", container_detail_screen::cores(d.nanoCpus)},
            {"Memory limit", d.memoryLimitBytes == 0 ? QStringLiteral("unlimited") : formatBytes(d.memoryLimitBytes)},
            {"Memory reservation",
                d.memoryReservationBytes == 0 ? QStringLiteral("none") : formatBytes(d.memoryReservationBytes)},
            {"Process limit", d.pidsLimit == 0 ? QStringLiteral("unlimited") : QString::number(d.pidsLimit)}});

    QList<container_detail_screen::DetailRow> health{
        {"Status", d.healthStatus.isEmpty() ? QStringLiteral("no healthcheck configured") : d.healthStatus}};
    if (d.healthFailingStreak > 0)
        health.append({"Failing streak", QString::number(d.healthFailingStreak)});
    container_detail_screen::addSection(col, body, QStringLiteral("Health"), health);

    if (!d.healthLog.isEmpty()) {
        QList<container_detail_screen::DetailRow> log;
        for (auto it = d.healthLog.crbegin(); it != d.healthLog.crend(); ++it) {
            const QString output = it->output.trimmed();
            log.append({container_detail_screen::exact(it->startedAt),
                QStringLiteral("exit ") + QString::number(it->exitCode)
                    + (output.isEmpty() ? QString() : " — " + output)});
        }
        container_detail_screen::addSection(col, body, QStringLiteral("Health-check history"), log);
    }

    auto words = [](const QStringList& list) { return list.isEmpty() ? QStringLiteral("—") : list.join(' '); };
    QList<container_detail_screen::DetailRow> config{{"Image", d.image.isEmpty() ? QStringLiteral("—") : d.image},
        {"Command", words(d.command)}, {"Entrypoint", words(d.entrypoint)},
        {"Working dir", d.workingDir.isEmpty() ? QStringLiteral("—") : d.workingDir}};
    if (d.labels.isEmpty())
        config.append({"Labels", QStringLiteral("none")});
    for (auto it = d.labels.begin(); it != d.labels.end(); ++it)
        config.append({QStringLiteral("Label: ") + it.key(), it.value()});
    container_detail_screen::addSection(col, body, QStringLiteral("Configuration"), config);

    QHBoxLayout* envHeading = container_detail_screen::addHeading(col, body, QStringLiteral("Environment variables"));
    if (isAdmin_) {
        if (!rollbackHistory_.isEmpty())
            addButton(
                envHeading, QStringLiteral("Rollback"), QStringLiteral("history"), [this] { runDetached(rollback()); });
        addButton(
            envHeading, QStringLiteral("Recreate"), QStringLiteral("refresh"), [this, d] { runDetached(recreate(d)); });
    }
    QList<container_detail_screen::DetailRow> env;
    for (const QString& entry : d.env) {
        const qsizetype eq = entry.indexOf('=');
        if (eq < 0)
            env.append({entry, QString()});
        else
            env.append({entry.left(eq), entry.mid(eq + 1)});
    }
    if (env.isEmpty())
        env.append({{}, QStringLiteral("No environment variables")});
    container_detail_screen::addRows(col, body, env);
}

void ContainerDetailScreen::redrawOverview()
{
    if (!overview_)
        return;
    const int index = tabs_->currentIndex();
    if (tabAt(index) == Tab::Overview)
        showTab(index);
}

void ContainerDetailScreen::setBusy(bool busy)
{
    busy_ = busy;
    busySpinner_->setVisible(busy);
    if (actionsButton_)
        actionsButton_->setEnabled(!busy);
    busyControls_.removeAll(nullptr);
    for (const QPointer<QWidget>& w : busyControls_)
        w->setEnabled(!busy);
}

void ContainerDetailScreen::markChanged()
{
    changed_ = true;
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->setBackResult(this, true);
}

void ContainerDetailScreen::closeWithTrue()
{
    PageNavigator* navigator = PageNavigator::of(this);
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
    const int generation = ++detailGeneration_;
    // A new inspection replaces the old one, here and in the Resources tab.
    if (inspection_)
        inspection_->deleteLater();
    auto* inspection = new ContainerInspection(this);
    inspection_ = inspection;
    QPointer<ContainerInspection> mine(inspection);
    if (auto* resources = qobject_cast<ContainerResourcesScreen*>(content_.data()))
        resources->setInspection(inspection);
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
        filter.serverId = serverId_;
        QCoro::Task<QList<FleetContainer>> request = client_->listContainers(std::move(filter));
        const QList<FleetContainer> list = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        for (const FleetContainer& fc : list) {
            if (fc.serverId == serverId_ && fc.container.containerId == container_.containerId) {
                const ContainerInfo& fresh = fc.container;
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
    runDetached(loadDetail());
    runDetached(reloadRecord());
}

QCoro::Task<void> ContainerDetailScreen::runAction(QString action, bool force)
{
    QPointer<ContainerDetailScreen> self(this);
    setBusy(true);
    try {
        QCoro::Task<ContainerOpResult> request
            = client_->containerAction(serverId_, container_.containerId, action, force);
        const ContainerOpResult result = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        if (!result.success) {
            SnackBar::show(this, result.error.value_or(QStringLiteral("Action failed")));
        } else {
            markChanged();
            SnackBar::show(this, action + QStringLiteral(" succeeded"));
            if (action == QLatin1String("remove")) {
                setBusy(false);
                closeWithTrue();
                co_return;
            }
            refreshDetail();
        }
    } catch (const std::exception& e) {
        if (!container_detail_screen::shown(self))
            co_return;
        SnackBar::show(this, QStringLiteral("Failed to ") + action + QStringLiteral(" container: ") + errorText(e));
    }
    if (container_detail_screen::shown(self))
        setBusy(false);
}

QCoro::Task<void> ContainerDetailScreen::confirmAndRun(QString action, bool force)
{
    QPointer<ContainerDetailScreen> self(this);
    const bool kill = action == QLatin1String("kill");
    auto* dialog = kill
        ? new ConfirmDialog(QStringLiteral("Force-kill container?"),
            QStringLiteral("Sends SIGKILL immediately, with no graceful shutdown. Use for an unresponsive container."),
            QStringLiteral("Force-kill"), true, this)
        : new ConfirmDialog(QStringLiteral("Remove container?"),
            QStringLiteral("This permanently deletes the container")
                + (force ? QStringLiteral(" (forced — it will be stopped first if running)") : QString())
                + QStringLiteral(". Any data outside a named volume is lost."),
            QStringLiteral("Remove"), true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    if (!container_detail_screen::shown(self) || answer != QDialog::Accepted)
        co_return;
    QCoro::Task<void> run = runAction(action, force);
    co_await std::move(run);
}

QCoro::Task<void> ContainerDetailScreen::changeRestartPolicy(ContainerDetail detail)
{
    QPointer<ContainerDetailScreen> self(this);
    // Arguments and task are made before the await: GCC 12 destroys temporaries of an awaited
    // expression twice.
    const QString policy = detail.restartPolicyName.isEmpty() ? QStringLiteral("no") : detail.restartPolicyName;
    QCoro::Task<std::optional<bool>> dialog = showRestartPolicyDialog(
        this, client_, container_.containerId, detail.restartPolicyMaxRetryCount, policy, serverId_);
    const std::optional<bool> saved = co_await std::move(dialog);
    if (!container_detail_screen::shown(self) || saved != true)
        co_return;
    markChanged();
    refreshDetail();
}

QCoro::Task<void> ContainerDetailScreen::resizeResources(ContainerDetail detail)
{
    QPointer<ContainerDetailScreen> self(this);
    QCoro::Task<std::optional<bool>> dialog = showResourceLimitsDialog(this, client_, container_.containerId,
        detail.memoryLimitBytes, detail.memoryReservationBytes, detail.nanoCpus, detail.pidsLimit, serverId_);
    const std::optional<bool> saved = co_await std::move(dialog);
    if (!container_detail_screen::shown(self) || saved != true)
        co_return;
    markChanged();
    refreshDetail();
}

QCoro::Task<bool> ContainerDetailScreen::reviewSuggestedLimits(ResourceLimits limits)
{
    QPointer<ContainerDetailScreen> self(this);
    QCoro::Task<std::optional<bool>> dialog = showResourceLimitsDialog(this, client_, container_.containerId,
        limits.memoryLimitBytes, limits.memoryReservationBytes, limits.nanoCpus, limits.pidsLimit, serverId_);
    const std::optional<bool> saved = co_await std::move(dialog);
    if (saved != true)
        co_return false;
    if (container_detail_screen::shown(self)) {
        markChanged();
        refreshDetail();
    }
    co_return true;
}

ContainerConfig ContainerDetailScreen::recreatePrefill(
    const ContainerInfo& container, const QString& name, const ContainerDetail& detail)
{
    ContainerConfig config;
    config.image = container.image.value_or(QString());
    config.name = name;
    config.command = detail.command;
    config.env = detail.env;
    QSet<QString> seen;
    for (const ContainerPort& p : container.ports) {
        if (p.privatePort == 0)
            continue;
        const QString key = QString::number(p.privatePort) + ":" + QString::number(p.publicPort) + "/" + p.type;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        config.ports.append({p.privatePort, p.publicPort, p.type.isEmpty() ? QStringLiteral("tcp") : p.type});
    }
    // Named volumes carry over; bind mounts cannot, and the sheet says so.
    for (const ContainerMountInfo& m : container.mounts) {
        if (!m.name.isEmpty())
            config.volumes.append({m.name, m.destination, !m.readWrite});
    }
    config.restartPolicyName = detail.restartPolicyName.isEmpty() ? QStringLiteral("no") : detail.restartPolicyName;
    config.restartPolicyMaxRetryCount = detail.restartPolicyMaxRetryCount;
    config.nanoCpus = detail.nanoCpus;
    config.memoryLimitBytes = detail.memoryLimitBytes;
    config.memoryReservationBytes = detail.memoryReservationBytes;
    config.pidsLimit = detail.pidsLimit;
    return config;
}

QCoro::Task<void> ContainerDetailScreen::recreate(ContainerDetail detail)
{
    QPointer<ContainerDetailScreen> self(this);
    ContainerConfig prefill = recreatePrefill(container_, currentName_, detail);
    RecreateLosses losses = RecreateLosses::of(detail, container_.mounts);
    QCoro::Task<std::optional<QString>> sheet = showRecreateContainerDialog(
        this, client_, container_.containerId, std::move(prefill), serverId_, std::move(losses));
    const std::optional<QString> id = co_await std::move(sheet);
    if (!container_detail_screen::shown(self) || !id)
        co_return;
    markChanged();
    closeWithTrue();
}

QCoro::Task<void> ContainerDetailScreen::rollback()
{
    if (rollbackHistory_.isEmpty())
        co_return;
    QPointer<ContainerDetailScreen> self(this);
    const QString previous = rollbackHistory_.first().previousImage;
    auto* dialog = new ConfirmDialog(QStringLiteral("Rollback to previous image?"),
        QStringLiteral("Recreates this container on its previous image:\n\n") + previous
            + QStringLiteral("\n\nEvery other setting (name, ports, volumes, restart policy) stays the same."),
        QStringLiteral("Rollback"), false, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    if (!container_detail_screen::shown(self) || answer != QDialog::Accepted)
        co_return;
    setBusy(true);
    try {
        QCoro::Task<ContainerOpResult> request = client_->rollbackContainer(serverId_, container_.containerId);
        const ContainerOpResult result = co_await std::move(request);
        if (!container_detail_screen::shown(self))
            co_return;
        if (result.success) {
            markChanged();
            setBusy(false);
            closeWithTrue();
            co_return;
        }
        SnackBar::show(this, result.error.value_or(QStringLiteral("Rollback failed")));
    } catch (const std::exception& e) {
        if (!container_detail_screen::shown(self))
            co_return;
        SnackBar::show(this, QStringLiteral("Rollback failed: ") + errorText(e));
    }
    if (container_detail_screen::shown(self))
        setBusy(false);
}

QCoro::Task<void> ContainerDetailScreen::cloneContainer()
{
    QPointer<ContainerDetailScreen> self(this);
    QCoro::Task<std::optional<QString>> dialog
        = showCloneContainerDialog(this, client_, container_.containerId, currentName_, serverId_);
    const std::optional<QString> id = co_await std::move(dialog);
    if (!container_detail_screen::shown(self) || !id)
        co_return;
    markChanged();
    SnackBar::show(this, QStringLiteral("Container cloned"));
}

QCoro::Task<void> ContainerDetailScreen::renameContainer()
{
    QPointer<ContainerDetailScreen> self(this);
    QCoro::Task<std::optional<bool>> dialog
        = showRenameContainerDialog(this, client_, container_.containerId, currentName_, serverId_);
    const std::optional<bool> renamed = co_await std::move(dialog);
    if (!container_detail_screen::shown(self) || renamed != true)
        co_return;
    markChanged();
    closeWithTrue();
}

QCoro::Task<void> ContainerDetailScreen::openSchedules()
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto* schedules = new ContainerSchedulesScreen(client_, serverId_, container_.containerId, currentName_);
    QCoro::Task<QVariant> pushed = navigator->push(schedules);
    co_await std::move(pushed);
}
