/*
 * Drives the container Resources tab against a fake control plane: stored samples come from a
 * metrics GET, live samples from a server stream WebSocket, and insights from a GET that carries
 * the inspection's limits. init registers empty default answers and records every stream socket in
 * streams, so send() can push frames into the newest one. Tests either build the tab alone with
 * openTab, in a window this class owns and cleanup deletes, or open it inside
 * ContainerDetailScreen on the navigator with openPage. The helpers at the top build the JSON for
 * samples, frames, inspections, alerts and recommendations.
 */
#include "api/api_client.h"
#include "api/servers_api.h"
#include "fake_control_plane.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_insights_panel.h"
#include "features/containers/container_inspection.h"
#include "features/containers/container_resources_screen.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/sparkline.h"
#include "widgets/status_pill.h"
#include "widgets/text_field.h"

#include "look_support.h"
#include "test_main.h"
#include <QChart>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <cmath>

namespace tst_container_resources {

namespace {

// The {s} and {c} placeholders let the fake match any server and container id.
const char* metricsPath = "/api/servers/{s}/containers/{c}/metrics";
const char* insightsPath = "/api/servers/{s}/containers/{c}/insights";

// Every field except cpuPercent, memPercent, memLimitBytes and the id is fixed, so tile texts are
// known ahead: 200 MB used, "↓ 2 KB / ↑ 1 KB", "R 4 KB / W 0 B" and 12 pids. A memLimit of 0 is
// shown as "200 MB / ∞".
FakeJson sample(double cpu, double mem = 40, qint64 memLimit = 512 * 1024 * 1024, const char* id = "c1")
{
    return {{"containerId", id}, {"recordedAt", "2025-03-04T10:00:00Z"}, {"cpuPercent", cpu},
        {"memUsageBytes", 200 * 1024 * 1024}, {"memLimitBytes", memLimit}, {"memPercent", mem}, {"netRxBytes", 2048},
        {"netTxBytes", 1024}, {"blockReadBytes", 4096}, {"blockWriteBytes", 0}, {"pids", 12}};
}

// The tab reads only containerStats, taking the entries with its own containerId. The resources
// and updatedAt fields just complete the frame's shape.
FakeJson frame(const FakeJson& stats)
{
    return {{"resources", {{"cpuPercent", 10}, {"memPercent", 20}, {"diskPercent", 30}}},
        {"containers", FakeJson::array()}, {"containerStats", stats}, {"updatedAt", "2025-03-04T10:00:05Z"}};
}

// Zero means no limit, and 1500000000 nanoCpus is shown as "1.50 cores".
FakeJson inspectionJson(qint64 nanoCpus = 0, qint64 memory = 0, qint64 reservation = 0, qint64 pids = 0)
{
    return {{"containerId", "c1"}, {"nanoCpus", nanoCpus}, {"memoryLimitBytes", memory},
        {"memoryReservationBytes", reservation}, {"pidsLimit", pids}};
}

// Times are relative to now, so texts such as "since 1 h ago" and "10 min ago" hold on every run.
std::string isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

// Whatever the sample count, the window is always the last hour. 30 samples still asks for more
// history, while 90 or more gives limit findings.
FakeJson stats(int samples)
{
    return {{"sampleCount", samples}, {"from", isoAgo(3600)}, {"to", isoAgo(0)}};
}

// Without a rule name the tab falls back to "Alert rule breached"; with one, that name is shown.
FakeJson alert(const char* kind, const char* metric, const char* severity, std::optional<const char*> rule)
{
    FakeJson a{{"id", "a1"}, {"kind", kind}, {"serverId", "s1"}, {"containerId", "c1"}, {"containerName", "web"},
        {"metric", metric}, {"severity", severity}, {"message", "Above its usual level."}, {"startedAt", isoAgo(600)},
        {"lastSeenAt", isoAgo(5)}};
    if (rule)
        a["ruleName"] = *rule;
    return a;
}

FakeJson recommendation(const char* resource, qint64 current, qint64 suggested, const char* severity = "warning")
{
    return {{"resource", resource}, {"action", "set"}, {"severity", severity}, {"current", current},
        {"suggested", suggested}, {"message", "Based on observed peaks."}};
}

// Reads the value label inside the named chart card. The result is empty when no such card exists.
QString chartValue(QWidget* root, const char* chart)
{
    auto* c = root->findChild<QWidget*>(chart);
    return c ? c->findChild<QLabel*>("chartValue")->text() : QString();
}

// A sparkline hidden within root counts as no line, so a nullptr result means the chart is still
// waiting for values.
Sparkline* line(QWidget* root, const char* chart)
{
    auto* c = root->findChild<QWidget*>(chart);
    auto* s = c ? c->findChild<Sparkline*>() : nullptr;
    return s && s->isVisibleTo(root) ? s : nullptr;
}

} // namespace

class TestContainerResources : public test::ScreenTest {
    Q_OBJECT

