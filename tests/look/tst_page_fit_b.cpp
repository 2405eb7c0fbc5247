// Renders the status bar, snack bars and the database connection card at 560×700, 700×700 and 1024×700
// and fails where something is cut or covered: a status bar figure cut or pushed out of the bar, a
// shortened figure without its whole text in the tooltip, a snack bar over the status bar's figures or
// over a service's Scale and Redeploy, a connection value cut at the card's edge or not copied whole.
// Renders detail pages and dialogs that hold long unbroken values (digests, ids, label keys, paths)
// from 560 to 1440 px wide and fails where one is wider than its room: a button out of reach, a value
// or a label cut, a dialog wider than its window or left off its centre when the window changes size.
// To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/test/tests/look/tests_look tst_page_fit_b
#include "../databases/database_fixtures.h"
#include "../servers/server_fixtures.h"
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/auth/session_gate.h"
#include "features/containers/container_detail_screen.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/deployment_history_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/git_cell_details_dialog.h"
#include "features/governance/environment_policies_view.h"
#include "features/images/image_detail_screen.h"
#include "features/shell/app_shell.h"
#include "features/shell/bottom_navigation_bar.h"
#include "features/shell/resource_figure.h"
#include "features/shell/runtime_status_bar.h"
#include "look_support.h"
#include "memory_secure_store.h"
#include "platform/plugin_registry.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include "api/run_detached.h"
#include "test_main.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_page_fit_b {

