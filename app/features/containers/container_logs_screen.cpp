/*
 * Streams one container's logs over a web socket into a LogPane, with a toolbar for text or regex
 * search, a date/time range, combining the logs of other containers in the same deployment, a full
 * download and an AI summary. Changing the range or the combined set calls connectStream, which
 * drops the old socket and opens a new one. The socket handlers compare their sender with socket_,
 * so events from an older socket are ignored. rebuild recomputes the toolbar and status strip from
 * the screen's state after every change, and rebuildAnalysis swaps the summary card. Each
 * coroutine re-checks a QPointer to the screen after every await before touching members.
 */
#include "features/containers/container_logs_screen.h"

#include "api/api_exception.h"
#include "api/containers_api.h"
#include "api/run_detached.h"
#include "features/containers/date_time_pickers.h"
#include "features/containers/log_pane.h"
#include "features/containers/socket_error_text.h"
#include "features/containers/status_strip.h"
#include "models/json_read.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/dialog_foot.h"
#include "widgets/focus_keeper.h"
#include "widgets/press_guard.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

namespace container_logs_screen {

// Read from the current theme on each call, so an icon tinted later follows the theme in force at
// that time.
QColor idleColor()
{
    return AppTheme::current().colors.onSurfaceVariant;
}

QColor activeColor()
{
    return AppTheme::current().colors.primary;
}

// Builds a 20 px toolbar button tinted idle, using `tip` both as its tooltip and as its accessible
// name. The regex and range buttons pass an empty tip because rebuild sets theirs from the
// screen's state.
QToolButton* toolButton(QWidget* parent, const char* name, const char* icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(AppIcons::icon(AppIcons::Ref(icon), idleColor()));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setFocusPolicy(Qt::StrongFocus);
    // A toolbar action (a filter, a download): never where the focus of a control that turned busy falls.
    FocusKeeper::markOwnEffect(b);
    return b;
}

// Re-renders the icon rather than changing a style, so it is called again from rebuild whenever
// the state it shows changes.
void setTint(QToolButton* button, const char* icon, bool active)
{
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), active ? activeColor() : idleColor()));
}

} // namespace container_logs_screen

