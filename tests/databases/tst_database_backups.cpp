/*
 * Tests the backups card of the database detail screen against a scripted fake responder. Each
 * test sets the answers for the detail read (GET /api/databases/d1) and the backup endpoints,
 * pushes a DatabaseDetailScreen, waits for its detail, then checks the rows, buttons and snack bar
 * text shown and the requests sent. init serves a default instance and an empty credentials list
 * before every test, so a test only replaces the answers it cares about; cleanup tears the fake
 * down. The helpers find widgets by object name and sort rows by position, so comparisons follow
 * on-screen order.
 */
#include "api/api_client.h"
#include "backup_fixtures.h"
#include "database_fixtures.h"
#include "features/databases/backup_policy_dialog.h"
#include "features/databases/backups_card.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_widgets.h"
#include "screen_test.h"

#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/status_pill.h"
#include "widgets/text_field.h"
#include "widgets/value_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

namespace tst_database_backups {

using namespace dbfix;

namespace {

// Collects the rows named "backupRow" that are visible relative to the page and sorts them by y,
// so index 0 is the top row and list comparisons follow display order regardless of creation
// order.
QList<QWidget*> backupRows(QWidget* page)
{
    QList<QWidget*> out;
    for (QWidget* w : page->findChildren<QWidget*>("backupRow"))
        if (w->isVisibleTo(page))
            out << w;
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return out;
}

QString childText(QWidget* row, const char* name)
{
    // A missing label yields an empty string rather than a crash, so a row without a subtitle
    // compares equal to "".
    auto* label = row->findChild<ValueLabel*>(name);
    return label ? label->value() : QString();
}

QString row(QWidget* page, const QString& label)
{
    // Rows are looked up as "row:" plus their label; a hidden row and a missing row both give an
    // empty string, which is how scheduleRows checks that "Next run" is absent.
    auto* r = page->findChild<KeyValueRow*>("row:" + label);
    return r && r->isVisibleTo(page) ? r->value() : QString();
}

QStringList comboTexts(QComboBox* box)
{
    QStringList out;
    for (int n = 0; n < box->count(); ++n)
        out << box->itemText(n);
    return out;
}

} // namespace

class TestDatabaseBackups : public test::ScreenTest {
    Q_OBJECT

    DatabaseDetailScreen* open(bool admin = true)
    {
        // The admin flag is passed straight to the screen; the fixed 1000x900 size keeps
        // layout-dependent checks such as row order stable.
        return push(new DatabaseDetailScreen(client, "d1", admin), {1000, 900});
    }
    // Tests call this after init to replace the default detail answer with their own instance.
    void serve(const FakeJson& d) { fake->onJson("GET", "/api/databases/d1", d); }
    FakeJson withBackups(FakeJson i, const FakeJson& backups)
    {
        // Wraps the instance with detail() first, then sets the "backups" array on the result.
        FakeJson d = detail(std::move(i));
        d["backups"] = backups;
        return d;
    }
    BackupPolicyDialog* openPolicy(DatabaseDetailScreen* page)
    {
        // Returns null if the dialog never appears, after the wait below has recorded the failure.
        test::button(page, "Policy")->click();
        BackupPolicyDialog* dialog = nullptr;
        // QTRY_VERIFY returns from its enclosing function on failure, which needs a void function;
        // the lambda provides one so this helper can still return a pointer.
        [&] { QTRY_VERIFY((dialog = page->findChild<BackupPolicyDialog*>()) && dialog->isVisible()); }();
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        // Every test starts with a fresh fake, the default "orders" instance and no credentials,
        // so that no answer set by one test leaks into the next.
        startFake();
        serve(detail(instance("d1", "orders")));
        fake->onJson("GET", "/api/databases/d1/credentials", FakeJson::array());
    }
    void cleanup() { tearDown(); }

