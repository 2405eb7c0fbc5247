/*
 * Tests a RuntimeStatusBar that reads GET /api/servers from a fake server, picks one server, and
 * shows its CPU, RAM and disk figures along with a status text, a server selector and a terminal
 * button. Each test sets up its handler on `fake` before makeBar builds and shows the bar, because
 * the bar sends its first read by itself and the tests wait for that read with QTRY macros. init
 * starts the fake and empties `opened`, which gathers every server the terminal callback passes
 * back; cleanup tears the fake down. Results are read from child widgets, found by object name or
 * by the order of the ResourceFigure children.
 */
#include "api/api_client.h"
#include "features/shell/resource_figure.h"
#include "features/shell/runtime_status_bar.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"

#include "test_main.h"
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace tst_runtime_status_bar {

namespace {

// Builds a server record whose host fields are fixed and whose name is "srv-" plus the id. When
// heartbeatAgo is set, lastHeartbeatAt is that many seconds before now, so 600 gives a heartbeat
// ten minutes old. When resources is not null, it becomes lastResources.
FakeJson server(
    const QString& id, const QString& status, std::optional<qint64> heartbeatAgo, FakeJson resources = nullptr)
{
    FakeJson s{{"id", id.toStdString()}, {"name", ("srv-" + id).toStdString()}, {"hostname", "h"}, {"os", "linux"},
        {"arch", "amd64"}, {"agentVersion", "1.0"}, {"status", status.toStdString()},
        {"createdAt", "2024-01-01T00:00:00Z"}};
    // With no heartbeatAgo, the record has no lastHeartbeatAt key at all, rather than a null one.
    if (heartbeatAgo)
        s["lastHeartbeatAt"]
            = QDateTime::currentDateTimeUtc().addSecs(-*heartbeatAgo).toString(Qt::ISODate).toStdString();
    if (!resources.is_null())
        s["lastResources"] = resources;
    return s;
}

// online and offline both use a heartbeat five seconds old, so the status field is the only thing
// that differs between them.
FakeJson online(const QString& id, FakeJson resources = nullptr)
{
    return server(id, "online", 5, std::move(resources));
}

FakeJson offline(const QString& id, FakeJson resources = nullptr)
{
    return server(id, "offline", 5, std::move(resources));
}

} // namespace

class TestRuntimeStatusBar : public test::ScreenTest {
    Q_OBJECT

    QList<Server> opened;

    // The callback appends to `opened`, which the terminal test counts. Width 500 is used for the
    // compact selector case. The caller owns the returned bar, and every test wraps it in a
    // unique_ptr.
    RuntimeStatusBar* makeBar(bool isAdmin, int width = 900)
    {
        auto* bar = new RuntimeStatusBar(client, isAdmin, [this](const Server& s) { opened.append(s); });
        bar->resize(width, 33);
        bar->show();
        return bar;
    }
    static QString figure(RuntimeStatusBar* bar, int index)
    {
        // The tests read index 0 as CPU, 1 as RAM and 2 as Disk, so they rely on the order in
        // which findChildren returns the ResourceFigure children.
        return bar->findChildren<ResourceFigure*>().at(index)->text();
    }
    static QPushButton* terminal(RuntimeStatusBar* bar)
    {
        return bar->findChild<QPushButton*>(QStringLiteral("status-bar-terminal"));
    }

private slots:
    void init()
    {
        startFake();
        // Emptied for every test and data row, so clicks from an earlier row are not counted in
        // the next one.
        opened.clear();
    }
    void cleanup() { tearDown(); }

    // Holds the first read open to check that a refresh during it sends no second request. Then it
    // checks what an empty list shows: placeholders, and a disabled selector and terminal.
    void pollsNeverOverlap()
    {
        auto held = fake->defer("GET", "/api/servers");
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true));
        // The bar started this request by itself; no refresh was called.
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(bar->isRefreshing());
        QCOMPARE(bar->statusText(), QStringLiteral("Loading metrics…"));
        test::await(bar->refresh()); // a tick while the read is under way starts nothing
        QCOMPARE(fake->countOf("GET", "/api/servers"), 1);
        // Releasing with an empty array drives the "No servers connected" case checked below.
        held->release(HttpResponse::json(200, FakeJson::array()));
        QTRY_VERIFY(!bar->isRefreshing());
        QCOMPARE(bar->statusText(), QStringLiteral("No servers connected"));
        QVERIFY(!bar->findChild<QToolButton*>(QStringLiteral("metricsServerSelector"))->isEnabled());
        QVERIFY(!terminal(bar.get())->isEnabled());
        QCOMPARE(figure(bar.get(), 0), QStringLiteral("CPU —"));
        QCOMPARE(figure(bar.get(), 1), QStringLiteral("RAM — / —"));
        QCOMPARE(figure(bar.get(), 2), QStringLiteral("Disk — / — limit"));
    }

    // `servers` is captured by reference, so each reassignment changes the answer to the next
    // refresh. The rules checked are: the first online server by default; an offline server the
    // user picks stays picked while it is listed; once it is gone, the choice falls back to the
    // first online server; with none online, the first server; an empty list clears the choice.
    void selectionFollowsTheList()
    {
        FakeJson servers = FakeJson::array({offline("a"), online("b")});
        fake->on("GET", "/api/servers",
            [&](const HttpRequest&, const QHash<QString, QString>&) { return HttpResponse::json(200, servers); });
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true));
        QTRY_VERIFY(bar->selected().has_value());
        QCOMPARE(bar->selected()->id, QStringLiteral("b")); // the first online server

        bar->select(QStringLiteral("a")); // an offline server chosen by the user stays chosen
        test::await(bar->refresh());
        QCOMPARE(bar->selected()->id, QStringLiteral("a"));
        QVERIFY(test::showsText(bar.get(), QStringLiteral("Last reported")));
        QVERIFY(!terminal(bar.get())->isEnabled());

        // The fallback lands on "b", the first online server, not on "c", the first in the list.
        servers = FakeJson::array({offline("c"), online("b")}); // "a" disappeared
        test::await(bar->refresh());
        QCOMPARE(bar->selected()->id, QStringLiteral("b"));

        servers = FakeJson::array({offline("c"), offline("d")}); // nobody online: the first one
        test::await(bar->refresh());
        QCOMPARE(bar->selected()->id, QStringLiteral("c"));
        QVERIFY(!test::showsText(bar.get(), QStringLiteral("srv-c · Online")));
        QVERIFY(test::showsText(bar.get(), QStringLiteral("srv-c · Offline")));

        servers = FakeJson::array();
        test::await(bar->refresh());
        QVERIFY(!bar->selected());
    }

    // Each row gives the lastResources JSON and the expected texts. The CPU tone thresholds sit at
    // 75 (Warning) and 95 (Failed).
    void figures_data()
    {
        QTest::addColumn<QString>("resources");
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("ram");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<int>("cpuTone"); // -1: onSurfaceVariant

        // Byte totals take over from the percentages: 1024 used of 2048 shows "1 KB / 2 KB", and
        // 2048 of 10240 shows "2 KB / 10 KB", so one KB is 1024 bytes. CPU 45.67 rounds to 45.7.
        QTest::newRow("bytes") << R"({"cpuPercent":45.67,"memPercent":50,"diskPercent":20,"totalMemoryBytes":2048,
            "totalDiskBytes":10240,"usedMemoryBytes":1024,"usedDiskBytes":2048})"
                               << "CPU 45.7%"
                               << "RAM 1 KB / 2 KB"
                               << "Disk 2 KB / 10 KB limit" << -1;
        // Zero totals fall back to the percentage with a dash. CPU 103.2 is shown capped at 100.0
        // but still gets the Failed tone, and 7.25 is expected as 7.3.
        QTest::newRow("over 100 and percentages") << R"({"cpuPercent":103.2,"memPercent":61,"diskPercent":7.25,
            "totalMemoryBytes":0,"totalDiskBytes":0})"
                                                  << "CPU 100.0%"
                                                  << "RAM 61.0% / —"
                                                  << "Disk 7.3% / — limit" << int(StatusTone::Failed);
        QTest::newRow("just under 75") << R"({"cpuPercent":74.9,"memPercent":0,"diskPercent":0})"
                                       << "CPU 74.9%"
                                       << "RAM 0.0% / —"
                                       << "Disk 0.0% / — limit" << -1;
        QTest::newRow("75 is a warning") << R"({"cpuPercent":75.0,"memPercent":0,"diskPercent":0})"
                                         << "CPU 75.0%"
                                         << "RAM 0.0% / —"
                                         << "Disk 0.0% / — limit" << int(StatusTone::Warning);
        QTest::newRow("95 failed") << R"({"cpuPercent":95,"memPercent":0,"diskPercent":0})"
                                   << "CPU 95.0%"
                                   << "RAM 0.0% / —"
                                   << "Disk 0.0% / — limit" << int(StatusTone::Failed);
        // A negative CPU reading is shown as 0.0%.
        QTest::newRow("negative") << R"({"cpuPercent":-3,"memPercent":0,"diskPercent":0})"
                                  << "CPU 0.0%"
                                  << "RAM 0.0% / —"
                                  << "Disk 0.0% / — limit" << -1;
    }
    void figures()
    {
        QFETCH(QString, resources);
        QFETCH(QString, cpu);
        QFETCH(QString, ram);
        QFETCH(QString, disk);
        QFETCH(int, cpuTone);
        fake->onJson("GET", "/api/servers", FakeJson::array({online("a", FakeJson::parse(resources.toStdString()))}));
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true));
        QTRY_VERIFY(bar->selected().has_value());
        QCOMPARE(figure(bar.get(), 0), cpu);
        QCOMPARE(figure(bar.get(), 1), ram);
        QCOMPARE(figure(bar.get(), 2), disk);
        // A cpuTone of -1 expects the theme's plain onSurfaceVariant. Any other value expects the
        // colour of that StatusTone.
        const QColor expected
            = cpuTone < 0 ? AppTheme::current().colors.onSurfaceVariant : toneColor(StatusTone(cpuTone));
        QCOMPARE(bar->findChildren<ResourceFigure*>().at(0)->iconColor(), expected);
        QCOMPARE(bar->statusText(), QStringLiteral("Online"));
        QVERIFY(!test::showsText(bar.get(), QStringLiteral("Last reported")));
    }

    // After a 500 answer, the figures from the last good read stay, the status reads "Metrics
    // unavailable", the retry button appears and the terminal is disabled. Clicking retry sends
    // exactly one read and restores the Online state.
    void failureKeepsTheLastFiguresAndRetries()
    {
        bool failing = false;
        fake->on("GET", "/api/servers", [&](const HttpRequest&, const QHash<QString, QString>&) {
            if (failing)
                return HttpResponse::text(500, "down");
            return HttpResponse::json(200,
                FakeJson::array({online("a",
                    FakeJson::parse(
                        R"({"cpuPercent":12,"memPercent":1,
                                                                           "diskPercent":1})"))}));
        });
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true));
        QTRY_VERIFY(bar->selected().has_value());
        auto* retry = bar->findChild<QToolButton*>(QStringLiteral("retryMetrics"));
        QVERIFY(!retry->isVisibleTo(bar.get()));
        QVERIFY(terminal(bar.get())->isEnabled());

        failing = true;
        test::await(bar->refresh());
        QCOMPARE(bar->statusText(), QStringLiteral("Metrics unavailable"));
        QVERIFY(test::showsText(bar.get(), QStringLiteral("srv-a · Metrics unavailable")));
        QCOMPARE(figure(bar.get(), 0), QStringLiteral("CPU 12.0%"));
        QVERIFY(test::showsText(bar.get(), QStringLiteral("Last reported")));
        QVERIFY(retry->isVisibleTo(bar.get()));
        QCOMPARE(retry->toolTip(), QStringLiteral("Retry metrics"));
        QVERIFY(!terminal(bar.get())->isEnabled());

        failing = false;
        // The count is taken just before the click, so the check that follows expects exactly one
        // request more, coming from the retry.
        const int before = fake->countOf("GET", "/api/servers");
        retry->click();
        QTRY_COMPARE(bar->statusText(), QStringLiteral("Online"));
        QCOMPARE(fake->countOf("GET", "/api/servers"), before + 1);
        QVERIFY(!retry->isVisibleTo(bar.get()));
    }

    // The terminal is enabled only for an admin with an online server. A viewer gets the same
    // tooltip whatever the server state.
    void terminal_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<bool>("serverOnline");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("admin, online") << true << true << true << "Open the host terminal";
        QTest::newRow("admin, offline") << true << false << false << "Connect a server to open its host terminal";
        QTest::newRow("viewer, online") << false << true << false << "Administrator access required for terminals";
        QTest::newRow("viewer, offline") << false << false << false << "Administrator access required for terminals";
    }
    void terminal()
    {
        QFETCH(bool, isAdmin);
        QFETCH(bool, serverOnline);
        QFETCH(bool, enabled);
        QFETCH(QString, tooltip);
        // The "offline" case keeps status "online" but has a heartbeat 600 seconds old, so a stale
        // heartbeat alone must make the bar treat the server as not online.
        fake->onJson("GET", "/api/servers", FakeJson::array({serverOnline ? online("a") : server("a", "online", 600)}));
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(isAdmin));
        QTRY_VERIFY(bar->selected().has_value());
        QPushButton* button = terminal(bar.get());
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->toolTip(), tooltip);
        // The button is clicked even when disabled. QAbstractButton::click does nothing on a
        // disabled button, so `opened` must stay empty then.
        button->click();
        QCOMPARE(opened.size(), enabled ? 1 : 0);
        if (enabled)
            QCOMPARE(opened.constFirst().id, QStringLiteral("a"));
    }

    // A server's name shows in the selector's menu as typed: "&" is no shortcut marker.
    void serverMenuShowsNamesAsTyped()
    {
        FakeJson named = online("a");
        named["name"] = "R&D lab";
        fake->onJson("GET", "/api/servers", FakeJson::array({named}));
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true));
        QTRY_VERIFY(bar->selected().has_value());
        QMenu* menu = bar->findChild<QToolButton*>(QStringLiteral("metricsServerSelector"))->menu();
        // Emitted by hand so the menu fills its entries without being popped up on screen.
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 1);
        QAction* item = menu->actions().constFirst();
        QCOMPARE(item->iconText(), QStringLiteral("R&D lab · Online"));
        // text() may hold an escaped form of the name. Finding no mnemonic in it shows that the
        // "&" is not taken as a shortcut marker.
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());
    }

    // At 500 px the selector is expected to shrink to 44 px with no label. At 900 px it widens to
    // 180 px and shows "name · status". QTRY waits for the layout to catch up after the resize.
    void compactSelectorShowsOnlyTheDot()
    {
        fake->onJson("GET", "/api/servers", FakeJson::array({online("a")}));
        std::unique_ptr<RuntimeStatusBar> bar(makeBar(true, 500));
        QTRY_VERIFY(bar->selected().has_value());
        auto* selector = bar->findChild<QToolButton*>(QStringLiteral("metricsServerSelector"));
        QCOMPARE(selector->width(), 44);
        QVERIFY(!test::showsText(bar.get(), QStringLiteral("srv-a · Online")));
        bar->resize(900, 33);
        QTRY_COMPARE(selector->width(), 180);
        QVERIFY(test::showsText(bar.get(), QStringLiteral("srv-a · Online")));
    }
};

} // namespace tst_runtime_status_bar

VORNICK_TEST_MAIN(tst_runtime_status_bar, TestRuntimeStatusBar)
#include "tst_runtime_status_bar.moc"
