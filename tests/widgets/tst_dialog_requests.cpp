// Dialogs that send a request while they are open, each opened through its screen against the fake control
// plane: while the request runs, Esc and the window's close button leave the dialog open (and its dismissing
// button waits too), so that nothing the user seemed to cancel happens unseen; once the answer came, the page
// re-reads what changed. A secret shown once closes only by its own button. And a check box or switch in such
// a dialog is a choice: Space toggles it, Return runs the dialog's default action.
#include "../databases/database_fixtures.h"
#include "../images/image_fixtures.h"
#include "../kubernetes/kubernetes_test_helpers.h"
#include "api/api_client.h"
#include "features/databases/credential_row.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/share_dialog.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/governance/environment_policies_view.h"
#include "features/images/image_list_screen.h"
#include "features/images/image_table_model.h"
#include "features/images/pull_image_sheet.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/helm_releases_screen.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/networks/network_list_screen.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_files_screen.h"
#include "features/volumes/volume_list_screen.h"
#include "memory_file_panels.h"
#include "platform/plugin_registry.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/server_picker.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_dialog_requests {

namespace {

using namespace storage;

// Looks through all descendants of `root`, skipping any that are not shown, and returns the first
// check box whose label equals `text` exactly. Returns null when none matches.
QCheckBox* checkBox(QWidget* root, const QString& text)
{
    for (QCheckBox* b : root->findChildren<QCheckBox*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// A policy for `environment` with every requirement off and self-approval on. So "Require
// approval" opens unticked, which the Return rows expect to be sent as false.
FakeJson policy(const char* environment)
{
    return {{"environment", environment}, {"requireApproval", false}, {"allowSelfApproval", true},
        {"requireChangeRequest", false}, {"requireRollbackPlan", false}, {"enforceMaintenanceWindow", false},
        {"maintenanceWindows", FakeJson::array()}};
}

// One repository with no token and default branch "main". The refs and file routes below answer
// for any id, so this record is enough for both Git rows.
FakeJson gitRepository()
{
    return {{"id", "r1"}, {"name", "shop"}, {"provider", "github"}, {"url", "https://git.example/shop.git"},
        {"hasToken", false}, {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}};
}

// One namespace, one ready node and one managed deployment with 1 of 1 replicas ready. This gives
// the cluster screen a deployment whose actions menu offers "Update".
FakeJson clusterOverview()
{
    return {{"namespaces", {"shop"}}, {"nodes", FakeJson::array({{{"name", "n1"}, {"ready", true}}})},
        {"deployments",
            FakeJson::array({{{"namespace", "shop"}, {"name", "web"}, {"image", "web:2"}, {"ready", 1}, {"replicas", 1},
                {"status", "Available"}, {"managed", true}}})},
        {"pods", FakeJson::array()}};
}

} // namespace

// Each data row builds its own screen against the fake started in init(). cleanup() resets the
// held request, the read counter, the dialog pointer and the answer, so nothing one row set up
// carries into the next.
class TestDialogRequests : public test::ScreenTest {
    Q_OBJECT

    std::shared_ptr<MemoryFilePanels> panels;
    std::unique_ptr<QWidget> owner;
    // What the row under test set up: the held request, the dialog it runs in, and the page's reads of what it
    // changes.
    std::shared_ptr<FakeControlPlane::Deferred> held;
    // The answer `held` is released with. Rows whose screen needs a body replace it; cleanup()
    // restores the empty 204.
    HttpResponse success = HttpResponse::empty(204);
    // Counts what the page has re-read. The test samples it before releasing the request and
    // expects it to grow afterwards.
    std::function<int()> reads;
    // A QPointer, so it becomes null if the dialog is deleted when it closes; the checks treat
    // null the same as hidden.
    QPointer<QDialog> opened;

    // The count is taken each time the function runs, not when it is built. It captures `this`, so
    // it is only valid while the fixture and its fake exist.
    std::function<int()> readsOf(const QByteArray& method, const QString& pattern)
    {
        return [this, method, pattern] { return fake->countOf(method, pattern); };
    }

    // Shows `page` in the navigator at `size` and hands the same pointer back, so a screen can be
    // built and shown in one expression.
    template <typename Page> Page* root(Page* page, QSize size = {1200, 800})
    {
        showNavigator(size, page);
        return page;
    }

    // The database page, with one credential; `page` is null until it has loaded.
    void databasePage(DatabaseDetailScreen*& page)
    {
        // Both routes answer at once; the detail must load before the page counts as shown.
        fake->onJson("GET", "/api/databases/d1", dbfix::detail(dbfix::instance("d1", "orders")));
        fake->onJson(
            "GET", "/api/databases/d1/credentials", FakeJson::array({dbfix::credential("c1", "Admin password")}));
        auto* shown = push(new DatabaseDetailScreen(client, "d1", true), {1000, 900});
        // On timeout QTRY_VERIFY records the failure and returns from this helper before `page` is
        // set, so `page` stays null and each caller checks it and returns.
        QTRY_VERIFY(shown->detail());
        page = shown;
    }

    // Chooses the entry `value` of the credential row's menu.
    void chooseOnCredential(DatabaseDetailScreen* page, const QString& value)
    {
        // Rows fill in after the credentials load; with one credential, the first row is the one
        // for c1.
        QTRY_VERIFY(!page->credentialsCard()->credentialRows().isEmpty());
        CredentialRow* row = page->credentialsCard()->credentialRows().constFirst();
        // The menu fills its entries as it shows.
        row->menu()->popup(QPoint(0, 0));
        // Triggers every action whose data equals `value`, not just the first; if nothing matches,
        // nothing happens and the caller's next wait fails.
        for (QAction* a : row->menu()->actions())
            if (a->data() == value)
                a->trigger();
        // Hides the menu again so it does not stay over the dialog the action opened.
        row->menu()->hide();
    }

    // Opens the dialog `name` through its screen and starts its request, which the fake holds; `opened` is
    // the dialog.
    void startRequest(const QString& name)
    {
        // If a wait below times out, the function returns before the last line. `opened` then
        // keeps the null value cleanup() left, and the caller stops on the recorded failure.
        QDialog* dialog = nullptr;
        if (name == "environment policy") {
            fake->onJson("GET", "/api/environment-policies", FakeJson::array({policy("test")}));
            // The held route is registered before the view opens, so the PUT that Save sends is
            // the one kept waiting.
            held = fake->defer("PUT", "/api/environment-policies/{env}");
            auto* view = root(new EnvironmentPoliciesView(client, true), {1024, 700});
            QToolButton* edit = nullptr;
            QTRY_VERIFY((edit = test::toolButton(view, "Edit policy")));
            edit->click();
            QTRY_VERIFY((dialog = test::shownWindow<PolicyDialog>()));
            // Ticks one requirement so the saved policy differs from the loaded one, then presses
            // Save, which sends the held PUT.
            checkBox(dialog, "Require a rollback plan")->click();
            test::button(dialog, "Save")->click();
            reads = readsOf("GET", "/api/environment-policies");
        } else if (name == "backup policy") {
            held = fake->defer("PUT", "/api/databases/d1/backup-policy");
            // The backup-policy answer is the database instance itself. The page then reads the
            // detail route again, which is what `reads` counts.
            success = HttpResponse::json(200, dbfix::instance("d1", "orders"));
            DatabaseDetailScreen* page = nullptr;
            databasePage(page);
            // A null page means databasePage already recorded the failure.
            if (!page)
                return;
            test::button(page, "Policy")->click();
            QTRY_VERIFY((dialog = test::shownWindow<QDialog>("backupPolicy")));
            test::button(dialog, "Save")->click();
            reads = readsOf("GET", "/api/databases/d1");
        } else if (name == "share a credential") {
            // One directory entry, so the picker fills to exactly one user and index 0 picks it.
            fake->onJson(
                "GET", "/api/users/directory", FakeJson::array({{{"id", "u-ann"}, {"email", "ann@example.com"}}}));
            fake->onJson("GET", "/api/secrets/c1/grants", FakeJson::array());
            held = fake->defer("PUT", "/api/secrets/c1/grants/{user}");
            // The grants list that comes back names the chosen user, and the dialog shows it.
            success = HttpResponse::json(200,
                FakeJson::array(
                    {{{"userId", "u-ann"}, {"email", "ann@example.com"}, {"createdAt", "2025-01-01T00:00:00Z"}}}));
            DatabaseDetailScreen* page = nullptr;
            databasePage(page);
            if (!page)
                return;
            chooseOnCredential(page, "share");
            ShareDialog* share = nullptr;
            QTRY_VERIFY((share = test::shownWindow<ShareDialog>()));
            QTRY_COMPARE(share->userPicker()->count(), 1);
            share->userPicker()->setCurrentIndex(0);
            share->shareButton()->click();
            dialog = share;
            // The answer is the list of grants, shown in the dialog.
            reads = [share = QPointer<ShareDialog>(share)] {
                return int(share && test::showsText(share, "ann@example.com"));
            };
        } else if (name == "pull an image" || name == "run a container") {
            // The image and server routes are shared by both image rows; only the held route and
            // the way into the dialog differ.
            fake->onJson(
                "GET", "/api/images", FakeJson::array({images::image("s1", "edge", "sha256:aaaa", {"nginx:1.25"})}));
            fake->onJson("GET", "/api/servers", FakeJson::array({images::server("s1", "edge")}));
            fake->onJson("GET", "/api/registries", FakeJson::array());
            auto* screen = root(new ImageListScreen(client, true));
            QTRY_COMPARE(screen->proxy()->rowCount(), 1);
            reads = readsOf("GET", "/api/images");
            if (name == "pull an image") {
                held = fake->defer("POST", "/api/servers/{sid}/images/pull");
                success = HttpResponse::json(200, opOk());
                test::button(screen, "Pull image")->click();
                PullImageSheet* sheet = nullptr;
                QTRY_VERIFY((sheet = test::shownWindow<PullImageSheet>()));
                // The server picker fills asynchronously; waiting for its one entry keeps
                // setCurrentIndex(0) from landing on an empty box.
                QTRY_COMPARE(sheet->serverPicker()->box()->count(), 1);
                sheet->serverPicker()->box()->setCurrentIndex(0);
                sheet->imageField()->edit()->setText("redis");
                sheet->pullButton()->click();
                dialog = sheet;
            } else {
                held = fake->defer("POST", "/api/servers/{id}/containers");
                success = HttpResponse::json(201, {{"success", true}, {"containerId", "c9"}});
                // The run dialog opens from the row's "run" action on the first table row, not
                // from a toolbar button.
                QVERIFY(clickAction(screen->table(), screen->proxy()->index(0, 0), "run"));
                QTRY_VERIFY((dialog = test::shownDialog("Create container")));
                test::field(dialog, "Container name")->edit()->setText("cache");
                test::button(dialog, "Create")->click();
            }
        } else if (name == "import from Git" || name == "deploy from Git") {
            fake->onJson("GET", "/api/git-repositories", FakeJson::array({gitRepository()}));
            fake->onJson("GET", "/api/compose-files", FakeJson::array());
            fake->onJson("GET", "/api/git-repositories/{id}/refs",
                {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "abc"}}})}, {"tags", FakeJson::array()}});
            fake->onJson("GET", "/api/servers", FakeJson::array({images::server("s1", "edge")}));
            fake->onJson("GET", "/api/git-repositories/{id}/file",
                {{"commit", "abcdef0123"}, {"content", "services: {}\n"},
                    {"parse", {{"valid", true}, {"errors", FakeJson::array()}}}});
            auto* screen = root(new GitRepositoriesScreen(client, true, [] {}), {1024, 700});
            reads = readsOf("GET", "/api/git-repositories");
            // Chooses both the button label and which request is held.
            const bool import = name == "import from Git";
            QTRY_VERIFY(test::button(screen, import ? "Import Compose file" : "Deploy from repository"));
            test::button(screen, import ? "Import Compose file" : "Deploy from repository")->click();
            QTRY_VERIFY((dialog = test::shownWindow<QDialog>()));
            if (import) {
                held = fake->defer("POST", "/api/git-repositories/{id}/import");
                success = HttpResponse::json(201,
                    {{"id", "cf-9"}, {"name", "shop"}, {"content", ""}, {"version", 1},
                        {"serviceNames", FakeJson::array()}, {"createdAt", "2026-12-01T10:00:00Z"},
                        {"updatedAt", "2026-12-01T10:00:00Z"}, {"gitRepositoryId", "r1"}, {"gitRef", "main"},
                        {"gitPath", "compose.yaml"}, {"gitCommit", "0123456789"}});
                // Preview is enabled only once the refs have loaded. Import is enabled only after
                // the preview has fetched the file, so each step waits for the previous one.
                QTRY_VERIFY(test::button(dialog, "Preview")->isEnabled());
                test::button(dialog, "Preview")->click();
                QTRY_VERIFY(test::button(dialog, "Import")->isEnabled());
                test::button(dialog, "Import")->click();
            } else {
                // The compose file is generated at once with 201; only the deployment POST that
                // follows is held.
                fake->onJson("POST", "/api/git-repositories/{id}/generate-compose",
                    {{"id", "cf-9"}, {"name", "shop"}, {"content", ""}, {"version", 1},
                        {"serviceNames", FakeJson::array()}, {"createdAt", "2026-12-01T10:00:00Z"},
                        {"updatedAt", "2026-12-01T10:00:00Z"}},
                    201);
                held = fake->defer("POST", "/api/deployments");
                success = HttpResponse::json(202, {{"deploymentId", "dep-7"}, {"status", "deploying"}});
                QList<QComboBox*> combos;
                // Waits until the dialog has exactly two combo boxes and the second holds its one
                // entry, then selects the first entry of each.
                QTRY_VERIFY((combos = dialog->findChildren<QComboBox*>()).size() == 2 && combos.at(1)->count() == 1);
                combos.at(0)->setCurrentIndex(0);
                combos.at(1)->setCurrentIndex(0);
                test::button(dialog, "Deploy")->click();
            }
        } else if (name == "delete a volume") {
            fake->onJson("GET", "/api/volumes", FakeJson::array({volume("s1", "edge", "pg")}));
            held = fake->defer("DELETE", "/api/servers/{sid}/volumes/{name}");
            success = HttpResponse::json(200, opOk());
            auto* screen = root(new VolumeListScreen(client, true));
            QTRY_VERIFY(!screen->isLoading() && screen->proxy()->rowCount() == 1);
            QVERIFY(clickAction(screen->table(), screen->proxy()->index(0, 0), "delete"));
            VolumeDeleteDialog* remove = nullptr;
            QTRY_VERIFY((remove = test::shownWindow<VolumeDeleteDialog>()));
            // Types the volume's name into the confirmation field before pressing the action
            // button that sends the delete.
            QTest::keyClicks(remove->confirmEdit(), "pg");
            remove->actionButton()->click();
            dialog = remove;
            reads = readsOf("GET", "/api/volumes");
        } else if (name == "save a volume file") {
            // One six-byte file in the list; its content loads at once, and the held request is
            // the PUT that writes it back. The answer stays the default empty 204.
            const QString files = "/api/servers/{sid}/volumes/{name}/files";
            fake->onJson("GET", files,
                FakeJson::array({{{"name", "a.txt"}, {"isDirectory", false}, {"isSymlink", false}, {"sizeBytes", 6}}}));
            fake->on("GET", files + "/content", HttpResponse::text(200, "hello\n", "application/octet-stream"));
            held = fake->defer("PUT", files + "/content");
            auto* screen = root(
                new VolumeFilesScreen(client, VolumeSummary::fromJson(volume("s1", "edge", "data", true)), true));
            QTRY_COMPARE(screen->list()->count(), 1);
            QListWidget* list = screen->list();
            // Clicking the item's centre in the viewport opens the screen's file dialog with the
            // content loaded.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QTRY_VERIFY((dialog = screen->fileDialog()));
            test::button(dialog, "Save")->click();
            reads = readsOf("GET", files);
        } else if (name == "create a network") {
            fake->onJson("GET", "/api/networks", FakeJson::array());
            fake->onJson("GET", "/api/servers", FakeJson::array({images::server("s1", "edge")}));
            held = fake->defer("POST", "/api/servers/{sid}/networks");
            success = HttpResponse::json(201, opOk());
            auto* screen = root(new NetworkListScreen(client, true));
            QTRY_VERIFY(!screen->isLoading());
            test::button(screen, "Create network")->click();
            QTRY_VERIFY((dialog = test::shownDialog("Create network")));
            // The server picker fills asynchronously; its one server must be selected before
            // Create has a target.
            auto* picker = dialog->findChild<ServerPicker*>();
            QTRY_COMPARE(picker->box()->count(), 1);
            picker->box()->setCurrentIndex(0);
            test::field(dialog, "Name")->edit()->setText("backend");
            test::button(dialog, "Create")->click();
            reads = readsOf("GET", "/api/networks");
        } else if (name == "update a Kubernetes workload") {
            const QString workload = "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}";
            fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", clusterOverview());
            // The PUT sent by "Update" is answered here, and its answer builds the review dialog.
            fake->onJson("PUT", workload, {{"schedule", {{"placements", {{"n1", 1}}}}}});
            auto* screen = root(new KubernetesClusterScreen(client, {{"id", "c1"}, {"name", "prod"}}, true));
            QTRY_VERIFY(screen->namespaceChoice());
            QVERIFY(k8stest::choose(screen->findChild<QToolButton*>("deploymentActions"), "Update"));
            QTRY_VERIFY((dialog = test::shownDialog("Update deployment")));
            test::button(dialog, "Update")->click();
            QDialog* review = nullptr;
            QTRY_VERIFY((review = test::shownDialog("Review update")));
            // The held route is added only after the review has opened, so the earlier PUT is
            // answered and only the one Apply sends waits.
            held = fake->defer("PUT", workload);
            success = HttpResponse::json(200, FakeJson::object());
            test::button(review, "Apply")->click();
            reads = readsOf("GET", "/api/kubernetes/clusters/{id}/overview");
        } else if (name == "install a Helm chart") {
            const QString releases = "/api/kubernetes/clusters/{id}/helm";
            fake->onJson("GET", releases, FakeJson::array());
            // As with the workload, the POST that produces the review is answered at once, and the
            // held one is added after the review opens.
            fake->onJson("POST", releases, {{"name", "api"}, {"chart", "nginx"}, {"chartVersion", "1.2.0"}});
            auto* screen = root(new HelmReleasesScreen(client, "c1", "Prod", {"apps"}, "apps", true));
            QTRY_COMPARE(screen->message(), QStringLiteral("No Helm releases in this namespace."));
            screen->findChild<QToolButton*>("installButton")->click();
            HelmInstallDialog* install = nullptr;
            QTRY_VERIFY((install = test::shownWindow<HelmInstallDialog>()));
            install->nameEdit()->setText("api");
            install->valuesEdit()->setPlainText("{}");
            // The memory file panel hands this file to the chart button instead of showing a
            // picker; the wait below covers the chart being read.
            panels->next = PickedFile{"api-1.2.0.tgz", 4, "tgz!", {}};
            install->chartButton()->click();
            QTRY_VERIFY(install->chart().has_value());
            install->reviewButton()->click();
            QDialog* review = nullptr;
            QTRY_VERIFY((review = test::shownDialog("Review Helm release")));
            held = fake->defer("POST", releases);
            success = HttpResponse::json(200, FakeJson::object());
            test::button(review, "Apply")->click();
            // The install dialog, not its review, is the dialog whose Esc, close button and Cancel
            // are checked.
            dialog = install;
            reads = readsOf("GET", releases);
        } else {
            // An unknown row name fails the row at once.
            QFAIL(qPrintable("no dialog " + name));
        }
        opened = dialog;
    }

