// Renders the database pages and dialogs to PNG so that their look can be checked by eye. Against the
// demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_databases
//   tst_databases_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted catalogue stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/api_client.h"
#include "database_fixtures.h"
#include "fake_control_plane.h"
#include "features/databases/credential_row.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_list_models.h"
#include "features/databases/database_marketplace_screen.h"
#include "features/databases/database_wizard_screen.h"
#include "features/databases/share_dialog.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/stepper.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_databases_look {

using namespace dbfix;

// Each test pushes a database screen into a real PageNavigator at a given window size, waits with
// QTRY_VERIFY until the fetched data has filled its models, and only then calls save, so no
// picture shows a half-loaded page; fake and client come from LookTest.
class TestDatabasesLook : public test::LookTest {
    Q_OBJECT

    void script()
    {
        // The five engines differ on purpose: a high-availability text with notes, a
        // non-persistent engine with no auth, a licence that must be accepted, an amd64-only
        // engine with token auth, and a plain one, so each card variant appears in the catalogue.
        FakeJson pg = engine("postgresql", "PostgreSQL", "relational",
            "The relational workhorse: transactions, JSON, extensions, and a query planner that has seen it all.");
        pg["highAvailability"] = "A streaming replica on a second server takes over when the primary fails.";
        pg["notes"] = {"Logical backups are available for major upgrades."};
        FakeJson redis = engine("redis", "Redis", "cache", "In-memory key-value store for caches and queues.");
        redis["persistent"] = false;
        redis["auth"] = "none";
        FakeJson mongo = engine("mongodb", "MongoDB", "nosql", "Document database.");
        mongo["requiresLicenseAcceptance"] = true;
        mongo["license"] = "Server Side Public License (SSPL) v1.";
        FakeJson click = engine("clickhouse", "ClickHouse", "analytics", "Column store for analytical queries.");
        click["architectures"] = {"amd64"};
        click["auth"] = "token";
        FakeJson qdrant = engine("qdrant", "Qdrant", "vector", "Vector similarity search.");
        fake->onJson("GET", "/api/database-engines", FakeJson::array({pg, redis, mongo, click, qdrant}));
        // The instance list mixes a remote production instance that has a backup cron with failed
        // and creating instances, so each status styling is drawn on the "my databases" tab.
        FakeJson remote = instance("d3", "catalog");
        remote["access"] = "remote";
        remote["profile"] = "production";
        remote["backupCron"] = "0 2 * * *";
        fake->onJson("GET", "/api/databases",
            FakeJson::array({instance("d1", "orders"), instance("d2", "ledger", "failed", "unknown"), remote,
                instance("d4", "events", "creating", "unknown")}));
        // The {id} route serves this one detail for every instance id; its extra port and
        // restoring clone make those sections appear on the detail page.
        FakeJson d = dbfix::detail(instance("d1", "orders"));
        d["extraPorts"] = FakeJson::array({{{"name", "metrics"}, {"container", 9187}, {"host", 9188}}});
        d["clone"] = {{"status", "restoring"}};
        fake->onJson("GET", "/api/databases/{id}", d);
        // Three credentials cover a permanent administrator login, an active temporary login that
        // expires in the future, and an inactive temporary login whose expiry has passed.
        FakeJson temp = credential("c2", "Temporary login", "temporary");
        temp["expiresAt"] = "2030-01-01T12:00:00Z";
        FakeJson old = credential("c3", "Temporary login", "temporary");
        old["active"] = false;
        old["expiresAt"] = "2025-01-01T12:00:00Z";
        fake->onJson(
            "GET", "/api/databases/{id}/credentials", FakeJson::array({credential("c1", "Administrator"), temp, old}));
        // The reveal route returns a fixed value, so clicking the eye button in detail() has text
        // to show.
        fake->onJson("POST", "/api/secrets/{id}/reveal", {{"value", "Zq4-demo-only-value-8KpL2"}});
        // The second server is riscv64, while the ClickHouse entry lists only amd64.
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "edge-01", "amd64"), server("s2", "pi-02", "riscv64")}));
        // The wizard's review step is filled from this preview: compose YAML, connection string,
        // credentials, extra ports and one warning.
        fake->onJson("POST", "/api/databases/preview",
            {{"composeYaml", "services:\n  db:\n    image: postgres:16\n"},
                {"connectionString", "postgresql://app_admin@edge-01:5432/app"}, {"credentials", {"Administrator"}},
                {"extraPorts", FakeJson::array({{{"name", "metrics"}, {"container", 9187}, {"host", 9188}}})},
                {"warnings", {"The memory limit is close to the engine's minimum."}}});
        // The user directory and the grants feed ShareDialog; Bob's grant has an expiry and Ann's
        // does not, so both row forms are drawn.
        fake->onJson("GET", "/api/users/directory",
            FakeJson::array(
                {{{"id", "u-ann"}, {"email", "ann@example.com"}}, {{"id", "u-bob"}, {"email", "bob@example.com"}}}));
        fake->onJson("GET", "/api/secrets/{id}/grants",
            FakeJson::array({{{"userId", "u-ann"}, {"email", "ann@example.com"}, {"createdAt", "2025-01-01T00:00:00Z"}},
                {{"userId", "u-bob"}, {"email", "bob@example.com"}, {"expiresAt", "2030-01-01T00:00:00Z"},
                    {"createdAt", "2025-01-01T00:00:00Z"}}}));
    }

