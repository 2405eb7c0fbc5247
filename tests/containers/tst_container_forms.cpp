/*
 * Drives the container configuration form and the create and recreate sheets against a fake
 * control plane. It checks the JSON body built from the fields, the refusal of unreadable numbers
 * and ports, and the host-port conflict check that runs when a port field loses focus. It also
 * checks how sheet results and failures come back to the caller. FormFixture owns a shown form and
 * records each config passed to its onSubmit, so submitOnce can tell a refused click from an
 * accepted one. Fields are found by label through the test helpers, and row fields by placeholder
 * through rowEdits.
 */
#include "api/api_client.h"
#include "api/containers_api.h"
#include "fake_control_plane.h"
#include "features/containers/container_config_form.h"
#include "features/containers/create_container_sheet.h"
#include "screen_test.h"
#include "test_support.h"
#include "widgets/field_checks.h"
#include "widgets/selectable_text.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace tst_container_forms {

namespace {

// Both the form's output and the expected value pass through the same dump, so tests compare
// bodies as text produced the same way.
QString js(const FakeJson& json)
{
    return QString::fromStdString(json.dump());
}

// The row fields with this placeholder, in the order of their rows.
QList<QLineEdit*> rowEdits(QWidget* root, const QString& placeholder)
{
    // Skips edits whose parent widget is hidden, so rows the form has hidden do not count; callers
    // index the result by row position, in the order findChildren gives.
    QList<QLineEdit*> out;
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (e->placeholderText() == placeholder && !e->parentWidget()->isHidden())
            out << e;
    return out;
}

void setText(QWidget* root, const QString& label, const QString& text)
{
    // test::field looks the field up by its label; on a missing label QVERIFY2 records a failure
    // named by that label and returns from this helper before any edit.
    TextField* f = test::field(root, label);
    QVERIFY2(f, qPrintable(label));
    f->edit()->setText(text);
}

void leave(QLineEdit* edit)
{
    // The event goes straight to the edit without moving the real focus; the port rows start their
    // host-port check on it, which the tests below rely on.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

FakeJson serverJson(const char* id, const char* name, const char* status = "online")
{
    // Only id, name and status vary; status defaults to online so callers pass it just for an
    // offline server.
    return {{"id", id}, {"name", name}, {"hostname", ""}, {"os", "linux"}, {"arch", "amd64"}, {"agentVersion", "1.0"},
        {"status", status}, {"lastHeartbeatAt", nullptr}, {"lastResources", nullptr},
        {"createdAt", "2024-01-01T00:00:00Z"}};
}

using test::shown;

// A form whose submissions are kept.
struct FormFixture {
    // Owned by the fixture, so the form lives exactly as long as the fixture that its onSubmit
    // callback captures through this.
    std::unique_ptr<ContainerConfigForm> form;
    // Every config the form hands to onSubmit, in submission order; a refused click adds nothing.
    QList<ContainerConfig> submitted;

    FormFixture(ApiClient* client, std::optional<ContainerConfig> initial = {}, std::optional<QString> serverId = {},
        std::optional<QString> currentContainerId = {})
    {
        // The submit label is fixed, so every fixture test presses a button named Create. serverId
        // turns on the host-port check, and currentContainerId marks the container whose own ports
        // are no conflict, as hostPortCheck shows.
        form = std::make_unique<ContainerConfigForm>(client,
            ContainerConfigForm::Options{.title = "Create container",
                .submitLabel = "Create",
                .initial = std::move(initial),
                .serverId = std::move(serverId),
                .currentContainerId = std::move(currentContainerId)});
        form->onSubmit = [this](const ContainerConfig& c) { submitted << c; };
        // Shown at a fixed size so visibility checks, such as on the retry count field, are made
        // on laid-out widgets.
        form->resize(800, 900);
        form->show();
    }
    QString submitOnce()
    {
        // Counting before the click is how a refusal is told apart: only an accepted submit grows
        // the list.
        const qsizetype before = submitted.size();
        test::button(form.get(), "Create")->click();
        // Empty string when nothing was submitted, otherwise the last config's toJson as text.
        return submitted.size() == before ? QString() : js(submitted.last().toJson());
    }
};

} // namespace

class TestContainerForms : public test::ScreenTest {
    Q_OBJECT

private slots:
    // startFake runs before each test and tearDown after it, so each test registers its own
    // handlers on a fake started for it.
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    // An empty form is refused with Required on Image and Container name. The later body shows the
    // rules: image and name are trimmed, the command is split on runs of spaces, env keys are
    // trimmed but values kept whole, and rows lacking a key, a container port or a volume target
    // are dropped. 1.5 cores become 1.5 × 10^9 = 1500000000 nanoCpus, and 512 MB become 512 ×
    // 1048576 = 536870912 bytes.
    void formBuildsTheRequestBody()
    {
        FormFixture f(client);
        QWidget* form = f.form.get();
        QCOMPARE(f.submitOnce(), QString());
        QCOMPARE(test::field(form, "Image")->error(), std::optional<QString>("Required"));
        QCOMPARE(test::field(form, "Container name")->error(), std::optional<QString>("Required"));

        setText(form, "Image", "  nginx:1.25 ");
        setText(form, "Container name", " web ");
        setText(form, "Command (optional)", "   python    app.py  ");
        // The key is trimmed to API_KEY but the value keeps its spaces, giving API_KEY= spaced
        // value in the env list.
        f.form->addEnvRow(" API_KEY ", " spaced value ");
        // A key of spaces only makes the whole row drop out of env.
        f.form->addEnvRow("  ", "dropped: no key");
        f.form->addPortRow({80, 8080, "tcp"});
        f.form->addPortRow({});
        rowEdits(form, "Host port (optional)").last()->setText("9000"); // no container port: dropped
        // Host port 0 is sent as no hostPort key at all, while the row itself is kept with its udp
        // protocol.
        f.form->addPortRow({53, 0, "udp"});
        // The true flag comes out as readOnly; the next row's blank target makes that row drop
        // out.
        f.form->addVolumeRow({"data", "/var/data", true});
        f.form->addVolumeRow({"logs", " ", false});
        auto* policy = form->findChild<QComboBox*>("restartPolicy");
        // setCurrentIndex does not emit activated, which Qt emits only for user choices, so the
        // test emits it itself to run the form's reaction to a picked policy.
        policy->setCurrentIndex(1);
        emit policy->activated(1);
        // The count is typed while index 1 shows the field; switching to index 2 hides it again,
        // and it is then left out of the body.
        setText(form, "Max retry count (0 = unlimited)", "3");
        policy->setCurrentIndex(2); // "always": the hidden count is not sent
        emit policy->activated(2);
        QVERIFY(!test::field(form, "Max retry count (0 = unlimited)")->isVisibleTo(form));
        setText(form, "CPU limit, in cores (blank = unlimited)", "1.5");
        setText(form, "Memory limit, in MB (blank = unlimited)", "512");
        // Spaces around the number are accepted, so the body carries pidsLimit 100.
        setText(form, "Process limit (blank = unlimited)", " 100 ");

        QCOMPARE(f.submitOnce(),
            js({{"image", "nginx:1.25"}, {"name", "web"}, {"command", {"python", "app.py"}},
                {"env", {"API_KEY= spaced value "}},
                {"ports",
                    {{{"containerPort", 80}, {"hostPort", 8080}, {"protocol", "tcp"}},
                        {{"containerPort", 53}, {"protocol", "udp"}}}},
                {"volumes", {{{"volumeName", "data"}, {"target", "/var/data"}, {"readOnly", true}}}},
                {"restartPolicyName", "always"}, {"nanoCpus", 1500000000}, {"memoryLimitBytes", 536870912},
                {"pidsLimit", 100}}));

        // Blank optional fields send nothing.
        setText(form, "Command (optional)", "   ");
        QVERIFY(!f.submitOnce().contains("\"command\""));
    }

