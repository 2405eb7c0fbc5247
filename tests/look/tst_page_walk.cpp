// Walks every page of the panel and the main dialogs each opens, at 560×700 and 1024×700 (some also wider), drawn
// against the demo control plane started in this process (its fleet holds long ids, digests and label keys, and the
// walk adds names users type that are longer than a row has room for), and fails where the user could not
// reach something: an enabled button or field partly outside the window, or outside its scroll area with no
// scroll bar to bring it into view; a page that scrolls sideways; a text cut with no tooltip to read it
// whole; a dialog wider than its window; a scroll bar with nothing to scroll; a list's rows drawn over one
// another; a page whose loads the control plane refuses. To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/test/tests/tests_look tst_page_walk
#include "api/api_client.h"
#include "demo_control_plane.h"
#include "features/compose/compose_editor_screen.h"
#include "features/compose/compose_version_history_screen.h"
#include "features/compose/dense_row_list.h"
#include "features/containers/container_detail_screen.h"
#include "features/databases/database_detail_screen.h"
#include "features/databases/database_wizard_screen.h"
#include "features/deployments/build_logs_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/images/image_detail_screen.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/servers/server_detail_screen.h"
#include "features/shell/app_shell.h"
#include "features/volumes/volume_detail_screen.h"
#include "long_values.h"
#include "look_support.h"
#include "models/build_stack_backup.h"
#include "models/compose.h"
#include "models/container.h"
#include "models/database.h"
#include "models/image.h"
#include "models/network_volume.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/table_frame.h"

#include "test_main.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace tst_page_walk {