    QList<QPointer<QWebSocket>> streams;
    QWidget* window = nullptr;

    // The tab on its own, handed a finished inspection with the given limits.
    ContainerResourcesScreen* openTab(const QString& state = "running", ReviewSuggestedLimits review = {})
    {
        window = new QWidget;
        window->resize(900, 900);
        auto* inspection = new ContainerInspection(window);
        inspection->settle(ContainerDetail::fromJson(inspectionJson(1500000000)), std::nullopt);
        auto* tab = new ContainerResourcesScreen(client, "s1", "c1", state, inspection, std::move(review), window);
        tab->resize(window->size());
        window->show();
        return tab;
    }

    // Tab 1 of ContainerDetailScreen holds the Resources tab in these tests. The page is pushed
    // onto the ScreenTest navigator at 1100 × 900.
    ContainerDetailScreen* openPage(bool admin, int tab)
    {
        ContainerInfo c;
        c.containerId = "c1";
        c.name = "web";
        c.state = "running";
        return push(new ContainerDetailScreen(client, "s1", "edge", c, admin, tab), {1100, 900});
    }

    // A stream index of -1 picks the newest socket, i.e. the one the current tab opened.
    void send(const FakeJson& json, int stream = -1)
    {
        QTRY_VERIFY(!streams.isEmpty());
        QPointer<QWebSocket> s = streams.value(stream < 0 ? streams.size() - 1 : stream);
        QVERIFY(s);
        s->sendTextMessage(QString::fromStdString(json.dump()));
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        streams.clear();
        // Every stream connection is recorded, which lets tests count reopened streams.
        fake->onSocket("/api/servers/{id}/stream", [this](QWebSocket* s, const HttpRequest&) { streams.append(s); });
        // These are the defaults for every test; a test overrides one with onJson before it opens
        // the tab.
        fake->onJson("GET", metricsPath, FakeJson::array());
        fake->onJson("GET", insightsPath, {{"anomalies", FakeJson::array()}});
        fake->onJson("GET", "/api/servers", FakeJson::array());
        fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect", inspectionJson(1500000000));
        fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history", FakeJson::array());
        fake->onJson("GET", "/api/containers", FakeJson::array());
    }
    void cleanup()
    {
        delete window;
        window = nullptr;
        tearDown();
    }

    void stoppedContainer_data()
    {
        QTest::addColumn<FakeJson>("stored");
        QTest::addColumn<bool>("list");
        QTest::newRow("no samples") << FakeJson::array() << false;
        QTest::newRow("stored samples") << FakeJson::array({sample(5), sample(20)}) << true;
    }
    // Deferring the metrics answer keeps the tab in its loading state, and no insights panel
    // exists yet. With no stored samples an exited container shows only the "isn't running" text
    // and sends no insights request. With samples, the last one's 20 % becomes "0.20 cores", since
    // 100 % equals one core.
    void stoppedContainer()
    {
        QFETCH(FakeJson, stored);
        QFETCH(bool, list);
        auto held = fake->defer("GET", metricsPath);
        ContainerResourcesScreen* tab = openTab("exited");
        QTRY_VERIFY(held->pending());
        QVERIFY(test::showsText(tab, "Loading…"));
        QVERIFY(!tab->insights());
        held->release(HttpResponse::json(200, stored));
        if (!list) {
            QTRY_VERIFY(test::showsText(tab, "This container isn't running — start it to see live resource usage."));
            QVERIFY(!tab->insights()); // nor its request
            QCOMPARE(fake->countOf("GET", insightsPath), 0);
            return;
        }
        QTRY_VERIFY(test::showsText(tab, "0.20 cores")); // the last stored sample's tile
        QVERIFY(line(tab, "cpuChart") && line(tab, "memoryChart"));
        QVERIFY(tab->insights());
        QTRY_COMPARE(fake->countOf("GET", insightsPath), 1);
    }

