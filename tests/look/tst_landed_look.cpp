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
#include "features/containers/date_time_pickers.h"
#include "features/containers/schedule_dialog.h"
#include "features/deployments/deploy_from_repository_dialog.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/model_server_form_dialog.h"
#include "features/kubernetes/workload_form_dialog.h"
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
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/ellipsis_label.h"
#include "widgets/page_navigator.h"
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

    static void save(QWidget* scene, const QString& name) { QVERIFY(test::saveLook(scene->grab(), name)); }

    // A dialog drawn over its dimmed window where it stands.
    static void saveOver(QWidget* window, QWidget* dialog, const QString& name)
    {
        if (qEnvironmentVariable("VORNICK_LOOK_DIR").isEmpty())
            return;
        QPixmap shot = window->grab();
        {
            QPainter p(&shot);
            p.fillRect(shot.rect(), QColor(0, 0, 0, 138));
            p.drawPixmap(window->mapFromGlobal(dialog->geometry().topLeft()), dialog->grab());
        }
        QVERIFY(test::saveLook(shot, name));
    }

    void scriptFleet()
    {
        fake->onJson("GET", "/api/*", FakeJson::array());
        fake->onJson("GET", "/api/auth/me",
            {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
        fake->onJson("GET", "/api/settings", {{"localLoginRequired", false}});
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
        for (int i = 0; i < 40; ++i) {
            const std::string n = std::to_string(i);
            const bool offline = i % 5 == 0;
            containers.push_back({{"serverId", offline ? "s3" : "s1"}, {"serverName", offline ? "db-04" : "edge-01"},
                {"containerId", "c" + n + "0123456789abcdef"}, {"name", "shop-worker-" + n},
                {"state", i % 7 == 0 ? "exited" : "running"}, {"image", "registry.lan/shop/worker:1." + n}});
        }
        fake->onJson("GET", "/api/containers", containers);
        fake->onJson("GET", "/api/git-repositories/r1/refs",
            {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "4f2a9c1"}}})}, {"tags", FakeJson::array()}});
        fake->onJson("GET", "/api/users",
            FakeJson::array(
                {{{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}},
                    {{"id", "u2"}, {"email", "dev@example.com"}, {"role", "viewer"},
                        {"createdAt", "2024-02-01T00:00:00Z"}}}));
    }

    std::unique_ptr<AppShell> openShell(QSize size)
    {
        std::unique_ptr<AppShell> shell(new AppShell(
            client.get(), [] {}, false, [](bool) {}));
        shell->resize(size);
        shell->show();
        if (!QTest::qWaitForWindowExposed(shell.get()) || !QTest::qWaitFor([&] { return shell->isReady(); }))
            qWarning("the shell did not open");
        return shell;
    }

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
        const QStringList cut = cutLabels(shell) + cutScrollAreas(shell) + test::straySideScrollBars(shell);
        QVERIFY2(cut.isEmpty(), qPrintable(title + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
        save(shell, name);
        int lists = 0;
        const QStringList shortList = test::shortLists(shell, shell->height() / 2, &lists);
        QVERIFY2(!listPage || lists > 0, qPrintable(title + QStringLiteral(": no list whose header scrolls away")));
        QVERIFY2(shortList.isEmpty(), qPrintable(title + QStringLiteral(": ") + shortList.join(QStringLiteral(" | "))));
        if (lists > 0)
            save(shell, name + QStringLiteral("-scrolled"));
    }

private slots:
    void initTestCase()
    {
        AppTheme::apply();
        if (test::openLookControlPlane(fake, client))
            scriptFleet();
    }

    void modulePages_data() { sizes(); }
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
            QTabBar* tabs = deployTabs ? deployTabs : databaseTabs ? databaseTabs->tabBar() : nullptr;
            if (!tabs) {
                checkPage(shell.get(), title, name, listPages.contains(shell->modules()[i].shortLabel));
                if (QTest::currentTestFailed())
                    return;
                continue;
            }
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
        std::unique_ptr<AppShell> shell = openShell({1024, 560});
        QScrollBar* indicator = shell->rail()->scrollIndicator();
        QTRY_VERIFY(indicator->isVisible());
        QVERIFY(indicator->maximum() > 0);
        indicator->setValue(indicator->maximum());
        QWidget* last = shell->rail()->findChild<QWidget*>(QStringLiteral("railDestination10"));
        QVERIFY(last);
        const QRect inRail(last->mapTo(shell->rail(), QPoint(0, 0)), last->size());
        QVERIFY(shell->rail()->rect().contains(inRail));
        save(shell.get(), QStringLiteral("rail-short-window"));
    }

    // F5 refreshes the shown page with the focus in the rail.
    void refreshFromTheRail()
    {
        std::unique_ptr<AppShell> shell = openShell({1024, 700});
        shell->selectModule(9); // Users
        QWidget* page = shell->moduleScreen(9);
        QShortcut* refresh = nullptr;
        for (QShortcut* s : page->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            refresh = s;
        QVERIFY(refresh);
        QSignalSpy spy(refresh, &QShortcut::activated);
        QWidget* destination = shell->rail()->findChild<QWidget*>(QStringLiteral("railDestination0"));
        destination->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(destination->hasFocus());
        QTest::keyClick(destination, Qt::Key_F5);
        QCOMPARE(spy.count(), 1);
    }

    void statusBarWithoutControlPlane()
    {
        ApiClient unreachable(QStringLiteral("http://127.0.0.1:9"));
        RuntimeStatusBar bar(&unreachable, true, [](const Server&) {});
        bar.resize(1024, 33);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* selector = bar.findChild<QAbstractButton*>(QStringLiteral("metricsServerSelector"));
        QTRY_VERIFY(selector->accessibleName().contains(QStringLiteral("Metrics unavailable")));
        QVERIFY2(cutLabels(&bar).isEmpty(), qPrintable(cutLabels(&bar).join(QStringLiteral(" | "))));
        save(&bar, QStringLiteral("status-bar-down"));
    }

    QDialog* makeDialog(const QString& dialog, QWidget* window)
    {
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
        if (dialog == "confirm-long-title")
            return new ConfirmDialog(QStringLiteral("Some settings aren't shown in Visual mode"),
                QStringLiteral("Saving from the Visual editor rewrites the file without them: they are deleted. "
                               "Edit them in the YAML editor to keep them."),
                QStringLiteral("Save anyway"), true, window);
        return new DeployFromRepositoryDialog(client.get(),
            GitRepository{.id = "r1",
                .name = "shop",
                .provider = "github",
                .url = "https://github.com/acme/shop.git",
                .username = {},
                .hasToken = false,
                .defaultBranch = "main"},
            window);
    }

    // What a dialog shows as text: changes when an error line or a result appears.
    static QStringList shownTexts(QDialog* d)
    {
        QStringList texts;
        for (QLabel* label : d->findChildren<QLabel*>())
            if (label->isVisibleTo(d))
                texts << label->text();
        return texts;
    }

    // The checks every dialog passes in each state: as wide as its content, inside its window, nothing
    // cut or squashed, the fields ending where the buttons do.
    static void checkDialog(QWidget* window, QDialog* d, bool evenMargins = true)
    {
        QVERIFY2(d->width() >= d->minimumSizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(d->width()).arg(d->minimumSizeHint().width())));
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        QVERIFY2(area.contains(d->frameGeometry()) || area.contains(d->geometry()),
            qPrintable(QStringLiteral("a dialog %1 wide in a window %2 wide").arg(d->width()).arg(window->width())));
        const QStringList cut = cutLabels(d) + cutScrollAreas(d) + test::outsideOrSquashed(d);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        // The fields end where the buttons do: the margins are even.
        int fieldsEnd = -1, buttonsEnd = -1;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(d))
                continue;
            const int right = w->mapTo(d, QPoint(w->width(), 0)).x();
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
                fieldsEnd = std::max(fieldsEnd, right);
            else if (qobject_cast<QPushButton*>(w))
                buttonsEnd = std::max(buttonsEnd, right);
        }
        // A vertical scroll bar beside the fields takes their last pixels.
        for (QScrollBar* bar : d->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Vertical && bar->isVisibleTo(d))
                fieldsEnd = std::max(fieldsEnd, bar->mapTo(d, QPoint(bar->width(), 0)).x());
        if (evenMargins && fieldsEnd >= 0)
            QVERIFY2(std::abs(fieldsEnd - buttonsEnd) <= 2,
                qPrintable(QStringLiteral("fields end at %1, buttons at %2").arg(fieldsEnd).arg(buttonsEnd)));
    }

    void dialogs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dialog");
        for (const char* name :
            {"add-server", "add-user", "change-password", "reset-password", "require-login", "alert-rule",
                "helm-install", "workload-form", "model-server-form", "create-network", "network-connect",
                "create-volume", "volume-delete", "schedule", "confirm-long-title", "deploy-from-repository"}) {
            for (const QSize size : {QSize(560, 700), QSize(700, 700), QSize(1024, 700), QSize(1440, 900)})
                QTest::addRow("%s-%dx%d", name, size.width(), size.height()) << size << QString::fromLatin1(name);
        }
    }
    void dialogs()
    {
        QFETCH(QSize, size);
        QFETCH(QString, dialog);
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog* d = makeDialog(dialog, &window);
        d->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> guard(d);
        auto shown = showDialog(d);
        QTRY_VERIFY(d->isVisible());
        QVERIFY(test::settleLook(d));
        checkDialog(&window, d);
        if (QTest::currentTestFailed())
            return;
        // Every drop-down opens with its items inside the window.
        for (QComboBox* combo : d->findChildren<QComboBox*>()) {
            if (!combo->isVisibleTo(d))
                continue;
            combo->showPopup();
            QWidget* popup = combo->view()->window();
            QTRY_VERIFY(popup->isVisible());
            QVERIFY(popup->height() >= std::min(combo->count(), 3) * combo->view()->sizeHintForRow(0));
            combo->hidePopup();
        }
        saveOver(&window, d, QStringLiteral("dialog-%1").arg(QTest::currentDataTag()));

        // What the user types first lands in the first field, and Return has a button to press.
        if (QWidget* first = test::firstField(d)) {
            QWidget* focus = d->focusWidget();
            QVERIFY2(focus && (focus == first || first->isAncestorOf(focus)),
                qPrintable(
                    QStringLiteral("focus on %1, not on the first field %2")
                        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"),
                            QString::fromLatin1(first->metaObject()->className()) + QLatin1Char(' ')
                                + first->objectName())));
        }
        QVERIFY2(test::defaultButton(d), "no default button");
        QPushButton* action = test::primaryButton(d);

        // The error state: the action pressed as the dialog opened (empty fields, or a refusal).
        if (dialog == "volume-delete") {
            if (fake)
                fake->onJson("DELETE", "/api/*", {{"error", "volume is in use by container shop-db"}}, 409);
            QTest::keyClicks(static_cast<VolumeDeleteDialog*>(d)->confirmEdit(), QStringLiteral("shop_postgres_data"));
        }
        // (Helm's Review goes on to a review of the chart rather than to an error.)
        if (action && action->isEnabled() && dialog != "confirm-long-title" && dialog != "require-login"
            && dialog != "helm-install") {
            const QStringList before = shownTexts(d);
            QTest::mouseClick(action, Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(!guard || !d->isVisible() || (shownTexts(d) != before && action->isEnabled()),
                qPrintable(action->text() + QStringLiteral(": ") + shownTexts(d).join(QStringLiteral(" | "))), 10000);
            if (guard && d->isVisible()) {
                checkDialog(&window, d);
                saveOver(&window, d, QStringLiteral("dialog-%1-error").arg(QTest::currentDataTag()));
            }
        }
        if (guard)
            d->reject();
        QTRY_VERIFY(!guard);
    }

    // The date and time pickers open inside their window with nothing cut and a default button.
    void pickers_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("date");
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
        if (date)
            pickedDate.emplace(pickDate(&window, QStringLiteral("Show log lines from this day on."), QDate(2025, 1, 1),
                QDate(2025, 3, 31), QDate(2025, 3, 4)));
        else
            pickedTime.emplace(pickTime(&window, QTime(9, 30)));
        const QString name = date ? QStringLiteral("datePicker") : QStringLiteral("timePicker");
        QTRY_VERIFY(window.findChild<QDialog*>(name) && window.findChild<QDialog*>(name)->isVisible());
        auto* d = window.findChild<QDialog*>(name);
        QPointer<QDialog> guard(d);
        QVERIFY(test::settleLook(d));
        checkDialog(&window, d, false);
        QVERIFY2(test::defaultButton(d), "no default button");
        saveOver(&window, d, QStringLiteral("picker-%1").arg(QTest::currentDataTag()));
        d->reject();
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
        menu->popup(window.mapToGlobal(QPoint(590, 10)));
        QTRY_VERIFY(menu->isVisible());
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY2(area.contains(menu->geometry()),
            qPrintable(QStringLiteral("menu at %1,%2").arg(menu->geometry().x()).arg(menu->geometry().right())));
        menu->hide();
    }
};

} // namespace tst_landed_look

VORNICK_TEST_MAIN(tst_landed_look, TestLandedLook)
#include "tst_landed_look.moc"
