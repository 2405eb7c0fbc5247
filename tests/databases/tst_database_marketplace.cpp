#include "api/api_client.h"
#include "database_fixtures.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_list_models.h"
#include "features/databases/database_marketplace_screen.h"
#include "features/databases/database_wizard_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_intro.h"
#include "widgets/page_navigator.h"
#include "widgets/state_message.h"
#include "widgets/summary_stat.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace tst_database_marketplace {

using namespace dbfix;

namespace {

FakeJson catalogue()
{
    FakeJson pg = engine("postgresql", "PostgreSQL", "relational", "The relational workhorse.");
    FakeJson mongo = engine("mongodb", "MongoDB", "nosql", "A Document store for JSON.");
    mongo["highAvailability"] = "Replica set of three";
    FakeJson redis = engine("redis", "Redis", "cache", "In-memory key-value store.");
    redis["auth"] = "none";
    redis["persistent"] = false;
    FakeJson click = engine("clickhouse", "ClickHouse", "analytics", "Columnar analytics.");
    click["auth"] = "token";
    click["architectures"] = {"arm64"};
    return FakeJson::array({pg, mongo, redis, click});
}

QStringList chipTexts(QWidget* root)
{
    QStringList out;
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->property("role").toString() == "chip" && b->isVisibleTo(root))
            out << QString(b->text()).replace("&&", "&");
    return out;
}

// Rows the grid shows now, by engine name.
QStringList shownEngines(DatabaseMarketplaceScreen* screen)
{
    QStringList out;
    auto* model = screen->engineGrid()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

QAbstractButton* chip(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->property("role").toString() == "chip" && QString(b->text()).replace("&&", "&") == text)
            return b;
    return nullptr;
}