    // With no sample, the tiles are hidden and the charts show "—". One sample shows the tiles but
    // draws no line, because a line needs two points.
    void runningBeforeItsFirstSample()
    {
        ContainerResourcesScreen* tab = openTab();
        QTRY_VERIFY(tab->insights());
        QVERIFY(!tab->findChild<QWidget*>("tiles")->isVisibleTo(tab));
        QCOMPARE(chartValue(tab, "cpuChart"), QStringLiteral("—"));
        QCOMPARE(chartValue(tab, "memoryChart"), QStringLiteral("—"));
        QVERIFY(!line(tab, "cpuChart"));
        QVERIFY(test::showsText(tab, "Waiting for data…"));

        // One value still waits; a second draws the line.
        send(frame(FakeJson::array({sample(30)})));
        QTRY_COMPARE(tab->cpuSeries().size(), 1);
        QVERIFY(!line(tab, "cpuChart"));
        QVERIFY(tab->findChild<QWidget*>("tiles")->isVisibleTo(tab));
        send(frame(FakeJson::array({sample(40)})));
        QTRY_VERIFY(line(tab, "cpuChart"));
    }

    // A CPU chart holding 5 and 20 tops out at 110; the memory chart is fixed at 100.
    void storedSamplesThenFrames()
    {
        fake->onJson("GET", metricsPath, FakeJson::array({sample(5, 10), sample(20, 15)}));
        ContainerResourcesScreen* tab = openTab();
        QTRY_COMPARE(tab->cpuSeries(), (QList<double>{5, 20}));
        QTRY_VERIFY(!streams.isEmpty());
        QCOMPARE(line(tab, "cpuChart")->yMax(), 110.0);
        QCOMPARE(line(tab, "memoryChart")->yMax(), 100.0);

        // A frame without this container, one that is not JSON and one of the wrong shape change nothing.
        send(frame(FakeJson::array({sample(99, 99, 0, "other")})));
        streams.last()->sendTextMessage("not json");
        send(frame(FakeJson::array({{{"containerId", "c1"}, {"cpuPercent", "high"}}})));
        // Then this container's sample, after another one's in the same frame.
        send(frame(FakeJson::array({sample(1, 1, 0, "other"), sample(250, 50, 0), sample(7, 7, 0)})));
        QTRY_COMPARE(tab->cpuSeries(), (QList<double>{5, 20, 250}));
        QCOMPARE(tab->memorySeries(), (QList<double>{10, 15, 50}));
        QCOMPARE(chartValue(tab, "cpuChart"), QStringLiteral("2.50 cores"));
        QCOMPARE(chartValue(tab, "memoryChart"), QStringLiteral("50%"));
        for (const QString text : {"2.50 cores", "200 MB / ∞", "50.0%", "↓ 2 KB / ↑ 1 KB", "R 4 KB / W 0 B", "12"})
            QVERIFY2(test::showsText(tab, text), qPrintable(text + " in " + test::visibleTexts(tab).join(" | ")));
        QCOMPARE(line(tab, "cpuChart")->yMax(), 275.0);
        QCOMPARE(line(tab, "cpuChart")->points().size(), 3);
        QCOMPARE(line(tab, "memoryChart")->yMax(), 100.0);
        QCOMPARE(streams.last()->state(), QAbstractSocket::ConnectedState);
    }

