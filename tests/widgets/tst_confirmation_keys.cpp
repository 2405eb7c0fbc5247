// Every confirmation of the panel, opened through its screen against the fake control plane, and a key
// pressed as it opens. What the key does follows what the confirmed action does, not its button's
// colour: Return or keypad Enter declines a step that takes something away, replaces something live or goes on
// despite a warning (nothing is sent), and runs a routine one; in a comment prompt it writes a line break; a deliberate
// press of the confirming button (Tab to it, then Return or Space) runs the step. A volume delete that offers force
// after an "in use" refusal is such a question too.
#include "../containers/container_fixtures.h"
#include "../databases/backup_fixtures.h"
#include "../databases/database_fixtures.h"
#include "../images/image_fixtures.h"
#include "../kubernetes/kubernetes_test_helpers.h"
#include "../servers/server_fixtures.h"
#include "api/api_client.h"
#include "api/run_detached.h"
#include "features/alerts/alert_rule_row.h"
#include "features/alerts/alerts_screen.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/compose_version_history_screen.h"
#include "features/compose/dense_row_list.h"
#include "features/compose/env_var_groups_screen.h"
#include "features/containers/container_bulk_bar.h"
#include "features/containers/container_detail_screen.h"
#include "features/containers/container_list_screen.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_schedules_screen.h"
#include "features/containers/container_table.h"
#include "features/containers/container_table_delegate.h"
#include "features/containers/container_table_model.h"
#include "features/containers/container_tree_view.h"
#include "features/databases/credential_row.h"
#include "features/databases/credentials_card.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/deployments/backups_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/git_repositories_screen.h"
#include "features/governance/approvals_view.h"
#include "features/images/image_list_screen.h"
#include "features/images/image_table_model.h"
#include "features/images/registries_screen.h"
#include "features/kubernetes/helm_history_dialog.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/helm_releases_screen.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/kubernetes/kubernetes_screen.h"
#include "features/networks/network_list_screen.h"
#include "features/networks/network_table_model.h"
#include "features/servers/server_card_delegate.h"
#include "features/servers/server_grid_view.h"
#include "features/servers/server_list_model.h"
#include "features/servers/server_list_screen.h"
#include "features/servers/server_menu_button.h"
#include "features/users/user_list_screen.h"
#include "features/users/user_row.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_files_screen.h"
#include "features/volumes/volume_list_screen.h"
#include "features/volumes/volume_table_model.h"
#include "memory_file_panels.h"
#include "platform/plugin_registry.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/segmented_buttons.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace tst_confirmation_keys {

namespace {

// What the confirmed step does: takes something away (removes, disconnects, uninstalls, restores over,
// rolls back, forces or overwrites, replaces something live, goes on despite a warning), is routine, or asks
// for a comment in a field that takes Return.
enum class Effect { TakesAway, Routine, Comment };

// One row of the table below, and through confirmationKeys_data one to three test rows. The name
// picks the branch of open() that builds the screen. The title finds the dialog with
// test::shownDialog. The confirm text finds the button that Tab must reach. The effect decides
// what plain Return should do.
struct Confirmation {
    const char* name;    // what open() opens
    const char* title;   // the dialog's window title
    const char* confirm; // its confirming button
    // TakesAway makes Return a "declined" row, Routine a "ran" row and Comment a "stays" row.
    // Every effect except Routine also gets a "Tab, Return" row that expects the step to run.
    Effect effect;
    bool enter = false; // tried with keypad Enter too
};

using enum Effect;

// Each entry expands to a Return row, an Enter row when its fifth field is true, and a "Tab,
// Return" row unless Routine. "disconnect cluster" gives three rows (declined, declined, ran);
// "review Kubernetes deployment" gives only "Return → ran". Some titles repeat, such as "Deploy
// shop to build" and "Review Helm release". Only the name, through the fake answers open() sets
// up, tells those cases apart. A name that no branch of open() matches fails the row.
const Confirmation confirmations[] = {
    {"disconnect cluster", "Disconnect cluster?", "Disconnect", TakesAway, true},
    {"delete local cluster", "Delete local cluster?", "Delete cluster", TakesAway, true},
    {"delete Kubernetes deployment", "Delete deployment?", "Delete", TakesAway, true},
    {"roll back Kubernetes deployment", "Roll back deployment?", "Roll back", TakesAway},
    {"review Kubernetes deployment", "Review deployment", "Apply", Routine},
    // The dry run of an update reviewed: applying it replaces the running workload.
    {"review Kubernetes update", "Review update", "Apply", TakesAway, true},
    {"uninstall Helm release", "Uninstall Helm release?", "Uninstall", TakesAway, true},
    {"roll back Helm release", "Roll back Helm release?", "Roll back", TakesAway},
    {"review Helm install", "Review Helm release", "Apply", Routine},
    // A release of that name runs already: applying upgrades it.
    {"review Helm upgrade", "Review Helm release", "Apply", TakesAway, true},
    {"deploy after a clean preview", "Deploy shop to build", "Deploy", Routine},
    // The preview found port conflicts.
    {"deploy anyway", "Deploy shop to build", "Deploy anyway", TakesAway, true},
    // A medium risk is a warning: deploying goes on despite it.
    {"deploy despite a warning", "Deploy shop to build", "Deploy", TakesAway},
    {"restore backup", "Restore this backup?", "Restore", TakesAway, true},
    {"remove stack", "Remove this stack?", "Remove", TakesAway},
    {"roll back stack", "Roll back to revision 2?", "Roll back", TakesAway},
    {"remove Git repository", "Remove acme/shop?", "Remove", TakesAway},
    {"reject request on its deployment", "Reject: Scale web to 3", "Reject", Comment},
    {"cancel request on its deployment", "Cancel: Scale web to 3", "Cancel request", Comment},
    {"approve request", "Approve: Redeploy", "Approve", Comment},
    {"reject request in approvals", "Reject: Redeploy", "Reject", Comment},
    {"force-kill container", "Force-kill container?", "Force-kill", TakesAway},
    {"remove container on its page", "Remove container?", "Remove", TakesAway},
    {"roll back container image", "Rollback to previous image?", "Rollback", TakesAway},
    {"remove container in the list", "Remove container?", "Remove", TakesAway},
    {"remove selected containers", "Remove 2 container(s)?", "Remove", TakesAway},
    {"delete schedule", "Delete schedule?", "Delete", TakesAway, true},
    {"set log end time", "Set an end time too?", "Set end time", Routine},
    {"remove image", "Remove image?", "Remove", TakesAway},
    {"remove registry", "Remove Acme?", "Remove", TakesAway},
    {"remove network", "Remove network?", "Remove", TakesAway},
    {"open large file", "Open a large file?", "Open anyway", TakesAway, true},
    {"delete variable group", "Delete \"db\"?", "Delete", TakesAway},
    {"delete Compose file", "Delete shop?", "Delete", TakesAway},
    {"restore Compose version", "Restore version 1?", "Restore", TakesAway},
    {"discard Compose edits", "Discard unsaved changes?", "Discard", TakesAway},
    {"switch Compose to Visual", "Some settings aren't shown in Visual mode", "Switch anyway", TakesAway},
    {"migrate database", "Migrate into d1-db?", "Migrate", TakesAway},
    {"refresh database", "Replace d1-db data?", "Refresh", TakesAway},
    {"remove database", "Remove d1-db?", "Remove", TakesAway},
    {"rotate password", "Rotate admin password?", "Rotate", TakesAway},
    {"revoke login", "Revoke tmp_c2?", "Revoke", TakesAway},
    {"download credentials", "Download credentials?", "Download", Routine},
    {"close unsaved password", "Close without saving the password?", "Close", TakesAway},
    {"terminate Postgres session", "Terminate session?", "Confirm", TakesAway},
    {"delete Postgres database", "Delete reports?", "Confirm", TakesAway},
    {"delete alert rule", "Delete \"Forks\"?", "Delete", TakesAway},
    {"remove server", "Remove gone?", "Remove server", TakesAway},
    {"delete user", "Delete user", "Delete", TakesAway},
    // The name typed and Return pressed, or Delete clicked; refused as in use, the dialog offers force.
    {"force volume delete after Return", "Delete volume?", "Force delete", TakesAway, true},
    {"force volume delete after a click", "Delete volume?", "Force delete", TakesAway},
};

// Matches the visible text or, failing that, the action's data as a string, and returns the first
// match or nullptr. The database actions are looked up by data values such as "migrate" or
// "remove", while most menus match their text.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    // Visits the actions in menu order, so with two equal labels the earlier one wins.
    for (QAction* a : menu->actions())
        if (a->text() == text || a->data().toString() == text)
            return a;
    // Callers trigger the result directly, so the label must exist on the menu when this is
    // called.
    return nullptr;
}

