/*
 * Tests how containers appear in the table and on cards: port and ID texts, the action buttons
 * each state gets, which columns fit a given width, group rows with their footer and check boxes,
 * and the signals that mouse and keyboard gestures emit. Most tests fill a ContainerTableModel
 * through setGroups with a view function, then either read the model directly or show a
 * ContainerTable and wait for it to be exposed before measuring geometry. Several tests check that
 * repeated answers are applied as fine-grained row changes that keep scroll position, the current
 * index and collapsed groups. Filter options and grouping by tag, owner, environment and
 * application are checked last.
 */
#include "container_fixtures.h"
#include "features/containers/container_card_delegate.h"
#include "features/containers/container_filter_options.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_delegate.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "features/containers/container_view.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include "test_main.h"
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

namespace tst_container_table {

using namespace container_fixtures;

namespace {

// Takes the record by value and replaces only its ports, so the caller's copy keeps its own.
FleetContainer withPorts(FleetContainer c, QList<ContainerPort> ports)
{
    c.container.ports = std::move(ports);
    return c;
}

// Status comes from each container's own data, with an empty second argument and the current UTC
// time, so rows do not depend on any other status source.
ContainerTableModel::ViewFunction ownStatus()
{
    return [](const FleetContainer& c) { return containerView(c, {}, QDateTime::currentDateTimeUtc()); };
}

// Containers are spread over servers by i % servers, and every fourth one (i % 4 == 0) is exited.
// For n = 5 that makes svc-0 and svc-4 exited, and with 3 servers i = 4 lands on node-1.
QList<FleetContainer> manyContainers(int n, int servers = 3)
{
    QList<FleetContainer> list;
    for (int i = 0; i < n; ++i) {
        FleetContainer c = record(fleet(test::numbered("s", i % servers), test::numbered("c", i),
            test::numbered("svc-", i), i % 4 == 0 ? "exited" : "running"));
        c.serverName = QStringLiteral("node-%1").arg(i % servers);
        list.append(c);
    }
    return list;
}

// Labels of the enabled and disabled buttons of an actions cell.
QString buttonsOf(const QString& state, bool connected, bool readOnly)
{
    QStringList parts;
    // Uses the same 212 × 56 cell as the actions test, so the labels match what a real row shows.
    for (const ContainerActionButton& b : containerActionButtons(QRect(0, 0, 212, 56), state, connected, readOnly))
        parts.append(b.label + (b.enabled ? "" : "(off)"));
    return parts.join(' ');
}

} // namespace

class TestContainerTable : public QObject {
    Q_OBJECT

private slots:
    // The theme is applied once, before any widget is built, so delegates measure and paint with
    // it.
    void initTestCase() { AppTheme::apply(); }