    // A chart is drawn across its card's whole width after every resize: the page resized while the
    // charts wait for their second sample, and resized right after a sample arrived (while the line sets
    // out to move to its new place).
    void chartsTakeTheirCardsWidth()
    {
        openPage(true, 1);
        QTRY_VERIFY(navigator->findChild<ContainerResourcesScreen*>());
        auto* tab = navigator->findChild<ContainerResourcesScreen*>();
        auto applySample = [tab](int k) {
            tab->applyFrame(QString::fromStdString(frame(FakeJson::array({sample(k * 13 % 90, k * 7 % 90)})).dump()));
        };
        auto checkCharts = [&](const QString& when) {
            QVERIFY(test::settleLook(navigator));
            for (const char* name : {"cpuChart", "memoryChart"}) {
                const QWidget* card = tab->findChild<QWidget*>(name);
                Sparkline* chart = line(tab, name);
                QVERIFY2(chart, qPrintable(when + ": no " + name));
                // drawnColumns gives the first and last painted columns; the line must start
                // within 4 px of the left edge and end within 5 px of the right.
                const auto [left, right] = test::drawnColumns(chart);
                QVERIFY2(chart->width() == card->width() && left <= 4 && right >= chart->width() - 5,
                    qPrintable(QStringLiteral("%1: %2 is %3 px wide in a card of %4, its line drawn from %5 to %6")
                                   .arg(when, name)
                                   .arg(chart->width())
                                   .arg(card->width())
                                   .arg(left)
                                   .arg(right)));
            }
        };
        applySample(1);
        // These resizes happen while only one sample is held and no line is drawn yet.
        for (int width : {1440, 1024, 700, 560})
            navigator->resize(width, 800);
        applySample(2);
        checkCharts(QStringLiteral("shown at 560"));
        // Stopping at the first failure keeps later sizes from repeating the same message.
        if (QTest::currentTestFailed())
            return;
        int k = 2;
        for (int width : {1440, 560, 1024, 560, 700, 1440, 560}) {
            applySample(++k);
            navigator->resize(width, 800);
            checkCharts(QStringLiteral("at %1").arg(width));
            if (QTest::currentTestFailed())
                return;
        }
    }

    void chartTop_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<std::optional<double>>("fixedMax");
        QTest::addColumn<double>("top");
        // The top is 110 % of the larger of the highest value and 100, unless a fixed maximum is
        // given: {5, 20} gives 110 and {150, 250} gives 275. A NaN is skipped, so {NaN, 200} gives
        // 220.
        QTest::newRow("below one core") << QList<double>{5, 20} << std::optional<double>() << 110.0;
        QTest::newRow("above") << QList<double>{150, 250} << std::optional<double>() << 275.0;
        QTest::newRow("not a number passed over")
            << QList<double>{std::nan(""), 200} << std::optional<double>() << 220.0;
        QTest::newRow("fixed") << QList<double>{150, 250} << std::optional<double>(100) << 100.0;
    }
    void chartTop()
    {
        QFETCH(QList<double>, values);
        QFETCH(std::optional<double>, fixedMax);
        QFETCH(double, top);
        QCOMPARE(ContainerResourcesScreen::chartTop(values, fixedMax), top);
    }

    // Storing maxSeriesLength + 5 samples with CPU 0, 1, 2 and so on keeps the newest
    // maxSeriesLength, so the first value is 5. One more live sample drops the oldest, so the
    // first becomes 6 and both series keep the same length.
    void seriesKeepTheNewestValues()
    {
        FakeJson stored = FakeJson::array();
        for (int i = 0; i < ContainerResourcesScreen::maxSeriesLength + 5; ++i)
            stored.push_back(sample(i));
        fake->onJson("GET", metricsPath, stored);
        ContainerResourcesScreen* tab = openTab();
        QTRY_COMPARE(tab->cpuSeries().size(), ContainerResourcesScreen::maxSeriesLength);
        QCOMPARE(tab->cpuSeries().first(), 5.0);
        send(frame(FakeJson::array({sample(-1)})));
        QTRY_COMPARE(tab->cpuSeries().last(), -1.0);
        QCOMPARE(tab->cpuSeries().size(), ContainerResourcesScreen::maxSeriesLength);
        QCOMPARE(tab->memorySeries().size(), ContainerResourcesScreen::maxSeriesLength);
        QCOMPARE(tab->cpuSeries().first(), 6.0);
    }

    // Closing the socket shows the disconnected state but keeps the series and tiles already
    // shown.
    void streamEndsOrFails()
    {
        fake->onJson("GET", metricsPath, FakeJson::array({sample(5), sample(20)}));
        ContainerResourcesScreen* tab = openTab();
        QTRY_VERIFY(!streams.isEmpty());
        QTRY_VERIFY(test::showsText(tab, "0.20 cores"));
        streams.last()->close();
        QTRY_VERIFY(test::showsText(tab, "Live updates disconnected"));
        QVERIFY(test::showsText(tab, "0.20 cores")); // what it showed stays
        QCOMPARE(tab->cpuSeries().size(), 2);
    }

