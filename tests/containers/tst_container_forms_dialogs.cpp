/*
 * Drives the clone, rename, resource-limit and restart-policy dialogs against a scripted control
 * plane. Each case checks what a dialog opens with, what it sends and what its result task yields.
 * A case opens a dialog over a fresh owner widget and finds it with shown<>. It then types into
 * the dialog's fields, clicks its buttons and finally awaits the task that the show function
 * returned, so that task has to be kept until the dialog closes. The fake records every request,
 * so request counts and last bodies show whether a submission went out and what it carried.
 */
#include "api/api_client.h"
#include "api/containers_api.h"
#include "fake_control_plane.h"
#include "features/containers/clone_rename_dialogs.h"
#include "features/containers/resource_limits_dialog.h"
#include "features/containers/restart_policy_dialog.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/selectable_text.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tst_container_forms_dialogs {

namespace {

// Request bodies and expected objects both go through the same dump. A literal compared with its
// result must match that text exactly, member order included.
QString js(const FakeJson& json)
{
    return QString::fromStdString(json.dump());
}

using test::shown;

// The dialogs' field labels, which test::field matches to find each field. Any change to a label's
// text in a dialog breaks every lookup that uses it here.
const QString cpuLabel = "CPU limit, in cores (blank = unlimited)";
const QString memoryLabel = "Memory limit, in MB (blank = unlimited)";
const QString reservationLabel = "Memory reservation, in MB (blank = none)";
const QString pidsLabel = "Process limit (blank = unlimited)";
const QString retryLabel = "Max retry count (0 = unlimited)";

} // namespace

// Each case gets its own fake and a shown 900x700 owner, so dialogs open as the owner's children
// and shown<> finds them under it.
class TestContainerFormsDialogs : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<QWidget> owner;

    // Awaits one more call through the same client before request counts are read. A request that
    // a click would have started then has had time to reach the fake, so a count of zero means
    // nothing was sent, not "not yet".
    void roundTrip() { test::await(client->aiConfigured()); }

