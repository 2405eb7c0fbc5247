// Renders pages of the shell at 560×700 and 1024×700 and fails where they do not fit the window: a
// label cut, a page that scrolls sideways, a button outside the page, a list that shows too little of
// itself, a floating button over a row's buttons. To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/test/tests/look/tests_look tst_page_fit
// With VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 the pages show the demo control plane's
// fleet; otherwise a small scripted one.
#include "../databases/database_fixtures.h"
#include "../servers/server_fixtures.h"
#include "features/containers/container_card_delegate.h"
#include "features/containers/container_card_list.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_tree_view.h"
#include "features/shell/app_shell.h"
#include "features/shell/nav_destination_button.h"
#include "features/shell/navigation_rail.h"
#include "long_values.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/floating_action_button.h"
#include "widgets/scroll_away_page.h"
#include "widgets/table_frame.h"

#include "test_main.h"
#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>

namespace tst_page_fit {

namespace {

// Where `w` lies in `root`'s coordinates.
QRect rectIn(const QWidget* w, const QWidget* root)
{
    return {w->mapTo(root, QPoint(0, 0)), w->size()};
}

} // namespace

class TestPageFit : public test::LookTest {
    Q_OBJECT

    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("1024x700") << QSize(1024, 700);
    }

    static QString shotName(const QString& page) { return page + QLatin1Char('-') + QTest::currentDataTag(); }

    // Each scroll bar of `list` shows exactly while there is something to scroll.
    static void checkScrollBars(const QAbstractScrollArea* list, const QString& what)
    {
        for (const QScrollBar* bar : {list->verticalScrollBar(), list->horizontalScrollBar()}) {
            const bool needed = bar->maximum() > bar->minimum();
            QVERIFY2(bar->isVisible() == needed,
                qPrintable(QStringLiteral("%1: a %2 scroll bar %3 with %4 px to scroll")
                               .arg(what, bar->orientation() == Qt::Vertical ? "vertical" : "sideways",
                                   bar->isVisible() ? "shows" : "is hidden")
                               .arg(bar->maximum() - bar->minimum())));
        }
    }