namespace {

// One gibibyte in bytes as a 64-bit value, so that products such as 512 * gb (549 755 813 888)
// stay exact instead of overflowing int.
constexpr qint64 gb = 1024LL * 1024 * 1024;

// A rectangle of `w` in `window`'s coordinates.
QRect inWindow(const QWidget* w, const QWidget* window)
{
    // Only the top-left corner is mapped and the size is the widget's own, so the rectangle
    // ignores clipping by parents and scroll areas; shownPart is the variant that applies that
    // clipping.
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// The part of `w` that its scroll areas show, in `window`'s coordinates.
QRect shownPart(const QWidget* w, const QWidget* window)
{
    // Starts from the whole rectangle and narrows it by each scroll area viewport met on the way
    // up.
    QRect r = inWindow(w, window);
    // The walk stops before `window` itself, so nested scroll areas clip in turn. A widget
    // scrolled wholly out of view gives an empty rectangle, and since an empty QRect intersects
    // nothing, callers that test for covering then treat it as not covered.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            r &= inWindow(area->viewport(), window);
    return r;
}

// Resource figures with byte totals as well as percentages: 9 * gb + gb / 2 is 9.5 GiB used of 16,
// and 204 of 512 GiB of disk. These are the totals behind the texts statusBarFits compares, such
// as "Disk 204 GB / 512 GB limit".
FakeJson bytesResources()
{
    return {{"cpuPercent", 38.2}, {"memPercent", 64.9}, {"diskPercent", 39.8}, {"usedMemoryBytes", 9 * gb + gb / 2},
        {"totalMemoryBytes", 16 * gb}, {"usedDiskBytes", 204 * gb}, {"totalDiskBytes", 512 * gb}};
}

// A minimal deployment record with the given service names. pendingDeployment and historyRow copy
// it and overwrite fields, so every key here is a default they inherit.
FakeJson deployment(const FakeJson& services)
{
    return {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", 3},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", FakeJson::object()},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", services}, {"openRequests", FakeJson::array()}};
}

// Long unbroken values: a digest of 71 characters, an id of 64, a label key.
const std::string digest = "sha256:" + std::string("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// 64 hex characters with no break point. It serves as container id, layer digest, label value and
// commit hash, so that each page under test meets the same unbreakable word.
const std::string longId = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
// A dotted label key with no spaces. The image case waits until this key shows before it measures,
// because it arrives only with the inspection answer.
const std::string longKey = "org.opencontainers.image.source.repository.url.long";

// A container summary whose id, image reference, image id and mount destination are long values
// without spaces. It is handed directly to ContainerDetailScreen rather than fetched from the
// fake.
ContainerInfo longContainer()
{
    ContainerInfo c;
    c.containerId = QString::fromStdString(longId);
    c.name = "search";
    c.state = "running";
    c.status = "Up 6 hours (healthy)";
    c.image = "registry.example.com/platform/observability/opensearch-with-plugins:2.11.1-20261201";
    c.imageId = QString::fromStdString(digest);
    // Set relative to the current time, so the page always shows an age of fourteen days whenever
    // the test runs.
    c.createdAt = Instant(QDateTime::currentDateTimeUtc().addDays(-14));
    c.ports = {{"0.0.0.0", 9200, 9200, "tcp"}};
    c.networks = {{"bridge", "172.17.0.3"}};
    c.mounts = {{"search-data", "/var/lib/docker/volumes/search-data/_data",
        "/usr/share/opensearch/data/nodes/0/indices/a-very-long-index-directory-name", true}};
    return c;
}

// The answer to the inspect request of the container page. Its env carries the 71-character digest
// after CHECKSUM=, and its labels pair longKey with a URL and a revision key with longId.
FakeJson containerInspection()
{
    return {{"containerId", longId}, {"env", {"OPENSEARCH_JAVA_OPTS=-Xms1g", "CHECKSUM=" + digest}},
        {"restartPolicyName", "unless-stopped"}, {"restartCount", 1}, {"healthStatus", "healthy"},
        {"command", {"opensearch"}}, {"entrypoint", {"./opensearch-docker-entrypoint.sh"}},
        {"workingDir", "/usr/share/opensearch"},
        {"labels", {{longKey, "https://example.org/search"}, {"org.opencontainers.image.revision", longId}}},
        {"image", "opensearchproject/opensearch:2.11.1"}, {"nanoCpus", 0}, {"memoryLimitBytes", 0},
        {"memoryReservationBytes", 0}, {"pidsLimit", 0}};
}

// The image inspect answer: two layer digests, an env entry whose value is longId twice (128
// characters unbroken), and labels keyed by longKey and by longKey with a ".mirror" suffix.
FakeJson imageInspection()
{
    return {{"architecture", "amd64"}, {"os", "linux"},
        {"layers", FakeJson::array({{{"digest", digest}}, {{"digest", "sha256:" + longId}}})},
        {"env",
            FakeJson::array({"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
                "NGINX_CHECKSUM=" + longId + longId})},
        {"labels", {{longKey, "https://github.com/nginxinc/docker-nginx.git"}, {longKey + ".mirror", longId}}}};
}

// dep-2 is awaiting approval in production with one open redeploy request. Its reason puts the
// digest inside a sentence, so the approval page must wrap a long word among short ones.
FakeJson pendingDeployment()
{
    FakeJson d = deployment(FakeJson::array({"web"}));
    d["id"] = "dep-2";
    d["phase"] = "awaiting_approval";
    d["deployEnvironment"] = "production";
    d["openRequests"] = FakeJson::array(
        {{{"id", "req-1"}, {"deploymentId", "dep-2"}, {"action", "redeploy"}, {"params", FakeJson::object()},
            {"status", "pending_approval"}, {"reason", "Rolls out " + digest + " after the incident review"},
            {"requestedByEmail", "release-manager@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}}});
    return d;
}

// One row of the deployment history list. latestGitCommit is the 64-character id and `pending`
// sets the pendingRequests count.
FakeJson historyRow(const char* id, const char* source, const char* phase, int pending)
{
    FakeJson d = deployment(FakeJson::array());
    d["id"] = id;
    d["sourceName"] = source;
    d["phase"] = phase;
    d["deployEnvironment"] = "production";
    d["serverName"] = "edge-01";
    d["createdByEmail"] = "ops@example.com";
    d["pendingRequests"] = pending;
    d["latestGitCommit"] = longId;
    return d;
}

// Two rows, the second with a long source name. The fake serves them, and
// pagesKeepLongValuesInTheirRoom calls this again to rebuild each row's summary, so the layout is
// checked against the same data the page received.
FakeJson historyRows()
{
    return FakeJson::array({historyRow("dep-10", "shop-web", "awaiting_approval", 1),
        historyRow("dep-11", "payments-reconciliation-worker", "running", 0)});
}

// A report for one app in two environments built from a shared base row: production is behind by
// two commits and staging is up to date at the newest. All times are relative to now, so the ages
// shown do not drift between runs.
GitReportApp gitApp()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each commit gets the same long author name and a time hoursAgo hours back; for hoursAgo = 22
    // that is 79 200 s before now.
    auto commit = [&](const QString& hash, const QString& message, int hoursAgo) {
        return GitCommit{
            hash, message, QStringLiteral("Alexandra Montgomery-Castellanos"), Instant(now.addSecs(-3600 * hoursAgo))};
    };
    const GitCommit newest = commit(QString::fromStdString(longId),
        QStringLiteral("Move the checkout flow's payment retries behind the new circuit breaker"), 2);
    // "ab12cd34" followed by longId from its ninth character on: 64 characters like the newest
    // hash, but with a different start.
    const GitCommit middle = commit(QStringLiteral("ab12cd34") + QString::fromStdString(longId).mid(8),
        QStringLiteral("Raise the connection pool for the reporting replica"), 9);
    // A 40-character hash, so the dialog shows hashes of two lengths.
    const GitCommit deployed = commit(QStringLiteral("0011223344556677889900112233445566778899"),
        QStringLiteral("Pin the base image to its digest"), 22);
    GitReportRow row;
    row.deploymentId = "dep-git-shop-production";
    row.sourceName = "shop";
    row.serverName = "edge-01";
    row.phase = "running";
    row.repository = "acme/platform-monitoring-and-alerting-stack-with-a-long-name";
    row.ref = "release/2026-12-checkout-flow-hotfixes";
    // Copies of the base row share its repository, ref, server and phase; each copy then sets its
    // own environment, status and commits.
    GitReportRow production = row;
    production.environment = "production";
    production.status = "behind";
    production.deployedCommit = deployed.hash;
    production.deployedAt = Instant(now.addSecs(-3600 * 22));
    production.latestCommit = newest.hash;
    production.deployedCommitInfo = deployed;
    production.latestCommitInfo = newest;
    production.commitsBehind = {newest, middle};
    GitReportRow staging = row;
    staging.deploymentId = "dep-git-shop-staging";
    staging.environment = "staging";
    staging.status = "up_to_date";
    staging.deployedCommit = newest.hash;
    staging.deployedAt = Instant(now.addSecs(-3600));
    staging.latestCommit = newest.hash;
    staging.deployedCommitInfo = newest;
    staging.latestCommitInfo = newest;
    GitReportApp app;
    app.name = "shop";
    // Keyed by environment name; dialogsKeepWithinTheWindow opens the cell dialog with
    // "production" and "staging".
    app.rowsByEnvironment = {{"staging", {staging}}, {"production", {production}}};
    return app;
}

// A production policy that requires approval, a change request and a maintenance window, with
// self-approval off. The single window lists seven days and runs from 22:00 across midnight to
// 02:00, so PolicyDialog has all of its sections to lay out.
EnvironmentPolicy productionPolicy()
{
    EnvironmentPolicy p;
    p.environment = "production";
    p.requireApproval = true;
    p.allowSelfApproval = false;
    p.requireChangeRequest = true;
    p.enforceMaintenanceWindow = true;
    MaintenanceWindow w;
    w.days = {1, 2, 3, 4, 5, 6, 0};
    w.start = "22:00";
    w.end = "02:00";
    p.maintenanceWindows = {w};
    return p;
}

// Shows the dialog and waits for showDialog's task. Callers run it detached, so the test goes on
// while the dialog stays open.
QCoro::Task<void> open(QDialog* dialog)
{
    auto shown = showDialog(dialog);
    co_await shown;
}

// What lies out of reach under `root` in `window`: content wider than the scroll area holding it, an
// enabled button partly outside the window or, sideways, outside a scroll area's viewport (nothing
// scrolls sideways), a value that does not show whole at its width, a label cut.
QStringList outOfReach(QWidget* root, QWidget* window)
{
    // The checks shared with the other look tests come first; the button and value checks below
    // add to the same list.
    QStringList faults = test::cutScrollAreas(root) + test::cutLabels(root);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // Hidden and disabled buttons are skipped, and so are those whose window is not `window`
        // (for example, a child dialog). Only buttons a user could press in `window` count.
        if (!b->isVisibleTo(window) || !b->isEnabled() || b->window() != window)
            continue;
        const QString name = b->text().isEmpty() ? b->toolTip() : b->text();
        const QRect r = inWindow(b, window);
        // Records whether any scroll area holds the button. Such a button may lie below the
        // window, because the area can scroll it into view.
        bool scrolled = false;
        // Every scroll area up to `window` is checked, not just the nearest. The button must lie
        // within each viewport horizontally, because nothing scrolls sideways.
        for (const QWidget* p = b->parentWidget(); p && p != window; p = p->parentWidget()) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(p);
            if (!area)
                continue;
            scrolled = true;
            const QRect shown = inWindow(area->viewport(), window);
            if (r.left() < shown.left() || r.right() > shown.right())
                faults << QStringLiteral("%1 at x %2 to %3, its view %4 to %5")
                              .arg(name)
                              .arg(r.left())
                              .arg(r.right())
                              .arg(shown.left())
                              .arg(shown.right());
        }
        const QRect room = window->rect();
        // Horizontal overflow of the window always counts; vertical overflow counts only when no
        // scroll area holds the button. For example, in a 560 px window a button spanning x 500 to
        // 600 fails even inside a scroll area.
        if (r.left() < room.left() || r.right() > room.right() || (!scrolled && !room.contains(r)))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside the window")
                          .arg(name)
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
    }
    // SelectableText values are checked by their document rather than by their text, because they
    // wrap.
    for (SelectableText* value : root->findChildren<SelectableText*>()) {
        if (!value->isVisibleTo(window))
            continue;
        // A value is cut when its document's ideal width or laid-out height exceeds what its
        // viewport shows. The +1 absorbs the difference between the document's fractional size and
        // whole pixels.
        if (value->document()->idealWidth() > value->viewport()->width() + 1
            || value->document()->size().height() > value->viewport()->height() + 1)
            faults << QStringLiteral("value %1 cut: %2x%3 shown in %4x%5")
                          .arg(value->text().left(40))
                          .arg(value->document()->idealWidth())
                          .arg(value->document()->size().height())
                          .arg(value->viewport()->width())
                          .arg(value->viewport()->height());
    }
    return faults;
}

// Where `dialog` lies off its window: wider than the window leaves beside 16 px on each side, or not
// over the window's middle.
QString offItsWindow(QDialog* dialog, QWidget* window)
{
    // The dialog is a top-level window, so its geometry() is in screen coordinates; the window's
    // rectangle is therefore taken globally too.
    const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect at = dialog->geometry();
    // Passes when the dialog lies inside the window shrunk by 16 px on every side and its centre
    // is within 2 px (Manhattan distance) of the window's. For example, a 560 px window leaves 528
    // px, so a dialog 540 px wide fails.
    if (room.adjusted(16, 16, -16, -16).contains(at) && (at.center() - room.center()).manhattanLength() <= 2)
        return {};
    // The message is built only on failure and gives both rectangles in global coordinates.
    return QStringLiteral("%1 at %2,%3 %4x%5 over the window at %6,%7 %8x%9")
        .arg(dialog->windowTitle())
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(room.x())
        .arg(room.y())
        .arg(room.width())
        .arg(room.height());
}

} // namespace

// Builds one fake control plane and one client for all tests. Each test opens its own shell,
// window or gate and lets it go when it returns. cleanup() then flushes deferred deletions and
// drops the page pushes.
class TestPageFitB : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeControlPlane> fake;
    std::unique_ptr<ApiClient> client;

    // Settles the scene before grabbing it. A failing QVERIFY here returns only from this helper,
    // so the test is marked failed but its own code keeps running.
    static void save(QWidget* scene, const QString& name)
    {
        QVERIFY(test::settleLook(scene));
        QVERIFY(test::saveLook(scene->grab(), name));
    }

    // 700 px lies between the compact 560 and the wide 1024. snackBarKeepsServiceActionsUsable
    // expects the snack bar's close button at 560 only.
    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("700x700") << QSize(700, 700);
        QTest::newRow("1024x700") << QSize(1024, 700);
    }

    // Each call builds a new shell; the caller's unique_ptr deletes it when the test ends.
    std::unique_ptr<AppShell> openShell(QSize size) { return test::openLookShell(client.get(), size); }

    // The pushes of the pages opened on a shell: they end when the shell goes (see cleanup()).
    std::vector<QCoro::Task<QVariant>> pushes;

    // The task that push returns is kept rather than dropped, so it lives until cleanup() clears
    // the list after the shell is gone.
    void pushPage(AppShell* shell, QWidget* page) { pushes.push_back(shell->moduleNavigator()->push(page)); }

private slots:
    // Routes that carry data are registered on top of a catch-all that answers every other GET
    // under /api with an empty array, so pages whose lists are not scripted open empty instead of
    // failing.
    void initTestCase()
    {
        AppTheme::apply();
        fake = std::make_unique<FakeControlPlane>();
        client = std::make_unique<ApiClient>(fake->baseUrl());
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        fake->onJson("GET", "/api/settings", {{"localLoginRequired", true}});
        fake->onJson("POST", "/api/auth/local-session", {{"error", "login required"}}, 403);
        // s3 is offline; statusBarFits selects it to bring up "Last reported".
        fake->onJson("GET", "/api/servers",
            FakeJson::array({fixtures::server("s1", "edge-01", "online", 3, "edge-01.lan", bytesResources()),
                fixtures::server("s3", "db-04", "offline", 2 * 86400, "db-04.lan", bytesResources())}));
        fake->onJson("GET", "/api/databases/d1", dbfix::detail(dbfix::instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array());
        fake->onJson("GET", "/api/deployments/dep-1", deployment(FakeJson::array({"web", "worker", "db"})));
        // {s}, {c} and {i} are path placeholders, so one answer serves any server, container or
        // image.
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect", containerInspection());
        fake->onJson("GET", "/api/servers/{s}/images/{i}/inspect", imageInspection());
        fake->onJson("GET", "/api/deployments/dep-2", pendingDeployment());
        fake->onJson("GET", "/api/deployments", historyRows());
    }

    void init() { VORNICK_LOOK_ROWS_UNDER_FONT_SET(); }

    // Deferred deletions run first, and the events they cause are processed, before the push tasks
    // are dropped.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        pushes.clear();
    }

    // Every figure shows whole or in a shorter form whose whole text is in its tooltip, inside the bar,
    // and the Terminal button stays in the bar; also with an offline server's "Last reported".
    void statusBarFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("offline");
        for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700)}) {
            // Gives tags such as "560x700" and "560x700 offline", one pair for each size.
            const QByteArray tag = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(tag) << size << false;
            QTest::newRow(tag + " offline") << size << true;
        }
    }
    void statusBarFits()
    {
        QFETCH(QSize, size);
        QFETCH(bool, offline);
        std::unique_ptr<AppShell> shell = openShell(size);
        RuntimeStatusBar* bar = shell->statusBar();
        // Waits until the bar has picked a server on its own; only then does the offline case
        // switch it to s3.
        QTRY_VERIFY(bar->selected().has_value());
        if (offline)
            bar->select(QStringLiteral("s3"));
        QVERIFY(test::settleLook(shell.get()));
        // "Last reported" must show exactly in the offline case.
        QVERIFY(test::showsText(bar, QStringLiteral("Last reported")) == offline);

        const QRect barRect = bar->rect();
        const QList<ResourceFigure*> figures = bar->findChildren<ResourceFigure*>();
        // Three figures: CPU, RAM and Disk.
        QCOMPARE(figures.size(), 3);
        QStringList shown;
        // The right edge of the previous figure. Starting at 0, each figure must begin no further
        // left than this edge, in the order findChildren returns them.
        int right = 0;
        for (ResourceFigure* figure : figures) {
            const QRect r = inWindow(figure, bar);
            QVERIFY2(barRect.contains(r), qPrintable(figure->text()));
            QVERIFY2(r.left() >= right, qPrintable(figure->text() + QStringLiteral(" overlaps its neighbour")));
            right = r.right();
            // Cut as the label draws it.
            auto* text = figure->findChild<EllipsisLabel*>();
            // Recomputes what the label draws at its contents width; any difference from the full
            // text means the label shows an ellipsis.
            const QString drawn
                = text->fontMetrics().elidedText(text->text(), Qt::ElideRight, text->contentsRect().width());
            QVERIFY2(drawn == text->text(), qPrintable(figure->text() + QStringLiteral(" is cut to ") + drawn));
            // A figure showing a shorter form must carry the whole text in its tooltip. The text
            // is searched for HTML-escaped, which is how the tooltip holds characters such as < or
            // &.
            if (figure->shownText() != figure->text())
                QVERIFY2(figure->toolTip().contains(figure->text().toHtmlEscaped()), qPrintable(figure->toolTip()));
            shown << figure->shownText();
        }
        QCOMPARE(figures[2]->text(), QStringLiteral("Disk 204 GB / 512 GB limit"));
        // The wide bar shows the figures whole.
        if (size.width() >= 1024)
            QCOMPARE(shown, (QStringList{"CPU 38.2%", "RAM 9.5 GB / 16 GB", "Disk 204 GB / 512 GB limit"}));
        auto* terminal = bar->findChild<QPushButton*>(QStringLiteral("status-bar-terminal"));
        QVERIFY(barRect.contains(inWindow(terminal, bar)));
        for (QLabel* last : bar->findChildren<QLabel*>()) {
            if (last->isVisible() && last->text() == QStringLiteral("Last reported")) {
                // "Last reported" must sit to the right of the last figure and inside the bar.
                QVERIFY(inWindow(last, bar).left() > right);
                QVERIFY(barRect.contains(inWindow(last, bar)));
            }
        }
        const QStringList cut = test::cutLabels(bar);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        // The name gives, for example, fit-status-bar-offline-560.
        save(shell.get(), QStringLiteral("fit-status-bar%1-%2").arg(offline ? "-offline" : "").arg(size.width()));
    }

    // The notice of a sign-in the key store refused comes while the shell is still being built: once it
    // stands, the notice sits above the status bar (and the bottom bar), not over their figures.
    void signInNoticeKeepsClearOfTheStatusBar_data() { sizes(); }
    // The store is installed with failing writes before the gate exists, so saving the token at
    // sign-in fails and the notice is raised while the shell is still being built.
    void signInNoticeKeepsClearOfTheStatusBar()
    {
        QFETCH(QSize, size);
        auto store = MemorySecureStore::install();
        store->failWrites = true;
        SessionGate gate(fake->baseUrl());
        gate.resize(size);
        gate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        // Waits for the gate's first page, which is not the shell, before signing in with a token.
        QTRY_VERIFY(qobject_cast<QWidget*>(gate.currentPage()) && !qobject_cast<AppShell*>(gate.currentPage()));
        gate.onLoggedIn(QStringLiteral("token-1"));
        auto* shell = qobject_cast<AppShell*>(gate.currentPage());
        QVERIFY(shell);
        QTRY_VERIFY(shell->isReady());
        SnackBar* notice = nullptr;
        // Assigning inside QTRY_VERIFY captures the notice on the first try at which one exists.
        QTRY_VERIFY((notice = SnackBar::current(&gate)));
        QVERIFY(notice->text().startsWith(QStringLiteral("Your sign-in could not be saved")));
        QVERIFY(test::settleLook(&gate));
        const QRect status = inWindow(shell->statusBar(), &gate);
        // Retried, because the notice is placed before the shell's layout has settled and must
        // move above the status bar afterwards.
        QTRY_VERIFY2(notice->geometry().bottom() < status.top(),
            qPrintable(QStringLiteral("notice %1..%2, status bar from %3")
                           .arg(notice->geometry().top())
                           .arg(notice->geometry().bottom())
                           .arg(status.top())));
        // Drawn over the shell that came after it.
        QWidget* top = gate.childAt(notice->geometry().center());
        QVERIFY(top == notice || notice->isAncestorOf(top));
        if (QWidget* bottom = shell->bottomBar(); bottom && bottom->isVisible())
            QVERIFY(!notice->geometry().intersects(inWindow(bottom, &gate)));
        save(&gate, QStringLiteral("fit-sign-in-notice-%1").arg(size.width()));
        // The notice is dismissed and the store unregistered, so later tests do not sign in
        // against a store that refuses writes.
        notice->dismiss();
        PluginRegistry::instance().registerSecureStore(nullptr);
    }

    // A message after a service's Scale or Redeploy stands above the status bar (and the bottom bar)
    // and covers none of the services' buttons; on a compact window it can be closed at once.
    void snackBarKeepsServiceActionsUsable_data() { sizes(); }
    void snackBarKeepsServiceActionsUsable()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        // dep-1 has three services (web, worker, db); the tab at index 1 shows their actions.
        auto* page = new DeploymentStatusScreen(client.get(), "dep-1", {"web"}, std::nullopt, true);
        pushPage(shell.get(), page);
        QTRY_VERIFY(page->isVisible() && page->reloadCount() >= 1);
        page->findChild<QTabWidget*>(QStringLiteral("deploymentTabs"))->setCurrentIndex(1);
        QList<QPushButton*> actions;
        // The list is rebuilt on every try, because the buttons appear only after the page
        // reloads. Six means a Scale and a Redeploy for each of the three services.
        QTRY_VERIFY([&] {
            actions.clear();
            for (QPushButton* b : page->findChildren<QPushButton*>())
                if (b->isVisible() && (b->text() == QStringLiteral("Scale") || b->text() == QStringLiteral("Redeploy")))
                    actions << b;
            return actions.size() == 6;
        }());
        QVERIFY(test::settleLook(shell.get()));

        SnackBar* bar = SnackBar::show(page, QStringLiteral("Redeploy of web started."));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), QStringLiteral("fit-snack-bar-services-%1").arg(size.width()));
        const QRect placed = bar->geometry();
        // shownPart counts only the part of each button its scroll area shows, so a button
        // scrolled out of view cannot count as covered.
        for (QPushButton* b : std::as_const(actions))
            QVERIFY2(
                !placed.intersects(shownPart(b, shell.get())), qPrintable(b->text() + QStringLiteral(" is covered")));
        QVERIFY(!placed.intersects(inWindow(shell->statusBar(), shell.get())));

        auto* close = bar->findChild<QToolButton*>(QStringLiteral("dismissSnackBar"));
        // The close button shows exactly when the window is narrower than 600 px, which is the 560
        // case here.
        QCOMPARE(close->isVisibleTo(bar), size.width() < 600);
        if (close->isVisibleTo(bar)) {
            close->click();
            QVERIFY(!SnackBar::current(shell.get()));
        } else {
            bar->dismiss();
        }
    }

    // Buttons in a list that cannot scroll them out from under the bar (it does not scroll, or it is at
    // its end) are kept clear when the window's lower half has room above them; rows of them up to the
    // middle leave none: the bar then stays at its usual place above the status bar, and the list gets
    // room to scroll its last rows out from under it while it shows.
    void snackBarGoesAboveButtonsThatCannotScroll_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolledToEnd");
        QTest::newRow("560, one row") << QSize(560, 700) << 1 << false;
        QTest::newRow("1024, one row") << QSize(1024, 700) << 1 << false;
        QTest::newRow("560, list at its end") << QSize(560, 700) << 30 << true;
        QTest::newRow("1024, rows up to the middle") << QSize(1024, 700) << 8 << false;
    }
    void snackBarGoesAboveButtonsThatCannotScroll()
    {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(bool, scrolledToEnd);
        // A bare window stands in for a page: a scroll area of service rows over a 33 px frame in
        // the status bar's place.
        QWidget window;
        window.resize(size);
        auto* column = new QVBoxLayout(&window);
        // No margins and no spacing, so in a 700 px window the frame runs from y 667 to the bottom
        // edge.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* list = new QScrollArea(&window);
        list->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* lines = new QVBoxLayout(content);
        // The stretch comes before the rows, so they sit at the bottom of the list, next to the
        // frame, where a snack bar appears.
        lines->addStretch(1);
        QList<QPushButton*> buttons;
        for (int i = 0; i < rows; ++i) {
            auto* line = new QHBoxLayout;
            line->addWidget(new QLabel(QStringLiteral("service-%1").arg(i), content), 1);
            for (const char* text : {"Scale", "Redeploy"}) {
                buttons << new QPushButton(QString::fromLatin1(text), content);
                line->addWidget(buttons.constLast());
            }
            lines->addLayout(line);
        }
        list->setWidget(content);
        column->addWidget(list, 1);
        auto* status = new QFrame(&window);
        status->setFixedHeight(33);
        column->addWidget(status);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (scrolledToEnd)
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());

        QScrollBar* scroll = list->verticalScrollBar();
        // The scroll range before the bar shows. Once the bar is dismissed, the range must return
        // to this.
        const int end = scroll->maximum();
        SnackBar* bar = SnackBar::show(list, QStringLiteral("Redeploy of service-0 started."));
        QVERIFY(test::settleLook(&window));
        save(&window, QStringLiteral("fit-snack-bar-rows-%1-%2").arg(rows).arg(size.width()));
        const QRect placed = bar->geometry();
        const QRect statusRect = inWindow(status, &window);
        QVERIFY(placed.bottom() < statusRect.top());
        // A single row leaves room above it, so the bar must clear every button outright.
        if (rows == 1) {
            for (QPushButton* b : std::as_const(buttons))
                QVERIFY(!placed.intersects(shownPart(b, &window)));
            bar->dismiss();
            return;
        }
        // With many rows the bar keeps its usual place, 8 px above the frame. QRect::bottom() is
        // top + height - 1, which gives the extra 1. With a 700 px window the frame's top is 667
        // and the bar's bottom 658.
        QCOMPARE(placed.bottom(), statusRect.top() - 1 - 8);
        const bool covers = std::any_of(
            buttons.begin(), buttons.end(), [&](QPushButton* b) { return placed.intersects(shownPart(b, &window)); });
        // Nothing is covered where the bar sits, so the list needs no extra room.
        if (!covers) {
            bar->dismiss();
            return;
        }
        // The list gets room to scroll its last rows out from under the bar, and gives it back after.
        QTRY_VERIFY(scroll->maximum() > end);
        scroll->setValue(scroll->maximum());
        QVERIFY(test::settleLook(&window));
        for (QPushButton* b : std::as_const(buttons))
            QVERIFY2(!bar->geometry().intersects(shownPart(b, &window)), qPrintable(b->text() + " is covered"));
        bar->dismiss();
        QTRY_COMPARE(scroll->maximum(), end);
    }

    // The ODBC string, one long word, wraps inside the Connection card instead of running past its edge;
    // the whole value shows, and selecting and copying it gives it exactly.
    void connectionValuesWrapInTheCard_data() { sizes(); }
    void connectionValuesWrapInTheCard()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        auto* page = new DatabaseDetailScreen(client.get(), "d1", true);
        pushPage(shell.get(), page);
        KeyValueRow* odbc = nullptr;
        QTRY_VERIFY((odbc = page->findChild<KeyValueRow*>(QStringLiteral("row:ODBC"))) && odbc->isVisible());
        QVERIFY(test::settleLook(shell.get()));
        // A single long word: the only spaces sit inside the driver's braces.
        const QString whole = QStringLiteral(
            "Driver={PostgreSQL Unicode};Server=edge-01.lan;Port=5432;Database=app;Uid=app_admin;Pwd=<password>;");
        QCOMPARE(odbc->value(), whole);
        if (auto* scroll = page->findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(odbc, 0, 120);
        save(shell.get(), QStringLiteral("fit-connection-card-%1").arg(size.width()));

        QWidget* card = odbc->parentWidget();
        // Walks up to the SectionCard holding the row, so that every row of that card is checked,
        // not only ODBC.
        while (card && !qobject_cast<SectionCard*>(card))
            card = card->parentWidget();
        QVERIFY(card);
        for (KeyValueRow* row : card->findChildren<KeyValueRow*>()) {
            SelectableText* value = row->valueText();
            const QRect inCard = inWindow(value, card);
            QVERIFY2(card->rect().contains(inCard), qPrintable(row->label()));
            // Every line shows: nothing runs past the value's width or below its height.
            QVERIFY2(value->document()->idealWidth() <= value->viewport()->width() + 1, qPrintable(row->label()));
            QVERIFY2(value->document()->size().height() <= value->viewport()->height() + 1, qPrintable(row->label()));
        }
        SelectableText* value = odbc->valueText();
        // More than 1.5 line heights means the value takes at least two lines, so it has wrapped
        // rather than being measured on one line.
        QVERIFY(value->document()->size().height() > 1.5 * value->fontMetrics().height()); // it wraps

        value->selectAll();
        value->copy();
        // The copied text must equal the whole string, so wrapping may add no line breaks or drop
        // characters.
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);

        save(card, QStringLiteral("fit-connection-card-only-%1").arg(size.width()));
    }

    // Pages holding a 71-character digest, a 64-character id and long label keys, paths and reasons stay
    // within the window: every enabled button in reach (the container's Change, Resize and Recreate, the
    // image's Check for newer image and Scan now, Approve, Set connection limit), every value and key
    // whole, wrapped within its room; a deployment's name shows whole, its chips going under it.
    void pagesKeepLongValuesInTheirRoom_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        for (const char* page : {"container", "image", "approval", "sql", "history"})
            for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700), QSize(1440, 900)})
                QTest::addRow("%s %dx%d", page, size.width(), size.height()) << QString::fromLatin1(page) << size;
    }
    void pagesKeepLongValuesInTheirRoom()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        QWidget* screen = nullptr;
        QStringList reach;
        // Each case makes its page and names the buttons that must exist and be enabled. The last
        // name is the one waited for as the sign that the page has loaded.
        if (page == QLatin1String("container")) {
            screen = new ContainerDetailScreen(client.get(), "s1", "edge-01", longContainer(), true, 0);
            reach = {"Change", "Resize", "Recreate"};
        } else if (page == QLatin1String("image")) {
            ImageSummary image{.serverId = "s1",
                .serverName = "edge-01",
                .id = QString::fromStdString(digest),
                .repoTags = {"nginx:1.25"},
                .sizeBytes = 73400320,
                .createdUnix = 1714564800};
            screen = new ImageDetailScreen(client.get(), image);
            reach = {"Check for newer image", "Scan now"};
        } else if (page == QLatin1String("approval")) {
            screen = new DeploymentStatusScreen(client.get(), "dep-2", {"web"}, std::nullopt, true);
            reach = {"Cancel request", "Reject", "Approve"};
        } else if (page == QLatin1String("sql")) {
            auto* admin = new PostgresAdminScreen(
                client.get(), DatabaseInstance::fromJson(dbfix::instance("d1", "orders")), true);
            // Opens the fourth tab, the one that holds "Set connection limit" among the buttons
            // listed below.
            admin->tabs()->setCurrentIndex(3);
            screen = admin;
            reach = {"Run SQL", "Create user", "Assign permissions", "Set connection limit"};
        } else {
            // The history page has no buttons to reach; its rows are checked after the second
            // picture.
            screen = new DeploymentHistoryScreen(client.get(), true);
        }
        pushPage(shell.get(), screen);
        if (auto* history = qobject_cast<DeploymentHistoryScreen*>(screen)) {
            QTRY_VERIFY(history->list()->isVisible() && history->list()->model()->rowCount() == 2);
        } else {
            QTRY_VERIFY(test::button(screen, reach.constLast()));
            // The image page also waits for the inspection answer, which carries longKey, so its
            // labels are present when measured.
            if (page == QLatin1String("image"))
                QTRY_VERIFY(test::showsText(screen, QString::fromStdString(longKey)));
        }
        QVERIFY(test::settle(client.get()));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), QStringLiteral("fit-%1-%2").arg(page).arg(size.width()));

        for (const QString& text : std::as_const(reach)) {
            QAbstractButton* b = test::button(screen, text);
            QVERIFY2(b && b->isEnabled(), qPrintable(text));
        }
        const QStringList faults = outOfReach(screen, shell.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" | "))));
        // Every visible scroll area goes to its end for a second picture; outOfReach has already
        // run before this.
        for (QScrollArea* area : screen->findChildren<QScrollArea*>())
            if (area->isVisible())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        save(shell.get(), QStringLiteral("fit-%1-%2-end").arg(page).arg(size.width()));

        if (auto* history = qobject_cast<DeploymentHistoryScreen*>(screen)) {
            QListView* list = history->list();
            for (int row = 0; row < 2; ++row) {
                // Rebuilds each row's summary from the same fixture the fake served, and asks the
                // page to lay it out in the row's rectangle. The layout's height must equal the
                // row's.
                const auto summary = DeploymentSummary::fromJson(historyRows()[row]);
                const QRect shown = list->visualRect(list->model()->index(row, 0));
                const auto laid = history->rowLayout(summary, shown);
                QCOMPARE(shown.height(), laid.height);
                const TilePiece& title = laid.tiles.pieces().constFirst();
                QCOMPARE(title.text, summary.sourceName);
                // The title's advance plus one pixel. The title's rectangle must be at least this
                // wide, so the name shows unshortened.
                const int whole = QFontMetrics(title.font).horizontalAdvance(title.text) + 1;
                QVERIFY2(title.rect.width() >= whole,
                    qPrintable(
                        QStringLiteral("%1 gets %2 px of %3").arg(title.text).arg(title.rect.width()).arg(whole)));
                // Empty rectangles are allowed, because a piece that is not placed has none; every
                // placed piece must lie inside the row.
                for (const TilePiece& piece : laid.tiles.pieces())
                    QVERIFY2(shown.contains(piece.rect) || piece.rect.isEmpty(), qPrintable(piece.text));
            }
        }
    }

    // Dialogs keep within the window: no wider than it leaves beside 16 px on each side, centred over it,
    // every button whole and in reach, every line wrapped within the dialog.
    void dialogsKeepWithinTheWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        for (const char* dialog : {"policy", "git cell"})
            for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700), QSize(1440, 900)})
                QTest::addRow("%s %dx%d", dialog, size.width(), size.height()) << QString::fromLatin1(dialog) << size;
    }
    void dialogsKeepWithinTheWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = openShell(size);
        // A QPointer that becomes null if the dialog is deleted elsewhere, so the delete at the
        // end is then a delete of null.
        QPointer<QDialog> shown;
        if (dialog == QLatin1String("policy")) {
            shown = new PolicyDialog(client.get(), productionPolicy(), shell.get());
            // The policy dialog goes through showDialog in a detached coroutine; the cell dialog
            // is opened directly with QDialog::open.
            runDetached(open(shown));
        } else {
            shown = new CellDetailsDialog(gitApp(), "production", QStringLiteral("staging"), {}, shell.get());
            shown->open();
        }
        QTRY_VERIFY(shown->isVisible());
        QVERIFY(test::settleLook(shown));
        // replace() changes `dialog` in place ("git cell" becomes "git-cell"); the startsWith('p')
        // test below still works on the changed text.
        save(shown, QStringLiteral("fit-%1-dialog-%2").arg(dialog.replace(' ', '-')).arg(size.width()));
        const QString off = offItsWindow(shown, shell.get());
        QVERIFY2(off.isEmpty(), qPrintable(off));
        // The dialog is passed as its own window, so its buttons are measured against its own
        // rectangle.
        const QStringList faults = outOfReach(shown, shown) + test::outsideOrSquashed(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" | "))));
        // The main button keeps its preferred width rather than stretching across the dialog.
        QCOMPARE(test::button(shown, dialog.startsWith('p') ? "Save" : "Close")->width(),
            test::button(shown, dialog.startsWith('p') ? "Save" : "Close")->sizeHint().width());
        delete shown.data();
    }

    // A dialog open while its window changes size stays centred over it and within it, and takes its own
    // width again when the window has room for it.
    void dialogFollowsItsWindow()
    {
        std::unique_ptr<AppShell> shell = openShell({560, 700});
        QPointer<QDialog> dialog = new PolicyDialog(client.get(), productionPolicy(), shell.get());
        runDetached(open(dialog));
        QTRY_VERIFY(dialog->isVisible());
        QTRY_VERIFY2(offItsWindow(dialog, shell.get()).isEmpty(), qPrintable(offItsWindow(dialog, shell.get())));
        // The sizes go up, down and up again. Each check is retried, because the dialog moves only
        // after the window's resize has been handled.
        for (const QSize size : {QSize(1024, 700), QSize(560, 700), QSize(1440, 900)}) {
            shell->resize(size);
            QTRY_VERIFY2(offItsWindow(dialog, shell.get()).isEmpty(), qPrintable(offItsWindow(dialog, shell.get())));
            QVERIFY(test::settleLook(dialog));
            // At each size, nothing inside the dialog may be cut or out of reach.
            const QStringList faults = outOfReach(dialog, dialog);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" | "))));
        }
        save(shell.get(), QStringLiteral("fit-policy-dialog-after-resize"));
        delete dialog.data();
    }
};

} // namespace tst_page_fit_b

VORNICK_TEST_MAIN(tst_page_fit_b, TestPageFitB)
#include "tst_page_fit_b.moc"