// The buttons and the pane must all exist before the first rebuild and connectStream at the end,
// since both of those touch every one of them.
ContainerLogsScreen::ContainerLogsScreen(ApiClient* client, QString serverId, QString containerId, QString displayName,
    std::optional<QString> deploymentId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , displayName_(std::move(displayName))
    , deploymentId_(std::move(deploymentId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 8, 8, 8);
    toolbar->setSpacing(4);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("logSearch"));
    search_->addAction(
        AppIcons::icon(AppIcons::Ref("search"), container_logs_screen::idleColor()), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Each keystroke goes straight to the pane with the current regex flag. The regex toggle sends
    // the same text again so the pane re-runs the search in the new mode.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { pane_->setSearch(text, regex_); });
    toolbar->addWidget(search_, 1);

    regexButton_ = container_logs_screen::toolButton(this, "logRegex", "code", QString());
    connect(regexButton_, &QToolButton::clicked, this, [this] {
        regex_ = !regex_;
        pane_->setSearch(search_->text(), regex_);
        rebuild();
    });
    toolbar->addWidget(regexButton_);
    rangeButton_ = container_logs_screen::toolButton(this, "logRange", "date_range", QString());
    // The picker runs detached: the click returns at once, and the range is applied only when the
    // coroutine finishes.
    connect(rangeButton_, &QToolButton::clicked, this, [this] { runDetached(pickRange()); });
    toolbar->addWidget(rangeButton_);
    clearRangeButton_
        = container_logs_screen::toolButton(this, "logClearRange", "close", QStringLiteral("Clear range"));
    connect(clearRangeButton_, &QToolButton::clicked, this, &ContainerLogsScreen::clearRange);
    toolbar->addWidget(clearRangeButton_);
    combineButton_ = container_logs_screen::toolButton(
        this, "logCombine", "merge", QStringLiteral("Combine logs from related containers"));
    connect(combineButton_, &QToolButton::clicked, this, [this] { runDetached(pickCombine()); });
    toolbar->addWidget(combineButton_);
    downloadButton_
        = container_logs_screen::toolButton(this, "logDownload", "download", QStringLiteral("Download logs"));
    connect(downloadButton_, &QToolButton::clicked, this, [this] { runDetached(download()); });
    toolbar->addWidget(downloadButton_);
    aiButton_ = container_logs_screen::toolButton(
        this, "logAnalyze", "auto_awesome", QStringLiteral("AI-assisted summary & root cause"));
    connect(aiButton_, &QToolButton::clicked, this, [this] { runDetached(analyze()); });
    toolbar->addWidget(aiButton_);
    layout->addLayout(toolbar);

    statusStrip_ = makeStatusStrip(this);
    statusStrip_->setObjectName(QStringLiteral("logStatus"));
    layout->addWidget(statusStrip_);
    analysisSlot_ = new QVBoxLayout;
    analysisSlot_->setContentsMargins(12, 0, 12, 0);
    layout->addLayout(analysisSlot_);

    pane_ = new LogPane(this);
    layout->addWidget(pane_, 1);

    rebuild();
    connectStream();
    // Until this answers, ai_ stays empty and rebuild keeps the analysis button hidden through
    // value_or(false).
    runDetached(loadAiStatus());
}

ContainerLogsScreen::~ContainerLogsScreen()
{
    closeSocket();
}

void ContainerLogsScreen::closeSocket()
{
    // Every handler compares its socket against socket_, so once connectStream points socket_ at a
    // new socket, late frames and errors from the retired one change nothing.
    retireSocket(socket_, this);
}

void ContainerLogsScreen::connectStream()
{
    // The order matters: the old socket goes first, then the old lines and status are cleared, so
    // nothing from the previous stream lands in the fresh pane.
    closeSocket();
    pane_->clear();
    status_.reset();
    // Whether lines carry a prefix is fixed here, when the stream connects. A later edit of
    // combined_ only takes effect through the next connectStream.
    combinedAtConnect_ = !combined_.isEmpty();
    pane_->setShowPrefix(combinedAtConnect_);
    rebuild();
    // Kept in a member so the error handler can name the address in its message.
    address_ = client_->containerLogsStreamUri(serverId_, containerId_, rangeStart_, rangeEnd_, combined_);
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Connected before the socket opens: a frame may arrive while it does.
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString& message) { onMessage(socket, message); });
    // The error text is set first. When the disconnected signal follows, status_ is already set,
    // so this more specific text stays instead of "Log stream ended".
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) {
            if (socket != socket_)
                return;
            status_ = QStringLiteral("Disconnected: ") + socketErrorText(socket, address_);
            rebuild();
        });
    // Only a stream that closes without an earlier error or error chunk reports a plain end.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != socket_ || status_)
            return;
        status_ = QStringLiteral("Log stream ended");
        rebuild();
    });
    socket->open(address_);
}

// Each text frame is parsed as a JSON object holding a LogChunk. A frame that does not parse is
// dropped without changing the status.
void ContainerLogsScreen::onMessage(QWebSocket* socket, const QString& message)
{
    if (socket != socket_)
        return;
    LogChunk chunk;
    try {
        chunk = LogChunk::fromJson(jr::object(Json::parse(message.toStdString())));
    } catch (const std::exception&) {
        return; // not a chunk: nothing changes
    }
    // A chunk with an error replaces the status and its lines are not appended. An empty error
    // string counts as no error, so those lines are shown.
    if (chunk.error && !chunk.error->isEmpty()) {
        status_ = *chunk.error;
        rebuild();
        return;
    }
    pane_->append(std::move(chunk.lines));
}

