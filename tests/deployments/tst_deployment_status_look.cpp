// Renders the deployment status page (mid-rollout, each tab), its dialogs, the maintenance-window
// dialog, a build's log page and the backups page to PNG, at 1024x700 and 1440x900. Against the demo:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080
//     build/dev/tests/tests_deployments tst_deployment_status_look (one command line)
// Without VORNICK_LOOK_CONTROL_PLANE a scripted fake stands in.
#include "api/builds_api.h"
#include "api/deployments_api.h"
#include "fake_control_plane.h"
#include "features/deployments/build_logs_screen.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/deployment_status_tabs.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/deployment_widgets.h"
#include "widgets/page_navigator.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWebSocket>
#include <QtTest>

namespace tst_deployment_status_look {

namespace {

FakeJson deploymentJson(const char* id, const char* env)
{
    return {{"id", id}, {"serverId", "srv-edge-01"}, {"phase", "running"}, {"currentRevision", 4},
        {"deployEnvironment", env}, {"updateStrategy", "rolling"}, {"healthStatus", "healthy"},
        {"healthMessage", "All services passed"}, {"scales", {{"api", 2}}}, {"tags", {"demo", "change-freeze"}},
        {"changeRequest", "CHG-1042"}, {"rollbackPlan", "Roll back to the previous revision."}, {"gitRef", "main"},
        {"composeFileId", "cf-1"}, {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"},
        {"sourceName", "billing"}, {"serviceNames", {"api", "scheduler"}}, {"openRequests", FakeJson::array()},
        {"rollbackTarget",
            {{"revision", 3}, {"action", "redeploy"}, {"status", "healthy"}, {"gitCommit", "5c0ffee1d2aa"},
                {"createdAt", "2026-12-01T10:00:00Z"}}}};
}

FakeJson streamEvent(qint64 id, const char* phase, const char* service, const char* message)
{
    return {{"id", id}, {"deploymentId", "dep-5"}, {"phase", phase}, {"service", service}, {"message", message},
        {"createdAt", "2026-12-14T23:50:00Z"}};
}

FakeJson buildJson(const char* id, const char* service, const char* status)
{
    return {{"id", id}, {"deploymentId", "dep-5"}, {"service", service}, {"revision", 4}, {"status", status},
        {"statusMessage", ""}, {"imageTag", std::string("registry.local/dep-5/") + service + ":5c0ffee"},
        {"gitCommit", "5c0ffee1d2"}, {"log", ""}, {"reused", false}, {"createdAt", "2026-12-14T23:40:00Z"}};
}

} // namespace

// The `scripted` flag is set once in initTestCase. It is true when the fake is in use, and it
// decides whether a test builds its data locally or fetches it from the live control plane.
class TestDeploymentStatusLook : public test::LookTest {
    Q_OBJECT

    bool scripted = false;

