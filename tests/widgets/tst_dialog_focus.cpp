// Where the keyboard focus goes in the house dialogs: each opens on its first field (a drop-down or a segment
// counts as much as a text), never on a check box or switch (a stray Space would change it unseen), and every
// stop that Tab reaches shows that it has the focus.
#include "../databases/database_fixtures.h"
#include "api/api_client.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/create_container_sheet.h"
#include "features/containers/schedule_dialog.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/governance/environment_policies_view.h"
#include "features/images/pull_image_sheet.h"
#include "features/networks/network_dialogs.h"
#include "features/servers/add_server_dialog.h"
#include "features/shell/more_sheet.h"
#include "features/volumes/volume_dialogs.h"
#include "models/server.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace tst_dialog_focus {

namespace {

// Waits for a dialog's task and drops its answer.
template <typename T> QCoro::Task<void> ended(QCoro::Task<T> shown)
{
    co_await std::move(shown);
}

QCoro::Task<void> ended(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await showDialog(dialog);
}

// What the user reads on a control: a button's text, else the name its label gives it.
QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        return button->text();
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

// Whether `w`, which has the focus, is drawn otherwise without it.
bool showsFocus(QWidget* w)
{
    const QImage focused = w->grab().toImage();
    w->clearFocus();
    const QImage plain = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    return focused != plain;
}

FakeJson container(const char* id, const char* name, const char* deployment = "dep-1")
{
    return {{"serverId", "s1"}, {"serverName", "edge"}, {"containerId", id}, {"name", name}, {"state", "running"},
        {"deploymentId", deployment}};
}

FakeJson productionPolicy()
{
    return {{"environment", "production"}, {"requireApproval", true}, {"enforceMaintenanceWindow", true},
        {"maintenanceWindows", FakeJson::array({{{"days", {6, 0}}, {"start", "02:00"}, {"end", "04:00"}}})}};
}

QList<ModuleDestination> modules()
{
    QList<ModuleDestination> list;
    for (const char* label : {"Servers", "Containers", "Alerts", "Images", "Networks", "Volumes"})
        list.append({AppIcons::Ref("storage"), AppIcons::Ref("storage"), QString::fromLatin1(label),
            QString::fromLatin1(label), [] { return nullptr; }});
    return list;
}

} // namespace

