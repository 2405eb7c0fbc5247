#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/servers/confirm_and_remove_server.h"
#include "features/servers/server_card.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_grid_layout.h"
#include "features/servers/server_list_screen.h"
#include "features/servers/server_menu_button.h"
#include "features/servers/usage_meter.h"
#include "server_fixtures.h"
#include "test_support.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"

#include "test_main.h"
#include <QScrollArea>

namespace tst_server_list {

using namespace fixtures;

namespace {

FakeJson mixedFleet()
{
    return FakeJson::array({
        server("s1", "edge", "online", 5, "edge.lan", resources(12, 40, 30)),
        server("s2", "fresh", "online", std::nullopt, "fresh.lan"),
        server("s3", "gone", "offline", 30, "", resources(50, 50, 50)),
        server("s4", "quiet", "online", 200, "quiet.lan", resources(10, 10, 10)),
    });
}

ServerCard* cardNamed(ServerListScreen* screen, const QString& name)
{
    for (ServerCard* card : screen->cards())
        if (card->server().name == name)
            return card;
    return nullptr;
}

ConfirmDialog* shownConfirm(QWidget* owner)
{
    for (ConfirmDialog* d : owner->findChildren<ConfirmDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

QList<std::pair<QString, QString>> counters(ServerListScreen* screen)
{
    QList<std::pair<QString, QString>> out;
    for (SummaryStat* s : screen->intro()->findChildren<SummaryStat*>())
        if (s->isVisibleTo(screen))
            out.append({s->value(), s->label()});
    return out;
}

} // namespace

class TestServerList : public QObject {
    Q_OBJECT

    FakeControlPlane* fake = nullptr;
    ApiClient* client = nullptr;
    PageNavigator* navigator = nullptr;

    ServerListScreen* open(bool admin, int width = 1112)
    {
        auto* screen = new ServerListScreen(client, admin);
        navigator = new PageNavigator(screen);
        navigator->resize(width, 900);
        navigator->show();
        return screen;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        fake = new FakeControlPlane;
        client = new ApiClient(fake->baseUrl());
        fake->onSocket("/api/servers/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
    }
    void cleanup()
    {
        delete navigator;
        navigator = nullptr;
        delete client;
        delete fake;
    }

    void cardsAndCounters()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->cards().size(), 4);

        // A server still waiting for its agent counts in neither online nor disconnected.
        const QList<std::pair<QString, QString>> expected{{"1", "online"}, {"2", "disconnected"}, {"4", "total"}};
        QCOMPARE(counters(screen), expected);

        ServerCard* edge = cardNamed(screen, "edge");
        QVERIFY(test::showsText(edge, "edge.lan  ·  linux/amd64"));
        QVERIFY(test::showsText(edge, "Seen just now"));
        QCOMPARE(edge->pill()->label(), QString("Online"));
        QCOMPARE(edge->meters().size(), 3);

        ServerCard* fresh = cardNamed(screen, "fresh");
        QCOMPARE(fresh->pill()->label(), QString("Waiting for agent"));
        QCOMPARE(fresh->pill()->tone(), StatusTone::Neutral);
        QVERIFY(test::showsText(fresh, "Never reported"));
        QVERIFY(test::showsText(fresh, "No resource data yet"));

        ServerCard* gone = cardNamed(screen, "gone");
        QVERIFY(test::showsText(gone, "linux/amd64"));
        QCOMPARE(gone->pill()->tone(), StatusTone::Failed);
        for (UsageMeter* meter : gone->meters())
            QCOMPARE(meter->numberColor(), AppColors::muted());
        QCOMPARE(cardNamed(screen, "quiet")->pill()->label(), QString("Disconnected"));

        // The menu's item is choosable only for a disconnected server.
        for (const char* name : {"edge", "fresh"}) {
            ServerMenuButton* menu = cardNamed(screen, name)->menuButton();
            QVERIFY(!menu->removeEnabled());
            QCOMPARE(menu->subtitle(), QString("Only disconnected servers can be removed"));
        }
        for (const char* name : {"gone", "quiet"}) {
            QVERIFY(cardNamed(screen, name)->menuButton()->removeEnabled());
            QVERIFY(cardNamed(screen, name)->menuButton()->subtitle().isEmpty());
        }
        QVERIFY(test::button(screen, "Add server"));
    }

    void nonAdministratorsGetNoMenuNorAddButton()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(false);
        QTRY_COMPARE(screen->cards().size(), 4);
        for (ServerCard* card : screen->cards()) {
            QVERIFY(!card->menuButton());
            QVERIFY(test::button(card, "Deploy"));
        }
        QVERIFY(!test::button(screen, "Add server"));
    }

