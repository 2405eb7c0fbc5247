/*
 * Runs the Git report screen. A header with the intro, stats and filters scrolls away above a
 * stacked body. The body switches between a loading page, an error holder, an empty-state holder,
 * the tile list by deployment and the environment matrix. check() starts load(), which clears the
 * report, fetches a new one through runLoad and stores it. Each load step and each filter change
 * calls redraw(), which rebuilds the stats, passes the filtered rows or applications to the active
 * view and chooses the body page. Tile expansion is tracked by deployment id, and export writes
 * whichever filtered view is active as CSV.
 */
#include "features/deployments/git_report_screen.h"

#include "features/deployments/deployment_page_parts.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/run_detached.h"
#include "features/databases/query_download_io.h"
#include "features/deployments/git_environment_matrix.h"
#include "features/deployments/git_report_csv.h"
#include "features/deployments/git_report_tiles.h"
#include "features/deployments/open_deployment_status.h"
#include "features/deployments/tile_painting.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/commit_lines.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flow_layout.h"
#include "widgets/page_intro.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/segmented_buttons.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/summary_stat.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace git_report_screen {

// Colour of the "can't check" summary stat, which redraw adds only when at least one row has the
// error status.
const QColor failedRed = QColor::fromRgba(0xFFF0625A);

// An empty container with a margin-free vertical layout. replaceIn swaps its single child.
QWidget* holder(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

void replaceIn(QWidget* holder, QWidget* content)
{
    QLayout* l = holder->layout();
    // Old widgets are released with deleteLater, so the deletion waits for the event loop. A
    // widget that is still handling an event, such as a state message's retry button, is not
    // destroyed while it runs.
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    content->setParent(holder);
    l->addWidget(content);
}

} // namespace git_report_screen

QString GitReportScreen::deployedLine(const GitReportRow& row)
{
    // Without a deployed commit the line reads "Deployed: nothing yet". Otherwise it shows the
    // short commit, followed by the deploy time when one is known.
    if (row.deployedCommit.isEmpty())
        return QStringLiteral("Deployed: nothing yet");
    QString text = QStringLiteral("Deployed: ") + shortCommit(row.deployedCommit);
    if (row.deployedAt)
        text += QStringLiteral(" · deployed ") + formatWhen(*row.deployedAt);
    return text;
}

QString GitReportScreen::latestLine(const GitReportRow& row)
{
    // The latest commit is shown even when it is empty. Only the commit time is optional.
    QString text = QStringLiteral("Latest: ") + shortCommit(row.latestCommit);
    if (row.latestCommitInfo)
        text += QStringLiteral(" · committed ") + formatWhen(row.latestCommitInfo->date);
    return text;
}

QString GitReportScreen::days(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    // Uses the largest whole unit and truncates rather than rounds. 50 hours gives "2 d", 5 hours
    // gives "5 h" and 40 minutes gives "40 min".
    const auto d = duration_cast<hours>(duration).count() / 24;
    if (d >= 1)
        return QString::number(d) + QStringLiteral(" d");
    const auto h = duration_cast<hours>(duration).count();
    if (h < 1)
        return QString::number(duration_cast<minutes>(duration).count()) + QStringLiteral(" min");
    return QString::number(h) + QStringLiteral(" h");
}

QString GitReportScreen::titleNote(const GitReportRow& row, const QDateTime& now)
{
    // Joins the gap label and the age of the oldest waiting change with " · ". Either part is left
    // out when absent, and the result is empty when both are.
    QStringList parts;
    const QString gap = gapLabel(row);
    if (!gap.isEmpty())
        parts << gap;
    if (const auto waiting = waitingFor(row, now))
        parts << QStringLiteral("oldest waiting ") + days(*waiting);
    return parts.join(QStringLiteral(" · "));
}

QString GitReportScreen::pendingNote(qint64 n)
{
    // Singular or plural: 1 gives "1 change is already…", 3 gives "3 changes are already…".
    return QString::number(n) + QStringLiteral(" change") + (n == 1 ? QStringLiteral(" is") : QStringLiteral("s are"))
        + QStringLiteral(" already waiting for approval or a maintenance window.");
}