    void portsOnCardsAndInTheTable()
    {
        const FleetContainer two = withPorts(
            record(fleet("s1", "c1", "web")), {ContainerPort{"", 80, 8080, "tcp"}, ContainerPort{"", 443, 0, "udp"}});
        // A card joins ports with ", ". A published port reads host:container/protocol, and an
        // unpublished one (host port 0) keeps only its container port and protocol.
        QCOMPARE(cardPortsText(two.container), QString("8080:80/tcp, 443/udp"));
        // In the table, a published tcp port drops its protocol while the udp one keeps it.
        QCOMPARE(tablePortTexts(two.container), QStringList({"8080:80", "443/udp"}));
        // An empty protocol reads tcp; no ports is a dash on a card.
        const FleetContainer bare = withPorts(record(fleet("s1", "c2", "db")), {ContainerPort{"", 80, 0, ""}});
        QCOMPARE(tablePortTexts(bare.container), QStringList({"80/tcp"}));
        QCOMPARE(cardPortsText(record(fleet("s1", "c3", "job")).container), QString("—"));
        QCOMPARE(cardServerLine(record(fleet("s1", "c3", "job"))), QString("node-s1"));
        // The server line appends the ports after a spaced middle dot only when there are any.
        QCOMPARE(cardServerLine(two), QString("node-s1  ·  8080:80/tcp, 443/udp"));

        // The table's ports cell: the first text, "+2 more" with every port in its tooltip.
        const FleetContainer three = withPorts(record(fleet("s1", "c4", "proxy")),
            {ContainerPort{"", 80, 8080, "tcp"}, ContainerPort{"", 443, 8443, "tcp"}, ContainerPort{"", 53, 0, "udp"}});
        ContainerTableModel model;
        model.setGroups({ContainerGroup{"", {three}}}, ownStatus());
        const QModelIndex ports = model.index(0, ContainerTableModel::Ports);
        // The display text of the ports cell is only the first port's text.
        QCOMPARE(model.data(ports).toString(), QString("8080:80"));
        ContainerTreeView view;
        ContainerTableDelegate delegate(&view);
        const QRect cell(0, 0, 160, 56);
        // At y = 36 the point falls on the "+2 more" line of the 56-pixel cell, and the tooltip
        // lists all three ports, one per line. At y = 10 it falls on the first line, which has no
        // tooltip.
        QCOMPARE(delegate.toolTipAt(cell, ports, QPoint(10, 36)), QString("8080:80\n8443:443\n53/udp"));
        QCOMPARE(delegate.toolTipAt(cell, ports, QPoint(10, 10)), QString());
    }

    void containerIdShowsTwelveCharacters()
    {
        // A full 64-character ID is cut to its first 12 characters, and a shorter one is kept
        // whole.
        QCOMPARE(shortContainerId(QString(64, 'a')), QString(12, 'a'));
        QCOMPARE(shortContainerId("0123456789"), QString("0123456789"));
    }