    // Opening values that do not survive the trip through text are still sent back as given,
    // because only an edited field is converted from its text. For example, 1000 nanoCpus show as
    // 0.00 cores and 1000000 bytes show as 0 MB. URL=a=b splits at its first = into key URL and
    // value a=b, and FLAG, with no =, comes back as FLAG=.
    void openingValuesAreSentBackUnchanged()
    {
        ContainerConfig initial;
        initial.image = "redis:7";
        initial.name = "cache";
        initial.command = {"redis-server", "--appendonly", "yes"};
        initial.env = {"URL=a=b", "FLAG"};
        // Host port 0 shows as a blank field and the empty protocol as tcp, which is also what the
        // body then carries.
        initial.ports = {{6379, 0, ""}};
        initial.restartPolicyName = "on-failure";
        initial.restartPolicyMaxRetryCount = 3;
        initial.nanoCpus = 1000;
        initial.memoryLimitBytes = 1000000;
        // 256 × 1048576 = 268435456 bytes, a whole number of MB, so the field reads 256.
        initial.memoryReservationBytes = 256 * 1048576LL;
        initial.pidsLimit = 64;
        FormFixture f(client, initial);
        QWidget* form = f.form.get();
        QCOMPARE(test::field(form, "Command (optional)")->text(), QString("redis-server --appendonly yes"));
        QCOMPARE(rowEdits(form, "KEY")[0]->text(), QString("URL"));
        QCOMPARE(rowEdits(form, "value")[0]->text(), QString("a=b"));
        QCOMPARE(rowEdits(form, "KEY")[1]->text(), QString("FLAG"));
        QCOMPARE(rowEdits(form, "value")[1]->text(), QString());
        QCOMPARE(rowEdits(form, "Host port (optional)")[0]->text(), QString());
        QCOMPARE(f.form->portRows()[0]->protocol(), QString("tcp"));
        QCOMPARE(test::field(form, "CPU limit, in cores (blank = unlimited)")->text(), QString("0.00"));
        QCOMPARE(test::field(form, "Memory limit, in MB (blank = unlimited)")->text(), QString("0"));
        QCOMPARE(test::field(form, "Memory reservation, in MB (blank = none)")->text(), QString("256"));
        QCOMPARE(test::field(form, "Max retry count (0 = unlimited)")->text(), QString("3"));

        QCOMPARE(f.submitOnce(),
            js({{"image", "redis:7"}, {"name", "cache"}, {"command", {"redis-server", "--appendonly", "yes"}},
                {"env", {"URL=a=b", "FLAG="}}, {"ports", {{{"containerPort", 6379}, {"protocol", "tcp"}}}},
                {"restartPolicyName", "on-failure"}, {"restartPolicyMaxRetryCount", 3}, {"nanoCpus", 1000},
                {"memoryLimitBytes", 1000000}, {"memoryReservationBytes", 268435456}, {"pidsLimit", 64}}));

        // An edited field is converted from its text.
        setText(form, "Memory limit, in MB (blank = unlimited)", "2");
        // 0.25 × 10^9 gives nanoCpus 250000000, and 2 × 1048576 gives memoryLimitBytes 2097152.
        setText(form, "CPU limit, in cores (blank = unlimited)", "0.25");
        const QString edited = f.submitOnce();
        QVERIFY2(edited.contains("\"nanoCpus\":250000000") && edited.contains("\"memoryLimitBytes\":2097152"),
            qPrintable(edited));
    }