    void meterTones_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("number");
        const QColor normal = AppColors::metricLine(), onSurface = AppTheme::current().colors.onSurface;
        const QColor warning = toneColor(StatusTone::Warning), failed = toneColor(StatusTone::Failed);
        QColor staleBar = toneColor(StatusTone::Neutral);
        staleBar.setAlphaF(0.5f);
        QTest::newRow("healthy") << 42.0 << false << "42%" << 0.42 << normal << onSurface;
        QTest::newRow("74.6 rounds into warning") << 74.6 << false << "75%" << 0.746 << warning << warning;
        QTest::newRow("89.4 stays warning") << 89.4 << false << "89%" << 0.894 << warning << warning;
        QTest::newRow("89.5 rounds into failed") << 89.5 << false << "90%" << 0.895 << failed << failed;
        QTest::newRow("over 100 fills the bar") << 130.0 << false << "130%" << 1.0 << failed << failed;
        QTest::newRow("negative leaves it empty") << -5.0 << false << "-5%" << 0.0 << normal << onSurface;
        QTest::newRow("stale is muted") << 95.0 << true << "95%" << 0.95 << staleBar << AppColors::muted();
    }
    void meterTones()
    {
        QFETCH(double, value);
        QFETCH(bool, stale);
        UsageMeter meter(QStringLiteral("CPU"), value, stale);
        QTEST(meter.valueText(), "text");
        QFETCH(double, fill);
        QVERIFY2(qAbs(meter.fill() - fill) < 1e-9, qPrintable(QString::number(meter.fill())));
        QTEST(meter.barColor(), "bar");
        QTEST(meter.numberColor(), "number");
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        QTest::newRow("1112") << 1112 << 3 << 352.0;
        QTest::newRow("1111") << 1111 << 2 << 533.5;
        QTest::newRow("712") << 712 << 2 << 334.0;
        QTest::newRow("711") << 711 << 1 << 679.0;
        QTest::newRow("400") << 400 << 1 << 368.0;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QTEST(ServerGridLayout::columnsFor(width), "columns");
        QTEST(ServerGridLayout::cardWidthFor(width), "cardWidth");
    }