    // Nothing cut and nothing scrolling sideways under `root`.
    static void checkFits(QWidget* root, const QString& what)
    {
        const QStringList cut = test::cutLabels(root) + test::cutScrollAreas(root) + test::straySideScrollBars(root);
        QVERIFY2(cut.isEmpty(), qPrintable(what + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
    }

    // ---- Containers, Deploy → Git, the collapsed rail and the Marketplace grid

    void scriptFleet()
    {
        using namespace fixtures;
        test::scriptLookAdmin(fake.get());
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "edge-01", "online", 3, "edge-01.lan", resources(38.2, 64.9, 81.3)),
                server("s3", "db-04", "offline", 2 * 86400, "db-04.lan", resources(12, 48, 90))}));
        // The fleet fills the header as the panel's does (counters, the notice about the disconnected
        // server, all six filter menus), enough containers to scroll, the first with so many ports that
        // its server line takes two lines, and some on the disconnected server.
        FakeJson containers = FakeJson::array();
        for (int i = 0; i < 30; ++i) {
            const std::string n = std::to_string(i);
            const bool offline = i % 6 == 5;
            FakeJson c{{"serverId", offline ? "s3" : "s1"}, {"serverName", offline ? "db-04" : "edge-01"},
                {"containerId", "c" + n + "0123456789abcdef"}, {"name", "shop-worker-" + n},
                {"state", i % 7 == 3 ? "exited" : "running"},
                {"status", i % 4 == 2 ? "Up 2 hours (unhealthy)" : "Up 5 days (healthy)"},
                {"image", "registry.lan/shop/worker:1." + n}, {"ownerId", i % 2 ? "u1" : "u2"},
                {"ownerEmail", i % 2 ? "ops@example.com" : "dev@example.com"},
                {"environment", i % 3 ? "production" : "staging"},
                {"tags", i % 2 ? FakeJson::array({"frontend", "public"}) : FakeJson::array({"backend"})}};
            if (i % 3 == 0)
                c["ports"] = FakeJson::array({{{"privatePort", 80}, {"publicPort", 8080 + i}, {"type", "tcp"}},
                    {{"privatePort", 443}, {"publicPort", 8443}, {"type", "tcp"}}, {{"privatePort", 9113}}});
            if (i == 0)
                for (int port : {5432, 6379, 9090})
                    c["ports"].push_back({{"privatePort", port}, {"publicPort", port}, {"type", "tcp"}});
            containers.push_back(c);
        }
        fake->onJson("GET", "/api/containers", containers);
        // Nine networks and nine volumes: they fit a 1024×700 window, and at 560×700 their last rows reach
        // down to the floating button.
        FakeJson networks = FakeJson::array();
        FakeJson volumes = FakeJson::array();
        // One is named as long as users name them.
        const std::string longName = test::long_values::networkName().toStdString();
        const char* names[] = {"bridge", "shop-frontend", "shop-backend", "monitoring_default", "ci", longName.c_str(),
            "postgres-replication", "host", "metrics_internal"};
        for (int i = 0; i < 9; ++i) {
            const std::string id = std::to_string(i) + "f2e3d4c5b6a7980";
            FakeJson attached = FakeJson::array();
            for (int c = 0; c < i % 3; ++c)
                attached.push_back("c0ffee0" + std::to_string(c) + "a1b2c3d4e5f6");
            networks.push_back({{"serverId", "s1"}, {"serverName", "edge-01"}, {"id", id}, {"name", names[i]},
                {"driver", "bridge"}, {"scope", "local"}, {"internal", i % 4 == 2}, {"containerIds", attached}});
            volumes.push_back({{"serverId", "s1"}, {"serverName", "edge-01"}, {"name", std::string(names[i]) + "_data"},
                {"driver", "local"}, {"mountpoint", "/var/lib/docker/volumes/" + std::string(names[i]) + "/_data"},
                {"sizeBytes", 48'234'496 * (i + 1)}, {"inUseBy", attached}, {"orphaned", i % 3 == 0},
                {"createdUnix", 1714564800 + i * 86'400}});
        }
        fake->onJson("GET", "/api/networks", networks);
        fake->onJson("GET", "/api/volumes", volumes);
        // Enough images that their cards scroll at 560×700, one pulled under a long name.
        FakeJson images = FakeJson::array();
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i);
            const std::string tag = i == 3 ? test::long_values::imagePattern().toStdString().replace(85, 1, "nightly")
                                           : "shop/api:1." + n;
            images.push_back({{"serverId", "s1"}, {"serverName", "edge-01"}, {"id", "sha256:" + n + "f1e2d3c4b5a6978"},
                {"repoTags", FakeJson::array({tag})}, {"sizeBytes", 73400320 * (i + 1)},
                {"createdUnix", 1714564800 + i * 3600}, {"dangling", false}, {"containersCount", i % 2}});
        }
        fake->onJson("GET", "/api/images", images);
        auto repository = [](const char* id, const char* name, const char* url) {
            return FakeJson{{"id", id}, {"name", name}, {"provider", "github"}, {"url", url}, {"username", ""},
                {"hasToken", true}, {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}};
        };
        fake->onJson("GET", "/api/git-repositories",
            FakeJson::array({repository("r1", "acme/shop-storefront", "https://github.com/acme/shop-storefront.git"),
                repository("r2", "acme/platform-monitoring-and-alerting-stack",
                    "https://github.com/acme/platform-monitoring-and-alerting-stack-with-a-long-name.git")}));
        fake->onJson("GET", "/api/compose-files",
            FakeJson::array({{{"id", "f1"}, {"name", "storefront"}, {"content", "services: {}\n"}, {"version", 3},
                {"serviceNames", FakeJson::array()}, {"createdAt", "2026-12-01T10:00:00Z"},
                {"updatedAt", "2026-12-01T10:00:00Z"}, {"gitRepositoryId", "r1"}, {"gitRef", "main"},
                {"gitPath", "deploy/production/compose.yaml"}, {"gitCommit", "0123456789abcdef"},
                {"gitSyncedAt", "2026-12-02T08:30:00Z"}}}));
        fake->onJson("GET", "/api/database-engines",
            FakeJson::array({dbfix::engine("postgresql", "PostgreSQL", "relational"),
                dbfix::engine("mysql", "MySQL", "relational"), dbfix::engine("redis", "Redis", "keyvalue"),
                dbfix::engine("mongodb", "MongoDB", "document"), dbfix::engine("clickhouse", "ClickHouse", "analytics"),
                dbfix::engine("qdrant", "Qdrant", "vector")}));
    }

    // The cards whose whole rectangle shows in the card list's viewport.
    static QList<QModelIndex> wholeCards(ContainerTreeView* view)
    {
        QList<QModelIndex> cards;
        const QRect shown = view->viewport()->rect();
        for (QModelIndex i = view->indexAt(QPoint(1, 1)); i.isValid(); i = view->indexBelow(i)) {
            const QRect r = view->visualRect(i);
            if (r.top() > shown.bottom())
                break;
            if (shown.contains(r))
                cards << i;
        }
        return cards;
    }

    // No card in view has its "More actions" button under a visible floating button.
    static void checkFloatingButtonClear(ContainerListScreen* screen, ContainerTreeView* view)
    {
        for (QAbstractButton* fab : screen->findChildren<QAbstractButton*>()) {
            if (!fab->isVisible() || fab->toolTip() != QLatin1String("Create container"))
                continue;
            const QRect over = rectIn(fab, screen);
            for (QModelIndex i = view->indexAt(QPoint(1, 1)); i.isValid(); i = view->indexBelow(i)) {
                const QRect row = view->visualRect(i);
                if (row.top() > view->viewport()->height())
                    break;
                const QRect menu = ContainerCardDelegate::menuButtonRect(row)
                                       .translated(view->viewport()->mapTo(screen, QPoint(0, 0)))
                                       .intersected(rectIn(view->viewport(), screen));
                QVERIFY2(!menu.intersects(over),
                    qPrintable(QStringLiteral("the floating button covers the ⋮ of %1").arg(i.data().toString())));
            }
        }
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
        else // the demo's local session is an administrator's, as the panel on its own computer opens
            client->token = test::await(client->localSession());
    }

    // At 1024×700 at least three whole cards show at first sight, under the header that scrolls away, and
    // as many once it is gone (with the default fonts). At 560×700, once the header is gone the cards fill the page
    // down to its bottom edge, and at the end of the list the floating button leaves every card's ⋮ free.
    void containerCards_data() { sizes(); }
    void containerCards()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), size);
        // The panel at 1024 px has its rail expanded.
        QVERIFY(size.width() < 1024 || shell->rail()->isExtended());
        auto* screen
            = qobject_cast<ContainerListScreen*>(test::showLookModule(shell.get(), client.get(), "Containers"));
        QVERIFY(screen);
        QTRY_VERIFY(screen->body()->currentWidget() == screen->cards());
        ContainerTreeView* view = screen->cards()->view();
        auto* page = screen->findChild<ScrollAwayPage*>();
        QVERIFY(page);
        QVERIFY(test::settleLook(shell.get()));
        checkFits(shell.get(), QStringLiteral("Containers"));
        save(shell.get(), shotName(QStringLiteral("containers")));
        // How many cards fit is a figure of the default fonts' line heights.
        const bool countCards = size.width() >= 1024 && test::defaultFontSet();
        if (countCards)
            QVERIFY2(wholeCards(view).size() >= 3,
                qPrintable(QStringLiteral("%1 whole cards at first sight").arg(wholeCards(view).size())));

        QVERIFY(test::wheelDown(page, [&] { return page->offset() == page->headerHeight(); }));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), shotName(QStringLiteral("containers-header-away")));
        if (countCards)
            QVERIFY2(wholeCards(view).size() >= 3,
                qPrintable(QStringLiteral("%1 whole cards in view").arg(wholeCards(view).size())));
        const int listBottom = view->viewport()->mapTo(screen, QPoint(0, view->viewport()->height())).y();
        QVERIFY2(listBottom == screen->height(),
            qPrintable(
                QStringLiteral("the cards end %1 px above the page's bottom").arg(screen->height() - listBottom)));

        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(test::wheelDown(page, [&] { return bar->value() == bar->maximum(); }));
        QVERIFY(test::settleLook(shell.get()));
        checkFloatingButtonClear(screen, view);
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(last)));
        save(shell.get(), shotName(QStringLiteral("containers-end")));
    }

    // The repository cards take the page's width: their buttons fold under the titles rather than
    // leave the page.
    void gitRepositories_data() { sizes(); }
    void gitRepositories()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), size);
        QWidget* deploy = test::showLookModule(shell.get(), client.get(), "Deploy");
        QVERIFY(deploy);
        auto* tabs = deploy->findChild<QTabBar*>(QStringLiteral("deployTabs"));
        QVERIFY(tabs);
        for (int t = 0; t < tabs->count(); ++t)
            if (tabs->tabText(t) == QLatin1String("Git"))
                tabs->setCurrentIndex(t);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Git"));
        QVERIFY(test::settle(client.get()));
        QTRY_VERIFY(test::button(deploy, "Deploy from repository"));
        QVERIFY(test::settleLook(shell.get()));
        checkFits(shell.get(), QStringLiteral("Git"));
        save(shell.get(), shotName(QStringLiteral("deploy-git")));
        QScrollArea* page = nullptr;
        for (QScrollArea* area : deploy->findChildren<QScrollArea*>())
            if (area->isVisible() && test::button(area, "Deploy from repository"))
                page = area;
        QVERIFY(page);
        QVERIFY(!page->horizontalScrollBar()->isVisible());
        const QRect shown = page->viewport()->rect();
        int buttons = 0;
        for (QAbstractButton* b : page->widget()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible())
                continue;
            ++buttons;
            const QRect r = rectIn(b, page->viewport());
            QVERIFY2(r.left() >= shown.left() && r.right() <= shown.right(),
                qPrintable(QStringLiteral("%1 at x %2 to %3, the page is %4 wide")
                               .arg(b->text().isEmpty() ? b->toolTip() : b->text())
                               .arg(r.left())
                               .arg(r.right())
                               .arg(shown.width())));
        }
        QVERIFY(buttons >= 4);
    }

    // The networks and volumes tables fit their width (every column in view, nothing to scroll sideways),
    // show a scroll bar only with something to scroll, and at the end of the list the floating button
    // leaves the last rows' buttons free.
    void fleetTables_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QSize>("size");
        for (const char* module : {"Networks", "Volumes"})
            for (const QSize& size : {QSize(560, 700), QSize(1024, 700), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", module, size.width(), size.height()) << QString::fromLatin1(module) << size;
    }
    void fleetTables()
    {
        QFETCH(QString, module);
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), size);
        QWidget* screen = test::showLookModule(shell.get(), client.get(), module);
        QVERIFY(screen);
        TableFrame* table = screen->findChild<TableFrame*>();
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible() && table->model()->rowCount() > 0);
        QVERIFY(test::settleLook(shell.get()));
        const QString what = QString::fromLatin1(QTest::currentDataTag());
        checkFits(shell.get(), what);
        save(shell.get(), what.toLower());
        QVERIFY2(table->header()->length() <= table->viewport()->width(),
            qPrintable(QStringLiteral("%1: the columns take %2 px of %3")
                           .arg(what)
                           .arg(table->header()->length())
                           .arg(table->viewport()->width())));
        checkScrollBars(table, what);

        ScrollAwayPage* page = nullptr;
        for (QWidget* w = table->parentWidget(); w && !page; w = w->parentWidget())
            page = qobject_cast<ScrollAwayPage*>(w);
        QVERIFY(page);
        QScrollBar* bar = table->verticalScrollBar();
        QVERIFY(test::wheelDown(page, [&] { return bar->value() == bar->maximum(); }));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), what.toLower() + QStringLiteral("-end"));
        checkScrollBars(table, what);
        for (const FloatingActionButton* fab : screen->findChildren<FloatingActionButton*>()) {
            if (!fab->isVisible())
                continue;
            const QRect over(table->viewport()->mapFromGlobal(fab->mapToGlobal(QPoint(0, 0))), fab->size());
            for (QModelIndex i = table->indexAt(QPoint(1, 1)); i.isValid(); i = table->indexBelow(i)) {
                for (int a = 0; !table->actionRect(i, a).isEmpty(); ++a) {
                    const QRect button = table->actionRect(i, a).intersected(table->viewport()->rect());
                    QVERIFY2(!button.intersects(over),
                        qPrintable(QStringLiteral("%1: the floating button covers an action of %2")
                                       .arg(what, i.siblingAtColumn(1).data().toString())));
                }
            }
        }
    }

    // A list page keeps no empty room under its last row beyond what the floating button needs: scrolled to
    // its end at 560×700, and back at 1024×700, where the list needs no scrolling and the header returns.
    void listEndsKeepNoIdleRoom_data()
    {
        QTest::addColumn<QString>("module");
        for (const char* module : {"Networks", "Volumes", "Images"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }
    void listEndsKeepNoIdleRoom()
    {
        QFETCH(QString, module);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), {1024, 700});
        QWidget* screen = test::showLookModule(shell.get(), client.get(), module);
        QVERIFY(screen);
        ScrollAwayPage* page = screen->findChild<ScrollAwayPage*>();
        QVERIFY(page);
        QTRY_VERIFY(page->shownList());
        shell->resize(560, 700);
        QVERIFY(test::settleLook(shell.get()));
        QScrollBar* bar = page->shownList()->verticalScrollBar();
        // As far as the wheel goes: with rows that fit once part of the header is away (a font that draws them
        // shorter), the rest of the header stays.
        test::wheelDown(page, [&] { return page->offset() == page->headerHeight() && bar->value() == bar->maximum(); });
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), QStringLiteral("idle-room-%1-560-end").arg(module.toLower()));
        QStringList faults = test::idleListRoom(shell.get());
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("560x700: ") + faults.join(QStringLiteral(" | "))));
        shell->resize(1024, 700);
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), QStringLiteral("idle-room-%1-1024-back").arg(module.toLower()));
        faults = test::idleListRoom(shell.get()) + test::idleScrollBars(shell.get());
        QVERIFY2(
            faults.isEmpty(), qPrintable(QStringLiteral("back at 1024x700: ") + faults.join(QStringLiteral(" | "))));
    }

    // Collapsed, the rail shows every short label whole, selected (bolder) or not.
    void collapsedRail()
    {
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), {700, 700});
        QVERIFY(!shell->rail()->isExtended());
        for (NavDestinationButton* d : shell->rail()->destinations()) {
            QFont font = d->labelFont();
            for (QFont::Weight weight : {QFont::Medium, QFont::DemiBold}) {
                font.setWeight(weight);
                const int need = QFontMetrics(font).horizontalAdvance(d->label());
                QVERIFY2(need <= NavDestinationButton::stackedLabelRoom(d->width()),
                    qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                   .arg(d->label())
                                   .arg(need)
                                   .arg(NavDestinationButton::stackedLabelRoom(d->width()))));
            }
        }
        save(shell.get(), QStringLiteral("rail-collapsed-700x700"));
    }

    // The Marketplace's cards start where its intro, search and chips start, and its grid shows a scroll
    // bar only with something to scroll.
    void marketplaceGrid_data()
    {
        sizes();
        QTest::newRow("1440x900") << QSize(1440, 900);
    }
    void marketplaceGrid()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), size);
        QWidget* databases = test::showLookModule(shell.get(), client.get(), "Databases");
        QVERIFY(databases);
        auto* grid = databases->findChild<QListView*>(QStringLiteral("engineGrid"));
        auto* search = databases->findChild<QLineEdit*>(QStringLiteral("Search databases"));
        QVERIFY(grid && search);
        QTRY_VERIFY(grid->isVisible() && grid->model()->rowCount() > 0);
        QVERIFY(test::settleLook(shell.get()));
        checkFits(shell.get(), QStringLiteral("Marketplace"));
        save(shell.get(), shotName(QStringLiteral("marketplace")));
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const int cardLeft = grid->viewport()->mapTo(shell.get(), first.topLeft()).x();
        const int searchLeft = rectIn(search, shell.get()).left();
        QVERIFY2(std::abs(cardLeft - searchLeft) <= 1,
            qPrintable(QStringLiteral("cards start at %1, the search at %2").arg(cardLeft).arg(searchLeft)));
        checkScrollBars(grid, QStringLiteral("Marketplace"));
    }

    // ---- end of Containers, Deploy → Git, the collapsed rail and the Marketplace grid
};

} // namespace tst_page_fit

VORNICK_TEST_MAIN(tst_page_fit, TestPageFit)
#include "tst_page_fit.moc"