    void unreadableNumbersAreRefused_data()
    {
        // Each row names a field by its label, an unreadable text for it and the message the field
        // must show.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString cpu = "CPU limit, in cores (blank = unlimited)";
        const QString memory = "Memory limit, in MB (blank = unlimited)";
        QTest::newRow("letters for CPU") << cpu << "abc"
                                         << "Enter a number of cores, e.g. 1.5";
        // 1e10 is read as a number, so exponent form is taken for CPU and refused only for its
        // size; the process limit row below refuses the same form as not a whole number.
        QTest::newRow("CPU too large") << cpu << "1e10"
                                       << "Too large";
        QTest::newRow("fraction of a MB") << memory << "1.5"
                                          << "Enter a whole number";
        // Sixteen nines of MB are refused as too large rather than as unreadable.
        QTest::newRow("MB too large") << memory << "9999999999999999"
                                      << "Too large";
        QTest::newRow("reservation with a unit") << "Memory reservation, in MB (blank = none)"
                                                 << "12MB"
                                                 << "Enter a whole number";
        QTest::newRow("process limit in exponent form") << "Process limit (blank = unlimited)"
                                                        << "1e3"
                                                        << "Enter a whole number";
        QTest::newRow("max retries") << "Max retry count (0 = unlimited)"
                                     << "three"
                                     << "Enter a whole number";
    }
    void unreadableNumbersAreRefused()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ContainerConfig initial;
        initial.image = "nginx";
        initial.name = "web";
        // on-failure is the policy under which the form takes a retry count, so the max-retry row
        // is edited like the others.
        initial.restartPolicyName = "on-failure";
        FormFixture f(client, initial);
        setText(f.form.get(), label, text);
        // The refusal adds no submission and puts the message under the field itself.
        QCOMPARE(f.submitOnce(), QString());
        QCOMPARE(test::field(f.form.get(), label)->error(), std::optional<QString>(message));
        // Fixed, it goes through and the message goes.
        setText(f.form.get(), label, "2");
        QVERIFY(!f.submitOnce().isEmpty());
        QCOMPARE(test::field(f.form.get(), label)->error(), std::nullopt);
    }

