/*
 * Shows one server page: a header card, a banner slot, a resources section with range buttons over
 * a metric grid, and a container list, all inside a stacked body that switches between a spinner,
 * an error message and the content. Data comes from three sources: a one-shot detail load for the
 * server and its containers, a history load for the chosen range, and a websocket stream whose
 * frames append samples and replace the containers. Each source writes into members and then calls
 * rebuild, which recomputes status, banner, metrics and rows against the current time; a 15-second
 * timer calls it too so ages move on. Coroutines hold a QPointer guard and stop if the page was
 * destroyed while they waited.
 */
#include "features/servers/server_detail_screen.h"

#include "features/containers/socket_error_text.h"

#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/containers/container_detail_screen.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/open_deployment_status.h"
#include "features/servers/confirm_and_remove_server.h"
#include "features/servers/metric_grid.h"
#include "features/servers/metric_history.h"
#include "features/servers/server_container_row.h"
#include "features/servers/server_menu_button.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_strip.h"
#include "widgets/ellipsis_label.h"
#include "widgets/flow_layout.h"
#include "widgets/formatting.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/state_message.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"
#include "widgets/value_label.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

namespace server_detail_screen {
namespace {

// A title with a control at the far end of the line and 8 pixels below.
QWidget* sectionHeader(const QString& title, QWidget* trailing, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 8);
    row->setSpacing(12);
    row->addWidget(AppText::label(title, AppText::titleMedium(), header));
    row->addStretch(1);
    if (trailing) {
        // The trailing control is reparented to the header, which gives an unparented widget such
        // as the range selector its owner.
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    return header;
}

// A label and its value beside it.
void addFact(FlowLayout* facts, const QString& label, QWidget* value, QWidget* fact)
{
    // The row layout is installed on the fact widget the caller made; the label gets a trailing
    // space to keep it apart from its value.
    auto* row = new QHBoxLayout(fact);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(
        AppText::label(label + QStringLiteral(" "), AppText::bodySmall().withColor(AppColors::muted()), fact));
    // Stretch 1 lets the value take the rest of the fact's width.
    row->addWidget(value, 1);
    facts->addWidget(fact);
}

// A label and its selectable monospace value; returns the value's label.
QLabel* addFact(FlowLayout* facts, const QString& label, QWidget* parent)
{
    auto* fact = new QWidget(parent);
    auto* value = AppText::label(QString(), AppText::mono(), fact);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addFact(facts, label, value, fact);
    return value;
}

// Keeps the newest samples of a live page that stays open for days.
void trim(QList<MetricSample>& samples)
{
    // Samples are appended oldest first, so the front is dropped: with 10003 samples and a limit
    // of 10000, the first 3 go.
    if (samples.size() > ServerDetailScreen::maxSeriesLength)
        samples.remove(0, samples.size() - ServerDetailScreen::maxSeriesLength);
}

// The four ranges are 15 minutes, 1 hour, 6 hours and 1 day; a range button's id is its index
// here, and the loops over 4 buttons rely on that count.
const std::chrono::minutes ranges[]
    = {std::chrono::minutes(15), std::chrono::minutes(60), std::chrono::minutes(360), std::chrono::minutes(1440)};

} // namespace
} // namespace server_detail_screen