private slots:
    // A fresh fake per case keeps handlers and request counts from leaking into the next case.
    void init()
    {
        startFake();
        owner = std::make_unique<QWidget>();
        owner->resize(900, 700);
        owner->show();
    }
    // Resetting the owner first deletes any dialog still parented to it, before tearDown stops the
    // fake the dialog's client talks to.
    void cleanup()
    {
        owner.reset();
        tearDown();
    }

    // The opening text is the current name with "-clone" appended, also for an empty name, which
    // opens as just "-clone".
    void cloneOpensWithCopyNameAndSendsTrimmed_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("opening");
        QTest::newRow("named") << "web"
                               << "web-clone";
        QTest::newRow("no name") << ""
                                 << "-clone";
    }
    // A whitespace-only name is refused before any request and shows no dialog error. A padded
    // name is sent trimmed, and the reply's containerId becomes the task's value.
    void cloneOpensWithCopyNameAndSendsTrimmed()
    {
        QFETCH(QString, current);
        QFETCH(QString, opening);
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/clone", {{"success", true}, {"containerId", "c9"}});
        auto result = showCloneContainerDialog(owner.get(), client, "c1", current, "s1");
        auto* dialog = shown<ContainerNameDialog>(owner.get());
        QVERIFY(test::showsText(dialog, "Clone container"));
        QCOMPARE(dialog->nameField()->text(), opening);
        QCOMPARE(dialog->nameField()->label(), QString("New container name"));
        dialog->nameField()->edit()->setText("   ");
        test::button(dialog, "Clone")->click();
        roundTrip();
        // Nothing reached the fake even after the extra round trip, so the blank name was stopped
        // in the dialog.
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/clone"), 0);
        QCOMPARE(test::dialogError(dialog), QString());

        dialog->nameField()->edit()->setText("  web-2 ");
        test::button(dialog, "Clone")->click();
        // The task ends only once the clone succeeds, with the id from the scripted reply.
        QCOMPARE(test::await(std::move(result)), std::optional<QString>("c9"));
        // Both path placeholders are filled from the show call: the container id from its third
        // argument and the server id from its last.
        QCOMPARE(fake->lastTo("POST", "/api/servers/{sid}/containers/{cid}/clone").path(),
            QByteArray("/api/servers/s1/containers/c1/clone"));
        QCOMPARE(
            js(fake->lastTo("POST", "/api/servers/{sid}/containers/{cid}/clone").json()), js({{"newName", "web-2"}}));
    }

    // A success:false reply with an error shows that error as it stands, even under 409. Without
    // an error it shows a fixed message per dialog. A body with no success member at 500 becomes
    // an ApiException, whose text follows "Failed to rename container: ".
    void nameDialogResults_data()
    {
        QTest::addColumn<bool>("clone");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("clone refused with a reason")
            << true << 409 << QByteArray(R"({"success":false,"error":"name taken"})") << "name taken";
        QTest::newRow("clone refused without one")
            << true << 200 << QByteArray(R"({"success":false})") << "Failed to clone container";
        QTest::newRow("rename refused without one")
            << false << 400 << QByteArray(R"({"success":false})") << "Failed to rename container";
        QTest::newRow("rename failed") << false << 500 << QByteArray(R"({"error":"agent gone"})")
                                       << "Failed to rename container: ApiException(500): agent gone";
    }
    // Whatever the failure, the dialog stays open with the typed name and an enabled submit
    // button. Cancel then yields no id for clone and false for rename.
    void nameDialogResults()
    {
        QFETCH(bool, clone);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // One answer serves both routes, so only the clone flag decides which dialog is exercised.
        const HttpResponse answer = HttpResponse::text(status, body, "application/json");
        fake->on("POST", "/api/servers/{sid}/containers/{cid}/clone", answer);
        fake->on("POST", "/api/servers/{sid}/containers/{cid}/rename", answer);
        // The two show functions return different task types, so each gets its own optional and
        // only one is filled.
        std::optional<QCoro::Task<std::optional<QString>>> cloned;
        std::optional<QCoro::Task<std::optional<bool>>> renamed;
        if (clone)
            cloned.emplace(showCloneContainerDialog(owner.get(), client, "c1", "web", "s1"));
        else
            renamed.emplace(showRenameContainerDialog(owner.get(), client, "c1", "web", "s1"));
        auto* dialog = shown<ContainerNameDialog>(owner.get());
        dialog->nameField()->edit()->setText("api");
        auto* submit = test::button(dialog, clone ? "Clone" : "Rename");
        submit->click();
        // QTRY because the reply is handled asynchronously after the click.
        QTRY_COMPARE(test::dialogError(dialog), error);
        QTRY_VERIFY(submit->isEnabled());
        QCOMPARE(dialog->nameField()->text(), QString("api"));
        test::button(dialog, "Cancel")->click();
        if (clone)
            QCOMPARE(test::await(std::move(*cloned)), std::nullopt);
        else
            QCOMPARE(test::await(std::move(*renamed)), std::optional<bool>(false));
    }

    void renameResultsAndEnterWhileBusy()
    {
        // The rename reply is held, so the dialog can be observed while its request is in flight.
        auto held = fake->defer("POST", "/api/servers/{sid}/containers/{cid}/rename");
        auto result = showRenameContainerDialog(owner.get(), client, "c1", "web", "s1");
        auto* dialog = shown<ContainerNameDialog>(owner.get());
        QCOMPARE(dialog->nameField()->text(), QString("web"));
        QCOMPARE(dialog->nameField()->label(), QString("New name"));
        // An unchanged name is sent too; Enter again while it runs sends nothing more.
        QTest::keyClick(dialog->nameField()->edit(), Qt::Key_Return);
        // Waits until the first Enter has reached the fake before pressing Enter again.
        QTRY_VERIFY(held->pending());
        QTest::keyClick(dialog->nameField()->edit(), Qt::Key_Return);
        roundTrip();
        // Exactly one request arrived, although Enter was pressed twice.
        QCOMPARE(held->count(), 1);
        // While the request runs, Cancel is disabled.
        QVERIFY(!test::button(dialog, "Cancel")->isEnabled());
        held->release(HttpResponse::json(200, {{"success", true}}));
        // Releasing the held reply with success ends the task with true.
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        QCOMPARE(js(fake->requestsTo("POST", "/api/servers/{sid}/containers/{cid}/rename").last().json()),
            js({{"newName", "web"}}));

        // Dismissed: no value; a clone answer without an id: no value either.
        auto dismissed = showRenameContainerDialog(owner.get(), client, "c1", "web", "s1");
        shown<ContainerNameDialog>(owner.get())->reject();
        // Rejecting the rename dialog yields nullopt, unlike Cancel after a failure, which yields
        // false.
        QCOMPARE(test::await(std::move(dismissed)), std::nullopt);
        fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/clone", {{"success", true}});
        auto cloned = showCloneContainerDialog(owner.get(), client, "c1", "web", "s1");
        test::button(shown<ContainerNameDialog>(owner.get()), "Clone")->click();
        QCOMPARE(test::await(std::move(cloned)), std::nullopt);
        // The clone request did go out once. The empty result comes from the missing containerId
        // in the reply, not from a refused submission.
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/containers/{cid}/clone"), 1);
    }

    // The arguments run memory, reservation, nanoCpus, pids. 536870912 bytes opens as 512 MB
    // (536870912 / 1048576), 250000000 nanoCpus as 0.25 cores, and the zero reservation and pids
    // as blank. A cleared memory field is sent as 0, and "2" cores becomes 2000000000 nanoCpus.
    // All four members are sent.
    void limitsOpenAndSendAllFour()
    {
        fake->onJson("PATCH", "/api/servers/{sid}/containers/{cid}/resources", {{"success", true}});
        auto result = showResourceLimitsDialog(owner.get(), client, "c1", 536870912, 0, 250000000, 0, "s1");
        auto* dialog = shown<ResourceLimitsDialog>(owner.get());
        QCOMPARE(test::field(dialog, memoryLabel)->text(), QString("512"));
        QCOMPARE(test::field(dialog, cpuLabel)->text(), QString("0.25"));
        QCOMPARE(test::field(dialog, reservationLabel)->text(), QString());
        QCOMPARE(test::field(dialog, pidsLabel)->text(), QString());
        test::field(dialog, memoryLabel)->edit()->clear();
        test::field(dialog, cpuLabel)->edit()->setText("2");
        test::button(dialog, "Save")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        QCOMPARE(fake->last().path(), QByteArray("/api/servers/s1/containers/c1/resources"));
        QCOMPARE(js(fake->last().json()),
            js({{"nanoCpus", 2000000000}, {"memoryLimitBytes", 0}, {"memoryReservationBytes", 0}, {"pidsLimit", 0}}));
    }

    // Limits that their texts round are sent back exactly while nobody touches them.
    void untouchedLimitsAreSentUnchanged()
    {
        fake->onJson("PATCH", "/api/servers/{sid}/containers/{cid}/resources", {{"success", true}});
        // The texts round what they show: 1000 nanoCpus opens as "0.00" cores, 1000000 bytes as
        // "0" MB (0.95 MB) and 1500000 bytes as "1" MB (1.43 MB).
        auto result = showResourceLimitsDialog(owner.get(), client, "c1", 1000000, 1500000, 1000, 7, "s1");
        auto* dialog = shown<ResourceLimitsDialog>(owner.get());
        QCOMPARE(test::field(dialog, cpuLabel)->text(), QString("0.00"));
        QCOMPARE(test::field(dialog, memoryLabel)->text(), QString("0"));
        QCOMPARE(test::field(dialog, reservationLabel)->text(), QString("1"));
        // Only the edited field is read back from its text: "3" MB goes out as 3 * 1048576 =
        // 3145728 bytes. The untouched fields keep their exact opening values, 1000, 1000000 and
        // 7.
        test::field(dialog, reservationLabel)->edit()->setText("3");
        test::button(dialog, "Save")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        QCOMPARE(js(fake->last().json()),
            js({{"nanoCpus", 1000}, {"memoryLimitBytes", 1000000}, {"memoryReservationBytes", 3145728},
                {"pidsLimit", 7}}));
    }

    // Memory and process fields take whole numbers only, so "1.5" and even "10.0" are refused. The
    // CPU field takes a decimal but not letters, and refuses 99999999999 as too large.
    void unreadableLimitsAreRefused_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("fraction of a MB") << memoryLabel << "1.5"
                                          << "Enter a whole number";
        QTest::newRow("letters for CPU") << cpuLabel << "abc"
                                         << "Enter a number of cores, e.g. 1.5";
        QTest::newRow("CPU too large") << cpuLabel << "99999999999"
                                       << "Too large";
        QTest::newRow("processes with a fraction") << pidsLabel << "10.0"
                                                   << "Enter a whole number";
    }
    // A refused value marks its own field, sends no PATCH and leaves the dialog open. Cancel then
    // yields false.
    void unreadableLimitsAreRefused()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, message);
        auto result = showResourceLimitsDialog(owner.get(), client, "c1", 536870912, 0, 0, 0, "s1");
        auto* dialog = shown<ResourceLimitsDialog>(owner.get());
        test::field(dialog, label)->edit()->setText(text);
        test::button(dialog, "Save")->click();
        // The error is there right after the click, with no reply to wait for, so the check runs
        // before any request.
        QCOMPARE(test::field(dialog, label)->error(), std::optional<QString>(message));
        roundTrip();
        QCOMPARE(fake->countOf("PATCH", "/api/servers/{sid}/containers/{cid}/resources"), 0);
        QVERIFY(dialog->isVisible());
        test::button(dialog, "Cancel")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(false));
    }

    // The same three outcomes as the name dialogs: the server's own error, a fixed message for a
    // bare success:false, and the ApiException text for a body without success.
    void limitFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused with a reason")
            << 400 << QByteArray(R"({"success":false,"error":"the memory limit must be at least 6 MiB"})")
            << "the memory limit must be at least 6 MiB";
        QTest::newRow("refused without one") << 200 << QByteArray(R"({"success":false})") << "Failed to update limits";
        QTest::newRow("failed") << 503 << QByteArray(R"({"error":"agent offline"})")
                                << "Failed to update limits: ApiException(503): agent offline";
    }
    // After a failed save the typed "4" stays in its field. Rejecting the dialog then yields
    // nullopt.
    void limitFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        fake->on("PATCH", "/api/servers/{sid}/containers/{cid}/resources",
            HttpResponse::text(status, body, "application/json"));
        auto result = showResourceLimitsDialog(owner.get(), client, "c1", 0, 0, 0, 0, "s1");
        auto* dialog = shown<ResourceLimitsDialog>(owner.get());
        // "4" is a valid whole number of MB, so the save passes the field checks and reaches the
        // fake.
        test::field(dialog, memoryLabel)->edit()->setText("4");
        test::button(dialog, "Save")->click();
        QTRY_COMPARE(test::dialogError(dialog), error);
        QCOMPARE(test::field(dialog, memoryLabel)->text(), QString("4"));
        dialog->reject();
        QCOMPARE(test::await(std::move(result)), std::nullopt);
    }

    // choose is the combo index to pick, or -1 to keep the opening one. The rows' bodies show that
    // index 1 sends on-failure and index 2 sends always. retryText is typed before the switch for
    // index 2 and after it for index 1.
    void restartPolicySends_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<qint64>("openingRetries");
        QTest::addColumn<int>("choose"); // -1: keep
        QTest::addColumn<QString>("retryText");
        QTest::addColumn<QString>("body");
        // An unrecognised opening policy shows as "No" and is sent as "no" with a count of 0.
        QTest::newRow("unknown policy opens as No") << "weird" << qint64(0) << -1 << ""
                                                    << R"({"restartPolicyName":"no","restartPolicyMaxRetryCount":0})";
        // A count typed while on-failure showed is dropped once always is chosen, so 0 is sent
        // instead of 5.
        QTest::newRow("always with a hidden 5 sends 0")
            << "on-failure" << qint64(0) << 2 << "5"
            << R"({"restartPolicyName":"always","restartPolicyMaxRetryCount":0})";
        QTest::newRow("on-failure blank sends 0")
            << "no" << qint64(0) << 1 << ""
            << R"({"restartPolicyName":"on-failure","restartPolicyMaxRetryCount":0})";
        QTest::newRow("on-failure keeps its count")
            << "on-failure" << qint64(4) << -1 << "4"
            << R"({"restartPolicyName":"on-failure","restartPolicyMaxRetryCount":4})";
    }
    // The fake answers success, so each row's task ends with true, and the row's body must match
    // the sent JSON exactly.
    void restartPolicySends()
    {
        QFETCH(QString, opening);
        QFETCH(qint64, openingRetries);
        QFETCH(int, choose);
        QFETCH(QString, retryText);
        QFETCH(QString, body);
        fake->onJson("PATCH", "/api/servers/{sid}/containers/{cid}/restart-policy", {{"success", true}});
        auto result = showRestartPolicyDialog(owner.get(), client, "c1", openingRetries, opening, "s1");
        auto* dialog = shown<RestartPolicyDialog>(owner.get());
        // The selector is found by its object name, so renaming that object breaks this lookup.
        auto* selector = dialog->findChild<QComboBox*>("restartPolicy");
        // Four policies are offered whatever the opening value, an unknown one included.
        QCOMPARE(selector->count(), 4);
        if (opening == "weird")
            QCOMPARE(selector->currentText(), QString("No"));
        if (choose == 2) {
            // The count is typed while "on-failure" shows it, then hidden by "always".
            test::field(dialog, retryLabel)->edit()->setText(retryText);
        }
        if (choose >= 0) {
            selector->setCurrentIndex(choose);
            // setCurrentIndex does not emit activated, so the user's choice is completed by
            // emitting it here, and the dialog updates on that signal.
            emit selector->activated(choose);
        }
        // The retry field is visible to the dialog only while on-failure is the current policy.
        QCOMPARE(test::field(dialog, retryLabel)->isVisibleTo(dialog), dialog->policy() == "on-failure");
        // For on-failure the count is typed after the switch, while the field is shown.
        if (choose == 1)
            test::field(dialog, retryLabel)->edit()->setText(retryText);
        test::button(dialog, "Save")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(true));
        QCOMPARE(js(fake->last().json()), body);
        QCOMPARE(fake->last().path(), QByteArray("/api/servers/s1/containers/c1/restart-policy"));
    }

    // The whole-number check on the retry count runs before any request. Once "3" passes, a
    // success:false reply under 400 with no error text shows the fixed message, and Cancel yields
    // false.
    void restartPolicyRefusals()
    {
        fake->onJson("PATCH", "/api/servers/{sid}/containers/{cid}/restart-policy", {{"success", false}}, 400);
        auto result = showRestartPolicyDialog(owner.get(), client, "c1", 0, "on-failure", "s1");
        auto* dialog = shown<RestartPolicyDialog>(owner.get());
        test::field(dialog, retryLabel)->edit()->setText("3.5");
        test::button(dialog, "Save")->click();
        QCOMPARE(test::field(dialog, retryLabel)->error(), std::optional<QString>("Enter a whole number"));
        // After the extra round trip the PATCH count is still zero, so "3.5" was refused locally.
        roundTrip();
        QCOMPARE(fake->countOf("PATCH", "/api/servers/{sid}/containers/{cid}/restart-policy"), 0);
        test::field(dialog, retryLabel)->edit()->setText("3");
        test::button(dialog, "Save")->click();
        QTRY_COMPARE(test::dialogError(dialog), QString("Failed to update restart policy"));
        test::button(dialog, "Cancel")->click();
        QCOMPARE(test::await(std::move(result)), std::optional<bool>(false));
    }
};

} // namespace tst_container_forms_dialogs

VORNICK_TEST_MAIN(tst_container_forms_dialogs, TestContainerFormsDialogs)
#include "tst_container_forms_dialogs.moc"
