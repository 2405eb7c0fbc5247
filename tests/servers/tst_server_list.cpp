/*
 * Exercises the server list screen against a fake control plane: each slot registers canned
 * answers for the servers endpoints, opens the screen inside a navigator and checks cards,
 * counters, menus, removal, navigation, refresh timing, keyboard focus and long or marked-up text.
 * The helpers in the anonymous namespace look cards up by server name, rebuild a card's meters
 * from its view, click parts of a card in the grid's viewport and build fleets for the fake. The
 * fake and the navigator come from the ScreenTest base. The fake is started in init and torn down
 * in cleanup, and screen-based slots set their routes before opening the screen because the screen
 * loads as soon as it opens. A few slots test ServerListModel, UsageMeter, ServerGridLayout and
 * shortenedText directly, without a screen.
 */
#include "api/api_client.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/servers/confirm_and_remove_server.h"
#include "features/servers/server_detail_screen.h"
#include "features/servers/server_grid_layout.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_model.h"
#include "features/servers/server_list_screen.h"
#include "features/servers/server_menu_button.h"
#include "features/servers/usage_meter.h"
#include "screen_test.h"
#include "server_fixtures.h"
#include "test_support.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/plain_text.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"
#include "widgets/summary_stat.h"

#include "test_main.h"
#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

namespace tst_server_list {

using namespace fixtures;

namespace {

// Four servers cover the card states checked below. One reported recently, one never reported (no
// report age), one is offline with no host name, and one is online but last seen 200 seconds ago.
FakeJson mixedFleet()
{
    return FakeJson::array({
        server("s1", "edge", "online", 5, "edge.lan", resources(12, 40, 30)),
        server("s2", "fresh", "online", std::nullopt, "fresh.lan"),
        server("s3", "gone", "offline", 30, "", resources(50, 50, 50)),
        server("s4", "quiet", "online", 200, "quiet.lan", resources(10, 10, 10)),
    });
}

QModelIndex indexNamed(ServerListScreen* screen, const QString& name)
{
    // Returns the first row whose record name matches, or an invalid index when no row does.
    ServerListModel* model = screen->model();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->row(i).server.name == name)
            return model->index(i);
    return {};
}

ServerCardView viewNamed(ServerListScreen* screen, const QString& name)
{
    // On an invalid index data() yields an empty QVariant, so an unknown name gives a
    // default-constructed ServerCardView instead of failing here.
    return indexNamed(screen, name).data(ServerListModel::ViewRole).value<ServerCardView>();
}

QList<UsageMeter> metersOf(const ServerCardView& view)
{
    // Three meters in CPU, Memory, Disk order, each stale when the view is; tests index this list,
    // so index 1 is memory.
    return {UsageMeter("CPU", view.cpuPercent, view.stale()), UsageMeter("Memory", view.memPercent, view.stale()),
        UsageMeter("Disk", view.diskPercent, view.stale())};
}

// A point on a card's part: for the card itself, one clear of its buttons.
QPoint pointOn(ServerListScreen* screen, const QString& name, CardPart part)
{
    const QModelIndex index = indexNamed(screen, name);
    // Scrolling first keeps the part's rectangle inside the viewport, so a click at it lands on
    // the card even in a long grid.
    screen->grid()->scrollTo(index);
    const QRect rect = screen->grid()->partRect(index, part);
    // Parts other than the card body are hit at their rectangle's centre.
    return part == CardPart::Card ? QPoint(rect.center().x(), rect.top() + rect.height() / 2) : rect.center();
}

void clickCard(ServerListScreen* screen, const QString& name, CardPart part)
{
    // Mouse events go to the viewport because a scroll area's view receives them there and the
    // point is in viewport coordinates.
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, pointOn(screen, name, part));
}

// Opens a card's menu with a click on its menu button.
ServerMenuButton* openCardMenu(ServerListScreen* screen, const QString& name)
{
    clickCard(screen, name, CardPart::Menu);
    // Waits up to 5 s for the screen's card menu to be visible; on timeout it returns null so
    // callers can QVERIFY the result instead of dereferencing it.
    if (!QTest::qWaitFor([&] { return screen->cardMenu() && screen->cardMenu()->menu()->isVisible(); }, 5000))
        return nullptr;
    return screen->cardMenu();
}

QStringList namesShown(const ServerListModel& model)
{
    QStringList names;
    // Names in model row order, so a whole shown list can be compared at once.
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.row(i).server.name;
    return names;
}

Server serverRecord(const QString& id, const QString& name = {})
{
    // A minimal online linux/amd64 record for the model tests; an empty name falls back to the id.
    Server s;
    s.id = id;
    s.name = name.isEmpty() ? id : name;
    s.os = "linux";
    s.arch = "amd64";
    s.status = "online";
    return s;
}

