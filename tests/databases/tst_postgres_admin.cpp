/*
 * Tests the Postgres administration screen for instance d1 against a fake control plane that init
 * scripts afresh for each test under the shared base path. Each test may replace some routes,
 * opens the screen through open(), and then checks what it shows: metric labels, notices, buttons,
 * snack bars and the request counts the fake records. The cases cover how JSON values become text,
 * how each monitoring value is formatted, what is hidden without the manage flag, how load errors
 * are shown, which databases can be deleted, that only one change runs at a time, and the
 * confirm-then-terminate flow for sessions.
 */
#include "api/api_client.h"
#include "database_fixtures.h"
#include "fake_control_plane.h"
#include "features/databases/postgres_admin_parts.h"
#include "features/databases/postgres_admin_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace tst_postgres_admin {

using namespace dbfix;

namespace {

// Every admin route sits under this prefix; open() always uses instance d1, so the screen's
// requests match these paths.
const QString base = "/api/databases/d1/postgres/";

// Baseline overview: both replication lags are null, so the "no replica" row needs no patch, and
// monitoring() overwrites single keys of this object.
FakeJson overview()
{
    return {{"serverVersion", "16.4"}, {"connectionCount", 7}, {"connectionLimit", 100}, {"transactionsTotal", 1200},
        {"cacheHitRatio", 0.9876}, {"lockWaitCount", 0}, {"deadlocksTotal", 2}, {"activeQueryCount", 1},
        {"activeQueryLatencyMs", 2.0}, {"slowQueryCount", 0}, {"longRunningTransactionCount", 0},
        {"databaseBytes", 2048}, {"replicationLagSeconds", nullptr}, {"standbyReplayLagSeconds", nullptr}};
}

// Metric value labels are found by the object name "metric:" plus the visible label; an absent
// label gives an empty string, so QTRY_COMPARE keeps polling instead of dereferencing null.
QString metricValue(QWidget* page, const QString& label)
{
    auto* value = page->findChild<QLabel*>("metric:" + label);
    return value ? value->text() : QString();
}

QDialog* shownDialog(QWidget* page, const char* name)
{
    return test::shown<QDialog>(page, name);
}

} // namespace

class TestPostgresAdmin : public test::ScreenTest {
    Q_OBJECT

    PostgresAdminScreen* open(bool manage = true)
    {
        DatabaseInstance i = DatabaseInstance::fromJson(instance("d1", "orders"));
        return push(new PostgresAdminScreen(client, i, manage), {1000, 800});
    }
    QDialog* waitDialog(QWidget* page, const char* name)
    {
        QDialog* dialog = nullptr;
        // QTRY_VERIFY returns from the enclosing function when it fails, which cannot compile in a
        // function returning a pointer, so it runs inside an immediately called void lambda; on
        // timeout the failure is recorded and null is returned.
        [&] { QTRY_VERIFY((dialog = shownDialog(page, name))); }();
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        // Each test gets a fresh fake with these six routes, and cleanup tears it down, so request
        // counts start at zero in every test.
        startFake();
        fake->onJson("GET", base + "overview", overview());
        fake->onJson("GET", base + "metrics", {{"transactionRate", 12.345}, {"storageGrowthBytes", 1536.7}});
        fake->onJson("GET", base + "alerts", FakeJson::array({{{"kind", "long_transaction"}, {"message", "Idle."}}}));
        fake->onJson("GET", base + "sessions", FakeJson::array());
        fake->onJson("GET", base + "slow-queries", FakeJson::array());
        fake->onJson("GET", base + "sizes", {{"databases", FakeJson::array()}, {"tables", nullptr}});
    }
    void cleanup() { tearDown(); }