// Every label, tint and visibility comes from regex_, rangeStart_, combined_, ai_, analysing_ and
// status_, so any change to these is followed by a call here. The range shows as set by its start
// alone, because pickRange never stores an end without a start.
void ContainerLogsScreen::rebuild()
{
    search_->setPlaceholderText(regex_ ? QStringLiteral("Search (regex)") : QStringLiteral("Search logs"));
    regexButton_->setToolTip(regex_ ? QStringLiteral("Regex search on") : QStringLiteral("Plain text search"));
    regexButton_->setAccessibleName(regexButton_->toolTip());
    container_logs_screen::setTint(regexButton_, "code", regex_);
    rangeButton_->setToolTip(
        rangeStart_ ? QStringLiteral("Date/time range set") : QStringLiteral("Set date/time range"));
    rangeButton_->setAccessibleName(rangeButton_->toolTip());
    container_logs_screen::setTint(rangeButton_, "date_range", rangeStart_.has_value());
    clearRangeButton_->setVisible(rangeStart_.has_value());
    container_logs_screen::setTint(combineButton_, "merge", !combined_.isEmpty());
    // Busy where it stands while the analysis runs: it keeps the focus and the toolbar does not move.
    aiButton_->setVisible(ai_.value_or(false));
    BusyMark::set(aiButton_, analysing_);
    setStatusStrip(statusStrip_, status_);
}

// The old card is taken out of the slot and deleted later before a new one is built from
// analysis_. With no analysis the slot is left empty.
void ContainerLogsScreen::rebuildAnalysis()
{
    if (analysisPanel_) {
        analysisSlot_->removeWidget(analysisPanel_);
        analysisPanel_->deleteLater();
        analysisPanel_ = nullptr;
    }
    if (!analysis_)
        return;
    const ColorScheme& colors = AppTheme::current().colors;
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("logAnalysis"));
    AppTheme::setRole(panel, "card");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(panel);
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("auto_awesome"), colors.primary, 18, devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(AppText::label(QStringLiteral("AI summary"), AppText::titleSmall(), panel), 1);
    column->addLayout(heading);
    column->addWidget(AppText::selectableLabel(analysis_->summary, AppText::bodyMedium(), panel));
    // Sections whose text is empty are left out entirely, heading included.
    const auto section = [&](const QString& title, const QString& text) {
        if (text.isEmpty())
            return;
        column->addSpacing(4);
        column->addWidget(AppText::label(title, AppText::labelLarge().withColor(colors.onSurfaceVariant), panel));
        column->addWidget(AppText::selectableLabel(text, AppText::bodyMedium(), panel));
    };
    section(QStringLiteral("Likely root cause"), analysis_->rootCause);
    section(QStringLiteral("Recommendation"), analysis_->recommendation);
    analysisSlot_->addWidget(panel);
    // The bottom margin gives the card room above the log pane.
    analysisSlot_->setContentsMargins(12, 0, 12, 8);
    analysisPanel_ = panel;
}

// ai_ is set only by a successful answer. After a failure it stays unset, which rebuild treats as
// not configured.
QCoro::Task<void> ContainerLogsScreen::loadAiStatus()
{
    QPointer<ContainerLogsScreen> guard(this);
    try {
        const bool configured = co_await client_->aiConfigured();
        if (!guard)
            co_return;
        ai_ = configured;
        rebuild();
    } catch (...) {
        // Unknown: the analysis button stays away.
    }
}