void fire(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

class TestDatabaseMarketplace : public test::ScreenTest {
    Q_OBJECT

    DatabaseMarketplaceScreen* open(bool admin = true)
    {
        auto* screen = new DatabaseMarketplaceScreen(client, admin);
        showNavigator({1100, 800}, screen);
        return screen;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/database-engines", catalogue());
        fake->onJson("GET", "/api/databases",
            FakeJson::array({instance("d1", "orders"), instance("d2", "cache", "failed", "unknown")}));
        fake->onJson("GET", "/api/databases/{id}", detail(instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/{id}/credentials", FakeJson::array());
        fake->onJson("GET", "/api/servers", FakeJson::array({server("s1", "edge-01", "amd64")}));
    }
    void cleanup() { tearDown(); }

    void catalogFilters()
    {
        auto* screen = open();
        QTRY_COMPARE(screen->engineModel()->rowCount(), 4);
        QCOMPARE(chipTexts(screen),
            QStringList(
                {"All (4)", "Relational (1)", "NoSQL (1)", "Cache & key-value (1)", "Analytics (1)", "Vector (0)"}));
        // A category without engines still shows, and choosing it says nothing matches.
        chip(screen, "Vector (0)")->click();
        QCOMPARE(shownEngines(screen), QStringList());
        QVERIFY(test::showsText(screen, "No matching databases"));
        chip(screen, "All (4)")->click();
        QCOMPARE(shownEngines(screen).size(), 4);
        // The search reads descriptions too, ignores case, and blanks match everything.
        QTest::keyClicks(screen->searchField(), "DOCUMENT");
        QCOMPARE(shownEngines(screen), QStringList({"MongoDB"}));
        screen->searchField()->setText("   ");
        QCOMPARE(shownEngines(screen).size(), 4);
        // Counts ignore the search; the category and the search combine.
        screen->searchField()->setText("store");
        QCOMPARE(chipTexts(screen).first(), "All (4)");
        chip(screen, "Cache & key-value (1)")->click();
        QCOMPARE(shownEngines(screen), QStringList({"Redis"}));
        chip(screen, "Cache & key-value (1)")->click(); // tapping the chosen chip keeps it
        QCOMPARE(shownEngines(screen), QStringList({"Redis"}));
    }

    void badges_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QStringList>("badges"); // icon:label, "!" before a warning
        QTest::newRow("password") << R"({})" << QStringList{"lock:Password auth"};
        QTest::newRow("no auth warns") << R"({"auth":"none"})" << QStringList{"!lock_open:No auth"};
        QTest::newRow("token") << R"({"auth":"token"})" << QStringList{"lock:API key"};
        QTest::newRow("other auth") << R"({"auth":"mtls"})" << QStringList{"lock:No auth"};
        QTest::newRow("one architecture")
            << R"({"architectures":["arm64"]})" << QStringList{"lock:Password auth", "!memory:arm64 only"};
        QTest::newRow("no architecture") << R"({"architectures":[]})" << QStringList{"lock:Password auth"};
        QTest::newRow("HA and in-memory") << R"({"highAvailability":"Sentinel","persistent":false})"
                                          << QStringList{"lock:Password auth", "copy_all:HA option", "bolt:In-memory"};
    }
    void badges()
    {
        QFETCH(QString, patch);
        QFETCH(QStringList, badges);
        FakeJson e = engine("x", "X", "relational");
        e.merge_patch(FakeJson::parse(patch.toStdString()));
        QStringList got;
        for (const auto& b : EngineCardDelegate::badges(DatabaseEngine::fromJson(e)))
            got << (b.warning ? "!" : "") + b.icon + ":" + b.label;
        QCOMPARE(got, badges);
    }

    // An engine listed without versions names its category alone (and the card does not crash).
    void emptyVersions()
    {
        FakeJson e = engine("x", "X", "vector");
        e["versions"] = FakeJson::array();
        const DatabaseEngine engine = DatabaseEngine::fromJson(e);
        QCOMPARE(EngineCardDelegate::subtitle(engine), "Vector");
        fake->onJson("GET", "/api/database-engines", FakeJson::array({e}));
        auto* screen = open();
        QTRY_COMPARE(screen->engineModel()->rowCount(), 1);
        QVERIFY(!screen->engineGrid()->grab().isNull());
    }

    void onlyAdministratorsOpenTheWizard()
    {
        for (bool admin : {false, true}) {
            auto* screen = open(admin);
            QTRY_COMPARE(screen->engineModel()->rowCount(), 4);
            auto* grid = screen->engineGrid();
            QTRY_VERIFY(grid->visualRect(grid->model()->index(0, 0)).isValid());
            QTest::mouseClick(
                grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
            if (admin) {
                QTRY_COMPARE(navigator->depth(), 1);
                auto* wizard = qobject_cast<DatabaseWizardScreen*>(navigator->top());
                QVERIFY(wizard);
                QCOMPARE(wizard->engine().id, "postgresql");
            } else {
                QVERIFY(test::settle(client));
                QCOMPARE(navigator->depth(), 0);
            }
            delete navigator;
            navigator = nullptr;
        }
    }

    void timerRelistsOnlyMyDatabases()
    {
        auto* screen = open(false);
        QTRY_COMPARE(screen->instanceModel()->rowCount(), 2);
        auto* timer = screen->findChild<QTimer*>("databasesRefreshTimer");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 10000);
        QVERIFY(timer->isActive());
        const int lists = fake->countOf("GET", "/api/databases");
        const int engines = fake->countOf("GET", "/api/database-engines");
        fire(timer);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("GET", "/api/databases"), lists);
        screen->tabs()->setCurrentIndex(1);
        fire(timer);
        QTRY_COMPARE(fake->countOf("GET", "/api/databases"), lists + 1);
        QCOMPARE(fake->countOf("GET", "/api/database-engines"), engines);
        // Hidden behind another module page, the page keeps re-listing while its tab is current.
        screen->hide();
        fire(timer);
        QTRY_COMPARE(fake->countOf("GET", "/api/databases"), lists + 2);
    }

    // A re-list that changes nothing changes nothing on screen; a changed row changes alone.
    void relistInPlace()
    {
        auto* screen = open();
        screen->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(screen->instanceModel()->rowCount(), 2);
        QSignalSpy reset(screen->instanceModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(screen->instanceModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(screen->instanceModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(screen->instanceModel(), &QAbstractItemModel::dataChanged);
        QWidget* page = screen->instanceList();
        screen->refreshDatabases();
        QTRY_COMPARE(fake->countOf("GET", "/api/databases"), 2);
        QVERIFY(test::settle(client));
        QCOMPARE(reset.count() + removed.count() + inserted.count() + changed.count(), 0);
        QVERIFY(page->isVisible());
        fake->onJson("GET", "/api/databases",
            FakeJson::array({instance("d1", "orders"), instance("d2", "cache", "running", "healthy")}));
        screen->refreshDatabases();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 1);
        QCOMPARE(reset.count() + removed.count() + inserted.count(), 0);
        // A new instance is inserted, a gone one removed, the rest stay.
        fake->onJson("GET", "/api/databases", FakeJson::array({instance("d3", "metrics"), instance("d1", "orders")}));
        screen->refreshDatabases();
        QTRY_COMPARE(screen->instanceModel()->rowCount(), 2);
        QTRY_COMPARE(screen->instanceModel()->index(0).data(InstanceListModel::IdRole).toString(), "d3");
        QCOMPARE(screen->instanceModel()->index(1).data(InstanceListModel::IdRole).toString(), "d1");
        QCOMPARE(reset.count(), 0);
    }

    void counters()
    {
        auto* screen = open();
        screen->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(screen->instanceModel()->rowCount(), 2);
        auto stats = [&] {
            QStringList out;
            for (auto* s : screen->instancesIntro()->findChildren<SummaryStat*>())
                out << s->value() + " " + s->label();
            return out;
        };
        QTRY_COMPARE(stats(), QStringList({"2 databases", "1 healthy", "1 need attention"}));
        fake->onJson("GET", "/api/databases",
            FakeJson::array({instance("d1", "orders"), instance("d2", "cache", "stopped", "unknown")}));
        screen->refreshDatabases();
        QTRY_COMPARE(stats(), QStringList({"2 databases", "1 healthy"}));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("local") << R"({"access":"local","host":"edge-01.lan"})"
                               << "PostgreSQL 16.4 · edge-01 · 127.0.0.1:5432";
        QTest::newRow("remote") << R"({"access":"remote","host":"10.1.2.3"})"
                                << "PostgreSQL 16.4 · edge-01 · 10.1.2.3:5432";
        QTest::newRow("production with backups")
            << R"({"profile":"production","backupCron":"0 2 * * *"})"
            << "PostgreSQL 16.4 · edge-01 · 127.0.0.1:5432 · production · scheduled backups";
    }
    void addresses()
    {
        QFETCH(QString, patch);
        QFETCH(QString, subtitle);
        FakeJson i = instance("d1", "orders");
        i.merge_patch(FakeJson::parse(patch.toStdString()));
        QCOMPARE(InstanceListModel::subtitle(DatabaseInstance::fromJson(i)), subtitle);
    }

    void emptyAndFailed()
    {
        fake->onJson("GET", "/api/databases", FakeJson::array());
        auto* screen = open(false);
        screen->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(test::showsText(screen, "No databases yet"));
        test::button(screen, "Browse marketplace")->click();
        QCOMPARE(screen->tabs()->currentIndex(), 0);
        screen->tabs()->setCurrentIndex(1);
        fake->on("GET", "/api/databases", HttpResponse::json(500, {{"error", "database offline"}}));
        screen->refreshDatabases();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load databases"));
        QVERIFY(test::showsText(screen, "database offline", true));
        fake->onJson("GET", "/api/databases", FakeJson::array({instance("d1", "orders")}));
        test::button(screen, "Retry")->click();
        QTRY_COMPARE(screen->instanceModel()->rowCount(), 1);
        QTRY_VERIFY(screen->instanceList()->isVisible());
    }

    void catalogFailure()
    {
        fake->on("GET", "/api/database-engines", HttpResponse::json(503, {{"error", "catalog down"}}));
        auto* screen = open();
        QTRY_VERIFY(test::showsText(screen, "Couldn't load the database catalog"));
        fake->onJson("GET", "/api/database-engines", catalogue());
        test::button(screen, "Retry")->click();
        QTRY_COMPARE(screen->engineModel()->rowCount(), 4);
        QTRY_VERIFY(screen->engineGrid()->isVisible());
    }

    // A created database: the list re-loads, "My databases" becomes current and the detail opens;
    // closing the detail re-lists again.
    void wizardResultOpensTheDetail()
    {
        auto* screen = open();
        // The counts below are of the lists the wizard's result asks for: the ten-second reload stays out.
        screen->findChild<QTimer*>("databasesRefreshTimer")->stop();
        QTRY_COMPARE(screen->engineModel()->rowCount(), 4);
        auto* grid = screen->engineGrid();
        QTRY_VERIFY(grid->visualRect(grid->model()->index(0, 0)).isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTRY_COMPARE(navigator->depth(), 1);
        const int lists = fake->countOf("GET", "/api/databases");
        navigator->pop(QVariant::fromValue(DatabaseInstance::fromJson(instance("d1", "orders"))));
        QTRY_COMPARE(navigator->depth(), 1);
        auto* detail = qobject_cast<DatabaseDetailScreen*>(navigator->top());
        QVERIFY(detail);
        QCOMPARE(screen->tabs()->currentIndex(), 1);
        QTRY_COMPARE(fake->countOf("GET", "/api/databases"), lists + 1);
        // At least once: the detail reloads itself every ten seconds on a slow machine too.
        QTRY_VERIFY(fake->countOf("GET", "/api/databases/d1") >= 1);
        navigator->pop();
        QTRY_COMPARE(fake->countOf("GET", "/api/databases"), lists + 2);
        // Leaving the wizard without a result re-lists nothing.
        screen->tabs()->setCurrentIndex(0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTRY_COMPARE(navigator->depth(), 1);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 0);
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("GET", "/api/databases"), lists + 2);
        QCOMPARE(screen->tabs()->currentIndex(), 0);
    }
};

} // namespace tst_database_marketplace

VORNICK_TEST_MAIN(tst_database_marketplace, TestDatabaseMarketplace)
#include "tst_database_marketplace.moc"
