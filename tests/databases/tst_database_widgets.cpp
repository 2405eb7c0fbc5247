#include "features/databases/database_widgets.h"
#include "features/databases/database_wizard_fields.h"
#include "test_main.h"
#include "theme/app_theme.h"

#include <QPushButton>
#include <QtTest>

namespace tst_database_widgets {

class TestDatabaseWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }

    void status_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("health");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("tone");
        const int healthy = int(StatusTone::Healthy), warning = int(StatusTone::Warning),
                  failed = int(StatusTone::Failed), neutral = int(StatusTone::Neutral);
        QTest::newRow("running healthy") << "running"
                                         << "healthy"
                                         << "Healthy" << healthy;
        QTest::newRow("running unhealthy") << "running"
                                           << "unhealthy"
                                           << "Unhealthy" << failed;
        QTest::newRow("running verifying") << "running"
                                           << "verifying"
                                           << "Starting" << warning;
        QTest::newRow("running unknown") << "running"
                                         << "unknown"
                                         << "Running" << healthy;
        QTest::newRow("healthy phase, unknown health") << "healthy"
                                                       << "unknown"
                                                       << "Running" << healthy;
        QTest::newRow("healthy phase, unhealthy") << "healthy"
                                                  << "unhealthy"
                                                  << "Unhealthy" << failed;
        // Past the running phases the health no longer counts.
        QTest::newRow("failed, healthy health") << "failed"
                                                << "healthy"
                                                << "Failed" << failed;
        QTest::newRow("pending") << "pending"
                                 << "unknown"
                                 << "Pending" << neutral;
        QTest::newRow("awaiting approval") << "awaiting_approval"
                                           << "unknown"
                                           << "Awaiting approval" << warning;
        QTest::newRow("scheduled") << "scheduled"
                                   << "unknown"
                                   << "Scheduled" << neutral;
        QTest::newRow("pulling") << "pulling"
                                 << "unknown"
                                 << "Pulling image" << warning;
        QTest::newRow("creating") << "creating"
                                  << "healthy"
                                  << "Creating" << warning;
        QTest::newRow("verifying") << "verifying"
                                   << "unknown"
                                   << "Starting" << warning;
        QTest::newRow("unhealthy") << "unhealthy"
                                   << "unknown"
                                   << "Unhealthy" << failed;
        QTest::newRow("rolled back") << "rolled_back"
                                     << "unknown"
                                     << "Rolled back" << failed;
        QTest::newRow("stopped") << "stopped"
                                 << "unknown"
                                 << "Stopped" << neutral;
        QTest::newRow("removed") << "removed"
                                 << "unknown"
                                 << "Stopped" << neutral;
        QTest::newRow("unknown phase shows itself") << "restoring_volume"
                                                    << "healthy"
                                                    << "restoring_volume" << neutral;
        QTest::newRow("missing phase") << "unknown"
                                       << "unknown"
                                       << "unknown" << neutral;
    }
    void status()
    {
        QFETCH(QString, phase);
        QFETCH(QString, health);
        QFETCH(QString, label);
        QFETCH(int, tone);
        DatabaseInstance i;
        i.phase = phase;
        i.healthStatus = health;
        const StatusResult s = databaseStatus(i);
        QCOMPARE(s.label, label);
        QCOMPARE(int(s.tone), tone);
    }

    void words()
    {
        QCOMPARE(describeRetention(1, 0), QStringLiteral("Keep 1 day"));
        QCOMPARE(describeRetention(2, 0), QStringLiteral("Keep 2 days"));
        QCOMPARE(describeRetention(0, 5), QStringLiteral("Keep newest 5"));
        QCOMPARE(describeRetention(30, 10), QStringLiteral("Keep 30 days and newest 10"));
        QCOMPARE(describeRetention(0, 0), QStringLiteral("Keep all backups"));
        QCOMPARE(describeRetention(-3, -1), QStringLiteral("Keep all backups"));

        QCOMPARE(describeBackupCron(std::nullopt), QStringLiteral("Not scheduled"));
        QCOMPARE(describeBackupCron(QString()), QStringLiteral("Not scheduled"));
        QCOMPARE(describeBackupCron(QStringLiteral("0 2 * * *")), QStringLiteral("Daily at 02:00 UTC"));
        QCOMPARE(describeBackupCron(QStringLiteral("0 2 * * 0")), QStringLiteral("Weekly, Sunday 02:00 UTC"));
        QCOMPARE(describeBackupCron(QStringLiteral("30 3 * * 1")), QStringLiteral("30 3 * * 1 (UTC)"));
        QCOMPARE(backupSchedulePresets().size(), 5);
        QCOMPARE(backupSchedulePresets().first().second, QStringLiteral("No scheduled backups"));

        QCOMPARE(categoryIcon("relational").name, QStringLiteral("table_chart"));
        QCOMPARE(categoryIcon("vector").name, QStringLiteral("scatter_plot"));
        QCOMPARE(categoryIcon("Relational").name, QStringLiteral("storage"));
        QCOMPARE(categoryIcon("").name, QStringLiteral("storage"));
        for (const auto& [key, label] : categoryLabels())
            QVERIFY2(AppIcons::has(categoryIcon(key)), qPrintable(key));

        QCOMPARE(formatCpuCount(1), QStringLiteral("1.0"));
        QCOMPARE(formatCpuCount(0.5), QStringLiteral("0.5"));
        QCOMPARE(formatCpuCount(0.25), QStringLiteral("0.25"));
        QCOMPARE(database_wizard::fmtCpus(2.0), QStringLiteral("2"));
        QCOMPARE(database_wizard::fmtCpus(0.5), QStringLiteral("0.5"));
    }

    // A password in a connection string's user info never reaches the screen.
    void uriPassword_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password dropped") << "postgresql://app:s3cr3t@db.lan:5432/app"
                                          << "postgresql://app@db.lan:5432/app";
        QTest::newRow("no password") << "postgresql://app@db.lan:5432/app"
                                     << "postgresql://app@db.lan:5432/app";
        QTest::newRow("no user info") << "redis://db.lan:6379"
                                      << "redis://db.lan:6379";
        QTest::newRow("at sign in the password") << "mysql://root:p@ss@db:3306/x"
                                                 << "mysql://root@db:3306/x";
        QTest::newRow("at sign in the query only") << "mongodb://db:27017/?x=a@b"
                                                   << "mongodb://db:27017/?x=a@b";
        QTest::newRow("no scheme") << "root:pw@db:1"
                                   << "root@db:1";
        QTest::newRow("empty") << ""
                               << "";
    }
    void uriPassword()
    {
        QFETCH(QString, uri);
        QFETCH(QString, shown);
        QCOMPARE(withoutUriPassword(uri), shown);
    }

    void validators_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: valid
        const QString name = "3-40 characters, starting with a letter";
        const QString ident = "Letters, digits and underscores; start with a letter";
        const QString port = "Port must be 1024–65535";
        const QString cpus = "CPUs must be 0.25–64";
        QTest::newRow("name of 2") << "name"
                                   << "ab" << name;
        QTest::newRow("name of 3") << "name"
                                   << "abc"
                                   << "";
        QTest::newRow("name of 40") << "name" << ("a" + QString(39, 'b')) << "";
        QTest::newRow("name of 41") << "name" << ("a" + QString(40, 'b')) << name;
        QTest::newRow("name with trailing hyphen") << "name"
                                                   << "orders-" << name;
        QTest::newRow("name starting with a digit") << "name"
                                                    << "1orders" << name;
        QTest::newRow("name trimmed") << "name"
                                      << "  orders-db  "
                                      << "";
        QTest::newRow("identifier _x") << "ident"
                                       << "_x"
                                       << "";
        QTest::newRow("identifier 1x") << "ident"
                                       << "1x" << ident;
        QTest::newRow("identifier empty") << "ident"
                                          << "" << ident;
        QTest::newRow("identifier of 63") << "ident" << QString(63, 'a') << "";
        QTest::newRow("identifier of 64") << "ident" << QString(64, 'a') << ident;
        QTest::newRow("port 80") << "port"
                                 << "80" << port;
        QTest::newRow("port 1024") << "port"
                                   << "1024"
                                   << "";
        QTest::newRow("port 65535") << "port"
                                    << "65535"
                                    << "";
        QTest::newRow("port 65536") << "port"
                                    << "65536" << port;
        QTest::newRow("port empty") << "port"
                                    << "" << port;
        QTest::newRow("cpus 0.2") << "cpus"
                                  << "0.2" << cpus;
        QTest::newRow("cpus 0.25") << "cpus"
                                   << "0.25"
                                   << "";
        QTest::newRow("cpus 64") << "cpus"
                                 << "64"
                                 << "";
        QTest::newRow("cpus 65") << "cpus"
                                 << "65" << cpus;
        QTest::newRow("cpus empty") << "cpus"
                                    << "" << cpus;
        QTest::newRow("memory below the minimum") << "memory"
                                                  << "255"
                                                  << "Memory must be 256–1048576";
        QTest::newRow("memory at the minimum") << "memory"
                                               << "256"
                                               << "";
        QTest::newRow("storage 0") << "storage"
                                   << "0"
                                   << "Storage must be 1–65536";
    }
    void validators()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        using namespace database_wizard;
        std::optional<QString> got;
        if (kind == "name")
            got = instanceNameError(text);
        else if (kind == "ident")
            got = identifierError(text);
        else if (kind == "port")
            got = intRange(text, 1024, 65535, "Port");
        else if (kind == "cpus")
            got = cpusError(text);
        else if (kind == "memory")
            got = intRange(text, 256, 1048576, "Memory");
        else
            got = intRange(text, 1, 65536, "Storage");
        QCOMPARE(got.value_or(QString()), message);
    }

    // At compact width the actions wrap under the title; a card without actions adds no empty row.
    void sectionCardCompact()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* action = new QPushButton("Policy");
        auto* withActions = new SectionCard("Backups", AppIcons::Ref("key"), {action}, new QWidget, &window);
        auto* without = new SectionCard("Connection", AppIcons::Ref("cable"), {}, new QWidget, &window);
        layout->addWidget(withActions);
        layout->addWidget(without);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!withActions->actionsWrapped());
        QVERIFY(action->isVisible());
        window.resize(420, 600);
        QTRY_VERIFY(withActions->actionsWrapped());
        QVERIFY(action->isVisible());
        QVERIFY(withActions->actionsRow()->isVisible());
        QVERIFY(!without->actionsWrapped());
        QVERIFY(!without->actionsRow()->isVisible());
    }
};

} // namespace tst_database_widgets

VORNICK_TEST_MAIN(tst_database_widgets, TestDatabaseWidgets)
#include "tst_database_widgets.moc"