namespace {

// Answers of the control plane that a page is made to show (a state, not a fault): a GET whose path
// matches and whose status is this one.
struct ShownRefusal {
    const char* path;
    int status;
};
const ShownRefusal shownRefusals[] = {
    {"/postgres/slow-queries$", 409}, // query insights are off until enabled
    {"^/api/images/scan$", 404},      // the image was never scanned
};

// The way to a scene, taken as the user would, one step at a time:
//   "tab:<text>"           chooses the tab (or the view of a view switch) of that text;
//   "<text>"               presses the button of that text, tooltip or accessible name ("<text>#<n>": the n-th);
//   "<text>><item>"        chooses an item of that button's menu;
//   "item:<view>:<row>[:<column>]" activates a row (at that column) of the item view of that accessible or
//                          object name;
//   "action:<view>:<row>:<i>" presses the i-th button drawn on a row of a row list or a table;
//   "menu:<view>:<row>"    opens a row's menu from the keyboard (the Menu key on the current row);
//   "action:…>"<item>, "menu:…>"<item>: chooses an item of the menu that pops up.
// A step that opens a page goes on on that page; one that opens a dialog goes on in that dialog.
using Steps = QStringList;

struct Dialog {
    const char* name;
    Steps steps;
    int width = 0; // walked only in a window this wide; 0: in every window
};

using Opener = std::function<QWidget*(ApiClient*)>;

// One row of the walk: a page (a module of the shell, or a page pushed over it and the steps to it), and
// the dialogs it opens, each from the page as it stands (a dialog on the way to another is walked too).
struct Page {
    const char* name;
    const char* module; // the rail's label of the module shown under it
    Opener open = {};   // a page pushed over the module; empty: the module itself
    Steps steps = {};
    QList<Dialog> dialogs = {};
    QList<QSize> alsoAt = {}; // windows it is walked in besides 560×700 and 1024×700
};

// The demo's container `name`, on its page opened at `tab`.
Opener containerPage(const QString& name, int tab = 0)
{
    return [name, tab](ApiClient* client) -> QWidget* {
        for (const FleetContainer& c : test::await(client->listContainers()))
            if (c.container.name == name)
                return new ContainerDetailScreen(client, c.serverId, c.serverName, c.container, true, tab);
        return nullptr;
    };
}

Opener imagePage(const QString& tag)
{
    return [tag](ApiClient* client) -> QWidget* {
        for (const ImageSummary& image : test::await(client->listImages()))
            if (image.repoTags.contains(tag))
                return new ImageDetailScreen(client, image);
        return nullptr;
    };
}

Opener volumePage(const QString& name)
{
    return [name](ApiClient* client) -> QWidget* {
        for (const VolumeSummary& volume : test::await(client->listVolumes()))
            if (volume.name == name)
                return new VolumeDetailScreen(client, volume, true);
        return nullptr;
    };
}

Opener clusterPage(const QString& name)
{
    return [name](ApiClient* client) -> QWidget* {
        for (const Json& cluster : test::await(client->listKubernetesClusters()))
            if (QString::fromStdString(cluster.value("name", std::string())) == name)
                return new KubernetesClusterScreen(client, cluster, true);
        return nullptr;
    };
}

Opener deploymentPage(const QString& id)
{
    return
        [id](ApiClient* client) -> QWidget* { return new DeploymentStatusScreen(client, id, {}, std::nullopt, true); };
}

Opener databasePage(const QString& id)
{
    return [id](ApiClient* client) -> QWidget* { return new DatabaseDetailScreen(client, id, true); };
}

Opener wizardPage(const QString& engineId)
{
    return [engineId](ApiClient* client) -> QWidget* {
        for (const DatabaseEngine& engine : test::await(client->listDatabaseEngines()))
            if (engine.id == engineId)
                return new DatabaseWizardScreen(client, engine);
        return nullptr;
    };
}

Opener composePage(const QString& id, bool history)
{
    return [id, history](ApiClient* client) -> QWidget* {
        for (const ComposeFile& file : test::await(client->listComposeFiles()))
            if (file.id == id)
                return history ? static_cast<QWidget*>(new ComposeVersionHistoryScreen(client, file))
                               : new ComposeEditorScreen(client, file);
        return nullptr;
    };
}

Opener buildPage(const QString& deploymentId)
{
    return [deploymentId](ApiClient* client) -> QWidget* {
        const QList<ImageBuild> builds = test::await(client->listDeploymentBuilds(deploymentId));
        return builds.isEmpty() ? nullptr : new BuildLogsScreen(client, builds.first(), true);
    };
}

Opener serverPage(const QString& id, const QString& name)
{
    return [id, name](ApiClient* client) -> QWidget* { return new ServerDetailScreen(client, id, name, true); };
}

QList<Page> pages()
{
    const Steps pgAdmin{"Admin & monitoring"};
    return {
        // The modules, with their tabs.
        {"servers", "Servers", {}, {},
            {{"add-server", {"Add server"}}, {"more-sheet", {"More"}, 560},
                {"change-password", {"More", "Change password"}, 560},
                {"change-password", {"Account>Change password"}, 1024}}},
        {"containers", "Containers", {}, {}, {{"create-container", {"Create container"}}}},
        {"alerts", "Alerts", {}, {"tab:Alerts"}, {{"alert-rule", {"New rule"}}}},
        {"alert-rules", "Alerts", {}, {"tab:Rules"}, {{"delete-rule", {"Delete rule"}}}},
        {"images", "Images", {}, {"tab:Images"},
            {{"pull-image", {"Pull image"}}, {"run-image", {"menu:Images:0>Run container from this image"}},
                {"remove-image", {"menu:Images:0>Remove"}}}},
        {"registries", "Images", {}, {"tab:Registries"}, {{"add-registry", {"Add registry"}}}},
        {"image-policy", "Images", {}, {"tab:Policy"}, {{"add-pattern", {"Add pattern"}}}},
        {"networks", "Networks", {}, {},
            {{"create-network", {"Create network"}}, {"connect-network", {"action:Networks:0:0"}},
                {"remove-network", {"action:Networks:0:1"}}}},
        {"volumes", "Volumes", {}, {}, {{"create-volume", {"Create volume"}}}},
        {"compose-files", "Deploy", {}, {"tab:Compose files"},
            {{"deploy-compose", {"action:composeFileList:0:0", "item:serverChoices:0", "Continue"}},
                {"clone-compose", {"action:composeFileList:0:1>Clone"}},
                {"export-compose", {"action:composeFileList:0:1>Export / copy YAML"}},
                {"delete-compose", {"action:composeFileList:0:1>Delete"}}}},
        {"deploy-history", "Deploy", {}, {"tab:History"}},
        {"git-report", "Deploy", {}, {"tab:Git report"}},
        {"git-report-environments", "Deploy", {}, {"tab:Git report", "tab:By environment"},
            {{"cell", {"item:Git report by environment:2:3"}}}, {QSize(1280, 800)}},
        {"deploy-config", "Deploy", {}, {"tab:Config"}, {{"variable-group", {"New variable group"}}}},
        {"git", "Deploy", {}, {"tab:Git"},
            {{"import-compose", {"Import Compose file"}}, {"deploy-from-repository", {"Deploy from repository"}},
                {"add-repository", {"Add repository"}}}},
        {"approvals", "Deploy", {}, {"tab:Governance", "tab:Approvals"},
            {{"approve", {"Approve"}}, {"reject", {"Reject"}}}},
        {"environment-policies", "Deploy", {}, {"tab:Governance", "tab:Environments"},
            {{"production-policy", {"Edit policy#4"}}}},
        {"audit-trail", "Deploy", {}, {"tab:Governance", "tab:Audit trail"}},
        {"marketplace", "Databases", {}, {"tab:Marketplace"}},
        {"my-databases", "Databases", {}, {"tab:My databases"}},
        {"kubernetes", "Kubernetes", {}, {},
            {{"create-local-cluster", {"Add cluster>Create local cluster"}},
                {"connect-cluster", {"Add cluster>Connect existing cluster"}}, {"disconnect", {"Disconnect"}}}},
        {"users", "Users", {}, {},
            {{"add-user", {"Add user"}}, {"reset-password", {"Show menu>Reset password"}},
                {"delete-user", {"Show menu#2>Delete"}}}},
        {"settings", "Settings", {}, {}, {{"require-login", {"Require login on this computer"}}}},
        // The pages they open, with the dialogs those open.
        {"server", "Servers", serverPage("srv-edge-01", "edge-01")},
        {"server-disconnected", "Servers", serverPage("srv-db-04", "db-04"), {},
            {{"remove-server", {"More>Remove server"}}}},
        {"catalog", "Servers", serverPage("srv-edge-01", "edge-01"), {"Deploy app"}, {{"deploy-stack", {"Deploy"}}}},
        {"host-terminal", "Servers", {}, {"Terminal"}},
        {"container-overview", "Containers", containerPage("api", 0), {},
            {{"restart-policy", {"Change"}}, {"resource-limits", {"Resize"}}, {"recreate", {"Recreate"}},
                {"rollback-image", {"Rollback"}}, {"rename", {"Actions>Rename"}}, {"clone", {"Actions>Clone"}},
                {"remove", {"Actions>Remove"}}}},
        {"container-resources", "Containers", containerPage("api", 1), {}, {{"apply-insights", {"Review & apply"}}}},
        {"container-logs", "Containers", containerPage("api", 2), {}, {{"log-range", {"Set date/time range"}}}},
        {"container-terminal", "Containers", containerPage("api", 3)},
        {"container-events", "Containers", containerPage("api", 4)},
        {"container-schedules", "Containers", containerPage("api"), {"Actions>Schedules"},
            {{"add-schedule", {"Add schedule"}}}},
        {"image", "Images", imagePage("nginx:1.25")},
        {"image-api", "Images", imagePage("ghcr.io/acme/api:2.3.1")},
        {"volume", "Volumes", volumePage("pg-data"), {}, {{"delete-volume", {"Delete volume"}}}},
        {"volume-files", "Volumes", volumePage("pg-data"), {"Browse files"}},
        {"compose-editor", "Deploy", {}, {"tab:Compose files", "New Compose file"}},
        {"compose-file", "Deploy", composePage("cf-shop", false), {}, {{"visual-mode", {"Visual"}}}},
        {"compose-file-visual", "Deploy", composePage("cf-monitoring", false), {"tab:Visual"}},
        {"compose-history", "Deploy", composePage("cf-shop", true)},
        {"build-logs", "Deploy", buildPage("dep-1")},
        {"deployment", "Deploy", deploymentPage("dep-1"), {"tab:Timeline"},
            {{"deployment-settings", {"Environment, change request, rollout settings"}}, {"roll-back", {"Roll back"}},
                {"promote", {"Promote"}}, {"remove-stack", {"Stack>Remove stack"}}}},
        {"deployment-frozen", "Deploy", deploymentPage("dep-5"), {}, {{"redeploy", {"Redeploy"}}}},
        {"deployment-services", "Deploy", deploymentPage("dep-1"), {"tab:Services"}, {{"scale", {"Scale"}}}},
        {"deployment-builds", "Deploy", deploymentPage("dep-1"), {"tab:Builds"}},
        {"deployment-revisions", "Deploy", deploymentPage("dep-1"), {"tab:Revisions"}, {{"revision", {"View"}}}},
        {"deployment-drift", "Deploy", deploymentPage("dep-1"), {"tab:Drift"}},
        {"deployment-backups", "Deploy", deploymentPage("dep-1"), {"Backups"}},
        {"database-wizard", "Databases", wizardPage("postgresql")},
        {"database", "Databases", databasePage("db-orders"), {},
            {{"temporary-login", {"Temporary login"}}, {"backup-policy", {"Policy"}}, {"share", {"More>Share…"}},
                {"remove-database", {"Database actions>Remove database"}}}},
        {"database-deployment", "Databases", databasePage("db-orders"), {"Deployment"}},
        {"postgres-monitoring", "Databases", databasePage("db-orders"), pgAdmin + Steps{"tab:Monitoring"}},
        {"postgres-sessions", "Databases", databasePage("db-orders"), pgAdmin + Steps{"tab:Sessions"}},
        {"postgres-storage", "Databases", databasePage("db-orders"), pgAdmin + Steps{"tab:Storage"}},
        {"postgres-sql", "Databases", databasePage("db-orders"), pgAdmin + Steps{"tab:SQL & admin"},
            {{"create-user", {"Create user"}}, {"permissions", {"Assign permissions"}},
                {"connection-limit", {"Set connection limit"}}}},
        {"cluster", "Kubernetes", clusterPage("prod-east"), {},
            {{"deploy-workload", {"Deploy workload"}}, {"deploy-ollama", {"Deploy Ollama"}},
                {"pod-logs", {"View logs"}}, {"workload-history", {"Deployment actions>History and rollback"}},
                {"update-workload", {"Deployment actions>Update"}}}},
        {"helm", "Kubernetes", clusterPage("prod-east"), {"Helm releases"},
            {{"helm-install", {"Install or upgrade"}}, {"helm-history", {"Release actions>History and rollback"}},
                {"helm-uninstall", {"Release actions>Uninstall"}}}},
    };
}

// A button's or tab's text as it shows: "&&" is "&", a single "&" marks the shortcut.
QString shownText(QString text)
{
    return text.replace(QLatin1String("&&"), QLatin1String("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The visible, enabled button under `root` whose text, tooltip or accessible name is `text`: the first, or
// with "<text>#<n>" the n-th.
QAbstractButton* findButton(QWidget* root, QString text)
{
    int n = 1;
    if (const qsizetype hash = text.lastIndexOf(QLatin1Char('#')); hash > 0) {
        n = text.mid(hash + 1).toInt();
        text.truncate(hash);
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        if ((shownText(b->text()) == text || b->toolTip() == text || b->accessibleName() == text) && --n == 0)
            return b;
    }
    return nullptr;
}

// How to activate row `row` of the visible item view under `root` named `name` (its accessible or object
// name) from the keyboard, in column `column` (-1: its first column after a leading one, or a list's own);
// empty while there is no such row.
using Act = std::function<void()>;
Act itemActivation(QWidget* root, const QString& name, int row, int column)
{
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || (view->accessibleName() != name && view->objectName() != name) || !view->model()
            || row >= view->model()->rowCount(view->rootIndex()))
            continue;
        if (column < 0 || qobject_cast<QListView*>(view))
            column = std::min(1, view->model()->columnCount(view->rootIndex()) - 1);
        return [view, row, column] {
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(view->model()->index(row, column, view->rootIndex()));
            QTest::keyClick(view, Qt::Key_Return);
        };
    }
    return {};
}

// How to show the tab named `text` of a visible tab bar under `root`, or the view of a view switch of
// that text; empty while there is none.
Act tabChoice(QWidget* root, const QString& text)
{
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int t = 0; t < bar->count(); ++t)
            if (shownText(bar->tabText(t)) == text)
                return [bar, t] { bar->setCurrentIndex(t); };
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isCheckable() && shownText(b->text()) == text)
            return [b] { b->click(); };
    return {};
}

