// Renders the Deploy page's history, Git report (list, table and cards, a cell's details), Git
// repositories with the webhook, import and deploy dialogs, and the application catalog to PNG, so
// that their look can be checked by eye. Against the demo control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 build/dev/tests/tests_deployments
//   tst_git_look
// Without a control plane the pages draw their error states; without VORNICK_LOOK_DIR nothing is written.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/deployments/catalog_screen.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/deployments/deployment_history_screen.h"
#include "features/deployments/git_environment_matrix.h"
#include "features/deployments/git_report_screen.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/deployments/import_from_git_dialog.h"
#include "look_support.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QtTest>

namespace tst_git_look {

// Each slot builds its widgets on the client from the LookTest base and saves PNGs through
// test::saveLook.
class TestGitLook : public test::LookTest {
    Q_OBJECT

    bool demo = false;

    // A failing QVERIFY returns only from this helper. The failure is recorded, and the caller
    // carries on.
    void settle() { QVERIFY(test::settle(client.get())); }
    void save(QWidget* scene, const QString& name)
    {
        // Settling comes before the grab, so each picture shows the scene after test::settle on
        // the client returns, not as it was at the call.
        settle();
        QVERIFY(test::saveLook(scene->grab(), name));
    }
    // For example, QSize(1024, 700) gives "-1024x700". pages uses this to keep one picture per
    // data row.
    static QString suffix(const QSize& size) { return QString("-%1x%2").arg(size.width()).arg(size.height()); }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        // demo is true when openLookControlPlane returns false.
        demo = !test::openLookControlPlane(fake, client);
    }

    void pages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }
    void pages()
    {
        QFETCH(QSize, size);
        {
            // Each screen lives in its own block and is destroyed before the next one is built, so
            // only one page is shown at a time.
            DeploymentHistoryScreen history(client.get(), true);
            history.resize(size);
            history.show();
            save(&history, "history" + suffix(size));
        }
        {
            GitReportScreen report(client.get(), true);
            report.resize(size);
            report.show();
            save(&report, "git-report-list" + suffix(size));
            // The same screen is switched to its environment view and grabbed again. This gives a
            // list picture and a table picture for each size.
            test::button(&report, "By environment")->click();
            save(&report, "git-report-table" + suffix(size));
        }
        {
            // An empty callback fills the screen's third parameter.
            std::function<void()> none = [] {};
            GitRepositoriesScreen repositories(client.get(), true, none);
            repositories.resize(size);
            repositories.show();
            save(&repositories, "git-repositories" + suffix(size));
        }
        {
            CatalogScreen catalog(client.get(), "s1", "edge-01");
            catalog.resize(size);
            catalog.show();
            save(&catalog, "catalog" + suffix(size));
        }
    }

    void tileExpandedAndCards()
    {
        GitReportScreen report(client.get(), true);
        report.resize(1024, 700);
        report.show();
        // Settled before setExpanded, so the report has loaded and the tiles named by these ids
        // can be found.
        settle();
        const QStringList ids{"dep-git-shop-prod-a", "dep-git-monitoring-test"};
        for (const QString& id : ids)
            report.setExpanded(id, true);
        save(&report, "git-report-expanded-1024x700");
        test::button(&report, "By environment")->click();
        // At 680 px the matrix draws cards instead of a table. tst_git_report_screen's matrixWidth
        // puts the break at 720.
        report.resize(680, 700);
        save(&report, "git-report-cards-680x700");
        report.resize(1440, 900);
        settle();
        // showCell opens its details as a dialog. It is found by scanning the top-level widgets,
        // and the last visible QDialog wins. If none is found, no picture is saved.
        report.matrix()->showCell(0, "production");
        QDialog* cell = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                cell = d;
        if (cell)
            save(cell, "git-cell-details");
    }

    void dialogs()
    {
        GitWebhookDialog hook({"http://127.0.0.1:8080/api/git/webhooks/repo-shop", "0123456789abcdef"}, true);
        hook.show();
        save(&hook, "git-webhook-dialog");

        // A fixed repository with a token flag. The import and deploy dialogs are built from it.
        const GitRepository repository = GitRepository::fromJson({{"id", "repo-shop"}, {"name", "acme/shop"},
            {"provider", "github"}, {"url", "https://github.com/acme/shop.git"}, {"hasToken", true},
            {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}});
        ImportFromGitDialog import(client.get(), repository);
        import.show();
        // Settled once before Preview, and once more inside save, so the picture shows the
        // preview's reply.
        settle();
        test::button(&import, "Preview")->click();
        save(&import, "git-import-dialog");

        DeployFromRepositoryDialog deploy(client.get(), repository);
        deploy.show();
        save(&deploy, "git-deploy-dialog");
    }
};

} // namespace tst_git_look

VORNICK_TEST_MAIN(tst_git_look, TestGitLook)
#include "tst_git_look.moc"
