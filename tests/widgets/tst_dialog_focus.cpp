// Where the keyboard focus goes in the house dialogs: each opens on its first field (a drop-down or a segment
// counts as much as a text), never on a check box or switch (a stray Space would change it unseen), every stop
// that Tab reaches shows that it has the focus, and a check that stops a form takes the user to its field. And
// what stays where the pointer is: a dialog that grows keeps its top edge, a message moves no button, and a
// dialog narrows only with its window.
#include "../databases/database_fixtures.h"
#include "api/api_client.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/create_container_sheet.h"
#include "features/containers/schedule_dialog.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/import_from_git_dialog.h"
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
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>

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

GitRepository repository()
{
    return GitRepository::fromJson(
        {{"id", "r1"}, {"name", "shop"}, {"provider", "github"}, {"url", "https://git.example/shop.git"},
            {"hasToken", false}, {"defaultBranch", "main"}, {"createdAt", "2026-12-01T10:00:00Z"}});
}

QRect globalRect(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// Whether all of `w` shows: inside its window and inside the shown part of every scroll area around it.
bool inView(const QWidget* w)
{
    const QRect rect = globalRect(w);
    if (!globalRect(w->window()).contains(rect))
        return false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<const QScrollArea*>(p); area && !globalRect(area->viewport()).contains(rect))
            return false;
    return true;
}

// The visible label or selectable text below `root` that shows exactly `text`.
QWidget* showing(QWidget* root, const QString& text)
{
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == text)
            return l;
    for (SelectableText* t : root->findChildren<SelectableText*>())
        if (t->isVisible() && t->text() == text)
            return t;
    return nullptr;
}

// Where each visible button of `dialog` sits on the screen.
QMap<QString, QRect> buttonPlaces(QDialog* dialog)
{
    QMap<QString, QRect> places;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isVisible() && b->window() == dialog && !b->text().isEmpty())
            places.insert(b->text(), globalRect(b));
    return places;
}

// Where each visible field of `dialog` sits on the screen, by the name the user knows it by.
QMap<QString, QRect> fieldPlaces(QDialog* dialog)
{
    QMap<QString, QRect> places;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisible()
            && !w->accessibleName().isEmpty())
            places.insert(w->accessibleName(), globalRect(w));
    return places;
}