// The item `text` of the menu `button` opens.
QAction* menuItem(QAbstractButton* button, const QString& text)
{
    QMenu* menu = nullptr;
    if (auto* tool = qobject_cast<QToolButton*>(button))
        menu = tool->menu();
    else if (auto* push = qobject_cast<QPushButton*>(button))
        menu = push->menu();
    if (!menu)
        return nullptr;
    // A menu may fill itself as it is about to show.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->isEnabled() && shownText(action->text().section(QLatin1Char('\t'), 0, 0)) == text)
            return action;
    return nullptr;
}

// The dialog shown last over `window`, or nullptr.
QDialog* newestDialog(QWidget* window)
{
    QDialog* newest = nullptr;
    for (QDialog* d : window->findChildren<QDialog*>())
        if (d->isVisible())
            newest = d;
    return newest;
}

// The visible item view under `root` named `name` (its accessible or object name) with a row `row`.
QAbstractItemView* rowView(QWidget* root, const QString& name, int row)
{
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
        if (view->isVisible() && (view->objectName() == name || view->accessibleName() == name) && view->model()
            && row < view->model()->rowCount(view->rootIndex()))
            return view;
    return nullptr;
}

// How to click button `i` drawn on row `row` of the visible row list or table under `root` named `name`;
// empty while there is no such button.
Act rowActionPress(QWidget* root, const QString& name, int row, int i)
{
    QAbstractItemView* view = rowView(root, name, row);
    QRect button;
    if (auto* list = qobject_cast<DenseRowList*>(view))
        button = list->actionRect(row, i);
    else if (auto* table = qobject_cast<TableFrame*>(view); table && table->actionColumn() >= 0)
        button = table->actionRect(table->model()->index(row, table->actionColumn(), table->rootIndex()), i);
    if (button.isEmpty())
        return {};
    return [view, button] { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center()); };
}

