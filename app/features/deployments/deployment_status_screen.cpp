#include "features/deployments/deployment_status_screen.h"

#include "features/containers/socket_error_text.h"
#include "features/deployments/backups_screen.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/deployment_status_tabs.h"
#include "widgets/page_navigator.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/deployment_widgets.h"
#include "widgets/ellipsis_label.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

namespace deployment_status {

const QColor failedColor = toneColor(StatusTone::Failed);

// The time of day of an instant, "hh:mm:ss" local.
QString timeOfDay(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString eventTitle(const DeploymentEvent& e)
{
    return e.service.isEmpty() ? humanizePhase(e.phase) : e.service + QStringLiteral(": ") + humanizePhase(e.phase);
}

QString eventSubtitle(const DeploymentEvent& e)
{
    QStringList parts;
    if (!e.message.isEmpty())
        parts << e.message;
    if (e.triggeredByEmail)
        parts << QStringLiteral("by ") + *e.triggeredByEmail;
    return parts.join(QStringLiteral(" — "));
}

bool isRolloutPhase(const QString& phase)
{
    return phase == QLatin1String("pending") || phase == QLatin1String("pulling") || phase == QLatin1String("creating")
        || phase == QLatin1String("verifying");
}

// One dense timeline row: a phase dot, title and subtitle, the time at the end; service steps indented.
class TimelineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No width of its own: the list gives a row its viewport's width, so a scroll bar showing up
    // never leaves rows wider than the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const bool two = !index.data(DeploymentTimelineModel::SubtitleRole).toString().isEmpty();
        return {0, two ? 52 : 36};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const int left = r.left() + (index.data(DeploymentTimelineModel::ServiceRole).toString().isEmpty() ? 16 : 40);
        p->setPen(Qt::NoPen);
        p->setBrush(phaseColor(index.data(DeploymentTimelineModel::PhaseRole).toString()));
        p->drawEllipse(QRect(left, r.center().y() - 5, 10, 10));
        const QString time = index.data(DeploymentTimelineModel::TimeRole).toString();
        const QFont small = AppText::bodySmall().font;
        const int timeWidth = QFontMetrics(small).horizontalAdvance(time) + 16;
        const QRect text(left + 22, r.top() + 6, r.width() - (left - r.left()) - 22 - timeWidth, r.height() - 12);
        const QString subtitle = index.data(DeploymentTimelineModel::SubtitleRole).toString();
        const QColor fg = option.palette.color(QPalette::Text);
        p->setPen(fg);
        p->setFont(AppText::bodyMedium().font);
        const QFontMetrics fm(p->font());
        const QString title = fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        p->drawText(text, (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft, title);
        p->setFont(small);
        if (!subtitle.isEmpty()) {
            p->setPen(AppText::bodySmall().color);
            p->drawText(text, Qt::AlignBottom | Qt::AlignLeft,
                QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, text.width()));
        }
        p->setPen(AppText::bodySmall().color);
        p->drawText(
            QRect(r.right() - timeWidth, r.top(), timeWidth - 8, r.height()), Qt::AlignVCenter | Qt::AlignRight, time);
        p->restore();
    }
};

// Asks for a replica count between 1 and 50 (a recorded count outside stays until changed).
class ScaleDialog : public QDialog {
public:
    ScaleDialog(const QString& service, qint64 initial, QWidget* parent)
        : QDialog(parent)
        , replicas(initial)
    {
        setObjectName(QStringLiteral("scaleDialog"));
        setWindowTitle(QStringLiteral("Scale ") + service);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 16);
        layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));
        auto* row = new QHBoxLayout;
        minus = new QToolButton(this);
        minus->setText(QStringLiteral("−"));
        minus->setAccessibleName(QStringLiteral("Fewer replicas"));
        plus = new QToolButton(this);
        plus->setText(QStringLiteral("+"));
        plus->setAccessibleName(QStringLiteral("More replicas"));
        count = AppText::label(QString(), AppText::headlineMedium(), this);
        count->setAlignment(Qt::AlignCenter);
        count->setMinimumWidth(64);
        row->addStretch(1);
        row->addWidget(minus);
        row->addWidget(count);
        row->addWidget(plus);
        row->addStretch(1);
        layout->addLayout(row);
        auto* note = AppText::label(QStringLiteral("Existing containers keep running; only the difference is added or "
                                                   "removed. A service that publishes a fixed host port can only run "
                                                   "one replica."),
            AppText::bodySmall(), this);
        note->setWordWrap(true);
        note->setMaximumWidth(380);
        layout->addWidget(note);
        auto* buttons = new QDialogButtonBox(this);
        AppTheme::setRole(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "text");
        auto* ok = buttons->addButton(QStringLiteral("Scale"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        AppTheme::setRole(ok, "filled");
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(minus, &QToolButton::clicked, this, [this] { set(replicas - 1); });
        connect(plus, &QToolButton::clicked, this, [this] { set(replicas + 1); });
        set(initial);
    }

    void set(qint64 value)
    {
        replicas = value;
        count->setText(QString::number(value));
        minus->setEnabled(value > 1);
        plus->setEnabled(value < 50);
    }

    qint64 replicas;
    QToolButton* minus;
    QToolButton* plus;
    QLabel* count;
};