    // Port errors are held by the row as a whole rather than by one field, with the field named in
    // the message; a host port with a fraction is refused the same way.
    void unreadablePortsAreRefused()
    {
        ContainerConfig initial;
        initial.image = "nginx";
        initial.name = "web";
        FormFixture f(client, initial);
        // An empty row added after an opening config with no ports, so it is the only row and
        // index 0 in every list.
        f.form->addPortRow({});
        rowEdits(f.form.get(), "Container port")[0]->setText("eighty");
        QCOMPARE(f.submitOnce(), QString());
        QCOMPARE(
            f.form->portRows()[0]->error(), std::optional<QString>("Container port: enter a port from 1 to 65535"));
        rowEdits(f.form.get(), "Container port")[0]->setText("80");
        rowEdits(f.form.get(), "Host port (optional)")[0]->setText("80.5");
        QCOMPARE(f.submitOnce(), QString());
        QVERIFY(f.form->portRows()[0]->error());
    }

    void hostPortCheck()
    {
        // Answers by host port: 8080 conflicts with another container, 9090 with the form's own
        // container me, 5000 fails with status 500, and any other port is free. Warnings come only
        // from a conflict with a different container. They stay through a failed check, travel
        // with their row when an earlier row is removed, and do not block a submit.
        fake->on("GET", "/api/servers/{id}/ports/check", [](const HttpRequest& r, const auto&) {
            const QString port = r.queryValue("hostPort");
            if (port == "8080")
                return HttpResponse::json(200, {{"conflict", true}, {"containerId", "other"}});
            if (port == "9090")
                return HttpResponse::json(200, {{"conflict", true}, {"containerId", "me"}});
            if (port == "5000")
                return HttpResponse::text(500, "agent offline");
            return HttpResponse::json(200, {{"conflict", false}});
        });
        ContainerConfig initial;
        initial.image = "nginx";
        initial.name = "web";
        initial.ports = {{80, 0, "tcp"}, {81, 0, "tcp"}};
        FormFixture f(client, initial, QString("srv-1"), QString("me"));
        QList<ContainerPortRow*> rows = f.form->portRows();

        rows[1]->hostPort()->setText("8080");
        leave(rows[1]->hostPort());
        QTRY_COMPARE(rows[1]->warning(), std::optional<QString>("Port 8080/tcp is already in use"));
        // The check sends the row's host port and protocol to the server id given to the form.
        QVERIFY(fake->received("/api/servers/srv-1/ports/check?hostPort=8080&protocol=tcp"));

        // A failed check leaves the warning as it was.
        rows[1]->hostPort()->setText("5000");
        leave(rows[1]->hostPort());
        // QTRY waits until the second check has reached the fake, since the failure leaves no
        // visible change to wait for.
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{id}/ports/check"), 2);
        // One more awaited call through the same client gives the failed check's reply its turn
        // before the warning is read.
        test::await(client->aiConfigured());
        QCOMPARE(rows[1]->warning(), std::optional<QString>("Port 8080/tcp is already in use"));

        // The form's own container holds it: no conflict.
        rows[0]->hostPort()->setText("9090");
        leave(rows[0]->hostPort());
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{id}/ports/check"), 3);
        test::await(client->aiConfigured());
        QCOMPARE(rows[0]->warning(), std::nullopt);

        // Removing the first row keeps the second row's warning with it.
        rows[0]->removeButton()->click();
        QCOMPARE(f.form->portRows().size(), 1);
        // The remaining row is the same object, so its warning belongs to the row and not to its
        // position.
        QCOMPARE(f.form->portRows()[0], rows[1]);
        QCOMPARE(rows[1]->warning(), std::optional<QString>("Port 8080/tcp is already in use"));
        QVERIFY(!f.submitOnce().isEmpty()); // a warning does not stop the submit

        // Without a server nothing is asked and the old warning goes.
        f.form->setServerId(std::nullopt);
        leave(rows[1]->hostPort());
        QCOMPARE(rows[1]->warning(), std::nullopt);
        test::await(client->aiConfigured());
        QCOMPARE(fake->countOf("GET", "/api/servers/{id}/ports/check"), 3);
    }