// How to open the menu of row `row` of the visible item view under `root` named `name` from the keyboard;
// empty while there is no such row.
Act rowMenuOpen(QWidget* root, const QString& name, int row)
{
    QAbstractItemView* view = rowView(root, name, row);
    if (!view)
        return {};
    return [view, row] {
        const auto* list = qobject_cast<QListView*>(view);
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(view->model()->index(row, list ? list->modelColumn() : 0, view->rootIndex()));
        QTest::keyClick(view, Qt::Key_Menu);
    };
}

// The enabled item `text` of the menu that popped up, or nullptr.
QAction* poppedUpItem(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->isEnabled() && shownText(action->text().section(QLatin1Char('\t'), 0, 0)) == text)
            return action;
    return nullptr;
}

// Lists under `root` whose rows are drawn over one another: a row taller than the room its list laid
// out for it (a height that changed without a new layout).
QStringList overlappingRows(QWidget* root)
{
    QStringList faults;
    for (QListView* list : root->findChildren<QListView*>()) {
        if (!list->isVisible() || !list->model() || list->viewMode() != QListView::ListMode || list->isWrapping())
            continue;
        const int rows = std::min(list->model()->rowCount(list->rootIndex()), 50);
        for (int row = 0; row + 1 < rows; ++row) {
            const QRect above = list->visualRect(list->model()->index(row, list->modelColumn(), list->rootIndex()));
            const QRect below = list->visualRect(list->model()->index(row + 1, list->modelColumn(), list->rootIndex()));
            if (above.isValid() && below.isValid() && above.bottom() >= below.top()) {
                faults << QStringLiteral("rows %1 and %2 of %3 %4 overlap by %5 px")
                              .arg(row)
                              .arg(row + 1)
                              .arg(QString::fromLatin1(list->metaObject()->className()), list->objectName())
                              .arg(above.bottom() - below.top() + 1);
                break;
            }
        }
    }
    return faults;
}

} // namespace

