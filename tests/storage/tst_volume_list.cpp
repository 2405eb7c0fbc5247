// The Volumes page against the fake control plane: local filters, empty states, cells, and the row's
// detail and delete.
#include "api/api_client.h"
#include "features/volumes/volume_detail_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_list_screen.h"
#include "features/volumes/volume_table_model.h"
#include "models/server.h"
#include "screen_test.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/server_chips.h"
#include "widgets/state_message.h"

#include "test_main.h"
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QToolTip>

namespace tst_volume_list {

using namespace storage;

// Builds the four-volume answer that most tests load: three volumes on server s1 ("edge") and one
// on s2 ("build"). The array order is the order the filter tests expect in shownNames, so
// reordering it changes their expected lists.
FakeJson fourVolumes()
{
    // The third argument to volume() is std::nullopt, so "cache" is the record the filter data
    // counts as not orphaned. cellsShowSizeStateAndTime expects it to read "In use".
    FakeJson noSize = volume("s1", "edge", "cache", std::nullopt);
    // With sizeBytes removed, the Size cell must still render; the test expects "0 B" instead of
    // an empty cell.
    noSize.erase("sizeBytes");
    // A creation time of zero is expected to render as "—" in the Created column, not as a 1970
    // date.
    noSize["createdUnix"] = 0;
    return FakeJson::array({volume("s1", "edge", "postgres-data", true),
        volume("s1", "edge", "web-static", false, FakeJson::array({"c1"})), noSize,
        volume("s2", "build", "DATA-lake", true)});
}

// Each test starts a fresh fake control plane in init() and tears it down in cleanup(), so stubs
// and request counts never carry over between tests. Each test then registers its stubs before
// makePage() triggers the first load.
class TestVolumeList : public test::ScreenTest {
    Q_OBJECT

    struct Page {
        // Borrowed pointer to the list page. The test itself never deletes it; only the navigator
        // below is held by a unique_ptr.
        VolumeListScreen* screen;
        // Owns the window that hosts the screen. Its depth() is 0 while only the list is shown and
        // rises to 1 once a detail page is pushed.
        std::unique_ptr<PageNavigator> navigator;
    };

    // Creates the screen with the shared client and wraps it in a shown 1200x700 navigator, so the
    // table has real geometry. Tests that check layout resize it afterwards. Passing false builds
    // the viewer variant without row or create actions.
    Page makePage(bool isAdmin = true)
    {
        auto* screen = new VolumeListScreen(client, isAdmin);
        auto navigator = std::make_unique<PageNavigator>(screen);
        navigator->resize(1200, 700);
        navigator->show();
        return {screen, std::move(navigator)};
    }

    // Reads names through the proxy rather than the source model, so the result reflects the
    // search and chip filters and the proxy's row order.
    static QStringList shownNames(VolumeListScreen* screen)
    {
        QStringList names;
        for (int r = 0; r < screen->proxy()->rowCount(); ++r)
            names.append(screen->proxy()->index(r, VolumeTableModel::Name).data().toString());
        return names;
    }

