/*
 * Shows one deployment by combining a fetched detail with a live WebSocket event stream. The
 * constructor builds the app bar, a scrollable header card, a scrolled action area under it and
 * the tabs, then starts the detail load and the stream together. Each stream frame is deduplicated
 * by id into a bounded deque and the timeline model. Deployment-level frames (empty service)
 * debounce a reload through the single-shot refresh timer, and every frame queues a services
 * redraw through a zero-interval timer. Loaded details, load errors, stream loss and busy changes
 * all end in redrawTop and redrawServices, which rebuild their views from the fields rather than
 * patching them.
 */
#include "features/deployments/deployment_status_screen.h"

#include "features/containers/socket_error_text.h"
#include "features/deployments/backups_screen.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/deployment_header_card.h"
#include "features/deployments/deployment_services_tab.h"
#include "features/deployments/deployment_status_actions.h"
#include "features/deployments/deployment_status_rollback.h"
#include "features/deployments/deployment_status_tabs.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/run_detached.h"
#include "theme/app_text.h"
#include "widgets/app_bar.h"
#include "widgets/column_scroll_area.h"
#include "widgets/deployment_widgets.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"
#include "widgets/tab_widget.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

namespace deployment_status {

// Colour of the load-error and stream-error lines that redrawTop draws.
const QColor failedColor = toneColor(StatusTone::Failed);

// Phases that count as a rollout still running; rolloutInProgress falls back to this once the
// stream has ended. Any other phase, an empty one included, counts as settled.
bool isRolloutPhase(const QString& phase)
{
    return phase == QLatin1String("pending") || phase == QLatin1String("pulling") || phase == QLatin1String("creating")
        || phase == QLatin1String("verifying");
}

} // namespace deployment_status

using namespace deployment_status;

QString streamFailureText(const QWebSocket* socket, QAbstractSocket::SocketError error)
{
    // When refusedHandshakeText recognises the socket's error string, its text wins over the error
    // kind below.
    if (std::optional<QString> refused = refusedHandshakeText(socket->errorString()))
        return *refused;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("the connection was closed");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("host not found");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("timed out");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    // Every other kind gets the generic text below rather than Qt's errorString.
    default:
        break;
    }
    return QStringLiteral("the stream could not be kept open");
}

// ---- page

