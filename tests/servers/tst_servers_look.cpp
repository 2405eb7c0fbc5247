// Renders the server list (wide and compact) and a server's detail page to PNG so that their look can
// be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tst_servers_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted fleet stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_model.h"
#include "features/servers/server_list_screen.h"
#include "look_support.h"
#include "server_fixtures.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include "test_main.h"
#include <QDir>
#include <QScrollBar>
#include <QtTest>

namespace tst_servers_look {

using namespace fixtures;

// Each test reads through client, which initTestCase points either at the scripted fake or at
// another control plane. firstOnline holds the id whose detail page is rendered. It is emptied
// when no fake is scripted, so the detail tests then take an id from the loaded list.
class TestServersLook : public test::LookTest {
    Q_OBJECT

    QString firstOnline = "s1";

    // Every {id} route answers the same for any id, so the detail reply is always s1's.
    // serverListFleet calls this again afterwards to put the four-server list back.
    void scriptFleet()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        FakeJson history = FakeJson::array();
        // 120 samples 30 s apart, oldest first: i = 120 is 3600 s before now and i = 1 is 30 s
        // before now. CPU swings between 15 and 55 %, memory between 56 and 68 %, and disk is 83.4
        // in the oldest sample and 81.02 in the newest.
        for (int i = 120; i >= 1; --i) {
            const double x = i / 9.0;
            history.push_back({{"recordedAt", iso(now.addSecs(-30 * i))}, {"cpuPercent", 35 + 20 * std::sin(x)},
                {"memPercent", 62 + 6 * std::sin(x / 2)}, {"diskPercent", 81 + 0.02 * i}});
        }
        // Two running containers and one exited, with one running container's id far longer than
        // the 12-character others.
        const FakeJson containers
            = FakeJson::array({container("c0ffee01a1b2", "web", "running", "nginx:1.25", "Up 5 days (healthy)"),
                container("c0ffee02b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1", "api", "running",
                    "ghcr.io/acme/api:2.3.1", "Up 5 days"),
                container("c0ffee04d4e5", "backup-job", "exited", "alpine:3.19", "Exited (0) 3 hours ago")});
        // s3 gets only a status, with none of the later values the other three carry. s4 is the
        // one offline server.
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "edge-01", "online", 3, "edge-01.lan", resources(38.2, 64.9, 81.3)),
                server("s2", "build-02", "online", 3 * 3600, "build-02.lan", resources(74.6, 91.2, 55)),
                server("s3", "gpu-03", "online", std::nullopt),
                server("s4", "db-04", "offline", 2 * 86400, "db-04.lan", resources(12, 48, 90))}));
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s1", "edge-01", "online", 3, "edge-01.lan", resources(38.2, 64.9, 81.3)), containers));
        fake->onJson("GET", "/api/servers/{id}/metrics", history);
        // Each stream connection handled here is sent a single frame stamped with the current
        // time, carrying CPU 41.5 and the same containers.
        fake->onSocket("/api/servers/{id}/stream", [containers](QWebSocket* s, const HttpRequest&) {
            s->sendTextMessage(QString::fromStdString(frame(QDateTime::currentDateTimeUtc(), 41.5, containers).dump()));
        });
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // A true result is the branch on which fake gets scripted. On the other branch no routes
        // are added and firstOnline is emptied.
        if (test::openLookControlPlane(fake, client)) {
            scriptFleet();
        } else {
            firstOnline = QString();
        }
    }

    void serverList_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("server-list-1024x700") << QSize(1024, 700);
        QTest::newRow("server-list-1440x900") << QSize(1440, 900);
        QTest::newRow("server-list-compact") << QSize(420, 900);
    }
    void serverList()
    {
        QFETCH(QSize, size);
        auto* screen = new ServerListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // Waits for at least one row so the saved image shows filled cards; the row's data tag
        // names the PNG.
        QTRY_VERIFY(screen->model()->rowCount() > 0);
        save(&navigator, QTest::currentDataTag());
    }

    // The focus rings that Tab draws: on the first card, then on its menu button.
    void serverListFocus()
    {
        auto* screen = new ServerListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(1024, 700);
        navigator.show();
        QApplication::setActiveWindow(&navigator);
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QTRY_VERIFY(screen->model()->rowCount() > 1);
        screen->grid()->setFocus(Qt::TabFocusReason);
        save(&navigator, "server-list-focus-card");
        QTest::keyClick(screen->grid(), Qt::Key_Tab);
        QTest::keyClick(screen->grid(), Qt::Key_Tab);
        QTest::keyClick(screen->grid(), Qt::Key_Tab);
        QTest::keyClick(screen->grid(), Qt::Key_Tab);
        save(&navigator, "server-list-focus-menu");
    }

    // A fleet of 5,000 servers at 1440 x 900, scrolled to its middle.
    void serverListFleet()
    {
        // Replacing /api/servers needs the fake, so against another control plane this test is
        // skipped.
        if (!fake)
            QSKIP("uses a scripted fleet");
        FakeJson fleet = FakeJson::array();
        // Every 50th server from i = 7 is offline (100 of 5000), and every 100th from i = 3 gets
        // no fourth value (50 servers). The percentages follow the index; for example, i = 2 gives
        // 74, 6 and 42.
        for (int i = 0; i < 5000; ++i) {
            const std::string id = "worker-" + std::to_string(i) + ".eu-west";
            fleet.push_back(server(id.c_str(), id.c_str(), i % 50 == 7 ? "offline" : "online",
                i % 100 == 3 ? std::nullopt : std::optional<qint64>(4), (id + ".internal").c_str(),
                resources(i * 37 % 100, i * 53 % 100, i * 71 % 100)));
        }
        fake->onJson("GET", "/api/servers", fleet);
        auto* screen = new ServerListScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(1440, 900);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_COMPARE(screen->model()->rowCount(), 5000);
        QScrollBar* bar = screen->grid()->verticalScrollBar();
        // A zero maximum would leave the bar at the top, so the scroll range must exist before
        // halving it.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        save(&navigator, "server-list-5000");
        // Restores the four-server list so that later tests see the same fleet as the earlier
        // ones.
        scriptFleet();
    }

    void serverDetail()
    {
        auto* root = new ServerListScreen(client.get(), true);
        PageNavigator navigator(root);
        navigator.resize(1200, 1150);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(root->model()->rowCount() > 0);
        // With firstOnline set, these defaults match the scripted s1. Otherwise the loop takes the
        // first row with lastResources set, because id is no longer empty after that.
        QString id = firstOnline, name = "edge-01";
        for (int i = 0; i < root->model()->rowCount(); ++i) {
            const Server& s = root->model()->row(i).server;
            if (id.isEmpty() && s.lastResources) {
                id = s.id;
                name = s.name;
            }
        }
        auto* page = new ServerDetailScreen(client.get(), id, name, true);
        auto pushed = navigator.push(page);
        QTRY_VERIFY(!page->containerRows().isEmpty());
        // Waits up to 8 s for more than two history samples, a set lastUpdate and a finished
        // history load.
        QTRY_VERIFY_WITH_TIMEOUT(page->samples().size() > 2 && page->lastUpdate() && !page->historyLoading(), 8000);
        save(&navigator, "server-detail");
        navigator.pop();
    }

    // The 24 h range with a day of samples one per 10 s, with a few short CPU spikes that must stay visible.
    void serverDetailDay()
    {
        if (fake) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            FakeJson day = FakeJson::array();
            // 8640 samples 10 s apart span exactly 24 h, oldest first. Rows with i % 1500 == 700
            // (i = 700, 2200, …, 8200) add 55 to CPU, giving six one-sample spikes, and disk rises
            // from 70 to 80 across the day.
            for (int i = 8639; i >= 0; --i) {
                const double x = i / 400.0;
                day.push_back({{"recordedAt", iso(now.addSecs(-10 * i))},
                    {"cpuPercent", 30 + 15 * std::sin(x) + 8 * std::sin(i / 7.0) + (i % 1500 == 700 ? 55 : 0)},
                    {"memPercent", 60 + 8 * std::sin(x / 3)}, {"diskPercent", 70 + 10.0 * (8639 - i) / 8639}});
            }
            // Only a request whose since query is 24h gets the day; any other range gets an empty
            // array.
            fake->on("GET", "/api/servers/{id}/metrics", [day](const HttpRequest& request, const auto&) {
                return HttpResponse::json(200, request.queryValue("since") == "24h" ? day : FakeJson::array());
            });
        }
        auto* root = new ServerListScreen(client.get(), true);
        PageNavigator navigator(root);
        navigator.resize(1200, 1150);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(root->model()->rowCount() > 0);
        const QString id = firstOnline.isEmpty() ? root->model()->row(0).server.id : firstOnline;
        auto* page = new ServerDetailScreen(client.get(), id, "edge-01", true);
        auto pushed = navigator.push(page);
        QTRY_VERIFY(!page->containerRows().isEmpty());
        // Set once the containers have arrived, so the range change asks for the 24 h history on a
        // page that is already open.
        page->setRange(std::chrono::hours(24));
        // Unlike serverDetail, no lastUpdate is needed here, only a finished history load with
        // more than two samples.
        QTRY_VERIFY_WITH_TIMEOUT(page->samples().size() > 2 && !page->historyLoading(), 8000);
        save(&navigator, "server-detail-day");
        navigator.pop();
    }
};

} // namespace tst_servers_look

VORNICK_TEST_MAIN(tst_servers_look, TestServersLook)
#include "tst_servers_look.moc"
