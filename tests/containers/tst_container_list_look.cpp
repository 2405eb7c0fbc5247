// Renders the container list (wide: grouped table with a collapsed group and the bulk bar; medium:
// the plain table; compact: cards with the filters open) to PNG so that its look can be checked by
// eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_containers
//   tst_container_list_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted fleet stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/api_client.h"
#include "container_fixtures.h"
#include "fake_control_plane.h"
#include "features/containers/container_card_list.h"
#include "features/containers/container_filter_bar.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include "test_main.h"
#include <QComboBox>
#include <QDir>
#include <QtTest>

namespace tst_container_list_look {

using namespace container_fixtures;

class TestContainerListLook : public test::LookTest {
    Q_OBJECT

    void scriptFleet()
    {
        // Takes the fleet row by value and adds its tags. Stack and environment are set only when
        // given, so a null pointer leaves the key out entirely, as for the containers with no
        // stack. Every row gets the same owner id and owner email.
        auto withMeta = [](FakeJson o, const char* stack, const char* env, std::initializer_list<const char*> tags) {
            o = withTags(std::move(o), tags);
            if (stack)
                o["stackName"] = stack;
            if (env)
                o["environment"] = env;
            o["ownerId"] = "u1";
            o["ownerEmail"] = "admin@vornick.local";
            return o;
        };
        // The first container gets a full 64-character id, unlike the 14-character ids of the
        // others. It also gets three ports, the last of them with no public port.
        FakeJson web = withMeta(fleet("s1", std::string(64, 'a'), "web", "running", "Up 5 days (healthy)"), "shop",
            "production", {"frontend", "public"});
        web["ports"] = FakeJson::array({{{"privatePort", 80}, {"publicPort", 8080}, {"type", "tcp"}},
            {{"privatePort", 443}, {"publicPort", 8443}, {"type", "tcp"}}, {{"privatePort", 9113}, {"type", "tcp"}}});
        // Ten containers on three servers (four on s1, four on s2, two on s3). They cover the
        // running, paused, restarting, exited and created states and the healthy, unhealthy and
        // starting health texts, so grouping by server yields three groups.
        FakeJson list = FakeJson::array({web,
            withMeta(fleet("s1", "b1b2b3b4b5b6b7", "api", "running", "Up 5 days (unhealthy)"), "shop", "production",
                {"backend"}),
            withMeta(fleet("s1", "c1c2c3c4c5c6c7", "indexer", "running", "Up 40 seconds (health: starting)"),
                "insights", "staging", {"batch"}),
            withMeta(fleet("s1", "d1d2d3d4d5d6d7", "cache", "paused", "Up 2 hours (Paused)"), "shop", "production",
                {"backend"}),
            withMeta(fleet("s2", "e1e2e3e4e5e6e7", "worker", "restarting", "Restarting (1) 20 seconds ago"), nullptr,
                "staging", {"batch"}),
            withMeta(fleet("s2", "f1f2f3f4f5f6f7", "backup", "exited", "Exited (0) 3 hours ago"), nullptr, "production",
                {"batch"}),
            withMeta(
                fleet("s2", "a9a8a7a6a5a4a3", "trainer", "exited", "Exited (1) 2 days ago"), nullptr, "dev", {"gpu"}),
            withMeta(fleet("s2", "b9b8b7b6b5b4b3", "migrate", "created", "Created"), "shop", nullptr, {}),
            withMeta(fleet("s3", "c9c8c7c6c5c4c3", "runner", "running", "Up 14 days"), nullptr, "staging", {"ci"}),
            withMeta(fleet("s3", "d9d8d7d6d5d4d3", "registry", "running", "Up 14 days"), nullptr, "staging", {"ci"})});
        // Scripted replies for the two lists the screen loads. They are set only when the scripted
        // fleet stands in for a real control plane.
        fake->onJson("GET", "/api/containers", list);
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "online", 3), server("s2", "online", 3), server("s3", "online", 3 * 3600)}));
    }

    // Returns the screen and hands the navigator back through the reference. Each caller wraps the
    // navigator in a unique_ptr right away, so the window is torn down when the test returns, even
    // after a failed check.
    ContainerListScreen* openAt(PageNavigator*& navigator, QSize size)
    {
        auto* screen = new ContainerListScreen(client.get(), true);
        navigator = new PageNavigator(screen);
        navigator->resize(size);
        navigator->show();
        return screen;
    }