DeploymentStatusScreen::DeploymentStatusScreen(ApiClient* client, QString deploymentId, QStringList serviceNames,
    std::optional<QString> composeFileId, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , serviceNames_(std::move(serviceNames))
    , composeFileId_(std::move(composeFileId))
    , manage_(manage)
    , refreshTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("deploymentStatusScreen"));
    // Lets DeploymentStatusActions mark this page busy and await a fresh detail through callbacks,
    // without holding the page's type.
    PageActionHost host{this, [this](bool busy) { setBusy(busy); }, [this] { return loadDetail(); }};
    actions_ = new DeploymentStatusActions(client_, deploymentId_, host, this);
    // Made after actions_, which it is handed.
    rollback_ = new DeploymentRollback(client_, deploymentId_, manage_, actions_, this);
    // Single-shot and restarted by each scheduleRefresh: frames at 0, 300 and 500 ms give one
    // reload at 1100 ms rather than three.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(refreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { runDetached(loadDetail()); });
    // A zero-interval single shot: every start() within one pass of the event loop ends in a
    // single redrawServices.
    servicesTimer_ = new QTimer(this);
    servicesTimer_->setSingleShot(true);
    servicesTimer_->setInterval(0);
    connect(servicesTimer_, &QTimer::timeout, this, &DeploymentStatusScreen::redrawServices);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(this, QStringLiteral("Deployment status"), true);
    busySpinner_ = appBar_->addBusySpinner(18);
    QToolButton* refresh = appBar_->addIconAction("refresh", QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, &DeploymentStatusScreen::reload);
    // Only with the manage flag; it stays disabled until redrawTop sees a detail.
    if (manage_) {
        settingsButton_
            = appBar_->addIconAction("edit_note", QStringLiteral("Environment, change request, rollout settings"));
        settingsButton_->setEnabled(false);
        connect(settingsButton_, &QToolButton::clicked, this, [this] { runDetached(editMetadata()); });
    }
    QToolButton* backups = appBar_->addIconAction("backup", QStringLiteral("Backups"));
    connect(backups, &QToolButton::clicked, this, [this] { runDetached(openBackups()); });
    layout->addWidget(appBar_);

    top_ = new QWidget(this);
    topLayout_ = new QVBoxLayout(top_);
    topLayout_->setContentsMargins(16, 12, 16, 8);
    topLayout_->setSpacing(8);
    // The header's height is set by fitTop, so anything taller than that share scrolls inside it.
    auto* topScroll = new QScrollArea(this);
    topScroll->setWidget(top_);
    topScroll->setWidgetResizable(true);
    topScroll->setFrameShape(QFrame::NoFrame);
    topScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    topScroll_ = topScroll;
    layout->addWidget(topScroll);
    actionScroll_ = columnScrollArea(this);
    actionScroll_->setObjectName(QStringLiteral("headerActions"));
    actionArea_ = new QWidget(actionScroll_);
    actionLayout_ = new QVBoxLayout(actionArea_);
    actionLayout_->setContentsMargins(16, 0, 16, 8);
    actionLayout_->setSpacing(8);
    actionScroll_->setWidget(actionArea_);
    layout->addWidget(actionScroll_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    tabs_ = new TabWidget(this);
    tabs_->setObjectName(QStringLiteral("deploymentTabs"));
    tabs_->setDocumentMode(true);
    // Parented to the page; onFrame feeds it and trims it in step with events_.
    timelineModel_ = new DeploymentTimelineModel(this);
    tabs_->addTab(new DeploymentTimelineTab(timelineModel_, tabs_), QStringLiteral("Timeline"));
    servicesTab_ = new DeploymentServicesTab(tabs_);
    // The services tab only emits the service name; the work runs in actions_.
    connect(servicesTab_, &DeploymentServicesTab::scaleClicked, this,
        [this](const QString& service) { runDetached(actions_->scaleService(service)); });
    connect(servicesTab_, &DeploymentServicesTab::redeployClicked, this,
        [this](const QString& service) { runDetached(actions_->redeployService(service)); });
    tabs_->addTab(servicesTab_, QStringLiteral("Services"));
    // Builds, Revisions and Drift load their own data: each is made when first shown.
    for (auto [page, title] :
        {std::pair{&buildsPage_, "Builds"}, std::pair{&revisionsPage_, "Revisions"}, std::pair{&driftPage_, "Drift"}}) {
        *page = new QWidget(tabs_);
        // ensureTab later adds the real tab through this layout, so each placeholder page needs
        // one.
        auto* l = new QVBoxLayout(*page);
        l->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(*page, QString::fromLatin1(title));
    }
    // Switching to a lazy tab makes it on first show.
    connect(tabs_, &QTabWidget::currentChanged, this, &DeploymentStatusScreen::ensureTab);
    layout->addWidget(tabs_, 1);

    // With no detail and no error yet, redrawTop shows an indeterminate progress bar.
    redrawTop();
    redrawServices();
    // The load and the stream start together.
    runDetached(loadDetail());
    connectStream();
}

// The socket is detached from this page before it is aborted, so the abort's error or disconnected
// signal cannot reach onStreamEnded on a page being destroyed.
DeploymentStatusScreen::~DeploymentStatusScreen()
{
    refreshTimer_->stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

bool DeploymentStatusScreen::rolloutInProgress() const
{
    // Once the stream has ended its last event may be stale: the loaded phase decides.
    if (streamEnded_)
        return detail_ && isRolloutPhase(detail_->deployment.phase);
    // While the stream lives, the newest deployment-level event (empty service) decides; service
    // events are skipped, and with none seen the rollout counts as not running.
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->service.isEmpty())
            return it->isInProgress();
    return false;
}

bool DeploymentStatusScreen::actionsEnabled() const
{
    // No action runs without a loaded detail, while another is under way, or during a rollout.
    return !busy_ && !rolloutInProgress() && detail_.has_value();
}

QStringList DeploymentStatusScreen::serviceNames() const
{
    // A non-empty list from the loaded detail wins; otherwise the names passed at construction.
    if (detail_ && !detail_->serviceNames.isEmpty())
        return detail_->serviceNames;
    return serviceNames_;
}

std::optional<QString> DeploymentStatusScreen::composeFileId() const
{
    // Same order as serviceNames: the loaded deployment's compose file id, else the one passed in.
    if (detail_ && detail_->deployment.composeFileId)
        return detail_->deployment.composeFileId;
    return composeFileId_;
}

