// Renders the Backups card, the backup policy dialog and the four tabs of the Postgres administration
// page (with a CSV result) to PNG, so that their look can be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_databases
//   tst_database_admin_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted instance stands in.
#include "api/api_client.h"
#include "api/run_detached.h"
#include "backup_fixtures.h"
#include "database_fixtures.h"
#include "fake_control_plane.h"
#include "features/databases/backup_policy_dialog.h"
#include "features/databases/backups_card.h"
#include "features/databases/csv_line_model.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_maintenance.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/databases/postgres_sql_tab.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

namespace tst_database_admin_look {

using namespace dbfix;

// Each slot opens pages at two window sizes and hands widgets to save(), which writes the PNGs the
// header describes.
class TestDatabaseAdminLook : public test::LookTest {
    Q_OBJECT

    void script()
    {
        // Builds one instance with a backup schedule, a retention policy and twelve backups, so
        // the Backups card has enough rows to scroll.
        FakeJson i = instance("db-orders", "orders");
        i["backupCron"] = "0 3 * * *";
        i["backupNextRunAt"] = "2030-01-02T03:00:00Z";
        i["backupLastRunAt"] = "2025-03-01T03:00:00Z";
        i["backupLastStatus"] = "completed";
        i["retentionDays"] = 14;
        i["retentionCount"] = 10;
        FakeJson d = dbfix::detail(i);
        FakeJson backups = FakeJson::array();
        for (int n = 0; n < 12; ++n) {
            // Row 11 is still running, even rows are quiesced, and row 2 has the postgres_custom
            // format, so several badge states appear together.
            FakeJson b = backup(test::numbered("b", n), n == 11 ? "running" : "completed", n % 2 == 0,
                n == 2 ? "postgres_custom" : "volumes");
            // Sizes step by one MiB from 700,000,000 bytes, so each row shows a slightly different
            // size.
            b["sizeBytes"] = 700000000 + n * 1048576;
            backups.push_back(b);
        }
        d["backups"] = backups;
        // The route uses the {id} pattern, so the same detail answer is returned for whichever
        // instance the page asks for.
        fake->onJson("GET", "/api/databases/{id}", d);
        fake->onJson("GET", "/api/databases",
            FakeJson::array({instance("db-orders", "orders"), instance("db-orders-staging", "orders-staging")}));
        fake->onJson("GET", "/api/databases/{id}/credentials", FakeJson::array());
        const QString pgBase = "/api/databases/{id}/postgres/";
        fake->onJson("GET", pgBase + "overview",
            {{"serverVersion", "PostgreSQL 16.4"}, {"connectionCount", 4}, {"connectionLimit", 100},
                {"transactionsTotal", 1843302}, {"cacheHitRatio", 0.987}, {"lockWaitCount", 1}, {"deadlocksTotal", 0},
                {"activeQueryCount", 2}, {"activeQueryLatencyMs", 47900.0}, {"slowQueryCount", 1},
                {"longRunningTransactionCount", 1}, {"databaseBytes", 312475648}, {"replicationLagSeconds", nullptr}});
        // replicationLagSeconds is set to null in the overview above, so the page draws its
        // no-value state for that figure.
        fake->onJson("GET", pgBase + "metrics", {{"transactionRate", 14.2}, {"storageGrowthBytes", 24576}});
        fake->onJson("GET", pgBase + "alerts",
            FakeJson::array({{{"kind", "long_transaction"},
                {"message", "Session 41090 has been idle in a transaction for 6 minutes."}}}));
        fake->onJson("GET", pgBase + "sessions",
            FakeJson::array({{{"pid", 41021}, {"user", "app"}, {"state", "active"}, {"durationSeconds", 2.4},
                                 {"waitEventType", nullptr}, {"query", "SELECT * FROM orders WHERE status = 'open'"}},
                {{"pid", 41090}, {"user", "report"}, {"state", "idle in transaction"}, {"durationSeconds", 412.5},
                    {"waitEventType", "Client"}, {"query", "BEGIN"}}}));
        // Slow queries answer 409 with an error message, so the Sessions tab is captured showing
        // that error next to the session list.
        fake->on("GET", pgBase + "slow-queries",
            HttpResponse::json(
                409, {{"error", "Query insights are off: enable pg_stat_statements to see slow queries."}}));
        FakeJson dbs = FakeJson::array();
        for (const char* name : {"app", "analytics", "postgres", "template0", "template1"})
            dbs.push_back({{"name", name}, {"bytes", 8527872}});
        fake->onJson("GET", pgBase + "sizes",
            {{"databases", dbs},
                {"tables",
                    FakeJson::array({{{"schema", "public"}, {"name", "orders"}, {"tableBytes", 180355072},
                        {"indexBytes", 52428800}, {"totalBytes", 232783872}}})}});
        // A header and 40 rows of CSV, enough for the SQL result to need scrolling.
        std::string csv = "id,customer,status,total,created_at\n";
        for (int n = 0; n < 40; ++n)
            csv += std::to_string(1001 + n) + ",Customer " + std::to_string(n) + ",open," + std::to_string(n * 3)
                + ".50," + "2024-05-01T09:12:00Z\n";
        fake->on("POST", pgBase + "query", HttpResponse::text(200, QByteArray::fromStdString(csv), "text/csv"));
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // script() runs only when openLookControlPlane returns true; per the header, the scripted
        // instance is used when no control plane address is given.
        if (test::openLookControlPlane(fake, client))
            script();
    }