    // Returns the proxy index of the named row at column 0, or an invalid index when the filters
    // hide the name or it is absent. Callers move to other cells with siblingAtColumn.
    static QModelIndex rowOf(VolumeListScreen* screen, const QString& name)
    {
        for (int r = 0; r < screen->proxy()->rowCount(); ++r)
            if (screen->proxy()->index(r, VolumeTableModel::Name).data().toString() == name)
                return screen->proxy()->index(r, 0);
        return {};
    }

private slots:
    // The theme is applied once for the whole run, before any screen is built.
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    void filtersNarrowTheLoadedList_data()
    {
        // Search text typed into the field; leading and trailing blanks are part of some cases.
        QTest::addColumn<QString>("query");
        // When true, the test clicks the orphaned chip after typing.
        QTest::addColumn<bool>("orphanedOnly");
        // Expected names in proxy order. An empty list means the no-match message must replace the
        // table.
        QTest::addColumn<QStringList>("shown");
        // Matching is case-insensitive and anywhere in the name: "DATA" finds "postgres-data" and
        // "DATA-lake" but not "cache".
        QTest::newRow("capitals find the middle of a name")
            << "DATA" << false << QStringList({"postgres-data", "DATA-lake"});
        // After trimming, "stat" is only in "web-static".
        QTest::newRow("blanks around the query") << "  stat  " << false << QStringList({"web-static"});
        // A query of only blanks trims to nothing, so all four volumes stay shown.
        QTest::newRow("blank query") << "   " << false
                                     << QStringList({"postgres-data", "web-static", "cache", "DATA-lake"});
        // A record without "orphaned" is not counted as orphaned.
        QTest::newRow("orphaned only") << "" << true << QStringList({"postgres-data", "DATA-lake"});
        // The two filters combine: "lake" keeps only DATA-lake, which is also orphaned.
        QTest::newRow("both") << "lake" << true << QStringList({"DATA-lake"});
        // "cache" matches by name but is not orphaned, so the combination leaves no rows.
        QTest::newRow("nothing left") << "cache" << true << QStringList();
    }
    void filtersNarrowTheLoadedList()
    {
        QFETCH(QString, query);
        QFETCH(bool, orphanedOnly);
        QFETCH(QStringList, shown);
        fake->onJson("GET", "/api/volumes", fourVolumes());
        Page page = makePage();
        // The four-row wait keeps typing from racing the first load.
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);
        QTest::keyClicks(page.screen->searchField(), query);
        if (orphanedOnly)
            page.screen->orphanedChip()->click();
        QCOMPARE(shownNames(page.screen), shown);
        // A single GET after typing and chip clicks shows that both filters act on the loaded rows
        // without asking the server again.
        QCOMPARE(fake->countOf("GET", "/api/volumes"), 1);
        if (shown.isEmpty()) {
            QVERIFY(page.screen->message() && page.screen->message()->isVisible());
            QCOMPARE(page.screen->message()->title(), QStringLiteral("No volumes match"));
        } else {
            QVERIFY(page.screen->table()->isVisible());
        }
    }

