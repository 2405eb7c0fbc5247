/*
 * Drives the container detail page against a fake control plane: which tabs each role gets, what
 * the Overview shows from the listed record and the inspection, how actions, confirmations and
 * failures are reported, and what value the page yields when it is popped. Each test opens a fresh
 * page through open(), which pushes the page onto the shared navigator and records its pop value
 * in result. init() restarts the fake and scripts default answers for the server list, inspection,
 * rollback history, events and container list; single tests override a route before opening the
 * page. Pure helpers such as uptime, recreatePrefill and the event icon mapping are called
 * directly, without a page.
 */
#include "api/api_client.h"
#include "api/servers_api.h"
#include "fake_control_plane.h"
#include "features/containers/container_detail_actions.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_events_screen.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_overview_tab.h"
#include "features/containers/container_terminal_screen.h"
#include "models/formatters.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"

#include "test_main.h"
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

namespace tst_container_detail {

namespace {

// Formats the UTC time `seconds` before now as an ISO timestamp with milliseconds, so heartbeats
// are measured from the moment the test runs; 181, for example, gives a heartbeat just over three
// minutes old.
std::string isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

// The single server s1, named edge, with the given status and a heartbeat heartbeatAgo seconds
// old; disconnectedServer varies both to decide whether the page treats the server as reachable.
FakeJson serverJson(const char* status, qint64 heartbeatAgo)
{
    return {{"id", "s1"}, {"name", "edge"}, {"hostname", "edge.lan"}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1.0"}, {"status", status}, {"lastHeartbeatAt", isoAgo(heartbeatAgo)},
        {"createdAt", "2024-01-01T00:00:00Z"}};
}

// Default inspection answer, chosen so each Overview row has a text the tests can check. A=b=c
// must show as key A and value b=c, FLAG has no value, the two health checks arrive oldest first
// with exit codes 0 and 1, the zero memory and pids limits are expected to read "unlimited" and
// "none", and nanoCpus is expected to read "1.50 cores".
FakeJson inspection()
{
    return {{"containerId", "c1"}, {"env", {"A=b=c", "FLAG"}}, {"restartPolicyName", "always"},
        {"restartPolicyMaxRetryCount", 0}, {"healthStatus", "healthy"}, {"restartCount", 2},
        {"healthLog",
            {{{"startUnix", 1741082400}, {"exitCode", 0}, {"output", "ok\n"}},
                {{"startUnix", 1741082430}, {"exitCode", 1}, {"output", ""}}}},
        {"command", {"nginx", "-g", "daemon off;"}}, {"labels", {{"tier", "web"}}}, {"image", "nginx:1.27"},
        {"nanoCpus", 1500000000}, {"memoryLimitBytes", 0}, {"memoryReservationBytes", 0}, {"pidsLimit", 0}};
}

// Container record c1 named web, which the page receives up front before any request is made;
// state is a parameter so a test can open a container in another state.
ContainerInfo record(const QString& state = "running")
{
    ContainerInfo c;
    c.containerId = "c1";
    c.name = "web";
    c.state = state;
    c.status = "Up 2 hours";
    c.image = "nginx:1.27";
    return c;
}

// One-entry answer for GET /api/containers describing c1 on s1; after a successful action the page
// refetches this list to redraw its status pill, as stopReportsAndRedrawsThePill shows.
FakeJson listed(const char* state, const char* status)
{
    return FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c1"}, {"name", "web"},
        {"state", state}, {"status", status}}});
}