    void gridPlacesCardsInTheContentWidth()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true, 1112);
        QTRY_COMPARE(screen->cards().size(), 4);
        auto* scroll = screen->findChild<QScrollArea*>();
        QTRY_COMPARE(scroll->viewport()->width(), 1112);
        QList<ServerCard*> cards = screen->cards();
        QTRY_COMPARE(cards[0]->geometry(), QRect(16, 0, 352, cards[0]->height()));
        QCOMPARE(cards[1]->x(), 380);
        QCOMPARE(cards[2]->x(), 744);
        QCOMPARE(cards[2]->width(), 352);
        QCOMPARE(cards[3]->x(), 16);
        QCOMPARE(cards[3]->y(), cards[0]->height() + 12);
    }

    void emptyAndFailedLoads()
    {
        fake->onJson("GET", "/api/servers", FakeJson::array());
        ServerListScreen* screen = open(false);
        QTRY_VERIFY(test::showsText(screen, "No servers yet"));
        QVERIFY(counters(screen).isEmpty());
        // The empty state's action is there for every user.
        QVERIFY(test::button(screen, "Add server"));

        fake->on("GET", "/api/servers", HttpResponse::text(500, "database down"));
        screen->refresh();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load servers"));
        QVERIFY(test::showsText(screen, "database down"));
        QVERIFY(counters(screen).isEmpty());

        fake->onJson("GET", "/api/servers", mixedFleet());
        test::button(screen, "Retry")->click();
        QTRY_COMPARE(screen->cards().size(), 4);
        QCOMPARE(counters(screen).size(), 3);

        // A failed periodic reload replaces the cards with the error.
        fake->on("GET", "/api/servers", HttpResponse::text(503, "maintenance"));
        screen->onRefreshTick();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load servers"));
        QVERIFY(counters(screen).isEmpty());
    }

    void refreshSkipsItsTickWhileCovered()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 1);

        screen->onRefreshTick();
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 2);

        auto covered = navigator->push(new QWidget);
        screen->onRefreshTick();
        screen->refresh(); // an explicit refresh still loads: only the tick is skipped
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 3);
        QCOMPARE(fake->countOf("GET", "/api/servers"), 3);

        navigator->pop();
        screen->hide(); // a hidden module goes on refreshing
        screen->onRefreshTick();
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 4);
    }

    void removalAsksAndReports()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->cards().size(), 4);
        auto removeGone = [&]() -> ConfirmDialog* {
            cardNamed(screen, "gone")->menuButton()->removeAction()->trigger();
            if (!QTest::qWaitFor([&] { return shownConfirm(screen) != nullptr; }, 5000))
                return nullptr;
            return shownConfirm(screen);
        };

        ConfirmDialog* confirm = removeGone();
        QVERIFY(test::showsText(confirm, "Remove gone?"));
        QVERIFY(test::showsText(confirm,
            "• It disappears from Servers and Containers.\n"
            "• Its container snapshot, metric history and container schedules are deleted.\n"
            "• Past deployments keep a record of which server they ran on.\n"
            "• Its agent can no longer connect. To add this machine back, enroll it again with Add server."));
        test::button(confirm, "Cancel")->click();
        QTRY_VERIFY(!shownConfirm(screen));
        removeGone()->close(); // dismissed
        QTRY_VERIFY(!shownConfirm(screen));
        QCOMPARE(fake->countOf("DELETE", "/api/servers/{id}"), 0);

        const int loads = fake->countOf("GET", "/api/servers");
        fake->onJson("DELETE", "/api/servers/{id}", {{"error", "server is still connected"}}, 409);
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Couldn't remove server: server is still connected"));
        SnackBar::current(screen)->dismiss();

        fake->on("DELETE", "/api/servers/{id}", HttpResponse::text(500, "  disk full \n"));
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Couldn't remove server: disk full"));
        SnackBar::current(screen)->dismiss();
        QCOMPARE(fake->countOf("GET", "/api/servers"), loads);

        fake->on("DELETE", "/api/servers/{id}", HttpResponse::empty(204));
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Removed gone"));
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), loads + 1);
        QCOMPARE(fake->requestsTo("DELETE", "/api/servers/{id}").constLast().target, QByteArray("/api/servers/s3"));
    }

    void networkFailureOfARemovalShowsItsText()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->cards().size(), 4);
        // A client whose control plane is gone.
        auto* dead = new FakeControlPlane;
        const QString deadUrl = dead->baseUrl();
        delete dead;
        ApiClient offline(deadUrl);
        auto task = confirmAndRemoveServer(screen, &offline, "s3", "gone");
        QTRY_VERIFY(shownConfirm(screen));
        test::button(shownConfirm(screen), "Remove server")->click();
        QCOMPARE(test::await(std::move(task)), false);
        QVERIFY(SnackBar::current(screen));
        QVERIFY(SnackBar::current(screen)->text().startsWith("Couldn't remove server: "));
        QVERIFY(SnackBar::current(screen)->text().size() > QString("Couldn't remove server: ").size());
    }

    void detailThatRemovedTheServerReportsHere()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s3", "gone", "offline", 30, "", resources(50, 50, 50)), FakeJson::array()));
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        fake->on("DELETE", "/api/servers/{id}", HttpResponse::empty(204));
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->cards().size(), 4);
        ServerCard* gone = cardNamed(screen, "gone");
        QTest::mouseClick(gone, Qt::LeftButton, {}, QPoint(gone->width() / 2, gone->height() / 2 - 10));
        QTRY_COMPARE(navigator->depth(), 1);
        auto* page = qobject_cast<ServerDetailScreen*>(navigator->top());
        QVERIFY(page);
        QTRY_VERIFY(page->menuButton()->removeEnabled());
        const int loads = fake->countOf("GET", "/api/servers");

        page->menuButton()->removeAction()->trigger();
        QTRY_VERIFY(shownConfirm(page));
        test::button(shownConfirm(page), "Remove server")->click();
        QTRY_COMPARE(navigator->depth(), 0);
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Removed gone"));
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), loads + 1);
    }

    void deployOpensTheCatalogThenTheDeployment()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(false);
        QTRY_COMPARE(screen->cards().size(), 4);
        test::button(cardNamed(screen, "edge"), "Deploy")->click();
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(test::showsText(navigator->top(), "Deploy to edge"));
        navigator->pop(); // left without deploying
        QCOMPARE(navigator->depth(), 0);

        test::button(cardNamed(screen, "edge"), "Deploy")->click();
        QTRY_COMPARE(navigator->depth(), 1);
        const int loads = fake->countOf("GET", "/api/servers");
        navigator->pop(QString("dep-42"));
        QTRY_COMPARE(navigator->depth(), 1);
        auto* status = qobject_cast<DeploymentStatusScreen*>(navigator->top());
        QVERIFY(status);
        QCOMPARE(status->deploymentId(), QString("dep-42"));
        QCOMPARE(fake->countOf("GET", "/api/servers"), loads);
    }
};

} // namespace tst_server_list

VORNICK_TEST_MAIN(tst_server_list, TestServerList)
#include "tst_server_list.moc"
