// Renders the container detail page's Overview (administrator, health history, labels), Resources (live
// charts and insights) and Events tabs to PNG so that their look can be checked by eye:
//   VORNICK_LOOK_DIR=/tmp/look build/dev/tests/tests_containers tst_container_detail_look
// With VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 the page shows the demo control plane's busy,
// unhealthy "search" container instead of a scripted one. Without VORNICK_LOOK_DIR nothing is written.
#include "api/api_client.h"
#include "api/run_detached.h"
#include "fake_control_plane.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_events_screen.h"
#include "features/containers/container_insights_panel.h"
#include "features/containers/container_resources_screen.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>
#include <cmath>

namespace tst_container_detail_look {

namespace {

// Timestamps measured from the moment of the run, so the samples, heartbeats and alerts look
// recent.
std::string isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

// One resource sample for the container. mem is a percentage of a 2048 MiB limit and is turned
// into bytes, so 50 gives 1024 MiB of usage; the network, block and pid counters are fixed.
FakeJson usage(double cpu, double mem, const char* id = "c0ffee03")
{
    return {{"containerId", id}, {"recordedAt", isoAgo(0)}, {"cpuPercent", cpu},
        {"memUsageBytes", qint64(mem / 100 * 2048) * 1024 * 1024}, {"memLimitBytes", 2048LL * 1024 * 1024},
        {"memPercent", mem}, {"netRxBytes", 48234567}, {"netTxBytes", 9234567}, {"blockReadBytes", 734003200},
        {"blockWriteBytes", 104857600}, {"pids", 87}};
}

} // namespace

// Renders tabs of the detail page to images. demo is set when test::openLookControlPlane returns
// false, and server and the container id then switch to srv-gpu-03 and feed0003c3d4e5f6a7b8;
// otherwise the fake is scripted.
class TestContainerDetailLook : public test::LookTest {
    Q_OBJECT

    bool demo = false;
    QString server = "s1";
    ContainerInfo container;

