/*
 * Tests the container list screen against a scripted control plane, from how a status reads to how
 * the page moves. It covers: how a container's status reads given its server's heartbeat; the
 * counters and notice; the query that filters and search build; empty and error states; cards
 * versus table; row and bulk actions; and selection mode. It also checks that polling and reloads
 * neither duplicate requests nor disturb the model, the scroll position, the selection or the page
 * under the pointer. Each case scripts /api/containers, opens the screen in a navigator, waits
 * until the model holds the rows, acts through clicks on the views and checks what the fake
 * recorded.
 */
#include "api/api_client.h"
#include "container_fixtures.h"
#include "features/containers/container_bulk_bar.h"
#include "features/containers/container_card_delegate.h"
#include "features/containers/container_card_list.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_filter_bar.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_delegate.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/ellipsis_label.h"
#include "widgets/notice_banner.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/scroll_away_page.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/summary_stat.h"

#include "look_support.h"
#include "test_main.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>

namespace tst_container_list {

using namespace container_fixtures;

namespace {

// Pairs each stat visible within the screen with its label, in the order findChildren returns
// them. The expected lists in the cases depend on that order.
QList<std::pair<QString, QString>> counters(ContainerListScreen* screen)
{
    QList<std::pair<QString, QString>> out;
    for (SummaryStat* s : screen->intro()->findChildren<SummaryStat*>())
        if (s->isVisibleTo(screen))
            out.append({s->value(), s->label()});
    return out;
}

using test::snack;

// The address of the last list request.
QByteArray lastList(FakeControlPlane* fake)
{
    // target carries the query string, so cases compare the whole address, parameters and their
    // order included.
    const QList<HttpRequest> lists = fake->requestsTo("GET", "/api/containers");
    // Empty when no list request has been made yet.
    return lists.isEmpty() ? QByteArray() : lists.last().target;
}

// Names in model order, which follows the rows as the model holds them.
QStringList shownNames(ContainerListScreen* screen)
{
    QStringList names;
    for (const FleetContainer& c : screen->model()->allContainers())
        names.append(c.container.name);
    return names;
}

// Clicks a table row's action button (by its label) in the row of `key`.
void clickAction(ContainerListScreen* screen, const QString& key, const QString& label)
{
    // The action buttons are worked out by containerActionButtons from the cell rectangle and the
    // row's state, connection and read-only flag. The centre of the button with the given label is
    // clicked. scrollTo runs first so the cell's rectangle lies in the viewport.
    ContainerTreeView* view = screen->table()->view();
    const QModelIndex index = screen->model()->containerIndex(key).siblingAtColumn(ContainerTableModel::Actions);
    // A failing QVERIFY or QFAIL returns from this helper only. The failure is recorded, and the
    // caller's next checks then fail as well.
    QVERIFY(index.isValid());
    view->scrollTo(index);
    const ContainerTableModel::Row* row = screen->model()->rowAt(index);
    const QRect cell = view->visualRect(index);
    for (const ContainerActionButton& b : containerActionButtons(
             cell, row->container.container.state, row->view.connected, screen->model()->isReadOnly())) {
        if (b.label == label) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b.rect.center());
            return;
        }
    }
    QFAIL(qPrintable("no button " + label));
}

