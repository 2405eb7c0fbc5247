/*
 * Builds the three tabs that the deployment page makes on demand, together with the helpers and
 * dialogs they share. BuildsTab and RevisionsTab fetch their lists through runLoad into their own
 * slot, show a spinner first, and replace it with rows or a centred message. BuildsTab loads on
 * its first show and again from its refresh button or after a build's log page closes;
 * RevisionsTab loads once per instance. DriftTab fetches only when its button is pressed and swaps
 * a single result widget under its header. DriftReportView turns a drift report into section
 * cards, and SideBySideDialog and showYamlDialog show compose text read-only.
 */
#include "features/deployments/deployment_status_tabs.h"

#include "api/api_exception.h"
#include "api/builds_api.h"
#include "api/deployments_api.h"
#include "api/preview_drift_api.h"
#include "api/run_detached.h"
#include "features/deployments/build_logs_screen.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/commit_lines.h"
#include "widgets/deployment_widgets.h"
#include "widgets/list_row.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace deployment_status_tabs {

// Drift tones: amber marks a drifted section, green a matching one.
const QColor amber = toneColor(StatusTone::Warning);
const QColor green = toneColor(StatusTone::Healthy);

// Equal stretches above and below centre the widget vertically in what the layout has left.
void centred(QVBoxLayout* layout, QWidget* w)
{
    layout->addStretch(1);
    layout->addWidget(w, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyMedium(), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFont monospace()
{
    // The style hint picks a fixed-pitch font when no family of that name exists.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    return mono;
}

QPlainTextEdit* codeView(const QString& text, QWidget* parent)
{
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    // Read-only but still selectable by mouse and keyboard, so the text can be copied.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFont(monospace());
    view->setPlainText(text);
    return view;
}

// A revision's number in a circle of its status's tone.
QLabel* revisionBadge(qint64 revision, const QString& status, QWidget* parent)
{
    const QColor tone = toneColor(phaseTone(status));
    // 64 × 64 device pixels at ratio 2 make a 32 × 32 logical badge that stays sharp on
    // high-density screens; the painter works in those 32 logical units.
    QPixmap pix(64, 64);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tone;
    // The circle is the tone at 15% opacity, and the number is drawn in the full tone.
    fill.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(0, 0, 32, 32));
    p.setPen(tone);
    QFont f = AppText::labelLarge().font;
    p.setFont(f);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QString::number(revision));
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pix);
    label->setFixedSize(32, 32);
    return label;
}

QString revisionTitle(const DeploymentRevision& r, qint64 current)
{
    QString title = readableWord(r.action) + QStringLiteral(" — ") + readableWord(r.status);
    // Only the revision equal to the current one gets the suffix.
    if (r.revision == current)
        title += QStringLiteral(" (current)");
    return title;
}

QString revisionLine(const DeploymentRevision& r)
{
    // With no creator email the line says system; the timestamp always comes first.
    QStringList parts{formatTimestamp(r.createdAt), r.createdByEmail.value_or(QStringLiteral("system"))};
    if (r.composeVersion)
        parts << QStringLiteral("Compose v%1").arg(*r.composeVersion);
    if (!r.gitCommit.isEmpty())
        parts << (r.gitRef.isEmpty() ? QString() : r.gitRef + QStringLiteral(" @ ")) + r.gitCommit.left(7);
    if (r.strategy == QLatin1String("rolling"))
        parts << QStringLiteral("rolling");
    return parts.join(QStringLiteral(" • "));
}

// A section card: a matching or drifted mark and the title, then its lines.
QFrame* section(const QString& title, bool drifted, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("driftSection"));
    card->setFrameShape(QFrame::StyledPanel);
    // Callers append their lines to this layout through card->layout().
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* mark = new QLabel(card);
    mark->setPixmap(
        AppIcons::pixmap(drifted ? "warning" : "check_circle", drifted ? amber : green, 18, card->devicePixelRatioF()));
    head->addWidget(mark);
    head->addWidget(AppText::label(title, AppText::titleSmall(), card), 1);
    column->addLayout(head);
    return card;
}

