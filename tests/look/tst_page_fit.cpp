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
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/scroll_away_page.h"

#include "test_main.h"
#include <QAbstractButton>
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
        // Enough containers to scroll, some with several ports, some on the disconnected server.
        FakeJson containers = FakeJson::array();
        for (int i = 0; i < 30; ++i) {
            const std::string n = std::to_string(i);
            const bool offline = i % 6 == 5;
            FakeJson c{{"serverId", offline ? "s3" : "s1"}, {"serverName", offline ? "db-04" : "edge-01"},
                {"containerId", "c" + n + "0123456789abcdef"}, {"name", "shop-worker-" + n},
                {"state", i % 7 == 3 ? "exited" : "running"}, {"status", "Up 5 days (healthy)"},
                {"image", "registry.lan/shop/worker:1." + n}};
            if (i % 3 == 0)
                c["ports"] = FakeJson::array({{{"privatePort", 80}, {"publicPort", 8080 + i}, {"type", "tcp"}},
                    {{"privatePort", 443}, {"publicPort", 8443}, {"type", "tcp"}}, {{"privatePort", 9113}}});
            containers.push_back(c);
        }
        fake->onJson("GET", "/api/containers", containers);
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
    // as many once it is gone; at 560×700 the floating button leaves every card's ⋮ free, at the top and at the end.
    void containerCards_data() { sizes(); }
    void containerCards()
    {
        QFETCH(QSize, size);
        std::unique_ptr<AppShell> shell = test::openLookShell(client.get(), size);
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
        if (size.width() >= 1024)
            QVERIFY2(wholeCards(view).size() >= 3,
                qPrintable(QStringLiteral("%1 whole cards at first sight").arg(wholeCards(view).size())));
        checkFloatingButtonClear(screen, view);

        QVERIFY(test::wheelDown(page, [&] { return page->offset() == page->headerHeight(); }));
        QVERIFY(test::settleLook(shell.get()));
        save(shell.get(), shotName(QStringLiteral("containers-header-away")));
        if (size.width() >= 1024)
            QVERIFY2(wholeCards(view).size() >= 3,
                qPrintable(QStringLiteral("%1 whole cards in view").arg(wholeCards(view).size())));
        checkFloatingButtonClear(screen, view);

        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(test::wheelDown(page, [&] { return bar->value() == bar->maximum(); }));
        QVERIFY(test::settleLook(shell.get()));
        checkFloatingButtonClear(screen, view);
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

    // The Marketplace's cards start where its intro, search and chips start.
    void marketplaceGrid_data() { sizes(); }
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
    }

    // ---- end of Containers, Deploy → Git, the collapsed rail and the Marketplace grid
};

} // namespace tst_page_fit

VORNICK_TEST_MAIN(tst_page_fit, TestPageFit)
#include "tst_page_fit.moc"
