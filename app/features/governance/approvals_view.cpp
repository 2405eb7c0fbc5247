/*
 * Shows deployment requests as RequestTile rows in two groups: open ones with action buttons, and
 * up to decidedShown decided ones. The whole list is rebuilt on each load. refresh starts load
 * through the LoadStack, which hands the result to showRequests. decide asks for a comment, sends
 * the decision, reports it in a snack bar and refreshes; tapping a tile opens the deployment's
 * status page and refreshes when that closes. Coroutines hold a QPointer to the view and stop
 * touching it once it is gone, and busy_ makes buttons built during a decision start disabled.
 */
#include "features/governance/approvals_view.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/run_detached.h"
#include "features/deployments/open_deployment_status.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_strip.h"
#include "widgets/button_row.h"
#include "widgets/column_scroll_area.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flush_column.h"
#include "widgets/load_stack.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace approvals_view {
namespace {

// The 12-pixel dot in a status's colour at a tile's start.
class Dot : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , color_(color)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        // The ellipse fills the whole widget, which the fixed square size makes a circle.
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

QLabel* heading(const QString& text, QWidget* parent)
{
    return AppText::label(text, AppText::titleSmall(), parent);
}

// Muted, wrapping text used for the empty-group messages.
QLabel* quietLine(const QString& text, QWidget* parent)
{
    QLabel* label
        = AppText::label(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace
} // namespace approvals_view

// ---- RequestTile

QStringList RequestTile::subtitleLines(const DeploymentRequest& request)
{
    // The first line starts with the humanized phase, followed by whichever of environment, server
    // and change request are present, for example "<phase> • prod • web1".
    QStringList first{humanizePhase(request.status)};
    if (request.environment)
        first << *request.environment;
    if (!request.serverName.isEmpty())
        first << request.serverName;
    if (!request.changeRequest.isEmpty())
        first << request.changeRequest;

    // With no requester email the line says "requested by system".
    QStringList second{QStringLiteral("requested by ") + request.requestedByEmail.value_or(QStringLiteral("system"))
        + QLatin1Char(' ') + formatTimestamp(request.requestedAt)};
    // The run time is shown only while the status is still "scheduled", even if the request keeps
    // scheduledFor afterwards.
    if (request.scheduledFor && request.status == QLatin1String("scheduled"))
        second << QStringLiteral("runs ") + formatTimestamp(*request.scheduledFor);
    if (request.decidedByEmail)
        second << (request.status == QLatin1String("rejected") ? QStringLiteral("rejected") : QStringLiteral("decided"))
                + QStringLiteral(" by ") + *request.decidedByEmail;

    const QString separator = QStringLiteral(" • ");
    QStringList lines{first.join(separator), second.join(separator)};
    // A decision comment and a result message each add a line, so a tile has from two to four
    // lines.
    if (!request.decisionComment.isEmpty())
        lines << QStringLiteral("“") + request.decisionComment + QStringLiteral("”");
    if (!request.resultMessage.isEmpty())
        lines << request.resultMessage;
    return lines;
}

RequestTile::Title RequestTile::titleOf(const DeploymentRequest& request)
{
    // If building the title throws, the error text becomes the title with failed set; such a tile
    // is drawn in the failed colour and gets no subtitle or actions.
    try {
        return {request.summary() + QStringLiteral(" — ") + request.sourceName};
    } catch (const std::exception& e) {
        return {QStringLiteral("Couldn't show this request: ") + errorText(e), true};
    }
}

// Delegating constructor, so titleOf runs once and both its text and its failed flag reach the
// ListRow base initialiser.
RequestTile::RequestTile(
    const DeploymentRequest& request, std::function<void()> onTap, QList<QAbstractButton*> actions, QWidget* parent)
    : RequestTile(request, titleOf(request), std::move(onTap), std::move(actions), parent)
{
}

RequestTile::RequestTile(const DeploymentRequest& request, const Title& title, std::function<void()> onTap,
    QList<QAbstractButton*> actions, QWidget* parent)
    : ListRow(title.text,
        title.failed ? AppText::bodyLarge().withColor(toneColor(StatusTone::Failed)) : AppText::bodyLarge(), parent)
    , onTap_(std::move(onTap))
{
    using namespace approvals_view;
    setObjectName(QStringLiteral("requestTile"));
    setFocusPolicy(Qt::StrongFocus);
    const ColorScheme& c = AppTheme::current().colors;
    // The transparent 2 px border keeps the space the focus border needs, so focusing a tile does
    // not shift its contents.
    setStyleSheet(QStringLiteral("#requestTile { border: 2px solid transparent; border-radius: 8px; }"
                                 "#requestTile:hover { background: %1; }"
                                 "#requestTile:focus { border: 2px solid %2; }")
                      .arg(c.surfaceContainer.name(), c.primary.name()));
    rowLayout()->setContentsMargins(14, 8, 14, 8);

    auto* dotColumn = new QWidget(this);
    auto* dotLayout = new QVBoxLayout(dotColumn);
    // The dot's column is top-aligned, and the 5 px top margin moves the dot down inside it.
    dotLayout->setContentsMargins(0, 5, 0, 0);
    dotLayout->addWidget(new Dot(phaseColor(request.status), dotColumn));
    setLeading(dotColumn, Qt::AlignTop);

    if (!title.failed) {
        lines_ = subtitleLines(request);
        if (!lines_.isEmpty())
            addLine(lines_.join(QLatin1Char('\n')))->setObjectName(QStringLiteral("requestSubtitle"));
    }
    // Opening through ListRow is wired only when a callback was given.
    if (onTap_)
        setOnOpen([this] { onTap_(); });

    if (!actions.isEmpty() && !title.failed) {
        // Beside the texts; on a narrow page they wrap under one another.
        auto* buttons = new ButtonRow(this, Qt::AlignRight);
        for (QAbstractButton* b : actions) {
            b->setParent(buttons);
            buttons->addWidget(b);
        }
        addTrailing(buttons);
    } else {
        // The tile takes the buttons only when it shows them; otherwise they are deleted here,
        // which also covers a tile with a failed title.
        qDeleteAll(actions);
    }
    // The minimum height is 88 px when ListRow reports three lines, otherwise 64 px.
    setMinimumHeight(isThreeLine() ? 88 : 64);
}

QString RequestTile::title() const
{
    return ListRow::title()->value();
}

void RequestTile::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space act as a tap when there is a callback; every other key goes to
    // QFrame's handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---- ApprovalsView

ApprovalsView::ApprovalsView(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    auto* layout = flushColumn(this);
    // The LoadStack switches between its loading and error states and content_.
    stack_ = new LoadStack(QStringLiteral("approvalsError"), this);
    layout->addWidget(stack_);

    content_ = new QWidget(stack_);
    auto* contentLayout = flushColumn(content_);
    // Its room is kept above the list: a decision that runs moves no request under the pointer.
    progress_ = busyStrip(content_);
    contentLayout->addWidget(progress_);
    scroll_ = columnScrollArea(content_);
    contentLayout->addWidget(scroll_, 1);
    stack_->addWidget(content_);

    // Pulling the list down becomes Ctrl+R here.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // Fires only while focus is inside this view, so other pages' refresh keys do not trigger it;
    // QKeySequence::Refresh varies by platform, hence the explicit Ctrl+R below.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &ApprovalsView::refresh);
    auto* ctrlR = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    ctrlR->setContext(Qt::WidgetWithChildrenShortcut);
    connect(ctrlR, &QShortcut::activated, this, &ApprovalsView::refresh);

    // The first load starts as soon as the view is built.
    refresh();
}

QList<RequestTile*> ApprovalsView::tiles() const
{
    // Tiles are found by searching the current list widget; before the first load the list is
    // empty.
    return list_ ? list_->findChildren<RequestTile*>() : QList<RequestTile*>();
}

void ApprovalsView::refresh()
{
    runDetached(load());
}

QCoro::Task<void> ApprovalsView::load()
{
    // On success the requests go to showRequests; a failure is shown with the given prefix.
    auto run = stack_->run(
        slot_, this, client_->listDeploymentRequests(),
        [this](QList<DeploymentRequest> requests) { showRequests(requests); },
        QStringLiteral("Failed to load requests: "));
    const LoadOutcome outcome = co_await std::move(run);
    // Only a Superseded outcome goes uncounted; success and failure both add to loadCount_.
    if (outcome != LoadOutcome::Superseded)
        ++loadCount_;
}

void ApprovalsView::showRequests(const QList<DeploymentRequest>& requests)
{
    using namespace approvals_view;
    QList<DeploymentRequest> open;
    QList<DeploymentRequest> decided;
    for (const DeploymentRequest& r : requests)
        (r.isOpen() ? open : decided).append(r);
    // Only the decided group is capped; every open request is shown.
    if (decided.size() > decidedShown)
        decided.resize(decidedShown);

    // The old buttons die with the old list; the list of pointers is rebuilt below.
    actionButtons_.clear();
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(4);

    auto* headRow = new QHBoxLayout;
    headRow->addWidget(heading(QStringLiteral("Waiting (%1)").arg(open.size()), list));
    headRow->addStretch(1);
    QToolButton* reload = AppBar::iconButton(AppIcons::Ref("refresh"), QStringLiteral("Refresh"), list);
    connect(reload, &QToolButton::clicked, this, &ApprovalsView::refresh);
    headRow->addWidget(reload);
    column->addLayout(headRow);
    if (open.isEmpty())
        column->addWidget(quietLine(QStringLiteral("Nothing is waiting for approval or a maintenance window."), list));

    // Every tile, decided ones too, opens the deployment's status page when tapped.
    const auto tile = [this, list](const DeploymentRequest& request, QList<QAbstractButton*> actions) {
        return new RequestTile(
            request, [this, request] { runDetached(this->open(request)); }, actions, list);
    };
    for (const DeploymentRequest& request : open) {
        QList<QAbstractButton*> actions;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        AppTheme::setRole(cancel, "text");
        connect(
            cancel, &QPushButton::clicked, this, [this, request] { runDetached(decide(request, Decision::Cancel)); });
        actions << cancel;
        if (manage_ && request.status == QLatin1String("pending_approval")) {
            auto* reject = new QPushButton(QStringLiteral("Reject"));
            AppTheme::setRole(reject, "text");
            connect(reject, &QPushButton::clicked, this,
                [this, request] { runDetached(decide(request, Decision::Reject)); });
            auto* approve = new QPushButton(QStringLiteral("Approve"));
            AppTheme::setRole(approve, "filled");
            connect(approve, &QPushButton::clicked, this,
                [this, request] { runDetached(decide(request, Decision::Approve)); });
            actions << reject << approve;
        }
        for (QAbstractButton* b : actions) {
            // A list rebuilt while a decision runs starts with its buttons disabled, matching
            // setBusy.
            b->setEnabled(!busy_);
            actionButtons_ << b;
        }
        column->addWidget(tile(request, actions));
    }

    column->addSpacing(16);
    column->addWidget(heading(QStringLiteral("Recently decided"), list));
    if (decided.isEmpty())
        column->addWidget(quietLine(QStringLiteral("No approvals have been decided yet."), list));
    for (const DeploymentRequest& request : decided)
        column->addWidget(tile(request, {}));
    column->addStretch(1);

    // Keep the reader's place across a reload.
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    // takeWidget hands back the old list, and deleting it takes its tiles and buttons with it.
    delete scroll_->takeWidget();
    scroll_->setWidget(list);
    list_ = list;
    scroll_->verticalScrollBar()->setValue(scrolled);
    stack_->setCurrentWidget(content_);
}

QCoro::Task<void> ApprovalsView::open(DeploymentRequest request)
{
    // The view may be destroyed while the status page is open; the refresh runs only if it still
    // exists.
    QPointer<ApprovalsView> guard(this);
    auto task = openDeploymentStatus(this, client_, request.deploymentId, QStringList(), std::nullopt, manage_);
    co_await std::move(task);
    if (guard)
        refresh();
}

ApprovalsView::CommentQuestion ApprovalsView::commentQuestion(Decision decision)
{
    switch (decision) {
    case Decision::Approve:
        // Approve is not marked destructive; Reject and Cancel are.
        return {QStringLiteral("Approve"), QStringLiteral("Approve: "), QStringLiteral("Comment (optional)"), false};
    case Decision::Reject:
        return {QStringLiteral("Reject"), QStringLiteral("Reject: "), QStringLiteral("Reason"), true};
    case Decision::Cancel:
        break;
    }
    // Cancel is handled after the switch so every path returns a question, including values
    // outside the enum.
    return {QStringLiteral("Cancel request"), QStringLiteral("Cancel: "), QStringLiteral("Comment (optional)"), true};
}

QCoro::Task<void> ApprovalsView::decide(DeploymentRequest request, Decision decision)
{
    QPointer<ApprovalsView> guard(this);
    const CommentQuestion question = commentQuestion(decision);
    const QString title = question.titlePrefix + request.summary();
    auto prompt = promptComment(this, question.confirm, title, question.hint, question.destructive);
    const std::optional<QString> comment = co_await std::move(prompt);
    // A dismissed prompt does nothing; an empty comment is still sent.
    if (!comment || !guard)
        co_return;
    // Busy is set before sending and cleared below only if the view still exists.
    setBusy(true);
    try {
        auto task = send(client_, request.id, decision, *comment);
        const QString message = co_await std::move(task);
        if (guard && !message.isEmpty())
            SnackBar::show(this, message);
    } catch (const std::exception& e) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed: ") + errorMessage(e));
    }
    if (!guard)
        co_return;
    setBusy(false);
    // Refreshing after success or failure alike shows the server's current state.
    refresh();
}

QCoro::Task<QString> ApprovalsView::send(ApiClient* client, QString id, Decision decision, QString comment)
{
    // Only an approval has an outcome to tell; the list shows the others.
    if (decision == Decision::Approve) {
        // The approval's outcome text becomes the snack message; an empty text shows no snack.
        auto call = client->approveDeploymentRequest(id, comment);
        const DeploymentActionOutcome outcome = co_await std::move(call);
        co_return outcome.describe();
    }
    if (decision == Decision::Reject) {
        auto call = client->rejectDeploymentRequest(id, comment);
        co_await std::move(call);
    } else {
        auto call = client->cancelDeploymentRequest(id, comment);
        co_await std::move(call);
    }
    co_return QString();
}

void ApprovalsView::setBusy(bool busy)
{
    busy_ = busy;
    progress_->setVisible(busy);
    // Buttons already destroyed with an old list are skipped through their QPointer.
    for (const QPointer<QAbstractButton>& b : std::as_const(actionButtons_))
        if (b)
            b->setEnabled(!busy);
}