// The flow asks for a start date, then a start time, then whether to add an end; if yes, it asks
// for an end date and time. Cancelling the start date abandons everything and keeps the old range.
// Start dates run from 90 days ago through today, and the end date can be no earlier than the
// start date. Example with no range set at 00:30: the start date picker opens on yesterday and the
// time picker on 00:30.
QCoro::Task<void> ContainerLogsScreen::pickRange()
{
    // Arguments of each awaited call are made first: temporaries inside a co_await expression are
    // not safe with every compiler.
    QPointer<ContainerLogsScreen> guard(this);
    const QDateTime now = QDateTime::currentDateTime();
    // The stored range is converted to local time, so the pickers open on the values the user
    // sees.
    const std::optional<QDateTime> start = rangeStart_ ? std::optional(rangeStart_->toLocalTime()) : std::nullopt;
    const std::optional<QDateTime> end = rangeEnd_ ? std::optional(rangeEnd_->toLocalTime()) : std::nullopt;
    const QDate firstDay = now.date().addDays(-90);
    const QDate today = now.date();
    const QDate startInitial = start ? start->date() : now.addSecs(-3600).date();
    const QTime startTimeInitial = start ? start->time() : now.time();
    const QString sinceHelp = QStringLiteral("Show logs since");
    auto startDateTask = pickDate(this, sinceHelp, firstDay, today, startInitial);
    const std::optional<QDate> startDate = co_await std::move(startDateTask);
    if (!guard || !startDate)
        co_return;
    auto startTimeTask = pickTime(this, startTimeInitial);
    const std::optional<QTime> startTime = co_await std::move(startTimeTask);
    if (!guard)
        co_return;
    // A cancelled start time keeps the chosen date, starting at midnight.
    const QDateTime newStart(*startDate, startTime.value_or(QTime(0, 0)));

    auto* question = new ConfirmDialog(QStringLiteral("Set an end time too?"),
        QStringLiteral("Optional — leave unset to keep following logs live from this point."),
        QStringLiteral("Set end time"), FootAction::Confirms, this);
    question->setCancelLabel(QStringLiteral("No end time"));
    QPointer<ConfirmDialog> asked(question);
    auto questionTask = showDialog(question);
    const int answer = co_await std::move(questionTask);
    if (!guard)
        co_return;
    // Its button's click is still on the stack.
    if (asked)
        asked->deleteLater();

    std::optional<QDateTime> newEnd;
    // Only "Set end time" asks for an end. "No end time" leaves newEnd empty, so the stream keeps
    // following live from the start.
    if (answer == QDialog::Accepted) {
        const QDate endInitial = end ? end->date() : today;
        const QTime endTimeInitial = end ? end->time() : now.time();
        const QString untilHelp = QStringLiteral("Show logs until");
        const QDate endFirst = newStart.date();
        auto endDateTask = pickDate(this, untilHelp, endFirst, today, endInitial);
        const std::optional<QDate> endDate = co_await std::move(endDateTask);
        if (!guard)
            co_return;
        if (endDate) {
            auto endTimeTask = pickTime(this, endTimeInitial);
            const std::optional<QTime> endTime = co_await std::move(endTimeTask);
            if (!guard)
                co_return;
            // A cancelled end time closes the range at the end of the chosen day, for example
            // 23:59. A cancelled end date leaves the range without an end.
            newEnd = QDateTime(*endDate, endTime.value_or(QTime(23, 59)));
        }
    }
    // Nothing is stored until every picker has answered, so abandoning partway leaves the running
    // stream untouched.
    rangeStart_ = newStart;
    rangeEnd_ = newEnd;
    rebuild();
    connectStream();
}

void ContainerLogsScreen::clearRange()
{
    rangeStart_.reset();
    rangeEnd_.reset();
    rebuild();
    connectStream();
}