    // Scripts every route the page reads for the busy, unhealthy container: a heartbeating server,
    // an inspection with five health checks, one rollback entry, ten hourly events, sixty metric
    // samples, a socket stream and an insights answer.
    void script()
    {
        fake->onJson("GET", "/api/servers",
            FakeJson::array({{{"id", "s1"}, {"name", "gpu-03"}, {"hostname", "gpu-03.lan"}, {"os", "linux"},
                {"arch", "amd64"}, {"agentVersion", "1.8.2"}, {"status", "online"}, {"lastHeartbeatAt", isoAgo(3)},
                {"createdAt", "2026-01-01T00:00:00Z"}}}));
        FakeJson log = FakeJson::array();
        // Health checks from oldest to newest, 30 seconds apart. i runs from 4 down to 0, so the
        // two oldest pass and the three newest fail with a timeout output, matching the failing
        // streak of 3.
        for (int i = 4; i >= 0; --i)
            log.push_back({{"startUnix", QDateTime::currentSecsSinceEpoch() - 30 * i}, {"exitCode", i < 3 ? 1 : 0},
                {"output", i < 3 ? "curl: (28) Operation timed out after 5000 milliseconds\n" : "ok\n"}});
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect",
            {{"containerId", "c0ffee03"}, {"env", {"OPENSEARCH_JAVA_OPTS=-Xms1g -Xmx1g", "discovery.type=single-node"}},
                {"restartPolicyName", "unless-stopped"}, {"restartCount", 1}, {"healthStatus", "unhealthy"},
                {"healthFailingStreak", 3}, {"healthLog", log}, {"command", {"opensearch"}},
                {"entrypoint", {"./opensearch-docker-entrypoint.sh"}}, {"workingDir", "/usr/share/opensearch"},
                {"labels",
                    {{"com.docker.compose.project", "insights"},
                        {"org.opencontainers.image.source", "https://example.org/search"}}},
                {"image", "opensearchproject/opensearch:2.11.1"}, {"nanoCpus", 0},
                {"memoryLimitBytes", 2048LL * 1024 * 1024}, {"memoryReservationBytes", 0}, {"pidsLimit", 0}});
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
            FakeJson::array({{{"id", "r1"}, {"previousImage", "opensearchproject/opensearch:2.10.0"},
                {"capturedAt", "2026-12-01T00:00:00Z"}}}));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        FakeJson events = FakeJson::array();
        const char* actions[] = {"create", "start", "health_status: healthy", "oom", "kill", "die", "start",
            "health_status: unhealthy", "exec_create", "restart"};
        // Events one hour apart: the first is 10 hours old, the last 1 hour old.
        for (int i = 0; i < 10; ++i)
            events.push_back({{"action", actions[i]}, {"timestampUnix", now - 3600 * (10 - i)}});
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/events", events);
        FakeJson samples = FakeJson::array();
        // Sixty samples whose CPU follows a sine curve within 100 to 180 percent and whose memory
        // stays within 37 to 53 percent, so the charts show movement.
        for (int i = 0; i < 60; ++i)
            samples.push_back(usage(140 + 40 * std::sin(i / 6.0), 45 + 8 * std::sin(i / 15.0)));
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/metrics", samples);
        // Each connection to the server stream is sent one frame carrying a current sample for the
        // container, besides fixed server resources.
        fake->onSocket("/api/servers/{id}/stream", [](QWebSocket* s, const HttpRequest&) {
            const FakeJson frame{{"resources", {{"cpuPercent", 40}, {"memPercent", 50}, {"diskPercent", 30}}},
                {"containers", FakeJson::array()}, {"containerStats", FakeJson::array({usage(176.4, 52.3)})},
                {"updatedAt", isoAgo(0)}};
            s->sendTextMessage(QString::fromStdString(frame.dump()));
        });
        // Insights with two anomalies, two recommendations, suggested limits and two open alerts,
        // one of them raised by a named rule.
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/insights",
            {{"stats", {{"sampleCount", 1440}, {"from", isoAgo(86400)}, {"to", isoAgo(30)}}},
                {"anomalies",
                    {{{"metric", "memory"}, {"kind", "leak"}, {"severity", "critical"},
                         {"message", "Memory grew by 38 % over 6 hours without falling back."}},
                        {{"metric", "cpu"}, {"kind", "spike"}, {"severity", "warning"},
                            {"message", "CPU jumped to twice its 95th percentile in the last hour."}}}},
                {"recommendations",
                    {{{"resource", "cpu"}, {"action", "set"}, {"severity", "warning"}, {"current", 0},
                         {"suggested", 2500000000LL},
                         {"message", "No CPU limit is set; bursts can slow down neighbours."}},
                        {{"resource", "pids"}, {"action", "set"}, {"severity", "info"}, {"current", 0},
                            {"suggested", 200}, {"message", "A process limit guards against fork bombs."}}}},
                {"suggestedLimits",
                    {{"nanoCpus", 2500000000LL}, {"memoryLimitBytes", 2048LL * 1024 * 1024},
                        {"memoryReservationBytes", 0}, {"pidsLimit", 200}}},
                {"openAlerts",
                    {{{"id", "a1"}, {"kind", "anomaly"}, {"serverId", "s1"}, {"containerId", "c0ffee03"},
                         {"containerName", "search"}, {"metric", "memory"}, {"severity", "critical"},
                         {"message", "Memory use keeps rising."}, {"startedAt", isoAgo(5400)},
                         {"lastSeenAt", isoAgo(10)}},
                        {{"id", "a2"}, {"kind", "rule"}, {"ruleName", "CPU above 1.5 cores"}, {"serverId", "s1"},
                            {"containerId", "c0ffee03"}, {"containerName", "search"}, {"metric", "cpu"},
                            {"severity", "warning"}, {"message", "CPU > 1.50 cores for 5 min."},
                            {"startedAt", isoAgo(900)}, {"lastSeenAt", isoAgo(10)}}}}});
    }

    // Sizes and shows the navigator, then pushes an administrator page on the given tab without
    // waiting for it to be popped; the push runs as a detached coroutine.
    ContainerDetailScreen* open(PageNavigator& navigator, int tab, const QSize& size)
    {
        navigator.resize(size);
        navigator.show();
        auto* page = new ContainerDetailScreen(client.get(), server, "gpu-03", container, true, tab);
        runDetached(pushPage(&navigator, page));
        return page;
    }

    // Awaits the push, so the detached task lasts until the page is popped or the navigator goes
    // away.
    static QCoro::Task<void> pushPage(PageNavigator* navigator, QWidget* page)
    {
        QCoro::Task<QVariant> pushed = navigator->push(page);
        co_await std::move(pushed);
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // The record shared by every test; its ports, network and mount fill the Overview's upper
        // part.
        container.containerId = "c0ffee03";
        container.name = "search";
        container.state = "running";
        container.status = "Up 6 hours (unhealthy)";
        container.image = "opensearchproject/opensearch:2.11.1";
        container.imageId = "sha256:5b1f0d4c0a7e93e1b8d1e8f0c2c4a7d9";
        container.createdAt = Instant(QDateTime::currentDateTimeUtc().addDays(-14));
        container.deploymentId = "dep-stack-insights";
        container.ports = {{"0.0.0.0", 9200, 9200, "tcp"}, {"", 9600, 0, "tcp"}};
        container.networks = {{"bridge", "172.17.0.3"}};
        container.mounts
            = {{"search-data", "/var/lib/docker/volumes/search-data/_data", "/usr/share/opensearch/data", true}};
        // Only the scripted run calls script(); otherwise the ids are switched to those of the
        // demo control plane's container.
        if (test::openLookControlPlane(fake, client)) {
            script();
        } else {
            demo = true;
            server = "srv-gpu-03";
            container.containerId = "feed0003c3d4e5f6a7b8";
        }
    }

    // The lower half of a tab: the Overview's inspected part, the Resources tab's insights.
    void lower_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::newRow("detail-overview-details-1024") << QSize(1024, 700) << 0;
        QTest::newRow("detail-insights-1440") << QSize(1440, 900) << 1;
    }
    // Waits for the tab's slower part, the health history or the loaded insights, lets the look
    // settle, then scrolls each inner scroll area, and the tab itself if it is one, to the bottom
    // before saving.
    void lower()
    {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        PageNavigator navigator(new QWidget);
        ContainerDetailScreen* page = open(navigator, tab, size);
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        if (tab == 0) {
            QTRY_VERIFY(test::showsText(page, "Health-check history"));
        } else {
            auto* resources = qobject_cast<ContainerResourcesScreen*>(page->currentContent());
            QTRY_VERIFY(resources->insights() && resources->insights()->insights());
        }
        QVERIFY(test::settleLook(page));
        for (QScrollArea* area : page->currentContent()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        if (auto* area = qobject_cast<QScrollArea*>(page->currentContent()))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        save(&navigator, QTest::currentDataTag());
    }

    // Overview, Resources and Events (index 4) at two window sizes: six images, each tagged with
    // its tab and width.
    void tabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        for (const QSize& size : {QSize(1024, 700), QSize(1440, 900)}) {
            const QByteArray w = QByteArray::number(size.width());
            QTest::newRow("detail-overview-" + w) << size << 0;
            QTest::newRow("detail-resources-" + w) << size << 1;
            QTest::newRow("detail-events-" + w) << size << 4;
        }
    }
    // Before saving, waits per tab: Overview for its health history, Resources for a CPU series
    // with more than one point and for loaded insights, and Events for its list to finish loading
    // with more than one row.
    void tabs()
    {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        PageNavigator navigator(new QWidget);
        ContainerDetailScreen* page = open(navigator, tab, size);
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        if (tab == 0) {
            QTRY_VERIFY(test::showsText(page, "Health-check history"));
        } else if (tab == 1) {
            auto* resources = qobject_cast<ContainerResourcesScreen*>(page->currentContent());
            QVERIFY(resources);
            QTRY_VERIFY(resources->cpuSeries().size() > 1);
            QTRY_VERIFY(resources->insights() && resources->insights()->insights());
            if (demo) {
                // A few live frames.
                const auto frames = resources->cpuSeries().size();
                // In demo mode this waits up to 15 seconds for three more points beyond those
                // already drawn.
                QTRY_VERIFY_WITH_TIMEOUT(resources->cpuSeries().size() >= frames + 3, 15000);
            }
        } else {
            auto* events = qobject_cast<ContainerEventsScreen*>(page->currentContent());
            QVERIFY(events);
            QTRY_VERIFY(!events->loading() && events->list()->count() > 1);
        }
        save(&navigator, QTest::currentDataTag());
    }
};

} // namespace tst_container_detail_look

VORNICK_TEST_MAIN(tst_container_detail_look, TestContainerDetailLook)
#include "tst_container_detail_look.moc"