    void answerForARemovedRowIsDropped()
    {
        // defer holds each matching request until release is called, so the reply can be timed
        // against the row's removal.
        auto held = fake->defer("GET", "/api/servers/{id}/ports/check");
        ContainerConfig initial;
        initial.ports = {{80, 8080, "tcp"}};
        FormFixture f(client, initial, QString("srv-1"));
        ContainerPortRow* row = f.form->portRows()[0];
        leave(row->hostPort());
        QTRY_VERIFY(held->pending());
        row->removeButton()->click();
        // The conflict reply arrives for a row that no longer exists; the form is left with no
        // rows rather than a restored one.
        held->release(HttpResponse::json(200, {{"conflict", true}, {"containerId", "x"}}));
        test::await(client->aiConfigured());
        QVERIFY(f.form->portRows().isEmpty());
    }

    void createSheetFromTheList()
    {
        // db-2 is offline but still listed, so an offline server can be chosen.
        fake->onJson(
            "GET", "/api/servers", FakeJson::array({serverJson("s1", "edge-1"), serverJson("s2", "db-2", "offline")}));
        auto held = fake->defer("POST", "/api/servers/{id}/containers");
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        auto result = showCreateContainerDialog(&owner, client);
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        QVERIFY(sheet);
        QComboBox* servers = sheet->serverSelector();
        QTRY_COMPARE(servers->count(), 2);
        QCOMPARE(servers->itemText(1), QString("db-2"));
        // Index -1: no server is preselected, so the user must choose one before creating.
        QCOMPARE(servers->currentIndex(), -1);
        setText(sheet, "Image", "nginx");
        setText(sheet, "Container name", "web");
        test::button(sheet, "Create")->click();
        // Said at the selector, which takes the focus.
        QCOMPARE(FieldMessage::of(servers)->message(), QString("Select a server"));
        // The missing server is reported at the selector only; the form's own error line stays
        // empty and no POST is made.
        QCOMPARE(sheet->form()->errorText(), QString());
        test::await(client->aiConfigured());
        QCOMPARE(fake->countOf("POST", "/api/servers/{id}/containers"), 0);

        servers->setCurrentIndex(1);
        // Emitted by hand because setCurrentIndex alone does not emit activated.
        emit servers->activated(1);
        test::button(sheet, "Create")->click();
        QTRY_VERIFY(held->pending());
        QCOMPARE(sheet->form()->errorText(), QString());
        // The POST goes to the chosen server's id, s2, not to its name.
        QCOMPARE(fake->requestsTo("POST", "/api/servers/{id}/containers")[0].path(),
            QByteArray("/api/servers/s2/containers"));
        held->release(HttpResponse::json(201, {{"success", true}, {"containerId", "new1"}}));
        // The result completes only once the held POST is answered, and it carries the containerId
        // new1 from the reply.
        QCOMPARE(test::await(std::move(result)), std::optional<QString>("new1"));
    }