private slots:
    void initTestCase()
    {
        // The theme is applied before any widget is created, so every picture uses the app
        // styling.
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            script();
    }

    // Tab 0 is the engine catalogue and tab 1 is the instance list; the widths run from 1440 down
    // to 420 to cover the wide, medium and compact layouts.
    void catalog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        QTest::newRow("catalog-1440") << QSize(1440, 900) << 0;
        QTest::newRow("catalog-1024") << QSize(1024, 700) << 0;
        QTest::newRow("catalog-700") << QSize(700, 800) << 0;
        QTest::newRow("catalog-560") << QSize(560, 800) << 0;
        QTest::newRow("catalog-compact") << QSize(420, 800) << 0;
        QTest::newRow("my-databases-1440") << QSize(1440, 900) << 1;
        QTest::newRow("my-databases-1024") << QSize(1024, 700) << 1;
    }
    void catalog()
    {
        QFETCH(QSize, size);
        QFETCH(int, tab);
        auto* screen = new DatabaseMarketplaceScreen(client.get(), true);
        PageNavigator navigator(screen);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // Both models must have rows before the tab switch and save; QTRY_VERIFY polls the event
        // loop until the condition holds or the test times out.
        QTRY_VERIFY(screen->engineModel()->rowCount() > 0);
        QTRY_VERIFY(screen->instanceModel()->rowCount() > 0);
        screen->tabs()->setCurrentIndex(tab);
        save(&navigator, QTest::currentDataTag());
    }

    void wizard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440") << QSize(1440, 900);
        QTest::newRow("1024") << QSize(1024, 700);
    }
    // Walks the wizard from the first catalogue engine through every step and saves one picture
    // per step, tagged with the window size.
    void wizard()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        auto* root = new DatabaseMarketplaceScreen(client.get(), true);
        PageNavigator navigator(root);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(root->engineModel()->rowCount() > 0);
        auto* wizard = new DatabaseWizardScreen(client.get(), root->engineModel()->engine(0));
        auto pushed = navigator.push(wizard);
        QTRY_VERIFY(wizard->serverPicker()->count() > 0);
        save(&navigator, "wizard-basics-" + tag);
        test::field(wizard, "Instance name")->edit()->setText("orders-db");
        wizard->serverPicker()->setCurrentIndex(0);
        // setCurrentIndex does not emit QComboBox::activated, which Qt emits only for user
        // choices, so the signal is emitted by hand to drive the wizard's server handling.
        emit wizard->serverPicker()->activated(0);
        wizard->findChild<SegmentedButtons*>("profile")->button("production")->click();
        save(&navigator, "wizard-basics-production-" + tag);
        wizard->continueStep();
        QCOMPARE(wizard->stepper()->current(), 1);
        wizard->findChild<SegmentedButtons*>("access")->button("remote")->click();
        save(&navigator, "wizard-resources-" + tag);
        wizard->continueStep();
        // A backups step exists only when lastStep() is 3; otherwise the second continueStep lands
        // directly on review.
        if (wizard->lastStep() == 3) {
            QCOMPARE(wizard->stepper()->current(), 2);
            save(&navigator, "wizard-backups-" + tag);
            wizard->continueStep();
        }
        // The button is looked up again after the null check, so a missing button fails the poll
        // rather than crashing; waiting for it to be enabled holds the picture until the review
        // can deploy.
        QTRY_VERIFY(test::button(wizard, "Deploy database") && test::button(wizard, "Deploy database")->isEnabled());
        save(&navigator, "wizard-review-" + tag);
        navigator.pop();
    }

    void detail_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440") << QSize(1440, 900);
        QTest::newRow("1024") << QSize(1024, 700);
        QTest::newRow("compact") << QSize(420, 900);
    }
    // Opens the first listed instance, reveals its first credential if an eye button is shown, and
    // saves the page before and after one refresh.
    void detail()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        auto* root = new DatabaseMarketplaceScreen(client.get(), true);
        PageNavigator navigator(root);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(root->instanceModel()->rowCount() > 0);
        const QString id = root->instanceModel()->instances().first().id;
        auto* page = new DatabaseDetailScreen(client.get(), id, true);
        auto pushed = navigator.push(page);
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(!page->credentialsCard()->credentialRows().isEmpty());
        CredentialRow* row = page->credentialsCard()->credentialRows().first();
        if (row->eyeButton()->isVisible()) {
            row->eyeButton()->click();
            QTRY_VERIFY(page->credentialsCard()->isRevealed(row->credential().id));
        }
        save(&navigator, "detail-" + tag);
        // The 10 s re-read keeps what is on screen: take a second picture after a tick.
        QVERIFY(QMetaObject::invokeMethod(page->refreshTimer(), "timeout"));
        QVERIFY(test::settle(client.get()));
        // After the refresh the secret must still be revealed, unless the row never offered an eye
        // button.
        QVERIFY(page->credentialsCard()->isRevealed(row->credential().id) || !row->eyeButton()->isVisible());
        // The share dialog is saved only once, for the 1440 row.
        if (tag == "1440") {
            auto* share = new ShareDialog(client.get(), row->credential(), page);
            share->show();
            QTRY_VERIFY(share->userPicker()->count() > 0);
            save(share, "share-dialog");
            delete share;
        }
        navigator.pop();
    }
};

} // namespace tst_databases_look

VORNICK_TEST_MAIN(tst_databases_look, TestDatabasesLook)
#include "tst_databases_look.moc"