// Skips hidden and disabled buttons. A QTRY_VERIFY on this therefore waits until the button is
// both shown and usable, not merely created.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    // findChildren searches recursively, so a button anywhere under root, including inside an open
    // dialog parented to it, can match.
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == text)
            return b;
    return nullptr;
}

// The requests to `pattern` that `keep` accepts (by their query).
std::function<int()> requestsTo(
    FakeControlPlane* fake, QByteArray method, QString pattern,
    std::function<bool(const HttpRequest&)> keep = [](const HttpRequest&) { return true; })
{
    // The lambda captures the fake, the route and the filter by value and counts when called, not
    // now. So ran() reports requests made up to the moment it is polled, including any sent after
    // the key press.
    return [fake, method, pattern, keep] {
        // The count starts from zero on every call and re-scans the fake's whole log, so repeated
        // polling inside QTRY_COMPARE never double-counts.
        int n = 0;
        // keep returns bool, which adds as 0 or 1. A filter that rejects every request therefore
        // gives 0 rather than an error.
        for (const HttpRequest& r : fake->requestsTo(method, pattern))
            n += keep(r);
        return n;
    };
}

// Review dialogs send a dry run before the question appears. Dropping requests whose target
// mentions "dryRun" keeps that validation call from counting as the confirmed step.
bool withoutDryRun(const HttpRequest& r)
{
    return !r.target.contains("dryRun");
}

// open() passes "kind-dev" for the local case and an empty string otherwise. It expects the DELETE
// on /local-clusters/{id} for the first and on /clusters/{id} for the second.
FakeJson cluster(const char* localKindName)
{
    return {{"id", "k1"}, {"name", "c1"}, {"apiServer", "https://10.0.0.1:6443"}, {"localKindName", localKindName}};
}

// One namespace "shop", one ready node and one managed deployment "web". That single deployment is
// the row the deploymentActions menu acts on in the Kubernetes branches.
FakeJson clusterOverview()
{
    return {{"namespaces", {"shop"}}, {"nodes", FakeJson::array({{{"name", "n1"}, {"ready", true}}})},
        {"deployments",
            FakeJson::array({{{"namespace", "shop"}, {"name", "web"}, {"image", "web:2"}, {"ready", 1}, {"replicas", 1},
                {"status", "Available"}, {"managed", true}}})},
        {"pods", FakeJson::array()}};
}

