// Renders the Deploy page's Compose files and Config tabs (wide and compact) and the deploy flow's
// dialogs to PNG so that their look can be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_compose
//   tst_deploy_look
// Without VORNICK_LOOK_CONTROL_PLANE a small scripted set stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the pages fill in.
#include "api/preview_drift_api.h"
#include "fake_control_plane.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/dense_row_list.h"
#include "features/compose/deploy_preview_dialog.h"
#include "features/compose/docker_compose_screen.h"
#include "features/compose/env_var_group_dialog.h"
#include "features/compose/env_var_groups_screen.h"
#include "features/compose/env_var_setup_dialog.h"
#include "look_support.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTabBar>
#include <QtTest>

namespace tst_deploy_look {

namespace {

// One fixed timestamp shared by every scripted record's createdAt and updatedAt, so no record
// differs from another by time.
const char* const time0 = "2026-12-01T10:00:00Z";

// Builds a compose-file record with the same nginx content each time. git defaults to a JSON null,
// which is not an object, so plain files get no git fields. When an object is passed, each of its
// keys is copied onto the record and replaces any key of the same name, which is how cf-shop gets
// its four git fields.
FakeJson file(const char* id, const char* name, FakeJson services, FakeJson git = nullptr)
{
    FakeJson f{{"id", id}, {"name", name}, {"content", "services:\n  web:\n    image: nginx:1.25\n"},
        {"serviceNames", services}, {"createdAt", time0}, {"updatedAt", time0}};
    if (git.is_object())
        for (auto it = git.begin(); it != git.end(); ++it)
            f[it.key()] = it.value();
    return f;
}

// Builds a group of n variables named VAR_0 to VAR_{n-1}, each with the value "value" and an empty
// label. Only index 1 is secret, so group(…, 3) has one secret and group(…, 1) has none.
FakeJson group(const char* id, const char* name, const char* env, int n)
{
    FakeJson vars = FakeJson::array();
    for (int i = 0; i < n; ++i)
        vars.push_back({{"key", "VAR_" + std::to_string(i)}, {"label", ""}, {"default", "value"}, {"secret", i == 1}});
    return {{"id", id}, {"name", name}, {"environment", env}, {"variables", vars}, {"createdAt", time0},
        {"updatedAt", time0}};
}

using test::shown;

} // namespace

class TestDeployLook : public test::LookTest {
    Q_OBJECT

    QString fileId = "cf-shop", serverId = "srv-build-02";

    // Installs canned answers on the fake. There are four compose files: git-linked with a path,
    // plain, one with no services, and git-linked with an empty path. There are four groups, one
    // per environment, plus one online amd64 server and one offline arm64 server. The preview has
    // short memory, port 80/tcp already taken, an arm64-only image and a missing secret.
    void script()
    {
        fake->onJson("GET", "/api/compose-files",
            FakeJson::array({file("cf-shop", "shop", {"web", "worker", "redis"},
                                 {{"gitRepositoryId", "repo-shop"}, {"gitRef", "main"},
                                     {"gitPath", "deploy/docker-compose.yml"}, {"gitCommit", "9f2c1e7a4b5d"}}),
                file("cf-blog", "blog", {"ghost", "db"}), file("cf-empty", "scratch", FakeJson::array()),
                file("cf-gen", "api-from-dockerfile", {"api"},
                    {{"gitRepositoryId", "repo-api"}, {"gitRef", "release/2.x"}, {"gitPath", ""},
                        {"gitCommit", "77aa01"}})}));
        fake->onJson("GET", "/api/env-var-groups",
            FakeJson::array({group("g1", "Shop production", "production", 3), group("g2", "Shop staging", "staging", 2),
                group("g3", "Mail relay", "development", 2), group("g4", "QA", "test", 1)}));
        fake->onJson("GET", "/api/servers",
            FakeJson::array({{{"id", "srv-build-02"}, {"name", "build-02"}, {"hostname", "b"}, {"os", "linux"},
                                 {"arch", "amd64"}, {"agentVersion", "1"}, {"status", "online"}, {"createdAt", time0}},
                {{"id", "srv-gpu-03"}, {"name", "gpu-03"}, {"hostname", "g"}, {"os", "linux"}, {"arch", "arm64"},
                    {"agentVersion", "1"}, {"status", "offline"}, {"createdAt", time0}}}));
        // For web the figures read as 0.5 CPU and 512 MiB. The request is 1 CPU and 1 GiB against
        // 4 CPUs, 8 GiB in total and 768 MiB free. 8589934592 needs LL because 8 GiB is beyond the
        // int range.
        fake->onJson("POST", "/api/deployments/preview",
            {{"name", "shop"},
                {"services",
                    {{{"name", "web"}, {"image", "ghcr.io/acme/shop-web:1.4.2"}, {"ports", {"80:8080"}},
                         {"environmentCount", 3}, {"nanoCpus", 500000000}, {"memoryLimitBytes", 536870912}},
                        {{"name", "redis"}, {"image", "redis:7-alpine"}}}},
                {"resourceCheck",
                    {{"requestedNanoCpus", 1000000000}, {"requestedMemoryBytes", 1073741824}, {"serverTotalCpus", 4},
                        {"serverTotalMemoryBytes", 8589934592LL}, {"serverAvailableMemoryBytes", 805306368},
                        {"serverAvailableCpuCores", 1.2}, {"serverDiskPercentUsed", 77.5}, {"sufficientMemory", false},
                        {"sufficientCpu", true}, {"riskScore", "high"}}},
                {"portConflicts",
                    {{{"service", "web"}, {"hostPort", 80}, {"protocol", "tcp"}, {"containerId", "c-edge-proxy"}}}},
                {"imageChecks",
                    {{{"service", "web"}, {"image", "ghcr.io/acme/shop-web:1.4.2"}, {"available", true},
                        {"platforms", {"linux/arm64"}}, {"archCompatible", false}}}},
                {"missingSecrets", {"STRIPE_KEY"}}});
    }