private slots:
    // Applied once for every row, before any screen is built.
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // A fresh fake per row. The memory panels answer file picks from `panels->next`, which the
        // Helm row sets before pressing the chart button.
        panels = std::make_shared<MemoryFilePanels>();
        PluginRegistry::instance().registerFilePanels(panels);
    }
    void cleanup()
    {
        // The per-row state is cleared first, then the fake is torn down, then the file panels are
        // unregistered.
        held.reset();
        reads = {};
        opened = nullptr;
        success = HttpResponse::empty(204);
        tearDown();
        owner.reset();
        PluginRegistry::instance().registerFilePanels(nullptr);
    }

    // Every kind of dialog that sends a request while it is open: Esc and the window's close button wait
    // while the request runs, and so does the dialog's dismissing button; the answer then closes the dialog
    // (or shows in it) and the page reads again what the request changed.
    void escWaitsForTheAnswer_data()
    {
        // `closes` is false only for the share dialog, whose answer stays in the dialog.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("dismiss"); // its dismissing button
        QTest::addColumn<bool>("closes");     // whether success closes it
        QTest::newRow("environment policy") << "environment policy"
                                            << "Cancel" << true;
        QTest::newRow("backup policy") << "backup policy"
                                       << "Cancel" << true;
        QTest::newRow("share a credential") << "share a credential"
                                            << "Close" << false;
        QTest::newRow("pull an image") << "pull an image"
                                       << "Cancel" << true;
        QTest::newRow("run a container") << "run a container"
                                         << "Cancel" << true;
        QTest::newRow("import from Git") << "import from Git"
                                         << "Cancel" << true;
        QTest::newRow("deploy from Git") << "deploy from Git"
                                         << "Cancel" << true;
        QTest::newRow("delete a volume") << "delete a volume"
                                         << "Cancel" << true;
        QTest::newRow("save a volume file") << "save a volume file"
                                            << "Close" << true;
        QTest::newRow("create a network (a form)") << "create a network"
                                                   << "Cancel" << true;
        QTest::newRow("update a Kubernetes workload") << "update a Kubernetes workload"
                                                      << "Cancel" << true;
        QTest::newRow("install a Helm chart") << "install a Helm chart"
                                              << "Cancel" << true;
    }
    void escWaitsForTheAnswer()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, dismiss);
        QFETCH(bool, closes);
        startRequest(dialog);
        // A failed wait inside startRequest only returns from that helper, so the row stops here
        // instead of using a missing dialog.
        if (QTest::currentTestFailed())
            return;
        QPointer<QDialog> open = opened;
        QVERIFY(open);
        // Waits until the fake really holds the request, so the keys below arrive while it runs.
        QTRY_VERIFY(held->pending());
        // Esc goes to the focused widget when there is one, the way a keypress would reach it;
        // otherwise it goes to the dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : open.data(), Qt::Key_Escape);
        // close() stands for the window's close button.
        open->close();
        QVERIFY2(open && open->isVisible(), "closed while its request runs");
        QAbstractButton* dismissing = test::button(open, dismiss);
        QVERIFY(dismissing);
        QVERIFY2(!dismissing->isEnabled(), "its dismissing button closes it while its request runs");
        // The count is sampled before the release. For the share row it is 0 here, since the email
        // is not shown yet.
        const int before = reads();
        held->release(success);
        QTRY_VERIFY2(reads() > before, "nothing read again after the change");
        if (closes) {
            // Either hidden or already deleted counts as closed.
            QTRY_VERIFY(!open || !open->isVisible());
            return;
        }
        // A dialog that shows the answer itself closes once it has.
        QTRY_VERIFY(dismissing->isEnabled());
        QTest::keyClick(open, Qt::Key_Escape);
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // "Credentials file" shows a file that can be downloaded once: Esc and the window's close button leave it
    // open (also after "Copy"), and only "I've saved it" closes it.
    void aSecretShownOnceClosesOnlyByItsButton()
    {
        // The download answers at once; the dialog it opens is what must resist closing.
        fake->on("POST", "/api/secrets/{id}/download", HttpResponse::text(200, "DB_USER=app_admin\n"));
        DatabaseDetailScreen* page = nullptr;
        databasePage(page);
        if (!page)
            return;
        // "download" first asks for confirmation in its own dialog before fetching the file.
        chooseOnCredential(page, "download");
        QDialog* ask = nullptr;
        QTRY_VERIFY((ask = test::shownDialog("Download credentials?")));
        test::button(ask, "Download")->click();
        QPointer<QDialog> file;
        QTRY_VERIFY((file = test::shownWindow<QDialog>("credentialsFileDialog")));
        // Waits until the file dialog is active, so the Esc below reaches it and not the page.
        QTRY_VERIFY(file->isActiveWindow());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        file->close();
        QVERIFY2(file && file->isVisible(), "the file is gone before the user said it was saved");
        // Copy is pressed before the second Esc, so the check below also covers a dialog whose
        // content was just copied.
        test::button(file, "Copy")->click();
        QTest::keyClick(file, Qt::Key_Escape);
        QVERIFY(file && file->isVisible());
        test::button(file, "I've saved it")->click();
        QTRY_VERIFY(!file || !file->isVisible());
    }

    // A check box or switch takes Space as a toggle and Return as the dialog's default action: Return sends
    // what the dialog shows, the choice as the user left it.
    void returnOnAChoiceRunsTheDefault_data()
    {
        QTest::addColumn<QString>("dialog");
        // An empty choice leaves focus where the dialog put it on opening.
        QTest::addColumn<QString>("choice"); // the check box or switch focused; empty: where the dialog opened
        QTest::addColumn<bool>("space");     // Space pressed on it first
        QTest::addColumn<QByteArray>("key"); // the member of the request that carries the choice
        // The value the request must carry for `key`. It is what the dialog showed, because Return
        // must not toggle the choice.
        QTest::addColumn<bool>("sent");
        // Space ticks Internal, so `internal` goes out as true.
        QTest::newRow("create network, Internal ticked with Space")
            << "create a network"
            << "Internal (no external connectivity)" << true << QByteArray("internal") << true;
        QTest::newRow("Test policy, as it opened") << "environment policy"
                                                   << "" << false << QByteArray("requireApproval") << false;
        // Focused but not pressed with Space, so Return must still send false, as the policy
        // loaded.
        QTest::newRow("Test policy, Require approval")
            << "environment policy"
            << "Require approval" << false << QByteArray("requireApproval") << false;
        // No Space here, so the value sent is whatever the dialog showed when it opened.
        QTest::newRow("backup policy, Consistent backups")
            << "backup policy"
            << "Consistent backups" << false << QByteArray("consistent") << true;
    }
    // Unlike escWaitsForTheAnswer, the write routes here answer immediately; only the request body
    // and the closing are checked.
    void returnOnAChoiceRunsTheDefault()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, choice);
        QFETCH(bool, space);
        QFETCH(QByteArray, key);
        QFETCH(bool, sent);
        QPointer<QDialog> open;
        QString path;
        if (dialog == "create a network") {
            fake->onJson("GET", "/api/networks", FakeJson::array());
            fake->onJson("GET", "/api/servers", FakeJson::array({images::server("s1", "edge")}));
            fake->onJson("POST", "/api/servers/{sid}/networks", opOk(), 201);
            auto* screen = root(new NetworkListScreen(client, true));
            QTRY_VERIFY(!screen->isLoading());
            test::button(screen, "Create network")->click();
            QTRY_VERIFY((open = test::shownDialog("Create network")));
            auto* picker = open->findChild<ServerPicker*>();
            QTRY_COMPARE(picker->box()->count(), 1);
            picker->box()->setCurrentIndex(0);
            test::field(open, "Name")->edit()->setText("backend");
            path = "/api/servers/{sid}/networks";
        } else if (dialog == "environment policy") {
            fake->onJson("GET", "/api/environment-policies", FakeJson::array({policy("test")}));
            fake->on("PUT", "/api/environment-policies/{env}", HttpResponse::empty(204));
            auto* view = root(new EnvironmentPoliciesView(client, true), {1024, 700});
            QTRY_VERIFY(test::toolButton(view, "Edit policy"));
            test::toolButton(view, "Edit policy")->click();
            QTRY_VERIFY((open = test::shownWindow<PolicyDialog>()));
            path = "/api/environment-policies/{env}";
        } else {
            fake->on(
                "PUT", "/api/databases/d1/backup-policy", HttpResponse::json(200, dbfix::instance("d1", "orders")));
            DatabaseDetailScreen* page = nullptr;
            databasePage(page);
            if (!page)
                return;
            test::button(page, "Policy")->click();
            QTRY_VERIFY((open = test::shownWindow<QDialog>("backupPolicy")));
            path = "/api/databases/d1/backup-policy";
        }
        // Keys go to the focused widget, so the dialog must be active and hold focus before any
        // key is sent.
        QTRY_VERIFY(open->isActiveWindow());
        QTRY_VERIFY(open->isAncestorOf(QApplication::focusWidget()));
        if (!choice.isEmpty()) {
            // A switch is found by its object name; if no child has that name, the visible check
            // box with that label is used.
            QWidget* control = open->findChild<QWidget*>(choice);
            if (!control)
                control = checkBox(open, choice);
            QVERIFY2(control, qPrintable(choice));
            // Tab focus reason, so the control takes focus the way keyboard navigation would give
            // it.
            control->setFocus(Qt::TabFocusReason);
        }
        QWidget* focused = QApplication::focusWidget();
        if (space)
            QTest::keyClick(focused, Qt::Key_Space);
        QTest::keyClick(focused, Qt::Key_Return);
        // Exactly one write to the path, by either method: Return submitted once, and Space did
        // not submit as well.
        QTRY_COMPARE(fake->countOf("PUT", path) + fake->countOf("POST", path), 1);
        // The network row posts and the policy rows put, so the recorded request is looked up with
        // that method.
        const HttpRequest request = fake->requestsTo(dialog == "create a network" ? "POST" : "PUT", path).constFirst();
        QCOMPARE(request.json().at(key.toStdString()), FakeJson(sent));
        // After the immediate answer the dialog closes, whether hidden or deleted.
        QTRY_VERIFY(!open || !open->isVisible());
    }
};

} // namespace tst_dialog_requests

VORNICK_TEST_MAIN(tst_dialog_requests, TestDialogRequests)
#include "tst_dialog_requests.moc"
