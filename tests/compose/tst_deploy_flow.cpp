/*
 * Drives the deploy flow from the compose files tab against a fake control plane. The flow runs
 * through the server choice list, the setup dialog for variables and metadata, the preview request
 * and dialog, and the create request. It ends at the status screen or at a snack message. init
 * scripts a default reply for each route, and tests override single routes before calling open,
 * which builds the tab and waits for its file. The checks read the JSON bodies the fake received,
 * so each test pins exactly what the dialogs send for what was typed.
 */
#include "api/api_client.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/deploy_preview_dialog.h"
#include "features/compose/env_var_setup_dialog.h"
#include "features/compose/env_variable_editor.h"
#include "features/deployments/deployment_status_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_deploy_flow {

namespace {

// A linked file carries a repository id and a Git ref, which make the setup dialog show its Git
// fields.
FakeJson file(bool linked)
{
    FakeJson f{{"id", "cf-1"}, {"name", "shop"}, {"content", "services: {}\n"}, {"serviceNames", {"web"}},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}};
    if (linked) {
        f["gitRepositoryId"] = "r1";
        f["gitRef"] = "main";
    }
    return f;
}

// A server with no lastHeartbeatAt, which the choice list shows as waiting for its agent even when
// its status is online.
FakeJson server(const char* id, const char* name, const char* status)
{
    return {{"id", id}, {"name", name}, {"hostname", name}, {"os", "linux"}, {"arch", "amd64"}, {"agentVersion", "1"},
        {"status", status}, {"createdAt", "2026-12-01T10:00:00Z"}};
}

// A server whose agent last reported `ago` seconds before now.
FakeJson reported(const char* id, const char* name, const char* status, qint64 ago)
{
    FakeJson s = server(id, name, status);
    // The timestamp is taken from the real clock with milliseconds, so its age is measured from
    // now.
    s["lastHeartbeatAt"] = QDateTime::currentDateTimeUtc().addSecs(-ago).toString(Qt::ISODateWithMs).toStdString();
    return s;
}

// The preview names two services while the file lists only web; the status screen takes its
// service names from the preview.
const FakeJson preview{
    {"name", "shop"}, {"services", {{{"name", "web"}, {"image", "nginx"}}, {{"name", "db"}, {"image", "postgres"}}}}};

using test::shown;

} // namespace

class TestDeployFlow : public test::ScreenTest {
    Q_OBJECT

    ComposeFilesTab* tab = nullptr;