    // Returns the first visible descendant of type T, in findChildren order, or null when none is
    // visible. The search is recursive, so dialogs parented to the page are found. Hidden
    // leftovers of earlier dialogs are skipped.
    template <typename T> T* shown(QWidget* owner)
    {
        for (T* d : owner->findChildren<T*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    void script()
    {
        // All dep-5 routes are registered here, and this runs only against the fake. Each route
        // answers every matching request for the whole run.
        fake->onJson("GET", "/api/deployments/dep-5", deploymentJson("dep-5", "development"));
        // On connect, four events go out at once. They leave revision 5 mid-rollout (pending,
        // pulling, creating), so events() fills quickly and the services tab is captured while the
        // rollout is still in progress.
        fake->onSocket("/api/deployments/{id}/stream", [](QWebSocket* s, const HttpRequest&) {
            for (const FakeJson& e : {streamEvent(1, "running", "", "Revision 4 is healthy"),
                     streamEvent(2, "pending", "", "Rollout of revision 5 started"),
                     streamEvent(3, "pulling", "api", "Pulling registry.local/billing/api"),
                     streamEvent(4, "creating", "scheduler", "Creating container")})
                s->sendTextMessage(QString::fromStdString(e.dump()));
            // The rollout ends a moment later.
            QTimer::singleShot(1500, s, [s] {
                // The closing three events mark both services and the deployment running. This
                // ends the rollout, which statusPage waits for before opening the builds tab. The
                // timer's context is the socket, so the lambda is dropped if the socket goes
                // first.
                for (const FakeJson& e : {streamEvent(5, "running", "api", "Container started"),
                         streamEvent(6, "running", "scheduler", "Container started"),
                         streamEvent(7, "running", "", "Revision 5 is healthy")})
                    s->sendTextMessage(QString::fromStdString(e.dump()));
            });
        });
        // The builds list has one build still building and one that succeeded, so the builds tab
        // draws both states.
        fake->onJson("GET", "/api/deployments/dep-5/builds",
            FakeJson::array({buildJson("b1", "api", "building"), buildJson("b2", "scheduler", "succeeded")}));
        // Revision 4 carries full metadata, while revision 3 is a failure with a status message
        // and no git fields. This gives the revisions tab one full row and one sparse row.
        fake->onJson("GET", "/api/deployments/dep-5/revisions",
            FakeJson::array({{{"revision", 4}, {"action", "redeploy"}, {"status", "healthy"}, {"gitRef", "main"},
                                 {"gitCommit", "5c0ffee1d2"}, {"composeVersion", 4}, {"strategy", "rolling"},
                                 {"createdByEmail", "dana@vornick.local"}, {"createdAt", "2026-12-14T20:00:00Z"}},
                {{"revision", 3}, {"action", "redeploy"}, {"status", "failed"},
                    {"statusMessage", "api did not become healthy"}, {"createdAt", "2026-12-13T20:00:00Z"}}}));
        // The drift answer marks config as matching, git as behind by two commits, and runtime as
        // drifted with scheduler not running. It is served only after "Check for drift" is clicked
        // on the drift tab.
        fake->onJson("GET", "/api/deployments/dep-5/drift",
            {{"checkedAt", "2026-12-14T23:55:00Z"}, {"drifted", true},
                {"config", {{"drifted", false}, {"deployedRevision", 4}, {"deployedContent", "services: {}"}}},
                {"git",
                    {{"drifted", true}, {"ref", "main"}, {"deployedCommit", "1111111aaaa"},
                        {"latestCommit", "2222222bbbb"},
                        {"deployedCommitInfo",
                            {{"hash", "1111111aaaa"}, {"message", "Release 4"}, {"author", "Sam"},
                                {"date", "2026-12-10T10:00:00Z"}}},
                        {"commitsBehind",
                            FakeJson::array({{{"hash", "2222222bbbb"}, {"message", "Tune the worker pool"},
                                                 {"author", "Dana"}, {"date", "2026-12-14T10:00:00Z"}},
                                {{"hash", "3333333cccc"}, {"message", "Retry the invoice export"}, {"author", "Ann"},
                                    {"date", "2026-12-13T10:00:00Z"}}})}}},
                {"runtime",
                    {{"drifted", true}, {"notRunning", {"scheduler"}}, {"inventoryAt", "2026-12-14T23:54:00Z"}}}});
        // Every redeploy POST is refused with 409. The reply carries the maintenance-window fields
        // and canOverride, so against the fake no rollout is ever started by the page's buttons.
        fake->onJson("POST", "/api/deployments/dep-5/redeploy",
            {{"error", "A change freeze holds billing outside its maintenance window"},
                {"outsideMaintenanceWindow", true}, {"nextWindow", "2026-12-21T22:00:00Z"}, {"canOverride", true}},
            409);
        // Only b1 can be fetched by id. The succeeded build is built locally in buildLogAndBackups
        // instead.
        fake->onJson("GET", "/api/builds/b1", buildJson("b1", "api", "building"));
        fake->onSocket("/api/builds/{id}/stream", [](QWebSocket* s, const HttpRequest& request) {
            // The build is chosen by the request path: a path containing "/b2/" gets the succeeded
            // scheduler build, and any other path gets the building api build.
            const bool done = request.path().contains("/b2/");
            FakeJson b = done ? buildJson("b2", "scheduler", "succeeded") : buildJson("b1", "api", "building");
            std::string log;
            // Sixty deterministic lines make a log taller than the page. For example, i=2 gives
            // "#9 2 compiling module 14".
            for (int i = 1; i <= 60; ++i)
                log += "#9 " + std::to_string(i) + " compiling module " + std::to_string(i * 7 % 977) + "\n";
            b["log"] = log;
            // The whole log goes out in one "build" message with logSeq 60. This lets the log
            // screens' non-empty-log wait pass on the first message.
            s->sendTextMessage(
                QString::fromStdString(FakeJson{{"type", "build"}, {"build", b}, {"logSeq", 60}}.dump()));
        });
        // The backups list covers three cases: running with no size, completed with a size, and
        // failed with a message.
        fake->onJson("GET", "/api/deployments/dep-5/backups",
            FakeJson::array({{{"id", "bk-9"}, {"deploymentId", "dep-5"}, {"status", "running"},
                                 {"createdAt", "2026-12-14T23:58:00Z"}},
                {{"id", "bk-3"}, {"deploymentId", "dep-5"}, {"status", "completed"}, {"sizeBytes", 741343232},
                    {"createdAt", "2026-12-14T22:00:00Z"}},
                {{"id", "bk-2"}, {"deploymentId", "dep-5"}, {"status", "failed"}, {"message", "volume is busy"},
                    {"createdAt", "2026-12-13T22:00:00Z"}}}));
    }

    // dep-6: a staging deployment whose header holds three rows of chips (the tags its team typed) and a
    // request waiting for approval.
    void scriptRequest()
    {
        // dep-6 starts from the same detail as dep-5 but in staging. Two fields are then replaced.
        FakeJson detail = deploymentJson("dep-6", "staging");
        // Nine long tags force the header's chips to wrap into several rows. This is more
        // pronounced at the 560-pixel width.
        detail["tags"] = {"checkout", "payments-eu-west", "nightly-catalogue-import", "settlement-reports",
            "team-platform-reliability", "on-call-rotation-b", "pci-scope", "customer-facing", "release-train-42"};
        // The single pending scale request is what puts "Cancel request", "Reject" and "Approve"
        // in the header.
        detail["openRequests"] = FakeJson::array({{{"id", "r1"}, {"deploymentId", "dep-6"}, {"action", "scale"},
            {"params", {{"service", "api"}, {"replicas", 3}}}, {"status", "pending_approval"},
            {"requestedByEmail", "ann@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}}});
        fake->onJson("GET", "/api/deployments/dep-6", detail);
    }

private slots:
    void initTestCase()
    {
        // The theme must be applied before any screen is built, so every capture uses the app's
        // styling.
        AppTheme::apply();
        // Returns true when no live control plane is configured and the fake is used. Only then
        // are routes scripted, once for all test functions.
        scripted = test::openLookControlPlane(fake, client);
        if (scripted) {
            script();
            scriptRequest();
        }
    }

    // However many rows of chips the header holds, the request's decisions are in sight as the page opens,
    // not under the tabs behind an inner scroll.
    void requestDecisionsInSight_data()
    {
        // The 560-pixel row is narrower than the sizes the other captures use, so the chips wrap
        // most there.
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("1024x700") << QSize(1024, 700);
    }
    void requestDecisionsInSight()
    {
        QFETCH(QSize, size);
        // Live data has no dep-6, so the test only runs against the fake.
        if (!scripted)
            QSKIP("the scripted deployment only");
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        auto* page = new DeploymentStatusScreen(client.get(), "dep-6", {}, std::nullopt, true);
        auto pushed = navigator.push(page);
        // The decision buttons only appear once the detail has loaded. So the test waits for both
        // the detail and "Approve", not just the detail.
        QTRY_VERIFY(page->detail().has_value() && test::button(page, "Approve"));
        QVERIFY(test::settle(client.get()));
        save(&navigator, QStringLiteral("status-request-%1x%2").arg(size.width()).arg(size.height()));
        // Found as they stand now: a redraw of the header makes them anew.
        QList<QWidget*> decisions;
        for (const char* text : {"Cancel request", "Reject", "Approve"})
            decisions << test::button(page, text);
        QVERIFY(!decisions.contains(nullptr));
        // Returns a description of each widget that is not in view. These are joined so a failure
        // names every button that fell out of sight.
        const QStringList hidden = test::outOfSight(decisions);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(" | "))));
    }

    void statusPage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }
    void statusPage()
    {
        QFETCH(QSize, size);
        // The suffix gives each capture a size tag, for example "-1024x700", so both data rows
        // save side by side.
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        auto* page = new DeploymentStatusScreen(client.get(), "dep-5", {}, std::nullopt, true);
        auto pushed = navigator.push(page);
        // The detail must be loaded first. Otherwise the live redeploy below could race the page's
        // first fetch.
        QTRY_VERIFY(page->detail().has_value());
        if (!scripted) {
            // The demo rolls out on Override; the page then shows the rollout live.
            test::await(client->redeployDeployment("dep-5", GateOptions{true, false}));
        }
        // Events may take a few seconds to arrive from the live rollout, hence the 5-second
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!page->events().empty(), 5000);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "status-rollout" + suffix);
        // The Timeline's rows take the list's width: no sideways scroll bar.
        const QStringList stray = test::straySideScrollBars(page);
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(", ")));
        // Tabs 1 to 4 are services, builds, revisions and drift, matching the capture names.
        auto* tabs = page->findChild<QTabWidget*>("deploymentTabs");
        tabs->setCurrentIndex(1);
        save(&navigator, "status-services" + suffix);
        // The rollout must finish before the builds tab is captured. Against the fake, the timer
        // ends it about 1.5 s after connect; live rollouts get up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(!page->rolloutInProgress(), 15000);
        tabs->setCurrentIndex(2);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "status-builds" + suffix);
        tabs->setCurrentIndex(3);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "status-revisions" + suffix);
        // The scrolled tabs never scroll sideways: their column has to fit the page's width.
        QVERIFY2(test::cutScrollAreas(page).isEmpty(), qPrintable(test::cutScrollAreas(page).join(", ")));
        tabs->setCurrentIndex(4);
        // The drift tab shows nothing to check against until the button is clicked. The capture
        // follows the answer to that request.
        test::button(page->driftTab(), "Check for drift")->click();
        QVERIFY(test::settle(client.get()));
        save(&navigator, "status-drift" + suffix);
        QVERIFY2(test::cutScrollAreas(page).isEmpty(), qPrintable(test::cutScrollAreas(page).join(", ")));

        // The page's dialogs.
        QPushButton* redeploy = nullptr;
        // The button's label can include the update strategy, so either form is accepted. Both are
        // retried until one appears.
        QTRY_VERIFY((redeploy = qobject_cast<QPushButton*>(test::button(page, "Redeploy (rolling)")))
            || (redeploy = qobject_cast<QPushButton*>(test::button(page, "Redeploy"))));
        QTRY_VERIFY(redeploy->isEnabled());
        redeploy->click();
        QDialog* gate = nullptr;
        // The dialog is parented to the page, so shown() finds it once it becomes visible.
        QTRY_VERIFY((gate = shown<QDialog>(page)));
        save(gate, "gate-dialog" + suffix);
        QAbstractButton* cancel = nullptr;
        QTRY_VERIFY((cancel = test::button(gate, "Cancel")));
        cancel->click();
        // The page must also be no longer busy. Otherwise "Roll back" below could still be
        // disabled from the cancelled redeploy.
        QTRY_VERIFY(!shown<QDialog>(page) && !page->isBusy());

        QAbstractButton* rollBack = nullptr;
        // The rollback target in the detail is what makes "Roll back" available. The test waits
        // until it is enabled before clicking.
        QTRY_VERIFY((rollBack = test::button(page, "Roll back")) && rollBack->isEnabled());
        rollBack->click();
        QDialog* menu = nullptr;
        QTRY_VERIFY((menu = shown<QDialog>(page)));
        save(menu, "rollback-menu" + suffix);
        // Rejecting closes the rollback menu without choosing a revision, so no request is sent.
        menu->reject();
        QTRY_VERIFY(!shown<QDialog>(page));

        // The settings button is an icon-only tool button, so it is found by its tooltip. Every
        // match gets clicked.
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->toolTip() == "Environment, change request, rollout settings")
                b->click();
        QDialog* settings = nullptr;
        QTRY_VERIFY((settings = shown<QDialog>(page)));
        save(settings, "settings-dialog" + suffix);
        settings->reject();
        QTRY_VERIFY(!shown<QDialog>(page));
        // The pushed pages are popped while the navigator is still alive, before it leaves scope.
        navigator.popToRoot();
    }

    // This reuses the two window sizes of statusPage.
    void buildLogAndBackups_data() { statusPage_data(); }
    void buildLogAndBackups()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        ImageBuild build;
        // Against the fake, the build is built locally. Live runs fetch "build-long" instead.
        if (scripted) {
            build = ImageBuild::fromJson(buildJson("b1", "api", "building"));
        } else {
            build = test::await(client->getBuild("build-long"));
        }
        auto* logs = new BuildLogsScreen(client.get(), build, true);
        auto pushed = navigator.push(logs);
        // The log arrives over the stream, not with the build. The wait ends when the first stream
        // message has filled it.
        QTRY_VERIFY_WITH_TIMEOUT(!logs->stream().log().isEmpty(), 5000);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "build-log" + suffix);
        navigator.popToRoot();

        // A finished build offers "Push to registry"; its buttons sit on the status chip's line.
        ImageBuild finished;
        if (scripted) {
            finished = ImageBuild::fromJson(buildJson("b2", "scheduler", "succeeded"));
        } else {
            // Live runs take the last succeeded, non-reused build in list order from dep-1. Reused
            // builds are skipped because only built images qualify here.
            for (const ImageBuild& b : test::await(client->listDeploymentBuilds("dep-1")))
                if (b.status == "succeeded" && !b.reused)
                    finished = b;
        }
        auto* done = new BuildLogsScreen(client.get(), finished, true);
        auto pushedDone = navigator.push(done);
        QTRY_VERIFY_WITH_TIMEOUT(!done->stream().log().isEmpty(), 5000);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "build-log-succeeded" + suffix);
        StatusChip* chip = shown<StatusChip>(done);
        QVERIFY(chip);
        // The chip's vertical middle is taken in the screen's coordinates, so it can be compared
        // with buttons in other layouts.
        const int chipMiddle = chip->mapTo(done, chip->rect().center()).y();
        for (const char* text : {"Copy log", "Follow output", "Push to registry"}) {
            QAbstractButton* b = test::button(done, text);
            QVERIFY2(b && b->isVisible(), text);
            // Each button's middle must be within 1 pixel of the chip's middle. For example, a
            // chip middle of 40 accepts 39 to 41.
            QVERIFY2(qAbs(b->mapTo(done, b->rect().center()).y() - chipMiddle) <= 1, text);
        }
        navigator.popToRoot();

        // The fake scripts backups for dep-5, while live runs use dep-1.
        const QString backupsOf = scripted ? QStringLiteral("dep-5") : QStringLiteral("dep-1");
        auto* status = new DeploymentStatusScreen(client.get(), backupsOf, {}, std::nullopt, true);
        auto opened = navigator.push(status);
        // The backups button is found by its tooltip. Clicking it pushes the backups page.
        for (QToolButton* b : status->findChildren<QToolButton*>())
            if (b->toolTip() == "Backups")
                b->click();
        // A depth of 2 means the backups page now sits above the status page.
        QTRY_COMPARE(navigator.depth(), 2);
        QVERIFY(test::settle(client.get()));
        save(&navigator, "backups" + suffix);
        navigator.popToRoot();
    }
};

} // namespace tst_deployment_status_look

VORNICK_TEST_MAIN(tst_deployment_status_look, TestDeploymentStatusLook)
#include "tst_deployment_status_look.moc"