    // The rows show that 2.0 keeps its decimal, booleans print as words, and a null value and a
    // missing key both read "null".
    void jsonText_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << QByteArray(R"({"v":"idle in transaction"})") << "idle in transaction";
        QTest::newRow("integer") << QByteArray(R"({"v":1843302})") << "1843302";
        QTest::newRow("2.0 stays") << QByteArray(R"({"v":2.0})") << "2.0";
        QTest::newRow("fraction") << QByteArray(R"({"v":0.1})") << "0.1";
        QTest::newRow("negative") << QByteArray(R"({"v":-1})") << "-1";
        QTest::newRow("boolean") << QByteArray(R"({"v":false})") << "false";
        QTest::newRow("null") << QByteArray(R"({"v":null})") << "null";
        QTest::newRow("missing") << QByteArray(R"({})") << "null";
    }
    void jsonText()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, text);
        QCOMPARE(postgres_admin::jsonText(Json::parse(object.toStdString()), "v"), text);
    }

    // The monitoring values, one patched overview each.
    void monitoring_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("limit") << QByteArray("{}") << "Connections"
                               << "7 / 100";
        QTest::newRow("no limit") << QByteArray(R"({"connectionLimit":-1})") << "Connections"
                                  << "7 / unlimited";
        QTest::newRow("ratio") << QByteArray("{}") << "Cache hit ratio"
                               << "98.8%";
        QTest::newRow("no ratio") << QByteArray(R"({"cacheHitRatio":null})") << "Cache hit ratio"
                                  << "0.0%";
        QTest::newRow("latency") << QByteArray("{}") << "Average active query elapsed"
                                 << "2.0 ms";
        QTest::newRow("no latency") << QByteArray(R"({"activeQueryLatencyMs":null})") << "Average active query elapsed"
                                    << "No active queries";
        QTest::newRow("no replica") << QByteArray("{}") << "Replication replay lag"
                                    << "No replica reporting";
        QTest::newRow("lag 0") << QByteArray(R"({"replicationLagSeconds":0})") << "Replication replay lag"
                               << "0 s";
        QTest::newRow("standby only") << QByteArray(R"({"standbyReplayLagSeconds":1.5})") << "Replication replay lag"
                                      << "1.5 s";
        QTest::newRow("missing counter") << QByteArray(R"({"lockWaitCount":null})") << "Waiting on locks"
                                         << "null";
        QTest::newRow("rate") << QByteArray("{}") << "Transaction rate"
                              << "12.35 / s";
        QTest::newRow("growth") << QByteArray("{}") << "Storage growth since last sample"
                                << "1.5 KB";
        QTest::newRow("size") << QByteArray("{}") << "Database size"
                              << "2 KB";
    }
    void monitoring()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, label);
        QFETCH(QString, value);
        FakeJson o = overview();
        const FakeJson changes = FakeJson::parse(patch.toStdString());
        // A shallow merge: each top-level key of the patch replaces the baseline value, and JSON
        // null is kept as null.
        for (const auto& [key, v] : changes.items())
            o[key] = v;
        fake->onJson("GET", base + "overview", o);
        auto* page = open();
        QTRY_COMPARE(metricValue(page, label), value);
        // Every row also checks the server version line and the alert from init, so one patched
        // field must not blank the rest of the page.
        QVERIFY(test::showsText(page, "Server 16.4"));
        QTRY_VERIFY(test::showsText(page, "long_transaction"));
    }

    // Without the manage flag no session or slow-query request goes out and no change control is offered.
    void withoutManage()
    {
        fake->onJson("GET", base + "sizes",
            {{"databases", FakeJson::array({{{"name", "analytics"}, {"bytes", 10}}})}, {"tables", FakeJson::array()}});
        auto* page = open(false);
        page->tabs()->setCurrentIndex(2);
        QTRY_VERIFY(test::showsText(page, "analytics"));
        page->tabs()->setCurrentIndex(0);
        QTRY_VERIFY(!metricValue(page, "Connections").isEmpty());
        // Checked after monitoring has filled in, so the screen has finished its first loads when
        // the zero counts are taken.
        QCOMPARE(fake->countOf("GET", base + "sessions"), 0);
        QCOMPARE(fake->countOf("GET", base + "slow-queries"), 0);
        page->tabs()->setCurrentIndex(1);
        QVERIFY(
            test::showsText(page, "Session and query details are available to the database owner and administrators."));
        QVERIFY(!test::button(page, "Enable query insights"));
        page->tabs()->setCurrentIndex(2);
        QVERIFY(!page->findChild<QToolButton*>("delete:analytics"));
        QVERIFY(!test::button(page, "Create database"));
        page->tabs()->setCurrentIndex(3);
        QVERIFY(!test::button(page, "Run SQL")->isEnabled());
        QVERIFY(!test::showsText(page, "Administration"));
        // Monitoring and its connection test still work.
        page->tabs()->setCurrentIndex(0);
        QTRY_VERIFY(test::button(page, "Test connection"));
    }

    // A 409 on slow queries is the control plane's notice; other failures say "Could not load: ".
    void loadFailures()
    {
        // The 409 body becomes its own notice widget carrying the server's message, while the 500
        // is reported through the "Could not load: " prefix, as the last check confirms.
        fake->on("GET", base + "slow-queries", HttpResponse::json(409, {{"error", "Query insights are off."}}));
        fake->on("GET", base + "sessions", HttpResponse::json(500, {{"error", "boom"}}));
        auto* page = open();
        page->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(page->findChild<QWidget*>("slowQueryNotice"));
        QVERIFY(test::showsText(page, "Query insights are off."));
        QTRY_VERIFY(test::showsText(page, "Could not load: boom"));
        QVERIFY(!test::showsText(page, "Could not load: Query insights are off."));
    }

    // Delete buttons: never for the instance's own database, "postgres" or any name beginning "template".
    void deleteButtons()
    {
        FakeJson dbs = FakeJson::array();
        for (const char* name : {"app", "postgres", "template0", "template1", "templates_archive", "analytics"})
            dbs.push_back({{"name", name}, {"bytes", 4096}});
        fake->onJson("GET", base + "sizes", {{"databases", dbs}, {"tables", FakeJson::array()}});
        auto* page = open();
        page->tabs()->setCurrentIndex(2);
        QTRY_VERIFY(test::showsText(page, "templates_archive"));
        QStringList deletable;
        // Buttons are named "delete:" plus the database name; mid(7) drops that seven-character
        // prefix. "templates_archive" is excluded too, since it begins with "template".
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->objectName().startsWith("delete:"))
                deletable << b->objectName().mid(7);
        QCOMPARE(deletable, QStringList({"analytics"}));
    }

    // One change at a time: two quick presses send one request; success reloads all six views.
    void oneChangeAtATime()
    {
        auto held = fake->defer("POST", base + "connection-test");
        auto* page = open();
        QTRY_VERIFY(test::button(page, "Test connection"));
        // Waiting for the first overview load fixes the baseline at 1, so the later count of 2
        // proves exactly one reload.
        QTRY_COMPARE(fake->countOf("GET", base + "overview"), 1);
        QPushButton* test = qobject_cast<QPushButton*>(test::button(page, "Test connection"));
        test->click();
        // Emitting clicked directly skips any disabled state on the button, so the single request
        // is only ensured by the screen's own busy guard.
        QMetaObject::invokeMethod(test, "clicked", Q_ARG(bool, false));
        QTRY_VERIFY(held->pending());
        QVERIFY(page->isBusy());
        QCOMPARE(fake->countOf("POST", base + "connection-test"), 1);
        // Until this release the POST stays pending and the page reports busy; the snack text is
        // built from the response's database and latencyMs.
        held->release(HttpResponse::json(200, {{"database", "app"}, {"latencyMs", 3}}));
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), "Connected to app (3 ms)");
        QTRY_COMPARE(fake->countOf("GET", base + "overview"), 2);
        QTRY_COMPARE(fake->countOf("GET", base + "sizes"), 2);
        QVERIFY(!page->isBusy());
        QCOMPARE(fake->countOf("POST", base + "connection-test"), 1);
    }

    // Terminating asks first; a refusal is a snack and reloads nothing.
    void terminateSession()
    {
        fake->onJson("GET", base + "sessions",
            FakeJson::array({{{"pid", 41021}, {"user", "app"}, {"state", "active"}, {"durationSeconds", 2.5},
                {"waitEventType", nullptr}, {"query", "SELECT 1"}}}));
        fake->on("POST", base + "sessions/41021/terminate", HttpResponse::json(403, {{"error", "not allowed"}}));
        auto* page = open();
        page->tabs()->setCurrentIndex(1);
        QTRY_VERIFY(test::showsText(page, "PID 41021 · app · active"));
        QVERIFY(test::showsText(page, "2.5 s · no wait"));
        // The label reads "1 sessions", with no singular form for a count of one.
        QVERIFY(test::showsText(page, "1 sessions"));
        page->findChild<QToolButton*>("terminate:41021")->click();
        QDialog* confirm = waitDialog(page, "adminConfirm");
        QVERIFY(test::showsText(confirm, "PID 41021 will be disconnected."));
        test::button(confirm, "Confirm")->click();
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), "not allowed");
        QCOMPARE(fake->countOf("GET", base + "sessions"), 1);
        QVERIFY(!page->isBusy());
    }
};

} // namespace tst_postgres_admin

VORNICK_TEST_MAIN(tst_postgres_admin, TestPostgresAdmin)
#include "tst_postgres_admin.moc"