    void createSheetFromAnImage()
    {
        fake->onJson("POST", "/api/servers/{id}/containers", {{"success", true}});
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        // Given a server id and name, the sheet shows the server as text instead of a selector and
        // never loads the server list; the image argument prefills the Image field.
        auto result = showCreateContainerDialog(&owner, client, QString("s1"), QString("edge-1"), QString("redis:7"));
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        QVERIFY(!sheet->serverSelector());
        QVERIFY(test::showsText(sheet, "Server: edge-1"));
        QCOMPARE(test::field(sheet, "Image")->text(), QString("redis:7"));
        setText(sheet, "Container name", "cache");
        test::button(sheet, "Create")->click();
        // Success without a container id: closed with an empty id, so that the caller reloads all the same.
        QCOMPARE(test::await(std::move(result)), std::optional<QString>(QString()));
        // The body carries only the image, the name and the default restart policy no, with no
        // keys for the untouched optional fields.
        QCOMPARE(js(fake->last().json()), js({{"image", "redis:7"}, {"name", "cache"}, {"restartPolicyName", "no"}}));
        QCOMPARE(fake->last().path(), QByteArray("/api/servers/s1/containers"));
        QCOMPARE(fake->countOf("GET", "/api/servers"), 0);
    }

    void sheetFailuresStayInTheForm_data()
    {
        // recreate picks the recreate dialog over the create one; status and body are the fake's
        // reply to either endpoint, and error is the text the form must show.
        QTest::addColumn<bool>("recreate");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A 200 reply with success false shows the server's error text as it is.
        QTest::newRow("create refused with a reason")
            << false << 200 << QByteArray(R"({"success":false,"error":"name in use"})") << "name in use";
        QTest::newRow("create refused without one")
            << false << 409 << QByteArray(R"({"success":false})") << "Failed to create container";
        // A failing status shows the generic message followed by ApiException with the status and
        // the body's error.
        QTest::newRow("create failed") << false << 500 << QByteArray(R"({"error":"disk full"})")
                                       << "Failed to create container: ApiException(500): disk full";
        QTest::newRow("recreate refused without a reason")
            << true << 400 << QByteArray(R"({"success":false})") << "Failed to recreate container";
        QTest::newRow("recreate failed") << true << 502 << QByteArray(R"({"error":"bad gateway"})")
                                         << "Failed to recreate container: ApiException(502): bad gateway";
    }
    void sheetFailuresStayInTheForm()
    {
        QFETCH(bool, recreate);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The same reply is registered for both endpoints, so one data row serves either dialog.
        fake->on("POST", "/api/servers/{id}/containers", HttpResponse::text(status, body, "application/json"));
        fake->on("POST", "/api/servers/{id}/containers/{cid}/recreate",
            HttpResponse::text(status, body, "application/json"));
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        ContainerConfig config;
        config.image = "nginx";
        config.name = "web";
        auto result = recreate
            ? showRecreateContainerDialog(&owner, client, "c1", config, "s1")
            : showCreateContainerDialog(&owner, client, QString("s1"), QString("edge-1"), QString("nginx"));
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        // The recreate dialog already carries the name from config; the create dialog gets it
        // typed in.
        if (!recreate)
            setText(sheet, "Container name", "web");
        auto* submit = test::button(sheet, recreate ? "Recreate" : "Create");
        submit->click();
        QTRY_COMPARE(sheet->form()->errorText(), error);
        // After a failure the submit button comes back enabled and the typed name is kept, so the
        // user can try again from the same form.
        QTRY_VERIFY(submit->isEnabled());
        QCOMPARE(test::field(sheet, "Container name")->text(), QString("web"));
        test::button(sheet, "Cancel")->click();
        // Cancel after a failure resolves the result to nullopt, not to an id.
        QCOMPARE(test::await(std::move(result)), std::nullopt);
    }

