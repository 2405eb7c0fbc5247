#include "api/api_client.h"
#include "database_fixtures.h"
#include "features/databases/database_wizard_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"
#include "widgets/snack_bar.h"
#include "widgets/stepper.h"
#include "widgets/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

namespace tst_database_wizard {

using namespace dbfix;

namespace {

FakeJson previewBody()
{
    return {{"composeYaml", "services:\n  db:\n    image: postgres:16\n"},
        {"connectionString", "postgresql://app_admin:hunter2@edge-01:5432/app"}, {"credentials", {"admin password"}},
        {"extraPorts", FakeJson::array()}, {"warnings", FakeJson::array()}};
}

DatabaseEngine engineFrom(const FakeJson& e)
{
    return DatabaseEngine::fromJson(e);
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void setText(QWidget* root, const QString& label, const QString& text)
{
    TextField* f = test::field(root, label);
    QVERIFY2(f, qPrintable(label));
    f->edit()->setText(text);
}

} // namespace

class TestDatabaseWizard : public test::ScreenTest {
    Q_OBJECT

    DatabaseWizardScreen* open(
        const FakeJson& e, std::optional<DatabaseInstance> source = {}, std::optional<QString> backup = {})
    {
        return push(new DatabaseWizardScreen(client, engineFrom(e), source, backup), {1000, 900});
    }

    // Fills Basics with valid values and waits for the server list.
    void fillBasics(DatabaseWizardScreen* w, const QString& name = "orders-db")
    {
        setText(w, "Instance name", name);
        QTRY_VERIFY(w->serverPicker()->count() > 0);
        choose(w->serverPicker(), 0);
    }

    // Walks from Basics to the review.
    void toReview(DatabaseWizardScreen* w)
    {
        fillBasics(w);
        for (int step = 0; step < w->lastStep(); ++step) {
            QCOMPARE(w->stepper()->current(), step);
            w->continueStep();
        }
        QCOMPARE(w->stepper()->current(), w->lastStep());
    }

