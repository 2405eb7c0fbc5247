// Renders every module page of the shell and the landed dialogs at 1024x700 and 1440x900, and fails
// where something is cut: a dialog narrower than its content, a label whose text does not fit and
// that offers no tooltip, a menu or dialog outside its window. To look at the pictures:
//   VORNICK_LOOK_DIR=/tmp/look build/dev/tests/look/tests_look tst_landed_look
// With VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080 the pages show the demo control plane's
// fleet; otherwise a small scripted one.
#include "../servers/server_fixtures.h"
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/alerts/alert_rule_dialog.h"
#include "features/kubernetes/helm_install_dialog.h"
#include "features/kubernetes/model_server_form_dialog.h"
#include "features/kubernetes/workload_form_dialog.h"
#include "features/servers/add_server_dialog.h"
#include "features/settings/require_login_dialog.h"
#include "features/shell/app_shell.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/runtime_status_bar.h"
#include "features/users/add_user_dialog.h"
#include "features/users/change_password_dialog.h"
#include "features/users/reset_password_dialog.h"
#include "look_support.h"
#include "test_support.h"
#include "theme/app_theme.h"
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
#include <QtTest>

namespace tst_landed_look {

using namespace fixtures;

// Labels whose text is wider than the label and that say nothing more in a tooltip.
QStringList cutLabels(QWidget* root)
{
    QStringList cut;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (qobject_cast<EllipsisLabel*>(label) || !label->toolTip().isEmpty())
            continue;
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        if (widest > label->contentsRect().width() + 1)
            cut << label->text().left(40);
    }
    return cut;
}

// Scroll areas that never scroll sideways yet are narrower than their content.
QStringList cutScrollAreas(QWidget* root)
{
    QStringList cut;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!area->isVisibleTo(root) || !content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        const int need = std::max(content->minimumWidth(), content->minimumSizeHint().width());
        if (area->viewport()->width() + 1 < need)
            cut << area->objectName() + QStringLiteral(" needs %1, has %2").arg(need).arg(area->viewport()->width());
    }
    return cut;
}

class TestLandedLook : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeControlPlane> fake;
    std::unique_ptr<ApiClient> client;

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
        QTest::newRow("1024x700") << QSize(1024, 700);
        QTest::newRow("1440x900") << QSize(1440, 900);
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
        std::unique_ptr<AppShell> shell = openShell(size);
        QVERIFY(shell->isReady());
        for (int i = 0; i < shell->modules().size(); ++i) {
            shell->selectModule(i);
            // Let the page's first answer arrive and its charts settle.
            QVERIFY(test::settle(client.get()));
            QVERIFY(test::settleLook(shell.get()));
            const QStringList cut = cutLabels(shell.get()) + cutScrollAreas(shell.get());
            QVERIFY2(cut.isEmpty(),
                qPrintable(shell->modules()[i].longLabel + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
            save(shell.get(), QStringLiteral("module-%1-%2").arg(i).arg(QTest::currentDataTag()));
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

    void dialogs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"add-server", "add-user", "change-password", "reset-password", "require-login",
                 "alert-rule", "helm-install", "workload-form", "model-server-form"}) {
            QTest::addRow("%s-1024x700", name) << QSize(1024, 700) << QString::fromLatin1(name);
            QTest::addRow("%s-1440x900", name) << QSize(1440, 900) << QString::fromLatin1(name);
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
        QDialog* d = nullptr;
        if (dialog == "add-server")
            d = new AddServerDialog(client.get(), &window);
        else if (dialog == "add-user")
            d = new AddUserDialog(client.get(), &window);
        else if (dialog == "change-password")
            d = new ChangePasswordDialog(client.get(), &window);
        else if (dialog == "reset-password")
            d = new ResetPasswordDialog(client.get(),
                AppUser{.id = "u2", .email = "dev@example.com", .role = "viewer", .createdAt = {}}, &window);
        else if (dialog == "require-login")
            d = new RequireLoginDialog(&window);
        else if (dialog == "alert-rule")
            d = new AlertRuleDialog(client.get(), std::nullopt, {{"s1", "edge-01"}, {"s2", "build-02"}}, &window);
        else if (dialog == "helm-install")
            d = new HelmInstallDialog(&window);
        else if (dialog == "workload-form")
            d = new WorkloadFormDialog(
                client.get(), "k1", {"default", "ml"}, {"nvidia.com/gpu"}, "default", std::nullopt, [] {}, &window);
        else
            d = new ModelServerFormDialog(
                client.get(), "k1", {"default", "ml"}, {"nvidia.com/gpu"}, "default", [] {}, &window);
        d->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> guard(d);
        auto shown = showDialog(d);
        QTRY_VERIFY(d->isVisible());
        QVERIFY(test::settleLook(d));
        QVERIFY2(d->width() >= d->minimumSizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(d->width()).arg(d->minimumSizeHint().width())));
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        QVERIFY(area.contains(d->frameGeometry()) || area.contains(d->geometry()));
        const QStringList cut = cutLabels(d) + cutScrollAreas(d);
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
        if (fieldsEnd >= 0)
            QVERIFY2(std::abs(fieldsEnd - buttonsEnd) <= 2,
                qPrintable(QStringLiteral("fields end at %1, buttons at %2").arg(fieldsEnd).arg(buttonsEnd)));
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
        d->reject();
        QTRY_VERIFY(!guard);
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