// Candidates are the other containers on the same server that share this container's
// deploymentId_. Without a deploymentId_, or when the list request fails, there are none and only
// a snack bar shows. A candidate's label falls back to its id when it has no name.
QCoro::Task<void> ContainerLogsScreen::pickCombine()
{
    QPointer<ContainerLogsScreen> guard(this);
    QList<std::pair<QString, QString>> candidates; // id and label
    try {
        ContainerListFilter filter;
        filter.serverId = serverId_;
        const QList<FleetContainer> fleet = co_await client_->listContainers(std::move(filter));
        if (deploymentId_) {
            for (const FleetContainer& c : fleet) {
                if (c.container.containerId != containerId_ && c.container.deploymentId == deploymentId_)
                    candidates.append({c.container.containerId,
                        c.container.name.isEmpty() ? c.container.containerId : c.container.name});
            }
        }
    } catch (...) {
        candidates.clear();
    }
    if (!guard)
        co_return;
    if (candidates.isEmpty()) {
        SnackBar::show(this, QStringLiteral("No other containers found in this deployment"), {}, {}, 4000);
        co_return;
    }

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("combineDialog"));
    dialog->setWindowTitle(QStringLiteral("Combine logs"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(AppText::label(QStringLiteral("Combine logs"), AppText::headlineSmall(), dialog));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // The dialog edits a shared copy that the checkbox handlers hold, so combined_ changes only on
    // Apply and stays as it was on Cancel.
    auto working = std::make_shared<QStringList>(combined_);
    // No structured bindings here: lambdas in a coroutine must not capture them.
    for (const auto& candidate : candidates) {
        const QString id = candidate.first;
        auto* box = new QCheckBox(candidate.second, list);
        box->setChecked(working->contains(id));
        // The list gets no duplicates: an id is appended once when its box is ticked and removed
        // when it is unticked.
        connect(box, &QCheckBox::toggled, dialog, [working, id](bool on) {
            if (on && !working->contains(id))
                working->append(id);
            else if (!on)
                working->removeAll(id);
        });
        rows->addWidget(box);
    }
    rows->addStretch(1);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setMinimumWidth(320);
    scroll->setMaximumHeight(360);
    layout->addWidget(scroll);
    const DialogFoot foot = dialogFoot(dialog, QStringLiteral("Cancel"), QStringLiteral("Apply"));
    connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(foot.confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(foot.row);

    QPointer<QDialog> open(dialog);
    const int result = co_await showDialog(dialog);
    if (!guard)
        co_return;
    // Deleted later rather than at once, because the click of the Apply or Cancel button is still
    // on the stack.
    if (open)
        open->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    combined_ = *working;
    rebuild();
    connectStream();
}

// Fetches the whole log text for the current range, not the combined set, and shows it in a
// read-only, unwrapped, monospaced box. The press hold lives until the coroutine ends, so the
// button stays locked while the fetch runs and while the dialog is open.
QCoro::Task<void> ContainerLogsScreen::download()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    QPointer<ContainerLogsScreen> guard(this);
    QString text;
    try {
        text = co_await client_->downloadContainerLogs(serverId_, containerId_, rangeStart_, rangeEnd_);
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to fetch logs: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!guard)
        co_return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("logDownloadDialog"));
    dialog->setWindowTitle(displayName_ + QStringLiteral(" — logs"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* title = AppText::label(displayName_ + QStringLiteral(" — logs"), AppText::headlineSmall(), dialog);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    auto* body = new QPlainTextEdit(dialog);
    body->setObjectName(QStringLiteral("logDownloadText"));
    body->setReadOnly(true);
    body->setUndoRedoEnabled(false);
    body->setLineWrapMode(QPlainTextEdit::NoWrap);
    body->setFont(AppText::mono(12).font);
    // 600 wide, narrowed only by a window too small for it.
    body->setFixedSize(dialogColumnWidth(this, 600, 2 * 24), 500);
    body->setPlainText(text);
    layout->addWidget(body);
    const DialogFoot foot = closeFoot(dialog, QStringLiteral("Close"));
    connect(foot.dismiss, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addLayout(foot.row);
    // This dialog deletes itself when it closes, unlike the others here, which are deleted later
    // by the coroutine.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
}

// A second press while an analysis runs is ignored. The previous card is removed at the start, so
// a failure leaves no card, only the snack bar. The request names only the server and the
// container, not the range or the combined set.
QCoro::Task<void> ContainerLogsScreen::analyze()
{
    if (analysing_)
        co_return;
    QPointer<ContainerLogsScreen> guard(this);
    analysing_ = true;
    analysis_.reset();
    rebuild();
    rebuildAnalysis();
    try {
        LogAnalysis result = co_await client_->analyzeContainerLogs(serverId_, containerId_);
        if (!guard)
            co_return;
        analysis_ = std::move(result);
    } catch (...) {
        if (!guard)
            co_return;
        SnackBar::show(this, QStringLiteral("AI analysis failed: ") + errorText(std::current_exception()));
    }
    // Reached after success or after a handled failure. It clears the busy mark and shows the new
    // card, if there is one.
    analysing_ = false;
    rebuild();
    rebuildAnalysis();
}