// Clicks the centre of the key's column-0 cell, which the cases use to tick and untick a row in
// the table.
void clickCheckBox(ContainerListScreen* screen, const QString& key)
{
    ContainerTreeView* view = screen->table()->view();
    const QModelIndex index = screen->model()->containerIndex(key);
    QVERIFY(index.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// findText matches the whole text, so a partial label is not found and the QVERIFY2 fails naming
// the text.
void choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    // setCurrentIndex alone does not emit activated, and the screen reacts to activated as the
    // user's choice.
    emit combo->activated(i);
}

// Where `w` lies on the screen.
QRect onScreen(const QWidget* w)
{
    // The widget's rectangle in global coordinates, so positions compare across widgets and across
    // relayouts.
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// The part of the row `index` that `view` shows, on the screen.
QRect shownRow(const ContainerTreeView* view, const QModelIndex& index)
{
    // The row clipped to the viewport and moved to global coordinates. A row scrolled wholly out
    // of view gives an empty rectangle.
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    return shown.isEmpty() ? QRect() : shown.translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
}

// The first card that the list's bottom edge cuts.
QModelIndex cutCard(const ContainerTreeView* view)
{
    // Walks the rows from the top, and the first one whose bottom reaches the viewport's bottom is
    // the cut card. It counts only if its top is more than 20 px above the edge, else the result
    // is invalid so the caller tries another height. With a 500 px viewport, a card starting at
    // 470 counts, while one starting at 485 does not.
    const int bottom = view->viewport()->height();
    for (QModelIndex i = view->indexAt(QPoint(1, 1)); i.isValid(); i = view->indexBelow(i))
        if (view->visualRect(i).bottom() >= bottom)
            return view->visualRect(i).top() < bottom - 20 ? i : QModelIndex();
    return {};
}

// Four running containers, two on each server, with keys s1:a, s1:b, s2:c and s2:d.
FakeJson fourRunning()
{
    return FakeJson::array(
        {fleet("s1", "a", "alpha"), fleet("s1", "b", "bravo"), fleet("s2", "c", "charlie"), fleet("s2", "d", "delta")});
}

} // namespace

// Each case opens one screen through open(); cases that need a second screen delete the navigator
// and open again.
class TestContainerList : public test::ScreenTest {
    Q_OBJECT

    ContainerListScreen* open(bool admin = true, int width = 1300)
    {
        // The screen is shown in a navigator 800 px high; admin decides selection and creation,
        // and width decides cards or table.
        auto* screen = new ContainerListScreen(client, admin);
        showNavigator({width, 800}, screen);
        return screen;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Servers default to an empty list, and cases that need heartbeats replace it.
        fake->onJson("GET", "/api/servers", FakeJson::array());
    }
    void cleanup()
    {
        // A snack bar still showing is dismissed before the navigator it belongs to is torn down.
        if (SnackBar* bar = navigator ? SnackBar::current(navigator) : nullptr)
            bar->dismiss();
        tearDown();
    }

    // The third server argument is how many seconds ago the server last reported. At 10 s the
    // container keeps its own status; at 181 s it reads Unknown, with its last known state aged as
    // "3 min ago". A server that never reported keeps the status when online and reads Unknown
    // when offline. With no server list at all, the container's own status stands.
    void view_data()
    {
        QTest::addColumn<QList<FakeJson>>("servers");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("connected");
        const QList<FakeJson> none;
        QTest::newRow("online 10 s ago") << QList<FakeJson>{server("s1", "online", 10)} << "Running"
                                         << "Up 5 minutes" << true;
        QTest::newRow("online 181 s ago") << QList<FakeJson>{server("s1", "online", 181)} << "Unknown"
                                          << "Was running · 3 min ago" << false;
        QTest::newRow("online, never reported") << QList<FakeJson>{server("s1", "online", std::nullopt)} << "Running"
                                                << "Up 5 minutes" << true;
        QTest::newRow("offline, never reported") << QList<FakeJson>{server("s1", "offline", std::nullopt)} << "Unknown"
                                                 << "Server hasn't reported yet" << false;
        QTest::newRow("no server list") << none << "Running"
                                        << "Up 5 minutes" << true;
    }
    void view()
    {
        QFETCH(QList<FakeJson>, servers);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        QFETCH(bool, connected);
        QHash<QString, Server> byId;
        for (const FakeJson& s : servers)
            byId.insert(QString::fromStdString(s["id"].get<std::string>()), serverRecord(s));
        // The view is worked out from the record, the servers by id and the current time. A fixed
        // record gives the same result for every row.
        const ContainerView v = containerView(
            record(fleet("s1", "c1", "web", "running", "Up 5 minutes")), byId, QDateTime::currentDateTimeUtc());
        QCOMPARE(v.status.label, label);
        QCOMPARE(v.detail.value_or(QString()), detail);
        QCOMPARE(v.connected, connected);
        // A disconnected server's row offers no lifecycle action.
        for (const ContainerActionButton& b :
            containerActionButtons(QRect(0, 0, 212, 56), "running", v.connected, false))
            QCOMPARE(b.enabled, connected || b.menu);
    }

    // Five containers: healthy, unhealthy, exited, dead, and one on s3, whose heartbeat is 400 s
    // old. Each counter reads 1 and the total 5. The fake answers a status=exited query with the
    // exited one alone.
    void countersNoticeAndFiltersLeaveThemAlone()
    {
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "online", 5), server("s2", "online", 5), server("s3", "online", 400)}));
        FakeJson fleetList = FakeJson::array({fleet("s1", "a", "web", "running", "Up 2 hours (healthy)"),
            fleet("s1", "b", "api", "running", "Up 2 hours (unhealthy)"), fleet("s2", "c", "job", "exited"),
            fleet("s2", "d", "old", "dead"), fleet("s3", "e", "far", "running")});
        fake->on("GET", "/api/containers", [fleetList](const HttpRequest& r, const QHash<QString, QString>&) {
            if (r.queryValue("status") == "exited")
                return HttpResponse::json(200, FakeJson::array({fleetList[2]}));
            return HttpResponse::json(200, fleetList);
        });
        ContainerListScreen* screen = open();
        const QList<std::pair<QString, QString>> expected{{"1", "running"}, {"1", "need attention"}, {"1", "stopped"},
            {"1", "failed"}, {"1", "unknown"}, {"5", "total"}};
        // Counters in their display order, the hidden ones left out.
        QTRY_COMPARE(counters(screen), expected);
        QTRY_VERIFY(screen->notice());
        QVERIFY(test::showsText(screen->notice(), "1 container is on a disconnected server"));
        // The container on the silent server reads "Unknown" in the table too.
        QTRY_COMPARE(screen->model()
                         ->data(screen->model()->containerIndex("s3:e").siblingAtColumn(ContainerTableModel::Status))
                         .toString(),
            QString("Unknown"));

        choose(screen->filterBar()->menu(ContainerFilters::Status), "exited");
        QTRY_COMPARE(shownNames(screen), QStringList({"job"}));
        // Filtering narrows the rows, but the counters keep the whole fleet's numbers.
        QCOMPARE(counters(screen), expected);
    }

    // Each filter change sends a request at once, and search waits for a pause in typing.
    void filtersAndSearchBuildTheQuery()
    {
        fake->onJson("GET", "/api/containers",
            FakeJson::array({withTags(fleet("s1", "a", "web"), {"edge", "r&d"}), fleet("s2", "b", "db")}));
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen), QStringList({"web", "db"}));
        QTRY_VERIFY(screen->filterBar()->menu(ContainerFilters::Server)->findText("node-s2") >= 0);
        ContainerFilterBar* bar = screen->filterBar();
        QVERIFY(!bar->menu(ContainerFilters::Owner)->isVisibleTo(screen)); // no owners in the fleet
        QVERIFY(bar->menu(ContainerFilters::Tag)->isVisibleTo(screen));
        // Control-plane texts show as typed.
        QVERIFY(bar->menu(ContainerFilters::Tag)->findText("r&d") >= 0);

        // A filter sends at once; the tag goes as one "tag" parameter.
        int before = fake->countOf("GET", "/api/containers");
        choose(bar->menu(ContainerFilters::Tag), "edge");
        QTRY_VERIFY(fake->countOf("GET", "/api/containers") > before);
        // Only the tag parameter is sent, with nothing for the unset filters.
        QCOMPARE(lastList(fake), QByteArray("/api/containers?tag=edge"));

        // A server filter whose server then leaves the fleet stays, shown by its id, and is still sent.
        choose(bar->menu(ContainerFilters::Server), "node-s2");
        QTRY_VERIFY(lastList(fake).contains("serverId=s2"));
        fake->onJson("GET", "/api/containers", FakeJson::array({withTags(fleet("s1", "a", "web"), {"edge"})}));
        screen->refresh(true);
        // After the reload without s2 its option is gone, but the menu still holds the filter,
        // shown by the bare id.
        QTRY_VERIFY(bar->menu(ContainerFilters::Server)->findText("node-s2") < 0);
        QCOMPARE(bar->menu(ContainerFilters::Server)->currentText(), QString("s2"));
        screen->refresh();
        // Both filters are sent, serverId before tag.
        QTRY_COMPARE(lastList(fake), QByteArray("/api/containers?serverId=s2&tag=edge"));

        // Spaces show the clear button, count as no filter and send no name; typing sends once after a pause.
        QVERIFY(test::button(screen, "Clear filters"));
        test::button(screen, "Clear filters")->click();
        // With every filter cleared, the address keeps its empty query.
        QTRY_COMPARE(lastList(fake), QByteArray("/api/containers?"));
        QVERIFY(!test::button(screen, "Clear filters"));
        before = fake->countOf("GET", "/api/containers");
        QTest::keyClicks(screen->searchField(), "   ");
        // Exactly one more request for the spaces, and its query is empty.
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), before + 1);
        QCOMPARE(lastList(fake), QByteArray("/api/containers?"));
        QVERIFY(!test::button(screen, "Clear filters"));
        QTest::keyClicks(screen->searchField(), "we");
        // Two typed letters give one request, so the search waits for the pause instead of sending
        // per key.
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), before + 2);
        QCOMPARE(lastList(fake), QByteArray("/api/containers?name=we"));
        QVERIFY(test::button(screen, "Clear filters"));
    }

    // An unfiltered empty list reads "No containers yet" and a filtered one "No containers match".
    // Grouping is no filter: Clear filters leaves the tag grouping and an active count of 0.
    void emptyStatesAndErrors()
    {
        fake->onJson("GET", "/api/containers", FakeJson::array());
        ContainerListScreen* screen = open();
        QTRY_VERIFY(qobject_cast<StateMessage*>(screen->message()));
        QCOMPARE(qobject_cast<StateMessage*>(screen->message())->title(), QString("No containers yet"));
        choose(screen->filterBar()->menu(ContainerFilters::Status), "dead");
        QTRY_COMPARE(qobject_cast<StateMessage*>(screen->message())->title(), QString("No containers match"));
        choose(screen->filterBar()->groupByMenu(), "Tag");
        test::button(screen->message(), "Clear filters")->click();
        QTRY_COMPARE(lastList(fake), QByteArray("/api/containers?"));
        QCOMPARE(screen->filters().activeCount(), 0);
        QCOMPARE(screen->groupBy(), QString("tag"));

        // A 500 with a plain-text body shows that body as the error message.
        fake->on("GET", "/api/containers", HttpResponse::text(500, "database is down"));
        screen->refresh();
        QTRY_VERIFY(qobject_cast<StateMessage*>(screen->message())
            && qobject_cast<StateMessage*>(screen->message())->isError());
        QCOMPARE(qobject_cast<StateMessage*>(screen->message())->title(), QString("Couldn't load containers"));
        QCOMPARE(qobject_cast<StateMessage*>(screen->message())->message(), QString("database is down"));
        // A reply that is no JSON fails the same way, from the decoding thread.
        fake->on("GET", "/api/containers", HttpResponse::text(200, "<html>", "application/json"));
        screen->refresh();
        QTRY_VERIFY(qobject_cast<StateMessage*>(screen->message())->message().contains("parse"));
    }

    // Cards at a list width of 719 px and the table from 720 px.
    void cardsBelow720AndTheTableFrom720_data()
    {
        QTest::addColumn<int>("listWidth");
        QTest::addColumn<bool>("cards");
        QTest::newRow("719") << 719 << true;
        QTest::newRow("720") << 720 << false;
    }
    void cardsBelow720AndTheTableFrom720()
    {
        QFETCH(int, listWidth);
        QFETCH(bool, cards);
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open(true, 1300);
        QTRY_COMPARE(shownNames(screen).size(), 4);
        // The space around the list stays fixed while the window resizes, so the window is sized
        // to that space plus the wanted list width. With the list at 1000 px in a 1300 px window
        // the space is 300, so 719 needs a 1019 px window.
        navigator->resize(1300 - (screen->body()->width() - listWidth), 800);
        QTRY_COMPARE(screen->body()->width(), listWidth);
        QTRY_COMPARE(screen->body()->currentWidget(), cards ? static_cast<QWidget*>(screen->cards()) : screen->table());
    }

    // A card is as tall as its lines: its server line takes two lines in a narrow list and one in a
    // wider one, and the card grows and shrinks with it, however the list came to its width.
    void cardHeightsFollowTheListWidth()
    {
        // Four published ports give the first card a longer server line than the second card's.
        FakeJson ported = fleet("s1", "a", "web");
        FakeJson ports = FakeJson::array();
        for (int p : {8080, 8443, 9113, 5000})
            ports.push_back({{"privatePort", p}, {"publicPort", p}, {"type", "tcp"}});
        ported["ports"] = ports;
        fake->onJson("GET", "/api/containers", FakeJson::array({ported, fleet("s1", "b", "api")}));
        ContainerListScreen* screen = open(true, 1300);
        QTRY_COMPARE(shownNames(screen).size(), 2);
        ContainerTreeView* view = screen->cards()->view();
        auto heights = [&] {
            return std::pair(view->visualRect(screen->model()->index(0, 0)).height(),
                view->visualRect(screen->model()->index(1, 0)).height());
        };
        // chrome is worked out once at 1300 px and reused for each width, as in the case above.
        const int chrome = 1300 - screen->body()->width();
        // Narrow, wide, then narrow again, so the card's height must both grow and shrink back.
        for (int listWidth : {460, 700, 460}) {
            navigator->resize(chrome + listWidth, 800);
            QTRY_COMPARE(screen->body()->width(), listWidth);
            QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->cards()));
            // Below 600 px the ported card's server line takes two lines, so its card is the
            // taller; from 700 px the two cards are equally tall.
            if (listWidth < 600)
                QTRY_VERIFY(heights().first > heights().second);
            else
                QTRY_COMPARE(heights().first, heights().second);
        }
    }

    void rowActions()
    {
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen).size(), 4);

        // Removal asks; cancelling sends nothing.
        clickAction(screen, "s1:a", "Remove");
        // The confirmation opens asynchronously after the click.
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        QVERIFY(test::showsText(test::shown<ConfirmDialog>(screen), "Remove container?"));
        test::button(test::shown<ConfirmDialog>(screen), "Cancel")->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/action"), 0);

        // Stop is sent at once, without force; no error text reads "stop failed" and reloads nothing.
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/action", {{"success", false}});
        const int loads = fake->countOf("GET", "/api/containers");
        clickAction(screen, "s1:b", "Stop");
        QTRY_COMPARE(snack(screen), QString("stop failed"));
        const HttpRequest stop = fake->requestsTo("POST", "/api/servers/{sid}/containers/{cid}/action").constLast();
        // The target is built from the row's key, server s1 and container b.
        QCOMPARE(stop.target, QByteArray("/api/servers/s1/containers/b/action"));
        // The stop body has no force member.
        QCOMPARE(stop.body, QByteArray(R"({"action":"stop"})"));
        // A failed stop leaves the list unreloaded.
        QCOMPARE(fake->countOf("GET", "/api/containers"), loads);

        // A refusal without "success" is an exception.
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/action", {{"error", "container is busy"}}, 409);
        clickAction(screen, "s2:c", "Stop");
        QTRY_COMPARE(snack(screen), QString("Failed to stop container: ApiException(409): container is busy"));

        // A confirmed removal goes with force and reloads the list (unfiltered, it gives the options too).
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/action", {{"success", true}});
        clickAction(screen, "s2:d", "Remove");
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        test::button(test::shown<ConfirmDialog>(screen), "Remove")->click();
        // One reload after the confirmed removal.
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), loads + 1);
        QCOMPARE(fake->requestsTo("POST", "/api/servers/{sid}/containers/{cid}/action").last().body,
            QByteArray(R"({"action":"remove","force":true})"));
    }

    // A double click on a row's Stop sends one stop, on a card as in the table: the second press, also
    // when the answer came first, is not a second request.
    void doubleClickOnStopSendsOneStop_data()
    {
        QTest::addColumn<bool>("cards");
        QTest::newRow("card") << true;
        QTest::newRow("table") << false;
    }
    // On a card the press goes to the card's action button; in the table it goes to the Stop
    // button that containerActionButtons places in the actions cell.
    void doubleClickOnStopSendsOneStop()
    {
        QFETCH(bool, cards);
        fake->onJson("GET", "/api/containers", fourRunning());
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/action", {{"success", true}});
        // 700 px gives cards and 1300 px the table, per the 720 px threshold.
        ContainerListScreen* screen = open(true, cards ? 700 : 1300);
        QTRY_COMPARE(shownNames(screen).size(), 4);
        QTRY_COMPARE(screen->body()->currentWidget(), cards ? static_cast<QWidget*>(screen->cards()) : screen->table());
        ContainerTreeView* view = cards ? screen->cards()->view() : screen->table()->view();
        QModelIndex index = screen->model()->containerIndex("s1:b");
        QPoint at;
        if (cards) {
            at = ContainerCardDelegate::actionButtonRect(view->visualRect(index)).center();
        } else {
            index = index.siblingAtColumn(ContainerTableModel::Actions);
            for (const ContainerActionButton& b :
                containerActionButtons(view->visualRect(index), "running", true, false))
                if (b.label == QLatin1String("Stop"))
                    at = b.rect.center();
        }
        test::doubleClick(view->viewport(), at);
        // Waits for the one stop to arrive, then settles the client and counts again, so a second
        // stop sent late would be seen.
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/action"), 1);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/action"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/servers/{sid}/containers/{cid}/action").constFirst().body,
            QByteArray(R"({"action":"stop"})"));
    }

    // A click on the image column opens the detail screen for that row's server and container.
    void detailOpensOnItsTab()
    {
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen).size(), 4);
        ContainerTreeView* view = screen->table()->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
            view->visualRect(screen->model()->containerIndex("s2:c").siblingAtColumn(ContainerTableModel::Image))
                .center());
        QTRY_VERIFY(qobject_cast<ContainerDetailScreen*>(navigator->currentWidget()));
        auto* detail = qobject_cast<ContainerDetailScreen*>(navigator->currentWidget());
        QCOMPARE(detail->serverId(), QString("s2"));
        QCOMPARE(detail->container().name, QString("charlie"));

        // While the detail covers the module the poll skips its tick; a change reported on pop reloads.
        const int loads = fake->countOf("GET", "/api/containers");
        // The tick is called directly, with no timer involved, while the detail covers the list.
        screen->onPollTick();
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("GET", "/api/containers"), loads);
        // Popping with true reports a change, which starts a reload.
        navigator->pop(true);
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), loads + 1);
        // The load must finish first, because a tick during a running load starts nothing.
        QTRY_VERIFY(!screen->loading());
        screen->onPollTick();
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), loads + 2);
    }

    void bulkActions()
    {
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen).size(), 4);
        // Ticking all four enters selection mode with four keys, which the app bar's title counts.
        for (const char* key : {"s1:a", "s1:b", "s2:c", "s2:d"})
            clickCheckBox(screen, key);
        QCOMPARE(screen->appBar()->title()->text(), QString("4 selected"));
        QVERIFY(screen->bulkBar()->isVisible());

        // Filtering one out: the bulk action skips it, and it stays selected.
        fake->onJson("GET", "/api/containers",
            FakeJson::array({fleet("s1", "a", "alpha"), fleet("s1", "b", "bravo"), fleet("s2", "c", "charlie")}));
        screen->refresh();
        QTRY_COMPARE(shownNames(screen).size(), 3);

        // Remove asks first; cancelling sends nothing and keeps the selection.
        test::button(screen->bulkBar(), "Remove")->click();
        QTRY_VERIFY(test::shown<ConfirmDialog>(screen));
        QVERIFY(test::showsText(test::shown<ConfirmDialog>(screen), "Remove 3 container(s)?"));
        test::button(test::shown<ConfirmDialog>(screen), "Cancel")->click();
        QTRY_VERIFY(!test::shown<ConfirmDialog>(screen));
        QCOMPARE(fake->countOf("POST", "/api/containers/bulk-action"), 0);
        QCOMPARE(screen->selectedKeys().size(), 4);

        // An error keeps the selection.
        fake->onJson("POST", "/api/containers/bulk-action", {{"error", "agent busy"}}, 503);
        test::button(screen->bulkBar(), "Restart")->click();
        QTRY_COMPARE(snack(screen), QString("Bulk restart failed: ApiException(503): agent busy"));
        QCOMPARE(screen->selectedKeys(), QStringList({"s1:a", "s1:b", "s2:c", "s2:d"}));
        // Only the three shown containers are targets, in selection order, followed by the action.
        QCOMPARE(fake->requestsTo("POST", "/api/containers/bulk-action").constLast().body,
            QByteArray(R"({"targets":[{"serverId":"s1","containerId":"a"},{"serverId":"s1","containerId":"b"},)"
                       R"({"serverId":"s2","containerId":"c"}],"action":"restart"})"));

        // While the request runs, the bar is busy and the poll skips; the answer's counts are reported.
        auto held = fake->defer("POST", "/api/containers/bulk-action");
        test::button(screen->bulkBar(), "Restart")->click();
        QTRY_VERIFY(held->pending());
        QVERIFY(screen->bulkBar()->isBusy());
        const int loads = fake->countOf("GET", "/api/containers");
        // The held request alone is on its way; a poll would add its load at once.
        QTRY_COMPARE(test::requestsInFlight(client), 1);
        screen->onPollTick();
        QCOMPARE(test::requestsInFlight(client), 1);
        QCOMPARE(fake->countOf("GET", "/api/containers"), loads);
        // The reply includes a container x that was never selected. Its result still counts,
        // giving 3 succeeded and 1 failed.
        held->release(HttpResponse::json(200,
            {{"results",
                FakeJson::array({{{"serverId", "s1"}, {"containerId", "a"}, {"success", true}},
                    {{"serverId", "s1"}, {"containerId", "b"}, {"success", true}},
                    {{"serverId", "s2"}, {"containerId", "c"}, {"success", true}},
                    {{"serverId", "s2"}, {"containerId", "x"}, {"success", false}}})}}));
        QTRY_COMPARE(snack(screen), QString("restart: 3 succeeded, 1 failed"));
        // A reply, even one with failures, ends selection mode, clears the keys and restores the
        // title.
        QVERIFY(!screen->selectionMode());
        QVERIFY(screen->selectedKeys().isEmpty());
        QCOMPARE(screen->appBar()->title()->text(), QString("Containers"));
        QTRY_VERIFY(!screen->bulkRunning());
        // After the bulk action, the list is reloaded once.
        QTRY_COMPARE(fake->countOf("GET", "/api/containers"), loads + 1);

        // No results: "0 succeeded", and the selection is cleared.
        fake->onJson("POST", "/api/containers/bulk-action", {{"results", FakeJson::array()}});
        clickCheckBox(screen, "s1:a");
        test::button(screen->bulkBar(), "Stop")->click();
        // With no results the message says "0 succeeded" and leaves the failed part out.
        QTRY_COMPARE(snack(screen), QString("stop: 0 succeeded"));
        QVERIFY(screen->selectedKeys().isEmpty());
    }

    // Ticking a card never puts the bulk bar where the next card was: in selection mode the bar's room is
    // kept from the start, so the ticked card and the next one stay where they were, uncovered, and the
    // bar is one row, also in a compact window.
    void bulkBarTakesNoRowFromUnderThePointer_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("compact 560x700") << QSize(560, 700);
        QTest::newRow("short 700x480") << QSize(700, 480);
    }
    // The bar's room is reserved from entering selection mode onwards. Ticking the first card
    // therefore moves neither the viewport nor the first two rows, the bar covers neither of them,
    // and its visible buttons share one row.
    void bulkBarTakesNoRowFromUnderThePointer()
    {
        QFETCH(QSize, size);
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open(true, size.width());
        navigator->resize(size);
        QTRY_COMPARE(shownNames(screen).size(), 4);
        QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->cards()));
        ContainerTreeView* view = screen->cards()->view();
        // Select enters selection mode before anything is measured, so the reserved room is
        // already part of the layout.
        test::button(screen, "Select")->click();
        QTRY_VERIFY(test::settleLook(navigator));
        const QModelIndex first = screen->model()->index(0, 0), next = screen->model()->index(1, 0);
        const QRect list = onScreen(view->viewport());
        const QRect firstBefore = shownRow(view, first), nextBefore = shownRow(view, next);
        QVERIFY(!firstBefore.isEmpty());

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
        QTRY_COMPARE(screen->selectedKeys(), QStringList({"s1:a"}));
        QVERIFY(screen->bulkBar()->isVisible());
        QVERIFY(test::settleLook(navigator));
        QCOMPARE(onScreen(view->viewport()), list);
        QCOMPARE(shownRow(view, first), firstBefore);
        QCOMPARE(shownRow(view, next), nextBefore);
        for (const QRect& row : {firstBefore, nextBefore})
            QVERIFY(!onScreen(screen->bulkBar()).intersects(row));
        QSet<int> rows;
        // Each visible button's top within the bar; a single value means the buttons fit on one
        // row.
        for (QAbstractButton* b : screen->bulkBar()->findChildren<QAbstractButton*>())
            if (b->isVisible())
                rows.insert(b->mapTo(screen->bulkBar(), QPoint(0, 0)).y());
        QCOMPARE(rows.size(), 1);
    }

    // A first tick in the table brings the bulk bar: the ticked row stays in view above it.
    void firstTickInTheTableKeepsItsRowInView()
    {
        FakeJson many = FakeJson::array();
        for (int i = 0; i < 20; ++i)
            many.push_back(fleet("s1", test::numbered("c", i), test::numbered("svc-", i)));
        fake->onJson("GET", "/api/containers", many);
        ContainerListScreen* screen = open(true, 1300);
        navigator->resize(1300, 600);
        QTRY_COMPARE(shownNames(screen).size(), 20);
        ContainerTreeView* view = screen->table()->view();
        QVERIFY(test::settleLook(navigator));
        // The last row the table shows whole, at its bottom edge.
        QModelIndex last;
        // Keeps the last row whose rectangle the viewport contains whole.
        for (QModelIndex i = view->indexAt(QPoint(1, 1)); i.isValid(); i = view->indexBelow(i))
            if (view->viewport()->rect().contains(view->visualRect(i)))
                last = i;
        QVERIFY(last.isValid());
        QVERIFY(view->visualRect(last).bottom() > view->viewport()->height() - 40);
        const QString key = screen->model()->rowAt(last)->key;
        clickCheckBox(screen, key);
        QTRY_COMPARE(screen->selectedKeys(), QStringList({key}));
        QVERIFY(test::settleLook(navigator));
        const QModelIndex ticked = screen->model()->containerIndex(key);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(ticked)));
        QVERIFY(!onScreen(screen->bulkBar()).intersects(shownRow(view, ticked)));
    }

    // Nothing the list does by itself moves the page under the pointer: an answer that drops the current
    // card leaves the search, the filters and the list where they were; a card's ⋮ opens its menu at the
    // button, never over it; a card held down where the list's edge cuts it stays put.
    void pageStaysUnderThePointer()
    {
        fake->onJson("GET", "/api/servers", FakeJson::array({server("s1", "online", 5), server("s2", "online", 5)}));
        FakeJson all = FakeJson::array();
        for (int i = 0; i < 20; ++i)
            all.push_back(fleet(i < 5 ? "s2" : "s1", test::numbered("c", i), test::numbered("svc-", i)));
        // A serverId query returns only that server's containers. c0 to c4 are on s2, so node-s1
        // leaves 15.
        fake->on("GET", "/api/containers", [all](const HttpRequest& r, const QHash<QString, QString>&) {
            FakeJson out = FakeJson::array();
            for (const FakeJson& c : all)
                if (r.queryValue("serverId").isEmpty() || r.queryValue("serverId").toStdString() == c["serverId"])
                    out.push_back(c);
            return HttpResponse::json(200, out);
        });
        ContainerListScreen* screen = open(true, 700);
        navigator->resize(700, 560);
        QTRY_COMPARE(shownNames(screen).size(), 20);
        QTRY_VERIFY(screen->filterBar()->menu(ContainerFilters::Server)->findText("node-s1") >= 0);
        QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->cards()));
        QVERIFY(test::settleLook(navigator));
        auto* page = screen->findChild<ScrollAwayPage*>();
        ContainerTreeView* view = screen->cards()->view();
        QComboBox* servers = screen->filterBar()->menu(ContainerFilters::Server);
        const QPoint search = screen->searchField()->mapToGlobal(QPoint(0, 0));
        const QPoint menuAt = servers->mapToGlobal(QPoint(0, 0));

        // The current card (one the user pressed before) is dropped by the filter.
        view->setCurrentIndex(screen->model()->index(0, 0));
        choose(servers, "node-s1");
        QTRY_COMPARE(shownNames(screen).size(), 15);
        QVERIFY(test::settleLook(navigator));
        // The header is not scrolled away and the list is at its top, so search and menus keep
        // their places.
        QCOMPARE(page->offset(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(screen->searchField()->mapToGlobal(QPoint(0, 0)), search);
        QCOMPARE(servers->mapToGlobal(QPoint(0, 0)), menuAt);

        // The ⋮ of the last whole card, near the window's bottom edge.
        QModelIndex last;
        for (QModelIndex i = view->indexAt(QPoint(1, 1)); i.isValid(); i = view->indexBelow(i))
            if (view->viewport()->rect().contains(view->visualRect(i)))
                last = i;
        QVERIFY(last.isValid());
        const QRect dots = ContainerCardDelegate::menuButtonRect(view->visualRect(last));
        const QRect button(view->viewport()->mapToGlobal(dots.topLeft()), dots.size());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, dots.center());
        QTRY_VERIFY(test::shownWindow<QMenu>());
        QMenu* menu = test::shownWindow<QMenu>();
        const QRect opened = menu->geometry();
        menu->close();
        // The menu must not cover the ⋮ button. It must start right below it or end right above
        // it, and must overlap it horizontally.
        QVERIFY2(!opened.intersects(button)
                && (opened.top() == button.bottom() + 1 || opened.bottom() + 1 == button.top())
                && opened.left() <= button.right() && opened.right() >= button.left(),
            qPrintable(QStringLiteral("the menu opens at %1,%2 %3x%4, its button is at %5,%6 %7x%8")
                           .arg(opened.x())
                           .arg(opened.y())
                           .arg(opened.width())
                           .arg(opened.height())
                           .arg(button.x())
                           .arg(button.y())
                           .arg(button.width())
                           .arg(button.height())));
        QCOMPARE(page->offset(), 0);

        // A card held down where the list's bottom edge cuts it (a viewer's list: holding selects nothing).
        // Qt's views bring a pressed row into view a moment after the press; the long press comes later.
        delete navigator;
        navigator = nullptr;
        screen = open(false, 700);
        navigator->resize(700, 560);
        QTRY_COMPARE(shownNames(screen).size(), 20);
        QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->cards()));
        QVERIFY(test::settleLook(navigator));
        page = screen->findChild<ScrollAwayPage*>();
        view = screen->cards()->view();
        QModelIndex cut = cutCard(view);
        // The window shrinks 20 px at a time, down to 460, until some card is cut with more than
        // 20 px showing.
        for (int height = 540; !cut.isValid() && height > 440; height -= 20) {
            navigator->resize(700, height);
            QVERIFY(test::settleLook(navigator));
            cut = cutCard(view);
        }
        QVERIFY(cut.isValid());
        const QRect before = view->visualRect(cut);
        const int interval = QApplication::doubleClickInterval();
        // Shortened while the button is held and restored as soon as the long press has come, so
        // later cases keep the platform's interval.
        QApplication::setDoubleClickInterval(100);
        QSignalSpy held(view, &ContainerTreeView::longPressed);
        // 4 px above the viewport's bottom, inside the shown part of the cut card.
        const QPoint at(before.center().x(), view->viewport()->height() - 4);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(held.count(), 1);
        QApplication::setDoubleClickInterval(interval);
        // The held card has not been scrolled into view, and the page has not moved.
        QCOMPARE(view->visualRect(cut), before);
        QCOMPARE(page->offset(), 0);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Filtering brings "Clear filters" without moving the list: its first row stays where the pointer saw
    // it, in the cards of a compact or a middling window and in the table of a wide one.
    void clearFiltersMovesNothing_data()
    {
        // Six window widths, each filtered once by search and once by the server menu.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("byMenu");
        for (const int width : {560, 640, 700, 760, 1024, 1300}) {
            QTest::addRow("search %d", width) << width << false;
            QTest::addRow("server %d", width) << width << true;
        }
    }
    void clearFiltersMovesNothing()
    {
        QFETCH(int, width);
        QFETCH(bool, byMenu);
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open(true, width);
        navigator->resize(width, 700);
        QTRY_COMPARE(shownNames(screen).size(), 4);
        // The menus fill, and take their widths, once the fleet's options have come.
        QTRY_VERIFY(screen->filterBar()->menu(ContainerFilters::Server)->findText("node-s2") >= 0);
        // The header may still hold the height it had before the search moved into the row of menus (a
        // lag of its own); it is laid out first, so that the case measures what filtering changes.
        screen->findChild<ScrollAwayPage*>()->header()->layout()->activate();
        QVERIFY(test::settleLook(navigator));
        // Measures whichever view the width put on screen.
        ContainerTreeView* view
            = screen->body()->currentWidget() == screen->cards() ? screen->cards()->view() : screen->table()->view();
        const QRect before = shownRow(view, screen->model()->index(0, 0));
        QVERIFY(!before.isEmpty());
        QVERIFY(!test::button(screen, "Clear filters"));

        const int loads = fake->countOf("GET", "/api/containers");
        if (byMenu) {
            // A choice longer than "All" keeps the menu's width: the menus beside it stay on their rows.
            QComboBox* server = screen->filterBar()->menu(ContainerFilters::Server);
            const int at = server->findText("node-s2");
            server->setCurrentIndex(at);
            emit server->activated(at);
        } else {
            QTest::keyClicks(screen->searchField(), "a");
        }
        QTRY_VERIFY(fake->countOf("GET", "/api/containers") > loads);
        QTRY_VERIFY(test::button(screen, "Clear filters"));
        QVERIFY(test::settleLook(navigator));
        // Only the first row's top is compared, since that is where the pointer would see the row
        // move.
        QCOMPARE(shownRow(view, screen->model()->index(0, 0)).top(), before.top());
    }

    void selectionModeFromTheTitleBar()
    {
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen).size(), 4);
        QVERIFY(test::button(screen, "Create container"));
        test::button(screen, "Select")->click();
        // Selection mode with nothing ticked shows the count in the title, hides the bulk bar and
        // removes Create container.
        QCOMPARE(screen->appBar()->title()->text(), QString("0 selected"));
        QVERIFY(!screen->bulkBar()->isVisible());
        QVERIFY(!test::button(screen, "Create container"));
        clickCheckBox(screen, "s2:c");
        QCOMPARE(screen->appBar()->title()->text(), QString("1 selected"));
        // Clearing the last box in the table leaves selection mode.
        clickCheckBox(screen, "s2:c");
        QCOMPARE(screen->appBar()->title()->text(), QString("Containers"));
        clickCheckBox(screen, "s2:c");
        // Cancel selection clears the keys and hides the bar, even with a row ticked.
        test::button(screen, "Cancel selection")->click();
        QVERIFY(screen->selectedKeys().isEmpty());
        QVERIFY(!screen->bulkBar()->isVisible());

        // Users who are not administrators get neither selection nor creation.
        delete navigator;
        navigator = nullptr;
        ContainerListScreen* viewer = open(false);
        QTRY_COMPARE(shownNames(viewer).size(), 4);
        QVERIFY(!test::button(viewer, "Select"));
        QVERIFY(!test::button(viewer, "Create container"));
    }

    // Grouped by server, with node-s1 collapsed and s2:c ticked, so the later checks can see
    // whether a reload disturbs grouping, expansion or selection.
    void newestLoadWinsAndEqualAnswersChangeNothing()
    {
        fake->onJson("GET", "/api/containers", fourRunning());
        ContainerListScreen* screen = open();
        QTRY_COMPARE(shownNames(screen).size(), 4);
        QTRY_VERIFY(fake->countOf("GET", "/api/servers") >= 1);
        choose(screen->filterBar()->groupByMenu(), "Server");
        QTRY_VERIFY(screen->model()->isGrouped());
        screen->table()->toggleGroup("node-s1");
        clickCheckBox(screen, "s2:c");

        // Two reloads answered out of order: only the newer one is drawn.
        auto held = fake->defer("GET", "/api/containers");
        screen->refresh();
        // The first reload is held at the fake while a second one returns "newer".
        QTRY_COMPARE(held->count(), 1);
        fake->onJson("GET", "/api/containers", FakeJson::array({fleet("s1", "z", "newer")}));
        screen->refresh();
        QTRY_COMPARE(shownNames(screen), QStringList({"newer"}));
        test::AnswerWatch watch(client);
        held->release(HttpResponse::json(200, FakeJson::array({fleet("s1", "y", "older")})));
        // Waits until the older reply has reached the client, then checks that it changed nothing.
        QVERIFY(watch.waitFor(1));
        QCOMPARE(shownNames(screen), QStringList({"newer"}));

        // The same answer twice: nothing moves.
        fake->onJson("GET", "/api/containers", fourRunning());
        // Brings the four containers back before the spies are attached, so only the following
        // poll is measured.
        screen->refresh(true);
        QTRY_COMPARE(shownNames(screen).size(), 4);
        QTRY_VERIFY(screen->model()->groupIndex("node-s1").isValid());
        QVERIFY(!screen->table()->view()->isExpanded(screen->model()->groupIndex("node-s1")));
        const int scroll = screen->table()->view()->verticalScrollBar()->value();
        QSignalSpy reset(screen->model(), &QAbstractItemModel::modelReset);
        QSignalSpy layout(screen->model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy removed(screen->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);
        QTRY_VERIFY(!screen->loading());
        const int loads = fake->countOf("GET", "/api/containers");
        screen->onPollTick();
        // The tick starts a load at once.
        QVERIFY(screen->loading());
        QTRY_VERIFY(!screen->loading());
        // Unfiltered, the list is the fleet: one request gives the rows, the options and the counters.
        QCOMPARE(fake->countOf("GET", "/api/containers"), loads + 1);
        QVERIFY(test::settle(client));
        // The equal answer emits no reset, layout, removal or data change. Selection, scroll
        // position and the collapsed group all stay as they were.
        QCOMPARE(reset.size() + layout.size() + removed.size() + changed.size(), 0);
        QCOMPARE(screen->selectedKeys(), QStringList({"s2:c"}));
        QCOMPARE(screen->table()->view()->verticalScrollBar()->value(), scroll);
        QVERIFY(!screen->table()->view()->isExpanded(screen->model()->groupIndex("node-s1")));
    }

    // A 10 s tick while the last load still runs starts nothing; Refresh replaces the slow load.
    void aSlowPollStartsNoSecondLoad()
    {
        // The first load is held, so the screen is still loading when the ticks come.
        auto held = fake->defer("GET", "/api/containers");
        ContainerListScreen* screen = open();
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(screen->loading());
        screen->onPollTick();
        screen->onPollTick();
        screen->refresh(true);
        // Only refresh adds a second request; neither tick did.
        QTRY_COMPARE(held->count(), 2);
        held->releaseAll(HttpResponse::json(200, fourRunning()));
        // A load the ticks had started would still be held here.
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(held->count(), 0);
        // Two requests in all, so no tick-started load is still waiting.
        QCOMPARE(fake->countOf("GET", "/api/containers"), 2);
        QCOMPARE(shownNames(screen).size(), 4);
    }

    // What one poll costs the model: an equal answer emits nothing, a few changed rows one dataChanged
    // per run of adjacent changed rows and nothing else.
    void pollSignals_data()
    {
        // Of 1000 rows, 10 change. Rows 7, 107 … 907 make 10 separate runs, so 10 dataChanged.
        // Rows 500 to 509 form one run and one signal.
        QTest::addColumn<QList<int>>("changedRows");
        QTest::addColumn<int>("expectedRuns");
        QTest::newRow("unchanged") << QList<int>{} << 0;
        QList<int> scattered;
        for (int i = 7; i < 1000; i += 100)
            scattered.append(i);
        QTest::newRow("1 % scattered") << scattered << 10;
        QTest::newRow("1 % adjacent") << QList<int>{500, 501, 502, 503, 504, 505, 506, 507, 508, 509} << 1;
    }
    void pollSignals()
    {
        QFETCH(QList<int>, changedRows);
        QFETCH(int, expectedRuns);
        // Rows are spread over servers s0 to s4 by i % 5. Changed rows report "Up 2 minutes" and
        // the rest "Up 1 minute".
        auto answer = [](const QList<int>& changed) {
            FakeJson list = FakeJson::array();
            for (int i = 0; i < 1000; ++i) {
                list.push_back(fleet(test::numbered("s", i % 5), test::numbered("c", i), test::numbered("svc-", i),
                    "running", changed.contains(i) ? "Up 2 minutes" : "Up 1 minute"));
            }
            return list;
        };
        fake->onJson("GET", "/api/containers", answer({}));
        ContainerListScreen* screen = open();
        QTRY_COMPARE(screen->model()->containerCount(), 1000);
        QTRY_VERIFY(!screen->loading());
        // Scrolled away from the top, so a poll that reset or relaid out the model would move the
        // scroll bar.
        screen->table()->view()->verticalScrollBar()->setValue(2000);
        fake->onJson("GET", "/api/containers", answer(changedRows));
        QSignalSpy reset(screen->model(), &QAbstractItemModel::modelReset);
        QSignalSpy layout(screen->model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy removed(screen->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(screen->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(screen->model(), &QAbstractItemModel::dataChanged);
        screen->onPollTick();
        QVERIFY(screen->loading());
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(reset.size() + layout.size() + removed.size() + inserted.size(), 0);
        QCOMPARE(changed.size(), expectedRuns);
        // index(row, 0) holds row row of the answer, since the ungrouped model keeps the answer's
        // order.
        for (int row : changedRows)
            QCOMPARE(screen->model()
                         ->index(row, 0)
                         .data(ContainerTableModel::RecordRole)
                         .value<FleetContainer>()
                         .container.status.value_or(QString()),
                QString("Up 2 minutes"));
        QCOMPARE(screen->table()->view()->verticalScrollBar()->value(), 2000);
    }
};

} // namespace tst_container_list

VORNICK_TEST_MAIN(tst_container_list, TestContainerList)
#include "tst_container_list.moc"