// The line edit below `root` that the user knows by `name`.
QLineEdit* edit(QWidget* root, const QString& name)
{
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        if (e->accessibleName() == name && e->isVisible())
            return e;
    return nullptr;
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
        if (name == "pull image on edge")
            return ended(showPullImageDialog(w, client, "s1", "edge"));
        if (name == "create network")
            return ended(showCreateNetworkDialog(w, client, std::nullopt, std::nullopt));
        if (name == "create network on edge")
            return ended(showCreateNetworkDialog(w, client, "s1", "edge"));
        if (name == "import from git")
            return ended(new ImportFromGitDialog(client, repository(), w));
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
        fake->onJson("GET", "/api/registries/search",
            FakeJson::array({{{"name", "acme/worker"}, {"description", "A worker"}}, {{"name", "acme/web"}},
                {{"name", "acme/cron"}}, {{"name", "acme/api"}}}));
        fake->onJson("GET", "/api/git-repositories/{id}/refs",
            {{"branches", FakeJson::array({{{"name", "main"}, {"commit", "abc"}}})}, {"tags", FakeJson::array()}});
        fake->onJson("GET", "/api/git-repositories/{id}/file",
            {{"commit", "abcdef0123"}, {"content", "services:\n  web:\n    image: nginx\n"},
                {"parse", {{"valid", true}, {"errors", FakeJson::array()}, {"serviceNames", {"web"}}}}});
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

    // A check that stops a form shows its message at its field, brings that field into view and gives it
    // the focus: the user pressed the action at the end of the form, where the field is out of sight.
    void aFailedCheckTakesTheUserToItsField_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("message");
        QTest::newRow("create container at 560 without a server") << "create container" << QSize(560, 700) << "Server"
                                                                  << "Select a server";
        QTest::newRow("create network without a server") << "create network" << QSize(1024, 700) << "Server"
                                                         << "Server and name are required";
        QTest::newRow("create network without a name") << "create network on edge" << QSize(1024, 700) << "Name"
                                                       << "Server and name are required";
        QTest::newRow("pull image without an image") << "pull image on edge" << QSize(560, 700) << "Image"
                                                     << "Server and image are required";
    }
    void aFailedCheckTakesTheUserToItsField()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        QFETCH(QString, focused);
        QFETCH(QString, message);
        auto ending = open(dialog, size);
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = test::shownWindow<QDialog>()) && shown->isActiveWindow());
        QAbstractButton* action = nullptr;
        if (dialog == "create container") {
            test::field(shown, "Image")->edit()->setText(QStringLiteral("nginx"));
            test::field(shown, "Container name")->edit()->setText(QStringLiteral("web"));
            action = test::button(shown, "Create");
            // Pressed where it is, at the end of the form.
            auto* area = shown->findChild<QScrollArea*>();
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QTRY_VERIFY(inView(action));
        } else if (dialog == "pull image on edge") {
            action = test::button(shown, "Pull");
        } else {
            action = test::button(shown, "Create");
        }
        QVERIFY(action);
        QTest::mouseClick(action, Qt::LeftButton);
        QWidget* said = nullptr;
        QTRY_VERIFY2((said = showing(shown, message)), qPrintable(test::visibleTexts(shown).join(" | ")));
        QTRY_COMPARE(describe(QApplication::focusWidget()), focused);
        QWidget* field = QApplication::focusWidget();
        QTRY_VERIFY(inView(field));
        QTRY_VERIFY(inView(said));
        // At the field: just under it, not in a line above the buttons.
        const QRect fieldRect = globalRect(field);
        const QRect saidRect = globalRect(said);
        QVERIFY2(saidRect.top() >= fieldRect.bottom() && saidRect.top() - fieldRect.bottom() <= 12,
            qPrintable(
                QStringLiteral("field ends at %1, message starts at %2").arg(fieldRect.bottom()).arg(saidRect.top())));
        shown->reject();
        QTRY_VERIFY(!test::shownWindow<QDialog>());
    }

    // A dialog or sheet that grows as its content arrives keeps its top edge, so that the field the user
    // works in stays under the pointer: a click meant for the search field must not pick a search result.
    void aGrowingDialogKeepsItsTopEdge_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("field");
        QTest::newRow("pull image, search results") << "pull image on edge" << QSize(1440, 900) << "Search registry";
        QTest::newRow("pull image at 560, search results") << "pull image" << QSize(560, 700) << "Search registry";
        QTest::newRow("import from git, preview")
            << "import from git" << QSize(1024, 700) << "Path to the Compose file";
        QTest::newRow("import from git at 560, preview")
            << "import from git" << QSize(560, 700) << "Path to the Compose file";
    }
    void aGrowingDialogKeepsItsTopEdge()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        QFETCH(QString, field);
        auto ending = open(dialog, size);
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = test::shownWindow<QDialog>()) && shown->isActiveWindow());
        QLineEdit* at = nullptr;
        QTRY_VERIFY((at = edit(shown, field)));
        // What arrives at once with the dialog (its branches, its registries) has arrived.
        QVERIFY(test::settle(client));
        QCoreApplication::sendPostedEvents();
        const int top = shown->geometry().top();
        const QRect before = globalRect(at);
        if (dialog.startsWith("pull image")) {
            QTest::keyClicks(at, "acme");
            auto* results = shown->findChild<QListWidget*>(QStringLiteral("searchResults"));
            QTRY_VERIFY(results->isVisible() && results->count() == 4);
        } else {
            QTest::mouseClick(test::button(shown, "Preview"), Qt::LeftButton);
            QTRY_VERIFY(test::showsText(shown, "Commit abcdef0", true));
        }
        QVERIFY(test::settle(client));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown->geometry().top(), top);
        // Where it starts, at the same height; a scroll bar that now shows may take its right end.
        QCOMPARE(globalRect(at).topLeft(), before.topLeft());
        QCOMPARE(at->height(), before.height());
        QVERIFY(globalRect(window.get()).contains(shown->geometry()));
        shown->reject();
        QTRY_VERIFY(!test::shownWindow<QDialog>());
    }

    // A message that appears in a dialog takes room kept for it: none of the dialog's buttons moves, nor
    // its top edge. A refusal longer than that room grows the dialog downwards from the same top edge,
    // within its window, and shows whole. One that goes away gives the room back: while the request runs,
    // every field is where it was when the dialog opened.
    void aMessageMovesNoButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("cause");
        QTest::newRow("create network, check") << "create network on edge"
                                               << "check";
        // The message leaves the server chosen since for the name, in one check.
        QTest::newRow("create network, check again") << "create network"
                                                     << "check again";
        QTest::newRow("create network, refusal") << "create network on edge"
                                                 << "refusal";
        QTest::newRow("create network, refusals after a check") << "create network"
                                                                << "refusals after a check";
        QTest::newRow("create network, long refusal") << "create network on edge"
                                                      << "long refusal";
        QTest::newRow("pull image, check") << "pull image on edge"
                                           << "check";
        QTest::newRow("pull image, refusal") << "pull image on edge"
                                             << "refusal";
        QTest::newRow("import from git, refusal") << "import from git"
                                                  << "refusal";
    }
    void aMessageMovesNoButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, cause);
        const bool pull = dialog.startsWith("pull image");
        const bool import = dialog == "import from git";
        const QString refusal = cause == "long refusal"
            ? QStringLiteral("The network could not be created: ").repeated(8).trimmed()
            : QStringLiteral("name already in use");
        if (import)
            fake->onJson("GET", "/api/git-repositories/{id}/file", {{"error", "no such file"}}, 404);
        else
            fake->onJson("POST", pull ? "/api/servers/{sid}/images/pull" : "/api/servers/{sid}/networks",
                {{"success", false}, {"error", refusal.toStdString()}});
        auto ending = open(dialog, {1024, 700});
        QDialog* shown = nullptr;
        QTRY_VERIFY((shown = test::shownWindow<QDialog>()) && shown->isActiveWindow());
        QVERIFY(test::settle(client));
        QCoreApplication::sendPostedEvents();
        if (!cause.startsWith("check") && !import)
            edit(shown, pull ? "Image" : "Name")->setText(QStringLiteral("frontend"));
        const int top = shown->geometry().top();
        const QMap<QString, QRect> before = buttonPlaces(shown);
        const QMap<QString, QRect> fieldsBefore = fieldPlaces(shown);
        std::shared_ptr<FakeControlPlane::Deferred> held;
        if (cause == "refusals after a check") {
            QTest::mouseClick(test::button(shown, "Create"), Qt::LeftButton);
            QTRY_VERIFY(showing(shown, QStringLiteral("Server and name are required")));
            shown->findChild<QComboBox*>(QStringLiteral("serverBox"))->setCurrentIndex(0);
            edit(shown, "Name")->setText(QStringLiteral("frontend"));
            held = fake->defer("POST", "/api/servers/{sid}/networks");
            // The check passes and its message goes; then a refusal goes when the user tries again.
            for (int press = 1; press <= 2; ++press) {
                QTRY_VERIFY(test::takesPress(test::button(shown, "Create")));
                QTest::mouseClick(test::button(shown, "Create"), Qt::LeftButton);
                QTRY_COMPARE(held->count(), 1);
                QCoreApplication::sendPostedEvents();
                QCOMPARE(fieldPlaces(shown), fieldsBefore);
                held->release(HttpResponse::json(200, {{"success", false}, {"error", refusal.toStdString()}}));
                QTRY_VERIFY(showing(shown, refusal));
            }
        }
        if (cause == "check again") {
            QTest::mouseClick(test::button(shown, "Create"), Qt::LeftButton);
            QTRY_VERIFY(showing(shown, QStringLiteral("Server and name are required")));
            QCOMPARE(buttonPlaces(shown), before);
            shown->findChild<QComboBox*>(QStringLiteral("serverBox"))->setCurrentIndex(0);
        }
        if (!held)
            QTest::mouseClick(test::button(shown, import ? "Preview" : pull ? "Pull" : "Create"), Qt::LeftButton);
        if (import)
            QTRY_VERIFY(!test::dialogError(shown).isEmpty());
        const QString message = import ? test::dialogError(shown)
            : cause.startsWith("check")
            ? (pull ? QStringLiteral("Server and image are required") : QStringLiteral("Server and name are required"))
            : refusal;
        QWidget* said = nullptr;
        QTRY_VERIFY2((said = showing(shown, message)), qPrintable(test::visibleTexts(shown).join(" | ")));
        QVERIFY(test::settle(client));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown->geometry().top(), top);
        QVERIFY(globalRect(window.get()).contains(shown->geometry()));
        QVERIFY(inView(said));
        // Whole, not squeezed.
        const int wholeHeight
            = said->hasHeightForWidth() ? said->heightForWidth(said->width()) : said->sizeHint().height();
        QVERIFY2(
            said->height() >= wholeHeight, qPrintable(QStringLiteral("%1 < %2").arg(said->height()).arg(wholeHeight)));
        if (cause != "long refusal")
            QCOMPARE(buttonPlaces(shown), before);
        shown->reject();
        QTRY_VERIFY(!test::shownWindow<QDialog>());
    }

    // A dialog narrows only with its window: never wider in a narrower window, and never wider than the
    // window leaves it. One open while its window grows widens with it, back to its own width.
    void aDialogNarrowsOnlyWithItsWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("open");
        for (const char* dialog : {"production policy", "create network", "create volume", "network connect",
                 "add schedule", "promote", "add server", "import from git"})
            QTest::newRow(dialog) << QString::fromLatin1(dialog) << false;
        QTest::newRow("production policy, open while the window grows") << "production policy" << true;
    }
    void aDialogNarrowsOnlyWithItsWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, open);
        const QList<QSize> sizes{QSize(560, 700), QSize(700, 700), QSize(1024, 700), QSize(1440, 900)};
        int last = 0;
        std::optional<QCoro::Task<void>> ending;
        QDialog* shown = nullptr;
        for (const QSize size : sizes) {
            if (!open || !ending) {
                ending = this->open(dialog, size);
                QTRY_VERIFY((shown = test::shownWindow<QDialog>()));
                QVERIFY(test::settle(client));
            } else {
                window->resize(size);
            }
            QCoreApplication::sendPostedEvents();
            const int width = shown->width();
            QVERIFY2(width >= last,
                qPrintable(QStringLiteral("%1 wide at %2, %3 at the narrower window before")
                               .arg(width)
                               .arg(size.width())
                               .arg(last)));
            QVERIFY2(
                width <= size.width() - 32, qPrintable(QStringLiteral("%1 wide at %2").arg(width).arg(size.width())));
            last = width;
            if (!open) {
                shown->reject();
                QTRY_VERIFY(!test::shownWindow<QDialog>());
            }
        }
        if (open) {
            // As wide as one opened in the widest window.
            shown->reject();
            QTRY_VERIFY(!test::shownWindow<QDialog>());
            ending = this->open(dialog, sizes.constLast());
            QTRY_VERIFY((shown = test::shownWindow<QDialog>()));
            QCOMPARE(last, shown->width());
            shown->reject();
            QTRY_VERIFY(!test::shownWindow<QDialog>());
        }
    }
};

} // namespace tst_dialog_focus

VORNICK_TEST_MAIN(tst_dialog_focus, TestDialogFocus)
#include "tst_dialog_focus.moc"
