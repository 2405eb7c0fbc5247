/*
 * Tests the server detail screen against a fake control plane that serves the server detail, its
 * metric history and a WebSocket stream of frames. init registers a socket handler that appends
 * every stream the page opens to `streams`, so `send` can push a frame to the newest stream or a
 * chosen one, and `open` pushes a screen for server s1 onto the navigator. Pure checks of
 * mergeMetricHistory come first. The rest drive the screen through a history load that overlaps
 * live frames, range changes, trimming of the series, container rows, staleness, a dropped stream,
 * malformed frames and a failed detail load.
 */
#include "api/api_client.h"
#include "features/containers/container_detail_screen.h"
#include "features/servers/metric_grid.h"
#include "features/servers/metric_history.h"
#include "features/servers/server_container_row.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_menu_button.h"
#include "screen_test.h"
#include "server_fixtures.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/metric_card.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/status_pill.h"

#include <QProgressBar>
#include <QScrollArea>

namespace tst_server_detail {

using namespace fixtures;
using namespace std::chrono_literals;

namespace {

// A fixed UTC instant, so that t and shape turn sample times into small indices and back.
const QDateTime base = QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC);

QDateTime t(int i)
{
    // Index i lies 10·i seconds after base; t(3) is 30 seconds after it.
    return base.addSecs(10 * i);
}

QList<MetricSample> samples(std::initializer_list<int> times)
{
    QList<MetricSample> out;
    for (int i : times)
        out.append({t(i), double(i), 0, 0});
    return out;
}

// The sample times as their indices, with the cpu value telling where each came from.
QList<std::pair<int, double>> shape(const QList<MetricSample>& list)
{
    QList<std::pair<int, double>> out;
    for (const MetricSample& s : list)
        out.append({int(base.secsTo(s.recordedAt) / 10), s.cpuPercent});
    return out;
}

QStringList pills(ServerDetailScreen* page)
{
    QStringList out;
    // Labels come in row order, top to bottom.
    for (ServerContainerRow* row : page->containerRows())
        out << row->pill()->label();
    return out;
}

} // namespace

class TestServerDetail : public test::ScreenTest {
    Q_OBJECT

    QList<QPointer<QWebSocket>> streams;

    ServerDetailScreen* open(bool admin = true)
    {
        // The admin flag decides the menu and the deploy action, and 1100×900 is wide enough for
        // the cards to sit in one row.
        return push(new ServerDetailScreen(client, "s1", "edge", admin), {1100, 900});
    }

    void send(const FakeJson& frame, int stream = -1)
    {
        // -1 picks the newest stream. QList::value returns a null pointer for an index out of
        // range, so QVERIFY fails instead of crashing, as it also does when the socket was
        // deleted.
        QPointer<QWebSocket> s = streams.value(stream < 0 ? streams.size() - 1 : stream);
        QVERIFY(s);
        s->sendTextMessage(QString::fromStdString(frame.dump()));
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Cleared for each test, so the first stream a test sees is at index 0.
        streams.clear();
        fake->onSocket("/api/servers/{id}/stream", [this](QWebSocket* s, const HttpRequest&) { streams.append(s); });
    }
    void cleanup() { tearDown(); }

    void merge_data()
    {
        QTest::addColumn<QList<MetricSample>>("history");
        QTest::addColumn<QList<MetricSample>>("held");
        QTest::addColumn<QList<int>>("times");
        // Held samples later than the history's last time (3) are appended and the rest are
        // dropped: {1,2,3} with {2,3,4,5} gives 1 to 5.
        QTest::newRow("held after the history's end are kept")
            << samples({1, 2, 3}) << samples({2, 3, 4, 5}) << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("empty history keeps the held samples")
            << QList<MetricSample>{} << samples({2, 3, 4}) << QList<int>{2, 3, 4};
        // Every held sample (2, 3, 4) is at or before the history's end at 9, so all are dropped.
        QTest::newRow("later history replaces all") << samples({1, 5, 9}) << samples({2, 3, 4}) << QList<int>{1, 5, 9};
        QTest::newRow("nothing held") << samples({1, 2}) << QList<MetricSample>{} << QList<int>{1, 2};
        // No sorting: the order of each part stays as it came.
        QTest::newRow("unsorted parts stay as they are")
            << samples({3, 1, 4}) << samples({9, 2, 6, 5}) << QList<int>{3, 1, 4, 9, 6, 5};
    }
    void merge()
    {
        QFETCH(QList<MetricSample>, history);
        QFETCH(QList<MetricSample>, held);
        QFETCH(QList<int>, times);
        QList<int> got;
        // shape maps each sample back to its index; only the times are compared here.
        for (const auto& [time, value] : shape(mergeMetricHistory(history, held)))
            got << time;
        QCOMPARE(got, times);
    }

