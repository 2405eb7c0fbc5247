// Renders every module page of the shell (and the tabs of the Deploy and Databases pages) at 560, 700,
// 1024 and 1440 wide, and the dialogs and date pickers as they open and in their error state, and fails
// where something is cut: a dialog narrower than its content or squashing a field, a label whose text
// does not fit and that offers no ellipsis or tooltip, a menu or dialog outside its window, a list page
// whose header leaves its list less than half a short window, a form that opens without its first
// field focused or without a default button. To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/dev/tests/look/tests_look tst_landed_look
// With VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 the pages show the demo control plane's
// fleet; otherwise a small scripted one.
#include "../servers/server_fixtures.h"
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/alerts/alert_rule_dialog.h"
#include "features/compose/compose_files_tab.h"
#include "features/compose/env_var_setup_dialog.h"
#include "features/containers/date_time_pickers.h"
#include "features/containers/schedule_dialog.h"
#include "features/databases/credential_dialogs.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/deployments/import_from_git_dialog.h"
#include "features/deployments/scale_dialog.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/model_server_form_dialog.h"
#include "features/kubernetes/workload_form_dialog.h"
#include "features/kubernetes/workload_revisions_dialog.h"
#include "features/networks/network_dialogs.h"
#include "features/servers/add_server_dialog.h"
#include "features/settings/require_login_dialog.h"
#include "features/shell/app_shell.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/runtime_status_bar.h"
#include "features/users/add_user_dialog.h"
#include "features/users/change_password_dialog.h"
#include "features/users/reset_password_dialog.h"
#include "features/volumes/volume_dialogs.h"
#include "long_values.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"

#include "test_main.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace tst_landed_look {

using namespace fixtures;

using test::cutLabels;
using test::cutScrollAreas;

class TestLandedLook : public test::LookTest {
    Q_OBJECT

    // The temporary login dialog's own flow, while it runs.
    std::optional<QCoro::Task<std::optional<std::chrono::hours>>> temporaryLogin;

    // Grabs the widget as it is painted now and fails the test if saveLook reports failure.
    static void save(QWidget* scene, const QString& name) { QVERIFY(test::saveLook(scene->grab(), name)); }

    // A dialog drawn over its dimmed window where it stands.
    static void saveOver(QWidget* window, QWidget* dialog, const QString& name)
    {
        // Without a picture directory there is nothing to save, so the grab and compositing are
        // skipped.
        if (qEnvironmentVariable("VORNICK_LOOK_DIR").isEmpty())
            return;
        QPixmap shot = window->grab();
        {
            QPainter p(&shot);
            // Dims the whole window shot with black at alpha 138 of 255, so the dialog stands out
            // as it would over its modal shade.
            p.fillRect(shot.rect(), QColor(0, 0, 0, 138));
            // The dialog's global top-left is mapped into window coordinates, so its picture lands
            // where it actually stands on screen.
            p.drawPixmap(window->mapFromGlobal(dialog->geometry().topLeft()), dialog->grab());
        }
        QVERIFY(test::saveLook(shot, name));
    }