// Servers whose card texts stay the same for a minute: online ones reported 2 min ago.
FakeJson steadyFleet(int count, const QString& prefix = "srv", double cpu = 20)
{
    FakeJson fleet = FakeJson::array();
    for (int i = 0; i < count; ++i) {
        // Id and name are both the prefix plus the position, e.g. srv0 to srv29 for thirty
        // servers.
        const std::string id = (prefix + QString::number(i)).toStdString();
        // The age of 120 s is the two minutes named above; all servers share host and usage, so
        // loading the same fleet twice gives identical rows.
        fleet.push_back(server(id.c_str(), id.c_str(), "online", 120, "h.lan", resources(cpu, 30, 40)));
    }
    return fleet;
}

QList<std::pair<QString, QString>> counters(ServerListScreen* screen)
{
    QList<std::pair<QString, QString>> out;
    // Only stats visible to the screen are listed, so a state that hides them yields an empty
    // list; the order is that of findChildren.
    for (SummaryStat* s : screen->intro()->findChildren<SummaryStat*>())
        if (s->isVisibleTo(screen))
            out.append({s->value(), s->label()});
    return out;
}

} // namespace

// Each private slot is a Qt Test case, and a slot ending in _data supplies the rows for the slot
// of the same name.
class TestServerList : public test::ScreenTest {
    Q_OBJECT

    ServerListScreen* open(bool admin, int width = 1112)
    {
        // The admin flag decides whether cards get a menu and whether Add server shows next to
        // listed servers, as the first two cases check.
        auto* screen = new ServerListScreen(client, admin);
        // The default width of 1112 is the narrowest that still gives three columns in
        // gridColumns, which the layout positions below rely on.
        showNavigator({width, 900}, screen);
        return screen;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // The handler does nothing with the socket, so no stream data is sent to the screen during
        // a case.
        fake->onSocket("/api/servers/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
    }
    void cleanup() { tearDown(); }

    void cardsAndCounters()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        // QTRY waits for the asynchronous first load; 4 rows means every fake server became a
        // card.
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        QVERIFY(screen->grid()->isVisible());

        // A server still waiting for its agent counts in neither online nor disconnected.
        const QList<std::pair<QString, QString>> expected{{"1", "online"}, {"2", "disconnected"}, {"4", "total"}};
        // edge alone is online; gone (offline) and quiet (online but 200 s old) make the 2
        // disconnected; fresh counts only in the total of 4.
        QCOMPARE(counters(screen), expected);

        const ServerCardView edge = viewNamed(screen, "edge");
        // Host name and os/arch are joined by two spaces, a middle dot and two spaces.
        QCOMPARE(edge.host, QString("edge.lan  ·  linux/amd64"));
        // A report 5 s old reads as just now.
        QCOMPARE(edge.seen, QString("Seen just now"));
        QCOMPARE(edge.status, (StatusResult{"Online", StatusTone::Healthy}));
        QVERIFY(edge.hasResources);
        QCOMPARE(metersOf(edge)[1].valueText(), QString("40%"));

        const ServerCardView fresh = viewNamed(screen, "fresh");
        QCOMPARE(fresh.status, (StatusResult{"Waiting for agent", StatusTone::Neutral}));
        // No report age gives Never reported and no resource meters.
        QCOMPARE(fresh.seen, QString("Never reported"));
        QVERIFY(!fresh.hasResources);

        const ServerCardView gone = viewNamed(screen, "gone");
        // An empty host name drops the host and its separator, leaving only os/arch.
        QCOMPARE(gone.host, QString("linux/amd64"));
        QCOMPARE(gone.status.tone, StatusTone::Failed);
        // The offline server's numbers are muted whatever their value; here all three meters read
        // 50%.
        for (const UsageMeter& meter : metersOf(gone))
            QCOMPARE(meter.numberColor(), AppColors::muted());
        // quiet's record says online, yet its 200 s report age makes the card read Disconnected.
        QCOMPARE(viewNamed(screen, "quiet").status.label, QString("Disconnected"));

        // The menu's item is choosable only for a disconnected server.
        for (const char* name : {"edge", "fresh"}) {
            // For a server that is online or waiting, Remove is disabled and the reason shows as
            // subtitle; the menu is closed before the next card is clicked.
            ServerMenuButton* menu = openCardMenu(screen, name);
            QVERIFY(menu);
            QVERIFY(!menu->removeEnabled());
            QCOMPARE(menu->subtitle(), QString("Only disconnected servers can be removed"));
            menu->menu()->close();
        }
        // The offline server and the one reported too long ago can both be removed, with no
        // subtitle.
        for (const char* name : {"gone", "quiet"}) {
            ServerMenuButton* menu = openCardMenu(screen, name);
            QVERIFY(menu);
            QVERIFY(menu->removeEnabled());
            QVERIFY(menu->subtitle().isEmpty());
            menu->menu()->close();
        }
        // Administrators see Add server even while servers are listed.
        QVERIFY(test::button(screen, "Add server"));
    }