    FakeJson sentBody(const QByteArray& method, const QString& path)
    {
        const auto requests = fake->requestsTo(method, path);
        if (requests.isEmpty())
            return {};
        return FakeJson::parse(requests.last().body.toStdString());
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "edge-01", "amd64"), server("s2", "pi-02", "riscv64"),
                server("s3", "old-03", "amd64", "removed"), server("s4", "new-04", "")}));
        fake->onJson("POST", "/api/databases/preview", previewBody());
        fake->on("POST", "/api/databases", HttpResponse::json(202, {{"database", instance("d9", "orders-db")}}));
    }
    void cleanup() { tearDown(); }

    void namesDroppedAsTyped()
    {
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        QLineEdit* name = test::field(w, "Instance name")->edit();
        name->setFocus();
        QTest::keyClicks(name, "Orders_DB 1-x");
        QCOMPARE(name->text(), "rders1-x");
    }

    void servers()
    {
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        QTRY_COMPARE(w->serverPicker()->count(), 3);
        auto* model = static_cast<QStandardItemModel*>(w->serverPicker()->model());
        QCOMPARE(model->item(0)->text(), "edge-01 (amd64)");
        QVERIFY(model->item(0)->isEnabled());
        QCOMPARE(model->item(1)->text(), "pi-02 (riscv64) — unsupported");
        QVERIFY(!model->item(1)->isEnabled());
        QCOMPARE(model->item(2)->text(), "new-04 ()");
        QVERIFY(model->item(2)->isEnabled());
        QVERIFY(test::showsText(w, "Images are published for amd64, arm64"));
        // Nothing chosen: Basics refuses.
        setText(w, "Instance name", "orders");
        w->continueStep();
        QCOMPARE(w->stepper()->current(), 0);
        QVERIFY(test::showsText(w, "Choose a server"));
    }

    // A check that stops a step shows its message at its field and brings that field into view, with the
    // focus in it, also when the page was scrolled down to "Continue".
    void aStoppedStepShowsItsMessageInView_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Basics: no server") << 0 << "Choose a server"
                                           << "Server";
        QTest::newRow("Resources: port below 1024") << 1 << "Port must be 1024–65535"
                                                    << "Host port";
    }
    void aStoppedStepShowsItsMessageInView()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        auto* w = push(new DatabaseWizardScreen(client, engineFrom(engine("postgresql", "PostgreSQL", "relational"))),
            {1024, 420});
        setText(w, "Instance name", "orders");
        QTRY_VERIFY(w->serverPicker()->count() > 0);
        if (step == 1) {
            choose(w->serverPicker(), 0);
            w->continueStep();
            setText(w, "Host port", "80");
        }
        QCOMPARE(w->stepper()->current(), step);
        auto* scroll = w->findChild<QScrollArea*>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QAbstractButton* next = test::button(w, "Continue");
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(w->stepper()->current(), step);

        QLabel* shown = nullptr;
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text() == message && label->isVisible())
                shown = label;
        QVERIFY2(shown, qPrintable(test::visibleTexts(w).join(" | ")));
        auto inView = [scroll](QWidget* widget) {
            const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            return scroll->viewport()->rect().contains(at);
        };
        QTRY_VERIFY(inView(shown));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName() == focused || focus->accessibleName() == focused, true);
        QVERIFY(inView(focus));
    }

    void serversFailed()
    {
        fake->on("GET", "/api/servers", HttpResponse::json(500, {{"error", "boom"}}));
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        QTRY_VERIFY(test::showsText(w, "Couldn't load servers"));
        QCOMPARE(w->serverPicker()->count(), 0);
    }

    void notPersistentHasThreeSteps()
    {
        FakeJson e = engine("redis", "Redis", "cache");
        e["persistent"] = false;
        auto* w = open(e);
        QCOMPARE(w->stepper()->count(), 3);
        QCOMPARE(w->lastStep(), 2);
        QVERIFY(!test::field(w, "Storage allocation (GB)"));
        toReview(w);
        QTRY_COMPARE(fake->countOf("POST", "/api/databases/preview"), 1);
        const FakeJson body = sentBody("POST", "/api/databases/preview");
        QCOMPARE(body["storageGb"], 0);
        QCOMPARE(body["backup"],
            FakeJson({{"cron", ""}, {"consistent", true}, {"retentionDays", 0}, {"retentionCount", 0}}));
        QTRY_VERIFY(w->deployButton()->isEnabled());
        QVERIFY(!test::showsText(w, "Backups"));
        QTRY_VERIFY(test::showsText(w, "1024 MB · 1 CPU"));
    }

    void productionPresets()
    {
        FakeJson e = engine("mssql", "SQL Server", "relational");
        e["editions"] = {"Developer", "Express", "Standard"};
        auto* w = open(e);
        QCOMPARE(*w->edition(), "Developer");
        auto* profile = w->findChild<SegmentedButtons*>("profile");
        profile->button("production")->click();
        QCOMPARE(w->profile(), "production");
        QCOMPARE(w->backupCron(), "0 2 * * *");
        QCOMPARE(test::field(w, "Delete after (days)")->text(), "7");
        QCOMPARE(test::field(w, "Keep newest")->text(), "14");
        QCOMPARE(*w->edition(), "Express");
        auto* editions = static_cast<QStandardItemModel*>(w->editionPicker()->model());
        QVERIFY(!editions->item(0)->isEnabled());
        QCOMPARE(w->editionPicker()->currentText(), "Express");
        // Back to development: the schedule stays, "Developer" can be chosen again.
        profile->button("development")->click();
        QCOMPARE(w->backupCron(), "0 2 * * *");
        QVERIFY(editions->item(0)->isEnabled());
        // A schedule chosen before is left alone.
        choose(w->schedulePicker(), 1);
        setText(w, "Delete after (days)", "3");
        profile->button("production")->click();
        QCOMPARE(w->backupCron(), "0 * * * *");
        QCOMPARE(test::field(w, "Delete after (days)")->text(), "3");
    }

    void licenceAfterValidation()
    {
        FakeJson e = engine("oracle", "Oracle", "relational");
        e["requiresLicenseAcceptance"] = true;
        auto* w = open(e);
        QTRY_VERIFY(w->serverPicker()->count() > 0);
        w->continueStep();
        QVERIFY(test::showsText(w, "3-40 characters, starting with a letter"));
        QVERIFY(!SnackBar::current(w));
        fillBasics(w);
        w->continueStep();
        QCOMPARE(w->stepper()->current(), 0);
        QVERIFY(SnackBar::current(w));
        QCOMPARE(SnackBar::current(w)->text(), "Accept the license terms to continue.");
        w->findChild<QCheckBox*>("acceptLicense")->setChecked(true);
        w->continueStep();
        QCOMPARE(w->stepper()->current(), 1);
    }

    void clonePrefill()
    {
        FakeJson source = instance("d1", "orders");
        source["profile"] = "production";
        source["access"] = "remote";
        source["cpus"] = 2.0;
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"), DatabaseInstance::fromJson(source),
            QStringLiteral("b-7"));
        QCOMPARE(test::field(w, "Instance name")->text(), "orders-clone");
        QCOMPARE(test::field(w, "Host port")->text(), "5433");
        QCOMPARE(w->versionPicker()->currentData().toString(), "16");
        QCOMPARE(test::field(w, "CPU limit")->text(), "2");
        QCOMPARE(test::field(w, "Storage allocation (GB)")->text(), "20");
        QCOMPARE(w->profile(), "production");
        QCOMPARE(w->backupCron(), ""); // no preset for a production source
        QTRY_COMPARE(w->serverPicker()->currentText(), "edge-01 (amd64)");
        const DatabaseRequest r = w->request();
        QCOMPARE(r.version, "16");
        QCOMPARE(r.access, "remote");
        QCOMPARE(r.cloneBackupId.value_or(""), "b-7");
        QCOMPARE(r.serverId, "s1");
    }

    void body()
    {
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        w->findChild<SegmentedButtons*>("profile")->button("production")->click();
        toReview(w);
        QTRY_VERIFY(w->deployButton()->isEnabled());
        QLineEdit* change = w->findChild<QLineEdit*>("Change request (if your policy requires one)");
        QVERIFY(change->isVisible());
        change->setText("  CR-12  ");
        // The review never shows a password that a connection string carries.
        QTRY_VERIFY(test::showsText(w, "postgresql://app_admin@edge-01:5432/app"));
        QVERIFY(!test::showsText(w, "hunter2", true));
        w->deployButton()->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/databases"), 1);
        const FakeJson sent = sentBody("POST", "/api/databases");
        QCOMPARE(sent["changeRequest"], "CR-12");
        QVERIFY(!sent.contains("cloneBackupId"));
        QCOMPARE(sent["name"], "orders-db");
        QCOMPARE(sent["serverId"], "s1");
        QCOMPARE(sent["backup"]["cron"], "0 2 * * *");
        QCOMPARE(sent["profile"], "production");
        // The wizard closes with the new instance.
        const QVariant result = test::await(std::move(*pushed));
        QCOMPARE(result.value<DatabaseInstance>().id, "d9");
    }

    void blankChangeRequestLeftOut()
    {
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"),
            DatabaseInstance::fromJson(instance("d1", "orders")), QStringLiteral("b-1"));
        toReview(w);
        QTRY_VERIFY(w->deployButton()->isEnabled());
        w->findChild<QLineEdit*>("Change request (if your policy requires one)")->setText("   ");
        w->deployButton()->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/databases"), 1);
        const FakeJson sent = sentBody("POST", "/api/databases");
        QVERIFY(!sent.contains("changeRequest"));
        QCOMPARE(sent["cloneBackupId"], "b-1");
    }

    void recheck()
    {
        fake->on("POST", "/api/databases/preview", HttpResponse::json(422, {{"error", "Port 5432 is taken"}}));
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        toReview(w);
        QTRY_VERIFY(test::showsText(w, "This configuration can't be deployed"));
        QVERIFY(test::showsText(w, "Port 5432 is taken"));
        QVERIFY(!w->deployButton()->isEnabled());
        fake->onJson("POST", "/api/databases/preview", previewBody());
        test::button(w, "Re-check")->click();
        QTRY_VERIFY(w->deployButton()->isEnabled());
        QCOMPARE(fake->countOf("POST", "/api/databases/preview"), 2);
        // Back to resources, a new memory, and a new preview that must answer before deploying.
        auto deferred = fake->defer("POST", "/api/databases/preview");
        test::button(w, "Back")->click();
        test::button(w, "Back")->click();
        QCOMPARE(w->stepper()->current(), 1);
        setText(w, "Memory limit (MB)", "2048");
        w->continueStep();
        w->continueStep();
        QTRY_VERIFY(deferred->pending());
        QVERIFY(!w->deployButton()->isEnabled());
        deferred->release(HttpResponse::json(200, previewBody()));
        QTRY_VERIFY(w->deployButton()->isEnabled());
        QCOMPARE(sentBody("POST", "/api/databases/preview")["memoryMb"], 2048);
    }

    void deploySnacks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("approval") << "pending_approval"
                                  << "orders-db is waiting for deployment approval.";
        QTest::newRow("scheduled") << "scheduled"
                                   << "orders-db will deploy in the next maintenance window.";
        QTest::newRow("running") << "running"
                                 << "Deploying orders-db…";
        QTest::newRow("none") << ""
                              << "Deploying orders-db…";
    }
    void deploySnacks()
    {
        QFETCH(QString, status);
        QFETCH(QString, snack);
        FakeJson answer{{"database", instance("d9", "orders-db")}};
        if (!status.isEmpty())
            answer["deployment"] = {{"status", status.toStdString()}};
        fake->on("POST", "/api/databases", HttpResponse::json(202, answer));
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        toReview(w);
        QTRY_VERIFY(w->deployButton()->isEnabled());
        w->deployButton()->click();
        const QVariant result = test::await(std::move(*pushed));
        QCOMPARE(result.value<DatabaseInstance>().name, "orders-db");
        QVERIFY(SnackBar::current(navigator));
        QCOMPARE(SnackBar::current(navigator)->text(), snack);
    }

    void deploymentNotStarted()
    {
        fake->on("POST", "/api/databases", HttpResponse::json(409, {{"error", "Name orders-db is taken"}}));
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        toReview(w);
        QTRY_VERIFY(w->deployButton()->isEnabled());
        w->deployButton()->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = w->findChild<QDialog*>("deploymentNotStarted")) && dialog->isVisible());
        QVERIFY(test::showsText(dialog, "Name orders-db is taken"));
        QVERIFY(w->deployButton()->isEnabled());
        QVERIFY(!w->isDeploying());
        QVERIFY(test::button(w, "Back")->isEnabled());
        test::button(dialog, "OK")->click();
        QCOMPARE(w->stepper()->current(), w->lastStep());
        QCOMPARE(navigator->depth(), 1);
    }

    // An engine listed without versions: nothing to choose, and Basics says so instead of crashing.
    void emptyVersions()
    {
        FakeJson e = engine("x", "X", "relational");
        e["versions"] = FakeJson::array();
        auto* w = open(e);
        QCOMPARE(w->versionPicker()->count(), 0);
        fillBasics(w);
        w->continueStep();
        QCOMPARE(w->stepper()->current(), 0);
        QVERIFY(test::showsText(w, "Choose a version"));
    }

    void headerTapsGoBackOnly()
    {
        auto* w = open(engine("postgresql", "PostgreSQL", "relational"));
        fillBasics(w);
        w->continueStep();
        QCOMPARE(w->stepper()->current(), 1);
        QVERIFY(w->stepper()->header(0)->isComplete());
        QVERIFY(!w->stepper()->header(1)->isComplete());
        w->stepper()->header(2)->click();
        QCOMPARE(w->stepper()->current(), 1);
        w->stepper()->header(0)->click();
        QCOMPARE(w->stepper()->current(), 0);
    }
};

} // namespace tst_database_wizard

VORNICK_TEST_MAIN(tst_database_wizard, TestDatabaseWizard)
#include "tst_database_wizard.moc"
