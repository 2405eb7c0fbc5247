#include "api/api_client.h"
#include "api/run_detached.h"
#include "backup_fixtures.h"
#include "database_fixtures.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_maintenance.h"
#include "features/databases/database_wizard_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_database_maintenance {

using namespace dbfix;

namespace {

FakeJson pg(const std::string& id, const std::string& version, const std::string& admin = "app_admin",
    const std::string& database = "app")
{
    FakeJson i = instance(id, id + "-db");
    i["version"] = version;
    i["adminUsername"] = admin;
    i["databaseName"] = database;
    return i;
}

FakeJson withBackups(FakeJson i, const FakeJson& backups, bool canManage = true)
{
    FakeJson d = detail(std::move(i), canManage);
    d["backups"] = backups;
    return d;
}

QDialog* shownDialog(QWidget* page, const char* name)
{
    return test::shown<QDialog>(page, name);
}

QStringList optionTexts(QDialog* dialog)
{
    QStringList out;
    for (QPushButton* b : dialog->findChildren<QPushButton*>("option"))
        out << b->accessibleName();
    return out;
}

const FakeJson outcome{{"deploymentId", "dep-d1"}, {"status", "running"}, {"revision", 2}, {"message", "Applying."}};

} // namespace

class TestDatabaseMaintenance : public test::ScreenTest {
    Q_OBJECT