// Starts from a healthy running detail at revision 3 and lets each key of extra overwrite or add.
// Passing {"openRequests", pendingScale()} replaces the empty array; passing "rollbackTarget" adds
// a key the base lacks.
FakeJson deploymentDetail(FakeJson extra = FakeJson::object())
{
    FakeJson d{{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", 3},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", {{"web", 2}}},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", {"web"}}, {"openRequests", FakeJson::array()}};
    // Structured bindings over items() copy every key of extra, so a caller can override any base
    // field, not only add new ones.
    for (const auto& [key, value] : extra.items())
        d[key] = value;
    return d;
}

// A single pending request r1 that scales web to 3 replicas. The table expects the titles "Reject:
// Scale web to 3" and "Cancel: Scale web to 3" for it.
FakeJson pendingScale()
{
    return FakeJson::array({{{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "scale"},
        {"params", {{"service", "web"}, {"replicas", 3}}}, {"status", "pending_approval"},
        {"requestedByEmail", "ann@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}}});
}

// The display name is the id with "-db" appended, so "d1" becomes "d1-db", the name in "Migrate
// into d1-db?" and "Remove d1-db?". The version string is overwritten afterwards.
FakeJson postgres(const std::string& id, const std::string& version)
{
    FakeJson i = dbfix::instance(id, id + "-db");
    i["version"] = version;
    return i;
}

// Builds the database detail around the instance and puts the given backup list on it. This is how
// each migration or refresh source offers a backup to restore from.
FakeJson withBackups(FakeJson instance, FakeJson backups)
{
    FakeJson d = dbfix::detail(std::move(instance));
    d["backups"] = std::move(backups);
    return d;
}

// Compose file cf-1 named "shop" at version 3 with one web service. It serves as the list entry,
// the editor's file and the restore endpoint's answer.
FakeJson composeFile()
{
    return {{"id", "cf-1"}, {"name", "shop"}, {"content", "services:\n  web:\n    image: nginx:1.25\n"}, {"version", 3},
        {"serviceNames", {"web"}}, {"createdAt", "2026-10-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}};
}

// Clicks the table action `label` in the row of the container `key`.
void clickContainerAction(ContainerListScreen* screen, const QString& key, const QString& label)
{
    // The Actions column cell of the container's row is where the delegate paints its buttons, so
    // the click point is computed inside that cell's rectangle.
    ContainerTreeView* view = screen->table()->view();
    const QModelIndex index = screen->model()->containerIndex(key).siblingAtColumn(ContainerTableModel::Actions);
    QVERIFY(index.isValid());
    // Scrolling first makes visualRect return on-screen coordinates. Without it a row below the
    // fold would give a rect the click cannot reach.
    view->scrollTo(index);
    const ContainerTableModel::Row* row = screen->model()->rowAt(index);
    // Rebuilds the button layout from the same inputs the row is drawn with: the rect, container
    // state, connection and read-only flag. The clicked point then lands on the button carrying
    // that label.
    for (const ContainerActionButton& b : containerActionButtons(view->visualRect(index),
             row->container.container.state, row->view.connected, screen->model()->isReadOnly()))
        if (b.label == label) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b.rect.center());
            return;
        }
    // Reached only when no button in that row carries the label, for example when the row's state
    // does not show it.
    QFAIL(qPrintable("no button " + label));
}

} // namespace

// Drives every confirmation in the table. open() builds the screen against the fake and starts the
// step. The test function waits for the dialog, optionally Tabs to the confirming button, presses
// a key, and judges the result through ran.
class TestConfirmationKeys : public test::ScreenTest {
    Q_OBJECT

    // How many times the confirmed step ran: its requests, or what it did on screen.
    std::function<int()> ran;
    // Registered with PluginRegistry in init and unregistered in cleanup. The Helm install branch
    // sets next on it so the chart button picks "web-1.2.0.tgz" without a real file dialog.
    std::shared_ptr<MemoryFilePanels> panels;

    // Shows the page in the navigator at the given size, 1100×800 by default, and hands the page
    // back with its own type so callers can reach its accessors.
    template <typename Page> Page* root(Page* page, QSize size = {1100, 800})
    {
        showNavigator(size, page);
        return page;
    }

    // Opens the screen of confirmation `name` and starts its step; the question is then on its way.
    void open(const QString& name)
    {
        using namespace dbfix;
        using storage::clickAction;
        // Both cluster cases share one screen. Only the localKindName of the listed cluster and
        // the DELETE route counted afterwards differ.
        if (name == "disconnect cluster" || name == "delete local cluster") {
            const bool local = name == "delete local cluster";
            fake->onJson("GET", "/api/kubernetes/clusters", FakeJson::array({cluster(local ? "kind-dev" : "")}));
            fake->on("DELETE", "/api/kubernetes/*", HttpResponse::empty(204));
            auto* screen = root(new KubernetesScreen(client, true));
            QToolButton* remove = nullptr;
            // The remove button exists only once the cluster list has loaded, so it is polled
            // rather than looked up once.
            QTRY_VERIFY((remove = screen->findChild<QToolButton*>("removeCluster")));
            remove->click();
            // The route chosen here must match the cluster shape served above. Otherwise a
            // confirmed step would count 0 and a "ran" row would fail.
            ran = requestsTo(
                fake, "DELETE", local ? "/api/kubernetes/local-clusters/{id}" : "/api/kubernetes/clusters/{id}");
        } else if (name.contains("Kubernetes deployment") || name == "review Kubernetes update") {
            // The overview feeds the screen's namespace choice and the web deployment row. The
            // revisions list gives the rollback dialog two revisions, the second marked current.
            fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview", clusterOverview());
            fake->on("DELETE", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", HttpResponse::empty(204));
            fake->onJson("GET", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/revisions",
                FakeJson::array({{{"revision", 1}, {"image", "web:1"}, {"createdAt", "2026-01-01"}},
                    {{"revision", 2}, {"image", "web:2"}, {"createdAt", "2026-02-01"}, {"current", true}}}));
            fake->on("POST", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/rollback", HttpResponse::empty(200));
            // Creation answers a dry run with {"valid": true} and a real POST with 201. The review
            // dialog can validate first, and only the real POST passes withoutDryRun.
            fake->on("POST", "/api/kubernetes/clusters/{id}/workloads", [](const HttpRequest& r, const auto&) {
                return r.target.contains("dryRun") ? HttpResponse::json(200, {{"valid", true}})
                                                   : HttpResponse::json(201, {{"name", "api"}});
            });
            // Updates follow the same rule: a dry-run PUT returns validity and a real one returns
            // an empty object.
            fake->on(
                "PUT", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", [](const HttpRequest& r, const auto&) {
                    return HttpResponse::json(
                        200, r.target.contains("dryRun") ? FakeJson{{"valid", true}} : FakeJson::object());
                });
            // The third argument is passed as true here, as for most screens in this file that
            // carry out these steps.
            auto* screen = root(new KubernetesClusterScreen(client, {{"id", "c1"}, {"name", "prod"}}, true));
            // The namespace choice appears only after the overview arrives. Until then the
            // deploymentActions menu has no deployment to act on.
            QTRY_VERIFY(screen->namespaceChoice());
            auto* actions = screen->findChild<QToolButton*>("deploymentActions");
            // The name's first word picks the deployment action. "roll back" and "review" also
            // lead through an intermediate dialog before the question opens.
            if (name.startsWith("delete")) {
                QVERIFY(k8stest::choose(actions, "Delete"));
                ran = requestsTo(fake, "DELETE", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}");
            } else if (name.startsWith("roll back")) {
                QVERIFY(k8stest::choose(actions, "History and rollback"));
                QDialog* revisions = nullptr;
                QTRY_VERIFY((revisions = test::shownDialog("web revisions")));
                QTRY_VERIFY(revisions->findChild<QPushButton*>("chooseRevision"));
                // Choosing a revision in the "web revisions" dialog is what raises the "Roll back
                // deployment?" question.
                revisions->findChild<QPushButton*>("chooseRevision")->click();
                ran = requestsTo(
                    fake, "POST", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/rollback", withoutDryRun);
            } else if (name == "review Kubernetes update") {
                QVERIFY(k8stest::choose(actions, "Update"));
                QDialog* form = nullptr;
                QTRY_VERIFY((form = test::shownDialog("Update deployment")));
                // Submitting the Update form sends the dry-run PUT and then shows "Review update",
                // whose Apply replaces the running workload.
                test::button(form, "Update")->click();
                ran = requestsTo(fake, "PUT", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", withoutDryRun);
            } else {
                QTRY_VERIFY(pushButton(screen, "Deploy workload"));
                pushButton(screen, "Deploy workload")->click();
                QDialog* form = nullptr;
                QTRY_VERIFY((form = test::shownDialog("Deploy to Kubernetes")));
                // Name "api" and image "api:3" make a new workload. Its review is the routine
                // "Review deployment" case.
                k8stest::field(form, "Deployment name")->setText("api");
                k8stest::field(form, "Container image")->setText("api:3");
                test::button(form, "Deploy")->click();
                ran = requestsTo(fake, "POST", "/api/kubernetes/clusters/{id}/workloads", withoutDryRun);
            }
        } else if (name.contains("Helm")) {
            // Every Helm route hangs off this prefix. The fake expands {id}, {ns} and {name} as
            // wildcards.
            const QString releases = "/api/kubernetes/clusters/{id}/helm";
            fake->onJson("GET", releases,
                FakeJson::array({{{"name", "web"}, {"chart", "nginx"}, {"chartVersion", "1.2.0"},
                    {"status", "deployed"}, {"revision", 3}}}));
            fake->on("DELETE", releases + "/{ns}/{name}", HttpResponse::empty(204));
            fake->onJson("GET", releases + "/{ns}/{name}/history",
                FakeJson::array({{{"revision", 3}, {"chartVersion", "1.2.0"}, {"status", "deployed"}},
                    {{"revision", 2}, {"chartVersion", "1.1.0"}, {"status", "superseded"}}}));
            fake->on("POST", releases + "/{ns}/{name}/rollback", HttpResponse::empty(204));
            // One answer serves both the dry run and the real install or upgrade POST. Only
            // requestsTo with withoutDryRun tells them apart.
            fake->onJson("POST", releases, {{"name", "web"}, {"chart", "nginx"}, {"chartVersion", "1.2.0"}});
            // HelmReleasesScreen gets cluster "c1", label "Prod", namespaces default and apps,
            // with apps selected. The row count is then waited for.
            auto* screen = root(new HelmReleasesScreen(client, "c1", "Prod", {"default", "apps"}, "apps", true));
            QTRY_COMPARE(screen->rows().size(), 1);
            // The only row's releaseMenu holds Uninstall and "History and rollback".
            QMenu* menu = screen->rows().constFirst()->findChild<QToolButton*>("releaseMenu")->menu();
            if (name.startsWith("uninstall")) {
                actionNamed(menu, "Uninstall")->trigger();
                ran = requestsTo(fake, "DELETE", releases + "/{ns}/{name}");
            } else if (name.startsWith("roll back")) {
                actionNamed(menu, "History and rollback")->trigger();
                HelmHistoryDialog* history = nullptr;
                QTRY_VERIFY((history = test::shownWindow<HelmHistoryDialog>()));
                QTRY_COMPARE(history->rows().size(), 2);
                // History is served newest first, so row 1 is revision 2, the superseded one.
                // Clicking it asks "Roll back Helm release?".
                history->rows().at(1)->click();
                ran = requestsTo(fake, "POST", releases + "/{ns}/{name}/rollback");
            } else {
                screen->findChild<QToolButton*>("installButton")->click();
                HelmInstallDialog* install = nullptr;
                QTRY_VERIFY((install = test::shownWindow<HelmInstallDialog>()));
                // "web" matches the running release, so review becomes the upgrade question
                // (TakesAway). "api" is new and gives the routine install review. Both share the
                // title "Review Helm release".
                install->nameEdit()->setText(name.endsWith("upgrade") ? "web" : "api");
                install->valuesEdit()->setPlainText("{}");
                // The memory panels hand this file, four bytes long, to the chart button's pick,
                // so the dialog gets a chart without touching disk.
                panels->next = PickedFile{"web-1.2.0.tgz", 4, "tgz!", {}};
                install->chartButton()->click();
                // Review needs a chart loaded, so this waits for the picked file to be taken up
                // before pressing Review.
                QTRY_VERIFY(install->chart().has_value());
                install->reviewButton()->click();
                ran = requestsTo(fake, "POST", releases, withoutDryRun);
            }
        } else if (name.startsWith("deploy")) {
            // One compose file "shop" and two servers, edge then build. Item 1 in the server list
            // is therefore build, the target in the "Deploy shop to build" title.
            fake->onJson("GET", "/api/compose-files",
                FakeJson::array(
                    {{{"id", "cf-1"}, {"name", "shop"}, {"content", "services: {}\n"}, {"serviceNames", {"web"}},
                        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}}}));
            fake->onJson("GET", "/api/servers",
                {fixtures::server("s1", "edge", "online", 10), fixtures::server("s2", "build", "online", 10)});
            fake->onJson("GET", "/api/env-var-groups", FakeJson::array());
            FakeJson preview{{"name", "shop"}, {"services", {{{"name", "web"}, {"image", "nginx"}}}}};
            // Port conflicts make the preview dialog offer "Deploy anyway" instead of Deploy.
            if (name == "deploy anyway")
                preview["portConflicts"]
                    = {{{"service", "web"}, {"hostPort", 80}, {"protocol", "tcp"}, {"containerId", "c-proxy"}}};
            // Memory and CPU are marked sufficient, but riskScore "medium" is treated as a
            // warning, so this Deploy is a TakesAway question, unlike the clean preview.
            if (name == "deploy despite a warning")
                preview["resourceCheck"]
                    = {{"requestedNanoCpus", 500000000}, {"requestedMemoryBytes", 536870912}, {"serverTotalCpus", 4},
                        {"serverTotalMemoryBytes", 8589934592LL}, {"serverAvailableMemoryBytes", 805306368},
                        {"serverAvailableCpuCores", 1.2}, {"serverDiskPercentUsed", 77.5}, {"sufficientMemory", true},
                        {"sufficientCpu", true}, {"riskScore", "medium"}};
            // Every deploy case gets the same preview route, varied only by the two optional keys
            // added above.
            fake->onJson("POST", "/api/deployments/preview", preview);
            // The real deployment POST answers 202 with dep-9. requestsTo counts only POSTs on
            // /api/deployments, not the preview route.
            fake->onJson("POST", "/api/deployments", {{"deploymentId", "dep-9"}, {"status", "deploying"}}, 202);
            fake->on("GET", "/api/deployments/dep-9", HttpResponse::text(404, "gone"));
            auto* tab = root(new ComposeFilesTab(client, true), {1024, 700});
            QTRY_COMPARE(tab->files().size(), 1);
            // Starts the deploy flow for the only file, which opens the server picker list under
            // the tab.
            tab->deploy(tab->files().first());
            QListWidget* servers = nullptr;
            QTRY_VERIFY((servers = test::shown<QListWidget>(tab)));
            // Emitting itemClicked selects the target server directly, without a mouse click on
            // the list.
            emit servers->itemClicked(servers->item(1));
            QDialog* setup = nullptr;
            QTRY_VERIFY((setup = test::shownDialog("Deployment setup")));
            // Skipping the setup dialog sends the preview, whose answer shapes the question the
            // test then waits for.
            test::button(setup, "Skip")->click();
            ran = requestsTo(fake, "POST", "/api/deployments");
        } else if (name == "restore backup") {
            fake->onJson("GET", "/api/deployments/dep-1/backups",
                FakeJson::array({{{"id", "b1"}, {"deploymentId", "dep-1"}, {"status", "completed"}, {"message", ""},
                    {"sizeBytes", 4096}, {"createdAt", "2026-12-01T10:00:00Z"}}}));
            fake->onJson("POST", "/api/backups/b1/restore", {{"restoring", true}}, 202);
            // Pushed rather than shown as root. push returns the typed page for the button lookups
            // that follow.
            auto* screen = push(new BackupsScreen(client, "dep-1"));
            QTRY_VERIFY(test::button(screen, "Restore"));
            test::button(screen, "Restore")->click();
            ran = requestsTo(fake, "POST", "/api/backups/b1/restore");
        } else if (name.endsWith("stack") || name.endsWith("on its deployment")) {
            // The status screen opens a stream socket. The handler accepts it and sends nothing,
            // so the detail comes only from the GET.
            fake->onSocket("/api/deployments/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
            // The request variants serve pendingScale as open requests. The stack variants instead
            // serve a rollback target at revision 2, which the "Roll back to revision 2?" title
            // refers to.
            if (name.endsWith("on its deployment"))
                fake->onJson("GET", "/api/deployments/dep-1", deploymentDetail({{"openRequests", pendingScale()}}));
            else
                fake->onJson("GET", "/api/deployments/dep-1",
                    deploymentDetail({{"rollbackTarget",
                        {{"revision", 2}, {"action", "redeploy"}, {"status", "healthy"}, {"gitCommit", ""},
                            {"createdAt", "2026-12-01T10:00:00Z"}}}}));
            fake->onJson("POST", "/api/deployments/dep-1/action", {{"results", FakeJson::array()}});
            fake->onJson("POST", "/api/deployments/dep-1/rollback", {{"deploymentId", "dep-1"}, {"status", "started"}});
            fake->on("POST", "/api/deployment-requests/r1/*", HttpResponse::empty(204));
            // DeploymentStatusScreen is built for dep-1 with service "web" and no further option.
            auto* screen = root(new DeploymentStatusScreen(client, "dep-1", {"web"}, std::nullopt, true), {1024, 700});
            if (name == "remove stack") {
                QTRY_VERIFY(pushButton(screen, "Stack"));
                // Remove stack lives in the menu of the "Stack" button, so the button must be
                // visible before its menu is searched.
                actionNamed(pushButton(screen, "Stack")->menu(), "Remove stack")->trigger();
                ran = requestsTo(fake, "POST", "/api/deployments/dep-1/action");
            } else if (name == "roll back stack") {
                QTRY_VERIFY(pushButton(screen, "Roll back"));
                pushButton(screen, "Roll back")->click();
                QListWidget* options = nullptr;
                QTRY_VERIFY((options = screen->findChild<QListWidget*>("pickList")) && options->isVisible());
                // The pick list offers rollback targets. Activating item 0 picks revision 2 and
                // raises the question.
                emit options->itemActivated(options->item(0));
                ran = requestsTo(fake, "POST", "/api/deployments/dep-1/rollback");
            } else {
                // Reject and cancel differ only in the button pressed and the route counted. Both
                // open a question with a comment field.
                const bool reject = name.startsWith("reject");
                QTRY_VERIFY(pushButton(screen, reject ? "Reject" : "Cancel request"));
                pushButton(screen, reject ? "Reject" : "Cancel request")->click();
                ran = requestsTo(
                    fake, "POST", reject ? "/api/deployment-requests/r1/reject" : "/api/deployment-requests/r1/cancel");
            }
        } else if (name == "remove Git repository") {
            fake->onJson("GET", "/api/git-repositories",
                FakeJson::array({{{"id", "shop"}, {"name", "acme/shop"}, {"provider", "github"},
                    {"url", "https://git.example/acme/shop.git"}, {"username", ""}, {"hasToken", false},
                    {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}}}));
            fake->onJson("GET", "/api/compose-files", FakeJson::array());
            fake->on("DELETE", "/api/git-repositories/{id}", HttpResponse::empty(204));
            // The third argument is a callback that does nothing here.
            auto* screen = root(new GitRepositoriesScreen(client, true, [] {}), {1024, 700});
            QTRY_VERIFY(test::toolButton(screen, "More actions"));
            // Remove is found on the "More actions" menu of the single repository, acme/shop, in
            // the "Remove acme/shop?" title.
            actionNamed(test::toolButton(screen, "More actions")->menu(), "Remove")->trigger();
            ran = requestsTo(fake, "DELETE", "/api/git-repositories/{id}");
        } else if (name.endsWith("request") || name.endsWith("in approvals")) {
            // One pending redeploy request r1 for source "shop". Its titles become "Approve:
            // Redeploy" and "Reject: Redeploy".
            fake->onJson("GET", "/api/deployment-requests",
                FakeJson::array({{{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "redeploy"},
                    {"status", "pending_approval"}, {"requestedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"}}}));
            fake->onJson("GET", "/api/environment-policies", FakeJson::array());
            fake->onJson("GET", "/api/audit-events", FakeJson::array());
            fake->onJson(
                "POST", "/api/deployment-requests/r1/approve", {{"deploymentId", "dep-1"}, {"status", "started"}}, 202);
            fake->on("POST", "/api/deployment-requests/r1/reject", HttpResponse::empty(204));
            auto* view = root(new ApprovalsView(client, true), {1024, 700});
            // Both approvals rows share setup and differ in which button opens the comment
            // question.
            const QString decision = name.startsWith("approve") ? "Approve" : "Reject";
            QTRY_VERIFY(pushButton(view, decision));
            pushButton(view, decision)->click();
            // The route is derived from the decision: "Approve" lowercased gives
            // /api/deployment-requests/r1/approve.
            ran = requestsTo(fake, "POST", "/api/deployment-requests/r1/" + decision.toLower());
        } else if (name == "force-kill container" || name == "remove container on its page"
            || name == "roll back container image") {
            fake->onJson(
                "GET", "/api/servers", FakeJson::array({fixtures::server("s1", "edge", "online", 5, "edge.lan")}));
            fake->onJson("POST", "/api/servers/{s}/containers/{c}/inspect",
                {{"containerId", "c1"}, {"env", FakeJson::array()}, {"restartPolicyName", "always"},
                    {"restartPolicyMaxRetryCount", 0}, {"restartCount", 0}, {"command", {"nginx"}},
                    {"labels", FakeJson::object()}, {"image", "nginx:1.27"}, {"nanoCpus", 0}, {"memoryLimitBytes", 0},
                    {"memoryReservationBytes", 0}, {"pidsLimit", 0}});
            fake->onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
                FakeJson::array(
                    {{{"id", "r1"}, {"previousImage", "nginx:1.26"}, {"capturedAt", "2025-03-01T00:00:00Z"}}}));
            fake->onJson("GET", "/api/servers/{s}/containers/{c}/events", FakeJson::array());
            fake->onJson("GET", "/api/containers",
                FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", "c1"}, {"name", "web"},
                    {"state", "running"}, {"status", "Up 2 hours"}}}));
            fake->onJson("POST", "/api/servers/{s}/containers/{c}/action", {{"success", true}});
            fake->onJson("POST", "/api/servers/{s}/containers/{c}/rollback", {{"success", true}});
            // The detail screen gets the container directly. These fields describe a running web
            // container on image nginx:1.27, the image the rollback history steps back from.
            ContainerInfo container;
            container.containerId = "c1";
            container.name = "web";
            container.state = "running";
            container.status = "Up 2 hours";
            container.image = "nginx:1.27";
            // The last argument is 0, and the page is pushed at 1100×900.
            auto* page = push(new ContainerDetailScreen(client, "s1", "edge", container, true, 0), {1100, 900});
            if (name == "roll back container image") {
                // Rollback is a visible button on the page, fed by the one rollback-history entry
                // with previous image nginx:1.26.
                QTRY_VERIFY(test::button(page, "Rollback"));
                test::button(page, "Rollback")->click();
                ran = requestsTo(fake, "POST", "/api/servers/{s}/containers/{c}/rollback");
            } else {
                QTRY_VERIFY(page->actionsButton());
                // Force-kill and Remove both sit on the actions menu and both post to the
                // container action route. ran cannot tell them apart, only the chosen action
                // differs.
                actionNamed(page->actionsButton()->menu(), name.startsWith("force") ? "Force-kill" : "Remove")
                    ->trigger();
                ran = requestsTo(fake, "POST", "/api/servers/{s}/containers/{c}/action");
            }
        } else if (name == "remove container in the list" || name == "remove selected containers") {
            fake->onJson("GET", "/api/servers", FakeJson::array());
            fake->onJson("GET", "/api/containers",
                FakeJson::array(
                    {container_fixtures::fleet("s1", "a", "alpha"), container_fixtures::fleet("s1", "b", "bravo")}));
            fake->onJson("POST", "/api/servers/{sid}/containers/{cid}/action", {{"success", true}});
            fake->onJson("POST", "/api/containers/bulk-action", {{"results", FakeJson::array()}});
            auto* screen = root(new ContainerListScreen(client, true), {1300, 800});
            QTRY_COMPARE(screen->model()->allContainers().size(), 2);
            if (name == "remove container in the list") {
                // A single row's Remove table button raises "Remove container?" for bravo alone.
                clickContainerAction(screen, "s1:b", "Remove");
                ran = requestsTo(fake, "POST", "/api/servers/{sid}/containers/{cid}/action");
            } else {
                ContainerTreeView* view = screen->table()->view();
                // Clicks each row's centre. The size check then confirms both ended up selected,
                // which gives the "Remove 2 container(s)?" title.
                for (const char* key : {"s1:a", "s1:b"})
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                        view->visualRect(screen->model()->containerIndex(key)).center());
                QTRY_COMPARE(screen->selectedKeys().size(), 2);
                // The bulk bar's Remove posts one bulk-action request for both, so a confirmed
                // step counts 1, not 2.
                test::button(screen->bulkBar(), "Remove")->click();
                ran = requestsTo(fake, "POST", "/api/containers/bulk-action");
            }
        } else if (name == "delete schedule") {
            fake->onJson("GET", "/api/schedules",
                FakeJson::array({{{"id", "s1"}, {"serverId", "srv-1"}, {"containerId", "c1"}, {"containerName", "web"},
                    {"action", "stop"}, {"scheduleType", "recurring"}, {"cronExpr", "0 1 * * 2"},
                    {"nextRunAt", "2025-03-01T20:00:00Z"}}}));
            fake->on("DELETE", "/api/schedules/{id}", HttpResponse::empty(204));
            // The screen shows the one recurring stop schedule for container c1 on srv-1, with a
            // delete tool button on its row.
            auto* screen = root(new ContainerSchedulesScreen(client, "srv-1", "c1", "web"));
            QTRY_VERIFY(screen->findChild<QToolButton*>("deleteSchedule"));
            screen->findChild<QToolButton*>("deleteSchedule")->click();
            ran = requestsTo(fake, "DELETE", "/api/schedules/{id}");
        } else if (name == "set log end time") {
            // The log stream socket is accepted silently and AI is reported unconfigured, so the
            // logs screen opens without real data.
            fake->onSocket("/api/servers/{sid}/containers/{cid}/logs/stream", [](QWebSocket*, const HttpRequest&) {});
            fake->onJson("GET", "/api/ai/status", {{"configured", false}});
            auto* screen = root(new ContainerLogsScreen(client, "s1", "c1aaaaaaaaaa", "web", QString("dep-1")));
            QTRY_VERIFY(screen->findChild<QToolButton*>("logRange"));
            screen->findChild<QToolButton*>("logRange")->click();
            QDialog* picker = nullptr;
            // The range picker asks for a start day, then a time. OK on the first picker moves on
            // to the second.
            QTRY_VERIFY((picker = test::shownWindow<QDialog>("datePicker")));
            test::button(picker, "OK")->click();
            QTRY_VERIFY((picker = test::shownWindow<QDialog>("timePicker")));
            // The test expects the "Set an end time too?" question to follow the dismissed time
            // picker. ran is 1 only when a date picker saying "Show logs until" is open, which is
            // what a confirmed Return should lead to.
            picker->reject();
            // Setting an end time asks for its day next.
            ran = [] {
                QDialog* until = test::shownWindow<QDialog>("datePicker");
                return int(until && test::showsText(until, "Show logs until"));
            };
        } else if (name == "remove image") {
            fake->onJson("GET", "/api/servers", FakeJson::array());
            fake->onJson("GET", "/api/images",
                FakeJson::array({images::image("s2", "build", "0123456789abcdef0123", {"Golang:1.22"})}));
            fake->onJson("DELETE", "/api/servers/{sid}/images/{iid}", storage::opOk());
            auto* screen = root(new ImageListScreen(client, true), {1200, 700});
            QTRY_VERIFY(!screen->isLoading() && screen->proxy()->rowCount() == 1);
            // storage::clickAction presses the "remove" action of row 0 in the table and reports
            // whether it found it.
            QVERIFY(clickAction(screen->table(), screen->proxy()->index(0, 0), "remove"));
            ran = requestsTo(fake, "DELETE", "/api/servers/{sid}/images/{iid}");
        } else if (name == "remove registry") {
            fake->onJson("GET", "/api/registries",
                FakeJson::array({{{"id", "r1"}, {"name", "Acme"}, {"url", "https://ghcr.io"}, {"username", "ci"}}}));
            fake->on("DELETE", "/api/registries/{id}", HttpResponse::empty(204));
            auto* screen = root(new RegistriesScreen(client), {900, 600});
            QToolButton* remove = nullptr;
            // The remove button is looked up by object name and must also be visible before
            // clicking.
            QTRY_VERIFY((remove = screen->findChild<QToolButton*>("removeButton")) && remove->isVisible());
            remove->click();
            ran = requestsTo(fake, "DELETE", "/api/registries/{id}");
        } else if (name == "remove network") {
            fake->onJson("GET", "/api/networks", FakeJson::array({storage::network("s1", "edge", "n2", "empty")}));
            fake->onJson("DELETE", "/api/servers/{sid}/networks/{nid}", storage::opOk());
            auto* screen = root(new NetworkListScreen(client, true));
            // Waits for loading to end with exactly one network row, so the action lands on
            // network n2.
            QTRY_VERIFY(!screen->isLoading() && screen->model()->rowCount() == 1);
            QVERIFY(clickAction(screen->table(), screen->model()->index(0, 0), "remove"));
            ran = requestsTo(fake, "DELETE", "/api/servers/{sid}/networks/{nid}");
        } else if (name == "open large file") {
            // The list and the content download share this prefix. Only GETs on "/content" count
            // as opening the file.
            const QString files = "/api/servers/{sid}/volumes/{name}/files";
            fake->onJson("GET", files,
                FakeJson::array({{{"name", "huge.tar"}, {"isDirectory", false}, {"isSymlink", false},
                    {"sizeBytes", 8 * 1024 * 1024 + 1}}}));
            fake->on("GET", files + "/content", HttpResponse::text(200, "x", "application/octet-stream"));
            auto* screen = root(new VolumeFilesScreen(
                client, VolumeSummary::fromJson(storage::volume("s1", "edge", "data", true)), true));
            QListWidget* list = screen->list();
            QTRY_VERIFY(!screen->isLoading() && !list->findItems("huge.tar", Qt::MatchExactly).isEmpty());
            // A plain click on the item's centre is what starts opening it, so the question comes
            // from the list interaction itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                list->visualItemRect(list->findItems("huge.tar", Qt::MatchExactly).constFirst()).center());
            ran = requestsTo(fake, "GET", files + "/content");
        } else if (name.startsWith("force volume delete")) {
            // Volume pg is attached to container c1. It is the only row, and the deletion gets
            // refused as in use.
            fake->onJson("GET", "/api/volumes",
                FakeJson::array({storage::volume("s1", "edge", "pg", false, FakeJson::array({"c1"}))}));
            // Without force=true the delete answers 409 "volume is in use by c1". With it, the
            // delete succeeds. The first attempt is refused, and only the force attempt can
            // succeed.
            fake->on("DELETE", "/api/servers/{sid}/volumes/{name}", [](const HttpRequest& r, const auto&) {
                return r.queryValue("force") == "true"
                    ? HttpResponse::json(200, storage::opOk())
                    : HttpResponse::json(409, storage::opFail("volume is in use by c1"));
            });
            auto* screen = root(new VolumeListScreen(client, true), {1200, 700});
            QTRY_VERIFY(!screen->isLoading() && screen->proxy()->rowCount() == 1);
            QVERIFY(clickAction(screen->table(), screen->proxy()->index(0, 0), "delete"));
            VolumeDeleteDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = test::shownWindow<VolumeDeleteDialog>()));
            // The dialog asks for the volume's name, so "pg" is typed before the first delete can
            // be sent.
            QTest::keyClicks(dialog->confirmEdit(), "pg");
            // Return in the name field and a click on the action button are two routes to the same
            // refused delete. Each is then followed by the force question.
            if (name.endsWith("after Return"))
                QTest::keyClick(dialog->confirmEdit(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
            // After the 409 the dialog offers force and leaves its busy state. Only then is it the
            // question the test presses keys on.
            QTRY_VERIFY(dialog->forceOffered() && !dialog->isBusy());
            QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Force delete"));
            // Exactly one DELETE, the refused one, has gone out. Keys pressed later can only add
            // force requests.
            QCOMPARE(fake->countOf("DELETE", "/api/servers/{sid}/volumes/{name}"), 1);
            // Counting only force=true requests keeps the earlier refused attempt out of ran. A
            // declined row then reads 0 and a confirmed one reads 1.
            ran = requestsTo(fake, "DELETE", "/api/servers/{sid}/volumes/{name}",
                [](const HttpRequest& r) { return r.queryValue("force") == "true"; });
        } else if (name == "delete variable group") {
            fake->onJson("GET", "/api/env-var-groups",
                FakeJson::array(
                    {{{"id", "g1"}, {"name", "db"}, {"environment", "production"}, {"variables", FakeJson::array()},
                        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}}}));
            // Group g1 named "db" is deleted by id, so the route is fixed rather than a pattern.
            fake->on("DELETE", "/api/env-var-groups/g1", HttpResponse::empty(204));
            auto* screen = root(new EnvVarGroupsScreen(client), {1024, 700});
            QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
            // actionRect(0, 0) is the first action area of row 0. Clicking its centre opens
            // 'Delete "db"?'.
            QTest::mouseClick(
                screen->list()->viewport(), Qt::LeftButton, {}, screen->list()->actionRect(0, 0).center());
            ran = requestsTo(fake, "DELETE", "/api/env-var-groups/g1");
        } else if (name == "delete Compose file") {
            fake->onJson("GET", "/api/compose-files", FakeJson::array({composeFile()}));
            fake->on("DELETE", "/api/compose-files/cf-1", HttpResponse::empty(204));
            auto* tab = root(new ComposeFilesTab(client, true), {1024, 700});
            QTRY_COMPARE(tab->files().size(), 1);
            // The row's menu is built for the file and returned. Delete is triggered on it
            // directly, without showing it.
            QMenu* menu = tab->moreMenu(tab->files().constFirst());
            actionNamed(menu, "Delete")->trigger();
            // The menu is destroyed once its action has fired, while the question it raised stays
            // open for the keys.
            delete menu;
            ran = requestsTo(fake, "DELETE", "/api/compose-files/cf-1");
        } else if (name == "restore Compose version") {
            const FakeJson versions = FakeJson::array(
                {{{"id", "ver-1"}, {"versionNumber", 1}, {"name", "shop"}, {"createdAt", "2026-11-10T10:00:00Z"}}});
            fake->onJson("GET", "/api/compose-files/cf-1/versions", versions);
            fake->onJson("POST", "/api/compose-files/cf-1/versions/{v}/restore", composeFile());
            auto* screen
                = push(new ComposeVersionHistoryScreen(client, ComposeFile::fromJson(composeFile())), {900, 700});
            // Waits for two rows before restoring, so the version data has arrived before
            // restore() is called.
            QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
            // What the row's restore button and its context menu call.
            runDetached(screen->restore(ComposeFileVersionSummary::fromJson(versions[0])));
            ran = requestsTo(fake, "POST", "/api/compose-files/cf-1/versions/{v}/restore");
        } else if (name.contains("Compose")) {
            // Parsing reports the file valid but not visual-editable. Switching to Visual mode
            // then needs the "Some settings aren't shown" question.
            fake->onJson("POST", "/api/compose-files/parse",
                {{"valid", true}, {"errors", FakeJson::array()}, {"serviceNames", {"web"}}, {"visualEditable", false},
                    {"services", FakeJson::array({{{"name", "web"}, {"image", "nginx:1.25"}}})},
                    {"warnings", FakeJson::array()}});
            auto* screen = push(new ComposeEditorScreen(client, ComposeFile::fromJson(composeFile())));
            QTRY_VERIFY(screen->isVisible());
            if (name.startsWith("discard")) {
                // Typing into the name makes the editor hold unsaved changes. Back then asks
                // "Discard unsaved changes?".
                QTest::keyClicks(screen->nameEdit(), "x");
                test::toolButton(screen, "Back")->click();
                // The editor is the only page pushed, so a confirmed discard leaves the navigator
                // empty and ran becomes 1.
                ran = [this] { return int(navigator->depth() == 0); };
            } else {
                screen->modeControl()->button("visual")->click();
                // The QPointer guards against the screen being gone when ran is polled, counting 0
                // instead of touching freed memory.
                ran = [screen = QPointer<ComposeEditorScreen>(screen)] {
                    return int(screen && screen->mode() == ComposeEditorScreen::Mode::Visual);
                };
            }
        } else if (name.contains("Postgres")) {
            const QString base = "/api/databases/d1/postgres/";
            fake->onJson("GET", base + "overview", {{"serverVersion", "16.4"}});
            fake->onJson("GET", base + "metrics", FakeJson::object());
            fake->onJson("GET", base + "alerts", FakeJson::array());
            // One active session, pid 41021. Its terminate control is named "terminate:41021"
            // below.
            fake->onJson("GET", base + "sessions",
                FakeJson::array({{{"pid", 41021}, {"user", "app"}, {"state", "active"}, {"durationSeconds", 2.5},
                    {"waitEventType", nullptr}, {"query", "SELECT 1"}}}));
            fake->onJson("GET", base + "slow-queries", FakeJson::array());
            // One database "reports" of 2048 bytes, with delete control "delete:reports". Tables
            // are null.
            fake->onJson("GET", base + "sizes",
                {{"databases", FakeJson::array({{{"name", "reports"}, {"bytes", 2048}}})}, {"tables", nullptr}});
            fake->on("POST", base + "sessions/{pid}/terminate", HttpResponse::empty(204));
            fake->on("DELETE", base + "databases/{name}", HttpResponse::empty(204));
            auto* page
                = push(new PostgresAdminScreen(client, DatabaseInstance::fromJson(instance("d1", "orders")), true),
                    {1000, 800});
            const bool terminate = name.startsWith("terminate");
            // Tab 1 carries the sessions and tab 2 the sizes. Switching first brings the right
            // control on screen.
            page->tabs()->setCurrentIndex(terminate ? 1 : 2);
            const QString control = terminate ? "terminate:41021" : "delete:reports";
            // The control is polled until it exists and is enabled, which happens only after that
            // tab's data has loaded.
            QTRY_VERIFY(page->findChild<QToolButton*>(control) && page->findChild<QToolButton*>(control)->isEnabled());
            page->findChild<QToolButton*>(control)->click();
            ran = terminate ? requestsTo(fake, "POST", base + "sessions/{pid}/terminate")
                            : requestsTo(fake, "DELETE", base + "databases/{name}");
        } else if (name.endsWith("database") || name == "rotate password" || name == "revoke login"
            || name == "download credentials" || name == "close unsaved password") {
            // Database d1 on Postgres 16.2 with two credentials: c1, the admin password, and c2, a
            // temporary login.
            fake->onJson("GET", "/api/databases/d1", detail(postgres("d1", "16.2")));
            fake->onJson("GET", "/api/databases/d1/credentials",
                FakeJson::array(
                    {credential("c1", "Admin password"), credential("c2", "Temporary login", "temporary")}));
            // A source of an older major version to migrate from, one of the same to refresh from.
            fake->onJson("GET", "/api/databases",
                FakeJson::array({postgres("d1", "16.2"), postgres("s15", "15.4"), postgres("same", "16.9")}));
            fake->onJson("GET", "/api/databases/s15",
                withBackups(
                    postgres("s15", "15.4"), FakeJson::array({backup("l1", "completed", false, "postgres_custom")})));
            fake->onJson("GET", "/api/databases/same",
                withBackups(postgres("same", "16.9"), FakeJson::array({backup("c1", "completed", true)})));
            fake->onJson("POST", "/api/databases/d1/migrate-from-backup",
                {{"deploymentId", "dep-d1"}, {"status", "running"}, {"revision", 2}, {"message", "Applying."}}, 202);
            fake->onJson("POST", "/api/databases/d1/refresh-from-backup", FakeJson::object(), 202);
            fake->on("DELETE", "/api/databases/d1", HttpResponse::empty(204));
            fake->on("POST", "/api/secrets/{id}/revoke", HttpResponse::empty(204));
            fake->on("POST", "/api/secrets/{id}/download", HttpResponse::text(200, "DB_USER=app_admin\n"));
            // Rotation answers 500 yet carries a new password. The "close unsaved password" case
            // relies on that answer to reach the dialog holding the password.
            fake->on("POST", "/api/secrets/{id}/rotate",
                HttpResponse::json(500, {{"error", "Vault write failed"}, {"newPassword", "n3w-Pass-42"}}));
            auto* page = push(new DatabaseDetailScreen(client, "d1", true), {1000, 900});
            QTRY_VERIFY(page->detail());
            if (name.endsWith("database")) {
                QMenu* menu = page->actionsButton()->menu();
                // The first word of the name is the action data. "migrate database" gives
                // "migrate", and the route built below becomes
                // /api/databases/d1/migrate-from-backup.
                const QString value = name.section(' ', 0, 0);
                QTRY_VERIFY(actionNamed(menu, value));
                actionNamed(menu, value)->trigger();
                // Migrate and refresh first ask which backup source to use, through the
                // chooseOption dialog. Only remove goes straight to its question.
                if (value != "remove") {
                    QDialog* choice = nullptr;
                    QTRY_VERIFY((choice = test::shown<QDialog>(page, "chooseOption")));
                    QTRY_VERIFY(choice->findChild<QPushButton*>("option"));
                    choice->findChild<QPushButton*>("option")->click();
                }
                ran = value == "remove" ? requestsTo(fake, "DELETE", "/api/databases/d1")
                                        : requestsTo(fake, "POST", "/api/databases/d1/" + value + "-from-backup");
                // The database cases end here. The credential steps below do not apply to them.
                return;
            }
            // Revoke acts on the temporary login c2. Rotate, download and the unsaved-password
            // case act on the admin password c1.
            const QString id = name == "revoke login" ? "c2" : "c1";
            CredentialRow* row = nullptr;
            // Scans the card's rows for the credential id. QTRY_VERIFY retries it until the
            // credentials list has arrived.
            const auto findRow = [&] {
                for (CredentialRow* r : page->credentialsCard()->credentialRows())
                    if (r->credential().id == id)
                        row = r;
                return row != nullptr;
            };
            QTRY_VERIFY(findRow());
            const QString value = name == "revoke login" ? "revoke"
                : name == "download credentials"         ? "download"
                                                         : "rotate";
            // The menu is popped up, its action is triggered by data value, and it is hidden
            // again, as a user's choice from it would.
            row->menu()->popup(QPoint(0, 0));
            for (QAction* a : row->menu()->actions())
                if (a->data() == value)
                    a->trigger();
            row->menu()->hide();
            // The route follows the value: "revoke" counts /api/secrets/{id}/revoke.
            ran = requestsTo(fake, "POST", "/api/secrets/{id}/" + value);
            // This case confirms the rotation itself, then presses Done on the dialog that shows
            // the unsaved new password. That second step raises "Close without saving the
            // password?".
            if (name == "close unsaved password") {
                QDialog* rotate = nullptr;
                QTRY_VERIFY((rotate = test::shownDialog("Rotate admin password?")));
                test::button(rotate, "Rotate")->click();
                QPointer<QDialog> unsaved;
                QTRY_VERIFY((unsaved = test::shownWindow<QDialog>("unsavedPasswordDialog")));
                test::button(unsaved, "Done")->click();
                // Confirming Close dismisses the password dialog. ran is 1 once it is gone or
                // hidden, and 0 while it stays.
                ran = [unsaved] { return int(!unsaved || !unsaved->isVisible()); };
            }
        } else if (name == "delete alert rule") {
            fake->onJson("GET", "/api/container-alerts", FakeJson::array());
            fake->onJson("GET", "/api/container-alert-rules",
                FakeJson::array({{{"id", "r3"}, {"name", "Forks"}, {"serverId", "srv-1"}, {"containerName", "web"},
                    {"metric", "pids"}, {"threshold", 500}, {"durationSeconds", 45}, {"severity", "warning"},
                    {"enabled", true}}}));
            fake->onJson("GET", "/api/servers", FakeJson::array());
            fake->on("DELETE", "/api/container-alert-rules/{id}", HttpResponse::empty(204));
            auto* screen = root(new AlertsScreen(client, true), {900, 700});
            QTRY_VERIFY(screen->tabs()->isVisible());
            // Tab 1 lists the alert rules. The single rule "Forks" gives the 'Delete "Forks"?'
            // title.
            screen->tabs()->setCurrentIndex(1);
            QTRY_COMPARE(screen->ruleRows().size(), 1);
            screen->ruleRows().constFirst()->deleteButton()->click();
            ran = requestsTo(fake, "DELETE", "/api/container-alert-rules/{id}");
        } else if (name == "remove server") {
            fake->onSocket("/api/servers/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
            fake->onJson("GET", "/api/servers", FakeJson::array({fixtures::server("s3", "gone", "offline", 30)}));
            fake->on("DELETE", "/api/servers/{id}", HttpResponse::empty(204));
            auto* screen = root(new ServerListScreen(client, true), {1112, 900});
            QTRY_COMPARE(screen->model()->rowCount(), 1);
            const QModelIndex card = screen->model()->index(0);
            // The menu part of the first card is computed from the grid's own layout, so the click
            // lands on the card's menu button.
            QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {},
                screen->grid()->partRect(card, CardPart::Menu).center());
            QTRY_VERIFY(screen->cardMenu() && screen->cardMenu()->menu()->isVisible());
            // Remove is triggered while the card menu is shown, then the menu is hidden, so only
            // the question stays open.
            screen->cardMenu()->removeAction()->trigger();
            screen->cardMenu()->menu()->hide();
            ran = requestsTo(fake, "DELETE", "/api/servers/{id}");
        } else if (name == "delete user") {
            fake->onJson("GET", "/api/users",
                FakeJson::array({{{"id", "u1"}, {"email", "me@x.io"}, {"role", "admin"},
                                     {"createdAt", "2024-03-05T12:00:00Z"}},
                    {{"id", "u2"}, {"email", "bob@x.io"}, {"role", "viewer"}, {"createdAt", "2024-03-05T12:00:00Z"}}}));
            fake->on("DELETE", "/api/users/{id}", HttpResponse::empty(204));
            auto* screen = root(new UserListScreen(client, "u1"), {900, 600});
            QTRY_COMPARE(screen->rows().size(), 2);
            actionNamed(screen->rows().at(1)->menuButton()->menu(), "Delete")->trigger();
            ran = requestsTo(fake, "DELETE", "/api/users/{id}");
        } else {
            // Any name from the table without a branch fails the row here, before keys are
            // pressed.
            QFAIL(qPrintable("no confirmation " + name));
        }
    }

private slots:
    // Applies the app theme once for the whole run, before any screen is built.
    void initTestCase() { AppTheme::apply(); }
    // Each row starts with a fresh fake and fresh panels, so routes and requests from one row
    // never leak into the next.
    void init()
    {
        startFake();
        panels = std::make_shared<MemoryFilePanels>();
        PluginRegistry::instance().registerFilePanels(panels);
    }
    // ran is cleared before teardown because its lambdas capture the fake and screens that
    // teardown removes.
    void cleanup()
    {
        ran = {};
        tearDown();
        PluginRegistry::instance().registerFilePanels(nullptr);
    }

    // Each confirmation, its action's effect × the key → what happens: "declined" (the question closes and
    // the step never runs), "ran", or "stays" (the comment field took Return as a line break).
    void confirmationKeys_data()
    {
        // name, title and confirm come straight from the table. key and outcome come from the
        // rules below.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("key"); // "Return", "Enter" (keypad), or "Tab, Return" / "Tab, Space"
        QTest::addColumn<QString>("outcome");
        for (const Confirmation& c : confirmations) {
            // The effect fixes Return's outcome: TakesAway is "declined", Routine is "ran",
            // Comment is "stays". Keypad Enter rows reuse the same outcome.
            const char* onReturn = c.effect == TakesAway ? "declined" : c.effect == Routine ? "ran" : "stays";
            // Each row is named after the confirmation and the key, such as "restore backup,
            // Return", so a failure names both.
            const auto row = [&c](const char* key, const char* outcome) {
                QTest::addRow("%s, %s", c.name, key)
                    << QString(c.name) << QString(c.title) << QString(c.confirm) << QString(key) << QString(outcome);
            };
            row("Return", onReturn);
            if (c.enter)
                row("Enter", onReturn);
            // The same question runs its step when the user means it.
            if (c.effect != Routine)
                row("Tab, Return", "ran");
        }
        // One extra row covers Space on the focused Force delete button, after the name was
        // confirmed with Return. It expects the forced delete to run.
        QTest::newRow("force volume delete after Return, Tab, Space") << "force volume delete after Return"
                                                                      << "Delete volume?"
                                                                      << "Force delete"
                                                                      << "Tab, Space"
                                                                      << "ran";
    }
    // Opens the screen, waits for the question, optionally moves focus, presses one key and judges
    // the outcome. A "ran" outcome needs one counted step and a closed dialog, "declined" needs a
    // closed dialog and none, and "stays" needs an open one holding a line break.
    void confirmationKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        QFETCH(QString, key);
        QFETCH(QString, outcome);
        // open() also sets ran, so the checks below depend on it completing.
        open(name);
        // QVERIFY and QFAIL inside open() only leave open() itself. This check stops the row
        // before it waits on a dialog that will never come.
        if (QTest::currentTestFailed())
            return;
        QPointer<QDialog> dialog;
        // The QPointer turns null if the dialog is deleted after closing, so the later checks
        // accept a deleted dialog as well as a hidden one.
        QTRY_VERIFY((dialog = test::shownDialog(title)));
        // Keys go to the focused widget. Until the dialog is active and holds focus, a press could
        // land on the screen behind it.
        QTRY_VERIFY(dialog->isActiveWindow());
        // Focus must sit inside the dialog, such as a default button or a comment field. That
        // starting point is what the Return outcomes depend on.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QAbstractButton* confirming = test::button(dialog, confirm);
        QVERIFY(confirming);
        if (key.startsWith("Tab")) {
            // At most four Tabs are tried, each sent to whatever has focus at that moment. The
            // comparison then fails if the confirming button was not reached.
            for (int i = 0; i < 4 && QApplication::focusWidget() != confirming; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), confirming);
            // A button pressed a moment ago takes its next press once the double-click interval has passed.
            QTRY_VERIFY(test::takesPress(confirming));
        }
        // Whatever holds focus now, the starting widget or the button reached by Tab, receives the
        // key.
        QWidget* focused = QApplication::focusWidget();
        if (key.endsWith("Space"))
            QTest::keyClick(focused, Qt::Key_Space);
        else if (key == "Enter")
            QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(focused, Qt::Key_Return);

        // A run must send exactly one request (or show its single on-screen result) and close the
        // question. Two sends would fail the comparison.
        if (outcome == "ran") {
            QTRY_COMPARE(ran(), 1);
            QTRY_VERIFY(!dialog || !dialog->isVisible());
            return;
        }
        // A declined question must close. A "stays" row skips this because its dialog has to
        // remain open.
        if (outcome == "declined")
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Whatever a closed question would have started has been sent by now.
        QVERIFY(test::settle(client));
        // After settling, nothing of the step may have reached the fake or the screen.
        QCOMPARE(ran(), 0);
        // Return in the comment field adds a line break and leaves the dialog open. Its text is
        // exactly "\n", since nothing else was typed.
        if (outcome == "stays") {
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->findChild<QPlainTextEdit*>("comment")->toPlainText(), QStringLiteral("\n"));
        }
    }
};

} // namespace tst_confirmation_keys

VORNICK_TEST_MAIN(tst_confirmation_keys, TestConfirmationKeys)
#include "tst_confirmation_keys.moc"