    void actions_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("buttons");
        // While connected and writable, the state decides the buttons. Disconnecting disables
        // every button except More actions, and read-only rows show only Details and Logs,
        // whatever the state or connection.
        QTest::newRow("running") << "running" << true << false << "Stop Pause Restart More actions Remove";
        // A paused row shows Resume in place of Pause and disables Restart.
        QTest::newRow("paused") << "paused" << true << false << "Stop Resume Restart(off) More actions Remove";
        QTest::newRow("exited") << "exited" << true << false << "Start Pause(off) Restart(off) More actions Remove";
        QTest::newRow("running, disconnected")
            << "running" << false << false << "Stop(off) Pause(off) Restart(off) More actions Remove(off)";
        QTest::newRow("read-only") << "running" << true << true << "Details Logs";
        QTest::newRow("read-only, disconnected") << "exited" << false << true << "Details Logs";
    }
    void actions()
    {
        QFETCH(QString, state);
        QFETCH(bool, connected);
        QFETCH(bool, readOnly);
        QFETCH(QString, buttons);
        QCOMPARE(buttonsOf(state, connected, readOnly), buttons);
        // Buttons are 34 × 34, side by side, inside the 212-pixel cell.
        const QList<ContainerActionButton> list
            = containerActionButtons(QRect(0, 0, 212, 56), state, connected, readOnly);
        // Each button is 34 × 34, inside the cell, and never starts left of the previous button's
        // right edge.
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i].rect.size(), QSize(34, 34));
            QVERIFY(QRect(0, 0, 212, 56).contains(list[i].rect));
            if (i > 0)
                QVERIFY(list[i].rect.left() >= list[i - 1].rect.right());
        }
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ports");
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("id");
        // Rows sit on both sides of each boundary: the ports column appears at 860 pixels, the
        // server column at 980 and the ID column at 1140.
        QTest::newRow("859") << 859 << false << false << false;
        QTest::newRow("860") << 860 << true << false << false;
        QTest::newRow("979") << 979 << true << false << false;
        QTest::newRow("980") << 980 << true << true << false;
        QTest::newRow("1139") << 1139 << true << true << false;
        QTest::newRow("1140") << 1140 << true << true << true;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, ports);
        QFETCH(bool, server);
        QFETCH(bool, id);
        ContainerTableModel model;
        model.setGroups({ContainerGroup{"", manyContainers(3)}}, ownStatus());
        ContainerTable table(&model);
        table.resize(width, 400);
        table.show();
        // Waiting for exposure lets the resize reach the table, so column visibility reflects the
        // width.
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QCOMPARE(table.view()->isColumnHidden(ContainerTableModel::Ports), !ports);
        QCOMPARE(table.view()->isColumnHidden(ContainerTableModel::Server), !server);
        QCOMPARE(table.view()->isColumnHidden(ContainerTableModel::ContainerId), !id);
        // The server column stands left of the ports column; the actions column keeps its 212 pixels.
        QHeaderView* header = table.view()->header();
        if (server)
            QVERIFY(header->sectionPosition(ContainerTableModel::Server)
                < header->sectionPosition(ContainerTableModel::Ports));
        // The actions column keeps at least its 212 pixels and ends inside the viewport, so no
        // action is cut off at any width tested.
        QVERIFY(header->sectionSize(ContainerTableModel::Actions) >= 212);
        QVERIFY(
            header->sectionPosition(ContainerTableModel::Actions) + header->sectionSize(ContainerTableModel::Actions)
            <= table.view()->viewport()->width());
    }

    void groupRowsFooterAndCheckBoxes()
    {
        QList<FleetContainer> web = manyContainers(5);
        QList<FleetContainer> db = {record(fleet("s9", "d1", "db", "exited"))};
        ContainerTableModel model;
        // The tester checks the model's structural invariants on every change that follows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Groups keep the order given, so row 0 is db and row 1 is web.
        model.setGroups({ContainerGroup{"db", db}, ContainerGroup{"web", web}}, ownStatus());
        QVERIFY(model.isGrouped());
        QCOMPARE(model.rowCount(), 2);
        // Group rows are keyed "group:" plus the group name, which keeps them apart from container
        // keys.
        QCOMPARE(model.data(model.index(0, 0), ContainerTableModel::KeyRole).toString(), QString("group:db"));
        // A group whose only container has exited reads "Not running".
        QCOMPARE(model.data(model.index(0, ContainerTableModel::Status)).toString(), QString("Not running"));
        // manyContainers(5): svc-0 and svc-4 exited.
        QCOMPARE(model.data(model.index(1, ContainerTableModel::Status)).toString(), QString("3/5 running"));
        // A group with some containers running and some not gets the Warning tone.
        QCOMPARE(ContainerTableModel::groupStatus(*model.groupAt(model.index(1, 0))).tone, StatusTone::Warning);

        ContainerTable table(&model);
        table.resize(1200, 600);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // The footer counts containers, not group rows: 1 + 5 = 6.
        QCOMPARE(table.footer()->text(), QString("Showing 6 items"));
        // Groups start expanded.
        QVERIFY(table.view()->isExpanded(model.index(1, 0)));

        // A tap on a group row collapses it; its containers still count in the footer and the header box.
        QSignalSpy toggledAll(&table, &ContainerTable::toggledAll);
        const QRect groupName = table.view()->visualRect(model.index(1, ContainerTableModel::Name));
        // The click lands on the group's Name cell, which toggles the group. The table records the
        // collapsed group by name.
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, groupName.center());
        QVERIFY(!table.view()->isExpanded(model.index(1, 0)));
        QCOMPARE(table.collapsedNames(), QSet<QString>({"web"}));
        QCOMPARE(table.footer()->text(), QString("Showing 6 items"));
        model.setSelectedKeys({selectionKey(db.front())});
        // One container selected out of six makes the overall state partially checked.
        QCOMPARE(model.overallSelectionState(), Qt::PartiallyChecked);
        // The row's selected background fades in.
        QVERIFY(model.selectionAmount(selectionKey(db.front())) < 1.0);
        QTRY_COMPARE(model.selectionAmount(selectionKey(db.front())), 1.0);
        QTRY_VERIFY(!model.fading());

        // The group's check box selects the whole group; once all are selected it clears them.
        const QRect groupBox = table.view()->visualRect(model.index(1, ContainerTableModel::Select));
        // The group's Select cell emits toggledAll with the group's five containers and true,
        // because not all of them are selected.
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, groupBox.center());
        QCOMPARE(toggledAll.size(), 1);
        QCOMPARE(toggledAll[0][0].value<QList<FleetContainer>>().size(), 5);
        QCOMPARE(toggledAll[0][1].toBool(), true);
        QSet<QString> all;
        for (const FleetContainer& c : web)
            all.insert(selectionKey(c));
        all.insert(selectionKey(db.front()));
        // With all six selected the overall state is Checked, and the same click now emits false
        // to clear them.
        model.setSelectedKeys(all);
        QCOMPARE(model.overallSelectionState(), Qt::Checked);
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, groupBox.center());
        QCOMPARE(toggledAll[1][1].toBool(), false);

        // A single container: "item".
        model.setGroups({ContainerGroup{"", {db}}}, ownStatus());
        QCOMPARE(table.footer()->text(), QString("Showing 1 item"));
        QVERIFY(!model.isGrouped());
        QCOMPARE(model.rowCount(), 1);
    }

    void rowsReportTheirGestures()
    {
        // A paused container is used because its Restart button is disabled.
        FleetContainer paused = record(fleet("s1", "p1", "cache", "paused"));
        ContainerTableModel model;
        model.setGroups({ContainerGroup{"", {paused}}}, ownStatus());
        ContainerTable table(&model);
        table.resize(1200, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy actions(&table, &ContainerTable::actionRequested);
        QSignalSpy opened(&table, &ContainerTable::opened);
        QSignalSpy toggled(&table, &ContainerTable::toggled);
        QWidget* viewport = table.view()->viewport();

        const QRect actionsCell = table.view()->visualRect(model.index(0, ContainerTableModel::Actions));
        // Button rectangles are recomputed from the actions cell with the same layout function.
        // Following the paused row's labels, index 1 is Resume, 2 is the disabled Restart and 4 is
        // Remove.
        const QList<ContainerActionButton> buttons = containerActionButtons(actionsCell, "paused", true, false);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, buttons[1].rect.center()); // Resume
        QTest::mouseClick(viewport, Qt::LeftButton, {}, buttons[2].rect.center()); // Restart: disabled
        QTest::mouseClick(viewport, Qt::LeftButton, {}, buttons[4].rect.center()); // Remove
        // The click on the disabled button emits nothing, and clicks on buttons never open the
        // row.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0][1].value<ContainerRowAction>(), ContainerRowAction::Resume);
        QCOMPARE(actions[1][1].value<ContainerRowAction>(), ContainerRowAction::Remove);
        QCOMPARE(opened.size(), 0);

        // A click elsewhere in the row opens it and carries the row's container.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
            table.view()->visualRect(model.index(0, ContainerTableModel::Image)).center());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].value<FleetContainer>().container.name, QString("cache"));
        // A click on the Select cell toggles the row without opening it.
        QTest::mouseClick(viewport, Qt::LeftButton, {},
            table.view()->visualRect(model.index(0, ContainerTableModel::Select)).center());
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(opened.size(), 1);

        // Keyboard: Enter opens, Space toggles.
        table.view()->setFocus();
        table.view()->setCurrentIndex(model.index(0, ContainerTableModel::Name));
        QTest::keyClick(table.view(), Qt::Key_Return);
        QTest::keyClick(table.view(), Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(toggled.size(), 2);
    }

    void readOnlyRowsHaveNoCheckBoxes()
    {
        ContainerTableModel model;
        // Read-only is set before the rows arrive, and the Select cell then gives no check-state
        // data at all.
        model.setReadOnly(true);
        model.setGroups({ContainerGroup{"", {record(fleet("s1", "c1", "web"))}}}, ownStatus());
        QVERIFY(!model.data(model.index(0, ContainerTableModel::Select), Qt::CheckStateRole).isValid());
        ContainerTable table(&model);
        table.resize(1200, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy toggled(&table, &ContainerTable::toggled);
        QSignalSpy opened(&table, &ContainerTable::opened);
        // With no check box, a click on the Select cell opens the row instead of toggling it.
        QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {},
            table.view()->visualRect(model.index(0, ContainerTableModel::Select)).center());
        QCOMPARE(toggled.size(), 0);
        QCOMPARE(opened.size(), 1);
    }

    void anEqualAnswerChangesNothing()
    {
        // 400 containers grouped by server give three groups, node-0 to node-2.
        QList<FleetContainer> list = manyContainers(400);
        ContainerTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto byServer = [](const QList<FleetContainer>& l) { return groupContainers(l, "server"); };
        model.setGroups(byServer(list), ownStatus());
        ContainerTable table(&model);
        table.resize(1200, 500);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // node-1 is collapsed so the test can check that every update leaves it collapsed.
        table.toggleGroup("node-1");
        // list[30] is on node-0 because 30 % 3 == 0.
        const QModelIndex current = model.containerIndex(selectionKey(list[30]), "node-0");
        table.view()->setCurrentIndex(current);
        QPersistentModelIndex kept(current);
        // Processing events lets the layout set the scroll bar's range before it is moved.
        QApplication::processEvents();
        QScrollBar* bar = table.view()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const int scroll = bar->value();

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // An equal list built anew emits no model signal at all, so the scroll position, the
        // current index and the collapsed group stay as they were.
        model.setGroups(byServer(manyContainers(400)), ownStatus());
        QCOMPARE(reset.size() + layout.size() + removed.size() + inserted.size() + changed.size(), 0);
        QApplication::processEvents();
        QCOMPARE(bar->value(), scroll);
        QCOMPARE(table.view()->currentIndex(), current);
        QVERIFY(!table.view()->isExpanded(model.groupIndex("node-1")));

        // One changed container: one dataChanged; one gone and one new: removed and inserted in place.
        list[30].container.state = "exited";
        list.removeAt(31);
        FleetContainer added = record(fleet("s0", "new", "new-one"));
        added.serverName = "node-0";
        list.insert(10, added);
        model.setGroups(byServer(list), ownStatus());
        QCOMPARE(reset.size() + layout.size(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QVERIFY(changed.size() >= 1);
        // The persistent index survives the in-place changes and now points at the exited row. The
        // footer stays at 400, one removed and one added.
        QVERIFY(kept.isValid());
        QCOMPARE(model.rowAt(kept)->container.container.state, QString("exited"));
        QVERIFY(!table.view()->isExpanded(model.groupIndex("node-1")));
        QCOMPARE(table.footer()->text(), QString("Showing 400 items"));

        // A group that empties goes; the collapsed name stays for when it returns.
        QList<FleetContainer> without;
        for (const FleetContainer& c : list)
            if (c.serverName != "node-1")
                without.append(c);
        model.setGroups(byServer(without), ownStatus());
        QVERIFY(!model.groupIndex("node-1").isValid());
        model.setGroups(byServer(list), ownStatus());
        QVERIFY(!table.view()->isExpanded(model.groupIndex("node-1")));
        QCOMPARE(reset.size(), 0);
    }

    // A poll that changes rows all over a large list repaints the rows on screen, with their new data.
    void changesSpreadOverTheListRepaintTheRowsShown()
    {
        // Every other row changes, in more runs than are reported one by one.
        const int runs = keyed_rows::defaultMaxRuns * keyed_rows::changedRunsPerRun + 1;
        // With every even row flipped, 2 × runs rows make exactly runs separate changed stretches,
        // one more than the model reports one by one.
        QList<FleetContainer> list = manyContainers(2 * runs);
        ContainerTableModel model;
        model.setGroups({ContainerGroup{"", list}}, ownStatus());
        ContainerTable table(&model);
        table.resize(1200, 500);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QApplication::processEvents();
        // Counts paint events on the viewport and returns false so painting still happens.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        table.view()->viewport()->installEventFilter(&counter);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (int i = 0; i < list.size(); i += 2)
            list[i].container.state = list[i].container.state == "running" ? "exited" : "running";
        model.setGroups({ContainerGroup{"", list}}, ownStatus());
        // Past the limit the model sends a single dataChanged. The paint count and the row-0 check
        // show the visible rows still repaint with their new state.
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(model.rowAt(model.index(0, 0))->container.container.state, list[0].container.state);
    }

    void reorderedRowsMoveWithTheirIndexes()
    {
        QList<FleetContainer> list = manyContainers(6);
        ContainerTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroups({ContainerGroup{"", list}}, ownStatus());
        QPersistentModelIndex first(model.index(0, 0));
        std::reverse(list.begin(), list.end());
        // Reversing the list moves rows rather than resetting them, so the persistent index for
        // the old first row follows it to row 5.
        model.setGroups({ContainerGroup{"", list}}, ownStatus());
        QCOMPARE(first.row(), 5);
        QCOMPARE(model.rowAt(model.index(0, 0))->container.container.name, QString("svc-5"));
        // A key that stands twice in one answer is shown once.
        list.append(list.front());
        QCOMPARE(groupContainers(list, "none").front().containers.size(), 6);
    }

    void anAnswerPreparedBeforeAnotherChangeStillApplies()
    {
        const QList<FleetContainer> first = manyContainers(8);
        ContainerTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setGroups(groupContainers(first, "server"), ownStatus());
        // Prepared (as on the thread pool) against what is shown now ...
        QList<FleetContainer> next = first.mid(2);
        next.append(record(fleet("s0", "n1", "late")));
        next.back().serverName = "node-0";
        // prepare works on a snapshot of what is shown now, which suits work done away from the
        // model.
        ContainerTableModel::Prepared prepared
            = ContainerTableModel::prepare(groupContainers(next, "server"), ownStatus(), model.snapshot());
        // ... while another answer changed the model in between.
        model.setGroups(groupContainers(manyContainers(5), "server"), ownStatus());
        // Although setGroups changed the model after the snapshot, apply still leaves exactly the
        // prepared grouping, compared name by name in group order.
        model.apply(std::move(prepared));
        QStringList names;
        for (const FleetContainer& c : model.allContainers())
            names.append(c.container.name);
        QStringList expected;
        for (const ContainerGroup& g : groupContainers(next, "server"))
            for (const FleetContainer& c : g.containers)
                expected.append(c.container.name);
        QCOMPARE(names, expected);
    }

    void cardsAtNarrowWidths()
    {
        // The card's button and menu follow the state; read-only and disconnected cards have neither.
        QCOMPARE(ContainerCardDelegate::mainAction("running"), QString("stop"));
        QCOMPARE(ContainerCardDelegate::mainAction("paused"), QString("resume"));
        QCOMPARE(ContainerCardDelegate::mainAction("created"), QString("start"));
        QCOMPARE(ContainerCardDelegate::mainAction("dead"), QString("start"));
        FleetContainer gone = record(fleet("s1", "c1", "web"));
        ContainerTableModel model;
        // The view function returns a fixed status whose flag is false. With it, the card's menu
        // button has the tooltip "Server disconnected" and the action button has none.
        model.setGroups({ContainerGroup{"", {gone}}}, [](const FleetContainer&) {
            return ContainerView{QStringLiteral("Was running · 4 min ago"), false, {"Unknown", StatusTone::Neutral}};
        });
        ContainerTreeView view;
        view.setModel(&model);
        ContainerCardDelegate delegate(&view);
        const QRect row(0, 0, 400, 120);
        const QModelIndex index = model.index(0, 0);
        QCOMPARE(delegate.toolTipAt(row, index, ContainerCardDelegate::menuButtonRect(row).center()),
            QString("Server disconnected"));
        QCOMPARE(delegate.toolTipAt(row, index, ContainerCardDelegate::actionButtonRect(row).center()), QString());
        // In selection mode the menu button loses its tooltip.
        delegate.setSelectionMode(true);
        QCOMPARE(delegate.toolTipAt(row, index, ContainerCardDelegate::menuButtonRect(row).center()), QString());
    }

    void filterOptions()
    {
        const ContainerFilterOptions defaults = ContainerFilterOptions::defaults();
        // The default statuses follow this fixed order, and servers and tags start empty.
        QCOMPARE(defaults.statuses, QStringList({"created", "running", "paused", "restarting", "exited", "dead"}));
        QVERIFY(defaults.servers.isEmpty() && defaults.tags.isEmpty());

        // The empty tag is dropped and the rest are sorted. The unknown status "weird" joins the
        // statuses, which come back sorted.
        FakeJson a = withTags(fleet("s1", "c1", "web", "running"), {"b", "a", ""});
        a["ownerId"] = "u1";
        a["ownerEmail"] = "old@x";
        a["environment"] = "prod";
        FakeJson b = withTags(fleet("s2", "c2", "db", "weird"), {"a"});
        b["ownerId"] = "u2"; // no e-mail: no owner entry
        // c comes after a on the same server and owner, so its server name "renamed" and e-mail
        // "new@x" win. u2 has no e-mail, so it gets no owner entry.
        FakeJson c = fleet("s1", "c3", "api", "exited");
        c["serverName"] = "renamed";
        c["ownerId"] = "u1";
        c["ownerEmail"] = "new@x";
        // Without an image, c adds nothing to images, and a and b share the fixture's image, which
        // therefore appears once.
        c.erase("image");
        const ContainerFilterOptions options = ContainerFilterOptions::from({record(a), record(b), record(c)});
        QCOMPARE(
            options.statuses, QStringList({"created", "dead", "exited", "paused", "restarting", "running", "weird"}));
        const QList<std::pair<QString, QString>> servers{{"s1", "renamed"}, {"s2", "node-s2"}};
        QCOMPARE(options.servers, servers);
        const QList<std::pair<QString, QString>> owners{{"u1", "new@x"}};
        QCOMPARE(options.owners, owners);
        QCOMPARE(options.images, QStringList({"nginx:1.25"}));
        QCOMPARE(options.tags, QStringList({"a", "b"}));
        QCOMPARE(options.environments, QStringList({"prod"}));
    }

    void grouping()
    {
        // A container tagged a, b, a lands once in a and once in b. Untagged containers go to
        // "Untagged", and group names are ordered by code point, so capitals come first.
        FakeJson both = withTags(fleet("s1", "c1", "web"), {"a", "b", "a"});
        FakeJson none = fleet("s1", "c2", "db");
        FakeJson prod = withTags(fleet("s2", "c3", "api"), {"Production"});
        FakeJson lower = withTags(fleet("s2", "c4", "ui"), {"web"});
        const QList<FleetContainer> list{record(both), record(none), record(prod), record(lower)};
        QStringList names;
        for (const ContainerGroup& g : groupContainers(list, "tag"))
            names.append(g.name + "=" + QString::number(g.containers.size()));
        QCOMPARE(names, QStringList({"Production=1", "Untagged=1", "a=1", "b=1", "web=1"}));
        // With no application, owner or environment, each grouping yields its fallback group
        // first: Unmanaged, Unowned, No environment.
        const QList<ContainerGroup> apps = groupContainers(list, "application");
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.front().name, QString("Unmanaged"));
        QCOMPARE(groupContainers(list, "owner").front().name, QString("Unowned"));
        QCOMPARE(groupContainers(list, "environment").front().name, QString("No environment"));
        // "none" gives one unnamed group that holds all four containers.
        const QList<ContainerGroup> flat = groupContainers(list, "none");
        QCOMPARE(flat.size(), 1);
        QCOMPARE(flat.front().name, QString());
        QCOMPARE(flat.front().containers.size(), 4);
    }
};

} // namespace tst_container_table

VORNICK_TEST_MAIN(tst_container_table, TestContainerTable)
#include "tst_container_table.moc"