QLabel* line(const QString& text, QWidget* parent, bool small = false)
{
    // The small flag picks bodySmall over bodyMedium; the text wraps either way.
    auto* label = AppText::label(text, small ? AppText::bodySmall() : AppText::bodyMedium(), parent);
    label->setWordWrap(true);
    return label;
}

class SideBySideDialog : public QDialog {
public:
    SideBySideDialog(const QString& deployed, const QString& current, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Deployed vs current"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 16);
        layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));
        auto* panes = new QWidget(this);
        // 900 wide, narrowed only by a window too small for it.
        panes->setFixedSize(dialogColumnWidth(parent, 900, 2 * 24), 520);
        auto* row = new QHBoxLayout(panes);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // Two panes with equal stretch split the fixed width evenly, deployed on the left.
        for (const auto& [title, text] : {std::pair{QStringLiteral("Deployed (current revision)"), deployed},
                 std::pair{QStringLiteral("Current definition"), current}}) {
            auto* pane = new QVBoxLayout;
            pane->addWidget(AppText::label(title, AppText::titleSmall(), panes));
            pane->addWidget(codeView(text, panes), 1);
            row->addLayout(pane, 1);
        }
        layout->addWidget(panes);
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        AppTheme::setRole(close, "filled");
        // Close only accepts; the caller's WA_DeleteOnClose frees the dialog.
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(close, 0, Qt::AlignRight);
    }
};

// Shows a dialog that deletes itself when closed.
QCoro::Task<void> showAndForget(QDialog* dialog)
{
    co_await showDialog(dialog);
}

} // namespace deployment_status_tabs

using namespace deployment_status_tabs;

void clearLayout(QLayout* layout)
{
    // Takes items from the front until the layout is empty; widgets are hidden at once and deleted
    // on the event loop, so signals already queued for them can still arrive.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // Spacers and stretches have no widget and go with their item.
        delete item;
    }
}

QString readableWord(const QString& word)
{
    return humanizePhase(word);
}

// ---- builds

BuildsTab::BuildsTab(ApiClient* client, QString deploymentId, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , manage_(manage)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("buildsTab"));
    layout_->setContentsMargins(0, 0, 0, 0);
}

void BuildsTab::showEvent(QShowEvent* event)
{
    // Loads only before its first load has started; later shows keep the list on screen.
    QWidget::showEvent(event);
    if (loads_ == 0)
        refresh();
}

void BuildsTab::refresh()
{
    runDetached(load());
}

void BuildsTab::clear()
{
    clearLayout(layout_);
}

QCoro::Task<void> BuildsTab::load()
{
    // Counted first, so a show arriving during this load does not start another.
    ++loads_;
    clear();
    centred(layout_, new ProgressSpinner(32, this));
    auto show = [this](QList<ImageBuild> builds) { showBuilds(builds); };
    // A failure replaces the spinner with the error message in the middle of the tab.
    auto fail = [this](std::exception_ptr failure) {
        clear();
        centred(layout_, centredText(QStringLiteral("Could not load builds: ") + errorText(failure), this));
    };
    auto loading = runLoad(slot_, this, client_->listDeploymentBuilds(deploymentId_), show, fail);
    co_await std::move(loading);
}