void DeploymentStatusScreen::reload()
{
    runDetached(loadDetail());
}

QCoro::Task<void> DeploymentStatusScreen::loadDetail()
{
    // Only a success replaces detail_, bumps reloadCount_ and remakes Builds and Revisions.
    auto apply = [this](DeploymentDetail detail) {
        detail_ = std::move(detail);
        loadError_.reset();
        ++reloadCount_;
        resetLoadingTabs();
        redrawTop();
        redrawServices();
    };
    // A failure keeps any earlier detail_, and redrawTop prints loadError_ only when there is
    // none, so a failed reload leaves the last detail on screen.
    auto fail = [this](std::exception_ptr failure) {
        loadError_ = errorText(failure);
        redrawTop();
        redrawServices();
    };
    auto loading = runLoad(detailSlot_, this, client_->getDeploymentDetail(deploymentId_), apply, fail);
    co_await std::move(loading);
}

void DeploymentStatusScreen::connectStream()
{
    // Parented to the page; socket_ is a QPointer and goes null once the socket is deleted.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Connected before the socket opens: a frame may arrive while it does.
    connect(socket, &QWebSocket::textMessageReceived, this, &DeploymentStatusScreen::onFrame);
    // The lambda holds the socket to read its error string for streamFailureText.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError error) { onStreamEnded(streamFailureText(socket, error)); });
    // If both error and disconnected fire, onStreamEnded keeps only the first reason.
    connect(socket, &QWebSocket::disconnected, this, [this] { onStreamEnded(QStringLiteral("the stream ended")); });
    socket->open(client_->deploymentStreamUri(deploymentId_));
}

void DeploymentStatusScreen::onFrame(const QString& frame)
{
    DeploymentEvent event;
    try {
        // A frame that does not parse as an event is ignored, not reported.
        event = DeploymentEvent::fromFrame(frame);
    } catch (const std::exception&) {
        return; // not an event: skipped
    }
    // A frame whose id is already held is dropped, so an event sent twice shows once.
    if (seenIds_.contains(event.id))
        return;
    seenIds_.insert(event.id);
    events_.push_back(event);
    // The timeline lists newest first while events_ stays in arrival order.
    timelineModel_->prepend(event);
    // On the 5001st event the oldest leaves the deque, the id set and the model together, keeping
    // all three aligned; its id may then be accepted again.
    if (int(events_.size()) > eventCapacity) {
        seenIds_.remove(events_.front().id);
        events_.pop_front();
        timelineModel_->dropOldest();
    }
    // Only deployment-level events reload the detail, and the header is redrawn only when the
    // rollout state differs from the one redrawTop last drew.
    if (event.service.isEmpty()) {
        scheduleRefresh();
        if (rolloutInProgress() != lastRolling_)
            redrawTop();
    }
    // A burst of frames redraws the services once.
    servicesTimer_->start();
}

void DeploymentStatusScreen::onStreamEnded(const QString& why)
{
    // Runs once per page; after it rolloutInProgress reads the loaded phase instead of the events.
    if (streamEnded_)
        return;
    streamEnded_ = true;
    streamError_ = QStringLiteral("Live updates lost: ") + why;
    redrawTop();
    // The rollout it was showing may have ended meanwhile.
    reload();
}

void DeploymentStatusScreen::scheduleRefresh()
{
    refreshTimer_->start();
}

void DeploymentStatusScreen::setBusy(bool busy)
{
    // In place: the upper pane is not drawn again, so it neither scrolls nor loses the focus.
    busy_ = busy;
    busySpinner_->setVisible(busy_);
    // Revisions, the action row and the request banners are updated in place.
    if (revisions_)
        revisions_->setCanRollBack(manage_ && actionsEnabled());
    // With currentRevision 0 the row's second flag stays false even when not busy.
    if (actionRow_)
        actionRow_->setBusy(busy_, actionsEnabled() && detail_ && detail_->deployment.currentRevision > 0);
    for (DeploymentRequestBanner* banner : actionArea_->findChildren<DeploymentRequestBanner*>())
        banner->setBusy(busy_);
    // Redrawn so the services tab's action buttons follow the new busy state.
    redrawServices();
}

// ---- views

void DeploymentStatusScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header shares scale with the page height, so it is fitted again on each resize.
    fitTop();
}