    void backups_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440") << QSize(1440, 900);
        QTest::newRow("1024") << QSize(1024, 700);
    }
    // Captures the Backups card with it in view and again scrolled to the end; at 1440 it also
    // captures the policy, configure and refresh-choice dialogs.
    void backups()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto* page = new DatabaseDetailScreen(client.get(), "db-orders", true);
        auto pushed = navigator.push(page);
        // The detail loads asynchronously, so the test waits for it before it touches the card or
        // the instance.
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(page->backupsCard()->isVisible());
        QVERIFY(test::settleLook(page));
        // The zero margins scroll just far enough to show the whole card.
        page->scrollArea()->ensureWidgetVisible(page->backupsCard(), 0, 0);
        save(&navigator, "backups-" + tag);
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
        save(&navigator, "backups-end-" + tag);
        if (tag == "1440") {
            auto* dialog = new BackupPolicyDialog(client.get(), page->detail()->instance, page);
            dialog->show();
            save(dialog, "backup-policy-dialog");
            delete dialog;
            // The maintenance dialogs: version and resources, and the choice of a refresh source.
            runDetached(page->maintenance()->configure(page->detail()->instance));
            QDialog* configure = nullptr;
            QTRY_VERIFY((configure = page->findChild<QDialog*>("configureDatabase")) && configure->isVisible());
            save(configure, "configure-dialog");
            // Rejecting the configure dialog ends that flow before the refresh flow is started.
            configure->reject();
            runDetached(page->maintenance()->refreshFromBackup(page->detail()->instance));
            QDialog* choice = nullptr;
            QTRY_VERIFY((choice = page->findChild<QDialog*>("chooseOption")) && choice->isVisible());
            save(choice, "refresh-choice-dialog");
            choice->reject();
            // The test waits for the choice dialog to be gone before popping the page that owns
            // it.
            QTRY_VERIFY(!page->findChild<QDialog*>("chooseOption"));
        }
        navigator.pop();
    }

    void admin_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1440") << QSize(1440, 900);
        QTest::newRow("1024") << QSize(1024, 700);
    }
    // Opens the admin page on top of a loaded detail page, because it needs that page's instance,
    // and saves each of the four tabs in turn.
    void admin()
    {
        QFETCH(QSize, size);
        const QString tag = QTest::currentDataTag();
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto* detailPage = new DatabaseDetailScreen(client.get(), "db-orders", true);
        auto pushedDetail = navigator.push(detailPage);
        QTRY_VERIFY(detailPage->detail());
        auto* page = new PostgresAdminScreen(client.get(), detailPage->detail()->instance, true);
        auto pushed = navigator.push(page);
        QTRY_VERIFY(test::showsText(page, "Active alerts"));
        save(&navigator, "admin-monitoring-" + tag);
        // Each tab switch waits for a heading that only that tab shows, so the capture is taken
        // after its content has loaded.
        page->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(test::showsText(page, "Slow query history"));
        save(&navigator, "admin-sessions-" + tag);
        page->tabs()->setCurrentIndex(2);
        QTRY_VERIFY(test::showsText(page, "Largest tables"));
        save(&navigator, "admin-storage-" + tag);
        page->tabs()->setCurrentIndex(3);
        page->sqlTab()->sqlEdit()->setPlainText("SELECT * FROM orders ORDER BY total DESC");
        test::button(page, "Run SQL")->click();
        // Both the result and the end of busy state are awaited, so the capture does not show a
        // loading indicator.
        QTRY_VERIFY(page->sqlTab()->lastResult());
        QTRY_VERIFY(!page->isBusy());
        save(&navigator, "admin-sql-" + tag);
        // The SQL tab is a QScrollArea; scrolling it to the maximum captures the last CSV rows.
        auto* scroll = qobject_cast<QScrollArea*>(page->tabs()->currentWidget());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(&navigator, "admin-sql-end-" + tag);
        // Two pops undo the two pushes, the admin page and then the detail page.
        navigator.pop();
        navigator.pop();
    }
};

} // namespace tst_database_admin_look

VORNICK_TEST_MAIN(tst_database_admin_look, TestDatabaseAdminLook)
#include "tst_database_admin_look.moc"