ServerDetailScreen::ServerDetailScreen(
    ApiClient* client, QString serverId, QString serverName, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , serverName_(std::move(serverName))
    , isAdmin_(isAdmin)
{
    using namespace server_detail_screen;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // App bar: back, the server's name, and for administrators "Deploy app" and the menu.
    const PrimaryAction deployAction(
        QStringLiteral("Deploy app"), AppIcons::Ref("rocket_launch"), [this] { deploy(); });
    auto* appBar = new AppBar(this, serverName_, true);
    if (isAdmin_) {
        appBar->addTrailing(deployAction.appBarAction(appBar));
        // Non-administrators get no menu, so menu_ stays null, and rebuild checks it.
        menu_ = new ServerMenuButton(
            false, [this] { remove(); }, false, appBar);
        appBar->addTrailing(menu_);
    }
    layout->addWidget(appBar);

    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    content_ = new QScrollArea(body_);
    content_->setWidgetResizable(true);
    content_->setFrameShape(QFrame::NoFrame);
    content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(content_);
    column->setObjectName(QStringLiteral("serverDetail"));
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(16, 16, 16, 88);
    col->setSpacing(0);

    // Header card.
    auto* header = new QFrame(column);
    AppTheme::setRole(header, "card");
    auto* head = new QVBoxLayout(header);
    head->setContentsMargins(16, 16, 16, 16);
    head->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    hostTitle_ = new EllipsisLabel(QString(), header);
    AppText::apply(hostTitle_, AppText::titleMedium());
    titleRow->addWidget(hostTitle_, 1);
    pill_ = new StatusPill(QString(), StatusTone::Neutral, header);
    titleRow->addWidget(pill_);
    head->addLayout(titleRow);
    heartbeat_ = AppText::label(QString(), AppText::bodySmall(), header);
    head->addWidget(heartbeat_);
    auto* factsBox = new QWidget(header);
    auto* facts = new FlowLayout(factsBox, 24, 6);
    platform_ = addFact(facts, QStringLiteral("Platform"), factsBox);
    agent_ = addFact(facts, QStringLiteral("Agent"), factsBox);
    // An id as long as a digest is elided in the middle on a narrow page.
    auto* idFact = new QWidget(factsBox);
    addFact(facts, QStringLiteral("ID"),
        new ValueLabel(serverId_, AppText::mono(), ValueLabel::Fit::ElideMiddle, idFact), idFact);
    head->addSpacing(4);
    head->addWidget(factsBox);
    col->addWidget(header);

    // Banner, when there is one.
    auto* bannerBox = new QWidget(column);
    bannerSlot_ = new QVBoxLayout(bannerBox);
    bannerSlot_->setContentsMargins(0, 12, 0, 0);
    // Hidden until rebuild puts a banner into it.
    bannerBox->setVisible(false);
    col->addWidget(bannerBox);
    col->addSpacing(20);

    // Resources with the range selector.
    auto* selector = new QWidget;
    auto* segments = new QHBoxLayout(selector);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    rangeGroup_ = new QButtonGroup(this);
    rangeGroup_->setExclusive(true);
    // Buttons get ids 0 to 3 matching the ranges array; the one equal to the default range_ of 60
    // minutes, the second, starts checked.
    for (int i = 0; i < 4; ++i) {
        auto* segment = new QPushButton(formatRange(server_detail_screen::ranges[i]), selector);
        AppTheme::setRole(segment, "segment");
        segment->setCheckable(true);
        segment->setChecked(server_detail_screen::ranges[i] == range_);
        segment->setCursor(Qt::PointingHandCursor);
        rangeGroup_->addButton(segment, i);
        segments->addWidget(segment);
    }
    connect(
        rangeGroup_, &QButtonGroup::idClicked, this, [this](int id) { setRange(server_detail_screen::ranges[id]); });
    col->addWidget(sectionHeader(QStringLiteral("Resources"), selector, column));
    progress_ = busyStrip(column, 2);
    col->addWidget(progress_);
    col->addSpacing(8);
    metrics_ = new MetricGrid(column);
    col->addWidget(metrics_);
    col->addSpacing(20);

    // Containers.
    containerCount_ = AppText::label(QString(), AppText::bodySmall(), column);
    col->addWidget(sectionHeader(QStringLiteral("Containers"), containerCount_, column));
    containerCard_ = new QFrame(column);
    AppTheme::setRole(containerCard_, "card");
    containerLayout_ = new QVBoxLayout(containerCard_);
    containerLayout_->setContentsMargins(0, 4, 0, 4);
    containerLayout_->setSpacing(0);
    // The empty-list message stays first in the card's layout; rows are added after it, and
    // redrawContainers shows it only when there are no rows.
    noContainers_ = AppText::label(QStringLiteral("No containers on this server yet. Use Deploy app to start one."),
        AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), containerCard_);
    noContainers_->setWordWrap(true);
    noContainers_->setContentsMargins(16, 12, 16, 12);
    containerLayout_->addWidget(noContainers_);
    col->addWidget(containerCard_);
    col->addStretch(1);
    content_->setWidget(column);
    body_->addWidget(content_);
    layout->addWidget(body_, 1);

    if (isAdmin_)
        deployAction.fab(this);

    // Start: the detail, the history, the stream, and the age timer.
    startDetailLoad();
    startHistoryLoad();
    connectStream();
    ageTimer_ = new QTimer(this);
    // Every 15000 ms the page is rebuilt without new data, so ages advance and a server whose
    // heartbeat grows old can turn disconnected.
    ageTimer_->setInterval(15000);
    connect(ageTimer_, &QTimer::timeout, this, &ServerDetailScreen::rebuild);
    ageTimer_->start();
}