    void aHeldSampleAtTheHistorysEndIsDropped()
    {
        QList<MetricSample> history = samples({1, 2, 3});
        QList<MetricSample> held = samples({3, 4});
        held[0].cpuPercent = 77; // the held twin of the history's last point
        const auto merged = shape(mergeMetricHistory(history, held));
        // At time 3 the history's own value 3.0 wins over the held 77.
        const QList<std::pair<int, double>> expected{{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}};
        QCOMPARE(merged, expected);
    }

    void aFrameDuringTheHistoryLoadSurvivesTheMerge()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A heartbeat 2 seconds ago keeps the server online.
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s1", "edge", "online", 2, "edge.lan"),
                FakeJson::array({container("aaaaaaaaaaaa", "from-detail", "running")})));
        // Holding the metrics reply lets a frame arrive while the history is still loading.
        auto history = fake->defer("GET", "/api/servers/{id}/metrics");
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        QTRY_VERIFY(history->pending());
        QVERIFY(page->historyLoading());

        // This frame, one second old with cpu 55, is shown while the history loads.
        send(frame(now.addSecs(-1), 55, FakeJson::array({container("bbbbbbbbbbbb", "from-frame", "running")})));
        QTRY_COMPARE(page->samples().size(), 1);
        // The history's last point at now−1 equals the frame's time, so the frame is dropped and
        // 10, 20 and 30 remain.
        history->release(HttpResponse::json(200,
            FakeJson::array(
                {sample(now.addSecs(-30), 10), sample(now.addSecs(-20), 20), sample(now.addSecs(-1), 30)})));
        QTRY_VERIFY(!page->historyLoading());
        // The frame's time equals the history's last point: dropped.
        QCOMPARE(page->samples().size(), 3);

        send(frame(now, 66));
        // Once loaded, each live frame is appended directly, making 4 samples.
        QTRY_COMPARE(page->samples().size(), 4);
        fake->onJson("GET", "/api/servers/{id}/metrics",
            FakeJson::array({sample(now.addSecs(-40), 1), sample(now.addSecs(-5), 2)}));
        page->setRange(15min);
        QTRY_VERIFY(!page->historyLoading());
        // A 15-minute range is requested as since=15m.
        QVERIFY(fake->received("/api/servers/s1/metrics?since=15m"));
        QList<double> cpu;
        for (const MetricSample& s : page->samples())
            cpu << s.cpuPercent;
        QCOMPARE(cpu, (QList<double>{1, 2, 30, 66}));
        // The card value comes from the newest sample, 66.
        QCOMPARE(page->metrics()->cpu()->valueText(), QString("66%"));
    }

    // While a new range's history is read, the cards keep the line and summary of the range they show
    // and the progress strip runs; the answer, or a failure, then shows the chosen range.
    // The resource cards stand in a row on a wide page and stack when the window narrows while the page
    // is shown, also when the row's cards are wider together than the width where they stack; the page
    // then fits its width again.
    void theCardsStackWhenTheWindowNarrows()
    {
        fake->onJson(
            "GET", "/api/servers/{id}", detail(server("s1", "edge", "online", 2, "edge.lan"), FakeJson::array()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        fake->onJson("GET", "/api/servers/{id}/metrics",
            FakeJson::array({sample(now.addSecs(-20 * 3600), 100), sample(now.addSecs(-60), 100)}));
        ServerDetailScreen* page = open();
        page->setRange(24h);
        QTRY_COMPARE(page->metrics()->cpu()->summaryText(), QString("Avg 100% · peak 100% · last 24 h"));
        QVERIFY(page->metrics()->inOneRow());
        // Narrowed while the page is shown; at 600 wide the cards no longer sit in one row.
        page->window()->resize(600, 900);
        QTRY_VERIFY(!page->metrics()->inOneRow());
        auto* area = page->findChild<QScrollArea*>();
        QVERIFY(area);
        // On failure the message prints the content width against the viewport width.
        QTRY_VERIFY2(area->widget()->width() <= area->viewport()->width(),
            qPrintable(QStringLiteral("%1 > %2").arg(area->widget()->width()).arg(area->viewport()->width())));
    }

    void aNewRangeKeepsTheShownLineUntilItsHistoryIsRead_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("refused") << false;
    }
    void aNewRangeKeepsTheShownLineUntilItsHistoryIsRead()
    {
        QFETCH(bool, answered);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        fake->onJson(
            "GET", "/api/servers/{id}", detail(server("s1", "edge", "online", 2, "edge.lan"), FakeJson::array()));
        fake->onJson("GET", "/api/servers/{id}/metrics",
            FakeJson::array(
                {sample(now.addSecs(-50 * 60), 10), sample(now.addSecs(-20 * 60), 20), sample(now.addSecs(-60), 30)}));
        ServerDetailScreen* page = open();
        MetricCard* cpu = page->metrics()->cpu();
        QTRY_VERIFY(!page->historyLoading() && cpu->sparkline());
        QCOMPARE(cpu->summaryText(), QString("Avg 20% · peak 30% · last 1 h"));
        auto* progress = page->findChild<QProgressBar*>();
        // The progress strip is hidden while nothing is loading.
        QVERIFY(!progress->isVisibleTo(page));

        auto history = fake->defer("GET", "/api/servers/{id}/metrics");
        page->setRange(24h);
        QTRY_VERIFY(history->pending());
        // range() is the one asked for, while shownRange() stays the one whose data the cards
        // still show.
        QCOMPARE(page->range(), 24h);
        QCOMPARE(page->shownRange(), 1h);
        QVERIFY(progress->isVisibleTo(page));
        QVERIFY(cpu->sparkline());
        QCOMPARE(cpu->summaryText(), QString("Avg 20% · peak 30% · last 1 h"));
        // A live sample meanwhile joins the line that is shown.
        QTRY_COMPARE(streams.size(), 1);
        // The live 40 joins the shown line: average (10+20+30+40)/4 = 25, peak 40.
        send(frame(now, 40));
        QTRY_COMPARE(cpu->summaryText(), QString("Avg 25% · peak 40% · last 1 h"));
        QVERIFY(cpu->sparkline());

        // When answered, the 24 h history 60 and 30 plus the live 40 at now, which is later than
        // its end, give an average of 130/3 ≈ 43 and a peak of 60. When refused, the shown line is
        // kept and relabelled 24 h.
        if (answered)
            history->release(HttpResponse::json(
                200, FakeJson::array({sample(now.addSecs(-20 * 3600), 60), sample(now.addSecs(-60), 30)})));
        else
            history->release(HttpResponse::text(500, "down"));
        QTRY_VERIFY(!page->historyLoading());
        QCOMPARE(page->shownRange(), 24h);
        QVERIFY(!progress->isVisibleTo(page));
        QVERIFY(cpu->sparkline());
        QCOMPARE(cpu->summaryText(),
            answered ? QString("Avg 43% · peak 60% · last 24 h") : QString("Avg 25% · peak 40% · last 24 h"));
    }

    // A page left open keeps the newest samples only, from the history and from the stream alike.
    void theSeriesKeepTheNewestSamples()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int over = 5;
        // Five more samples than the cap, one per second, the last of them one second before now.
        const int loaded = int(ServerDetailScreen::maxSeriesLength) + over;
        FakeJson history = FakeJson::array();
        for (int i = 0; i < loaded; ++i)
            history.push_back(sample(now.addSecs(i - loaded), i % 100));
        fake->onJson("GET", "/api/servers/{id}/metrics", history);
        fake->onJson(
            "GET", "/api/servers/{id}", detail(server("s1", "edge", "online", 2, "edge.lan"), FakeJson::array()));
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        QTRY_COMPARE(page->samples().size(), ServerDetailScreen::maxSeriesLength);
        // The five oldest are trimmed, so the first kept sample is the one at index 5.
        QCOMPARE(page->samples().constFirst().recordedAt, now.addSecs(over - loaded));
        for (int i = 1; i <= 3; ++i)
            send(frame(now.addSecs(i), 50 + i));
        QTRY_COMPARE(page->samples().constLast().cpuPercent, 53.0);
        QCOMPARE(page->samples().size(), ServerDetailScreen::maxSeriesLength);
        QCOMPARE(page->samples().constFirst().recordedAt, now.addSecs(over + 3 - loaded));
    }

    // Rows stay with their containers: a frame that changes nothing recreates nothing, a changed
    // container is redrawn in its row, and only new and gone containers add and drop rows.
    void containerRowsAreKeptInPlace()
    {
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        const FakeJson web = container("aaaaaaaaaaaa", "web", "running", "nginx:1.25", "Up 2 days");
        const FakeJson db = container("bbbbbbbbbbbb", "db", "running", "postgres:16", "Up 2 days");
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s1", "edge", "online", 2, "edge.lan"), FakeJson::array({web, db})));
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        QTRY_COMPARE(page->containerRows().size(), 2);
        // QPointers show whether a row object was deleted, and the list shows whether rows were
        // replaced.
        const QList<ServerContainerRow*> first = page->containerRows();
        QPointer<ServerContainerRow> webRow = first[0];
        QPointer<ServerContainerRow> dbRow = first[1];

        const QDateTime now = QDateTime::currentDateTimeUtc();
        send(frame(now, 10, FakeJson::array({web, db})));
        // Two frames with the same containers as the detail must leave the rows alone.
        send(frame(now.addSecs(1), 11, FakeJson::array({web, db})));
        QTRY_COMPARE(page->samples().size(), 2);
        // Whatever a rebuild deletes goes with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page->containerRows(), first);
        QVERIFY(webRow && dbRow);
        QCOMPARE(page->containerCard()->findChildren<ServerContainerRow*>().size(), 2);

        // db changes state, web is gone and cache is new.
        const FakeJson dbStopped = container("bbbbbbbbbbbb", "db", "exited", "postgres:16", "Exited (0)");
        const FakeJson cache = container("cccccccccccc", "cache", "running", "redis:7");
        send(frame(now.addSecs(2), 12, FakeJson::array({dbStopped, cache})));
        QTRY_COMPARE(page->samples().size(), 3);
        // web's row is deleted once its container disappears from a frame.
        QTRY_VERIFY(!webRow);
        QCOMPARE(page->containerRows().size(), 2);
        // The same db row object is reused and now comes first, following the frame's order.
        QCOMPARE(page->containerRows()[0], dbRow.data());
        QCOMPARE(dbRow->subtitle(), QString("Exited (0)"));
        QCOMPARE(pills(page).constFirst(), page->containerRows()[0]->pill()->label());
        QVERIFY(pills(page).constFirst() != QString("Running"));
        // The id line is the id, two spaces, a middle dot, two spaces and the image.
        QCOMPARE(page->containerRows()[1]->idLine(), QString("cccccccccccc  ·  redis:7"));
        QCOMPARE(page->containerCard()->findChildren<ServerContainerRow*>().size(), 2);
    }

    void detailArrivingAfterAFrameListsItsContainersUntilTheNext()
    {
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        // The detail reply is held so that a frame arrives before it.
        auto detailReply = fake->defer("GET", "/api/servers/{id}");
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        send(frame(QDateTime::currentDateTimeUtc(), 5, FakeJson::array({container("f1", "from-frame", "running")})));
        QTRY_COMPARE(page->samples().size(), 1);
        QTRY_VERIFY(detailReply->pending());
        // A 300-second-old heartbeat would read as disconnected, but the earlier frame is newer.
        detailReply->release(HttpResponse::json(200,
            detail(server("s1", "edge", "online", 300, "edge.lan"),
                FakeJson::array({container("d1", "from-detail", "running"), container("d2", "other", "exited")}))));
        QTRY_COMPARE(page->containerRows().size(), 2);
        // The frame's time stays the last update, so the server reads online.
        QCOMPARE(page->statusPill()->label(), QString("Online"));
        // The next frame replaces the detail's list with its own single container.
        send(frame(QDateTime::currentDateTimeUtc(), 6, FakeJson::array({container("f1", "from-frame", "running")})));
        QTRY_COMPARE(page->containerRows().size(), 1);
        QCOMPARE(page->containers().constFirst().name, QString("from-frame"));
    }

    void silentForOver180SecondsReadsDisconnected()
    {
        const std::string shortId(12, 'a');
        // 12 characters plus 52 gives a 64-character id; its row shows only the first 12
        // characters, and there is no image text because the container has none.
        const std::string longId = std::string("0123456789ab").append(52, 'f');
        // A heartbeat 181 seconds old is past the 180-second limit and reads as "3 min ago".
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s1", "edge", "online", 181, "edge.lan"),
                FakeJson::array({container(shortId, "web", "running", "nginx:1.25", "Up 2 days"),
                    container(longId, "db", "exited")})));
        fake->onJson("GET", "/api/servers/{id}/metrics",
            FakeJson::array({sample(QDateTime::currentDateTimeUtc().addSecs(-300), 10),
                sample(QDateTime::currentDateTimeUtc().addSecs(-190), 12)}));
        ServerDetailScreen* page = open();
        QTRY_COMPARE(page->containerRows().size(), 2);
        QTRY_COMPARE(page->samples().size(), 2);

        QCOMPARE(page->bannerTitle(), QString("Server disconnected"));
        QCOMPARE(
            page->bannerText(), QString("The agent last reported 3 min ago. Values below are the last ones received."));
        // Reconnect belongs to a paused stream, not to a disconnected server.
        QVERIFY(!test::button(page, "Reconnect"));
        // Stale containers show Unknown, and their subtitle names the last state, with "exited"
        // reading as "Was stopped".
        QCOMPARE(pills(page), (QStringList{"Unknown", "Unknown"}));
        QCOMPARE(page->containerRows()[0]->subtitle(), QString("Was running · 3 min ago"));
        QCOMPARE(page->containerRows()[1]->subtitle(), QString("Was stopped · 3 min ago"));
        QCOMPARE(page->containerRows()[0]->idLine(), QString::fromStdString(shortId) + "  ·  nginx:1.25");
        QCOMPARE(page->containerRows()[1]->idLine(), QString("0123456789ab"));
        QCOMPARE(page->metrics()->cpu()->pill()->label, QString("Stale"));
        // Remove is enabled while the server is disconnected; for an online server it is disabled,
        // as theStreamEndingPausesUntilReconnect shows.
        QVERIFY(page->menuButton()->removeEnabled());

        // Opening a container hands over the row's record.
        QTest::mouseClick(page->containerRows()[1], Qt::LeftButton);
        // The container screen is pushed above the server page.
        QTRY_COMPARE(navigator->depth(), 2);
        auto* container = qobject_cast<ContainerDetailScreen*>(navigator->top());
        QVERIFY(container);
        QCOMPARE(container->container().containerId, QString::fromStdString(longId));
    }

    void theStreamEndingPausesUntilReconnect()
    {
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s1", "edge", "online", 1, "edge.lan"),
                FakeJson::array({container("c1", "web", "running", nullptr, "Up 1 hour")})));
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        QTRY_COMPARE(page->containerRows().size(), 1);
        QCOMPARE(pills(page), QStringList{"Running"});
        QVERIFY(!page->banner());
        QVERIFY(!page->menuButton()->removeEnabled());

        // Closing the stream from the server side pauses live updates.
        streams[0]->close();
        QTRY_VERIFY(page->streamPaused());
        QCOMPARE(page->bannerTitle(), QString("Live updates paused"));
        QCOMPARE(page->bannerText(),
            QString("Lost the live connection to the control plane. Values below may be out of date."));
        QCOMPARE(page->banner()->tone(), StatusTone::Warning);
        QCOMPARE(pills(page), QStringList{"Unknown"});
        QCOMPARE(page->containerRows()[0]->subtitle(), QString("Was running · just now"));

        // Reconnect loads the history once more and opens a second stream.
        const int historyLoads = fake->countOf("GET", "/api/servers/{id}/metrics");
        test::button(page, "Reconnect")->click();
        // The banner goes at once, before any frame.
        QVERIFY(!page->streamPaused());
        QVERIFY(page->bannerTitle().isEmpty());
        QTRY_COMPARE(streams.size(), 2);
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{id}/metrics"), historyLoads + 1);
        QTRY_VERIFY(!page->historyLoading());
        QVERIFY(!page->streamPaused());
        send(frame(QDateTime::currentDateTimeUtc(), 12, FakeJson::array({container("c1", "web", "running")})));
        QTRY_COMPARE(page->samples().size(), 1);
        QVERIFY(!page->streamPaused());
    }

    void badFramesAreDropped()
    {
        fake->onJson("GET", "/api/servers/{id}", detail(server("s1", "edge", "online", 1), FakeJson::array()));
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        ServerDetailScreen* page = open();
        QTRY_COMPARE(streams.size(), 1);
        QTRY_VERIFY(test::showsText(page, "No containers on this server yet. Use Deploy app to start one."));
        // These are non-JSON text, a JSON array, a wrong field type and a binary message; the
        // binary one is dropped even though its content is a valid frame.
        streams[0]->sendTextMessage("not json");
        streams[0]->sendTextMessage("[1,2]");
        streams[0]->sendTextMessage(R"({"resources":{"cpuPercent":"high"},"containers":[],"updatedAt":"x"})");
        streams[0]->sendBinaryMessage(QByteArray::fromStdString(frame(QDateTime::currentDateTimeUtc(), 9).dump()));
        send(frame(QDateTime::currentDateTimeUtc(), 42));
        // Only the final text frame counts, so there is one sample with cpu 42.
        QTRY_COMPARE(page->samples().size(), 1);
        QCOMPARE(page->samples().constFirst().cpuPercent, 42.0);
        // The first history request uses the default 1 h range.
        QCOMPARE(fake->requestsTo("GET", "/api/servers/{id}/metrics").constFirst().target,
            QByteArray("/api/servers/s1/metrics?since=1h"));
        QVERIFY(!page->streamPaused());
        // Bad frames neither pause the page nor close the socket.
        QVERIFY(streams[0] && streams[0]->state() == QAbstractSocket::ConnectedState);
    }

    void aFailedDetailLoadRetriesOnlyTheDetail()
    {
        // The 404 reply's text body is shown under the error title.
        fake->on("GET", "/api/servers/{id}", HttpResponse::text(404, "server not found"));
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        ServerDetailScreen* page = open(false);
        QTRY_VERIFY(test::showsText(page, "Couldn't load this server"));
        QVERIFY(test::showsText(page, "server not found"));
        QTRY_COMPARE(streams.size(), 1);
        // The history loaded once despite the failed detail; Retry must fetch only the detail.
        const int history = fake->countOf("GET", "/api/servers/{id}/metrics");

        fake->onJson("GET", "/api/servers/{id}", detail(server("s1", "edge", "online", 1), FakeJson::array()));
        test::button(page, "Retry")->click();
        QTRY_VERIFY(test::showsText(page, "No containers on this server yet. Use Deploy app to start one."));
        QCOMPARE(fake->countOf("GET", "/api/servers/{id}"), 2);
        QCOMPARE(fake->countOf("GET", "/api/servers/{id}/metrics"), history);
        // Retry opens no new stream.
        QCOMPARE(streams.size(), 1);
        // Non-administrators get neither the deploy action nor the menu.
        QVERIFY(!page->menuButton());
        QVERIFY(!test::button(page, "Deploy app"));
    }
};

} // namespace tst_server_detail

// Expands to the test entry point for this class.
VORNICK_TEST_MAIN(tst_server_detail, TestServerDetail)
#include "tst_server_detail.moc"