    // Creates the screen with the admin flag set, puts it in a navigator, then sizes and shows the
    // navigator. The navigator is handed back through nav, and callers delete only nav when they
    // are done.
    DockerComposeScreen* openPage(PageNavigator*& nav, QSize size)
    {
        auto* page = new DockerComposeScreen(client.get(), true);
        nav = new PageNavigator(page);
        nav->resize(size);
        nav->show();
        return page;
    }

private slots:
    // The theme is applied before any widget exists. The scripted responses are installed only
    // when openLookControlPlane returns true.
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client)) {
            script();
            fileId = "cf-shop";
        }
    }

    // Each row tag is also the image name passed to save, one image per size; the 420-wide row
    // covers the compact layout.
    void composeFiles_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("compose-files-1024x700") << QSize(1024, 700);
        QTest::newRow("compose-files-1440x900") << QSize(1440, 900);
        QTest::newRow("compose-files-compact") << QSize(420, 800);
    }
    // The first admin tab is the compose-file list, which fills in asynchronously. The test waits
    // for rows, then focuses the list and selects row 0 so the image shows the focused, selected
    // state.
    void composeFiles()
    {
        QFETCH(QSize, size);
        PageNavigator* nav = nullptr;
        DockerComposeScreen* page = openPage(nav, size);
        QVERIFY(QTest::qWaitForWindowExposed(nav));
        auto* tab = qobject_cast<ComposeFilesTab*>(page->currentContent());
        QVERIFY(tab);
        QTRY_VERIFY(tab->list()->model()->rowCount() > 0);
        tab->list()->setFocus(Qt::TabFocusReason);
        tab->list()->setCurrentIndex(tab->list()->model()->index(0, 0));
        save(nav, QTest::currentDataTag());
        delete nav;
    }

    void config_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("config-1024x700") << QSize(1024, 700);
        QTest::newRow("config-1440x900") << QSize(1440, 900);
    }
    // Index 3 is the Config tab in the admin layout, and its group list is a child found with
    // findChild. The first group's edit dialog is saved under the tag with "config" replaced, so
    // config-1024x700 becomes group-dialog-1024x700. The dialog is rejected before the navigator
    // is deleted.
    void config()
    {
        QFETCH(QSize, size);
        PageNavigator* nav = nullptr;
        DockerComposeScreen* page = openPage(nav, size);
        QVERIFY(QTest::qWaitForWindowExposed(nav));
        page->tabBar()->setCurrentIndex(3);
        auto* groups = page->currentContent()->findChild<EnvVarGroupsScreen*>();
        QVERIFY(groups);
        QTRY_VERIFY(groups->list()->model()->rowCount() > 0);
        save(nav, QTest::currentDataTag());
        groups->openEdit(groups->shownGroups().first());
        QTRY_VERIFY(shown<EnvVarGroupDialog>(groups));
        save(shown<EnvVarGroupDialog>(groups), QString(QTest::currentDataTag()).replace("config", "group-dialog"));
        shown<EnvVarGroupDialog>(groups)->reject();
        delete nav;
    }

    // Captures the server choice list and the variable setup dialog in turn, then renders a
    // directly requested preview in a standalone dialog.
    void deployDialogs()
    {
        PageNavigator* nav = nullptr;
        DockerComposeScreen* page = openPage(nav, QSize(1440, 900));
        QVERIFY(QTest::qWaitForWindowExposed(nav));
        auto* tab = qobject_cast<ComposeFilesTab*>(page->currentContent());
        QTRY_VERIFY(tab->list()->model()->rowCount() > 0);
        tab->deploy(tab->files().first());
        QTRY_VERIFY(shown<QListWidget>(tab));
        save(shown<QListWidget>(tab)->window(), "deploy-server-choice");
        QListWidget* choices = shown<QListWidget>(tab);
        // Emitting itemClicked directly acts as a click on the first server, which is build-02 in
        // the scripted set.
        emit choices->itemClicked(choices->item(0));
        QTRY_VERIFY(shown<EnvVarSetupDialog>(tab));
        EnvVarSetupDialog* setup = shown<EnvVarSetupDialog>(tab);
        // The group box can appear only after loading, hence the wait. QComboBox emits activated
        // only on user interaction, so after setting index 0 the signal is emitted by hand to make
        // the dialog react as if a group had been picked.
        QTRY_VERIFY(setup->groupBox());
        setup->groupBox()->setCurrentIndex(0);
        emit setup->groupBox()->activated(0);
        save(setup, "deploy-setup");
        setup->reject();
        delete nav;

        // The preview comes straight from the client after the page is gone. The dialog is built
        // on the stack with the server name passed as text and is destroyed when the test returns.
        auto task = client->previewDeployment(fileId, {}, serverId);
        const DeploymentPreview preview = test::await(std::move(task));
        DeployPreviewDialog dialog(preview, "build-02");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, "deploy-preview");
    }
};

} // namespace tst_deploy_look

VORNICK_TEST_MAIN(tst_deploy_look, TestDeployLook)
#include "tst_deploy_look.moc"
