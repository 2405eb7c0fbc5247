/*
 * Checks how DockerComposeScreen builds its tabs. It covers which tabs each role gets, that only
 * the current tab's widget exists and reloads when shown again, and that composeFilesChanged
 * re-keys the compose-file tab. init starts a fresh fake that answers both list endpoints with
 * empty arrays, and cleanup deletes the page before tearing the fake down. The number of GET
 * /api/compose-files requests measures how often a widget that lists compose files loaded.
 */
#include "api/api_client.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/configuration_tab.h"
#include "features/compose/docker_compose_screen.h"
#include "features/compose/env_var_groups_screen.h"
#include "features/deployments/deployment_history_screen.h"
#include "features/deployments/git_report_screen.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/governance/governance_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QTabBar>
#include <QtTest>

namespace tst_deploy_page {

class TestDeployPage : public test::ScreenTest {
    Q_OBJECT

    DockerComposeScreen* page = nullptr;

    void open(bool admin)
    {
        page = new DockerComposeScreen(client, admin);
        page->resize(1024, 700);
        page->show();
    }
    QStringList labels() const
    {
        QStringList out;
        for (int i = 0; i < page->tabBar()->count(); ++i)
            out << page->tabBar()->tabText(i);
        return out;
    }
    int fileLists() const { return fake->countOf("GET", "/api/compose-files"); }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/compose-files", FakeJson::array());
        fake->onJson("GET", "/api/env-var-groups", FakeJson::array());
    }
    void cleanup()
    {
        delete page;
        page = nullptr;
        tearDown();
    }

    // A non-admin page gets three tabs, never builds the compose-file tab and so never requests
    // the file list. That page is deleted by hand before the admin page replaces it, because
    // cleanup deletes only the last one.
    void tabsFollowTheRole()
    {
        open(false);
        QCOMPARE(labels(), (QStringList{"History", "Git report", "Governance"}));
        QVERIFY(qobject_cast<DeploymentHistoryScreen*>(page->currentContent()));
        page->tabBar()->setCurrentIndex(1);
        QVERIFY(qobject_cast<GitReportScreen*>(page->currentContent()));
        page->tabBar()->setCurrentIndex(2);
        QVERIFY(qobject_cast<GovernanceScreen*>(page->currentContent()));
        QVERIFY(page->findChildren<ComposeFilesTab*>().isEmpty());
        QCOMPARE(fileLists(), 0);
        delete page;

        open(true);
        QCOMPARE(labels(), (QStringList{"Compose files", "History", "Git report", "Config", "Git", "Governance"}));
        QVERIFY(qobject_cast<ComposeFilesTab*>(page->currentContent()));
        page->tabBar()->setCurrentIndex(3);
        auto* config = qobject_cast<ConfigurationTab*>(page->currentContent());
        QVERIFY(config);
        QVERIFY(test::showsText(config, "Volume mapping, port mapping", true));
        QVERIFY(config->findChild<EnvVarGroupsScreen*>());
        page->tabBar()->setCurrentIndex(4);
        QVERIFY(qobject_cast<GitRepositoriesScreen*>(page->currentContent()));
    }

    // QPointer nulls itself when the tab widget is destroyed, so the wait also covers a deferred
    // delete. Going back to tab 0 builds a fresh tab, which makes the second request.
    void onlyTheShownTabExistsAndReloadsWhenShownAgain()
    {
        open(true);
        QTRY_COMPARE(fileLists(), 1);
        QPointer<QWidget> files = page->currentContent();
        page->tabBar()->setCurrentIndex(1);
        QTRY_VERIFY(!files);
        QCOMPARE(page->findChildren<ComposeFilesTab*>().size(), 0);
        page->tabBar()->setCurrentIndex(0);
        QTRY_COMPARE(fileLists(), 2);
    }

    void gitChangeRekeysTheFilesTab()
    {
        open(true);
        QTRY_COMPARE(fileLists(), 1);
        page->tabBar()->setCurrentIndex(4);
        QVERIFY(qobject_cast<GitRepositoriesScreen*>(page->currentContent()));
        // The Git tab lists the Compose files too.
        QTRY_COMPARE(fileLists(), 2);
        // composeFilesChanged raises the key by one without leaving the Git tab. The rebuilt files
        // tab then makes the third request and carries the new key in its identityKey property.
        const int before = page->composeFilesKey();
        // What the Git tab's change callback runs after an import.
        page->composeFilesChanged();
        QCOMPARE(page->composeFilesKey(), before + 1);
        QCOMPARE(page->tabBar()->currentIndex(), 4);
        page->tabBar()->setCurrentIndex(0);
        QTRY_COMPARE(fileLists(), 3);
        QCOMPARE(page->currentContent()->property("identityKey").toInt(), before + 1);
    }
};

} // namespace tst_deploy_page

VORNICK_TEST_MAIN(tst_deploy_page, TestDeployPage)
#include "tst_deploy_page.moc"