QWidget* chip(const AppIcons::Ref& icon, const QString& text, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("chip"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(6);
    if (!icon.name.isEmpty()) {
        auto* glyph = new QLabel(frame);
        glyph->setPixmap(AppIcons::pixmap(icon, AppText::bodySmall().color, 14, frame->devicePixelRatioF()));
        row->addWidget(glyph);
    }
    row->addWidget(AppText::label(text, AppText::labelMedium(), frame));
    return frame;
}

} // namespace deployment_status

using namespace deployment_status;

QString streamFailureText(const QWebSocket* socket, QAbstractSocket::SocketError error)
{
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
    default:
        break;
    }
    return QStringLiteral("the stream could not be kept open");
}

// ---- timeline model

int DeploymentTimelineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DeploymentTimelineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const DeploymentEvent& e = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return eventTitle(e);
    case Qt::ToolTipRole:
        return plainToolTip(eventSubtitle(e));
    case PhaseRole:
        return e.phase;
    case ServiceRole:
        return e.service;
    case SubtitleRole:
        return eventSubtitle(e);
    case TimeRole:
        return timeOfDay(e.createdAt);
    default:
        return {};
    }
}

void DeploymentTimelineModel::prepend(const DeploymentEvent& event)
{
    beginInsertRows({}, 0, 0);
    rows_.push_front(event);
    endInsertRows();
}

void DeploymentTimelineModel::dropOldest()
{
    if (rows_.empty())
        return;
    const int last = int(rows_.size()) - 1;
    beginRemoveRows({}, last, last);
    rows_.pop_back();
    endRemoveRows();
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
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(refreshDelayMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { runDetached(loadDetail()); });
    servicesTimer_ = new QTimer(this);
    servicesTimer_->setSingleShot(true);
    servicesTimer_->setInterval(0);
    connect(servicesTimer_, &QTimer::timeout, this, &DeploymentStatusScreen::redrawServices);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(this, QStringLiteral("Deployment status"), true);
    busySpinner_ = new ProgressSpinner(18, appBar_);
    busySpinner_->hide();
    appBar_->addTrailing(busySpinner_);
    QToolButton* refresh = appBar_->addIconAction("refresh", QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, &DeploymentStatusScreen::reload);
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
    auto* topScroll = new QScrollArea(this);
    topScroll->setWidget(top_);
    topScroll->setWidgetResizable(true);
    topScroll->setFrameShape(QFrame::NoFrame);
    topScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    topScroll_ = topScroll;
    layout->addWidget(topScroll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("deploymentTabs"));
    tabs_->setDocumentMode(true);
    timelineModel_ = new DeploymentTimelineModel(this);
    timelinePage_ = new QWidget(tabs_);
    {
        auto* l = new QVBoxLayout(timelinePage_);
        l->setContentsMargins(0, 0, 0, 0);
        auto* waiting = new ProgressSpinner(32, timelinePage_);
        waiting->setObjectName(QStringLiteral("timelineWaiting"));
        auto* view = new QListView(timelinePage_);
        view->setObjectName(QStringLiteral("timeline"));
        view->setModel(timelineModel_);
        view->setItemDelegate(new TimelineDelegate(view));
        view->setUniformItemSizes(false);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->hide();
        l->addWidget(waiting, 0, Qt::AlignCenter);
        l->addWidget(view, 1);
        connect(timelineModel_, &QAbstractItemModel::rowsInserted, view, [waiting, view] {
            waiting->hide();
            view->show();
        });
    }
    tabs_->addTab(timelinePage_, QStringLiteral("Timeline"));
    servicesPage_ = new QWidget(tabs_);
    {
        auto* scroll = new QScrollArea(tabs_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        servicesLayout_ = new QVBoxLayout(servicesPage_);
        servicesLayout_->setContentsMargins(16, 8, 16, 8);
        scroll->setWidget(servicesPage_);
        tabs_->addTab(scroll, QStringLiteral("Services"));
    }
    // Builds, Revisions and Drift load their own data: each is made when first shown.
    for (auto [page, title] :
        {std::pair{&buildsPage_, "Builds"}, std::pair{&revisionsPage_, "Revisions"}, std::pair{&driftPage_, "Drift"}}) {
        *page = new QWidget(tabs_);
        auto* l = new QVBoxLayout(*page);
        l->setContentsMargins(0, 0, 0, 0);
        tabs_->addTab(*page, QString::fromLatin1(title));
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &DeploymentStatusScreen::ensureTab);
    layout->addWidget(tabs_, 1);

    redrawTop();
    redrawServices();
    // The load and the stream start together.
    runDetached(loadDetail());
    connectStream();
}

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
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->service.isEmpty())
            return it->isInProgress();
    return false;
}