class TestDialogFocus : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QPointer<ContainerLogsScreen> logs;

    // Opens the dialog named `name` over a window of `size`; the task ends when it closes.
    QCoro::Task<void> open(const QString& name, QSize size)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
        QWidget* w = window.get();
        if (name == "network connect")
            return ended(showNetworkConnectDialog(w, client, "n1", "frontend", "s1"));
        if (name == "combine logs") {
            logs = new ContainerLogsScreen(client, "s1", "c1", "web", QStringLiteral("dep-1"), w);
            logs->resize(size);
            logs->show();
            logs->findChild<QToolButton*>(QStringLiteral("logCombine"))->click();
            // The dialog opens once the deployment's containers have loaded; the screen owns it.
            return QCoro::Task<void>();
        }
        if (name == "production policy")
            return ended(new PolicyDialog(client, EnvironmentPolicy::fromJson(productionPolicy()), w));
        if (name == "test policy")
            return ended(new PolicyDialog(client, EnvironmentPolicy::fromJson({{"environment", "test"}}), w));
        if (name == "add schedule")
            return ended(showScheduleDialog(w, client, "c1", "web", "s1"));
        if (name == "pull image")
            return ended(showPullImageDialog(w, client, std::nullopt, std::nullopt));
        if (name == "create network")
            return ended(showCreateNetworkDialog(w, client, std::nullopt, std::nullopt));
        if (name == "create volume")
            return ended(showCreateVolumeDialog(w, client, std::nullopt, std::nullopt));
        if (name == "promote") {
            const QList<Server> servers{Server::fromJson(dbfix::server("s1", "edge", "amd64")),
                Server::fromJson(dbfix::server("s2", "core", "amd64"))};
            return ended(new PromoteDialog(servers, "s1", QStringLiteral("staging"), 3, w));
        }
        if (name == "create container")
            return ended(showCreateContainerDialog(w, client));
        if (name == "add server")
            return ended(new AddServerDialog(client, w));
        if (name == "more sheet")
            return ended(showBottomSheet(new MoreSheet(modules(), 1, QStringLiteral("me@x.io"), false, w)));
        qFatal("no dialog %s", qPrintable(name));
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        fake->onJson("GET", "/api/containers",
            FakeJson::array({container("c1", "web"), container("c2", "api"), container("c3", "worker")}));
        fake->onJson("GET", "/api/servers",
            FakeJson::array({dbfix::server("s1", "edge", "amd64"), dbfix::server("s2", "core", "amd64")}));
        fake->onJson("GET", "/api/registries", FakeJson::array());
        fake->onJson("GET", "/api/ai/status", {{"configured", false}});
        fake->onSocket("/api/servers/{sid}/containers/{cid}/logs/stream", [](QWebSocket*, const HttpRequest&) {});
        fake->onJson("POST", "/api/servers/enroll-token",
            {{"token", "tok-1"}, {"expiresAt", "2030-01-01T00:00:00Z"}, {"installHint", "Run it soon."}});
    }
    void cleanup()
    {
        delete logs.data();
        window.reset();
        tearDown();
    }

    // A dialog opens on its first field, a text, a drop-down or one of several choices (a segment); a later
    // field or a button would leave the user to find where to begin. Never on a check box, switch or a chip that
    // ticks on its own, where a stray Space would change what the user has not looked at: without another
    // field, on the default button.
    void opensOnItsFirstField_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("focused");
        QTest::newRow("connect a container to a network") << "network connect"
                                                          << "Container";
        QTest::newRow("combine logs: check boxes only") << "combine logs"
                                                        << "Apply";
        QTest::newRow("production policy: check boxes and day chips") << "production policy"
                                                                      << "Save";
        QTest::newRow("test policy: check boxes only") << "test policy"
                                                       << "Save";
        QTest::newRow("add schedule") << "add schedule"
                                      << "Stop";
        QTest::newRow("pull image") << "pull image"
                                    << "Server";
        QTest::newRow("create network") << "create network"
                                        << "Server";
        QTest::newRow("create volume") << "create volume"
                                       << "Server";
        QTest::newRow("promote") << "promote"
                                 << "Target environment";
    }
    void opensOnItsFirstField()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, focused);
        auto ending = open(dialog, {1024, 700});
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = test::shownWindow<QDialog>()) && shown->isActiveWindow());
        QTRY_COMPARE(describe(QApplication::focusWidget()), focused);
        QVERIFY(shown->isAncestorOf(QApplication::focusWidget()));
        shown->reject();
        QTRY_VERIFY(!test::shownWindow<QDialog>());
    }

    // A field whose check failed shows the focus ring when it has the focus, and its red border inside it.
    void aFailedFieldShowsTheFocusAndTheError()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* failed = new TextField(QStringLiteral("Host port"));
        auto* other = new TextField(QStringLiteral("Memory"));
        layout->addWidget(failed);
        layout->addWidget(other);
        window->resize(400, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        failed->setError(QStringLiteral("Port must be 1024–65535"));
        const ColorScheme& c = AppTheme::current().colors;
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        auto pixel = [failed](int x) {
            QLineEdit* edit = failed->edit();
            return QColor(edit->grab().toImage().pixel(x, edit->height() / 2));
        };
        other->edit()->setFocus();
        QTRY_VERIFY(other->edit()->hasFocus());
        QVERIFY2(near(pixel(0), c.error), qPrintable(pixel(0).name()));
        failed->edit()->setFocus();
        QTRY_VERIFY(failed->edit()->hasFocus());
        QVERIFY2(near(pixel(0), c.primary), qPrintable(pixel(0).name()));
        QVERIFY2(near(pixel(3), c.error), qPrintable(pixel(3).name()));
    }

    // Every stop of the Tab chain shows the focus: a stop that shows none (a scroll area around the fields)
    // leaves the user without a place.
    void everyTabStopShowsTheFocus_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::newRow("production policy") << "production policy" << QSize(1024, 700);
        QTest::newRow("create container at 560") << "create container" << QSize(560, 700);
        QTest::newRow("add server") << "add server" << QSize(1024, 700);
        QTest::newRow("more sheet at 560") << "more sheet" << QSize(560, 700);
    }
    void everyTabStopShowsTheFocus()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        auto ending = open(dialog, size);
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = test::shownWindow<QDialog>()) && shown->isActiveWindow());
        // The add server dialog's segments arrive with its token.
        if (dialog == "add server")
            QTRY_VERIFY2(test::button(shown, "Linux"), qPrintable(test::visibleTexts(shown).join(" | ")));
        QTRY_VERIFY(shown->isAncestorOf(QApplication::focusWidget()));
        QWidget* first = QApplication::focusWidget();
        QStringList stops;
        for (int i = 0; i < 100; ++i) {
            QWidget* stop = QApplication::focusWidget();
            QVERIFY2(stop && shown->isAncestorOf(stop), qPrintable(stops.join(" > ")));
            stops << describe(stop);
            QVERIFY2(showsFocus(stop), qPrintable(QStringLiteral("no focus shown on ") + stops.join(" > ")));
            QCOMPARE(QApplication::focusWidget(), stop);
            QTest::keyClick(stop, Qt::Key_Tab);
            if (QApplication::focusWidget() == first)
                break;
        }
        QCOMPARE(QApplication::focusWidget(), first);
        shown->reject();
        QTRY_VERIFY(!test::shownWindow<QDialog>());
    }
};

} // namespace tst_dialog_focus

VORNICK_TEST_MAIN(tst_dialog_focus, TestDialogFocus)
#include "tst_dialog_focus.moc"
