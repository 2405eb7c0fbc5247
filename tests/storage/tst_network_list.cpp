// The Networks page against the fake control plane: server chips, the unfolding table, and the
// remove, disconnect and connect flows.
#include "api/api_client.h"
#include "features/networks/network_dialogs.h"
#include "features/networks/network_list_screen.h"
#include "features/networks/network_table_model.h"
#include "screen_test.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/server_chips.h"
#include "widgets/state_message.h"

#include "test_main.h"
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QToolTip>

namespace tst_network_list {

using namespace storage;

// Sixty-four 'f' characters. The table cuts container ids to 12 characters, so this id's child row
// reads as twelve 'f's while a disconnect must still send all 64. At 560 px it is also too wide
// for its cell.
const std::string longId(64, 'f');

// Each test gets a fresh fake control plane from init() and gives it back in cleanup(). The
// helpers below build the screen, serve the standard data and find rows by name.
class TestNetworkList : public test::ScreenTest {
    Q_OBJECT

    NetworkListScreen* makeScreen(bool isAdmin = true)
    {
        // isAdmin false gives the viewer's page, which the tests expect to have no row actions and
        // no Create network button. The caller owns the returned screen; every test wraps it in a
        // unique_ptr.
        auto* screen = new NetworkListScreen(client, isAdmin);
        screen->resize(1100, 700);
        screen->show();
        return screen;
    }

    // Tests poll this through QTRY_VERIFY, mostly together with a row count, because the first
    // load is still running right after makeScreen returns.
    static bool settled(NetworkListScreen* screen) { return !screen->isLoading() && screen->isVisible(); }