ServerDetailScreen::~ServerDetailScreen()
{
    // The socket dies with the page; its last signals must not reach a half-destroyed page.
    if (socket_) {
        // All of the socket's signals to this page are cut before abort, so a disconnected or
        // error signal it emits while closing cannot reach streamEnded or rebuild during
        // destruction.
        socket_->disconnect(this);
        socket_->abort();
    }
}

QWebSocket* ServerDetailScreen::socket() const
{
    return socket_;
}

void ServerDetailScreen::startDetailLoad()
{
    runDetached(loadDetail());
}

QCoro::Task<void> ServerDetailScreen::loadDetail()
{
    QPointer<ServerDetailScreen> guard(this);
    detailLoading_ = true;
    // Clearing the error and showing the body switches to the spinner; on a retry this also
    // removes the previous error widget.
    detailError_ = nullptr;
    showBody();
    try {
        ServerDetail detail = co_await client_->getServerDetail(serverId_);
        if (!guard)
            co_return;
        containers_ = std::move(detail.containers);
        // A frame that arrived before the detail is newer, so the detail's heartbeat only fills
        // lastUpdate_ when no frame has set it.
        if (!lastUpdate_)
            lastUpdate_ = detail.server.lastHeartbeatAt;
        server_ = std::move(detail.server);
    } catch (...) {
        if (!guard)
            co_return;
        // Kept for showBody, which turns it into an error page whose retry calls startDetailLoad.
        detailError_ = std::current_exception();
    }
    detailLoading_ = false;
    showBody();
}

void ServerDetailScreen::startHistoryLoad()
{
    runDetached(loadHistory());
}

QCoro::Task<void> ServerDetailScreen::loadHistory()
{
    QPointer<ServerDetailScreen> guard(this);
    // The range is captured at the start, so a later setRange does not change which range this
    // load applies to.
    const std::chrono::minutes range = range_;
    progress_->setVisible(true);
    // Until the chosen range's history is read, the cards keep the range they show: a wider window
    // drawn over the samples of a narrower one would look empty.
    auto run = runLoad(
        historySlot_, this, client_->getServerMetrics(serverId_, goDuration(range)),
        [this](QList<MetricSample> history) {
            // The fetched history is merged with the samples held, which may include stream frames
            // received meanwhile, then cut to the length limit.
            samples_ = mergeMetricHistory(std::move(history), samples_);
            server_detail_screen::trim(samples_);
        },
        [](std::exception_ptr) {
            // The cards keep what they hold.
        });
    const LoadOutcome outcome = co_await std::move(run);
    // A superseded load returns without hiding the strip, which the newer load still needs.
    if (!guard || outcome == LoadOutcome::Superseded)
        co_return;
    // The cards switch to the new range only here, after its history has been applied.
    shownRange_ = range;
    progress_->setVisible(false);
    rebuild();
}

void ServerDetailScreen::connectStream()
{
    // Each connect makes a new socket parented to the page; socket_ is a QPointer, so it reads
    // null once the socket is gone.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Connected before the socket opens: a frame may arrive while it does.
    connect(socket, &QWebSocket::textMessageReceived, this, &ServerDetailScreen::applyFrame);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            // A socket error pauses live updates, which rebuild turns into the warning banner and
            // the stale view.
            paused_ = true;
            rebuild();
        });
    connect(socket, &QWebSocket::disconnected, this, &ServerDetailScreen::streamEnded);
    socket->open(client_->serverStreamUri(serverId_));
}

void ServerDetailScreen::applyFrame(const QString& message)
{
    ServerUpdate update;
    try {
        // Any std::exception from parsing or from fromJson drops the frame.
        update = ServerUpdate::fromJson(jr::object(Json::parse(message.toStdString())));
    } catch (const std::exception&) {
        return; // a bad frame is dropped; the stream stays open
    }
    // Each frame adds one sample stamped with its update time, replaces the container list, moves
    // lastUpdate_ to that time and clears a pause, since the stream evidently works.
    samples_.append(
        {update.updatedAt, update.resources.cpuPercent, update.resources.memPercent, update.resources.diskPercent});
    server_detail_screen::trim(samples_);
    containers_ = std::move(update.containers);
    lastUpdate_ = update.updatedAt;
    paused_ = false;
    rebuild();
}