    // Scripts the fake control plane with a small fleet whose values are chosen to stress layout:
    // long names, a disconnected server, and enough rows to scroll.
    void scriptFleet()
    {
        // A catch-all that answers any other GET under /api with an empty array, so pages with no
        // scripted route still load instead of failing.
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        fake->onJson("GET", "/api/settings", {{"localLoginRequired", false}});
        // The second server's name is long on purpose, to test how a card handles text that does
        // not fit; the third is offline.
        fake->onJson("GET", "/api/servers",
            FakeJson::array({server("s1", "edge-01", "online", 3, "edge-01.lan", resources(38.2, 64.9, 81.3)),
                server("s2", "build-02 with a rather long name for its card", "online", 3 * 3600, "build-02.lan",
                    resources(74.6, 91.2, 55)),
                server("s3", "db-04", "offline", 2 * 86400, "db-04.lan", resources(12, 48, 90))}));
        fake->onJson("POST", "/api/servers/enroll-token",
            {{"token", "vnk_enroll_3f2a9c1e7b5d4a60"}, {"expiresAt", "2025-03-04T17:05:09Z"},
                {"installHint", "Run it on the server within an hour; the token works once."}});
        // Enough containers that the list scrolls on a short window, some on the disconnected server.
        FakeJson containers = FakeJson::array();
        // Of the 40 containers, those with i divisible by 5 (0, 5, …, 35: eight of them) sit on
        // the offline server db-04, and those with i divisible by 7 (0, 7, 14, 21, 28, 35: six)
        // are exited.
        for (int i = 0; i < 40; ++i) {
            const std::string n = std::to_string(i);
            const bool offline = i % 5 == 0;
            containers.push_back({{"serverId", offline ? "s3" : "s1"}, {"serverName", offline ? "db-04" : "edge-01"},
                {"containerId", "c" + n + "0123456789abcdef"}, {"name", "shop-worker-" + n},
                {"state", i % 7 == 0 ? "exited" : "running"}, {"image", "registry.lan/shop/worker:1." + n}});
        }
        fake->onJson("GET", "/api/containers", containers);
        fake->onJson("GET", "/api/git-repositories/r1/file",
            {{"commit", "4f2a9c1e7b5d4a60"}, {"content", "services:\n  web:\n    image: nginx:1.27\n"},
                {"parse",
                    {{"valid", true}, {"serviceNames", FakeJson::array({"web"})},
                        {"warnings", FakeJson::array({"web publishes port 80 on every address of the server"})}}}});
        fake->onJson("GET", "/api/git-repositories/r1/refs",
            {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "4f2a9c1"}}})}, {"tags", FakeJson::array()}});
        // A saved group: the deployment set-up offers to load it once the list arrives.
        fake->onJson("GET", "/api/env-var-groups",
            FakeJson::array({{{"id", "g1"}, {"name", "shop-production"}, {"environment", "production"},
                {"variables", FakeJson::array()}, {"createdAt", "2025-03-01T09:00:00Z"},
                {"updatedAt", "2025-03-01T09:00:00Z"}}}));
        // Names users typed that are longer than a row has room for.
        namespace longs = test::long_values;
        // The third user's email comes from test::long_values, so the users list must ellipsize or
        // wrap it.
        fake->onJson("GET", "/api/users",
            FakeJson::array({{{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"},
                                 {"createdAt", "2024-01-01T00:00:00Z"}},
                {{"id", "u2"}, {"email", "dev@example.com"}, {"role", "viewer"}, {"createdAt", "2024-02-01T00:00:00Z"}},
                {{"id", "u3"}, {"email", longs::email().toStdString()}, {"role", "viewer"},
                    {"createdAt", "2024-03-01T00:00:00Z"}}}));
        // The cluster name is long and also feeds the API server URL, so both columns carry an
        // over-long value.
        fake->onJson("GET", "/api/kubernetes/clusters",
            FakeJson::array({{{"id", "k1"}, {"name", longs::clusterName().toStdString()},
                {"apiServer", "https://" + longs::clusterName().toStdString() + ".example:6443"},
                {"localKindName", ""}}}));
        // The network and volume names come from test::long_values for the same reason; the
        // volume's mountpoint repeats its long name.
        fake->onJson("GET", "/api/networks",
            FakeJson::array({{{"serverId", "s1"}, {"serverName", "edge-01"}, {"id", "9f2e3d4c5b6a7980"},
                {"name", longs::networkName().toStdString()}, {"driver", "bridge"}, {"scope", "local"},
                {"internal", false}, {"containerIds", FakeJson::array()}}}));
        fake->onJson("GET", "/api/volumes",
            FakeJson::array(
                {{{"serverId", "s1"}, {"serverName", "edge-01"}, {"name", longs::volumeName().toStdString()},
                    {"driver", "local"}, {"mountpoint", "/var/lib/docker/volumes/" + longs::volumeName().toStdString()},
                    {"sizeBytes", 48'234'496}, {"inUseBy", FakeJson::array()}, {"orphaned", false},
                    {"createdUnix", 1714564800}}}));
    }

    // Every page test opens its shell through the shared client, so the scripted fleet or the demo
    // control plane answers it.
    std::unique_ptr<AppShell> openShell(QSize size) { return test::openLookShell(client.get(), size); }

    // The four widths the header names, three at 700 tall and the widest at 900, used as the rows
    // of modulePages.
    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("560x700") << QSize(560, 700);
        QTest::newRow("700x700") << QSize(700, 700);
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
    }

    // Checks the page shown in `shell` and saves it as `name` (and `name`-scrolled with its list
    // scrolled to the end): nothing cut, and a list page gives its list half the window once scrolled.
    static void checkPage(AppShell* shell, const QString& title, const QString& name, bool listPage)
    {
        // Collects every complaint (cut labels, cut scroll areas, stray side scroll bars) before
        // asserting, so one failure message lists them all.
        const QStringList cut = cutLabels(shell) + cutScrollAreas(shell) + test::straySideScrollBars(shell);
        QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
        save(shell, name);
        int lists = 0;
        // The bar is half the shell's height: in a 700-tall shell a list must get at least 350
        // pixels once its header scrolls away; lists counts the lists found.
        const QStringList shortList = test::shortLists(shell, shell->height() / 2, &lists);
        // A page marked as a list page must contain at least one list whose header scrolls away;
        // other pages may have none.
        QVERIFY2(!listPage || lists > 0, qPrintable(title + QStringLiteral(": no list whose header scrolls away")));
        QVERIFY2(shortList.isEmpty(), qPrintable(title + QStringLiteral(": ") + shortList.join(QStringLiteral(" | "))));
        // The scrolled picture is saved only when a list was found, since shortLists is what
        // leaves it scrolled to the end.
        if (lists > 0)
            save(shell, name + QStringLiteral("-scrolled"));
    }