    // The file listing is scripted before the tab is built, since the tab loads it at once. The
    // wait makes sure the file is there before deploy is called.
    void open(bool linked = false)
    {
        fake->onJson("GET", "/api/compose-files", FakeJson::array({file(linked)}));
        tab = new ComposeFilesTab(client, true);
        showNavigator({1024, 700}, tab);
        QTRY_COMPARE(tab->files().size(), 1);
    }
    QString snack() const { return test::snack(tab); }
    // Starts the flow and picks the second server.
    EnvVarSetupDialog* toSetup()
    {
        tab->deploy(tab->files().first());
        QListWidget* choices = nullptr;
        // QTRY_VERIFY returns from its function on failure, which a function returning a pointer
        // cannot do. So it runs inside a lambda, and a null result is returned instead.
        [&] { QTRY_VERIFY(choices = shown<QListWidget>(tab)); }();
        if (!choices)
            return nullptr;
        // Row 1 is the second server, s2, which every request body below expects.
        emit choices->itemClicked(choices->item(1));
        EnvVarSetupDialog* setup = nullptr;
        [&] { QTRY_VERIFY(setup = shown<EnvVarSetupDialog>(tab)); }();
        return setup;
    }
    void confirmPreview()
    {
        QTRY_VERIFY(shown<DeployPreviewDialog>(tab));
        shown<DeployPreviewDialog>(tab)->deployButton()->click();
    }
    // The body of the first create request.
    FakeJson createBody() const { return fake->requestsTo("POST", "/api/deployments").first().json(); }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // Default servers: s1 is online and s2 is offline, and the flow lets either one be picked.
        fake->onJson("GET", "/api/servers", {server("s1", "edge", "online"), server("s2", "build", "offline")});
        fake->onJson("GET", "/api/env-var-groups", FakeJson::array());
        fake->onJson("POST", "/api/deployments/preview", preview);
        // Create answers 202 with deployment dep-9 and status deploying. The status screen's later
        // lookup of dep-9 gets a 404.
        fake->onJson("POST", "/api/deployments", {{"deploymentId", "dep-9"}, {"status", "deploying"}}, 202);
        fake->on("GET", "/api/deployments/dep-9", HttpResponse::text(404, "gone"));
    }
    void cleanup()
    {
        // The pointer is cleared so that no later test sees the tab from this one.
        tab = nullptr;
        tearDown();
    }

    void noServersEndsBeforeAnyDialog()
    {
        // An empty server list ends the flow with a snack, before any dialog opens.
        fake->onJson("GET", "/api/servers", FakeJson::array());
        open();
        tab->deploy(tab->files().first());
        QTRY_COMPARE(snack(), QStringLiteral("No servers are enrolled yet."));
        QVERIFY(!shown<QDialog>(tab));
    }

    // The choice shows each server's state as the Servers page does: a stale heartbeat is not online, and
    // neither is an agent that never reported; every server can still be chosen.
    void serverChoiceShowsEachServersState()
    {
        fake->onJson("GET", "/api/servers",
            {reported("s1", "edge", "online", 5), reported("s2", "build", "online", 3 * 3600),
                server("s3", "lab", "online"), reported("s4", "db", "offline", 86400)});
        open();
        tab->deploy(tab->files().first());
        QListWidget* choices = nullptr;
        QTRY_VERIFY(choices = shown<QListWidget>(tab));
        // Only the server that is online has the filled green icon.
        const auto glyph = [&](int row) { return choices->item(row)->icon().pixmap(40, 24).toImage(); };
        // Row 0's icon differs from row 3's, while rows 1 and 2 match row 3, so stale and waiting
        // servers share the look of an offline one.
        QVERIFY(glyph(0) != glyph(3));
        QCOMPARE(glyph(1), glyph(3));
        QCOMPARE(glyph(2), glyph(3));
        QStringList states;
        for (int i = 0; i < choices->count(); ++i)
            states << choices->item(i)->data(Qt::AccessibleTextRole).toString();
        QCOMPARE(states, (QStringList{"edge, Online", "build, Disconnected", "lab, Waiting for agent", "db, Offline"}));
        // A stale server still leads on to the setup dialog.
        emit choices->itemClicked(choices->item(1));
        QTRY_VERIFY(shown<EnvVarSetupDialog>(tab));
    }

    void skipSendsTheEmptySetup()
    {
        open(true);
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        // Everything set here is dropped by Skip. The preview gets an empty env, and the create
        // body has default metadata, the recreate strategy and no environment key.
        setup->environmentBox()->setCurrentIndex(3);
        setup->changeRequestField()->setText("CR-1");
        setup->autoRollbackBox()->setChecked(true);
        setup->autoDeployBox()->setChecked(true);
        setup->editor()->add();
        setup->editor()->nameField(0)->setText("A");
        test::button(setup, "Skip")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/preview"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/deployments/preview").first().json(),
            (FakeJson{{"composeFileId", "cf-1"}, {"serverId", "s2"}, {"env", FakeJson::object()}}));
        confirmPreview();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments"), 1);
        QCOMPARE(createBody(),
            (FakeJson{{"composeFileId", "cf-1"}, {"serverId", "s2"}, {"env", FakeJson::object()},
                {"tags", FakeJson::array()}, {"changeRequest", ""}, {"notes", ""}, {"rollbackPlan", ""},
                {"autoRollback", false}, {"updateStrategy", "recreate"}, {"gitRef", ""}, {"autoDeploy", false}}));
    }

    void continueSendsTrimmedSetup()
    {
        fake->onJson("GET", "/api/env-var-groups",
            FakeJson::array({{{"id", "g1"}, {"name", "db"}, {"environment", "staging"},
                {"variables",
                    {{{"key", "HOST"}, {"default", "h"}}, {{"key", "PASS"}, {"default", "p"}, {"secret", true}}}},
                {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}}}));
        open(true);
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        // Groups load after the dialog opens, so the test waits for the group box.
        QTRY_VERIFY(setup->groupBox());
        QCOMPARE(setup->groupBox()->itemText(0), QStringLiteral("db (staging)"));
        // The placeholder names the file's own ref, main, which is used when the field is left
        // empty.
        QCOMPARE(setup->gitRefField()->placeholderText(), QStringLiteral("Empty = main"));
        setup->editor()->add();
        setup->editor()->nameField(0)->setText("DROPPED");
        // Loading a group replaces the rows typed before.
        setup->groupBox()->setCurrentIndex(0);
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // the signal is sent by hand to load the group.
        emit setup->groupBox()->activated(0);
        // The group's two variables replace the typed DROPPED row.
        QCOMPARE(setup->editor()->rowCount(), 2);
        setup->editor()->add();
        // This repeats HOST: its name is trimmed, and its value " later " replaces the group's h
        // with its spaces kept. The name of only spaces on row 3 drops out.
        setup->editor()->nameField(2)->setText(" HOST ");
        setup->editor()->valueField(2)->setText(" later ");
        setup->editor()->add();
        setup->editor()->nameField(3)->setText("   ");
        // Index 2 gives staging and strategy index 1 gives rolling, as the expected body shows.
        setup->environmentBox()->setCurrentIndex(2);
        setup->changeRequestField()->setText("  CR-7 ");
        // Text fields are trimmed at both ends; the notes keep their inner line feed.
        setup->notesField()->setPlainText(" two\nlines ");
        setup->rollbackPlanField()->setPlainText("  revert  ");
        setup->strategyBox()->setCurrentIndex(1);
        setup->gitRefField()->setText(" v2 ");
        setup->autoDeployBox()->setChecked(true);
        test::button(setup, "Continue")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments/preview"), 1);
        confirmPreview();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployments"), 1);
        QCOMPARE(createBody(),
            (FakeJson{{"composeFileId", "cf-1"}, {"serverId", "s2"}, {"env", {{"HOST", " later "}, {"PASS", "p"}}},
                {"environment", "staging"}, {"tags", FakeJson::array()}, {"changeRequest", "CR-7"},
                {"notes", "two\nlines"}, {"rollbackPlan", "revert"}, {"autoRollback", false},
                {"updateStrategy", "rolling"}, {"gitRef", "v2"}, {"autoDeploy", true}}));
    }

    void unlinkedFileHasNoGitFields()
    {
        open(false);
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        // Without a Git link the dialog builds no ref field and no auto-deploy box, so these
        // getters give null.
        QVERIFY(!setup->gitRefField());
        QVERIFY(!setup->autoDeployBox());
        QVERIFY(!test::showsText(setup, "Redeploy automatically on Git push"));
        QCOMPARE(setup->currentSetup().metadata.gitRef, QString());
        QVERIFY(!setup->currentSetup().metadata.autoDeploy);
        // Closes the dialog without sending any request.
        setup->reject();
    }

    void queuedOutcomeShowsItsTextAndOpensStatus()
    {
        // The queued status still opens the status screen, and the server's message is appended to
        // the snack.
        fake->onJson("POST", "/api/deployments",
            {{"deploymentId", "dep-9"}, {"status", "pending_approval"}, {"message", "production needs a reviewer"}},
            202);
        open();
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        test::button(setup, "Skip")->click();
        confirmPreview();
        QTRY_VERIFY(qobject_cast<DeploymentStatusScreen*>(navigator->top()));
        auto* status = qobject_cast<DeploymentStatusScreen*>(navigator->top());
        QCOMPARE(status->deploymentId(), QStringLiteral("dep-9"));
        QCOMPARE(status->composeFileId(), std::optional<QString>("cf-1"));
        // The service names come from the preview, not from the file's listing.
        QCOMPARE(status->serviceNames(), (QStringList{"web", "db"}));
        QCOMPARE(snack(), QStringLiteral("Waiting for approval — production needs a reviewer"));
    }

    void closedWindowRepeatsTheSameSetupWithOverride()
    {
        int creates = 0;
        // The first create answers 409, saying the time is outside the maintenance window and that
        // it may be overridden; any later create succeeds.
        fake->on("POST", "/api/deployments", [&creates](const HttpRequest&, const QHash<QString, QString>&) {
            if (++creates == 1)
                return HttpResponse::json(409,
                    FakeJson{
                        {"error", "outside the window"}, {"outsideMaintenanceWindow", true}, {"canOverride", true}});
            return HttpResponse::json(202, FakeJson{{"deploymentId", "dep-9"}, {"status", "deploying"}});
        });
        open();
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        setup->changeRequestField()->setText("CR-2");
        test::button(setup, "Continue")->click();
        confirmPreview();
        QDialog* gate = nullptr;
        // The gate is a dialog found by its window title.
        QTRY_VERIFY((gate = shown<QDialog>(tab)) && gate->windowTitle() == "Outside the maintenance window");
        test::button(gate, "Override — run now")->click();
        QTRY_VERIFY(qobject_cast<DeploymentStatusScreen*>(navigator->top()));
        const QList<HttpRequest> sent = fake->requestsTo("POST", "/api/deployments");
        QCOMPARE(sent.size(), 2);
        // The retry must be the first body plus overrideMaintenanceWindow true, with the typed
        // change request kept.
        FakeJson again = sent.at(1).json();
        QCOMPARE(again["overrideMaintenanceWindow"], FakeJson(true));
        again.erase("overrideMaintenanceWindow");
        QCOMPARE(again, sent.at(0).json());
        QCOMPARE(again["changeRequest"], FakeJson("CR-2"));
    }

    void failuresEndInSnacks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // A preview failure shows the exception's own text with its status code, while a create
        // failure shows only the server's error.
        QTest::newRow("preview") << "/api/deployments/preview"
                                 << "Failed to preview deployment: ApiException(422): bad";
        QTest::newRow("create") << "/api/deployments"
                                << "Failed to start deployment: bad";
    }
    void failuresEndInSnacks()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        fake->on("POST", path, HttpResponse::json(422, FakeJson{{"error", "bad"}}));
        open();
        EnvVarSetupDialog* setup = toSetup();
        QVERIFY(setup);
        test::button(setup, "Skip")->click();
        // A create failure can only happen after the preview is confirmed.
        if (path == "/api/deployments")
            confirmPreview();
        QTRY_COMPARE(snack(), expected);
        // The flow stops at the snack, and the navigator depth is left at 0.
        QCOMPARE(navigator->depth(), 0);
    }
};

} // namespace tst_deploy_flow

VORNICK_TEST_MAIN(tst_deploy_flow, TestDeployFlow)
#include "tst_deploy_flow.moc"