    // Pressing "Create" keeps the focus on it while it runs and after a refusal, which shows in view:
    // the focus does not jump to a field far up the form (where the next key would replace its text).
    void refusedCreateKeepsTheFocusAndShowsTheError()
    {
        auto held = fake->defer("POST", "/api/servers/{id}/containers");
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        auto result = showCreateContainerDialog(&owner, client, QString("s1"), QString("edge-1"), QString("nginx"));
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        // Waits for the sheet's window to be active, so the focus checks below refer to real
        // keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        setText(sheet, "Container name", "web");
        auto* scroll = sheet->findChild<QScrollArea*>();
        auto* create = test::button(sheet, "Create");
        // Scrolls Create into view and records the scroll position, so the later check can bound
        // how far the refusal moves the view.
        scroll->ensureWidgetVisible(create);
        const int place = scroll->verticalScrollBar()->value();
        // A real mouse click rather than click(), so the button takes the focus as it would for a
        // user.
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(held->pending());
        QCOMPARE(QApplication::focusWidget(), create);
        held->release(HttpResponse::json(200, {{"success", false}, {"error", "name already in use"}}));
        QTRY_COMPARE(sheet->form()->errorText(), QString("name already in use"));
        QCOMPARE(QApplication::focusWidget(), create);
        auto* error = sheet->findChild<SelectableText*>("formError");
        QWidget* viewport = scroll->viewport();
        QTRY_VERIFY(viewport->rect().contains(QRect(error->mapTo(viewport, QPoint()), error->size())));
        // The view may move to bring the error in, but by less than the error's height plus 48
        // pixels.
        QVERIFY(qAbs(scroll->verticalScrollBar()->value() - place) < error->height() + 48);

        // Sent with Return from a field at the top: the refusal shows with "Create" under it, both in view.
        auto again = fake->defer("POST", "/api/servers/{id}/containers");
        // Back at the top, Return in the name field submits, so the refusal must scroll far enough
        // down to show both the error and Create.
        scroll->verticalScrollBar()->setValue(0);
        QLineEdit* name = test::field(sheet, "Container name")->edit();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(again->pending());
        again->release(HttpResponse::json(200, {{"success", false}, {"error", "name still in use"}}));
        QTRY_COMPARE(sheet->form()->errorText(), QString("name still in use"));
        const auto inView = [viewport](QWidget* w) {
            return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint()), w->size()));
        };
        QTRY_VERIFY(inView(error) && inView(create));
        sheet->reject();
        QCOMPARE(test::await(std::move(result)), std::nullopt);
    }

    void networkFailureIsShownWithThePrefix()
    {
        // Port 1 on the loopback address is used so the create request fails at the network level
        // rather than with an HTTP status.
        ApiClient unreachable("http://127.0.0.1:1");
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        auto result
            = showCreateContainerDialog(&owner, &unreachable, QString("s1"), QString("edge-1"), QString("nginx"));
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        setText(sheet, "Container name", "web");
        test::button(sheet, "Create")->click();
        QTRY_VERIFY(sheet->form()->errorText().startsWith("Failed to create container: "));
        // The prefix must be followed by some detail of the failure, not stand alone.
        QVERIFY(sheet->form()->errorText().size() > QString("Failed to create container: ").size());
        sheet->reject();
        QCOMPARE(test::await(std::move(result)), std::nullopt);
    }

    void lossesOfAnInspectedContainer()
    {
        const ContainerDetail detail
            = ContainerDetail::fromJson(Json::parse(R"({"containerId":"c1","labels":{"team":"shop","tier":"web"}})"));
        // An empty name marks a bind mount, listed as source → target; its false flag yields the
        // read-only suffix.
        ContainerMountInfo bind{"", "/srv/conf", "/etc/app", false};
        ContainerMountInfo volume{"data", "/var/lib/docker/volumes/data/_data", "/data", true};
        const RecreateLosses losses = RecreateLosses::of(detail, {bind, volume});
        QCOMPARE(losses.labels, (QStringList{"team=shop", "tier=web"}));
        QCOMPARE(losses.bindMounts, QStringList{"/srv/conf → /etc/app (read-only)"});
        // A named volume is no loss, so a detail with no labels and only a volume gives empty
        // losses.
        QVERIFY(RecreateLosses::of(ContainerDetail{}, {volume}).isEmpty());
    }

    void recreateSheetStatesWhatItDrops()
    {
        fake->onJson("POST", "/api/servers/{id}/containers/{cid}/recreate", {{"success", true}, {"containerId", "c2"}});
        // The port check reports a conflict with c1, which is the container being recreated.
        fake->onJson("GET", "/api/servers/{id}/ports/check", {{"conflict", true}, {"containerId", "c1"}});
        QWidget owner;
        owner.resize(1024, 700);
        owner.show();
        ContainerConfig config;
        config.image = "nginx:1.25";
        config.name = "web";
        config.ports = {{80, 8080, "tcp"}};
        auto result = showRecreateContainerDialog(&owner, client, "c1", config, "s1",
            RecreateLosses{{"com.example.team=shop"}, {"/srv/web/conf → /etc/nginx/conf.d"}});
        ContainerSheet* sheet = shown<ContainerSheet>(&owner);
        QVERIFY(test::showsText(sheet,
            "The existing container is stopped and removed, then a new one is created from the configuration below."));
        QVERIFY(test::showsText(sheet, "Labels: com.example.team=shop", true));
        QVERIFY(test::showsText(sheet, "Bind mounts: /srv/web/conf → /etc/nginx/conf.d", true));
        // The notice stands above the form's first field.
        auto* notice = sheet->findChild<QWidget*>("recreateLosses");
        // The notice's bottom edge must not reach below the Image field's top edge.
        QTRY_VERIFY(notice->mapTo(sheet, QPoint()).y() + notice->height()
            <= test::field(sheet, "Image")->mapTo(sheet, QPoint()).y());
        // The container's own host port is no conflict.
        ContainerPortRow* row = sheet->form()->portRows()[0];
        leave(row->hostPort());
        QTRY_COMPARE(fake->countOf("GET", "/api/servers/{id}/ports/check"), 1);
        test::await(client->aiConfigured());
        // The conflict is with the container under recreation, so no warning shows.
        QCOMPARE(row->warning(), std::nullopt);

        test::button(sheet, "Recreate")->click();
        // The result is the containerId c2 from the recreate reply, and the request went to the
        // path for server s1 and container c1.
        QCOMPARE(test::await(std::move(result)), std::optional<QString>("c2"));
        QCOMPARE(fake->last().path(), QByteArray("/api/servers/s1/containers/c1/recreate"));

        // Nothing to state: no notice.
        auto plain = showRecreateContainerDialog(&owner, client, "c1", config, "s1");
        sheet = shown<ContainerSheet>(&owner);
        // Without losses the sheet has no notice widget at all, not merely an empty one.
        QVERIFY(!sheet->findChild<QWidget*>("recreateLosses"));
        sheet->reject();
        QCOMPARE(test::await(std::move(plain)), std::nullopt);
    }
};

} // namespace tst_container_forms

VORNICK_TEST_MAIN(tst_container_forms, TestContainerForms)
#include "tst_container_forms.moc"