void BuildsTab::showBuilds(const QList<ImageBuild>& builds)
{
    clear();
    // An empty list gets a message and no refresh button.
    if (builds.isEmpty()) {
        centred(layout_, centredText(QStringLiteral("No image builds for this deployment."), this));
        return;
    }
    auto* refreshRow = new QHBoxLayout;
    refreshRow->setContentsMargins(16, 4, 16, 0);
    refreshRow->addStretch(1);
    auto* again = new QPushButton(
        AppIcons::icon("refresh", palette().color(QPalette::ButtonText)), QStringLiteral("Refresh"), this);
    AppTheme::setRole(again, "text");
    connect(again, &QPushButton::clicked, this, &BuildsTab::refresh);
    refreshRow->addWidget(again);
    layout_->addLayout(refreshRow);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("builds"));
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(24, 24));
    list->setSpacing(2);
    for (const ImageBuild& b : builds) {
        // Two lines per item: service and status, then revision, image tag and a reused mark; the
        // icon takes the status colour.
        auto* item = new QListWidgetItem(AppIcons::icon("build", phaseColor(b.status)),
            b.service + QStringLiteral(" · ") + humanizePhase(b.status) + QLatin1Char('\n')
                + QStringLiteral("Revision %1 · ").arg(b.revision) + b.imageTag
                + (b.reused ? QStringLiteral(" · reused") : QString()),
            list);
        // A fixed 52-pixel height fits the two lines.
        item->setSizeHint(QSize(0, 52));
        // The status message shows as the item's tooltip.
        item->setToolTip(plainToolTip(b.statusMessage));
    }
    // Rows are added in the same order as the list, so a row index finds its build in this copy;
    // an index outside it is ignored.
    const QList<ImageBuild> kept = builds;
    auto openRow = [this, kept](QListWidgetItem* item) {
        const int row = item->listWidget()->row(item);
        if (row >= 0 && row < kept.size())
            runDetached(open(kept.at(row)));
    };
    // Mouse clicks and keyboard activation both open the build's log page.
    connect(list, &QListWidget::itemActivated, this, openRow);
    connect(list, &QListWidget::itemClicked, this, openRow);
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(12, 0, 12, 0);
    inset->addWidget(list);
    layout_->addLayout(inset, 1);
}

QCoro::Task<void> BuildsTab::open(ImageBuild build)
{
    QPointer<BuildsTab> guard(this);
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        co_return;
    auto pushed = navigator->push(new BuildLogsScreen(client_, std::move(build), manage_));
    co_await std::move(pushed);
    // The list is fetched again after the log page closes, if the tab still exists.
    if (guard)
        refresh();
}

// ---- revisions

RevisionsTab::RevisionsTab(ApiClient* client, QString deploymentId, qint64 currentRevision, bool manage,
    bool canRollBack, std::function<void(qint64)> rollBack, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , currentRevision_(currentRevision)
    , manage_(manage)
    , canRollBack_(canRollBack)
    , rollBack_(std::move(rollBack))
{
    setObjectName(QStringLiteral("revisionsTab"));
    // Rows go into a scrolled column, and the column's widget hosts them.
    layout_ = scrolledColumn(this);
    layout_->setContentsMargins(16, 8, 16, 8);
}

void RevisionsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once per instance: a new detail makes a new tab rather than reloading this one.
    if (!started_) {
        started_ = true;
        runDetached(load());
    }
}

void RevisionsTab::setCanRollBack(bool can)
{
    canRollBack_ = can;
    updateButtons();
}

void RevisionsTab::updateButtons()
{
    // A button is enabled only when rollback is allowed, its revision is not the current one and
    // the revision is a rollback candidate; entries whose button is gone are skipped.
    for (const auto& [button, revision] : rollBackButtons_)
        if (button)
            button->setEnabled(canRollBack_ && revision.revision != currentRevision_ && revision.isRollbackCandidate());
}

QCoro::Task<void> RevisionsTab::load()
{
    // The spinner is added without clearing; showRevisions and the failure handler clear it.
    centred(layout_, new ProgressSpinner(32, layout_->parentWidget()));
    auto show = [this](QList<DeploymentRevision> revisions) { showRevisions(revisions); };
    auto fail = [this](std::exception_ptr failure) {
        clearLayout(layout_);
        centred(layout_,
            centredText(QStringLiteral("Failed to load revisions: ") + errorText(failure), layout_->parentWidget()));
    };
    auto loading = runLoad(slot_, this, client_->listDeploymentRevisions(deploymentId_), show, fail);
    co_await std::move(loading);
}