    // Up to ten backups are listed; the rest are counted on one line.
    void listLength_data()
    {
        // Count is the number of backups served, rows the number expected on screen, tail the
        // summary line expected below them. For "eleven", 11 − 10 = 1 gives "1 older backups".
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("tail");
        QTest::newRow("none") << 0 << 0 << "No backups yet.";
        QTest::newRow("ten") << 10 << 10 << "";
        QTest::newRow("eleven") << 11 << 10 << "1 older backups — see the deployment's backups screen.";
    }
    void listLength()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, tail);
        FakeJson list = FakeJson::array();
        // Ids come from test::numbered, so each backup in the list has its own id.
        for (int n = 0; n < count; ++n)
            list.push_back(backup(test::numbered("b", n)));
        serve(withBackups(instance("d1", "orders"), list));
        auto* page = open();
        // The detail must have loaded before row counts mean anything, otherwise zero rows would
        // pass for the "none" case too.
        QTRY_VERIFY(page->detail());
        QTRY_COMPARE(backupRows(page).size(), rows);
        QCOMPARE(test::showsText(page, "No backups yet."), count == 0);
        // The third argument makes this a match on part of the text, so it catches the summary
        // line whatever count it carries.
        QCOMPARE(test::showsText(page, "older backups", true), count > 10);
        if (!tail.isEmpty())
            QVERIFY2(test::showsText(page, tail), qPrintable(test::visibleTexts(page).join('|')));
    }

    // What each row says: origin, logical export, consistency, size (a size of 0 included), message, status.
    void rowFacts()
    {
        // A size of 0 must still be printed as "0 B", and the message follows the size in the
        // subtitle.
        FakeJson sized = backup("b2", "failed", false);
        sized["sizeBytes"] = 0;
        sized["message"] = "disk full";
        // The expected subtitle for b3 carries "Logical export · Consistent", which b1 and b4,
        // built with false and no fourth argument, do not.
        FakeJson logical = backup("b3", "running", true, "postgres_custom");
        logical["origin"] = "scheduled";
        // 1536 bytes is 1536 / 1024 = 1.5 KB, so the subtitle shows one decimal place.
        logical["sizeBytes"] = 1536;
        serve(withBackups(instance("d1", "orders"),
            FakeJson::array({backup("b1", "completed", false), sized, logical, backup("b4", "queued", false)})));
        auto* page = open();
        QTRY_COMPARE(backupRows(page).size(), 4);
        QStringList facts;
        QStringList pills;
        for (QWidget* r : backupRows(page)) {
            facts << childText(r, "backupSubtitle");
            // Pill labels are compared in the same top-to-bottom order, so "queued" must read
            // "Pending".
            pills << r->findChild<StatusPill*>()->label();
        }
        QCOMPARE(facts,
            QStringList(
                {"Manual", "Manual · 0 B · disk full", "Scheduled · Logical export · Consistent · 1.5 KB", "Manual"}));
        QCOMPARE(pills, QStringList({"Completed", "Failed", "Running", "Pending"}));
        // Only the running row's tone is checked; Warning is expected for it.
        QCOMPARE(backupRows(page)[2]->findChild<StatusPill*>()->tone(), StatusTone::Warning);
    }

    // The schedule rows: no cron means "Not scheduled" and no next run, even when the answer has one.
    void scheduleRows_data()
    {
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<bool>("nextRun");
        QTest::newRow("none") << ""
                              << "Not scheduled" << false;
        QTest::newRow("preset") << "0 2 * * *"
                                << "Daily at 02:00 UTC" << true;
        QTest::newRow("other") << "15 4 * * 1"
                               << "15 4 * * 1 (UTC)" << true;
    }
    void scheduleRows()
    {
        QFETCH(QString, cron);
        QFETCH(QString, schedule);
        QFETCH(bool, nextRun);
        FakeJson i = instance("d1", "orders");
        // An empty cron leaves the key out of the answer entirely instead of sending an empty
        // string.
        if (!cron.isEmpty())
            i["backupCron"] = cron.toStdString();
        // The next-run time is served in every case, so the "none" row proves the screen hides it
        // when there is no cron.
        i["backupNextRunAt"] = "2025-03-02T02:00:00Z";
        i["backupLastRunAt"] = "2025-03-01T02:00:00Z";
        i["backupConsistent"] = false;
        i["retentionDays"] = 7;
        serve(detail(i));
        auto* page = open();
        QTRY_COMPARE(row(page, "Schedule"), schedule);
        QCOMPARE(!row(page, "Next run").isEmpty(), nextRun);
        // Only the " — " suffix is checked, so the test does not depend on how the time before it
        // is formatted.
        QVERIFY(row(page, "Last scheduled").endsWith(" — "));
        // backupConsistent false is what selects the live-snapshot wording.
        QCOMPARE(row(page, "Mode"), "Live snapshot (no pause)");
        // The expected text comes from describeRetention itself, with 7 days and a second argument
        // of 0, so the test follows that function's wording.
        QCOMPARE(row(page, "Retention"), describeRetention(7, 0));
    }

    // Actions by administrator flag and engine; a non-persistent instance has no card at all.
    void actions_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("admin, postgres") << true << "postgresql" << true;
        QTest::newRow("admin, mysql") << true << "mysql" << true;
        QTest::newRow("user, postgres") << false << "postgresql" << true;
        // Redis is served as not persistent here; that row checks that the whole card is hidden.
        QTest::newRow("not persistent") << true << "redis" << false;
    }
    void actions()
    {
        QFETCH(bool, admin);
        QFETCH(QString, engine);
        QFETCH(bool, persistent);
        FakeJson i = instance("d1", "orders");
        i["engine"] = engine.toStdString();
        i["persistent"] = persistent;
        serve(detail(i));
        auto* page = open(admin);
        QTRY_VERIFY(page->detail());
        // With no card the button checks would be meaningless, so the test stops here for
        // non-persistent instances.
        QCOMPARE(page->backupsCard()->isVisibleTo(page), persistent);
        if (!persistent)
            return;
        // test::button returns null when no button has that text, which is how a missing button is
        // detected.
        QCOMPARE(test::button(page, "Policy") != nullptr, admin);
        QCOMPARE(test::button(page, "Back up now") != nullptr, admin);
        QCOMPARE(
            page->findChild<QToolButton*>("moreBackupOptions")->isVisibleTo(page), admin && engine == "postgresql");
    }

    // "Back up now" sends no body; the snack follows the instance's mode or the consistent choice.
    void backUpNow_data()
    {
        QTest::addColumn<bool>("instanceConsistent");
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        const QString pause = "Backup started — the database pauses briefly for a consistent snapshot.";
        // An empty QByteArray means the request has no body at all; only the menu choice sends
        // {"consistent":true}.
        QTest::newRow("live") << false << false << QByteArray() << "Backup started.";
        QTest::newRow("consistent instance") << true << false << QByteArray() << pause;
        QTest::newRow("consistent choice") << false << true << QByteArray(R"({"consistent":true})") << pause;
    }
    void backUpNow()
    {
        QFETCH(bool, instanceConsistent);
        QFETCH(bool, fromMenu);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        FakeJson i = instance("d1", "orders");
        i["backupConsistent"] = instanceConsistent;
        serve(detail(i));
        // The POST is held until released, so the test can inspect the screen while the backup
        // request is in flight.
        auto gate = fake->defer("POST", "/api/databases/d1/backups");
        auto* page = open();
        QTRY_VERIFY(page->detail());
        if (fromMenu)
            page->findChild<QToolButton*>("moreBackupOptions")->menu()->actions().first()->trigger();
        else
            test::button(page, "Back up now")->click();
        QTRY_VERIFY(gate->pending());
        // Both entry points stay disabled while the request is pending, so a second backup cannot
        // be started.
        QVERIFY(!test::button(page, "Back up now")->isEnabled());
        QVERIFY(!page->findChild<QToolButton*>("moreBackupOptions")->isEnabled());
        const int reads = fake->countOf("GET", "/api/databases/d1");
        gate->release(HttpResponse::json(202, {{"backupId", "b9"}}));
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), snack);
        QCOMPARE(fake->requestsTo("POST", "/api/databases/d1/backups").first().body, body);
        QTRY_VERIFY(test::button(page, "Back up now")->isEnabled());
        QTRY_VERIFY(fake->countOf("GET", "/api/databases/d1") > reads);
    }

    // A second press on "Back up now" as soon as a fast answer has come (a double click) starts no second
    // backup.
    void backUpNowTakesOnePress()
    {
        // The guard restores the application's double-click interval even when a check fails and
        // returns early.
        const auto restore = qScopeGuard(
            [interval = QApplication::doubleClickInterval()] { QApplication::setDoubleClickInterval(interval); });
        // With 5000 ms, the second click below falls inside the double-click window of the first.
        QApplication::setDoubleClickInterval(5000);
        serve(detail(instance("d1", "orders")));
        // This POST is answered at once, so the button is enabled again well inside the
        // double-click window.
        fake->onJson("POST", "/api/databases/d1/backups", {{"backupId", "b9"}}, 202);
        auto* page = open();
        QTRY_VERIFY(page->detail());
        QAbstractButton* now = test::button(page, "Back up now");
        QTest::mouseClick(now, Qt::LeftButton);
        QTRY_COMPARE(fake->countOf("POST", "/api/databases/d1/backups"), 1);
        QTRY_VERIFY(now->isEnabled());
        QTest::mouseClick(now, Qt::LeftButton);
        // settle lets any request from the second click reach the fake before the count is
        // checked.
        QVERIFY(test::settle(client));
        QCOMPARE(fake->countOf("POST", "/api/databases/d1/backups"), 1);
    }

    void backUpNowFails()
    {
        // Every backup start is refused with 409; the error text from the answer is what the snack
        // must show.
        fake->on("POST", "/api/databases/d1/backups", HttpResponse::json(409, {{"error", "A backup is running"}}));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        const int reads = fake->countOf("GET", "/api/databases/d1");
        test::button(page, "Back up now")->click();
        QTRY_VERIFY(SnackBar::current(page));
        QCOMPARE(SnackBar::current(page)->text(), "A backup is running");
        // The "backup" busy key must be cleared after a failure, or the button would stay
        // disabled.
        QTRY_VERIFY(!page->busyKeys().contains("backup"));
        // A failed start must not reload the detail; the count stays at its value from before the
        // click.
        QCOMPARE(fake->countOf("GET", "/api/databases/d1"), reads);
    }

    // A schedule outside the table is a sixth entry while chosen; empty retention saves as 0.
    void policyDialog()
    {
        FakeJson i = instance("d1", "orders");
        i["backupCron"] = "15 4 * * 1";
        i["retentionDays"] = 7;
        i["retentionCount"] = 3;
        serve(detail(i));
        fake->on("PUT", "/api/databases/d1/backup-policy", HttpResponse::json(200, instance("d1", "orders")));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        BackupPolicyDialog* dialog = openPolicy(page);
        // This cron matches none of the five presets, so the box holds a sixth entry that shows
        // it.
        QCOMPARE(comboTexts(dialog->scheduleBox()).size(), 6);
        QCOMPARE(dialog->scheduleBox()->currentText(), "15 4 * * 1 (UTC)");
        QCOMPARE(dialog->daysField()->text(), "7");
        QVERIFY(dialog->consistentBox()->isChecked());
        dialog->scheduleBox()->setCurrentIndex(1);
        // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is
        // emitted here by hand to run the dialog's choice handling.
        emit dialog->scheduleBox()->activated(1);
        // Once a preset is chosen, the sixth entry for the custom cron is gone.
        QCOMPARE(comboTexts(dialog->scheduleBox()),
            QStringList(
                {"No scheduled backups", "Hourly", "Every 6 hours", "Daily at 02:00 UTC", "Weekly, Sunday 02:00 UTC"}));
        QCOMPARE(dialog->scheduleBox()->currentText(), "Hourly");
        // An empty days field must be saved as retentionDays 0, while the untouched count keeps
        // its value of 3.
        dialog->daysField()->edit()->clear();
        dialog->consistentBox()->setChecked(false);
        const int reads = fake->countOf("GET", "/api/databases/d1");
        dialog->saveButton()->click();
        QTRY_COMPARE(fake->countOf("PUT", "/api/databases/d1/backup-policy"), 1);
        QCOMPARE(fake->requestsTo("PUT", "/api/databases/d1/backup-policy").first().json(),
            FakeJson({{"cron", "0 * * * *"}, {"consistent", false}, {"retentionDays", 0}, {"retentionCount", 3}}));
        // A successful save closes the dialog and reloads the detail.
        QTRY_VERIFY(!page->findChild<BackupPolicyDialog*>());
        QTRY_VERIFY(fake->countOf("GET", "/api/databases/d1") > reads);
    }

    // A retention that is no whole number is refused, not sent as "no limit"; a failed save stays open.
    void policyRefusals()
    {
        // Every policy save is refused with 400, so the second save below fails on the server.
        fake->on("PUT", "/api/databases/d1/backup-policy", HttpResponse::json(400, {{"error", "bad schedule"}}));
        auto* page = open();
        QTRY_VERIFY(page->detail());
        BackupPolicyDialog* dialog = openPolicy(page);
        // Twenty digits do not fit a whole-number retention, so the dialog must reject the value
        // itself and send nothing.
        dialog->countField()->edit()->setText("99999999999999999999");
        dialog->saveButton()->click();
        // Said at the field, which takes the focus.
        QCOMPARE(dialog->countField()->error(), std::optional<QString>("Enter whole numbers for retention."));
        QCOMPARE(dialog->focusWidget(), dialog->countField()->edit());
        QCOMPARE(fake->countOf("PUT", "/api/databases/d1/backup-policy"), 0);
        dialog->countField()->edit()->setText("4");
        dialog->saveButton()->click();
        // The server's error appears inside the dialog; the dialog stays open with the save button
        // enabled again and the entered value kept.
        QTRY_COMPARE(dialog->errorText(), "bad schedule");
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->countField()->text(), "4");
        const int reads = fake->countOf("GET", "/api/databases/d1");
        // Cancel closes the dialog without another PUT and without reloading the detail.
        test::button(dialog, "Cancel")->click();
        QTRY_VERIFY(!page->findChild<BackupPolicyDialog*>());
        QCOMPARE(fake->countOf("PUT", "/api/databases/d1/backup-policy"), 1);
        QCOMPARE(fake->countOf("GET", "/api/databases/d1"), reads);
    }
};

} // namespace tst_database_backups

VORNICK_TEST_MAIN(tst_database_backups, TestDatabaseBackups)
#include "tst_database_backups.moc"