// Finds an entry of the actions button's menu by its text; returns null when the page has no
// actions button, as for non-administrators, or when no entry matches.
QAction* menuAction(ContainerDetailScreen* page, const QString& text)
{
    if (!page->actionsButton())
        return nullptr;
    for (QAction* a : page->actionsButton()->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Returns the first visible ConfirmDialog among the page's descendants; hidden dialogs are
// skipped, so null means nothing is asking at the moment.
ConfirmDialog* confirmation(QWidget* page)
{
    for (ConfirmDialog* d : page->findChildren<ConfirmDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

using test::snack;

// Label of the status pill found by object name, or an empty string when the page has no such
// pill.
QString pill(ContainerDetailScreen* page)
{
    auto* p = page->findChild<StatusPill*>(QStringLiteral("statusPill"));
    return p ? p->label() : QString();
}

} // namespace

// Each test starts from the fake scripted in init and tears it down in cleanup; result holds the
// pop value of the page opened last, and opened numbers the pages so that a late completion
// belonging to an earlier test is ignored.
class TestContainerDetail : public test::ScreenTest {
    Q_OBJECT

    std::optional<QVariant> result;
    // Counts the pages opened across all tests; open() captures the count at push time, so only
    // the newest page may set result.
    int opened = 0;

    // Pushes a detail page for server s1 at 1100x900 with the given role, initial tab and record,
    // and returns the page; its pop value lands in result.
    ContainerDetailScreen* open(bool admin = true, int tab = 0, ContainerInfo c = record())
    {
        auto* page = push(new ContainerDetailScreen(client, "s1", "edge", std::move(c), admin, tab), {1100, 900});
        // Collects the value this page is popped with. A page destroyed with its navigator completes
        // its push from the event loop, possibly after the next test opened its own page.
        const int mine = ++opened;
        pushed->then([this, mine](QVariant v) {
            if (mine == opened)
                result = v;
        });
        return page;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    // Every test starts with the server online and heartbeating 5 seconds ago, a successful
    // inspection, an empty rollback history and event list, and c1 listed as running; a test
    // overrides single routes with later onJson calls before it opens the page.
    void init()
    {
        startFake();
        // Cleared so a pop value left from the previous test is not read as this test's result.
        result.reset();
        fake->onJson("GET", "/api/servers", FakeJson::array({serverJson("online", 5)}));
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect", inspection());
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history", FakeJson::array());
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/events", FakeJson::array());
        fake->onJson("GET", "/api/containers", listed("running", "Up 2 hours"));
    }
    void cleanup() { tearDown(); }

    // Administrators get five tabs and other users four. The initial index refers to the tabs that
    // role actually has, so 3 is Terminal for an administrator but Events for a user, and a user's
    // out-of-range 4 also lands on Events, the user's last tab.
    void tabsByRole_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("admin, overview") << true << 0 << 5 << "Overview";
        QTest::newRow("admin, tab 3") << true << 3 << 5 << "Terminal";
        QTest::newRow("admin, tab 4") << true << 4 << 5 << "Events";
        QTest::newRow("user, overview") << false << 0 << 4 << "Overview";
        QTest::newRow("user, tab 3") << false << 3 << 4 << "Events";
        QTest::newRow("user, tab 4") << false << 4 << 4 << "Events";
    }
    void tabsByRole()
    {
        QFETCH(bool, admin);
        QFETCH(int, initial);
        QFETCH(int, count);
        QFETCH(QString, shown);
        ContainerDetailScreen* page = open(admin, initial);
        QCOMPARE(page->tabBar()->count(), count);
        QCOMPARE(page->tabBar()->tabText(page->tabBar()->currentIndex()), shown);
        QWidget* content = page->currentContent();
        if (shown == "Terminal")
            QVERIFY(qobject_cast<ContainerTerminalScreen*>(content));
        else if (shown == "Events")
            QVERIFY(qobject_cast<ContainerEventsScreen*>(content));
        // Only administrators get an actions button.
        QCOMPARE(bool(page->actionsButton()), admin);
    }

    // Switching away from a tab destroys its content at once, as the QPointer turning null shows,
    // and coming back builds a new one that fetches again: one events request on the first visit
    // to tab 4, and a second after going to Overview and back.
    void aHiddenTabIsDeletedAndRebuiltWhenShownAgain()
    {
        ContainerDetailScreen* page = open(true, 2);
        QPointer<QWidget> logs = page->currentContent();
        QVERIFY(qobject_cast<ContainerLogsScreen*>(logs.data()));
        page->tabBar()->setCurrentIndex(4);
        QVERIFY(!logs); // gone at once, with its stream
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{s}/containers/{c}/events"), 1);
        page->tabBar()->setCurrentIndex(0);
        page->tabBar()->setCurrentIndex(4);
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{s}/containers/{c}/events"), 2);
    }

    // Adds a published and an unpublished port, plus a named volume and a bind mount, then checks
    // the texts built from the record and from the inspection. A host port of 0 reads "not
    // published", a mount whose fourth field is true shows "(rw)" and one with false shows "(ro)",
    // and the first health check's start time must appear as an exact timestamp.
    void overviewShowsRecordAndInspection()
    {
        ContainerInfo c = record();
        c.ports = {{"0.0.0.0", 80, 8080, "tcp"}, {"", 443, 0, "tcp"}};
        c.mounts = {{"data", "/var/lib/docker/volumes/data", "/data", true}, {"", "/etc/conf", "/conf", false}};
        ContainerDetailScreen* page = open(true, 0, c);
        // Restart policy is the row these tests wait for before they check anything that depends
        // on the inspection.
        QTRY_VERIFY(test::showsText(page, "Restart policy"));
        // Each text is checked on its own, and a failure prints every visible text on the page so
        // the message shows what was rendered instead.
        for (const QString& text : QStringList{"Up 2 hours", "edge", "nginx:1.27", "80/tcp", "0.0.0.0:8080", "443/tcp",
                 "not published", "No networks", "data", "/data (rw)", "/etc/conf", "/conf (ro)", "always",
                 "1.50 cores", "unlimited", "none", "Label: tier", "web", "nginx -g daemon off;", "A", "b=c", "FLAG",
                 "exit 0 — ok", "exit 1", formatExactTimestamp(QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC))})
            QVERIFY2(test::showsText(page, text), qPrintable(text + " in " + test::visibleTexts(page).join(" | ")));
        QCOMPARE(pill(page), QStringLiteral("Running"));
        // The newest health check comes first.
        const QStringList texts = test::visibleTexts(page);
        // exit 1 belongs to the later check, which the inspection lists second, so it must come
        // before exit 0.
        QVERIFY(texts.indexOf("exit 1") < texts.indexOf("exit 0 — ok"));
        // A max retry count of 0 leaves the row out entirely.
        QVERIFY(!test::showsText(page, "Max retries"));
    }

    // A 404 from the inspection puts a failure line carrying the server's error message on the
    // page, while the parts built from the record, such as Ports, still render.
    void inspectionFailureShowsItsLine()
    {
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect", {{"error", "no such container"}}, 404);
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::showsText(page, "Failed to load container details: ", true));
        QVERIFY(test::showsText(page, "no such container", true));
        QVERIFY(test::showsText(page, "Ports")); // the rest of the page works
    }

    // Uptime shows at most two units, starting from the largest non-zero one: 25 h 30 min gives 1d
    // 1h, 61 min gives 1h 1m, under an hour shows minutes only, and the extra 5 minutes of 3 days
    // 4 h 5 min are dropped.
    void uptime_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("25 h 30 min") << qint64(25 * 60 + 30) << "1d 1h";
        QTest::newRow("61 min") << qint64(61) << "1h 1m";
        QTest::newRow("59 min") << qint64(59) << "59m";
        QTest::newRow("3 days 4 h") << qint64((3 * 24 + 4) * 60 + 5) << "3d 4h";
    }
    void uptime()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        // A fixed now keeps the expected texts independent of the clock; a missing start time
        // gives a dash.
        const QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);
        QCOMPARE(ContainerOverviewTab::uptime(Instant(now.addSecs(-minutes * 60)), now), text);
        QCOMPARE(ContainerOverviewTab::uptime(std::nullopt, now), QStringLiteral("—"));
    }

    // The server counts as disconnected when it reports offline, or when it reports online but its
    // last heartbeat is 181 seconds old. A failing server list leaves the page treating the server
    // as reachable.
    void disconnectedServer_data()
    {
        QTest::addColumn<FakeJson>("servers");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("offline") << FakeJson::array({serverJson("offline", 5)}) << 200 << true;
        QTest::newRow("silent 181 s") << FakeJson::array({serverJson("online", 181)}) << 200 << true;
        QTest::newRow("online") << FakeJson::array({serverJson("online", 5)}) << 200 << false;
        QTest::newRow("list fails") << FakeJson{{"error", "boom"}} << 500 << false;
    }
    // When disconnected, the pill reads Unknown, the last known state is kept as "Was running",
    // and a banner named disconnectedBanner appears.
    void disconnectedServer()
    {
        QFETCH(FakeJson, servers);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        fake->onJson("GET", "/api/servers", servers, status);
        ContainerDetailScreen* page = open();
        // The server list is fetched once when the page opens.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 1);
        QTRY_VERIFY(test::showsText(page, "Restart policy"));
        if (unknown) {
            QTRY_COMPARE(pill(page), QStringLiteral("Unknown"));
            QVERIFY(test::showsText(page, "Was running"));
            QVERIFY(page->findChild<NoticeBanner*>("disconnectedBanner"));
        } else {
            QCOMPARE(pill(page), QStringLiteral("Running"));
            QVERIFY(!page->findChild<NoticeBanner*>("disconnectedBanner"));
        }
    }

    // Even with a rollback entry available, a non-administrator gets no actions button and none of
    // the buttons that change the container. The test waits for the rollback history request
    // first, so any button that depends on it would already be built.
    void nonAdministratorSeesNoActions()
    {
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
            FakeJson::array({{{"id", "r1"}, {"previousImage", "nginx:1.26"}, {"capturedAt", "2025-03-01T00:00:00Z"}}}));
        ContainerDetailScreen* page = open(false);
        QTRY_VERIFY(test::showsText(page, "Restart policy"));
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{s}/containers/{c}/rollback-history"), 1);
        QVERIFY(!page->actionsButton());
        for (const char* text : {"Change", "Resize", "Rollback", "Recreate"})
            QVERIFY2(!test::button(page, text), text);
    }

    // Stop is sent with no confirmation and no force field. Afterwards the page refetches the
    // container list, now answering exited, redraws the pill as Stopped, loads the inspection a
    // second time and marks itself changed.
    void stopReportsAndRedrawsThePill()
    {
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/action", {{"success", true}});
        fake->onJson("GET", "/api/containers", listed("exited", "Exited (0) 1 second ago"));
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::showsText(page, "Restart policy"));
        menuAction(page, "Stop")->trigger();
        QTRY_COMPARE(snack(page), QStringLiteral("stop succeeded"));
        const FakeJson body = fake->requestsTo("POST", "/api/servers/{s}/containers/{c}/action").first().json();
        QCOMPARE(body["action"].get<std::string>(), "stop");
        QVERIFY(!body.contains("force"));
        QTRY_COMPARE(pill(page), QStringLiteral("Stopped"));
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{s}/containers/{c}/inspect"), 2);
        QVERIFY(page->changed());
        QTRY_VERIFY(!page->busy());
        // Going back after a change yields true.
        navigator->pop(); // what back, Esc and Alt+Left do
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, QVariant(true));
    }

    // Popping a page that changed nothing completes with an invalid QVariant, so result is set but
    // holds no value.
    void backWithoutChangeYieldsNothing()
    {
        open();
        navigator->pop(); // what back, Esc and Alt+Left do
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->isValid());
    }

    // Remove asks first. Rejecting the dialog sends nothing; accepting sends action remove with
    // force true and pops the page with true.
    void removeAsksThenSendsForceAndCloses()
    {
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/action", {{"success", true}});
        ContainerDetailScreen* page = open();
        menuAction(page, "Remove")->trigger();
        QTRY_VERIFY(confirmation(page));
        confirmation(page)->reject();
        QTRY_VERIFY(!confirmation(page));
        QCOMPARE(fake->countOf("POST", "/api/servers/{s}/containers/{c}/action"), 0);

        menuAction(page, "Remove")->trigger();
        QTRY_VERIFY(confirmation(page));
        QVERIFY(test::showsText(confirmation(page), "Remove container?"));
        confirmation(page)->accept();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, QVariant(true));
        // requestFor takes the concrete path, which checks that s1 and c1 were filled into the
        // route.
        const FakeJson body = fake->requestFor("POST", "/api/servers/s1/containers/c1/action").json();
        QCOMPARE(body["action"].get<std::string>(), "remove");
        QCOMPARE(body["force"].get<bool>(), true);
    }

    // Force-kill is confirmed too, but unlike remove it sends kill without a force field.
    void killIsConfirmedWithoutForce()
    {
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/action", {{"success", true}});
        ContainerDetailScreen* page = open();
        menuAction(page, "Force-kill")->trigger();
        QTRY_VERIFY(confirmation(page));
        QVERIFY(test::showsText(confirmation(page), "Force-kill container?"));
        confirmation(page)->accept();
        QTRY_COMPARE(snack(page), QStringLiteral("kill succeeded"));
        const FakeJson body = fake->requestsTo("POST", "/api/servers/{s}/containers/{c}/action").first().json();
        QCOMPARE(body["action"].get<std::string>(), "kill");
        QVERIFY(!body.contains("force"));
    }

    // Three ways Stop can fail: success false with no message gives the generic "Action failed",
    // success false with an error shows that error, and an HTTP error is reported after a prefix
    // that names the action.
    void failedActions_data()
    {
        QTest::addColumn<FakeJson>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused without error") << FakeJson{{"success", false}} << 200 << "Action failed";
        QTest::newRow("refused with error")
            << FakeJson{{"success", false}, {"error", "is paused"}} << 409 << "is paused";
        QTest::newRow("raised") << FakeJson{{"error", "agent gone"}} << 502 << "Failed to stop container: ";
    }
    void failedActions()
    {
        QFETCH(FakeJson, answer);
        QFETCH(int, status);
        QFETCH(QString, text);
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/action", answer, status);
        ContainerDetailScreen* page = open();
        menuAction(page, "Stop")->trigger();
        // Only the start of the snack text is compared, because the raised case appends the error
        // after the prefix.
        QTRY_VERIFY2(snack(page).startsWith(text), qPrintable(snack(page)));
        QTRY_VERIFY(!page->busy());
        // A failed action leaves the page unchanged and its actions enabled again.
        QVERIFY(!page->changed());
        QVERIFY(page->actionsButton()->isEnabled());
    }

    // Holds the Restart answer open to check that, meanwhile, the page is busy and both its
    // actions button and its Change button are disabled. After the page is popped, releasing the
    // answer must not make the closed page act on it.
    void busyDisablesActionsAndAnswersAfterCloseTouchNothing()
    {
        auto held = fake->defer("POST", "/api/servers/{s}/containers/{c}/action");
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::showsText(page, "Restart policy"));
        menuAction(page, "Restart")->trigger();
        QTRY_VERIFY(held->pending());
        QVERIFY(page->busy());
        QVERIFY(!page->actionsButton()->isEnabled());
        QVERIFY(!test::button(page, "Change")->isEnabled());
        navigator->pop();
        QTRY_VERIFY(result.has_value());
        held->release(HttpResponse::json(200, {{"success", true}}));
        test::await(client->listServers()); // a round trip after the late answer
        // After a successful action the page refetches the container list, as
        // stopReportsAndRedrawsThePill shows; zero requests here means the late answer reached no
        // page.
        QCOMPARE(fake->countOf("GET", "/api/containers"), 0);
    }

    // Clicking Save in the restart policy dialog, searched for on the whole window, marks the page
    // changed and reloads the inspection, so popping yields true.
    void restartPolicySavedMarksChanged()
    {
        fake->onJson("PATCH", "/api/servers/{s}/containers/{c}/restart-policy", {{"success", true}});
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::button(page, "Change"));
        test::button(page, "Change")->click();
        QAbstractButton* save = nullptr;
        QTRY_VERIFY((save = test::button(page->window(), "Save")));
        save->click();
        QTRY_VERIFY(page->changed());
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{s}/containers/{c}/inspect"), 2);
        navigator->pop();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, QVariant(true));
    }

    void recreatePrefill()
    {
        ContainerInfo c = record();
        c.ports = {{"0.0.0.0", 80, 8080, "tcp"}, {"::", 80, 8080, "tcp"}, {"", 0, 0, "tcp"}, {"", 53, 5353, ""}};
        c.mounts = {{"data", "/var/lib/docker/volumes/data", "/data", false}, {"", "/srv/conf", "/conf", true}};
        const ContainerDetail detail = ContainerDetail::fromJson(inspection());
        const ContainerConfig config = ContainerDetailActions::recreatePrefill(c, "web", detail);
        QCOMPARE(config.image, QStringLiteral("nginx:1.27"));
        QCOMPARE(config.name, QStringLiteral("web"));
        QCOMPARE(config.ports.size(), 2);
        QCOMPARE(config.ports[0].containerPort, 80);
        QCOMPARE(config.ports[0].hostPort, 8080);
        QCOMPARE(config.ports[0].protocol, QStringLiteral("tcp"));
        QCOMPARE(config.ports[1].containerPort, 53);
        QCOMPARE(config.ports[1].protocol, QStringLiteral("tcp"));
        QCOMPARE(config.command, (QStringList{"nginx", "-g", "daemon off;"}));
        QCOMPARE(config.volumes.size(), 1);
        QCOMPARE(config.volumes[0].volumeName, QStringLiteral("data"));
        QCOMPARE(config.volumes[0].target, QStringLiteral("/data"));
        QVERIFY(config.volumes[0].readOnly);
        QCOMPARE(config.env, (QStringList{"A=b=c", "FLAG"}));
        QCOMPARE(config.restartPolicyName, QStringLiteral("always"));
        QCOMPARE(config.nanoCpus, 1500000000);
    }

    // The recreate sheet lists what recreation loses: here the inspection's label tier=web and the
    // bind mount source /srv/conf, which the prefill leaves out.
    void recreateSheetStatesWhatIsLost()
    {
        ContainerInfo c = record();
        c.mounts = {{"", "/srv/conf", "/conf", true}};
        ContainerDetailScreen* page = open(true, 0, c);
        QTRY_VERIFY(test::button(page, "Recreate"));
        test::button(page, "Recreate")->click();
        QTRY_VERIFY(test::showsText(page->window(), "tier=web", true));
        QVERIFY(test::showsText(page->window(), "/srv/conf", true));
    }

    // With one rollback entry the Rollback button appears. Its confirmation names the previous
    // image, and an accepted, successful rollback sends one request and pops the page with true.
    void rollbackConfirmsAndCloses()
    {
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
            FakeJson::array({{{"id", "r1"}, {"previousImage", "nginx:1.26"}, {"capturedAt", "2025-03-01T00:00:00Z"}}}));
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/rollback", {{"success", true}});
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::button(page, "Rollback"));
        test::button(page, "Rollback")->click();
        QTRY_VERIFY(confirmation(page));
        QVERIFY(test::showsText(confirmation(page), "nginx:1.26", true));
        confirmation(page)->accept();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, QVariant(true));
        QCOMPARE(fake->countOf("POST", "/api/servers/{s}/containers/{c}/rollback"), 1);
    }

    // A rollback answered with success false reports "Rollback failed" and keeps the page open, so
    // result stays empty.
    void rollbackRefusedStaysOpen()
    {
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
            FakeJson::array({{{"id", "r1"}, {"previousImage", "nginx:1.26"}, {"capturedAt", "2025-03-01T00:00:00Z"}}}));
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/rollback", {{"success", false}});
        ContainerDetailScreen* page = open();
        QTRY_VERIFY(test::button(page, "Rollback"));
        test::button(page, "Rollback")->click();
        QTRY_VERIFY(confirmation(page));
        confirmation(page)->accept();
        QTRY_COMPARE(snack(page), QStringLiteral("Rollback failed"));
        QVERIFY(!result.has_value());
        QTRY_VERIFY(!page->busy());
    }

    // Cloning goes through a dialog with its own Clone button; success shows a snack and marks the
    // page changed but leaves the page open.
    void cloneShowsSnackAndStays()
    {
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/clone", {{"success", true}, {"containerId", "c9"}});
        ContainerDetailScreen* page = open();
        menuAction(page, "Clone")->trigger();
        QAbstractButton* clone = nullptr;
        QTRY_VERIFY((clone = test::button(page->window(), "Clone")));
        clone->click();
        QTRY_COMPARE(snack(page), QStringLiteral("Container cloned"));
        QVERIFY(page->changed());
        QVERIFY(!result.has_value());
    }

    // The events arrive as start, one without a timestamp, then restart. The list shows them in
    // reverse order of arrival, so the timeless die stays in the middle instead of being placed by
    // a time of 0. Its exact time, kept under Qt::UserRole + 1, is the epoch.
    void eventsNewestFirstWithIcons()
    {
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/events",
            FakeJson::array({{{"action", "start"}, {"timestampUnix", 1700000000}}, {{"action", "die"}},
                {{"action", "restart"}, {"timestampUnix", 1700000100}}}));
        ContainerDetailScreen* page = open(true, 4);
        auto* events = qobject_cast<ContainerEventsScreen*>(page->currentContent());
        QVERIFY(events);
        QTRY_COMPARE(events->list()->count(), 3);
        QCOMPARE(events->list()->item(0)->text(), QStringLiteral("restart"));
        QCOMPARE(events->list()->item(1)->text(), QStringLiteral("die"));
        QCOMPARE(events->list()->item(2)->text(), QStringLiteral("start"));
        // Without a time the event shows the epoch.
        QCOMPARE(events->list()->item(1)->data(Qt::UserRole + 1).toString(),
            formatExactTimestamp(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
        // The refresh button fetches again, making a second request.
        events->findChild<QToolButton*>("refreshEvents")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{s}/containers/{c}/events"), 2);
    }

    // A user opening on index 3 lands on Events. An empty answer gives a single placeholder row;
    // after a 403, the reload shows a row that starts with the failure prefix and contains the
    // server's error.
    void eventsEmptyAndFailed()
    {
        ContainerDetailScreen* page = open(false, 3);
        auto* events = qobject_cast<ContainerEventsScreen*>(page->currentContent());
        QTRY_VERIFY(!events->loading());
        QCOMPARE(events->list()->item(0)->text(), QStringLiteral("No recent events"));
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/events", {{"error", "denied"}}, 403);
        events->reload();
        QTRY_VERIFY(events->list()->item(0)->text().startsWith("Failed to load events: "));
        QVERIFY(events->list()->item(0)->text().contains("denied"));
    }

    // Starts and healthy reports share one colour, and die, kill, oom and unhealthy share another.
    // Pause, unpause, destroy and unknown actions such as exec_create get no colour, and unknown
    // actions fall back to a default icon.
    void eventIconsAndColours_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colour");
        QTest::newRow("start") << "start"
                               << "play_arrow"
                               << "#4cc26a";
        QTest::newRow("die") << "die"
                             << "stop"
                             << "#f0625a";
        QTest::newRow("kill") << "kill"
                              << "warning_amber"
                              << "#f0625a";
        QTest::newRow("oom") << "oom"
                             << "memory"
                             << "#f0625a";
        QTest::newRow("unhealthy") << "health_status: unhealthy"
                                   << "error_outline"
                                   << "#f0625a";
        QTest::newRow("healthy") << "health_status: healthy"
                                 << "check_circle"
                                 << "#4cc26a";
        QTest::newRow("pause") << "pause"
                               << "pause"
                               << "";
        QTest::newRow("unpause") << "unpause"
                                 << "play_circle"
                                 << "";
        QTest::newRow("destroy") << "destroy"
                                 << "delete"
                                 << "";
        QTest::newRow("other") << "exec_create"
                               << "radio_button_unchecked"
                               << "";
    }
    void eventIconsAndColours()
    {
        QFETCH(QString, action);
        QFETCH(QString, icon);
        QFETCH(QString, colour);
        QCOMPARE(ContainerEventsScreen::iconFor(action).name, icon);
        // Every icon the mapping returns must exist in the app's icon set.
        QVERIFY(AppIcons::has(ContainerEventsScreen::iconFor(action)));
        const std::optional<QColor> c = ContainerEventsScreen::colorFor(action);
        // A missing colour is compared as an empty name.
        QCOMPARE(c ? c->name() : QString(), colour);
    }
};

} // namespace tst_container_detail

VORNICK_TEST_MAIN(tst_container_detail, TestContainerDetail)
#include "tst_container_detail.moc"