    // Port 9 on localhost has no listener here, so the stream fails. The error text must not echo
    // the client's token.
    void streamFailureShowsItsError()
    {
        // Nothing listens there: the stream fails to connect.
        ApiClient gone(QStringLiteral("http://127.0.0.1:9"));
        gone.token = QStringLiteral("secret-token");
        window = new QWidget;
        auto* tab = new ContainerResourcesScreen(&gone, "s1", "c1", "running", nullptr, {}, window);
        window->show();
        auto* status = tab->findChild<QLabel*>("streamStatus");
        QTRY_VERIFY(status && status->isVisibleTo(tab));
        QVERIFY2(status->text().startsWith("Live updates disconnected: "), qPrintable(status->text()));
        QVERIFY(!status->text().contains("secret-token"));
        delete window;
        window = nullptr;
    }

    // Leaving the tab for index 4 closes its stream (the socket may be gone or unconnected).
    // Returning opens a second stream and a second metrics GET, and the new tab starts with an
    // empty series.
    void hidingTheTabClosesItsStream()
    {
        ContainerDetailScreen* page = openPage(true, 1);
        QTRY_COMPARE(streams.size(), 1);
        QTRY_COMPARE(fake->countOf("GET", metricsPath), 1);
        page->tabBar()->setCurrentIndex(4);
        QTRY_VERIFY(!streams.first() || streams.first()->state() == QAbstractSocket::UnconnectedState);
        page->tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(streams.size(), 2);
        QTRY_COMPARE(fake->countOf("GET", metricsPath), 2);
        auto* tab = qobject_cast<ContainerResourcesScreen*>(page->currentContent());
        QVERIFY(tab && tab->cpuSeries().isEmpty());
    }

    // Switching to tab 0 destroys the Resources tab, which the QPointer shows. The answers are
    // released only after that, and the listServers round trip gives them time to arrive before
    // the check.
    void answersAfterTheTabIsGoneTouchNothing()
    {
        auto metrics = fake->defer("GET", metricsPath);
        auto insights = fake->defer("GET", insightsPath);
        ContainerDetailScreen* page = openPage(true, 1);
        QTRY_VERIFY(metrics->pending() && insights->pending());
        QPointer<QWidget> tab = page->currentContent();
        page->tabBar()->setCurrentIndex(0);
        QVERIFY(!tab);
        metrics->release(HttpResponse::json(200, FakeJson::array({sample(5), sample(20)})));
        insights->release(HttpResponse::json(200, {{"stats", stats(90)}}));
        test::await(client->listServers()); // a round trip after the late answers
        QVERIFY(!test::showsText(page, "Current limits fit observed usage well."));
    }

    void historyTexts_data()
    {
        QTest::addColumn<FakeJson>("insights");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("no stats") << FakeJson{{"anomalies", FakeJson::array()}}
                                  << QStringList{"No usage history yet.",
                                         "Recommendations need about 30 minutes of usage history."}
                                  << QStringList{"Based on"};
        QTest::newRow("30 samples") << FakeJson{{"stats", stats(30)}}
                                    << QStringList{"Based on 30 samples since 1 h ago.",
                                           "Nothing unusual — usage is in line with its recent baseline.",
                                           "Recommendations need about 30 minutes of usage history."}
                                    << QStringList{};
        QTest::newRow("90 samples") << FakeJson{{"stats", stats(90)}}
                                    << QStringList{"Current limits fit observed usage well."} << QStringList{};
    }
    void historyTexts()
    {
        QFETCH(FakeJson, insights);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        fake->onJson("GET", insightsPath, insights);
        ContainerResourcesScreen* tab = openTab();
        QTRY_VERIFY(test::showsText(tab, shown.first()));
        for (const QString& text : shown)
            QVERIFY2(test::showsText(tab, text), qPrintable(text + " in " + test::visibleTexts(tab).join(" | ")));
        for (const QString& text : absent)
            QVERIFY(!test::showsText(tab, text, true));
        // The request carries the inspection's limits, zeros included.
        const HttpRequest request = fake->requestsTo("GET", insightsPath).first();
        QCOMPARE(request.queryValue("nanoCpus"), QStringLiteral("1500000000"));
        QCOMPARE(request.queryValue("memoryReservationBytes"), QStringLiteral("0"));
    }