private slots:
    // The theme is applied before any widget is built, so the pictures show it. The fleet is
    // scripted only when openLookControlPlane returns true; otherwise the screen talks to the
    // control plane named in the environment.
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
    }

    void wideGroupedWithBulkBar()
    {
        PageNavigator* navigator = nullptr;
        ContainerListScreen* screen = openAt(navigator, QSize(1440, 900));
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        // QTRY retries until the first container list reply has filled the model, or fails at its
        // timeout.
        QTRY_VERIFY(screen->model()->containerCount() > 0);
        QComboBox* groupBy = screen->filterBar()->groupByMenu();
        // setCurrentIndex does not emit activated, which Qt raises only for user choices. The
        // signal is therefore emitted by hand so the screen reacts as if the menu had been used.
        groupBy->setCurrentIndex(groupBy->findText("Server"));
        emit groupBy->activated(groupBy->currentIndex());
        QTRY_VERIFY(screen->model()->isGrouped());
        // Collapse the second group and select the first two containers of the first.
        const ContainerTableModel* model = screen->model();
        // std::min keeps the index at 0 when there is a single group, as with a one-server control
        // plane; that only group is then the one collapsed.
        screen->table()->toggleGroup(model->group(std::min(1, model->groupCount() - 1)).name);
        // Bounded by the first group's size, so a group holding one container selects just that
        // one.
        for (int i = 0; i < 2 && i < model->group(0).rows.size(); ++i)
            screen->toggleSelected(model->group(0).rows[i]->container);
        // Selecting may or may not switch the screen into selection mode, so the wait accepts
        // either. The mode is then turned on if it is still off, so the bulk bar is in the
        // picture.
        QTRY_VERIFY(screen->selectionMode() || !screen->selectedKeys().isEmpty());
        if (!screen->selectionMode())
            screen->toggleSelectionMode();
        // Writes the PNG under VORNICK_LOOK_DIR when it is set; otherwise the test has only
        // checked that the page filled in.
        save(navigator, "container-list-1440");
    }

    void mediumTable()
    {
        PageNavigator* navigator = nullptr;
        ContainerListScreen* screen = openAt(navigator, QSize(1024, 700));
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        QTRY_VERIFY(screen->model()->containerCount() > 0);
        // At this width the body's stack must show the table rather than the cards; QTRY allows
        // for the switch to follow the resize.
        QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->table()));
        // The keyboard's focus ring on the second row.
        screen->table()->view()->setFocus();
        // Model row 1, which in the ungrouped table is the second container; focus is set first so
        // the current index draws as the keyboard ring.
        screen->table()->view()->setCurrentIndex(screen->model()->index(1, 0));
        save(navigator, "container-list-1024");
    }

    // Cards in selection mode with one ticked: the bulk bar in one row under the list.
    void cardsWithBulkBar_data()
    {
        // Two widths that both fall in the card layout, to check that the bulk bar stays on one
        // row in each.
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("700x700") << QSize(700, 700);
    }
    void cardsWithBulkBar()
    {
        QFETCH(QSize, size);
        PageNavigator* navigator = nullptr;
        ContainerListScreen* screen = openAt(navigator, size);
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        QTRY_VERIFY(screen->model()->containerCount() > 0);
        QTRY_COMPARE(screen->body()->currentWidget(), static_cast<QWidget*>(screen->cards()));
        screen->toggleSelectionMode();
        // constFirst needs at least one container, which the wait on containerCount above
        // guarantees.
        screen->toggleSelected(screen->model()->allContainers().constFirst());
        // The data tag is added to the file name, so each row writes its own picture.
        save(navigator, QStringLiteral("container-cards-bulk-bar-") + QTest::currentDataTag());
    }

    void compactCardsWithFiltersOpen()
    {
        PageNavigator* navigator = nullptr;
        ContainerListScreen* screen = openAt(navigator, QSize(420, 900));
        std::unique_ptr<PageNavigator> owner(navigator);
        QVERIFY(QTest::qWaitForWindowExposed(navigator));
        QTRY_VERIFY(screen->model()->containerCount() > 0);
        // Opens the filter panel so its controls are in the picture.
        screen->filterBar()->toggle()->click();
        QComboBox* groupBy = screen->filterBar()->groupByMenu();
        // Same manual activated emission as in the wide test, this time grouping by application.
        groupBy->setCurrentIndex(groupBy->findText("Application"));
        emit groupBy->activated(groupBy->currentIndex());
        QTRY_VERIFY(screen->model()->isGrouped());
        save(navigator, "container-list-compact");
    }
};

} // namespace tst_container_list_look

VORNICK_TEST_MAIN(tst_container_list_look, TestContainerListLook)
#include "tst_container_list_look.moc"