void ServerDetailScreen::streamEnded()
{
    // Already paused, for example by the error handler before the disconnect, so no second
    // rebuild.
    if (paused_)
        return;
    paused_ = true;
    rebuild();
}

void ServerDetailScreen::reconnect()
{
    // Its late "disconnected" must not pause the new stream.
    retireSocket(socket_, this);
    // The pause is cleared before the new socket opens, so the banner goes at once; the current
    // range's history is then reloaded and merged into the samples held.
    paused_ = false;
    connectStream();
    rebuild();
    startHistoryLoad();
}

void ServerDetailScreen::setRange(std::chrono::minutes range)
{
    // Only the chosen range changes now; shownRange_ follows when this range's history has been
    // applied.
    range_ = range;
    // The buttons are rechecked so a call made outside the button group also updates the selector.
    for (int i = 0; i < 4; ++i)
        rangeGroup_->button(i)->setChecked(server_detail_screen::ranges[i] == range);
    rebuild();
    startHistoryLoad();
}

void ServerDetailScreen::showBody()
{
    // The previous error widget is removed each time, so repeated failures do not pile widgets up
    // in the stack.
    if (error_) {
        body_->removeWidget(error_);
        error_->deleteLater();
        error_ = nullptr;
    }
    if (detailLoading_) {
        body_->setCurrentWidget(loading_);
    } else if (detailError_) {
        error_ = StateMessage::error(
            detailError_, [this] { startDetailLoad(); }, QStringLiteral("this server"), body_);
        body_->addWidget(error_);
        body_->setCurrentWidget(error_);
    } else {
        body_->setCurrentWidget(content_);
    }
    // rebuild returns early when no server has been loaded yet.
    rebuild();
}

bool ServerDetailScreen::canRemove(const QDateTime& now) const
{
    if (!server_)
        return false;
    // The stream's update time is preferred over the heartbeat from the detail load.
    const std::optional<Instant> heartbeat = lastUpdate_ ? lastUpdate_ : server_->lastHeartbeatAt;
    // Removal is offered only when the derived status is Failed, the same tone rebuild treats as
    // disconnected.
    return serverStatusFrom(heartbeat, server_->status, now).tone == StatusTone::Failed;
}

void ServerDetailScreen::rebuild()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Set before the server check, so while loading, and while a removal dialog runs, Remove stays
    // disabled.
    if (menu_)
        menu_->setRemoveEnabled(canRemove(now) && !removing_);
    if (!server_)
        return;

    const std::optional<Instant> heartbeat = lastUpdate_ ? lastUpdate_ : server_->lastHeartbeatAt;
    const StatusResult status = serverStatusFrom(heartbeat, server_->status, now);
    const bool disconnected = status.tone == StatusTone::Failed;
    // Stale covers a disconnected server and a paused stream alike; the metric grid and the rows
    // are drawn stale in both cases.
    const bool stale = disconnected || paused_;

    // Falls back to the server's name when no hostname is known.
    hostTitle_->setText(server_->hostname.isEmpty() ? server_->name : server_->hostname);
    pill_->setStatus(status.label, status.tone);
    heartbeat_->setText(heartbeat ? QStringLiteral("Last heartbeat ") + formatAgo(*heartbeat, now)
                                  : QStringLiteral("No heartbeat received yet"));
    platform_->setText(server_->os + QStringLiteral("/") + server_->arch);
    agent_->setText(server_->agentVersion);

    // At most one banner: a disconnected server offers no Reconnect.
    QString title, text;
    StatusTone tone = StatusTone::Failed;
    if (disconnected) {
        title = QStringLiteral("Server disconnected");
        text = heartbeat ? QStringLiteral("The agent last reported ") + formatAgo(*heartbeat, now)
                + QStringLiteral(". Values below are the last ones received.")
                         : QStringLiteral("The agent on this server hasn't reported yet.");
    } else if (paused_) {
        title = QStringLiteral("Live updates paused");
        text = QStringLiteral("Lost the live connection to the control plane. Values below may be out of date.");
        tone = StatusTone::Warning;
    }
    // The banner is rebuilt only when its words change, which also happens when the age in its
    // text moves on, for example from one minute to two.
    if (title != bannerTitle_ || text != bannerText_) {
        if (banner_) {
            // Hidden first so it disappears at once, not when deleteLater runs.
            banner_->hide();
            banner_->deleteLater();
            banner_ = nullptr;
        }
        bannerTitle_ = title;
        bannerText_ = text;
        QWidget* box = bannerSlot_->parentWidget();
        // The disconnected banner has no action; the paused one gets a Reconnect button that calls
        // reconnect.
        if (disconnected) {
            banner_ = new NoticeBanner(StatusTone::Failed, AppIcons::Ref("link_off"), title, text, {}, {}, box);
        } else if (paused_) {
            banner_ = new NoticeBanner(
                tone, AppIcons::Ref("sync_problem"), title, text, QStringLiteral("Reconnect"), [this] { reconnect(); },
                box);
        }
        if (banner_)
            bannerSlot_->addWidget(banner_);
        // The slot's box, with its top margin, is shown only while it holds a banner.
        box->setVisible(banner_ != nullptr);
    }

    // The cards get shownRange_, not range_, so a wider range is not drawn over a narrower range's
    // samples.
    metrics_->setData(samples_, shownRange_, now, stale);

    const QString count = QString::number(containers_.size());
    if (containerCount_->text() != count)
        containerCount_->setText(count);
    redrawContainers(stale, heartbeat, now);
}