    DatabaseDetailScreen* open()
    {
        auto* page = push(new DatabaseDetailScreen(client, "d1", true), {1000, 900});
        [&] { QTRY_VERIFY(page->detail()); }();
        return page;
    }
    QDialog* waitDialog(QWidget* page, const char* name)
    {
        QDialog* dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = shownDialog(page, name))); }();
        return dialog;
    }
    QString snack(QWidget* page)
    {
        [&] { QTRY_VERIFY(SnackBar::current(page)); }();
        return SnackBar::current(page) ? SnackBar::current(page)->text() : QString();
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/databases/d1", detail(pg("d1", "16.2")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array());
        fake->onJson("PATCH", "/api/databases/d1/configuration", {{"deployment", outcome}}, 202);
    }
    void cleanup() { tearDown(); }

    // What "Apply" sends: a non-Postgres engine keeps its version; CPUs "1" go as 1.0; letters stop it.
    void configure_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("version"); // typed; empty: no version field
        QTest::addColumn<QString>("cpus");
        QTest::addColumn<QByteArray>("body"); // empty: nothing sent
        QTest::newRow("postgres") << "postgresql"
                                  << " 16.4 "
                                  << "1"
                                  << QByteArray(R"({"version":"16.4","memoryMb":1024,"cpus":1.0,"storageGb":20})");
        QTest::newRow("mysql keeps its version")
            << "mysql"
            << ""
            << "0.25" << QByteArray(R"({"version":"16.2","memoryMb":1024,"cpus":0.25,"storageGb":20})");
        QTest::newRow("letters") << "postgresql"
                                 << "16.4"
                                 << "two" << QByteArray();
    }
    void configure()
    {
        QFETCH(QString, engine);
        QFETCH(QString, version);
        QFETCH(QString, cpus);
        QFETCH(QByteArray, body);
        FakeJson i = pg("d1", "16.2");
        i["engine"] = engine.toStdString();
        fake->onJson("GET", "/api/databases/d1", detail(i));
        auto* page = open();
        runDetached(page->maintenance()->configure(page->detail()->instance));
        QDialog* dialog = waitDialog(page, "configureDatabase");
        QCOMPARE(test::field(dialog, "CPUs")->text(), "0.5");
        QCOMPARE(test::field(dialog, "Image version (same major version)") != nullptr, !version.isEmpty());
        if (!version.isEmpty())
            test::field(dialog, "Image version (same major version)")->edit()->setText(version);
        test::field(dialog, "CPUs")->edit()->setText(cpus);
        const int reads = fake->countOf("GET", "/api/databases/d1");
        test::button(dialog, "Apply")->click();
        if (body.isEmpty()) {
            QCOMPARE(snack(page), "Enter valid numeric resource values.");
            QCOMPARE(fake->countOf("PATCH", "/api/databases/d1/configuration"), 0);
            return;
        }
        QTRY_COMPARE(fake->countOf("PATCH", "/api/databases/d1/configuration"), 1);
        QCOMPARE(fake->requestsTo("PATCH", "/api/databases/d1/configuration").first().body, body);
        QTRY_VERIFY(fake->countOf("GET", "/api/databases/d1") > reads);
    }

    void configureCancelled()
    {
        auto* page = open();
        runDetached(page->maintenance()->configure(page->detail()->instance));
        test::button(waitDialog(page, "configureDatabase"), "Cancel")->click();
        QTRY_VERIFY(!shownDialog(page, "configureDatabase"));
        QCOMPARE(fake->countOf("PATCH", "/api/databases/d1/configuration"), 0);
    }

    // Migration sources: Postgres of a lower major (a version like "x.1" is major 0), managed, with completed
    // logical exports; others are never read.
    void migrate()
    {
        fake->onJson("GET", "/api/databases",
            FakeJson::array(
                {pg("d1", "16.2"), pg("s15", "15.4"), pg("s16", "16.1"), pg("nomanage", "14.0"), pg("odd", "x.1")}));
        fake->onJson("GET", "/api/databases/s15",
            withBackups(pg("s15", "15.4"),
                FakeJson::array({backup("l1", "completed", false, "postgres_custom", "2025-03-01T10:00:00Z"),
                    backup("v1", "completed", true, "volumes"), backup("l2", "failed", false, "postgres_custom")})));
        fake->onJson("GET", "/api/databases/nomanage",
            withBackups(
                pg("nomanage", "14.0"), FakeJson::array({backup("l3", "completed", false, "postgres_custom")}), false));
        fake->onJson("GET", "/api/databases/odd",
            withBackups(pg("odd", "x.1"),
                FakeJson::array({backup("l4", "completed", false, "postgres_custom", "2025-03-02T10:00:00Z")})));
        fake->onJson("POST", "/api/databases/d1/migrate-from-backup", outcome, 202);
        auto* page = open();
        runDetached(page->maintenance()->migrateFromBackup(page->detail()->instance));
        QDialog* choice = waitDialog(page, "chooseOption");
        QVERIFY(test::showsText(choice, "Migrate from logical backup"));
        const QStringList options = optionTexts(choice);
        QCOMPARE(options.size(), 2);
        QVERIFY2(options[0].startsWith("s15-db v15.4 · "), qPrintable(options[0]));
        QVERIFY2(options[1].startsWith("odd-db vx.1 · "), qPrintable(options[1]));
        QCOMPARE(fake->countOf("GET", "/api/databases/s16"), 0);
        choice->findChildren<QPushButton*>("option").first()->click();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(test::showsText(confirm, "Migrate into d1-db?"));
        QVERIFY(test::showsText(confirm,
            "The primary database in d1-db will be replaced with data from s15-db. Its database objects will be "
            "overwritten. The source remains available."));
        test::button(confirm, "Migrate")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/databases/d1/migrate-from-backup"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/databases/d1/migrate-from-backup").first().json()["backupId"], "l1");
    }

    // Refresh sources: same major version text, admin user and database name, never the instance itself,
    // any completed consistent backup.
    void refresh()
    {
        fake->onJson("GET", "/api/databases",
            FakeJson::array({pg("d1", "16.2"), pg("same", "16.9"), pg("otheruser", "16.2", "root"),
                pg("otherdb", "16.2", "app_admin", "shop"), pg("older", "15.2")}));
        fake->onJson("GET", "/api/databases/same",
            withBackups(pg("same", "16.9"),
                FakeJson::array({backup("live", "completed", false), backup("c1", "completed", true, "volumes"),
                    backup("c2", "completed", true, "postgres_custom"), backup("c3", "running", true)})));
        fake->onJson("POST", "/api/databases/d1/refresh-from-backup", FakeJson::object(), 202);
        auto* page = open();
        runDetached(page->maintenance()->refreshFromBackup(page->detail()->instance));
        QDialog* choice = waitDialog(page, "chooseOption");
        QCOMPARE(optionTexts(choice).size(), 2);
        QVERIFY(optionTexts(choice)[0].startsWith("same-db · "));
        for (const char* never :
            {"/api/databases/d1x", "/api/databases/otheruser", "/api/databases/otherdb", "/api/databases/older"})
            QCOMPARE(fake->countOf("GET", never), 0);
        choice->findChildren<QPushButton*>("option").last()->click();
        QDialog* confirm = waitDialog(page, "databaseConfirm");
        QVERIFY(test::showsText(confirm, "Replace d1-db data?"));
        test::button(confirm, "Refresh")->click();
        QCOMPARE(snack(page), "Refresh started. Follow progress in the deployment timeline.");
        QCOMPARE(fake->requestsTo("POST", "/api/databases/d1/refresh-from-backup").first().json(),
            FakeJson({{"backupId", "c2"}}));
    }

    // Leaving the choice or the confirmation sends nothing.
    void cancelled_data()
    {
        QTest::addColumn<bool>("atChoice");
        QTest::newRow("choice") << true;
        QTest::newRow("confirmation") << false;
    }
    void cancelled()
    {
        QFETCH(bool, atChoice);
        fake->onJson("GET", "/api/databases", FakeJson::array({pg("d1", "16.2"), pg("same", "16.9")}));
        fake->onJson("GET", "/api/databases/same",
            withBackups(pg("same", "16.9"), FakeJson::array({backup("c1", "completed", true)})));
        auto* page = open();
        runDetached(page->maintenance()->refreshFromBackup(page->detail()->instance));
        QDialog* choice = waitDialog(page, "chooseOption");
        if (atChoice) {
            choice->reject();
        } else {
            choice->findChildren<QPushButton*>("option").first()->click();
            test::button(waitDialog(page, "databaseConfirm"), "Cancel")->click();
        }
        QTRY_VERIFY(!shownDialog(page, "chooseOption") && !shownDialog(page, "databaseConfirm"));
        QCOMPARE(fake->countOf("POST", "/api/databases/d1/refresh-from-backup"), 0);
        QVERIFY(page->busyKeys().isEmpty());
    }

    // A failed detail read ends the search: its error in a snack, no further reads, no dialog.
    void failedReadStopsSearch()
    {
        fake->onJson("GET", "/api/databases", FakeJson::array({pg("d1", "16.2"), pg("a", "15.1"), pg("b", "14.1")}));
        fake->on("GET", "/api/databases/a", HttpResponse::json(403, {{"error", "forbidden"}}));
        auto* page = open();
        runDetached(page->maintenance()->migrateFromBackup(page->detail()->instance));
        QCOMPARE(snack(page), "forbidden");
        QCOMPARE(fake->countOf("GET", "/api/databases/b"), 0);
        QVERIFY(!shownDialog(page, "chooseOption"));
    }

    void noCandidates()
    {
        fake->onJson("GET", "/api/databases", FakeJson::array({pg("d1", "16.2")}));
        auto* page = open();
        runDetached(page->maintenance()->migrateFromBackup(page->detail()->instance));
        QCOMPARE(snack(page), "No completed logical backup from an older PostgreSQL version is available.");
    }

    // The logical export: its snack and a re-read, or the refusal alone.
    void exportForMigration_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("started") << false;
        QTest::newRow("refused") << true;
    }
    void exportForMigration()
    {
        QFETCH(bool, refused);
        if (refused)
            fake->on("POST", "/api/databases/d1/logical-backups", HttpResponse::json(409, {{"error", "busy"}}));
        else
            fake->onJson("POST", "/api/databases/d1/logical-backups", {{"backupId", "l9"}}, 202);
        auto* page = open();
        const int reads = fake->countOf("GET", "/api/databases/d1");
        runDetached(page->maintenance()->exportForMigration(page->detail()->instance));
        QCOMPARE(snack(page),
            refused ? QString("busy") : QString("Logical export started. Wait for it to complete before migrating."));
        QTRY_VERIFY(!page->busyKeys().contains("logical-backup"));
        if (refused)
            QCOMPARE(fake->countOf("GET", "/api/databases/d1"), reads);
        else
            QTRY_VERIFY(fake->countOf("GET", "/api/databases/d1") > reads);
    }

    // A clone needs the engine entry and a completed consistent volume backup; the first such one is used.
    void clone_data()
    {
        QTest::addColumn<bool>("engineInfo");
        QTest::addColumn<QStringList>("backups"); // id:status:quiesced:format
        QTest::addColumn<QString>("expected");    // backup id, or the snack
        QTest::newRow("no engine entry") << false << QStringList{"b1:completed:1:volumes"}
                                         << "Engine details unavailable.";
        QTest::newRow("live and logical only")
            << true << QStringList{"b1:completed:0:volumes", "b2:completed:1:postgres_custom", "b3:failed:1:volumes"}
            << "Take a consistent backup first (More backup options ▸ Consistent backup), wait for it to complete, "
               "then create a clone.";
        QTest::newRow("first of several")
            << true << QStringList{"b1:running:1:volumes", "b2:completed:1:volumes", "b3:completed:1:volumes"} << "b2";
    }
    void clone()
    {
        QFETCH(bool, engineInfo);
        QFETCH(QStringList, backups);
        QFETCH(QString, expected);
        FakeJson list = FakeJson::array();
        for (const QString& b : backups) {
            const QStringList p = b.split(':');
            list.push_back(backup(p[0].toStdString(), p[1].toStdString(), p[2] == "1", p[3].toStdString()));
        }
        FakeJson d = withBackups(pg("d1", "16.2"), list);
        if (engineInfo)
            d["engineInfo"] = engine("postgresql", "PostgreSQL", "relational");
        fake->onJson("GET", "/api/databases/d1", d);
        fake->onJson("GET", "/api/servers", FakeJson::array());
        auto* page = open();
        runDetached(page->maintenance()->createClone(*page->detail()));
        if (!expected.startsWith('b')) {
            QCOMPARE(snack(page), expected);
            QCOMPARE(navigator->depth(), 1);
            return;
        }
        QTRY_COMPARE(navigator->depth(), 2);
        auto* wizard = qobject_cast<DatabaseWizardScreen*>(navigator->top());
        QVERIFY(wizard);
        QCOMPARE(wizard->request().cloneBackupId, std::optional<QString>(expected));
        // The wizard closes with the new instance: its detail page opens over this one.
        DatabaseInstance created = DatabaseInstance::fromJson(pg("d2", "16.2"));
        navigator->pop(QVariant::fromValue(created));
        QCOMPARE(snack(page), "Clone scheduled. It will restore after the new instance is running.");
        QTRY_VERIFY(qobject_cast<DatabaseDetailScreen*>(navigator->top()) && navigator->top() != page);
        QCOMPARE(navigator->depth(), 2);
    }
};

} // namespace tst_database_maintenance

VORNICK_TEST_MAIN(tst_database_maintenance, TestDatabaseMaintenance)
#include "tst_database_maintenance.moc"