class TestPageWalk : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoControlPlane> demo;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AppShell> shell;
    // The loads the demo refused since the scene began (its actions' answers are the walk's own doing).
    QStringList refusals;

    void openShell(QSize size)
    {
        if (shell && shell->size() == size)
            return;
        shell.reset();
        shell = test::openLookShell(client.get(), size);
    }

    // Back to the module's root page with no dialog open.
    void clearShell()
    {
        for (int i = 0; i < 10; ++i)
            if (QDialog* open = newestDialog(shell.get()))
                open->reject();
        shell->moduleNavigator()->popToRoot();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool settled() { return test::settle(client.get()) && test::settleLook(shell.get()); }

    // Takes `steps` from `scene`: `scene` becomes the page they end on, `dialog` the dialog they leave open.
    // A step taken while a dialog is open acts in it; `opened` is called with each dialog as it opens.
    void take(const Steps& steps, QWidget*& scene, QDialog*& dialog, const std::function<void(QDialog*)>& opened = {})
    {
        const auto where = [&](const QString& step) {
            QWidget* in = dialog ? static_cast<QWidget*>(dialog) : scene;
            return (step + QStringLiteral(" in ") + QString::fromLatin1(in->metaObject()->className())
                + QLatin1Char(' ') + test::visibleTexts(in).join(QStringLiteral(", ")))
                .toLocal8Bit();
        };
        for (const QString& step : steps) {
            QWidget* in = dialog ? static_cast<QWidget*>(dialog) : scene;
            // Qt's waits test their condition once more at the end: what they wait for is found, then done once.
            Act act;
            if (step.startsWith(QLatin1String("tab:"))) {
                QTRY_VERIFY2(static_cast<bool>(act = tabChoice(in, step.mid(4))), where(step).constData());
                act();
                QVERIFY(settled());
                QVERIFY2(newestDialog(shell.get()) == dialog, qPrintable(step + QStringLiteral(" opened a dialog")));
                continue;
            }
            QWidget* top = shell->moduleNavigator()->top();
            const QString head = step.section(QLatin1Char('>'), 0, 0);
            // The item of a menu that pops up on a row.
            QString popupItem = step.section(QLatin1Char('>'), 1);
            const auto field = [&head](int i) { return head.section(QLatin1Char(':'), i, i); };
            if (head.startsWith(QLatin1String("item:"))) {
                const int column = head.count(QLatin1Char(':')) > 2 ? field(3).toInt() : -1;
                QTRY_VERIFY2(static_cast<bool>(act = itemActivation(in, field(1), field(2).toInt(), column)),
                    where(step).constData());
            } else if (head.startsWith(QLatin1String("action:"))) {
                QTRY_VERIFY2(static_cast<bool>(act = rowActionPress(in, field(1), field(2).toInt(), field(3).toInt())),
                    where(step).constData());
            } else if (head.startsWith(QLatin1String("menu:"))) {
                QTRY_VERIFY2(
                    static_cast<bool>(act = rowMenuOpen(in, field(1), field(2).toInt())), where(step).constData());
            } else {
                // "<text>" presses a button; "<text>><item>" chooses an item of its menu.
                QAbstractButton* button = nullptr;
                QTRY_VERIFY2((button = findButton(in, head)) || (!dialog && (button = findButton(shell.get(), head))),
                    where(step).constData());
                if (popupItem.isEmpty()) {
                    act = [button] { button->click(); };
                } else {
                    QAction* action = menuItem(button, popupItem);
                    QVERIFY2(action, qPrintable(step));
                    act = [action] { action->trigger(); };
                    popupItem.clear();
                }
            }
            act();
            if (!popupItem.isEmpty()) {
                // Chosen as the user does: the item made current, then Return.
                QAction* action = nullptr;
                QTRY_VERIFY2((action = poppedUpItem(popupItem)), qPrintable(step + QStringLiteral(": no such item")));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            }
            QDialog* const before = dialog;
            QTRY_VERIFY2(((dialog = newestDialog(shell.get())) && dialog != before)
                    || (!dialog && shell->moduleNavigator()->top() != top),
                qPrintable(step + QStringLiteral(" opened neither a page nor a dialog")));
            if (!dialog) {
                scene = shell->moduleNavigator()->top();
                QTRY_VERIFY(scene->isVisible());
                QVERIFY(settled());
                continue;
            }
            // A dialog the page closes under the user (a reload that rebuilds what it belongs to) is a fault.
            const QPointer<QDialog> shown(dialog);
            const QByteArray gone = (step + QStringLiteral(": the dialog closed by itself")).toLocal8Bit();
            QVERIFY(test::settle(client.get()));
            QVERIFY2(shown && shown->isVisible(), gone.constData());
            QVERIFY(test::settleLook(dialog));
            QVERIFY2(shown && shown->isVisible(), gone.constData());
            if (opened)
                opened(dialog);
        }
    }

    // What the user cannot reach in the shown scene, and what the demo refused while it opened.
    QStringList faultsOf(QDialog* dialog)
    {
        QStringList faults;
        if (dialog)
            faults << test::dialogOutsideWindow(dialog, shell.get()) << test::unreachable(dialog)
                   << test::idleScrollBars(dialog) << test::straySideScrollBars(dialog) << test::cutCells(dialog);
        else
            faults << test::unreachable(shell.get()) << test::idleScrollBars(shell.get())
                   << overlappingRows(shell.get()) << test::straySideScrollBars(shell.get())
                   << test::cutCells(shell.get()) << test::cutLabels(shell.get()) << test::cutTabs(shell.get());
        faults << refusals;
        refusals.clear();
        return faults;
    }

    void saveScene(QDialog* dialog, const QString& name)
    {
        if (qEnvironmentVariableIsEmpty("VORNICK_LOOK_DIR"))
            return;
        QPixmap shot = shell->grab();
        if (dialog) {
            QPainter p(&shot);
            p.fillRect(shot.rect(), QColor(0, 0, 0, 138));
            p.drawPixmap(shell->mapFromGlobal(dialog->geometry().topLeft()), dialog->grab());
        }
        QVERIFY(test::saveLook(shot, name));
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        demo = std::make_unique<DemoControlPlane>();
        demo->setObserver([this](const HttpRequest& request, const HttpResponse& response) {
            if (request.method != "GET" || response.status < 400)
                return;
            const QString path = QString::fromUtf8(request.path());
            for (const ShownRefusal& shown : shownRefusals)
                if (response.status == shown.status
                    && QRegularExpression(QString::fromLatin1(shown.path)).match(path).hasMatch())
                    return;
            refusals << QStringLiteral("GET %1 answered %2: %3")
                            .arg(path)
                            .arg(response.status)
                            .arg(QString::fromUtf8(response.body.left(120)));
        });
        QVERIFY(demo->listen());
        client = std::make_unique<ApiClient>(demo->baseUrl());
        // The demo grants this computer an administrator's session, as the panel opens on its own computer.
        client->token = test::await(client->localSession());
        // Every list holds a name a user typed that is longer than its rows have room for.
        test::long_values::addToControlPlane(client.get());
    }

    void init() { VORNICK_LOOK_ROWS_UNDER_FONT_SET(); }

    void cleanupTestCase()
    {
        if (shell)
            clearShell();
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void walk_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("page");
        const QList<Page> all = pages();
        for (const QSize size : {QSize(560, 700), QSize(1024, 700)})
            for (int i = 0; i < all.size(); ++i)
                QTest::addRow("%s@%d", all[i].name, size.width()) << size << i;
        for (int i = 0; i < all.size(); ++i)
            for (const QSize size : all[i].alsoAt)
                QTest::addRow("%s@%d", all[i].name, size.width()) << size << i;
    }
    void walk()
    {
        QFETCH(QSize, size);
        QFETCH(int, page);
        const Page at = pages()[page];
        openShell(size);
        QVERIFY(shell->isReady());
        clearShell();
        QVERIFY(settled());
        refusals.clear();

        int module = -1;
        for (int i = 0; i < shell->modules().size(); ++i)
            if (shell->modules()[i].shortLabel == QLatin1String(at.module))
                module = i;
        QVERIFY2(module >= 0, at.module);
        shell->selectModule(module);
        QWidget* scene = shell->moduleScreen(module);
        if (at.open) {
            scene = at.open(client.get());
            QVERIFY2(scene, "the page's record is not in the demo");
            // The push completes when the page is popped (clearShell) or the shell goes.
            [](QCoro::Task<QVariant> pushed) -> QCoro::Task<void> { co_await std::move(pushed); }(
                                                 shell->moduleNavigator()->push(scene));
        }
        QTRY_VERIFY(scene->isVisible());
        QVERIFY(settled());
        QDialog* opened = nullptr;
        take(at.steps, scene, opened);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!opened, "the page's steps opened a dialog");

        const QString name = QStringLiteral("walk-%1-%2").arg(QLatin1String(at.name)).arg(size.width());
        QStringList faults;
        if (shell->size() != size)
            faults << QStringLiteral("page: the window grew to %1x%2").arg(shell->width()).arg(shell->height());
        for (const QString& f : faultsOf(nullptr))
            faults << QStringLiteral("page: ") + f;
        saveScene(nullptr, name);

        QWidget* const home = scene;
        for (const Dialog& d : at.dialogs) {
            if (d.width && d.width != size.width())
                continue;
            QWidget* from = home;
            QDialog* dialog = nullptr;
            int shown = 0;
            take(d.steps, from, dialog, [&](QDialog* opened) {
                // A dialog on the way to another is named with its place in the chain.
                const QString scene = QLatin1String(d.name) + (shown++ ? QStringLiteral("/%1").arg(shown) : QString());
                for (const QString& f : faultsOf(opened))
                    faults << scene + QStringLiteral(": ") + f;
                saveScene(opened, name + QLatin1Char('-') + QString(scene).replace(QLatin1Char('/'), QLatin1Char('-')));
            });
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(dialog, d.name);
            // Every dialog still open closes, newest first; then back on the page the dialog was opened from.
            while (QDialog* open = newestDialog(shell.get())) {
                QPointer<QDialog> guard(open);
                open->reject();
                QTRY_VERIFY(!guard || !open->isVisible());
            }
            while (shell->moduleNavigator()->top() != home && shell->moduleNavigator()->depth() > 0)
                shell->moduleNavigator()->pop();
            QVERIFY(settled());
            refusals.clear();
        }

        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n    "))));
    }
};

} // namespace tst_page_walk

VORNICK_TEST_MAIN(tst_page_walk, TestPageWalk)
#include "tst_page_walk.moc"