bool DeploymentStatusScreen::actionsEnabled() const
{
    return !busy_ && !rolloutInProgress() && detail_.has_value();
}

QStringList DeploymentStatusScreen::serviceNames() const
{
    if (detail_ && !detail_->serviceNames.isEmpty())
        return detail_->serviceNames;
    return serviceNames_;
}

std::optional<QString> DeploymentStatusScreen::composeFileId() const
{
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
    QPointer<DeploymentStatusScreen> guard(this);
    try {
        DeploymentDetail detail = co_await client_->getDeploymentDetail(deploymentId_);
        if (!guard)
            co_return;
        detail_ = std::move(detail);
        loadError_.reset();
        ++reloadCount_;
        resetLoadingTabs();
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        loadError_ = errorText(e);
    }
    redrawTop();
    redrawServices();
}

void DeploymentStatusScreen::connectStream()
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Connected before the socket opens: a frame may arrive while it does.
    connect(socket, &QWebSocket::textMessageReceived, this, &DeploymentStatusScreen::onFrame);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError error) { onStreamEnded(streamFailureText(socket, error)); });
    connect(socket, &QWebSocket::disconnected, this, [this] { onStreamEnded(QStringLiteral("the stream ended")); });
    socket->open(client_->deploymentStreamUri(deploymentId_));
}