void DeploymentStatusScreen::fitTop()
{
    // The header's natural height when laid out at the scroll area's viewport width.
    const int card = heightAtWidth(top_, topScroll_->viewport()->width());
    // The card and the actions under it share up to 55% of the page (45% without actions), the rest is the
    // tabs'. The actions come first: they show whole where the card keeps its first lines, and the card
    // scrolls within what they leave it; only actions taller than that (several requests in a short
    // window) scroll in turn.
    const int least = std::min(card, 72);
    int actions = 0;
    if (!actionScroll_->isHidden()) {
        // Page 800 tall, card 300, actions 500: budget max(160, 440) = 440, least 72, actions
        // min(500, 368) = 368, card min(300, max(72, 72)) = 72; with actions 100 instead the card
        // gets min(300, 340) = 300 and shows whole.
        const int budget = std::max(160, height() * 55 / 100);
        actions = std::min(heightAtWidth(actionArea_, actionScroll_->viewport()->width()), budget - least);
        actionScroll_->setFixedHeight(actions);
        topScroll_->setFixedHeight(std::min(card, std::max(least, budget - actions)));
        return;
    }
    // No actions: on an 800-tall page the card may take up to max(120, 360) = 360.
    topScroll_->setFixedHeight(std::min(card, std::max(120, height() * 45 / 100)));
}

void DeploymentStatusScreen::redrawTop()
{
    // Recorded so onFrame can tell when the drawn rollout state has gone stale.
    lastRolling_ = rolloutInProgress();
    const QString title
        = detail_ && !detail_->sourceName.isEmpty() ? detail_->sourceName : QStringLiteral("Deployment status");
    appBar_->title()->setText(title);
    busySpinner_->setVisible(busy_);
    if (settingsButton_)
        settingsButton_->setEnabled(detail_.has_value());
    if (revisions_)
        revisions_->setCanRollBack(manage_ && actionsEnabled());

    // Both areas are rebuilt from scratch on every call; the old widgets are hidden now and
    // deleted on the event loop.
    clearLayout(topLayout_);
    clearLayout(actionLayout_);
    // Without a detail: the error text if the last load failed, otherwise an indeterminate bar
    // (range 0 to 0).
    if (!detail_) {
        if (loadError_) {
            auto* error = AppText::label(
                QStringLiteral("Failed to load deployment: ") + *loadError_, AppText::bodyMedium(), top_);
            error->setObjectName(QStringLiteral("loadError"));
            error->setStyleSheet(QStringLiteral("color: %1").arg(failedColor.name()));
            error->setWordWrap(true);
            topLayout_->addWidget(error);
        } else {
            auto* bar = new QProgressBar(top_);
            bar->setRange(0, 0);
            bar->setTextVisible(false);
            bar->setMaximumHeight(4);
            topLayout_->addWidget(bar);
        }
    } else {
        topLayout_->addWidget(new DeploymentHeaderCard(*detail_, rolloutInProgress(), top_));
        // The action row only with the manage flag; request banners for every open request either
        // way.
        if (manage_)
            addActionRow(*detail_);
        for (const DeploymentRequest& request : detail_->openRequests)
            addRequestBanner(request);
    }
    // Hidden when nothing was added, which sends fitTop down its 45% branch.
    actionScroll_->setVisible(actionLayout_->count() > 0);
    // The stream error shows whether or not a detail loaded.
    if (streamError_) {
        auto* line = AppText::label(*streamError_, AppText::bodyMedium(), top_);
        line->setObjectName(QStringLiteral("streamError"));
        line->setStyleSheet(QStringLiteral("color: %1").arg(failedColor.name()));
        topLayout_->addWidget(line);
    }
    // After the new parts have shown (they show from the event loop).
    QTimer::singleShot(0, this, &DeploymentStatusScreen::fitTop);
}

void DeploymentStatusScreen::redrawServices()
{
    // Without a detail the services tab gets an empty scale map.
    servicesTab_->redraw(events_, serviceNames(), detail_ ? detail_->deployment.scales : QMap<QString, qint64>(),
        manage_ && actionsEnabled());
}

