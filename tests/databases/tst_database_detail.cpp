#include "api/api_client.h"
#include "database_fixtures.h"
#include "fake_control_plane.h"
#include "features/databases/credential_row.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/notice_banner.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_database_detail {

using namespace dbfix;

namespace {

QStringList menuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text().replace("&&", "&");
    return out;
}

QString row(QWidget* page, const QString& label)
{
    auto* r = page->findChild<KeyValueRow*>("row:" + label);
    return r && r->isVisibleTo(page) ? r->value() : QString();
}

void fire(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

class TestDatabaseDetail : public test::ScreenTest {
    Q_OBJECT

    DatabaseDetailScreen* open(bool admin = true, QSize size = {1000, 900})
    {
        return push(new DatabaseDetailScreen(client, "d1", admin), size);
    }
    void serve(const FakeJson& d) { fake->onJson("GET", "/api/databases/d1", d); }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        serve(detail(instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array({credential("c1", "Admin password")}));
    }
    void cleanup() { tearDown(); }

    void postgresConnection()
    {
        FakeJson i = instance("d1", "orders");
        i["extraPorts"] = FakeJson::array({{{"name", "Metrics"}, {"container", 9187}, {"host", 9188}}});
        i["connectionString"] = "postgresql://app_admin:hunter2@edge-01.lan:5432/app";
        serve(detail(i));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        QTRY_COMPARE(row(page, "Host"), "edge-01.lan");
        QCOMPARE(row(page, "Metrics"), "9188");
        QCOMPARE(row(page, "URI"), "postgresql://app_admin@edge-01.lan:5432/app");
        QVERIFY(!test::showsText(page, "hunter2", true));
        QCOMPARE(row(page, "JDBC"), "jdbc:postgresql://edge-01.lan:5432/app");
        QCOMPARE(row(page, "ODBC"),
            "Driver={PostgreSQL Unicode};Server=edge-01.lan;Port=5432;Database=app;Uid=app_admin;Pwd=<password>;");
        QCOMPARE(row(page, "Resources"), "1024 MB · 0.5 CPU · 20 GB storage");
        QVERIFY(test::showsText(page,
            "Local only: reachable on the server itself (127.0.0.1) or through an SSH "
            "tunnel, e.g. ssh -L 5432:127.0.0.1:5432 edge-01"));
        // The copy button copies the URI as shown, without its password.
        auto* copy = page->findChild<QToolButton*>("copyUri");
        QCOMPARE(copy->toolTip(), "Copy URI (without password)");
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), "postgresql://app_admin@edge-01.lan:5432/app");
        QCOMPARE(SnackBar::current(page)->text(), "Copied.");
        QCOMPARE(page->findChild<StatusPill*>()->label(), "Healthy");
        QVERIFY(test::showsText(page, "PostgreSQL 16.4"));
        QVERIFY(test::showsText(page, "edge-01 · development"));
    }

    // Another engine, not persistent, without names or connection string.
    void otherEngine()
    {
        FakeJson i = instance("d1", "cache");
        i["engine"] = "redis";
        i["engineName"] = "Redis";
        i["persistent"] = false;
        i["databaseName"] = "";
        i["adminUsername"] = "";
        i["connectionString"] = "";
        i["access"] = "remote";
        serve(detail(i));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        QTRY_COMPARE(row(page, "Resources"), "1024 MB · 0.5 CPU");
        QVERIFY(!test::button(page, "Admin & monitoring"));
        QVERIFY(!test::showsText(page, "Client connection details"));
        for (const char* gone : {"Database", "Username", "URI", "JDBC"})
            QVERIFY2(row(page, gone).isEmpty(), gone);
        QVERIFY(test::showsText(page, "Remote: published on every interface of edge-01."));
        QCOMPARE(menuTexts(page->actionsButton()->menu()), QStringList({"Version & resources", "Remove database"}));
    }

    void menuAndManage_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("canManage");
        QTest::newRow("admin, may manage") << true << true;
        QTest::newRow("admin, may not manage") << true << false;
        QTest::newRow("user, may manage") << false << true;
        QTest::newRow("user") << false << false;
    }
    void menuAndManage()
    {
        QFETCH(bool, admin);
        QFETCH(bool, canManage);
        serve(detail(instance("d1", "orders"), canManage));
        auto* page = open(admin);
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(page->findChild<QToolButton*>("Deployment")->isVisible());
        QCOMPARE(page->actionsButton()->isVisible(), admin && canManage);
        page->findChild<QToolButton*>("Admin & monitoring")->click();
        QTRY_COMPARE(navigator->depth(), 2);
        auto* pg = qobject_cast<PostgresAdminScreen*>(navigator->top());
        QVERIFY(pg);
        QCOMPARE(pg->manage(), admin && canManage);
        QCOMPARE(pg->instance().id, "d1");
        navigator->pop();
        page->findChild<QToolButton*>("Deployment")->click();
        QTRY_COMPARE(navigator->depth(), 2);
        auto* deployment = qobject_cast<DeploymentStatusScreen*>(navigator->top());
        QVERIFY(deployment);
        QCOMPARE(deployment->deploymentId(), "dep-d1");
    }

    void banners_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("clone"); // "": no clone banner, else "tone:title:text"
        QTest::newRow("healthy, no clone") << R"({})" << false << "";
        QTest::newRow("clone completed") << R"({"clone":{"status":"completed"}})" << false << "";
        QTest::newRow("clone restoring, no message")
            << R"({"clone":{"status":"restoring"}})" << false
            << "warning:Clone restoring:The selected source backup will be restored after deployment.";
        QTest::newRow("clone failed") << R"({"clone":{"status":"failed","message":"Backup b-1 is gone"}})" << false
                                      << "failed:Clone failed:Backup b-1 is gone";
        QTest::newRow("deployment failed") << R"({"phase":"failed"})" << true << "";
    }
    void banners()
    {
        QFETCH(QString, patch);
        QFETCH(bool, failed);
        QFETCH(QString, clone);
        FakeJson d = detail(instance("d1", "orders"));
        d.merge_patch(FakeJson::parse(patch.toStdString()));
        serve(d);
        auto* page = open();
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(page->scrollArea()->isVisible());
        QCOMPARE(page->findChild<NoticeBanner*>("failedBanner")->isVisibleTo(page), failed);
        auto* banner = page->findChild<NoticeBanner*>("cloneBanner");
        if (clone.isEmpty()) {
            QVERIFY(!banner || !banner->isVisibleTo(page));
            return;
        }
        QVERIFY(banner && banner->isVisibleTo(page));
        const QStringList parts = clone.split(':');
        QCOMPARE(banner->tone(), parts[0] == "failed" ? StatusTone::Failed : StatusTone::Warning);
        QVERIFY(test::showsText(banner, parts[1]));
        QVERIFY(test::showsText(banner, parts[2]));
    }

    void compactWidth()
    {
        auto* page = open(true, {480, 800});
        QTRY_VERIFY(page->detail());
        auto* deployment = page->findChild<QToolButton*>("Deployment");
        QTRY_COMPARE(deployment->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(deployment->toolTip(), "Deployment");
        QCOMPARE(page->findChild<QToolButton*>("Admin & monitoring")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        navigator->resize(1000, 800);
        QTRY_COMPARE(deployment->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }

    // The 10 s re-read: an unchanged answer leaves the page alone (scroll, rows, open menu); a failed one
    // shows the error state until a good one restores the body; credentials are not re-read.
    void reread()
    {
        auto* page = open(true, {1000, 420});
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(!page->credentialsCard()->credentialRows().isEmpty());
        auto* timer = page->refreshTimer();
        QCOMPARE(timer->objectName(), "databaseRefreshTimer");
        QCOMPARE(timer->interval(), 10000);
        QVERIFY(timer->isActive());
        auto* host = page->findChild<KeyValueRow*>("row:Host");
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        const int credentialReads = fake->countOf("GET", "/api/databases/d1/credentials");
        QMenu* menu = page->actionsButton()->menu();
        menu->popup(QPoint(0, 0));
        QTRY_VERIFY(menu->isVisible());
        fire(timer);
        QTRY_COMPARE(fake->countOf("GET", "/api/databases/d1"), 2);
        QVERIFY(test::settle(client));
        QCOMPARE(page->findChild<KeyValueRow*>("row:Host"), host);
        QCOMPARE(bar->value(), scrolled);
        QVERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(fake->countOf("GET", "/api/databases/d1/credentials"), credentialReads);

        fake->on("GET", "/api/databases/d1", HttpResponse::json(500, {{"error", "control plane busy"}}));
        fire(timer);
        QTRY_VERIFY(test::showsText(page, "Couldn't load this database"));
        QVERIFY(test::showsText(page, "Database"));
        QVERIFY(!page->findChild<QToolButton*>("Deployment")->isVisible());
        QVERIFY(!page->actionsButton()->isVisible());
        FakeJson changed = instance("d1", "orders");
        changed["port"] = 6543;
        serve(detail(changed));
        fire(timer);
        QTRY_VERIFY(page->scrollArea()->isVisible());
        QTRY_COMPARE(row(page, "Port"), "6543");
        QVERIFY(test::showsText(page, "orders"));
        QVERIFY(page->findChild<QToolButton*>("Deployment")->isVisible());
    }

    void removal()
    {
        fake->on("DELETE", "/api/databases/d1", HttpResponse::json(409, {{"error", "Database is busy"}}));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        QTRY_VERIFY(page->actionsButton()->isVisible());
        for (int attempt = 0; attempt < 2; ++attempt) {
            page->actionsButton()->menu()->actions().last()->trigger();
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = page->findChild<QDialog*>("databaseConfirm")) && dialog->isVisible());
            QVERIFY(test::showsText(dialog, "Remove orders?"));
            test::button(dialog, "Remove")->click();
            if (attempt == 0) {
                QTRY_VERIFY(SnackBar::current(page));
                QCOMPARE(SnackBar::current(page)->text(), "Database is busy");
                QCOMPARE(navigator->depth(), 1);
                QTRY_VERIFY(!page->busyKeys().contains("remove"));
                fake->on("DELETE", "/api/databases/d1", HttpResponse::empty(204));
                QTRY_VERIFY(!page->findChild<QDialog*>("databaseConfirm"));
            }
        }
        QTRY_COMPARE(navigator->depth(), 0);
        QCOMPARE(fake->countOf("DELETE", "/api/databases/d1"), 2);
    }
};

} // namespace tst_database_detail

VORNICK_TEST_MAIN(tst_database_detail, TestDatabaseDetail)
#include "tst_database_detail.moc"