    void formatLimit_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        // Zero means "none" for a reservation and "unlimited" for CPU. A pids value of -1 means
        // unlimited. Sizes are binary: 256 × 1024² is "256 MB" and 1024³ is "1 GB".
        QTest::newRow("reservation none") << "memoryReservation" << qint64(0) << "none";
        QTest::newRow("reservation") << "memoryReservation" << qint64(256) * 1024 * 1024 << "256 MB";
        QTest::newRow("cpu unlimited") << "cpu" << qint64(0) << "unlimited";
        QTest::newRow("cpu") << "cpu" << qint64(1500000000) << "1.50 cores";
        QTest::newRow("memory") << "memory" << qint64(1024) * 1024 * 1024 << "1 GB";
        QTest::newRow("pids unlimited") << "pids" << qint64(-1) << "unlimited";
        QTest::newRow("pids") << "pids" << qint64(512) << "512";
    }
    void formatLimit()
    {
        QFETCH(QString, resource);
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(ContainerInsightsPanel::formatLimit(resource, value), text);
    }

    void findingsAlertsAndPills()
    {
        fake->onJson("GET", insightsPath,
            {{"stats", stats(120)},
                {"anomalies",
                    {{{"metric", "memory"}, {"kind", "leak"}, {"severity", "critical"}, {"message", "Grows."}},
                        {{"metric", "cpu"}, {"kind", "spike"}, {"severity", "info"}, {"message", "Peaked."}}}},
                {"recommendations",
                    {recommendation("memoryReservation", 0, 256 * 1024 * 1024), recommendation("cpu", 0, 1500000000),
                        recommendation("pids", 0, 512)}},
                {"suggestedLimits", {{"nanoCpus", 1500000000}, {"pidsLimit", 512}}},
                {"openAlerts",
                    {alert("anomaly", "cpu", "warning", std::nullopt),
                        alert("rule", "memory", "critical", std::nullopt),
                        alert("rule", "pids", "info", "Too many processes")}}});
        // Banner tones follow the order of openAlerts by severity: warning, critical, info.
        // Recommendations show current → suggested through formatLimit, and startedAt 600 s ago
        // gives "Firing since 10 min ago".
        ContainerResourcesScreen* tab = openTab(); // no review callback: not an administrator
        QTRY_VERIFY(test::showsText(tab, "Possible memory leak"));
        for (const QString text : {"Possible memory leak", "CPU spike", "Memory reservation: none → 256 MB",
                 "CPU limit: unlimited → 1.50 cores", "Process limit: unlimited → 512", "Abnormal cpu usage",
                 "Alert rule breached", "Too many processes", "Above its usual level. Firing since 10 min ago."})
            QVERIFY2(test::showsText(tab, text), qPrintable(text + " in " + test::visibleTexts(tab).join(" | ")));
        QVERIFY(!tab->findChild<QWidget*>("reviewLimits"));
        QList<StatusTone> banners;
        for (NoticeBanner* b : tab->findChildren<NoticeBanner*>())
            banners.append(b->tone());
        QCOMPARE(banners, (QList<StatusTone>{StatusTone::Warning, StatusTone::Failed, StatusTone::Neutral}));
        // Pills are keyed by label, so each severity's tone is checked once whatever the number of
        // pills.
        QHash<QString, StatusTone> pills;
        for (StatusPill* p : tab->findChildren<StatusPill*>())
            pills.insert(p->label(), p->tone());
        QCOMPARE(pills.value("Critical"), StatusTone::Failed);
        QCOMPARE(pills.value("Info"), StatusTone::Neutral);
        QCOMPARE(pills.value("Warning"), StatusTone::Warning);
    }

    // A 403 answer is shown as an access error.
    void insightsErrors()
    {
        fake->onJson("GET", insightsPath, {{"error", "denied"}}, 403);
        ContainerResourcesScreen* tab = openTab();
        QTRY_VERIFY(
            test::showsText(tab, "Couldn't load insights: You don't have access to this. Try signing in again."));
        // Once insights are stored a failed reload leaves them on screen, without the error.
        fake->onJson("GET", insightsPath, {{"stats", stats(90)}});
        tab->insights()->reload();
        QTRY_VERIFY(test::showsText(tab, "Current limits fit observed usage well."));
        fake->onJson("GET", insightsPath, {{"error", "down"}}, 500);
        tab->insights()->reload();
        // Waiting for the third request and then for loading to end makes sure the failed reload
        // has finished before the screen is checked.
        QTRY_COMPARE(fake->countOf("GET", insightsPath), 3);
        QTRY_VERIFY(!tab->insights()->loading());
        QTRY_VERIFY(test::showsText(tab, "Current limits fit observed usage well."));
        QVERIFY(!test::showsText(tab, "Couldn't load insights: ", true));
    }

    // Built without a settled inspection, the tab creates the insights panel but waits. An
    // inspection that fails with an error sends the request with no limits in its query.
    void failedInspectionAsksWithoutLimits()
    {
        window = new QWidget;
        auto* inspection = new ContainerInspection(window);
        auto* tab = new ContainerResourcesScreen(client, "s1", "c1", "running", inspection, {}, window);
        window->show();
        QTRY_VERIFY(tab->insights());
        QCOMPARE(fake->countOf("GET", insightsPath), 0); // waits for the inspection
        inspection->settle(std::nullopt, QStringLiteral("ApiException(404): gone"));
        QTRY_COMPARE(fake->countOf("GET", insightsPath), 1);
        QVERIFY(!fake->requestsTo("GET", insightsPath).first().hasQuery());
    }

    // Suggested limits fill the review dialog: 512 pids and 256 MB, from 256 × 1024² bytes.
    void reviewAndApplySavesAndAsksAgain()
    {
        fake->onJson("GET", insightsPath,
            {{"stats", stats(120)}, {"recommendations", {recommendation("pids", 0, 512)}},
                {"suggestedLimits",
                    {{"nanoCpus", 2000000000}, {"memoryLimitBytes", 256 * 1024 * 1024}, {"memoryReservationBytes", 0},
                        {"pidsLimit", 512}}}});
        fake->onJson("PATCH", "/api/servers/{s}/containers/{c}/resources", {{"success", true}});
        ContainerDetailScreen* page = openPage(true, 1);
        QWidget* apply = nullptr;
        QTRY_VERIFY((apply = page->findChild<QWidget*>("reviewLimits")));
        QTRY_COMPARE(fake->countOf("GET", insightsPath), 1);
        static_cast<QAbstractButton*>(apply)->click();
        TextField* pids = nullptr;
        QTRY_VERIFY((pids = test::field(page->window(), "Process limit (blank = unlimited)")));
        QCOMPARE(pids->text(), QStringLiteral("512"));
        QCOMPARE(test::field(page->window(), "Memory limit, in MB (blank = unlimited)")->text(), QStringLiteral("256"));
        // The control plane now holds the saved limits.
        fake->onJson(
            "POST", "/api/servers/{s}/containers/{c}/inspect", inspectionJson(2000000000, 256 * 1024 * 1024, 0, 512));
        // Saving sends one PATCH carrying pidsLimit 512. It then triggers a second inspection and
        // a new insights request that carries the saved limits, and the page reports changed().
        test::button(page->window(), "Save")->click();
        QTRY_COMPARE(fake->countOf("PATCH", "/api/servers/{s}/containers/{c}/resources"), 1);
        QCOMPARE(fake->requestsTo("PATCH", "/api/servers/{s}/containers/{c}/resources")
                     .first()
                     .json()["pidsLimit"]
                     .get<qint64>(),
            qint64(512));
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{s}/containers/{c}/inspect"), 2);
        QTRY_COMPARE(fake->countOf("GET", insightsPath), 2);
        const HttpRequest again = fake->requestsTo("GET", insightsPath).last();
        QCOMPARE(again.queryValue("pidsLimit"), QStringLiteral("512"));
        QCOMPARE(again.queryValue("nanoCpus"), QStringLiteral("2000000000"));
        QVERIFY(page->changed());
    }
};

} // namespace tst_container_resources

VORNICK_TEST_MAIN(tst_container_resources, TestContainerResources)
#include "tst_container_resources.moc"