    void nonAdministratorsGetNoMenuNorAddButton()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(false);
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        for (const char* name : {"edge", "fresh", "gone", "quiet"}) {
            const QModelIndex index = indexNamed(screen, name);
            // Without admin rights no card has a menu area, while every card keeps its Deploy
            // area.
            QVERIFY(screen->grid()->partRect(index, CardPart::Menu).isEmpty());
            QVERIFY(!screen->grid()->partRect(index, CardPart::Deploy).isEmpty());
        }
        QVERIFY(!test::button(screen, "Add server"));
    }

    void meterTones_data()
    {
        // Each row gives a meter value and staleness with the expected text, bar fill fraction,
        // bar colour and number colour.
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("number");
        const QColor normal = AppColors::metricLine(), onSurface = AppTheme::current().colors.onSurface;
        const QColor warning = toneColor(StatusTone::Warning), failed = toneColor(StatusTone::Failed);
        QColor staleBar = toneColor(StatusTone::Neutral);
        // A stale meter's bar is the neutral tone at half opacity.
        staleBar.setAlphaF(0.5f);
        QTest::newRow("healthy") << 42.0 << false << "42%" << 0.42 << normal << onSurface;
        // The tone follows the rounded value: 74.6 shows 75% and is already warning, 89.4 shows
        // 89% and stays warning, 89.5 shows 90% and is failed.
        QTest::newRow("74.6 rounds into warning") << 74.6 << false << "75%" << 0.746 << warning << warning;
        QTest::newRow("89.4 stays warning") << 89.4 << false << "89%" << 0.894 << warning << warning;
        QTest::newRow("89.5 rounds into failed") << 89.5 << false << "90%" << 0.895 << failed << failed;
        // The fill is clamped to 0..1 while the text keeps the raw value: 130 fills the bar, -5
        // leaves it empty with normal colours.
        QTest::newRow("over 100 fills the bar") << 130.0 << false << "130%" << 1.0 << failed << failed;
        QTest::newRow("negative leaves it empty") << -5.0 << false << "-5%" << 0.0 << normal << onSurface;
        // Staleness overrides the failed tone a fresh 95% would get.
        QTest::newRow("stale is muted") << 95.0 << true << "95%" << 0.95 << staleBar << AppColors::muted();
    }
    void meterTones()
    {
        QFETCH(double, value);
        QFETCH(bool, stale);
        UsageMeter meter(QStringLiteral("CPU"), value, stale);
        QTEST(meter.valueText(), "text");
        QFETCH(double, fill);
        // The fill is a computed double, so it is compared within 1e-9 and the actual value is
        // printed on failure.
        QVERIFY2(qAbs(meter.fill() - fill) < 1e-9, qPrintable(QString::number(meter.fill())));
        QTEST(meter.barColor(), "bar");
        QTEST(meter.numberColor(), "number");
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        // The widths match (width - 2 x 16 margin - (columns - 1) x 12 gap) / columns: (1112 - 32
        // - 24) / 3 = 352, (1111 - 32 - 12) / 2 = 533.5, (400 - 32) / 1 = 368; one pixel below
        // 1112 or 712 drops a column.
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
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        ServerGridView* grid = screen->grid();
        // The positions below hold only at the full 1112 px width, so the test waits for the
        // viewport to reach it.
        QTRY_COMPARE(grid->viewport()->width(), 1112);
        const int height = ServerCardDelegate::cardHeight();
        auto at = [&](int row) { return grid->visualRect(screen->model()->index(row)); };
        // Row 0 starts at the 16 px margin; each further column is 352 + 12 on, giving 380 and
        // 744, and row 3 wraps to the first column one card height plus the 12 px gap down.
        QCOMPARE(at(0), QRect(16, 0, 352, height));
        QCOMPARE(at(1).x(), 380);
        QCOMPARE(at(2).x(), 744);
        QCOMPARE(at(2).width(), 352);
        QCOMPARE(at(3).x(), 16);
        QCOMPARE(at(3).y(), height + 12);
        // Clicks find the card under them, and nothing in the gaps.
        QCOMPARE(grid->indexAt(at(2).center()).row(), 2);
        // x 374 lies in the column gap between 368 and 380, and y height + 6 lies in the gap
        // between card rows.
        QVERIFY(!grid->indexAt(QPoint(374, 20)).isValid());
        QVERIFY(!grid->indexAt(QPoint(20, height + 6)).isValid());
    }

    void emptyAndFailedLoads()
    {
        // An empty list shows the empty state with no counters, here for a non-administrator.
        fake->onJson("GET", "/api/servers", FakeJson::array());
        ServerListScreen* screen = open(false);
        QTRY_VERIFY(test::showsText(screen, "No servers yet"));
        QVERIFY(counters(screen).isEmpty());
        // The empty state's action is there for every user.
        QVERIFY(test::button(screen, "Add server"));

        // The error state shows the response body as its detail.
        fake->on("GET", "/api/servers", HttpResponse::text(500, "database down"));
        screen->refresh();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load servers"));
        QVERIFY(test::showsText(screen, "database down"));
        QVERIFY(counters(screen).isEmpty());

        fake->onJson("GET", "/api/servers", mixedFleet());
        // Retry fetches again and brings back the grid with its three counters.
        test::button(screen, "Retry")->click();
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        QTRY_VERIFY(screen->grid()->isVisible());
        QCOMPARE(counters(screen).size(), 3);

        // A failed periodic reload replaces the cards with the error.
        QTRY_VERIFY(!screen->loading());
        fake->on("GET", "/api/servers", HttpResponse::text(503, "maintenance"));
        screen->onRefreshTick();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load servers"));
        QVERIFY(counters(screen).isEmpty());
        QVERIFY(!screen->grid()->isVisible());
    }

    void refreshSkipsItsTickWhileCovered()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        // The first load happens when the screen opens.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 1);
        // Ticks while nothing runs: a running load would skip them too.
        QTRY_VERIFY(!screen->loading());

        screen->onRefreshTick();
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 2);
        QTRY_VERIFY(!screen->loading());

        // A page pushed over the screen covers it: the tick then loads nothing while refresh still
        // does, so the count rises by exactly one.
        auto covered = navigator->push(new QWidget);
        screen->onRefreshTick();
        screen->refresh(); // an explicit refresh still loads: only the tick is skipped
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 3);
        QCOMPARE(fake->countOf("GET", "/api/servers"), 3);

        QTRY_VERIFY(!screen->loading());
        navigator->pop();
        screen->hide(); // a hidden module goes on refreshing
        screen->onRefreshTick();
        // The fourth load shows that covering, not hiding, stops the tick.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 4);
    }

    void removalAsksAndReports()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        // Opens gone's menu, triggers Remove and waits for the confirmation; returns null if the
        // menu or the dialog doesn't show within 5 s.
        auto removeGone = [&]() -> ConfirmDialog* {
            ServerMenuButton* menu = openCardMenu(screen, "gone");
            if (!menu)
                return nullptr;
            menu->removeAction()->trigger();
            if (!QTest::qWaitFor([&] { return test::shown<ConfirmDialog>(screen) != nullptr; }, 5000))
                return nullptr;
            return test::shown<ConfirmDialog>(screen);
        };

        ConfirmDialog* confirm = removeGone();
        QVERIFY(test::showsText(confirm, "Remove gone?"));
        // The dialog names the server in its question and lists what removal deletes and what it
        // keeps.
        QVERIFY(test::showsText(confirm,
            "• It disappears from Servers and Containers.\n"
            "• Its container snapshot, metric history and container schedules are deleted.\n"
            "• Past deployments keep a record of which server they ran on.\n"
            "• Its agent can no longer connect. To add this machine back, enroll it again with Add server."));
        test::button(confirm, "Cancel")->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        removeGone()->close(); // dismissed
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        // Neither Cancel nor closing the dialog sends a DELETE.
        QCOMPARE(fake->countOf("DELETE", "/api/servers/{id}"), 0);

        // List loads are counted from here: a failed removal must not reload the list, a
        // successful one reloads it once.
        const int loads = fake->countOf("GET", "/api/servers");
        // With a JSON error body, its error field follows the fixed snack prefix.
        fake->onJson("DELETE", "/api/servers/{id}", {{"error", "server is still connected"}}, 409);
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Couldn't remove server: server is still connected"));
        SnackBar::current(screen)->dismiss();

        // A plain text body is trimmed of surrounding whitespace before it is shown.
        fake->on("DELETE", "/api/servers/{id}", HttpResponse::text(500, "  disk full \n"));
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Couldn't remove server: disk full"));
        SnackBar::current(screen)->dismiss();
        // Neither failed removal reloaded the list.
        QCOMPARE(fake->countOf("GET", "/api/servers"), loads);

        fake->on("DELETE", "/api/servers/{id}", HttpResponse::empty(204));
        test::button(removeGone(), "Remove server")->click();
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Removed gone"));
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), loads + 1);
        // The DELETE targets gone's id, s3, not its name.
        QCOMPARE(fake->requestsTo("DELETE", "/api/servers/{id}").constLast().target, QByteArray("/api/servers/s3"));
    }

    void networkFailureOfARemovalShowsItsText()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        // A client whose control plane is gone.
        auto* dead = new FakeControlPlane;
        // The URL outlives the fake, so the client built from it points at a control plane that no
        // longer runs.
        const QString deadUrl = dead->baseUrl();
        delete dead;
        ApiClient offline(deadUrl);
        // The task asks for confirmation first and resolves to whether the removal succeeded;
        // false here.
        auto task = confirmAndRemoveServer(screen, &offline, "s3", "gone");
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Remove server")->click();
        QCOMPARE(test::await(std::move(task)), false);
        QVERIFY(SnackBar::current(screen));
        QVERIFY(SnackBar::current(screen)->text().startsWith("Couldn't remove server: "));
        // Some text of the network error must follow the prefix; its wording is not checked.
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
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        // Clicking the card body opens the server's detail page on the navigator.
        clickCard(screen, "gone", CardPart::Card);
        QTRY_COMPARE(navigator->depth(), 1);
        auto* page = qobject_cast<ServerDetailScreen*>(navigator->top());
        QVERIFY(page);
        // Remove becomes enabled once the offline detail of gone has loaded.
        QTRY_VERIFY(page->menuButton()->removeEnabled());
        const int loads = fake->countOf("GET", "/api/servers");

        page->menuButton()->removeAction()->trigger();
        QTRY_VERIFY(test::shown<ConfirmDialog>(page));
        test::button(test::shown<ConfirmDialog>(page), "Remove server")->click();
        // A removal from the detail page pops back to the list, which shows the result and reloads
        // once.
        QTRY_COMPARE(navigator->depth(), 0);
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), QString("Removed gone"));
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), loads + 1);
    }

    void deployOpensTheCatalogThenTheDeployment()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        ServerListScreen* screen = open(false);
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        // Deploy opens the catalog titled for the server; this first visit is popped without a
        // result.
        clickCard(screen, "edge", CardPart::Deploy);
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(test::showsText(navigator->top(), "Deploy to edge"));
        navigator->pop(); // left without deploying
        QCOMPARE(navigator->depth(), 0);

        clickCard(screen, "edge", CardPart::Deploy);
        QTRY_COMPARE(navigator->depth(), 1);
        const int loads = fake->countOf("GET", "/api/servers");
        // Popping the catalog with a deployment id replaces it with the status screen for that id,
        // so the depth stays 1 and the list is not reloaded.
        navigator->pop(QString("dep-42"));
        QTRY_COMPARE(navigator->depth(), 1);
        auto* status = qobject_cast<DeploymentStatusScreen*>(navigator->top());
        QVERIFY(status);
        QCOMPARE(status->deploymentId(), QString("dep-42"));
        QCOMPARE(fake->countOf("GET", "/api/servers"), loads);
    }

    // Each answer is applied to the model as a difference; the model stays consistent throughout
    // (QAbstractItemModelTester) and persistent indexes follow their rows.
    void modelAppliesAnswersAsDifferences_data()
    {
        // before and after are id lists, tracked is the id whose persistent index is followed, and
        // the counts are rows inserted, removed and changed.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after"); // "b*" is server b with another name
        QTest::addColumn<QString>("tracked");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("reordered");
        const QStringList abcd{"a", "b", "c", "d"};
        QTest::newRow("unchanged") << abcd << abcd << "c" << 0 << 0 << 0 << false;
        QTest::newRow("one changed") << abcd << QStringList{"a", "b*", "c", "d"} << "c" << 0 << 0 << 1 << false;
        QTest::newRow("runs removed") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"a", "d"} << "d" << 0 << 3
                                      << 0 << false;
        QTest::newRow("inserted around") << QStringList{"b", "d"} << QStringList{"a", "b", "c", "d", "e"} << "d" << 3
                                         << 0 << 0 << false;
        QTest::newRow("reversed") << abcd << QStringList{"d", "c", "b", "a"} << "b" << 0 << 0 << 0 << true;
        // In mixed, e and f are new, b and d go, c is renamed and a moves behind c, hence a layout
        // change; tracked a ends at row 2.
        QTest::newRow("mixed") << abcd << QStringList{"e", "c*", "a", "f"} << "a" << 2 << 2 << 1 << true;
        QTest::newRow("all replaced") << QStringList{"a", "b"} << QStringList{"c", "d"} << "a" << 2 << 2 << 0 << false;
        // tracked is empty when before has no row to follow.
        QTest::newRow("from empty") << QStringList{} << QStringList{"a", "b", "c"} << "" << 3 << 0 << 0 << false;
        // b disappears, so its persistent index becomes invalid and reports row -1.
        QTest::newRow("to empty") << QStringList{"a", "b"} << QStringList{} << "b" << 0 << 2 << 0 << false;
        // A repeated id yields a second row, reported as one insertion, instead of being merged.
        QTest::newRow("repeated id") << QStringList{"a"} << QStringList{"a", "a"} << "a" << 1 << 0 << 0 << false;
    }
    void modelAppliesAnswersAsDifferences()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, tracked);
        const QDateTime now = QDateTime::currentDateTime();
        auto rows = [&](const QStringList& ids) {
            QList<Server> servers;
            for (const QString& id : ids)
                servers.append(serverRecord(id.chopped(id.endsWith('*')), id.endsWith('*') ? id + " renamed" : id));
            // Both answers are built with the same now, so they differ only as their id lists say.
            return serverRows(servers, now);
        };
        ServerListModel model;
        // The tester checks the model's consistency on every signal and reports breaks as QtTest
        // failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(rows(before));
        // indexOf gives -1 for an empty tracked id, and model.index(-1) is an invalid index.
        const QPersistentModelIndex follow = model.index(int(before.indexOf(tracked)));

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reordered(&model, &QAbstractItemModel::layoutChanged);
        // Every row expects no reset: each answer is applied as a difference.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.apply(rows(after));

        QStringList shown;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QString name = model.row(i).server.name;
            // Strips the 8 characters of " renamed" so a renamed row reads as its asterisked id
            // again.
            shown << (name.endsWith(" renamed") ? name.chopped(8) : name);
        }
        QCOMPARE(shown, after);
        auto rowsIn = [](const QSignalSpy& spy) {
            int n = 0;
            for (const QList<QVariant>& args : spy)
                n += args.at(2).toInt() - args.at(1).toInt() + 1;
            return n;
        };
        QTEST(rowsIn(inserted), "inserted");
        QTEST(rowsIn(removed), "removed");
        int changedRows = 0;
        for (const QList<QVariant>& args : changed)
            changedRows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        QTEST(changedRows, "changed");
        QTEST(!reordered.isEmpty(), "reordered");
        QCOMPARE(reset.size(), 0);
        // The tracked row's persistent index follows it, or dies with it.
        if (!tracked.isEmpty()) {
            qsizetype at = after.indexOf(tracked);
            if (at < 0)
                at = after.indexOf(tracked + "*");
            // An absent row gives -1 from both lookups, matching the row of a dead persistent
            // index.
            QCOMPARE(follow.row(), int(at));
        }
    }

    // A refresh that brings the same fleet changes nothing on screen: no model signal, the current
    // card, the focus and the scroll position stay. A changed answer moves the current card along.
    void unchangedRefreshKeepsTheScreen()
    {
        // Thirty servers with steady texts fill several card rows, so the grid can scroll.
        const FakeJson fleet = steadyFleet(30);
        fake->onJson("GET", "/api/servers", fleet);
        ServerListScreen* screen = open(true);
        navigator->resize(1112, 600);
        // The window has to be active for the grid's focus to be checked with hasFocus later.
        QApplication::setActiveWindow(navigator);
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        QTRY_COMPARE(screen->model()->rowCount(), 30);
        ServerGridView* grid = screen->grid();
        grid->setFocus();
        grid->setCurrentIndex(screen->model()->index(5));
        // Waits for a scroll range over 200 so the value 150 can be set and kept.
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 200);
        grid->verticalScrollBar()->setValue(150);

        // The rows shown, as the objects they are: an answer's unchanged rows come back as these.
        auto rowObjects = [screen] {
            QList<const ServerRow*> rows;
            for (int i = 0; i < screen->model()->rowCount(); ++i)
                rows << &screen->model()->row(i);
            return rows;
        };
        const QList<const ServerRow*> first = rowObjects();

        QSignalSpy inserted(screen->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(screen->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reordered(screen->model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(screen->model(), &QAbstractItemModel::modelReset);
        screen->refresh();
        QTRY_COMPARE(fake->countOf("GET", "/api/servers"), 2);
        QTRY_VERIFY(!screen->loading());
        // An identical answer emits no model signal at all.
        QCOMPARE(inserted.size() + removed.size() + changed.size() + reordered.size() + reset.size(), 0);
        QCOMPARE(rowObjects(), first);
        QCOMPARE(grid->currentIndex().row(), 5);
        QCOMPARE(grid->verticalScrollBar()->value(), 150);
        QVERIFY(grid->hasFocus());

        // A new server in front and another one's usage changed.
        FakeJson next = fleet;
        // srv7's CPU changes; once the new server is put in front, srv7 is row 8, the one changed
        // row expected.
        next[7]["lastResources"]["cpuPercent"] = 93.0;
        next.insert(next.begin(), server("new", "new", "online", 120, "n.lan", resources(1, 1, 1)));
        fake->onJson("GET", "/api/servers", next);
        screen->refresh();
        QTRY_COMPARE(screen->model()->rowCount(), 31);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.constFirst().at(0).toModelIndex().row(), 8);
        QCOMPARE(reset.size(), 0);
        // The current card stays srv5, now at row 6, and the scroll position is unchanged.
        QCOMPARE(grid->currentIndex().data(ServerListModel::KeyRole).toString(), QString("srv5"));
        QCOMPARE(grid->verticalScrollBar()->value(), 150);
        QCOMPARE(viewNamed(screen, "srv7").cpuPercent, 93.0);
        // Only the changed row is a new object; the others are the rows shown before, one place down.
        const QList<const ServerRow*> after = rowObjects();
        // after[0] is the new server; every old row moves one place down and keeps its object
        // except srv7.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(after[i + 1] == first[i], i != 7);
    }

    // Replies slower than the 10 s tick: a tick starts no load while one runs, so the first answer
    // still shows; Refresh replaces a running load and the older answer is dropped.
    void slowRepliesStillArrive()
    {
        // defer holds each list request until released; count() is the number still held.
        auto held = fake->defer("GET", "/api/servers");
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(held->count(), 1);
        // Both ticks come while the first load is held and start nothing, as the single request
        // counted below confirms.
        screen->onRefreshTick();
        screen->onRefreshTick();
        held->release(HttpResponse::json(200, mixedFleet()));
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(fake->countOf("GET", "/api/servers"), 1);

        QStringList insertedNames;
        connect(
            screen->model(), &QAbstractItemModel::rowsInserted, screen, [&](const QModelIndex&, int first, int last) {
                for (int i = first; i <= last; ++i)
                    insertedNames << screen->model()->row(i).server.name;
            });
        // Two refreshes leave two held requests; the tick after them starts no third.
        screen->refresh();
        QTRY_COMPARE(held->count(), 1);
        screen->refresh();
        QTRY_COMPARE(held->count(), 2);
        screen->onRefreshTick();
        // The older reply arrives first and is dropped; only the newer fleet is inserted, so
        // insertedNames never holds an older name.
        held->release(HttpResponse::json(200, steadyFleet(2, "older")));
        held->release(HttpResponse::json(200, steadyFleet(3, "newer")));
        QTRY_COMPARE(namesShown(*screen->model()), (QStringList{"newer0", "newer1", "newer2"}));
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(insertedNames, (QStringList{"newer0", "newer1", "newer2"}));
        // Three requests in all: the first load and the two refreshes.
        QCOMPARE(fake->countOf("GET", "/api/servers"), 3);
        // Once nothing runs, the tick loads again.
        screen->onRefreshTick();
        // With both held requests released, the tick's new request is the only one held.
        QTRY_COMPARE(held->count(), 1);
    }

    // Tooltips of control-plane text show it as typed, never as markup.
    void tooltipsShowTextAsTyped_data()
    {
        QTest::addColumn<QPoint>("offset"); // from the card's top left
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << QPoint(30, 31) << "<b>x</b><img src=\"y.png\">";
        // The host line's tooltip carries the whole joined line, os/arch included.
        QTest::newRow("host line") << QPoint(30, 60) << "<i>h</i>  ·  linux/amd64";
    }
    void tooltipsShowTextAsTyped()
    {
        QFETCH(QPoint, offset);
        QFETCH(QString, text);
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "<b>x</b><img src=\"y.png\">", "online", 5, "<i>h</i>")}));
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        QWidget* viewport = screen->grid()->viewport();
        const QPoint at = screen->grid()->visualRect(screen->model()->index(0)).topLeft() + offset;
        // A tooltip event sent straight to the viewport at the point, with its global position,
        // makes the view show its tooltip without hovering.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The expected text is the escaped form, so tags show literally; the &lt; check confirms
        // escaping happened.
        QCOMPARE(QToolTip::text(), plainToolTip(text));
        QVERIFY(QToolTip::text().contains("&lt;"));
        QToolTip::hideText();
    }

    void longTextsAreCutBeforeLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The rows put the bound at 256 UTF-16 units: 255 a plus b stays whole, one unit more is
        // cut to 256 units plus an ellipsis.
        const QString a255(255, 'a');
        QTest::newRow("short") << "edge"
                               << "edge";
        QTest::newRow("at the bound") << a255 + "b" << a255 + "b";
        QTest::newRow("over it") << a255 + "bc" << a255 + "b…";
        // The emoji takes two UTF-16 units, the 256th and 257th; keeping the 256th would split the
        // pair, so the cut falls before it.
        QTest::newRow("never half a pair") << a255 + "😀z" << a255 + "…";
    }
    void longTextsAreCutBeforeLayout()
    {
        QFETCH(QString, text);
        QTEST(shortenedText(text), "shown");
    }

    void hugeNamesStayOffTheLayout()
    {
        // Two million characters, used for both name and host.
        const std::string huge(2'000'000, 'n');
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", huge.c_str(), "offline", 5, huge.c_str(), resources(1, 2, 3)),
                server("s2", "small", "online", 5)}));
        ServerListScreen* screen = open(true);
        QTRY_COMPARE(screen->model()->rowCount(), 2);
        const ServerRow& row = screen->model()->row(0);
        QCOMPARE(row.server.name.size(), qsizetype(huge.size())); // the record keeps it whole
        // The card view holds the cut name: the bound plus the ellipsis.
        QCOMPARE(row.view.name.size(), maxCardTextLength + 1);
        // The host part is cut as well, so the whole host line stays short.
        QVERIFY(row.view.host.size() < 2 * maxCardTextLength);

        // Pages and messages get the card's name.
        clickCard(screen, QString::fromStdString(huge), CardPart::Card);
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(test::showsText(navigator->top(), row.view.name));
    }

    // Tab walks the cards and their buttons in reading order, with a visible focus ring; Enter or
    // Space opens the focused card, Enter on Deploy opens the catalog.
    void keyboardWalk()
    {
        fake->onJson("GET", "/api/servers", mixedFleet());
        fake->onJson("GET", "/api/servers/{id}",
            detail(server("s2", "fresh", "online", std::nullopt, "fresh.lan"), FakeJson::array()));
        fake->onJson("GET", "/api/servers/{id}/metrics", FakeJson::array());
        ServerListScreen* screen = open(true);
        QApplication::setActiveWindow(navigator);
        QVERIFY(QTest::qWaitForWindowActive(navigator));
        QTRY_COMPARE(screen->model()->rowCount(), 4);
        ServerGridView* grid = screen->grid();

        // The Refresh button is found by its tooltip; if several match, the last one wins.
        QToolButton* refresh = nullptr;
        for (QToolButton* b : screen->findChildren<QToolButton*>())
            if (b->toolTip() == "Refresh")
                refresh = b;
        QVERIFY(refresh);
        refresh->setFocus(Qt::OtherFocusReason);
        // Tab moves from Refresh toward the grid in at most 5 steps, stopping as soon as the grid
        // has focus.
        for (int i = 0; i < 5 && !grid->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(grid->hasFocus());

        using Stop = std::pair<int, CardPart>;
        // A stop is the current row together with the part holding focus inside it.
        auto where = [&] { return Stop{grid->currentIndex().row(), grid->focusPart()}; };
        QCOMPARE(where(), Stop(0, CardPart::Card));
        // Within a card the order is body, menu, Deploy, then the next card's body.
        const QList<Stop> walk{{0, CardPart::Menu}, {0, CardPart::Deploy}, {1, CardPart::Card}, {1, CardPart::Menu}};
        for (const Stop& stop : walk) {
            QTest::keyClick(grid, Qt::Key_Tab);
            QCOMPARE(where(), stop);
        }
        // Two Backtabs from row 1's menu go through row 1's body back to row 0's Deploy.
        QTest::keyClick(grid, Qt::Key_Backtab);
        QTest::keyClick(grid, Qt::Key_Backtab);
        QCOMPARE(where(), Stop(0, CardPart::Deploy));
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(where(), Stop(1, CardPart::Card));

        // The ring: the focused card's border is drawn in the primary colour.
        const QRect card = grid->visualRect(grid->currentIndex());
        const QImage shot = grid->viewport()->grab().toImage();
        // Samples one pixel inside the card's left edge at mid height, where the border is drawn.
        const QColor ring = shot.pixelColor(card.left() + 1, card.center().y());
        const QColor primary = AppTheme::current().colors.primary;
        // A summed channel difference under 60 counts as the primary colour.
        QVERIFY2(
            qAbs(ring.red() - primary.red()) + qAbs(ring.green() - primary.green()) + qAbs(ring.blue() - primary.blue())
                < 60,
            qPrintable(ring.name()));

        // Return on row 1's body opens fresh's detail page, whose routes were set up above.
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(qobject_cast<ServerDetailScreen*>(navigator->top()));
        QVERIFY(test::showsText(navigator->top(), "fresh"));
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 0);

        // Focus is put back on the grid after the pop before Space is pressed.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QTRY_COMPARE(navigator->depth(), 1);
        navigator->pop();

        grid->setFocus();
        // Starting from row 0, two Tabs reach its Deploy button.
        grid->setCurrentIndex(screen->model()->index(0));
        QTest::keyClick(grid, Qt::Key_Tab);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(where(), Stop(0, CardPart::Deploy));
        // Key_Enter is the keypad key, checked here besides Return.
        QTest::keyClick(grid, Qt::Key_Enter);
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(test::showsText(navigator->top(), "Deploy to edge"));
    }
};

} // namespace tst_server_list

// The moc include after it supplies the meta-object code that Q_OBJECT needs for a class defined
// in this .cpp file.
VORNICK_TEST_MAIN(tst_server_list, TestServerList)
#include "tst_server_list.moc"