void ServerDetailScreen::redrawContainers(bool stale, std::optional<Instant> heartbeat, const QDateTime& now)
{
    // Rows stay with their container (by id) and change in place; only new containers get a row.
    QMultiHash<QString, ServerContainerRow*> previous;
    // Rows are keyed by container id; with duplicate ids each take below removes one row, so each
    // duplicate keeps its own.
    for (ServerContainerRow* row : std::as_const(rows_))
        previous.insert(row->container().containerId, row);
    QList<ServerContainerRow*> rows;
    rows.reserve(containers_.size());
    for (const ContainerInfo& container : std::as_const(containers_)) {
        // Taking the row out of the map leaves only the rows of containers that are gone.
        ServerContainerRow* row = previous.take(container.containerId);
        if (row) {
            row->setContainer(container, stale, heartbeat, now);
        } else {
            row = new ServerContainerRow(
                container, stale, heartbeat, now, [this](const ContainerInfo& c) { openContainer(c); }, containerCard_);
        }
        // Every row but the first gets a divider above it.
        row->setDivider(!rows.isEmpty());
        rows.append(row);
    }
    for (ServerContainerRow* gone : std::as_const(previous)) {
        containerLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // The layout is rebuilt only when the row list differs, by a new or removed row or a new
    // order; removing and re-adding all rows puts them after the empty-list message in containers_
    // order.
    if (rows != rows_) {
        for (ServerContainerRow* row : std::as_const(rows))
            containerLayout_->removeWidget(row);
        for (ServerContainerRow* row : std::as_const(rows)) {
            containerLayout_->addWidget(row);
            // New rows are added to a card that may already be visible, so they must be shown
            // explicitly.
            row->show();
        }
        rows_ = std::move(rows);
    }
    noContainers_->setVisible(rows_.isEmpty());
}

QCoro::Task<void> ServerDetailScreen::remove()
{
    QPointer<ServerDetailScreen> guard(this);
    // Marks the removal as running, so rebuild disables Remove in the menu while the confirmation
    // runs.
    removing_ = true;
    rebuild();
    const bool removed = co_await confirmAndRemoveServer(this, client_, serverId_, serverName_);
    if (!guard)
        co_return;
    if (removed) {
        // The page pops with true only when it is still the top page; otherwise it stays and
        // Remove is re-enabled.
        if (PageNavigator* navigator = PageNavigator::of(this); navigator && navigator->top() == this) {
            navigator->pop(true);
            co_return;
        }
    }
    removing_ = false;
    rebuild();
}

QCoro::Task<void> ServerDetailScreen::deploy()
{
    QPointer<ServerDetailScreen> guard(this);
    // Held as a QPointer because the navigator may be destroyed while the catalog page is open.
    QPointer<PageNavigator> navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    const QVariant deployment = co_await navigator->push(new CatalogScreen(client_, serverId_, serverName_));
    // An empty result means the catalog closed without starting a deployment.
    if (!guard || !navigator || deployment.toString().isEmpty())
        co_return;
    co_await openDeploymentStatus(this, client_, deployment.toString());
}

QCoro::Task<void> ServerDetailScreen::openContainer(ContainerInfo container)
{
    // The container is taken by value, so the coroutine keeps its own copy while the pushed page
    // is open.
    if (PageNavigator* navigator = PageNavigator::of(this))
        co_await navigator->push(new ContainerDetailScreen(client_, serverId_, serverName_, container, isAdmin_, 0));
}
