// The network create and connect dialogs and the volume create dialog against the fake control plane.
#include "api/api_client.h"
#include "features/networks/network_dialogs.h"
#include "features/volumes/volume_dialogs.h"
#include "screen_test.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/field_checks.h"
#include "widgets/server_picker.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace tst_storage_dialogs {

using namespace storage;

// A server object with the fields the server list reads; hostname repeats the name.
FakeJson serverJson(const char* id, const char* name)
{
    return {{"id", id}, {"name", name}, {"hostname", name}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1.8.2"}, {"status", "online"}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

class TestStorageDialogs : public test::ScreenTest {
    Q_OBJECT

    void serveServers()
    {
        // Two servers, so a loaded server box holds 2 entries; index 1 is s2 "build".
        fake->onJson("GET", "/api/servers", FakeJson::array({serverJson("s1", "edge"), serverJson("s2", "build")}));
    }

    // A create dialog of the given kind, shown; `given` hands it server s1 ("edge").
    QDialog* createDialog(const QString& kind, bool given)
    {
        // Left empty when no server is given, so the dialog must show the server box and load the
        // list itself.
        std::optional<QString> id, name;
        if (given) {
            id = QStringLiteral("s1");
            name = QStringLiteral("edge");
        }
        // The static_cast gives both branches of ?: the type QDialog*.
        QDialog* dialog = kind == "network" ? static_cast<QDialog*>(new CreateNetworkDialog(client, id, name))
                                            : new CreateVolumeDialog(client, id, name);
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Every test has the server list served, even the ones whose dialog should never ask for
        // it.
        serveServers();
    }
    void cleanup() { tearDown(); }

    void missingInputSendsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("givenServer");
        QTest::addColumn<QString>("name");
        // A name made only of spaces counts as blank.
        QTest::newRow("network, blank name") << "network" << true << "   ";
        QTest::newRow("network, no server chosen") << "network" << false << "web";
        QTest::newRow("volume, blank name") << "volume" << true << "";
        QTest::newRow("volume, no server chosen") << "volume" << false << "data";
    }
    void missingInputSendsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, givenServer);
        QFETCH(QString, name);
        std::unique_ptr<QDialog> dialog(createDialog(kind, givenServer));
        // Without a given server, the test waits for the list so the box has its two entries but
        // none chosen.
        if (!givenServer)
            QTRY_COMPARE(dialog->findChild<QComboBox*>("serverBox")->count(), 2);
        test::field(dialog.get(), "Name")->edit()->setText(name);
        test::button(dialog.get(), "Create")->click();
        // Said at the field that wants it, which takes the focus.
        QWidget* wanting = givenServer ? static_cast<QWidget*>(test::field(dialog.get(), "Name"))
                                       : dialog->findChild<QComboBox*>("serverBox");
        const auto said = [&] {
            // A TextField reports its own error(); the combo box's message is found through
            // FieldMessage.
            auto* field = qobject_cast<TextField*>(wanting);
            return field ? field->error() : FieldMessage::of(wanting)->message();
        };
        // The same text appears in both cases.
        QTRY_COMPARE(said(), std::optional(QStringLiteral("Server and name are required")));
        // The dialog-level error line stays empty; the message appears only at the field.
        QCOMPARE(test::dialogError(dialog.get()), QString());
        // For a TextField the focus goes to its inner edit, not to the field widget.
        QWidget* focus = givenServer ? test::field(dialog.get(), "Name")->edit() : wanting;
        QTRY_COMPARE(dialog->focusWidget(), focus);
        QVERIFY(dialog->isVisible());
        // Neither create endpoint was reached.
        QCOMPARE(
            fake->countOf("POST", "/api/servers/{sid}/networks") + fake->countOf("POST", "/api/servers/{sid}/volumes"),
            0);
    }

    // With a server given the dialog names it, loads no server list and sends to it.
    void givenServerIsNamedAndUsed_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::newRow("internal left off") << false;
        QTest::newRow("internal") << true;
    }
    void givenServerIsNamedAndUsed()
    {
        QFETCH(bool, internal);
        fake->onJson("POST", "/api/servers/{sid}/networks", opOk());
        std::unique_ptr<QDialog> dialog(createDialog("network", true));
        // The given server is named in the text, and there is no server box to choose from.
        QVERIFY(test::showsText(dialog.get(), "Server: edge"));
        QVERIFY(!dialog->findChild<QComboBox*>("serverBox"));
        // The padding must be trimmed: the body expects "web".
        test::field(dialog.get(), "Name")->edit()->setText("  web  ");
        dialog->findChild<QComboBox*>("driverBox")->setCurrentText("macvlan");
        // The dialog's only checkbox is expected to be the internal flag.
        dialog->findChild<QCheckBox*>()->setChecked(internal);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        test::button(dialog.get(), "Create")->click();
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(fake->countOf("GET", "/api/servers"), 0);
        const HttpRequest sent = fake->requestsTo("POST", "/api/servers/{sid}/networks").first();
        QCOMPARE(sent.path(), QByteArray("/api/servers/s1/networks"));
        // The body is compared exactly. "internal" is present only when the box is checked; left
        // off, the key is missing rather than false.
        FakeJson expected{{"name", "web"}, {"driver", "macvlan"}};
        if (internal)
            expected["internal"] = true;
        QVERIFY2(sent.json() == expected, sent.body.constData());
    }

    void chosenServerAndBlankDriverForVolumes()
    {
        fake->onJson("POST", "/api/servers/{sid}/volumes", opOk());
        std::unique_ptr<QDialog> dialog(createDialog("volume", false));
        auto* servers = dialog->findChild<QComboBox*>("serverBox");
        QTRY_COMPARE(servers->count(), 2);
        // The server box starts with nothing chosen (-1) after the list loads.
        QCOMPARE(servers->currentIndex(), -1);
        servers->setCurrentIndex(1);
        test::field(dialog.get(), "Name")->edit()->setText("cache");
        // A driver made only of whitespace counts as blank and is left out of the body.
        test::field(dialog.get(), "Driver (blank = default)")->edit()->setText("   ");
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        test::button(dialog.get(), "Create")->click();
        QTRY_COMPARE(accepted.size(), 1);
        const HttpRequest sent = fake->requestsTo("POST", "/api/servers/{sid}/volumes").first();
        QCOMPARE(sent.path(), QByteArray("/api/servers/s2/volumes"));
        // The body holds only the name.
        QVERIFY2(sent.json() == FakeJson({{"name", "cache"}}), sent.body.constData());
    }

    // A refusal stays in the dialog with its buttons enabled again, so the user can retry.
    void refusalKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A refusal with an error shows that text; without one, it falls back to "Create failed".
        QTest::newRow("network refused") << "network" << 409 << QByteArray(R"({"success":false,"error":"name taken"})")
                                         << "name taken";
        QTest::newRow("network refused without error")
            << "network" << 409 << QByteArray(R"({"success":false})") << "Create failed";
        // A failure shows the ApiException text with the status code.
        QTest::newRow("network fails") << "network" << 500 << QByteArray(R"({"error":"boom"})")
                                       << "ApiException(500): boom";
        QTest::newRow("volume refused without error")
            << "volume" << 400 << QByteArray(R"({"success":false})") << "Create failed";
        QTest::newRow("volume fails") << "volume" << 503 << QByteArray(R"({"error":"busy"})")
                                      << "ApiException(503): busy";
    }
    void refusalKeepsTheDialogOpen()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        fake->on("POST", "/api/servers/{sid}/networks", HttpResponse::text(status, body, "application/json"));
        fake->on("POST", "/api/servers/{sid}/volumes", HttpResponse::text(status, body, "application/json"));
        std::unique_ptr<QDialog> dialog(createDialog(kind, true));
        test::field(dialog.get(), "Name")->edit()->setText("web");
        test::button(dialog.get(), "Create")->click();
        QTRY_COMPARE(test::dialogError(dialog.get()), error);
        QVERIFY(dialog->isVisible());
        // The Create button is found again and must be enabled once the request has ended.
        QTRY_VERIFY(test::button(dialog.get(), "Create") && test::button(dialog.get(), "Create")->isEnabled());
        QVERIFY(test::button(dialog.get(), "Cancel")->isEnabled());
        // The typed name survives, so a retry needs no retyping.
        QCOMPARE(test::field(dialog.get(), "Name")->text(), QStringLiteral("web"));
    }

    void connectNeedsAContainer()
    {
        // Two containers on s1; c2 is "api".
        fake->onJson("GET", "/api/containers",
            FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c1"}, {"name", "web"},
                                 {"state", "running"}},
                {{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c2"}, {"name", "api"},
                    {"state", "running"}}}));
        fake->onJson("POST", "/api/servers/{sid}/networks/{nid}/connect", opOk());
        // Server s1, network n1, and "shop" as the name shown in the heading.
        NetworkConnectDialog dialog(client, "s1", "n1", "shop");
        dialog.show();
        QVERIFY(test::showsText(&dialog, "Connect a container to shop"));
        QTRY_VERIFY(dialog.loaded());
        // The container list is queried for the dialog's server only.
        QCOMPARE(fake->last().queryValue("serverId"), QStringLiteral("s1"));
        // Pressing Connect with no container chosen puts a message at the box and sends nothing.
        test::button(&dialog, "Connect")->click();
        QTRY_COMPARE(
            FieldMessage::of(dialog.containerBox())->message(), std::optional(QStringLiteral("Select a container")));
        QCOMPARE(fake->countOf("POST", "/api/servers/{sid}/networks/{nid}/connect"), 0);
        // Index 1 maps to c2, as the body check below confirms.
        dialog.containerBox()->setCurrentIndex(1);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        test::button(&dialog, "Connect")->click();
        QTRY_COMPARE(accepted.size(), 1);
        QVERIFY2(fake->lastTo("POST", "/api/servers/{sid}/networks/{nid}/connect").json()
                == FakeJson({{"containerId", "c2"}}),
            fake->lastTo("POST", "/api/servers/{sid}/networks/{nid}/connect").body.constData());
        QCOMPARE(fake->lastTo("POST", "/api/servers/{sid}/networks/{nid}/connect").path(),
            QByteArray("/api/servers/s1/networks/n1/connect"));
    }

    void connectWithoutContainersSaysSo()
    {
        // A failed container load still ends loading, and the dialog shows the empty-list text.
        fake->on("GET", "/api/containers", HttpResponse::text(500, "down"));
        NetworkConnectDialog dialog(client, "s1", "n1", "shop");
        dialog.show();
        QTRY_VERIFY(dialog.loaded());
        QVERIFY(test::showsText(&dialog, "No containers found on this server."));
    }
};

} // namespace tst_storage_dialogs

VORNICK_TEST_MAIN(tst_storage_dialogs, TestStorageDialogs)
#include "tst_storage_dialogs.moc"