void RevisionsTab::showRevisions(const QList<DeploymentRevision>& revisions)
{
    QWidget* host = layout_->parentWidget();
    clearLayout(layout_);
    // An empty list gets a message and no buttons.
    if (revisions.isEmpty()) {
        centred(layout_, centredText(QStringLiteral("Nothing has been deployed yet."), host));
        return;
    }
    const QColor ink = palette().color(QPalette::ButtonText);
    for (const DeploymentRevision& r : revisions) {
        auto* row = new ListRow(revisionTitle(r, currentRevision_), host);
        row->setObjectName(QStringLiteral("revision:%1").arg(r.revision));
        row->rowLayout()->setContentsMargins(0, 6, 0, 6);
        row->setLeading(revisionBadge(r.revision, r.status, row), Qt::AlignTop);
        row->addLine(revisionLine(r), AppText::bodySmall());
        if (!r.statusMessage.isEmpty())
            row->addLine(r.statusMessage, AppText::bodySmall());
        if (manage_) {
            auto* viewButton = new QPushButton(AppIcons::icon("description", ink), QStringLiteral("View"), row);
            AppTheme::setRole(viewButton, "text");
            // The revision number is copied so each button's handler keeps its own.
            const qint64 n = r.revision;
            connect(viewButton, &QPushButton::clicked, this, [this, n] { runDetached(view(n)); });
            auto* back = new QPushButton(AppIcons::icon("restore", ink), QStringLiteral("Roll back"), row);
            AppTheme::setRole(back, "text");
            connect(back, &QPushButton::clicked, this, [this, n] {
                // A tab made without a callback ignores the click.
                if (rollBack_)
                    rollBack_(n);
            });
            row->addTrailing(viewButton);
            row->rowLayout()->addSpacing(4);
            row->addTrailing(back);
            // Recorded so updateButtons can enable or disable it when the page's state changes.
            rollBackButtons_.append({back, r});
        }
        layout_->addWidget(row);
    }
    // The stretch keeps the rows at the top of the column.
    layout_->addStretch(1);
    updateButtons();
}

QCoro::Task<void> RevisionsTab::view(qint64 revision)
{
    QPointer<RevisionsTab> guard(this);
    // Copied before the await, so the request does not read the tab's fields later.
    const QString id = deploymentId_;
    try {
        const DeploymentRevision r = co_await client_->getDeploymentRevision(id, revision);
        // The tab may have been remade while the revision loaded; the dialog is then not shown.
        if (!guard)
            co_return;
        const QString title = QStringLiteral("Revision %1").arg(revision);
        // Over the tab's page, which outlives the tab: a new detail of the deployment makes the tab
        // afresh, and the dialog stays open meanwhile.
        auto shown = showYamlDialog(parentWidget() ? parentWidget() : this, title, r.composeContent);
        co_await std::move(shown);
    } catch (const std::exception& e) {
        // The error is shown only if the tab still exists.
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to load revision: ") + errorText(e));
    }
}

// ---- drift