void DeploymentStatusScreen::onFrame(const QString& frame)
{
    DeploymentEvent event;
    try {
        event = DeploymentEvent::fromFrame(frame);
    } catch (const std::exception&) {
        return; // not an event: skipped
    }
    if (seenIds_.contains(event.id))
        return;
    seenIds_.insert(event.id);
    events_.push_back(event);
    timelineModel_->prepend(event);
    if (int(events_.size()) > eventCapacity) {
        seenIds_.remove(events_.front().id);
        events_.pop_front();
        timelineModel_->dropOldest();
    }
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

void DeploymentStatusScreen::snack(const QString& text)
{
    SnackBar::show(this, text);
}

void DeploymentStatusScreen::setBusy(bool busy)
{
    busy_ = busy;
    redrawTop();
    redrawServices();
}

// ---- actions

QCoro::Task<void> DeploymentStatusScreen::runStackAction(QString action)
{
    QPointer<DeploymentStatusScreen> guard(this);
    if (action == QLatin1String("remove")) {
        QPointer<ConfirmDialog> dialog = new ConfirmDialog(QStringLiteral("Remove this stack?"),
            QStringLiteral("This stops and removes every container in this deployment and its networks. Named volumes "
                           "are kept."),
            QStringLiteral("Remove"), true, this);
        const int answer = co_await showDialog(dialog);
        if (dialog)
            dialog->deleteLater();
        if (!guard || answer != QDialog::Accepted)
            co_return;
    }
    setBusy(true);
    try {
        const Json answer = co_await client_->deploymentAction(deploymentId_, action);
        if (!guard)
            co_return;
        bool ok = true;
        if (action == QLatin1String("remove")) {
            ok = answer.is_object() && answer.contains("success") && answer["success"].is_boolean()
                && answer["success"].get<bool>();
        } else if (answer.is_object() && answer.contains("results") && answer["results"].is_array()) {
            for (const Json& r : answer["results"])
                ok = ok && r.is_object() && r.contains("success") && r["success"].is_boolean()
                    && r["success"].get<bool>();
        }
        snack(ok ? QStringLiteral("Stack %1 succeeded.").arg(action)
                 : QStringLiteral("Stack %1 failed for one or more containers.").arg(action));
        co_await loadDetail();
    } catch (const ApiException& e) {
        if (guard)
            snack(QStringLiteral("Failed to %1 stack: ").arg(action) + e.error);
    } catch (const std::exception& e) {
        if (guard)
            snack(QStringLiteral("Failed to %1 stack: ").arg(action) + errorText(e));
    }
    if (guard)
        setBusy(false);
}

QCoro::Task<void> DeploymentStatusScreen::gated(
    std::function<QCoro::Task<DeploymentActionOutcome>(GateOptions)> action, QString prefix)
{
    QPointer<DeploymentStatusScreen> guard(this);
    setBusy(true);
    // The task is made before the await: GCC 12 mishandles temporaries inside an awaited expression.
    QCoro::Task<std::optional<DeploymentActionOutcome>> running = runGatedAction(this, std::move(action), prefix);
    const std::optional<DeploymentActionOutcome> outcome = co_await std::move(running);
    if (guard && outcome)
        co_await loadDetail();
    if (guard)
        setBusy(false);
}

QCoro::Task<void> DeploymentStatusScreen::redeploy()
{
    ApiClient* client = client_;
    const QString id = deploymentId_;
    QCoro::Task<void> running = gated([client, id](GateOptions g) { return client->redeployDeployment(id, g); },
        QStringLiteral("Failed to redeploy"));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusScreen::redeployService(QString service)
{
    ApiClient* client = client_;
    const QString id = deploymentId_;
    QCoro::Task<void> running
        = gated([client, id, service](GateOptions g) { return client->redeployService(id, service, g); },
            QStringLiteral("Failed to redeploy \"%1\"").arg(service));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusScreen::scaleService(QString service)
{
    QPointer<DeploymentStatusScreen> guard(this);
    const qint64 current = detail_ ? detail_->deployment.scales.value(service, 1) : 1;
    QPointer<ScaleDialog> dialog = new ScaleDialog(service, current, this);
    const int answer = co_await showDialog(dialog);
    const qint64 replicas = dialog ? dialog->replicas : 0;
    // Deleted later: the dialog's own button click is still on the stack when the await resumes.
    if (dialog)
        dialog->deleteLater();
    if (!guard || answer != QDialog::Accepted)
        co_return;
    ApiClient* client = client_;
    const QString id = deploymentId_;
    QCoro::Task<void> running = gated(
        [client, id, service, replicas](GateOptions g) { return client->scaleService(id, service, replicas, g); },
        QStringLiteral("Failed to scale \"%1\"").arg(service));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusScreen::approve(DeploymentRequest request)
{
    QPointer<DeploymentStatusScreen> guard(this);
    QString title;
    try {
        title = QStringLiteral("Approve: ") + request.summary();
    } catch (const std::exception&) {
        co_return;
    }
    const std::optional<QString> comment = co_await promptComment(this, QStringLiteral("Approve"), title);
    if (!comment || !guard)
        co_return;
    setBusy(true);
    try {
        const DeploymentActionOutcome outcome = co_await client_->approveDeploymentRequest(request.id, *comment);
        if (!guard)
            co_return;
        snack(outcome.describe());
        co_await loadDetail();
    } catch (const std::exception& e) {
        if (guard)
            snack(QStringLiteral("Failed to approve: ") + errorMessage(e));
    }
    if (guard)
        setBusy(false);
}

QCoro::Task<void> DeploymentStatusScreen::reject(DeploymentRequest request)
{
    QPointer<DeploymentStatusScreen> guard(this);
    QString title;
    try {
        title = QStringLiteral("Reject: ") + request.summary();
    } catch (const std::exception&) {
        co_return;
    }
    const std::optional<QString> comment
        = co_await promptComment(this, QStringLiteral("Reject"), title, QStringLiteral("Reason"), true);
    if (!comment || !guard)
        co_return;
    ApiClient* client = client_;
    const QString id = request.id;
    const QString text = *comment;
    auto deciding = decide(
        [client, id, text] { return client->rejectDeploymentRequest(id, text); }, QStringLiteral("Request rejected."));
    co_await deciding;
}

QCoro::Task<void> DeploymentStatusScreen::cancelRequest(DeploymentRequest request)
{
    QPointer<DeploymentStatusScreen> guard(this);
    QString title;
    try {
        title = QStringLiteral("Cancel: ") + request.summary();
    } catch (const std::exception&) {
        co_return;
    }
    const std::optional<QString> comment = co_await promptComment(
        this, QStringLiteral("Cancel request"), title, QStringLiteral("Comment (optional)"), true);
    if (!comment || !guard)
        co_return;
    ApiClient* client = client_;
    const QString id = request.id;
    const QString text = *comment;
    auto deciding = decide(
        [client, id, text] { return client->cancelDeploymentRequest(id, text); }, QStringLiteral("Request cancelled."));
    co_await deciding;
}

QCoro::Task<void> DeploymentStatusScreen::decide(std::function<QCoro::Task<void>()> action, QString successText)
{
    QPointer<DeploymentStatusScreen> guard(this);
    setBusy(true);
    try {
        co_await action();
        if (!guard)
            co_return;
        snack(successText);
        co_await loadDetail();
    } catch (const std::exception& e) {
        if (guard)
            snack(QStringLiteral("Failed: ") + errorMessage(e));
    }
    if (guard)
        setBusy(false);
}

// ---- views

void DeploymentStatusScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTop();
}

void DeploymentStatusScreen::fitTop()
{
    const int width = topScroll_->viewport()->width();
    QLayout* l = top_->layout();
    const int wanted = l->hasHeightForWidth() ? l->totalHeightForWidth(width) : top_->sizeHint().height();
    topScroll_->setFixedHeight(std::min(wanted, std::max(120, height() * 45 / 100)));
}

void DeploymentStatusScreen::redrawTop()
{
    lastRolling_ = rolloutInProgress();
    const QString title
        = detail_ && !detail_->sourceName.isEmpty() ? detail_->sourceName : QStringLiteral("Deployment status");
    appBar_->title()->setText(title);
    busySpinner_->setVisible(busy_);
    if (settingsButton_)
        settingsButton_->setEnabled(detail_.has_value());
    if (revisions_)
        revisions_->setCanRollBack(manage_ && actionsEnabled());

    while (QLayoutItem* item = topLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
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
        topLayout_->addWidget(buildHeader(*detail_));
        if (manage_)
            topLayout_->addWidget(buildActionRow(*detail_));
        for (const DeploymentRequest& request : detail_->openRequests)
            topLayout_->addWidget(buildRequestBanner(request));
    }
    if (streamError_) {
        auto* line = AppText::label(*streamError_, AppText::bodyMedium(), top_);
        line->setObjectName(QStringLiteral("streamError"));
        line->setStyleSheet(QStringLiteral("color: %1").arg(failedColor.name()));
        topLayout_->addWidget(line);
    }
    // After the new parts have shown (they show from the event loop).
    QTimer::singleShot(0, this, &DeploymentStatusScreen::fitTop);
}

QWidget* DeploymentStatusScreen::buildHeader(const DeploymentDetail& detail)
{
    const Deployment& d = detail.deployment;
    auto* header = new QWidget(top_);
    header->setObjectName(QStringLiteral("header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* phaseRow = new QHBoxLayout;
    auto* dot = new QLabel(header);
    QPixmap pix(12 * 2, 12 * 2);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(phaseColor(d.phase));
        p.drawEllipse(QRectF(0, 0, 12, 12));
    }
    dot->setPixmap(pix);
    phaseRow->addWidget(dot);
    auto* phase = AppText::label(humanizePhase(d.phase).toUpper(), AppText::titleMedium(), header);
    phase->setObjectName(QStringLiteral("phase"));
    phaseRow->addWidget(phase);
    if (rolloutInProgress())
        phaseRow->addWidget(new ProgressSpinner(14, header));
    phaseRow->addStretch(1);
    column->addLayout(phaseRow);

    auto* chips = new QWidget(header);
    chips->setObjectName(QStringLiteral("chips"));
    auto* flow = new FlowLayout(chips, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new HealthBadge(d.healthStatus, d.healthMessage, chips));
    if (d.currentRevision > 0)
        flow->addWidget(chip("history", QStringLiteral("Revision %1").arg(d.currentRevision), chips));
    if (detail.currentRevisionDetail && !detail.currentRevisionDetail->gitCommit.isEmpty()) {
        const QString commit = shortCommit(detail.currentRevisionDetail->gitCommit);
        const QString ref = detail.currentRevisionDetail->gitRef;
        flow->addWidget(chip("merge", ref.isEmpty() ? commit : ref + QStringLiteral(" @ ") + commit, chips));
    }
    if (d.deployEnvironment && !d.deployEnvironment->isEmpty())
        flow->addWidget(chip("hub", *d.deployEnvironment, chips));
    flow->addWidget(d.updateStrategy == QLatin1String("rolling")
            ? chip("sync", QStringLiteral("Rolling updates"), chips)
            : chip("refresh", QStringLiteral("Recreate"), chips));
    if (d.autoRollback)
        flow->addWidget(chip("restore", QStringLiteral("Auto-rollback"), chips));
    if (d.autoDeploy)
        flow->addWidget(chip("rocket_launch", QStringLiteral("Auto-deploy on push"), chips));
    if (!d.changeRequest.isEmpty())
        flow->addWidget(chip("link", d.changeRequest, chips));
    for (const QString& tag : d.tags)
        flow->addWidget(chip({}, tag, chips));
    if (detail.policy)
        for (const QString& rule : detail.policy->ruleLabels())
            flow->addWidget(chip("lock", rule, chips));
    column->addWidget(chips);

    if (d.healthStatus == QLatin1String("unhealthy") && !d.healthMessage.isEmpty()) {
        auto* message = AppText::label(d.healthMessage, AppText::bodySmall(), header);
        message->setStyleSheet(QStringLiteral("color: %1").arg(failedColor.name()));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    if (!d.rollbackPlan.isEmpty())
        column->addWidget(new InfoLine("restore", QStringLiteral("Rollback plan"), d.rollbackPlan, header));
    if (detail.rollbackTarget) {
        const DeploymentRevision& t = *detail.rollbackTarget;
        column->addWidget(new InfoLine("history", QStringLiteral("Rollback target"),
            QStringLiteral("revision %1 (%2, %3)")
                .arg(t.revision)
                .arg(humanizePhase(t.status), formatTimestamp(t.createdAt)),
            header));
    }
    if (!d.notes.isEmpty())
        column->addWidget(new InfoLine("article", QStringLiteral("Notes"), d.notes, header));
    return header;
}

QWidget* DeploymentStatusScreen::buildActionRow(const DeploymentDetail& detail)
{
    const Deployment& d = detail.deployment;
    const bool enabled = actionsEnabled() && d.currentRevision > 0;
    auto* row = new QWidget(top_);
    row->setObjectName(QStringLiteral("actionRow"));
    auto* flow = new FlowLayout(row, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* redeployButton = new QPushButton(AppIcons::icon("sync", palette().color(QPalette::ButtonText)),
        d.updateStrategy == QLatin1String("rolling") ? QStringLiteral("Redeploy (rolling)")
                                                     : QStringLiteral("Redeploy"),
        row);
    redeployButton->setProperty("tonal", true);
    connect(redeployButton, &QPushButton::clicked, this, [this] { runDetached(redeploy()); });
    flow->addWidget(redeployButton);
    auto* rollBack = new QPushButton(
        AppIcons::icon("restore", palette().color(QPalette::ButtonText)), QStringLiteral("Roll back"), row);
    connect(rollBack, &QPushButton::clicked, this, [this] { runDetached(rollbackMenu()); });
    flow->addWidget(rollBack);
    auto* promoteButton = new QPushButton(
        AppIcons::icon("upload", palette().color(QPalette::ButtonText)), QStringLiteral("Promote"), row);
    connect(promoteButton, &QPushButton::clicked, this, [this] { runDetached(promote()); });
    flow->addWidget(promoteButton);
    auto* stack = new QPushButton(
        AppIcons::icon("layers", palette().color(QPalette::ButtonText)), QStringLiteral("Stack"), row);
    auto* menu = new QMenu(stack);
    const std::pair<const char*, const char*> entries[]
        = {{"Start stack", "start"}, {"Stop stack", "stop"}, {"Restart stack", "restart"}, {"Remove stack", "remove"}};
    const char* icons[] = {"play_arrow", "stop", "restart_alt", "delete"};
    for (int i = 0; i < 4; ++i) {
        const QString word = QString::fromLatin1(entries[i].second);
        menu->addAction(AppIcons::icon(icons[i], palette().color(QPalette::Text)),
            QString::fromLatin1(entries[i].first), this, [this, word] { runDetached(runStackAction(word)); });
    }
    stack->setMenu(menu);
    // The chevron sits inside the outline, clear of the label, not on the border's corner.
    stack->setStyleSheet(QStringLiteral("QPushButton { padding-right: 36px; }"
                                        " QPushButton::menu-indicator { subcontrol-origin: padding;"
                                        " subcontrol-position: right center; right: 14px; }"));
    flow->addWidget(stack);
    for (QPushButton* b : {redeployButton, rollBack, promoteButton, stack})
        b->setEnabled(enabled);
    return row;
}

QWidget* DeploymentStatusScreen::buildRequestBanner(const DeploymentRequest& request)
{
    auto* banner = new QFrame(top_);
    banner->setObjectName(QStringLiteral("requestBanner"));
    banner->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const bool pending = request.status == QLatin1String("pending_approval");
    auto* icon = new QLabel(banner);
    icon->setPixmap(AppIcons::pixmap(
        pending ? "verified" : "schedule", phaseColor(request.status), 24, banner->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    QString summary;
    bool summaryOk = true;
    try {
        summary = request.summary();
    } catch (const std::exception&) {
        // A request whose parameters can't be read breaks only its own banner.
        summaryOk = false;
    }
    QString first;
    if (!summaryOk)
        first = QStringLiteral("Couldn't read this request");
    else if (pending)
        first = QStringLiteral("Waiting for approval: ") + summary;
    else {
        first = QStringLiteral("Scheduled: ") + summary;
        if (request.scheduledFor)
            first += QStringLiteral(" at ") + formatTimestamp(*request.scheduledFor);
    }
    auto* headline = AppText::label(first, AppText::bodyMedium(), banner);
    headline->setObjectName(QStringLiteral("requestTitle"));
    headline->setWordWrap(true);
    texts->addWidget(headline);
    QStringList parts;
    if (request.requestedByEmail)
        parts << QStringLiteral("requested by ") + *request.requestedByEmail;
    parts << formatTimestamp(request.requestedAt);
    if (!request.reason.isEmpty())
        parts << request.reason;
    auto* second = AppText::label(parts.join(QStringLiteral(" • ")), AppText::bodySmall(), banner);
    second->setWordWrap(true);
    texts->addWidget(second);
    row->addLayout(texts, 1);
    if (manage_ && summaryOk) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel request"), banner);
        cancel->setFlat(true);
        cancel->setEnabled(!busy_);
        connect(cancel, &QPushButton::clicked, this, [this, request] { runDetached(cancelRequest(request)); });
        row->addWidget(cancel);
        if (pending) {
            auto* rejectButton = new QPushButton(QStringLiteral("Reject"), banner);
            rejectButton->setFlat(true);
            rejectButton->setEnabled(!busy_);
            connect(rejectButton, &QPushButton::clicked, this, [this, request] { runDetached(reject(request)); });
            row->addWidget(rejectButton);
            auto* approveButton = new QPushButton(QStringLiteral("Approve"), banner);
            approveButton->setProperty("filled", true);
            approveButton->setEnabled(!busy_);
            connect(approveButton, &QPushButton::clicked, this, [this, request] { runDetached(approve(request)); });
            row->addWidget(approveButton);
        }
    }
    return banner;
}

void DeploymentStatusScreen::redrawServices()
{
    while (QLayoutItem* item = servicesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<DeploymentEvent> events(events_.begin(), events_.end());
    const QList<ServiceProgress> progress = latestServiceProgress(events);
    QStringList order;
    QHash<QString, ServiceProgress> byName;
    for (const ServiceProgress& p : progress) {
        if (!byName.contains(p.service))
            order << p.service;
        byName.insert(p.service, p);
    }
    for (const QString& name : serviceNames())
        if (!order.contains(name))
            order << name;
    if (order.isEmpty()) {
        auto* none = AppText::label(QStringLiteral("No services known yet."), AppText::bodyMedium(), servicesPage_);
        none->setAlignment(Qt::AlignCenter);
        servicesLayout_->addWidget(none, 1);
        return;
    }
    const bool mayAct = manage_ && actionsEnabled();
    const QMap<QString, qint64> scales = detail_ ? detail_->deployment.scales : QMap<QString, qint64>();
    for (const QString& name : order) {
        auto* row = new QWidget(servicesPage_);
        row->setObjectName(QStringLiteral("service:") + name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 6, 0, 6);
        const auto found = byName.constFind(name);
        auto* dot = new QLabel(row);
        QPixmap pix(24, 24);
        pix.setDevicePixelRatio(2);
        pix.fill(Qt::transparent);
        {
            QPainter p(&pix);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(toneColor(phaseTone(found != byName.constEnd() ? found->phase : QStringLiteral("unknown"))));
            p.drawEllipse(QRectF(0, 0, 12, 12));
        }
        dot->setPixmap(pix);
        h->addWidget(dot, 0, Qt::AlignTop);
        auto* v = new QVBoxLayout;
        v->addWidget(AppText::label(name, AppText::titleSmall(), row));
        QStringList lines;
        if (found != byName.constEnd())
            lines << humanizePhase(found->phase)
                    + (found->message.isEmpty() ? QString() : QStringLiteral(" — ") + found->message);
        lines << (scales.contains(name) ? QStringLiteral("Replicas: %1").arg(scales.value(name))
                                        : QStringLiteral("Replicas: as declared"));
        auto* sub = AppText::label(lines.join(QLatin1Char('\n')), AppText::bodySmall(), row);
        sub->setObjectName(QStringLiteral("serviceLines"));
        v->addWidget(sub);
        h->addLayout(v, 1);
        auto* scale = new QPushButton(
            AppIcons::icon("speed", palette().color(QPalette::ButtonText)), QStringLiteral("Scale"), row);
        scale->setFlat(true);
        scale->setEnabled(mayAct);
        connect(scale, &QPushButton::clicked, this, [this, name] { runDetached(scaleService(name)); });
        auto* again = new QPushButton(
            AppIcons::icon("sync", palette().color(QPalette::ButtonText)), QStringLiteral("Redeploy"), row);
        again->setFlat(true);
        again->setEnabled(mayAct);
        connect(again, &QPushButton::clicked, this, [this, name] { runDetached(redeployService(name)); });
        h->addWidget(scale);
        h->addWidget(again);
        servicesLayout_->addWidget(row);
    }
    servicesLayout_->addStretch(1);
}

// ---- tabs made when shown

void DeploymentStatusScreen::ensureTab(int index)
{
    QWidget* page = tabs_->widget(index);
    if (page == buildsPage_ && !builds_) {
        builds_ = new BuildsTab(client_, deploymentId_, manage_, buildsPage_);
        buildsPage_->layout()->addWidget(builds_);
        builds_->show();
    } else if (page == revisionsPage_ && !revisions_) {
        const qint64 current = detail_ ? detail_->deployment.currentRevision : 0;
        revisions_ = new RevisionsTab(
            client_, deploymentId_, current, manage_, manage_ && actionsEnabled(),
            [this](qint64 revision) { runDetached(rollbackToRevision(revision)); }, revisionsPage_);
        revisionsPage_->layout()->addWidget(revisions_);
        revisions_->show();
    } else if (page == driftPage_ && !drift_) {
        drift_ = new DriftTab(client_, deploymentId_, driftPage_);
        driftPage_->layout()->addWidget(drift_);
        drift_->show();
    }
}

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
    if (!detail_)
        co_return;
    QPointer<DeploymentStatusScreen> guard(this);
    QPointer<MetadataDialog> dialog
        = new MetadataDialog(client_, detail_->deployment, composeFileId().has_value(), this);
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    const bool saved = dialog && dialog->savedDeployment().has_value();
    if (dialog)
        dialog->deleteLater();
    if (guard && answer == QDialog::Accepted && saved)
        reload();
}

QCoro::Task<void> DeploymentStatusScreen::openBackups()
{
    QPointer<DeploymentStatusScreen> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto pushed = navigator->push(new BackupsScreen(client_, deploymentId_));
    const QVariant result = co_await std::move(pushed);
    if (guard && result.toBool())
        reload();
}

QCoro::Task<bool> DeploymentStatusScreen::confirm(QString title, QString text, QString confirmLabel, bool destructive)
{
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(title, text, confirmLabel, destructive, this);
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    if (dialog)
        dialog->deleteLater();
    co_return answer == QDialog::Accepted;
}