private slots:
    // The theme is applied before any widget is built, so every measurement sees the styled sizes.
    void initTestCase()
    {
        AppTheme::apply();
        // The fleet is scripted only when openLookControlPlane returns true, which the header
        // describes as the case without a demo control plane.
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
    }

    void modulePages_data() { sizes(); }
    // Visits every module in order at each size; a module with a deploy or database tab strip is
    // checked once per tab instead of once as a page.
    void modulePages()
    {
        QFETCH(QSize, size);
        // The pages that are lists (and the list tabs of the Deploy and Databases pages).
        const QStringList listPages{QStringLiteral("Servers"), QStringLiteral("Containers"), QStringLiteral("Images"),
            QStringLiteral("Networks"), QStringLiteral("Volumes"), QStringLiteral("Users"),
            QStringLiteral("Compose files"), QStringLiteral("History"), QStringLiteral("Git report"),
            QStringLiteral("Marketplace")};
        std::unique_ptr<AppShell> shell = openShell(size);
        QVERIFY(shell->isReady());
        // Modules are addressed by index, so the picture names module-0, module-1 and so on follow
        // the shell's module order.
        for (int i = 0; i < shell->modules().size(); ++i) {
            shell->selectModule(i);
            // Let the page's first answer arrive and its charts settle.
            QVERIFY(test::settle(client.get()));
            QVERIFY(test::settleLook(shell.get()));
            const QString title = shell->modules()[i].longLabel;
            const QString name = QStringLiteral("module-%1-%2").arg(i).arg(QTest::currentDataTag());
            QWidget* screen = shell->moduleScreen(i);
            auto* deployTabs = screen->findChild<QTabBar*>(QStringLiteral("deployTabs"));
            auto* databaseTabs = screen->findChild<QTabWidget*>(QStringLiteral("databaseTabs"));
            // Prefers the Deploy page's tab bar, then the Databases tab widget's bar; a page with
            // neither is checked as a single page.
            QTabBar* tabs = deployTabs ? deployTabs : databaseTabs ? databaseTabs->tabBar() : nullptr;
            if (!tabs) {
                // Whether it is a list page is decided by the module's short label, while the
                // message uses the long label.
                checkPage(shell.get(), title, name, listPages.contains(shell->modules()[i].shortLabel));
                // Stops at the first failed page, so later pages are not checked or saved over a
                // failure.
                if (QTest::currentTestFailed())
                    return;
                continue;
            }
            // Each tab is selected and allowed to settle before checking; its list-page flag comes
            // from the tab text, e.g. History or Marketplace.
            for (int t = 0; t < tabs->count(); ++t) {
                tabs->setCurrentIndex(t);
                QVERIFY(test::settle(client.get()));
                QVERIFY(test::settleLook(shell.get()));
                checkPage(shell.get(), title + QStringLiteral(" / ") + tabs->tabText(t),
                    name + QStringLiteral("-tab%1").arg(t), listPages.contains(tabs->tabText(t)));
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // Every destination stays reachable on a short window: the rail shows that it scrolls.
    void shortWindowRail()
    {
        // At 560 tall the rail cannot show every destination, so its scroll indicator must appear
        // and have room to move.
        std::unique_ptr<AppShell> shell = openShell({1024, 560});
        QScrollBar* indicator = shell->rail()->scrollIndicator();
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(indicator->maximum() > 0);
        // Scrolling the indicator to its maximum must bring the destination named
        // railDestination10 fully inside the rail.
        indicator->setValue(indicator->maximum());
        QWidget* last = shell->rail()->findChild<QWidget*>(QStringLiteral("railDestination10"));
        QVERIFY(last);
        // The destination's rectangle is mapped into rail coordinates so it can be compared with
        // the rail's own rect.
        const QRect inRail(last->mapTo(shell->rail(), QPoint(0, 0)), last->size());
        QVERIFY(shell->rail()->rect().contains(inRail));
        save(shell.get(), QStringLiteral("rail-short-window"));
    }

    // F5 refreshes the shown page with the focus in the rail.
    void refreshFromTheRail()
    {
        std::unique_ptr<AppShell> shell = openShell({1024, 700});
        // Index 9 is taken as the Users module, per the comment on this line.
        shell->selectModule(9); // Users
        QWidget* page = shell->moduleScreen(9);
        QShortcut* refresh = nullptr;
        // The loop keeps the last direct-child shortcut of the page, which the test takes as its
        // refresh shortcut.
        for (QShortcut* s : page->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            refresh = s;
        QVERIFY(refresh);
        QSignalSpy spy(refresh, &QShortcut::activated);
        QWidget* destination = shell->rail()->findChild<QWidget*>(QStringLiteral("railDestination0"));
        // Moving focus onto a rail destination proves the shortcut is not tied to focus inside the
        // page.
        destination->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(destination->hasFocus());
        QTest::keyClick(destination, Qt::Key_F5);
        // Exactly one activation: a second would mean F5 is bound twice.
        QCOMPARE(spy.count(), 1);
    }

    void statusBarWithoutControlPlane()
    {
        // A client pointed at an address with no control plane, so the status bar shows its
        // unreachable state.
        ApiClient unreachable(QStringLiteral("http://127.0.0.1:9"));
        RuntimeStatusBar bar(&unreachable, true, [](const Server&) {});
        bar.resize(1024, 33);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* selector = bar.findChild<QAbstractButton*>(QStringLiteral("metricsServerSelector"));
        // The selector's accessible name eventually reports that metrics are unavailable;
        // QTRY_VERIFY waits for the failed request to come back.
        QTRY_VERIFY(selector->accessibleName().contains(QStringLiteral("Metrics unavailable")));
        QVERIFY2(cutLabels(&bar).isEmpty(), qPrintable(cutLabels(&bar).join(QStringLiteral(" | "))));
        save(&bar, QStringLiteral("status-bar-down"));
    }

    // The confirmations as the panel words them, with a name filled in where they name something.
    static ConfirmDialog* confirmation(const QString& dialog, QWidget* window)
    {
        // Each entry pairs a picture name with the title, text and action word of a confirmation;
        // destructive picks FootAction::Destroys, otherwise FootAction::Irreversible.
        struct Question {
            const char* name;
            const char* title;
            const char* text;
            const char* action;
            bool destructive;
        };
        static const Question questions[] = {
            {"confirm-long-title", "Some settings aren't shown in Visual mode",
                "Saving from the Visual editor rewrites the file without them: they are deleted. Edit them in the "
                "YAML editor to keep them.",
                "Save anyway", true},
            {"confirm-remove-container", "Remove container?",
                "This permanently deletes the container, stopping it first if running. Any data outside a named "
                "volume is lost.",
                "Remove", true},
            {"confirm-remove-containers", "Remove 2 container(s)?",
                "This permanently deletes them, stopping any that are still running. Any data outside a named volume "
                "is lost.",
                "Remove", true},
            {"confirm-delete-schedule", "Delete schedule?", "Remove the restart schedule for shop-web?", "Delete",
                true},
            {"confirm-restore-backup", "Restore this backup?",
                "This overwrites the current state of this deployment with the snapshot from 2025-03-04 "
                "17:05:09.000. The deployment will be briefly unavailable while it redeploys.",
                "Restore", false},
            {"confirm-roll-back", "Roll back deployment?",
                "Restore default/shop-web to revision 3? Kubernetes dry-run validation passed.", "Roll back", false},
            {"confirm-restore-version", "Restore version 4?",
                "This replaces the current content with this version. The current content is kept in history and "
                "can be restored again.",
                "Restore", false},
        };
        // A linear lookup by name; a name not in the table returns nullptr, so makeDialog goes on
        // to its other dialogs.
        for (const Question& q : questions)
            if (dialog == QLatin1String(q.name))
                return new ConfirmDialog(QString::fromUtf8(q.title), QString::fromUtf8(q.text),
                    QString::fromUtf8(q.action), q.destructive ? FootAction::Destroys : FootAction::Irreversible,
                    window);
        return nullptr;
    }

    // Makes the dialog named `dialog` over `window`, or, for a dialog the panel opens itself, starts the
    // panel's own way of opening it and returns nullptr.
    QDialog* makeDialog(const QString& dialog, QWidget* window)
    {
        // Confirmations are looked up first; every other name falls through to the chain below.
        if (ConfirmDialog* question = confirmation(dialog, window))
            return question;
        if (dialog == "temporary-login") {
            // The flow's task is kept in a member, so it outlives this call; dialogs() then finds
            // the dialog it shows and later waits for the task to finish.
            temporaryLogin.emplace(showTemporaryCredentialDialog(window));
            return nullptr;
        }
        if (dialog == "export-yaml") {
            // The tab fills the test window and its export opens its own dialog, so nullptr is
            // returned and the shown dialog is found by polling.
            auto* tab = new ComposeFilesTab(client.get(), true, window);
            tab->setGeometry(window->rect());
            tab->show();
            // The content is a long commented line repeated 12 times, so the exported text is both
            // wide and tall.
            tab->exportFile(ComposeFile{.id = "f1",
                .name = "shop-backend-with-a-long-name",
                .content
                = QStringLiteral("services:\n  web:\n    image: registry.example.com/shop/web:2025.03.04-4f2a9c1"
                                 "   # the tag the release pipeline stamps on every build\n")
                      .repeated(12),
                .version = 3,
                .serviceNames = {"web"},
                .updatedAt = {},
                .gitRepositoryId = {},
                .gitRef = {},
                .gitPath = {},
                .gitCommit = {},
                .gitSyncedAt = {}});
            return nullptr;
        }
        // The compose file names repository r1 with ref main, which the scripted fleet answers
        // with a file, its refs and a saved group.
        if (dialog == "deployment-setup")
            return new EnvVarSetupDialog(client.get(),
                ComposeFile{.id = "f1",
                    .name = "shop-backend",
                    .content = QStringLiteral("services:\n  web:\n    image: nginx:1.27\n"),
                    .version = 3,
                    .serviceNames = {"web"},
                    .updatedAt = {},
                    .gitRepositoryId = QStringLiteral("r1"),
                    .gitRef = QStringLiteral("main"),
                    .gitPath = QStringLiteral("compose.yaml"),
                    .gitCommit = {},
                    .gitSyncedAt = {}},
                window);
        if (dialog == "scale")
            return new ScaleDialog(QStringLiteral("web"), 2, window);
        if (dialog == "workload-revisions") {
            QList<Json> revisions;
            // Builds revisions 1 to 4, dated 2025-03-01 through 2025-03-04; only revision 4 is
            // marked current.
            for (int n = 1; n <= 4; ++n)
                revisions.append(
                    Json{{"revision", n}, {"image", "registry.lan/shop/web-frontend:1.4." + std::to_string(n)},
                        {"createdAt", "2025-03-0" + std::to_string(n) + "T17:05:09Z"}, {"current", n == 4}});
            return new WorkloadRevisionsDialog(QStringLiteral("shop-web"), revisions, window);
        }
        if (dialog == "import-from-git")
            return new ImportFromGitDialog(client.get(), lookRepository(), window);
        if (dialog == "add-server")
            return new AddServerDialog(client.get(), window);
        if (dialog == "add-user")
            return new AddUserDialog(client.get(), window);
        if (dialog == "change-password")
            return new ChangePasswordDialog(client.get(), window);
        if (dialog == "reset-password")
            return new ResetPasswordDialog(client.get(),
                AppUser{.id = "u2", .email = "dev@example.com", .role = "viewer", .createdAt = {}}, window);
        if (dialog == "require-login")
            return new RequireLoginDialog(window);
        if (dialog == "alert-rule")
            return new AlertRuleDialog(client.get(), std::nullopt, {{"s1", "edge-01"}, {"s2", "build-02"}}, window);
        if (dialog == "helm-install")
            return new HelmInstallDialog({}, window);
        if (dialog == "workload-form")
            return new WorkloadFormDialog(
                client.get(), "k1", {"default", "ml"}, {"nvidia.com/gpu"}, "default", std::nullopt, [] {}, window);
        if (dialog == "model-server-form")
            return new ModelServerFormDialog(
                client.get(), "k1", {"default", "ml"}, {"nvidia.com/gpu"}, "default", [] {}, window);
        if (dialog == "create-network")
            return new CreateNetworkDialog(client.get(), QStringLiteral("s1"), QStringLiteral("edge-01"), window);
        if (dialog == "network-connect")
            return new NetworkConnectDialog(client.get(), "s1", "n1", "shop-backend", window);
        if (dialog == "create-volume")
            return new CreateVolumeDialog(client.get(), QStringLiteral("s1"), QStringLiteral("edge-01"), window);
        if (dialog == "volume-delete") {
            VolumeSummary volume;
            volume.serverId = "s1";
            volume.serverName = "edge-01";
            volume.name = "shop_postgres_data";
            volume.inUseBy = {"shop-db"};
            return new VolumeDeleteDialog(client.get(), volume, window);
        }
        if (dialog == "schedule")
            return new ScheduleDialog(client.get(), "c1", "shop-web", "s1", window);
        // Any name not matched above, in practice deploy-from-repository, gets the
        // deploy-from-repository dialog.
        return new DeployFromRepositoryDialog(client.get(), lookRepository(), window);
    }

    // The repository shared by the import and deploy dialogs; it has no token and defaults to
    // main.
    static GitRepository lookRepository()
    {
        return GitRepository{.id = "r1",
            .name = "shop",
            .provider = "github",
            .url = "https://github.com/acme/shop.git",
            .username = {},
            .hasToken = false,
            .defaultBranch = "main"};
    }

    // The dialog shown over `window`, once one is.
    static QDialog* shownDialog(QWidget* window)
    {
        // Returns the first visible QDialog child of the window, or nullptr while none is shown
        // yet.
        for (QDialog* d : window->findChildren<QDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // What a dialog shows as text: changes when an error line or a result appears.
    static QStringList shownTexts(QDialog* d)
    {
        // Collects the text of every visible label and SelectableText, so a before-and-after
        // comparison shows when an error line or a result appears.
        QStringList texts;
        for (QLabel* label : d->findChildren<QLabel*>())
            if (label->isVisibleTo(d))
                texts << label->text();
        for (SelectableText* text : d->findChildren<SelectableText*>())
            if (text->isVisibleTo(d))
                texts << text->text();
        return texts;
    }

    // The checks every dialog passes in each state: as wide as its content, inside its window, nothing
    // cut or squashed, no scrolling where the window has room and no empty band, the fields ending where
    // the buttons do.
    static void checkDialog(QWidget* window, QDialog* d, bool evenMargins = true)
    {
        // The dialog must be at least as wide as its content asks; a narrower one squashes
        // something.
        QVERIFY2(d->width() >= d->minimumSizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(d->width()).arg(d->minimumSizeHint().width())));
        // The window's area is built in global coordinates because a top-level dialog's geometry
        // is global.
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        // Either the frame or the client geometry may fit, which allows for window decorations
        // that extend past the window.
        QVERIFY2(area.contains(d->frameGeometry()) || area.contains(d->geometry()),
            qPrintable(QStringLiteral("a dialog at %1,%2 %3x%4 in a window at %5,%6 %7x%8")
                           .arg(d->x())
                           .arg(d->y())
                           .arg(d->width())
                           .arg(d->height())
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area.width())
                           .arg(area.height())));
        // Adds the squashed-or-outside checks and the empty-band check to the cut checks, and
        // reports all of them at once.
        const QStringList cut
            = cutLabels(d) + cutScrollAreas(d) + test::outsideOrSquashed(d) + test::idleRoom(d, window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        // The fields end where the buttons do: the margins are even.
        int fieldsEnd = -1, buttonsEnd = -1;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(d))
                continue;
            // The right edge in dialog coordinates, so widgets nested in different layouts can be
            // compared.
            const int right = w->mapTo(d, QPoint(w->width(), 0)).x();
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
                fieldsEnd = std::max(fieldsEnd, right);
            else if (qobject_cast<QPushButton*>(w))
                buttonsEnd = std::max(buttonsEnd, right);
        }
        // A scroll area's vertical scroll bar beside the fields takes their last pixels.
        for (QScrollArea* area : d->findChildren<QScrollArea*>())
            if (QScrollBar* bar = area->verticalScrollBar(); bar->isVisibleTo(d))
                fieldsEnd = std::max(fieldsEnd, bar->mapTo(d, QPoint(bar->width(), 0)).x());
        // Allows 2 pixels: fields ending at 452 with buttons at 454 pass, at 449 they fail; the
        // pickers turn this check off.
        if (evenMargins && fieldsEnd >= 0)
            QVERIFY2(std::abs(fieldsEnd - buttonsEnd) <= 2,
                qPrintable(QStringLiteral("fields end at %1, buttons at %2").arg(fieldsEnd).arg(buttonsEnd)));
    }

    void dialogs_data()
    {
        // 28 dialog names times 4 sizes give 112 rows, tagged like scale-560x700; the tag also
        // names the saved picture.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"add-server", "add-user", "change-password", "reset-password", "require-login",
                 "alert-rule", "helm-install", "workload-form", "model-server-form", "create-network",
                 "network-connect", "create-volume", "volume-delete", "schedule", "deploy-from-repository",
                 "deployment-setup", "confirm-long-title", "confirm-remove-container", "confirm-remove-containers",
                 "confirm-delete-schedule", "confirm-restore-backup", "confirm-roll-back", "confirm-restore-version",
                 "scale", "temporary-login", "workload-revisions", "export-yaml", "import-from-git"}) {
            // GCC 12 at -O3 warns that a name read from the list may be null; a QByteArray's data is not.
            const QByteArray tag(name);
            for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", tag.constData(), size.width(), size.height())
                    << size << QString::fromLatin1(tag);
        }
    }
    void dialogs()
    {
        QFETCH(QSize, size);
        QFETCH(QString, dialog);
        // The window fills its background, so the dimmed shot over it is not transparent.
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Clears the temporary login flow left by an earlier row, so the final wait looks only at
        // this row's task.
        temporaryLogin.reset();
        QDialog* d = makeDialog(dialog, &window);
        std::optional<QCoro::Task<int>> shown;
        if (d) {
            // WA_DeleteOnClose makes the final reject delete the dialog, which the guarded pointer
            // then shows as null.
            d->setAttribute(Qt::WA_DeleteOnClose);
            // The showing task is kept alive in the optional for the whole test; dropping it early
            // would end the showing.
            shown.emplace(showDialog(d));
        } else {
            // A dialog the panel opened itself is polled for until it is visible.
            QTRY_VERIFY((d = shownDialog(&window)));
        }
        QPointer<QDialog> guard(d);
        QTRY_VERIFY(d->isVisible());
        // What the user types first lands in the first field it opens with.
        if (QWidget* first = test::firstField(d)) {
            QWidget* focus = d->focusWidget();
            QVERIFY2(focus && (focus == first || first->isAncestorOf(focus)),
                qPrintable(
                    QStringLiteral("focus on %1, not on the first field %2")
                        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"),
                            QString::fromLatin1(first->metaObject()->className()) + QLatin1Char(' ')
                                + first->objectName())));
        }
        // Then what it loads arrives.
        QVERIFY(test::settle(client.get()));
        // Only after loading settles is the dialog saved and measured, so the picture shows loaded
        // data.
        QVERIFY(test::settleLook(d));
        saveOver(&window, d, QStringLiteral("dialog-%1").arg(QTest::currentDataTag()));
        checkDialog(&window, d);
        if (QTest::currentTestFailed())
            return;
        // A question or a short choice opens at a form's width, narrower only where the window is.
        const bool question = dialog.startsWith(QLatin1String("confirm-")) || dialog == "scale";
        if (question)
            QVERIFY2(d->width() >= std::min(420 + 2 * 24, window.width() - 32),
                qPrintable(QStringLiteral("%1 wide in a window %2 wide").arg(d->width()).arg(window.width())));
        // Every drop-down opens with its items inside the window.
        for (QComboBox* combo : d->findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(d))
                continue;
            // Each visible combo box is opened; its popup must be visible and tall enough for its
            // first three rows, or all its rows if it has fewer.
            combo->showPopup();
            QWidget* popup = combo->view()->window();
            QTRY_VERIFY(popup->isVisible());
            // With 5 items and 24-pixel rows, the popup must be at least 72 pixels tall.
            QVERIFY(popup->height() >= std::min(combo->count(), 3) * combo->view()->sizeHintForRow(0));
            combo->hidePopup();
        }

        QVERIFY2(test::defaultButton(d), "no default button");
        QPushButton* action = test::primaryButton(d);

        // The error state: the action pressed as the dialog opened (empty fields, or a refusal).
        if (dialog == "volume-delete") {
            if (fake)
                fake->onJson("DELETE", "/api/*", {{"error", "volume is in use by container shop-db"}}, 409);
            QTest::keyClicks(static_cast<VolumeDeleteDialog*>(d)->confirmEdit(), QStringLiteral("shop_postgres_data"));
        }
        // Import from Git shown with a preview: the dialog grows to hold it.
        if (dialog == "import-from-git" && fake) {
            QTest::mouseClick(test::button(d, QStringLiteral("Preview")), Qt::LeftButton);
            QTRY_VERIFY(d->findChild<QPlainTextEdit*>()->isVisible());
            QVERIFY(test::settleLook(d));
            saveOver(&window, d, QStringLiteral("dialog-%1-preview").arg(QTest::currentDataTag()));
            checkDialog(&window, d);
        }
        // Forms show an error line; the others close on their action (Helm's Review goes on to a review of
        // the chart, Import needs a preview first).
        const bool closesOnAction = question || dialog == "require-login" || dialog == "helm-install"
            || dialog == "temporary-login" || dialog == "workload-revisions" || dialog == "export-yaml"
            || dialog == "import-from-git";
        // Pressing the action with empty fields, or against the scripted refusal, should leave the
        // form open with new text.
        if (action && action->isEnabled() && !closesOnAction) {
            const QStringList before = shownTexts(d);
            QTest::mouseClick(action, Qt::LeftButton);
            // Waits up to 10 seconds until the dialog is deleted, hidden, or shows different text
            // with its action enabled again.
            QTRY_VERIFY2_WITH_TIMEOUT(!guard || !d->isVisible() || (shownTexts(d) != before && action->isEnabled()),
                qPrintable(action->text() + QStringLiteral(": ") + shownTexts(d).join(QStringLiteral(" | "))), 10000);
            // Only a dialog still open in its error state is saved and checked.
            if (guard && d->isVisible()) {
                saveOver(&window, d, QStringLiteral("dialog-%1-error").arg(QTest::currentDataTag()));
                checkDialog(&window, d);
            }
        }
        if (guard)
            d->reject();
        // Waits for the deletion set up by WA_DeleteOnClose or by the panel's own flow.
        QTRY_VERIFY(!guard);
        // A temporary login flow must finish once its dialog is rejected.
        if (temporaryLogin)
            QTRY_VERIFY(temporaryLogin->isReady());
    }

    // The date and time pickers open inside their window with nothing cut and a default button.
    void pickers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("date");
        // Three sizes times two pickers give six rows, tagged like date-560x700.
        for (const QSize size : {QSize(560, 700), QSize(1024, 700), QSize(1440, 900)}) {
            QTest::addRow("date-%dx%d", size.width(), size.height()) << size << true;
            QTest::addRow("time-%dx%d", size.width(), size.height()) << size << false;
        }
    }
    void pickers()
    {
        QFETCH(QSize, size);
        QFETCH(bool, date);
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<QCoro::Task<std::optional<QDate>>> pickedDate;
        std::optional<QCoro::Task<std::optional<QTime>>> pickedTime;
        // The date picker is bounded from 2025-01-01 to 2025-03-31 and opens on 2025-03-04.
        if (date)
            pickedDate.emplace(pickDate(&window, QStringLiteral("Show log lines from this day on."), QDate(2025, 1, 1),
                QDate(2025, 3, 31), QDate(2025, 3, 4)));
        else
            pickedTime.emplace(pickTime(&window, QTime(9, 30)));
        const QString name = date ? QStringLiteral("datePicker") : QStringLiteral("timePicker");
        // Each picker is found by the object name of its dialog and waited for until visible.
        QTRY_VERIFY(window.findChild<QDialog*>(name) && window.findChild<QDialog*>(name)->isVisible());
        auto* d = window.findChild<QDialog*>(name);
        QPointer<QDialog> guard(d);
        QVERIFY(test::settleLook(d));
        // Margins are not compared here: a picker's fields need not end where its buttons do.
        checkDialog(&window, d, false);
        QVERIFY2(test::defaultButton(d), "no default button");
        saveOver(&window, d, QStringLiteral("picker-%1").arg(QTest::currentDataTag()));
        d->reject();
        // Either the dialog is gone or it is at least hidden; the picker may keep it alive after
        // it closes.
        QTRY_VERIFY(!guard || !d->isVisible());
    }

    // A menu that would open past the window's right edge opens inside it.
    void menusStayInside()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* menu = new QMenu(&window);
        menu->addAction(QStringLiteral("History and rollback"));
        menu->addAction(QStringLiteral("Uninstall"));
        // Pops the menu 10 pixels from the right edge of a 600-wide window, so at its natural
        // width it would stick out past that edge.
        menu->popup(window.mapToGlobal(QPoint(590, 10)));
        QTRY_VERIFY(menu->isVisible());
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        // The failure message gives the menu's left and right edges.
        QVERIFY2(area.contains(menu->geometry()),
            qPrintable(QStringLiteral("menu at %1,%2").arg(menu->geometry().x()).arg(menu->geometry().right())));
        menu->hide();
    }
};

} // namespace tst_landed_look

VORNICK_TEST_MAIN(tst_landed_look, TestLandedLook)
#include "tst_landed_look.moc"