DriftTab::DriftTab(ApiClient* client, QString deploymentId, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
{
    setObjectName(QStringLiteral("driftTab"));
    // Column order: the header row at index 0, the result that place inserts at index 1, then the
    // stretch.
    layout_ = scrolledColumn(this);
    QWidget* content = layout_->parentWidget();
    layout_->setContentsMargins(16, 12, 16, 12);
    layout_->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* intro = line(QStringLiteral("Compares what's running against the current revision, the Compose file, and "
                                      "(for Git-linked files) the tracked branch."),
        content, true);
    head->addWidget(intro, 1);
    button_ = new QPushButton(AppIcons::icon("compare_arrows", palette().color(QPalette::HighlightedText)),
        QStringLiteral("Check for drift"), content);
    AppTheme::setRole(button_, "filled");
    connect(button_, &QPushButton::clicked, this, [this] { runDetached(check()); });
    head->addWidget(button_);
    layout_->addLayout(head);
    layout_->addStretch(1);
}

QCoro::Task<void> DriftTab::check()
{
    // After the first check the button offers to check again.
    button_->setText(QStringLiteral("Check again"));
    QWidget* host = layout_->parentWidget();
    // The spinner stands in for the result until the answer arrives, replacing any earlier report.
    place(new ProgressSpinner(32, host), Qt::AlignHCenter);
    // The report or the error takes the spinner's place through place.
    auto show = [this, host](DriftReport report) { place(new DriftReportView(report, host)); };
    auto fail = [this, host](std::exception_ptr failure) {
        auto* failed = line(QStringLiteral("Drift check failed: ") + errorText(failure), host);
        failed->setObjectName(QStringLiteral("driftError"));
        place(failed);
    };
    auto checking = runLoad(slot_, this, client_->getDeploymentDrift(deploymentId_), show, fail);
    co_await std::move(checking);
}

void DriftTab::place(QWidget* w, Qt::Alignment align)
{
    // Any earlier result, spinner or report, is hidden now and deleted on the event loop.
    if (result_) {
        result_->hide();
        result_->deleteLater();
    }
    result_ = w;
    // Index 1 puts the result under the header and above the closing stretch.
    layout_->insertWidget(1, w, 0, align);
}

QString gitDriftHeadline(const GitDrift& git)
{
    const QString deployed = shortCommit(git.deployedCommit);
    const QString latest = shortCommit(git.latestCommit);
    // Not drifted: the deployed commit is the latest on the ref.
    if (!git.drifted)
        return QStringLiteral("Deployed commit ") + deployed + QStringLiteral(" is the latest on ") + git.ref
            + QLatin1Char('.');
    // Drifted without a detail error and without details of the deployed commit: worded as a
    // commit that has left the branch's history.
    if (git.detailError.isEmpty() && !git.deployedCommitInfo)
        return QStringLiteral("Deployed ") + deployed + QStringLiteral(", which is no longer in ") + git.ref
            + QStringLiteral("'s history (the branch may have been force-pushed). ") + git.ref
            + QStringLiteral(" is now at ") + latest + QLatin1Char('.');
    // Drifted but no commits listed: only the two commits are named.
    if (git.commitsBehind.isEmpty())
        return QStringLiteral("Deployed ") + deployed + QStringLiteral(", but ") + git.ref
            + QStringLiteral(" is now at ") + latest + QLatin1Char('.');
    const qsizetype n = git.commitsBehind.size();
    // One commit and no more gives the singular: 1 new commit on main isn't deployed yet; three
    // with more gives More than 3 new commits on main aren't deployed yet.
    const bool one = n == 1 && !git.moreCommitsBehind;
    return (git.moreCommitsBehind ? QStringLiteral("More than %1").arg(n) : QString::number(n))
        + QStringLiteral(" new commit") + (one ? QString() : QStringLiteral("s")) + QStringLiteral(" on ") + git.ref
        + QLatin1Char(' ') + (one ? QStringLiteral("isn't") : QStringLiteral("aren't"))
        + QStringLiteral(" deployed yet.");
}

DriftReportView::DriftReportView(const DriftReport& report, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("driftReport"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The headline's colour follows the overall drifted flag: amber or green.
    auto* headline = AppText::label(
        report.drifted ? QStringLiteral("Drift detected") : QStringLiteral("No drift — everything matches"),
        AppText::titleMedium().withColor(report.drifted ? amber : green), this);
    column->addWidget(headline);
    column->addWidget(line(QStringLiteral("Checked ") + formatTimestamp(report.checkedAt), this, true));

    const ConfigDrift& config = report.config;
    QFrame* configCard = section(QStringLiteral("Configuration"), config.drifted, this);
    // A drifted configuration shows the server's reason, a matching one the deployed revision's
    // number.
    configCard->layout()->addWidget(line(config.drifted
            ? config.reason
            : QStringLiteral("Revision %1 matches the current definition.").arg(config.deployedRevision),
        configCard));
    // The compare button shows only when there is deployed content; both texts are copied into the
    // handler.
    if (!config.deployedContent.isEmpty()) {
        auto* compare = new QPushButton(QStringLiteral("Compare deployed vs current"), configCard);
        AppTheme::setRole(compare, "text");
        const QString deployed = config.deployedContent;
        const QString current = config.currentContent;
        connect(compare, &QPushButton::clicked, this, [this, deployed, current] {
            auto* dialog = new deployment_status_tabs::SideBySideDialog(deployed, current, this);
            // The dialog frees itself on close; showAndForget only waits for it.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            runDetached(showAndForget(dialog));
        });
        // section gives the card a QVBoxLayout, whose addWidget overload takes the left alignment.
        static_cast<QVBoxLayout*>(configCard->layout())->addWidget(compare, 0, Qt::AlignLeft);
    }
    column->addWidget(configCard);

    // The Git card shows only when the report has a Git part.
    if (report.git) {
        const GitDrift& git = *report.git;
        QFrame* card = section(QStringLiteral("Git (") + git.ref + QLatin1Char(')'), git.drifted, this);
        QLayout* l = card->layout();
        // An error in the Git check takes the place of every other Git line.
        if (!git.error.isEmpty()) {
            l->addWidget(line(QStringLiteral("Couldn't check: ") + git.error, card));
        } else {
            l->addWidget(line(gitDriftHeadline(git), card));
            std::optional<QDateTime> deployedAt;
            if (git.deployedAt)
                deployedAt = *git.deployedAt;
            l->addWidget(new CommitSummaryLine(
                QStringLiteral("Deployed"), git.deployedCommit, git.deployedCommitInfo, deployedAt, card));
            // The latest commit is listed only when it differs from the deployed one.
            if (git.drifted)
                l->addWidget(new CommitSummaryLine(
                    QStringLiteral("Latest"), git.latestCommit, git.latestCommitInfo, std::nullopt, card));
            if (!git.commitsBehind.isEmpty())
                l->addWidget(new CommitsBehindList(
                    git.commitsBehind, git.moreCommitsBehind, QStringLiteral("Not deployed yet"), card));
            // Missing commit details are noted in small text under what could be shown.
            if (!git.detailError.isEmpty())
                l->addWidget(line(QStringLiteral("Commit details unavailable: ") + git.detailError, card, true));
        }
        column->addWidget(card);
    }

    const RuntimeDrift& rt = report.runtime;
    QFrame* runtime = section(QStringLiteral("Running containers"), rt.drifted, this);
    // The all-running line shows only when the runtime has not drifted.
    if (!rt.drifted)
        runtime->layout()->addWidget(
            line(QStringLiteral("Every expected container is running with the expected image."), runtime));
    // Each name in each list gets its own line, in this order: missing, not running, image drift,
    // unexpected.
    const std::pair<const QStringList*, QString> entries[] = {{&rt.missing, QStringLiteral("• Missing: ")},
        {&rt.notRunning, QStringLiteral("• Not running: ")}, {&rt.imageMismatch, QStringLiteral("• Image drift: ")},
        {&rt.unexpected, QStringLiteral("• Unexpected container: ")}};
    for (const auto& [names, prefix] : entries)
        for (const QString& name : *names)
            runtime->layout()->addWidget(line(prefix + name, runtime));
    // When the report gives an inventory time, a small line notes how old the container data is.
    if (rt.inventoryAt)
        runtime->layout()->addWidget(line(QStringLiteral("Container inventory as of ")
                + formatTimestamp(*rt.inventoryAt) + QStringLiteral(" (reported by the server's agent)."),
            runtime, true));
    column->addWidget(runtime);
}

QCoro::Task<void> showYamlDialog(QWidget* context, QString title, QString text)
{
    // The QPointer goes null if the context's deletion takes the dialog with it while it is shown.
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("yamlDialog"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), dialog));
    QPlainTextEdit* view = codeView(text, dialog);
    // 620 × 480 where the window has room; in a smaller one its lines wrap and it scrolls inside itself.
    view->setMinimumSize(160, 120);
    layout->addWidget(view, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), dialog);
    AppTheme::setRole(close, "filled");
    QObject::connect(close, &QPushButton::clicked, dialog.data(), &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->ensurePolished();
    // 620 plus the 24-pixel side margins on both sides in width; in height, the dialog's natural
    // height with the view's hint swapped for 480, so a dialog hint of 400 with a view hint of 192
    // gives 688.
    dialog->resize(620 + 48, dialog->sizeHint().height() - view->sizeHint().height() + 480);
    co_await showDialog(dialog);
    // Freed only if it still exists after the dialog closes.
    if (dialog)
        dialog->deleteLater();
}