void DeploymentStatusScreen::addActionRow(const DeploymentDetail& detail)
{
    // Rollback is offered only when actions are enabled and a revision above 0 is current.
    auto* row = new DeploymentActionRow(
        detail.deployment, actionsEnabled() && detail.deployment.currentRevision > 0, actionArea_);
    connect(row, &DeploymentActionRow::redeployClicked, this, [this] { runDetached(actions_->redeploy()); });
    connect(row, &DeploymentActionRow::rollBackClicked, this, [this] { runDetached(rollback_->rollbackMenu()); });
    connect(row, &DeploymentActionRow::promoteClicked, this, [this] { runDetached(rollback_->promote()); });
    connect(row, &DeploymentActionRow::stackActionChosen, this,
        [this](const QString& action) { runDetached(actions_->runStackAction(action)); });
    actionLayout_->addWidget(row);
    // Kept for setBusy's in-place update; the QPointer goes null when the next redraw deletes the
    // row.
    actionRow_ = row;
}

void DeploymentStatusScreen::addRequestBanner(const DeploymentRequest& request)
{
    auto* banner = new DeploymentRequestBanner(request, manage_, busy_, actionArea_);
    // The request is captured by value, so the handlers stay valid after detail_ is replaced.
    connect(banner, &DeploymentRequestBanner::cancelClicked, this,
        [this, request] { runDetached(actions_->cancelRequest(request)); });
    connect(banner, &DeploymentRequestBanner::rejectClicked, this,
        [this, request] { runDetached(actions_->reject(request)); });
    connect(banner, &DeploymentRequestBanner::approveClicked, this,
        [this, request] { runDetached(actions_->approve(request)); });
    actionLayout_->addWidget(banner);
}

// ---- tabs made when shown

void DeploymentStatusScreen::ensureTab(int index)
{
    // Each lazy tab is made at most once until resetLoadingTabs clears it; the Timeline and
    // Services pages match none of these cases.
    QWidget* page = tabs_->widget(index);
    if (page == buildsPage_ && !builds_) {
        builds_ = new BuildsTab(client_, deploymentId_, manage_, buildsPage_);
        buildsPage_->layout()->addWidget(builds_);
        builds_->show();
    } else if (page == revisionsPage_ && !revisions_) {
        // Revision 0 when no detail has loaded yet.
        const qint64 current = detail_ ? detail_->deployment.currentRevision : 0;
        revisions_ = new RevisionsTab(
            client_, deploymentId_, current, manage_, manage_ && actionsEnabled(),
            [this](qint64 revision) { runDetached(rollback_->rollbackToRevision(revision)); }, revisionsPage_);
        revisionsPage_->layout()->addWidget(revisions_);
        revisions_->show();
    } else if (page == driftPage_ && !drift_) {
        drift_ = new DriftTab(client_, deploymentId_, driftPage_);
        driftPage_->layout()->addWidget(drift_);
        drift_->show();
    }
}

// Builds and Revisions are hidden, freed later and nulled; ensureTab then remakes only the one
// currently shown, so it loads at once, and the other is remade on its next show.
void DeploymentStatusScreen::resetLoadingTabs()
{
    // A new detail starts Builds and Revisions afresh; Drift keeps its report.
    if (builds_) {
        builds_->hide();
        builds_->deleteLater();
        builds_ = nullptr;
    }
    if (revisions_) {
        revisions_->hide();
        revisions_->deleteLater();
        revisions_ = nullptr;
    }
    ensureTab(tabs_->currentIndex());
}

// ---- settings and backups

QCoro::Task<void> DeploymentStatusScreen::editMetadata()
{
    // The dialog is built from the loaded deployment, so without one there is nothing to edit.
    if (!detail_)
        co_return;
    // Both QPointers go null if the page or the dialog is deleted while the dialog is open.
    QPointer<DeploymentStatusScreen> guard(this);
    QPointer<MetadataDialog> dialog
        = new MetadataDialog(client_, detail_->deployment, composeFileId().has_value(), this);
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    // Read before the dialog is scheduled for deletion.
    const bool saved = dialog && dialog->savedDeployment().has_value();
    if (dialog)
        dialog->deleteLater();
    // Reloads only after an accepted dialog that saved, and only if the page still exists.
    if (guard && answer == QDialog::Accepted && saved)
        reload();
}

QCoro::Task<void> DeploymentStatusScreen::openBackups()
{
    QPointer<DeploymentStatusScreen> guard(this);
    // Without a navigator the button does nothing.
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto pushed = navigator->push(new BackupsScreen(client_, deploymentId_));
    const QVariant result = co_await std::move(pushed);
    // A truthy result from the backups page reloads the detail.
    if (guard && result.toBool())
        reload();
}