    // A linear scan of the top-level rows that compares the Name column. It returns the column-0
    // index of the first match, or an invalid QModelIndex when no row has that name.
    QModelIndex rowOf(NetworkListScreen* screen, const QString& name)
    {
        NetworkTableModel* m = screen->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, NetworkTableModel::Name).data().toString() == name)
                return m->index(r, 0);
        // An invalid index when no row has the name; callers pass it on as it is.
        return {};
    }

    void serveTwoNetworks()
    {
        // Both networks are on server s1 "edge". "web" has two containers, one with a 12-character
        // id and one with longId; "empty" has none. The tests rely on the container counts 2 and
        // 0.
        fake->onJson("GET", "/api/networks",
            FakeJson::array({network("s1", "edge", "n1", "web", FakeJson::array({"abcdef123456", longId})),
                network("s1", "edge", "n2", "empty")}));
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    // Only the fake is started here; each test installs its own handlers before it builds the
    // screen.
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    // Chips come from every answer in first-seen order and stay; the chosen chip reloads again.
    void serverChipsRememberServersAndReload()
    {
        // A request with serverId=s2 gets one network, whose server now has a different name. Any
        // other query, including none, gets three networks in this order: edge, a network with no
        // serverId, then build.
        fake->on("GET", "/api/networks", [](const HttpRequest& r, const auto&) {
            if (r.queryValue("serverId") == "s2")
                return HttpResponse::json(200, FakeJson::array({network("s2", "build-renamed", "n9", "ci")}));
            FakeJson noServer = network("", "", "n0", "orphan-net");
            // The key is removed rather than left empty. The chip for this network then takes its
            // label from serverName alone.
            noServer.erase("serverId");
            noServer["serverName"] = "unfiled";
            return HttpResponse::json(200,
                FakeJson::array({network("s1", "edge", "n1", "web"), noServer, network("s2", "build", "n2", "ci")}));
        });
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        // The first load has no filter, so all three networks arrive.
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 3);
        // Reads the chip texts in display order, so the order itself is checked, not just the set
        // of labels.
        auto labels = [&] {
            QStringList l;
            for (QPushButton* c : screen->chips()->chips())
                l.append(c->text());
            return l;
        };
        // The "All servers" chip comes first, then one chip per server in the order the first
        // answer named them.
        QCOMPARE(labels(), QStringList({"All servers", "edge", "unfiled", "build"}));
        QVERIFY(screen->chips()->chip("All servers")->isChecked());

        // The build chip is tied to s2, so its reload asks for serverId=s2 and gets the one
        // renamed network.
        screen->chips()->chip("build")->click();
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 1);
        QCOMPARE(fake->last().queryValue("serverId"), QStringLiteral("s2"));
        // The servers seen before keep their chips; the latest name wins.
        QCOMPARE(labels(), QStringList({"All servers", "edge", "unfiled", "build-renamed"}));
        QVERIFY(screen->chips()->chip("build-renamed")->isChecked());

        // Counting the loads shows that clicking the chip that is already checked still sends one
        // more request.
        const int before = fake->countOf("GET", "/api/networks");
        // The chip pointers are kept so the test can compare objects after the reload, not only
        // their labels.
        const QList<QPushButton*> chipsBefore = screen->chips()->chips();
        screen->chips()->chip("build-renamed")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/networks"), before + 1);
        QTRY_VERIFY(settled(screen.get()));
        // A reload naming the same servers keeps the very chips (a focused one keeps the focus).
        QCOMPARE(screen->chips()->chips(), chipsBefore);
        QVERIFY(screen->chips()->chip("build-renamed")->isChecked());

        // The unfiled chip stands for the network that had no serverId.
        screen->chips()->chip("unfiled")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/networks"), before + 2);
        // The empty id is a server of its own, but all servers are asked for with no query.
        QVERIFY(!fake->lastTo("GET", "/api/networks").target.contains("serverId"));
        // Back to "All servers"; this reload must also leave serverId out of the query.
        screen->chips()->chip("All servers")->click();
        QTRY_COMPARE(fake->countOf("GET", "/api/networks"), before + 3);
        QVERIFY(!fake->lastTo("GET", "/api/networks").target.contains("serverId"));
    }

    void emptyStatesFollowTheSelection()
    {
        // Only the unfiltered load returns a network. Any serverId filter returns an empty array,
        // so choosing a chip empties the page.
        fake->on("GET", "/api/networks", [](const HttpRequest& r, const auto&) {
            return HttpResponse::json(200,
                r.queryValue("serverId").isEmpty() ? FakeJson::array({network("s1", "edge", "n1", "web")})
                                                   : FakeJson::array());
        });
        // Built as a viewer, so the empty state is checked without admin controls.
        std::unique_ptr<NetworkListScreen> screen(makeScreen(false));
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 1);
        screen->chips()->chip("edge")->click();
        // The per-server empty message appears once the filtered load comes back with no rows.
        QTRY_VERIFY(screen->message() && screen->message()->isVisible());
        QCOMPARE(screen->message()->title(), QStringLiteral("No networks on this server"));
        // The chips stay on screen so the user can pick another server from the empty state.
        QVERIFY(screen->chips()->isVisible());
        // A viewer's empty state offers no Create network button.
        QVERIFY(!test::button(screen.get(), "Create network"));
    }

    // Overlapping loads: the newest started wins, also when its answer comes first; the older answer
    // that arrives after it changes nothing, and the page leaves its progress once both have ended.
    void theNewestLoadWinsOverALateOlderAnswer()
    {
        // Every GET /api/networks is held until the test releases it; count() is the number of
        // requests being held.
        auto held = fake->defer("GET", "/api/networks");
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        // The first load starts when the screen is built and shown.
        QTRY_COMPARE(held->count(), 1);
        // A second load starts while the first is still held.
        screen->refresh();
        QTRY_COMPARE(held->count(), 2);
        // The newer request is answered first, with a single row.
        held->releaseNewest(HttpResponse::json(200, FakeJson::array({network("s1", "edge", "n1", "fresh")})));
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        // The older request is still open, so the page keeps showing progress even though it
        // already shows the newer rows.
        QVERIFY(screen->isLoading());
        // The remaining, older request is answered last, with two rows and a new server.
        held->release(HttpResponse::json(
            200, FakeJson::array({network("s1", "edge", "n2", "stale"), network("s2", "build", "n3", "old")})));
        // Progress ends only now that both requests have finished.
        QTRY_VERIFY(!screen->isLoading());
        // The late answer did not replace the newer one: still one row, and it is "fresh".
        QCOMPARE(screen->model()->rowCount(), 1);
        QCOMPARE(screen->model()->index(0, NetworkTableModel::Name).data().toString(), QStringLiteral("fresh"));
        QVERIFY(screen->table()->isVisible());
        // The dropped answer named no server for the chips either.
        QVERIFY(!screen->chips()->chip("build"));
    }

    void loadFailureOffersRetry()
    {
        // A plain-text 500 makes the load fail. The error message takes over the page, and the
        // server chips are hidden.
        fake->on("GET", "/api/networks", HttpResponse::text(500, "runtime down"));
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(screen->message() && screen->message()->isVisible());
        QCOMPARE(screen->message()->title(), QStringLiteral("Couldn't load networks"));
        QVERIFY(!screen->chips()->isVisible());
        // Replacing the handler before pressing Retry means the second load succeeds with the two
        // standard networks.
        serveTwoNetworks();
        test::button(screen->message(), "Retry")->click();
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
    }

    // Rows unfold to their containers (ids cut to 12 characters); a disconnect carries the full id and
    // its reload folds the rows again.
    void rowsUnfoldAndDisconnectSendsTheFullId()
    {
        serveTwoNetworks();
        // The {sid} and {nid} placeholders match any server id and network id; the exact path is
        // checked below.
        fake->onJson("POST", "/api/servers/{sid}/networks/{nid}/disconnect", opOk());
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        TableFrame* table = screen->table();
        const QModelIndex empty = rowOf(screen.get(), "empty");
        // A network with no containers has no child rows and shows "0" in its Containers column.
        QVERIFY(!screen->model()->hasChildren(empty));
        QCOMPARE(empty.siblingAtColumn(NetworkTableModel::Containers).data().toString(), QStringLiteral("0"));

        const QModelIndex web = rowOf(screen.get(), "web");
        QCOMPARE(web.siblingAtColumn(NetworkTableModel::Containers).data().toString(), QStringLiteral("2"));
        // A real click on the expander goes through the table's own mouse handling, not
        // setExpanded.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->expanderRect(web).center());
        QTRY_VERIFY(table->isExpanded(web));
        const QModelIndex shortChild = screen->model()->index(0, NetworkTableModel::Name, web);
        const QModelIndex longChild = screen->model()->index(1, NetworkTableModel::Name, web);
        QCOMPARE(shortChild.data().toString(), QStringLiteral("abcdef123456"));
        // longId shows cut to twelve 'f's; the 12-character id shows whole.
        QCOMPARE(longChild.data().toString(), QString(12, QLatin1Char('f')));
        // A container row offers only one action, disconnect.
        QCOMPARE(actionKeys(table, longChild), QStringList({"disconnect"}));

        // The load count is kept so the reload that follows a successful disconnect can be
        // detected.
        const int loads = fake->countOf("GET", "/api/networks");
        QVERIFY(clickAction(table, longChild, "disconnect"));
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{sid}/networks/{nid}/disconnect"), 1);
        const HttpRequest sent = fake->requestsTo("POST", "/api/servers/{sid}/networks/{nid}/disconnect").first();
        // The path takes the server and network ids from the parent network row, s1 and n1.
        QCOMPARE(sent.path(), QByteArray("/api/servers/s1/networks/n1/disconnect"));
        // The body carries the full 64-character id, not the 12 characters shown in the row.
        QCOMPARE(sent.json()["containerId"].get<std::string>(), longId);
        // One successful disconnect causes exactly one reload.
        QTRY_COMPARE(fake->countOf("GET", "/api/networks"), loads + 1);
        QTRY_VERIFY(settled(screen.get()));
        // The row is looked up again because the reload rebuilt the model; the old index may no
        // longer point to it. The rebuilt rows come back folded.
        QVERIFY(!table->isExpanded(rowOf(screen.get(), "web")));
    }

    // A double click on a container's Disconnect sends one disconnect: the second press is not a second
    // request (which the control plane would refuse as "not connected").
    void doubleClickOnDisconnectSendsOne()
    {
        serveTwoNetworks();
        fake->onJson("POST", "/api/servers/{sid}/networks/{nid}/disconnect", opOk());
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        TableFrame* table = screen->table();
        const QModelIndex web = rowOf(screen.get(), "web");
        // Expanded directly, since this test is about the action button, not the expander.
        table->setExpanded(web, true);
        const QModelIndex child = screen->model()->index(0, NetworkTableModel::Actions, web);
        // The child row has no valid rect until the expanded rows are laid out; actionRect needs
        // that rect.
        QTRY_VERIFY(table->visualRect(child).isValid());
        // Action 0 is the only action a container row has: Disconnect.
        test::doubleClick(table->viewport(), table->actionRect(child, 0).center());
        QTRY_COMPARE(fake->countOf("POST", "/api/servers/{sid}/networks/{nid}/disconnect"), 1);
        // test::settle(client) must succeed before the count is checked again, so a second request
        // has had time to arrive.
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/networks/{nid}/disconnect"), 1);
    }

    // At 560 px a long name, server name or container id shows both its ends around an ellipsis, and the
    // cell's tooltip gives it whole.
    void longValuesEllipsizeInTheMiddle_data()
    {
        // child picks the container row under the network instead of the network row itself.
        QTest::addColumn<bool>("child");
        QTest::addColumn<int>("column");
        // whole is the untruncated text the tooltip must show.
        QTest::addColumn<QString>("whole");
        QTest::newRow("network name") << false << int(NetworkTableModel::Name)
                                      << QString::fromStdString("net-" + longId);
        // 13 + 40 + 13 = 66 characters, too wide for its column at this width.
        QTest::newRow("server name") << false << int(NetworkTableModel::Server)
                                     << "build-server-" + QString(40, 'x') + "-eu-central-1";
        QTest::newRow("container id") << true << int(NetworkTableModel::Name) << QString::fromStdString(longId);
    }
    void longValuesEllipsizeInTheMiddle()
    {
        QFETCH(bool, child);
        QFETCH(int, column);
        QFETCH(QString, whole);
        // One network, with all three long values, on a server with a long name.
        fake->onJson("GET", "/api/networks",
            FakeJson::array({network("s1", "build-server-" + std::string(40, 'x') + "-eu-central-1", "n1",
                "net-" + longId, FakeJson::array({longId}))}));
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        // Narrowed after makeScreen has shown it at 1100 px, so the long values no longer fit
        // their cells.
        screen->resize(560, 700);
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 1);
        TableFrame* table = screen->table();
        QModelIndex row = screen->model()->index(0, 0);
        if (child) {
            // The network row is expanded, and its first child, the longId container, becomes the
            // row to check.
            table->expand(row);
            row = screen->model()->index(0, 0, row);
        }
        const QModelIndex cell = row.siblingAtColumn(column);
        QTRY_VERIFY(table->visualRect(cell).isValid());
        // This precondition makes sure the text really overflows the cell; without it the eliding
        // would never be exercised.
        QVERIFY(table->fontMetrics().horizontalAdvance(whole) > table->visualRect(cell).width());
        QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
        const QPoint at = table->visualRect(cell).center();
        // A synthetic ToolTip help event at the cell's centre, sent to the viewport, stands in for
        // hovering.
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip may be rich text, so it is converted to plain text before comparing.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), whole);
        // Hiding it keeps the tooltip from carrying over into the next data row.
        QToolTip::hideText();
    }

    // The heading band spans the table: the name column takes what the others leave, and the scope,
    // the internal flag and the driver give way on narrow tables, so the row actions stay in view
    // without scrolling sideways (688: what a 1024 wide window leaves beside the navigation rail).
    void headingsSpanTheTable()
    {
        serveTwoNetworks();
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        TableFrame* table = screen->table();
        QHeaderView* header = table->header();
        // 688 is below the 1000 px line where Driver is hidden; 1100 and 1500 are above it.
        for (const int width : {688, 1100, 1500}) {
            screen->resize(width, 700);
            // The header fills the viewport exactly, with no gap and no overflow.
            QTRY_COMPARE(header->length(), table->viewport()->width());
            // A horizontal scroll maximum of 0 means the table never needs to scroll sideways.
            QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
            // The Actions column ends exactly at the viewport's right edge, so the row actions
            // stay in view.
            QCOMPARE(header->sectionViewportPosition(NetworkTableModel::Actions)
                    + header->sectionSize(NetworkTableModel::Actions),
                table->viewport()->width());
            // Name keeps at least 220 px at every tested width.
            QVERIFY(header->sectionSize(NetworkTableModel::Name) >= 220);
            QCOMPARE(table->isColumnHidden(NetworkTableModel::Driver), width < 1000);
            // Server stays visible even at the narrowest width.
            QVERIFY(!table->isColumnHidden(NetworkTableModel::Server));
        }
    }

    void viewersGetNoActionsButMayUnfold()
    {
        serveTwoNetworks();
        // Viewer mode: no row actions, but rows can still be unfolded.
        std::unique_ptr<NetworkListScreen> screen(makeScreen(false));
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        TableFrame* table = screen->table();
        const QModelIndex web = rowOf(screen.get(), "web");
        // The network row offers no actions to a viewer.
        QVERIFY(actionKeys(table, web).isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->expanderRect(web).center());
        QTRY_VERIFY(table->isExpanded(web));
        // Its container rows offer none either.
        QVERIFY(actionKeys(table, screen->model()->index(0, 0, web)).isEmpty());
        QVERIFY(!test::button(screen.get(), "Create network"));
    }

    void removeAsksWithTheAttachedCount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A network with no containers gets only the deletion sentence.
        QTest::newRow("no containers") << "empty"
                                       << "This permanently deletes \"empty\" from edge.";
        // A network with containers gets a second paragraph with the attached count taken from its
        // Containers value.
        QTest::newRow("two containers") << "web"
                                        << "This permanently deletes \"web\" from edge.\n\nIt currently has 2 "
                                           "container(s) attached — removal will fail until they are disconnected.";
    }
    void removeAsksWithTheAttachedCount()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        serveTwoNetworks();
        // The fake refuses every delete with this message; the snack must show that message as it
        // is.
        fake->onJson("DELETE", "/api/servers/{sid}/networks/{nid}", opFail("network has active endpoints"));
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        // The remove action on the chosen row opens the confirmation dialog.
        QVERIFY(clickAction(screen->table(), rowOf(screen.get(), name), "remove"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>()));
        // The confirmation text is the label with objectName "dialogText".
        QCOMPARE(dialog->findChild<QLabel*>("dialogText")->text(), text);
        test::button(dialog, "Remove")->click();
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("network has active endpoints"));
        QCOMPARE(fake->countOf("DELETE", "/api/servers/{sid}/networks/{nid}"), 1);
        QCOMPARE(fake->countOf("GET", "/api/networks"), 1); // a refusal does not reload
    }

    void failedActionsShowTheirSnacks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        // A refusal with no error text falls back to the generic "Remove failed".
        QTest::newRow("remove refused without error")
            << "remove" << 409 << QByteArray(R"({"success":false})") << "Remove failed";
        // A failed remove adds the prefix "Failed to remove network: " to the ApiException text,
        // which carries the status and the error.
        QTest::newRow("remove fails") << "remove" << 500 << QByteArray(R"({"error":"daemon gone"})")
                                      << "Failed to remove network: ApiException(500): daemon gone";
        // A refused disconnect shows the error text as the server gave it.
        QTest::newRow("disconnect refused")
            << "disconnect" << 409 << QByteArray(R"({"success":false,"error":"not connected"})") << "not connected";
        QTest::newRow("disconnect refused without error")
            << "disconnect" << 409 << QByteArray(R"({"success":false})") << "Disconnect failed";
        QTest::newRow("disconnect fails") << "disconnect" << 502 << QByteArray(R"({"error":"agent offline"})")
                                          << "Disconnect failed: ApiException(502): agent offline";
    }
    void failedActionsShowTheirSnacks()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        serveTwoNetworks();
        // Both endpoints get the same response, so whichever action the data row runs receives it.
        fake->on("DELETE", "/api/servers/{sid}/networks/{nid}", HttpResponse::text(status, body, "application/json"));
        fake->on("POST", "/api/servers/{sid}/networks/{nid}/disconnect",
            HttpResponse::text(status, body, "application/json"));
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        const QModelIndex web = rowOf(screen.get(), "web");
        if (action == "remove") {
            QVERIFY(clickAction(screen->table(), web, "remove"));
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = shownDialog<QDialog>()));
            test::button(dialog, "Remove")->click();
        } else {
            // Expanded directly; the first child of "web" is the "abcdef123456" container.
            screen->table()->expand(web);
            QVERIFY(clickAction(screen->table(), screen->model()->index(0, 0, web), "disconnect"));
        }
        QTRY_COMPARE(snackText(screen.get()), snack);
        // No reload after any failure: the only GET is the first load.
        QCOMPARE(fake->countOf("GET", "/api/networks"), 1);
    }

    void cancellingRemoveSendsNothing()
    {
        serveTwoNetworks();
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 2);
        QVERIFY(clickAction(screen->table(), rowOf(screen.get(), "web"), "remove"));
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<QDialog>()));
        // Cancel closes the confirmation dialog without a request.
        test::button(dialog, "Cancel")->click();
        QTRY_VERIFY(!shownDialog<QDialog>());
        // No DELETE reached the fake.
        QCOMPARE(fake->countOf("DELETE", "/api/servers/{sid}/networks/{nid}"), 0);
    }

    // A drag scrolls the table and neither runs an action nor unfolds a row.
    void draggingScrollsWithoutClicking()
    {
        FakeJson many = FakeJson::array();
        // Sixty networks with one container each make the table tall enough to scroll, and every
        // row has actions.
        for (int i = 0; i < 60; ++i)
            many.push_back(network("s1", "edge", test::numbered("n", i), test::numbered("net-", i),
                FakeJson::array({test::numbered("c", i)})));
        fake->onJson("GET", "/api/networks", many);
        std::unique_ptr<NetworkListScreen> screen(makeScreen());
        QTRY_VERIFY(settled(screen.get()) && screen->model()->rowCount() == 60);
        TableFrame* table = screen->table();
        const QModelIndex first = screen->model()->index(0, 0);
        // The press starts on the first row's second action button, where a click would run that
        // action.
        const QPoint start = table->actionRect(first, 1).center();
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, start);
        // The drag moves the pointer 200 px up with the left button held. The move event is sent
        // directly because QTest has no drag helper.
        QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(0, 200)),
            table->viewport()->mapToGlobal(QPointF(start - QPoint(0, 200))), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &move);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, start - QPoint(0, 200));
        // The scroll position moves by exactly the distance dragged.
        QCOMPARE(table->verticalScrollBar()->value(), 200);
        // No dialog opened, so the press over the action button was not taken as a click.
        QVERIFY(!shownDialog<QDialog>());
        // A scroll bar shows while there is something to scroll: sixty rows do, the columns fit the width.
        QVERIFY(table->verticalScrollBar()->isVisible() && !table->horizontalScrollBar()->isVisible());
    }
};

} // namespace tst_network_list

VORNICK_TEST_MAIN(tst_network_list, TestNetworkList)
#include "tst_network_list.moc"