    void cellsShowSizeStateAndTime()
    {
        fake->onJson("GET", "/api/volumes", fourVolumes());
        Page page = makePage(false);
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);
        // "cache" is the record with no size and a zero creation time, used to check the
        // fallbacks.
        const QModelIndex cache = rowOf(page.screen, "cache");
        QCOMPARE(cache.siblingAtColumn(VolumeTableModel::Size).data().toString(), QStringLiteral("0 B"));
        QCOMPARE(cache.siblingAtColumn(VolumeTableModel::Created).data().toString(), QStringLiteral("—"));
        // The State cell is checked through its accessible text instead of its display value.
        QCOMPARE(cache.siblingAtColumn(VolumeTableModel::State).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("In use"));
        const QModelIndex pg = rowOf(page.screen, "postgres-data");
        QCOMPARE(pg.siblingAtColumn(VolumeTableModel::State).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("Orphaned"));
        QCOMPARE(pg.siblingAtColumn(VolumeTableModel::Size).data().toString(), QStringLiteral("2 KB"));
        // The expected time is formatted with QDateTime in the local zone, so the check holds in
        // any time zone the test runs in.
        QCOMPARE(pg.siblingAtColumn(VolumeTableModel::Created).data().toString(),
            QDateTime::fromSecsSinceEpoch(1714564800).toString("yyyy-MM-dd HH:mm:ss"));
        // web-static was built with the one container "c1", so Containers reads a count of 1.
        QCOMPARE(rowOf(page.screen, "web-static").siblingAtColumn(VolumeTableModel::Containers).data().toString(),
            QStringLiteral("1"));
        // Viewers get no actions and no create action, but still filter.
        QVERIFY(actionKeys(page.screen->table(), pg).isEmpty());
        QVERIFY(!test::button(page.navigator.get(), "Create volume"));
    }

    // "No volumes yet" needs an empty answer for all servers, whatever the search holds.
    void emptyAnswerReadsNoVolumesYet()
    {
        fake->onJson("GET", "/api/volumes", FakeJson::array());
        Page page = makePage();
        QTest::keyClicks(page.screen->searchField(), "zzz");
        QTRY_VERIFY(page.screen->message() && page.screen->message()->isVisible());
        QCOMPARE(page.screen->message()->title(), QStringLiteral("No volumes yet"));
        QVERIFY(test::button(page.screen->message(), "Create volume"));
    }

    void clearFiltersReloadsOnlyWithAServer()
    {
        // Answers with nothing for serverId=s2 and with all four volumes otherwise. This makes the
        // "build" chip an empty server while the unfiltered load stays full.
        fake->on("GET", "/api/volumes", [](const HttpRequest& r, const auto&) {
            return HttpResponse::json(200, r.queryValue("serverId") == "s2" ? FakeJson::array() : fourVolumes());
        });
        Page page = makePage();
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);

        // Search text only: cleared locally.
        QTest::keyClicks(page.screen->searchField(), "nothing-like-this");
        QTRY_VERIFY(page.screen->message() && page.screen->message()->isVisible());
        test::button(page.screen->message(), "Clear filters")->click();
        QCOMPARE(page.screen->searchField()->text(), QString());
        QCOMPARE(shownNames(page.screen).size(), 4);
        // Clearing search text alone costs no request: the count stays at the initial load.
        QCOMPARE(fake->countOf("GET", "/api/volumes"), 1);

        // A server without volumes: "No volumes match", and clearing asks for every server again.
        page.screen->chips()->chip("build")->click();
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->message() && page.screen->message()->isVisible());
        QCOMPARE(page.screen->message()->title(), QStringLiteral("No volumes match"));
        page.screen->orphanedChip()->click();
        test::button(page.screen->message(), "Clear filters")->click();
        // The expected count of 3 is the initial load, the s2 load, and the reload triggered by
        // clearing the filters.
        QTRY_COMPARE(fake->countOf("GET", "/api/volumes"), 3);
        // The last request carries no serverId, so the clear went back to all servers.
        QVERIFY(!fake->last().target.contains("serverId"));
        QTRY_VERIFY(!page.screen->isLoading() && shownNames(page.screen).size() == 4);
        QVERIFY(!page.screen->orphanedChip()->isChecked());
        QVERIFY(page.screen->chips()->chip("All servers")->isChecked());
    }

    // The name takes what the other columns leave and the driver, the creation time and the number of
    // users give way on narrow tables, so Delete stays in view without scrolling sideways wherever the
    // page shows: beside the navigation rail of a 1024 and of a 1440 wide window, and wider.
    void rowActionsStayInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("createdShown");
        // 688 and 1104 are the page widths left beside the rail. Only the narrow one hides the
        // Created column.
        QTest::newRow("1024 window beside the rail") << 688 << false;
        QTest::newRow("1440 window beside the rail") << 1104 << true;
        QTest::newRow("wide") << 1800 << true;
    }
    void rowActionsStayInView()
    {
        QFETCH(int, width);
        QFETCH(bool, createdShown);
        fake->onJson("GET", "/api/volumes", fourVolumes());
        Page page = makePage();
        page.navigator->resize(width, 700);
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);
        TableFrame* table = page.screen->table();
        QHeaderView* header = table->header();
        // The Actions section must end exactly at the viewport's right edge. QTRY waits for the
        // resize to settle the column layout.
        QTRY_COMPARE(
            header->sectionViewportPosition(VolumeTableModel::Actions) + header->sectionSize(VolumeTableModel::Actions),
            table->viewport()->width());
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(!table->isColumnHidden(VolumeTableModel::Created), createdShown);
        // Server stays visible at every width here, while Created hides only at the narrowest.
        QVERIFY(!table->isColumnHidden(VolumeTableModel::Server));
        // The Name column keeps at least 240 px, however narrow the page.
        QVERIFY(header->sectionSize(VolumeTableModel::Name) >= 240);
    }

    // At 560 px a long volume name or server name shows both its ends around an ellipsis, and the cell's
    // tooltip gives it whole.
    void longValuesEllipsizeInTheMiddle_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("whole");
        // One long value per column: a 72-character volume name and a server name padded with 40
        // 'x' characters.
        QTest::newRow("volume name") << int(VolumeTableModel::Name) << QString("pg-data-" + QString(64, 'e'));
        QTest::newRow("server name") << int(VolumeTableModel::Server)
                                     << QString("build-server-" + QString(40, 'x') + "-eu-central-1");
    }
    void longValuesEllipsizeInTheMiddle()
    {
        QFETCH(int, column);
        QFETCH(QString, whole);
        // Both long values are in the same single record, so each data row checks one column of
        // one row.
        fake->onJson("GET", "/api/volumes",
            FakeJson::array({volume(
                "s1", "build-server-" + std::string(40, 'x') + "-eu-central-1", "pg-data-" + std::string(64, 'e'))}));
        Page page = makePage();
        page.navigator->resize(560, 700);
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 1);
        TableFrame* table = page.screen->table();
        const QModelIndex cell = page.screen->proxy()->index(0, column);
        QTRY_VERIFY(table->visualRect(cell).isValid());
        // This precondition proves the value really is wider than its cell, so elision must
        // happen.
        QVERIFY(table->fontMetrics().horizontalAdvance(whole) > table->visualRect(cell).width());
        QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
        const QPoint at = table->visualRect(cell).center();
        // A synthetic tooltip event at the cell's centre stands in for hovering with the mouse.
        QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        // The tooltip may be rich text, so it is reduced to plain text before being compared with
        // the whole value.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), whole);
        QToolTip::hideText();
    }

    // A click on a row opens its detail; a click on its delete action opens only the delete dialog.
    void rowOpensDetailAndDeleteOpensTheDialog()
    {
        fake->onJson("GET", "/api/volumes", fourVolumes());
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "postgres-data"));
        Page page = makePage();
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);
        TableFrame* table = page.screen->table();
        const QModelIndex pg = rowOf(page.screen, "postgres-data");
        // clickAction presses the row's "delete" action. The check that follows proves it did not
        // also open the detail: the depth stays 0.
        QVERIFY(clickAction(table, pg, "delete"));
        VolumeDeleteDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<VolumeDeleteDialog>()));
        QCOMPARE(page.navigator->depth(), 0);
        test::button(dialog, "Cancel")->click();
        QTRY_VERIFY(!shownDialog<VolumeDeleteDialog>());

        // Clicking the Server cell opens the detail, so any cell outside the actions acts as a row
        // click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            table->visualRect(pg.siblingAtColumn(VolumeTableModel::Server)).center());
        QTRY_COMPARE(page.navigator->depth(), 1);
        QVERIFY(qobject_cast<VolumeDetailScreen*>(page.navigator->top()));
    }

    // Enter opens the current row; the menu key lists the row's actions.
    void keyboardReachesRowsAndActions()
    {
        fake->onJson("GET", "/api/volumes", fourVolumes());
        fake->onJson("GET", "/api/servers/{sid}/volumes/{name}", volume("s1", "edge", "cache"));
        Page page = makePage();
        QTRY_VERIFY(!page.screen->isLoading() && page.screen->model()->rowCount() == 4);
        TableFrame* table = page.screen->table();
        // Focus and a current cell are set first so the menu key acts on the "cache" row.
        table->setFocus();
        table->setCurrentIndex(rowOf(page.screen, "cache").siblingAtColumn(VolumeTableModel::Name));
        QTest::keyClick(table, Qt::Key_Menu);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = table->findChild<QMenu*>()) && menu->isVisible());
        // For an admin, the context menu holds exactly one action, Delete.
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Delete"));
        menu->actions().first()->trigger();
        VolumeDeleteDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<VolumeDeleteDialog>()));
        // The dialog names the row it was opened for, which confirms the menu acted on the current
        // row.
        QVERIFY(test::showsText(dialog, "Type \"cache\" to confirm."));
        test::button(dialog, "Cancel")->click();
        QTRY_VERIFY(!shownDialog<VolumeDeleteDialog>());

        // Focus is restored after the dialog closes, so Return reaches the table and opens the
        // current row's detail.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_COMPARE(page.navigator->depth(), 1);
    }

    void failedLoadHidesTheChips()
    {
        // A 500 with a text body is enough to make the load fail.
        fake->on("GET", "/api/volumes", HttpResponse::text(500, "no agent"));
        Page page = makePage();
        QTRY_VERIFY(page.screen->message() && page.screen->message()->isVisible());
        QCOMPARE(page.screen->message()->title(), QStringLiteral("Couldn't load volumes"));
        // The server chips disappear on failure while the search field stays visible.
        QVERIFY(!page.screen->chips()->isVisible());
        QVERIFY(page.screen->searchField()->isVisible());
    }
};

} // namespace tst_volume_list

// Expands to the test runner for TestVolumeList; the included moc file supplies the Q_OBJECT code
// this source-only class needs.
VORNICK_TEST_MAIN(tst_volume_list, TestVolumeList)
#include "tst_volume_list.moc"