GitReportScreen::GitReportScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    using namespace git_report_screen;
    const ColorScheme& colors = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(12);

    checkButton_ = new QPushButton(QStringLiteral("Check now"), this);
    checkButton_->setIcon(AppIcons::icon(AppIcons::Ref("sync"), colors.onPrimary));
    AppTheme::setRole(checkButton_, "filled");
    connect(checkButton_, &QPushButton::clicked, this, &GitReportScreen::check);
    intro_ = new PageIntro(
        QStringLiteral("Deployments whose Git branch has commits that aren't deployed yet."), {}, checkButton_, this);
    // The intro and the filters scroll away with the tiles.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->setSpacing(12);
    page->headerLayout()->setContentsMargins(0, 0, 0, 12);
    page->headerLayout()->addWidget(intro_);

    auto* bar = new QWidget(this);
    auto* flow = new FlowLayout(bar, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Switching views only flips byEnvironment_; redraw then fills and shows the matching view.
    viewChoice_ = new SegmentedButtons({{QStringLiteral("deployment"), QStringLiteral("By deployment"), {}},
                                           {QStringLiteral("environment"), QStringLiteral("By environment"), {}}},
        QStringLiteral("deployment"), bar);
    connect(viewChoice_, &SegmentedButtons::valueChanged, this, [this](const QString& v) {
        byEnvironment_ = v == QLatin1String("environment");
        redraw();
    });
    flow->addWidget(viewChoice_);
    search_ = new FilterSearchField(
        QStringLiteral("Search API, server, repository, branch"), [this](const QString&) { redraw(); }, 280, bar);
    flow->addWidget(search_);
    // nullopt stands for "All environments". This filter applies only to the deployment view and
    // is hidden in the environment view.
    environmentFilter_ = new FilterDropdown(
        std::nullopt, QStringLiteral("All environments"),
        {{QStringLiteral("development"), QStringLiteral("Development")},
            {QStringLiteral("test"), QStringLiteral("Test (QA)")},
            {QStringLiteral("staging"), QStringLiteral("Staging")},
            {QStringLiteral("production"), QStringLiteral("Production")}},
        [this](const std::optional<QString>& v) {
            environment_ = v;
            redraw();
        },
        190, bar);
    environmentFilter_->setAccessibleName(QStringLiteral("Environment"));
    flow->addWidget(environmentFilter_);
    onlyBehindChip_ = new QPushButton(QStringLiteral("Only not up to date"), bar);
    onlyBehindChip_->setCheckable(true);
    // The chip is checked before toggled is connected, so this initial state neither runs redraw
    // nor writes onlyBehind_.
    onlyBehindChip_->setChecked(true);
    AppTheme::setRole(onlyBehindChip_, "chip");
    connect(onlyBehindChip_, &QPushButton::toggled, this, [this](bool on) {
        onlyBehind_ = on;
        redraw();
    });
    flow->addWidget(onlyBehindChip_);
    exportButton_ = new QPushButton(QStringLiteral("Export CSV"), bar);
    exportButton_->setIcon(AppIcons::icon(AppIcons::Ref("download"), colors.primary));
    connect(exportButton_, &QPushButton::clicked, this, [this] { runDetached(exportCsv()); });
    flow->addWidget(exportButton_);
    checked_ = AppText::label(QString(), AppText::bodySmall(), bar);
    checked_->setMinimumHeight(40);
    flow->addWidget(checked_);
    page->headerLayout()->addWidget(bar);

    // Page order matters: index 0 must stay the loading page, because redraw selects it with
    // setCurrentIndex(0) while a load runs.
    body_ = new QStackedWidget(page);
    auto* loading = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    auto* checking
        = AppText::label(QStringLiteral("Checking each repository for new commits…"), AppText::bodyMedium(), loading);
    checking->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(checking);
    loadingLayout->addStretch(1);
    body_->addWidget(loading);
    errorHolder_ = holder(body_);
    body_->addWidget(errorHolder_);
    emptyHolder_ = holder(body_);
    body_->addWidget(emptyHolder_);

    model_ = new GitReportTileModel(this);
    auto* list = new GitReportTileList(body_);
    list_ = list;
    list_->setObjectName(QStringLiteral("gitReportList"));
    list_->setModel(model_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setResizeMode(QListView::Adjust);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list->setBottomSpace(24);
    list_->setAccessibleName(QStringLiteral("Git report by deployment"));
    // The delegate asks the screen whether a tile is expanded, by deployment id, through this
    // callback.
    auto* delegate = new GitReportTileDelegate(
        model_, [this](const QString& id) { return isExpanded(id); }, list_);
    list_->setItemDelegate(delegate);
    // Toggle and open are handed to both the delegate and the list, so either path flips the same
    // expanded_ entry or opens the same deployment.
    auto toggle = [this](const QModelIndex& index) {
        const QString id = model_->row(index.row()).deploymentId;
        setExpanded(id, !isExpanded(id));
    };
    auto openRow = [this](const QModelIndex& index) { runDetached(open(model_->row(index.row()))); };
    delegate->onToggle = toggle;
    delegate->onOpen = openRow;
    list->toggle = toggle;
    list->open = openRow;
    body_->addWidget(list_);

    // The matrix starts empty; redraw gives it applications and environments once a report exists.
    matrix_ = new GitEnvironmentMatrix(
        {}, {}, [this](GitReportRow row) { runDetached(open(std::move(row))); }, body_);
    body_->addWidget(matrix_);
    page->setBody(body_);
    // The page follows all three scrolling views, so the header scrolls away whichever view is
    // shown.
    page->follow(list_);
    page->follow(matrix_->table());
    page->follow(matrix_->cards());
    layout->addWidget(page, 1);

    addRefreshShortcut(this, [this] { check(); });

    // The first load starts as soon as the screen is built.
    check();
}

void GitReportScreen::setExpanded(const QString& deploymentId, bool expanded)
{
    if (expanded)
        expanded_.insert(deploymentId);
    else
        expanded_.remove(deploymentId);
    // Expanding a tile changes its height, so the list must lay out again before the viewport
    // repaints.
    static_cast<GitReportTileList*>(list_)->relayout();
    list_->viewport()->update();
}

void GitReportScreen::check()
{
    runDetached(load());
}

QCoro::Task<void> GitReportScreen::load()
{
    // The old report is cleared first, so the stats, export and views never show stale data during
    // the reload.
    report_.reset();
    redraw();
    auto show = [this](GitReport report) {
        report_ = std::move(report);
        redraw();
    };
    auto fail = [this](std::exception_ptr failure) { showError(failure); };
    // runLoad calls show with the fetched report or fail with the exception. slot_ is what redraw
    // queries with busy().
    auto loading = runLoad(slot_, this, client_->getDeploymentGitReport(), show, fail);
    co_await std::move(loading);
}

void GitReportScreen::showError(std::exception_ptr error)
{
    using namespace git_report_screen;
    // The error page is selected only after redraw. Without a report, redraw returns early or
    // selects the loading page, so setting the error page last makes it the one that stays.
    report_.reset();
    redraw();
    replaceIn(errorHolder_,
        StateMessage::error(
            error, [this] { check(); }, QStringLiteral("the Git report")));
    body_->setCurrentWidget(errorHolder_);
}

bool GitReportScreen::matches(const GitReportRow& row) const
{
    // Case-insensitive substring match on name, server, repository and branch. A blank or
    // whitespace-only search matches every row.
    const QString text = search_->text().trimmed().toLower();
    if (text.isEmpty())
        return true;
    return row.sourceName.toLower().contains(text) || row.serverName.toLower().contains(text)
        || row.repository.toLower().contains(text) || row.ref.toLower().contains(text);
}

QList<GitReportRow> GitReportScreen::filteredRows() const
{
    QList<GitReportRow> out;
    if (!report_)
        return out;
    // Rows must pass all three filters: the up-to-date exclusion, the exact environment match and
    // the search.
    for (const GitReportRow& row : report_->deployments) {
        if (onlyBehind_ && row.status == QLatin1String("up_to_date"))
            continue;
        if (environment_ && row.environment != *environment_)
            continue;
        if (matches(row))
            out << row;
    }
    return out;
}

QList<GitReportApp> GitReportScreen::filteredApps() const
{
    QList<GitReportApp> out;
    if (!report_)
        return out;
    // Only the search applies here, because the environment filter is hidden in this view. "Only
    // not up to date" works per application: an application stays unless allUpToDate() is true,
    // and then it keeps its up-to-date rows too.
    QList<GitReportRow> rows;
    for (const GitReportRow& row : report_->deployments)
        if (matches(row))
            rows << row;
    for (const GitReportApp& app : groupGitReportByApp(rows))
        if (!onlyBehind_ || !app.allUpToDate())
            out << app;
    return out;
}

void GitReportScreen::redraw()
{
    using namespace git_report_screen;
    // The check button stays disabled while a load runs, so only one load is started from it at a
    // time.
    const bool running = slot_.busy();
    checkButton_->setEnabled(!running);
    environmentFilter_->setVisible(!byEnvironment_);
    checked_->setVisible(report_.has_value());
    if (!report_) {
        intro_->setStats({});
        exportButton_->setEnabled(false);
        if (running)
            body_->setCurrentIndex(0);
        return;
    }
    checked_->setText(QStringLiteral("Checked ") + formatWhen(report_->checkedAt));
    const QList<GitReportRow>& all = report_->deployments;
    // Returns the count as text, because SummaryStat takes a string. That is also why the error
    // count is compared with "0" below.
    auto count = [&all](const char* status) {
        return QString::number(std::count_if(
            all.begin(), all.end(), [status](const GitReportRow& r) { return r.status == QLatin1String(status); }));
    };
    QList<QWidget*> stats{new SummaryStat(QString::number(all.size()), QStringLiteral("linked to Git")),
        new SummaryStat(count("behind"), QStringLiteral("behind"), QColor::fromRgba(0xFFE0A93B)),
        new SummaryStat(count("pending"), QStringLiteral("update waiting"), QColor::fromRgba(0xFF8D98A5)),
        new SummaryStat(count("up_to_date"), QStringLiteral("up to date"), QColor::fromRgba(0xFF4CC26A))};
    if (count("error") != QLatin1String("0"))
        stats << new SummaryStat(count("error"), QStringLiteral("can't check"), failedRed);
    intro_->setStats(stats);

    qsizetype entries = 0;
    if (byEnvironment_) {
        QList<GitReportApp> apps = filteredApps();
        entries = apps.size();
        // Columns come from all deployments, not the filtered ones, so they stay the same while
        // the search and the chip change.
        matrix_->setData(std::move(apps), gitReportEnvironments(all));
    } else {
        QList<GitReportRow> rows = filteredRows();
        entries = rows.size();
        model_->apply(std::move(rows));
    }
    // Export is enabled only when the active view has at least one entry.
    exportButton_->setEnabled(entries > 0);
    // During a load the loading page stays visible, even though the stats and views have already
    // been refreshed.
    if (running) {
        body_->setCurrentIndex(0);
        return;
    }
    // Two empty states: nothing is linked to Git at all, or the filters hide every entry. The
    // second one suggests turning off the chip when it is on.
    if (all.isEmpty()) {
        replaceIn(emptyHolder_,
            new StateMessage(AppIcons::Ref("link_off"), QStringLiteral("No deployments are linked to Git"),
                QStringLiteral("Link a Compose file to a repository in the Git tab, then deploy it to see it here.")));
        body_->setCurrentWidget(emptyHolder_);
    } else if (entries == 0) {
        replaceIn(emptyHolder_,
            onlyBehind_ ? new StateMessage(AppIcons::Ref("check_circle"),
                QStringLiteral("Every deployment runs the latest code"),
                QStringLiteral("Turn off \"Only not up to date\" to see them all."))
                        : new StateMessage(AppIcons::Ref("check_circle"), QStringLiteral("No deployments match")));
        body_->setCurrentWidget(emptyHolder_);
    } else {
        body_->setCurrentWidget(byEnvironment_ ? static_cast<QWidget*>(matrix_) : list_);
    }
}

QCoro::Task<void> GitReportScreen::open(GitReportRow row)
{
    // Opens the deployment's status by id; manage_ is passed through from the screen's
    // constructor.
    auto task = openDeploymentStatus(this, client_, row.deploymentId, QStringList(), std::nullopt, manage_);
    co_await std::move(task);
}

QCoro::Task<void> GitReportScreen::exportCsv()
{
    if (!report_)
        co_return;
    // The window taken now shows the outcome even when the tab was left meanwhile.
    QPointer<QWidget> window = this->window();
    // The export uses the same filtered rows or applications as the screen, and the report's check
    // time names the file.
    const QString name = gitReportFileName(byEnvironment_, report_->checkedAt);
    const QString text = byEnvironment_ ? gitMatrixCsv(filteredApps(), gitReportEnvironments(report_->deployments))
                                        : gitReportCsv(filteredRows());
    try {
        auto task = downloadQueryCsv(text, name);
        // While the save is awaited the screen may be closed. The QPointer becomes null then, and
        // no snack bar is shown.
        const QString path = co_await std::move(task);
        if (window)
            SnackBar::show(window, QStringLiteral("CSV saved to ") + path);
    } catch (const std::exception& e) {
        // Any std::exception from the save is reported to the user as a snack bar message instead
        // of leaving the coroutine.
        if (window)
            SnackBar::show(window, QStringLiteral("Could not export CSV: ") + errorMessage(e));
    }
}
