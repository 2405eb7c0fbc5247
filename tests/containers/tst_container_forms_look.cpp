// Renders the container forms to PNG so that their look can be checked by eye. Against the demo
// control plane:
//   VORNICK_LOOK_DIR=/tmp/look VORNICK_LOOK_CONTROL_PLANE=http://127.0.0.1:8080
//   build/dev/tests/tests_containers tst_container_forms_look
// Without VORNICK_LOOK_CONTROL_PLANE a scripted control plane stands in; without VORNICK_LOOK_DIR nothing is
// written and the test only checks that the forms fill in.
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/containers/container_config_form.h"
#include "features/containers/container_schedules_screen.h"
#include "features/containers/create_container_sheet.h"
#include "features/containers/resource_limits_dialog.h"
#include "features/containers/schedule_dialog.h"
#include "look_support.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include "test_main.h"
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace tst_container_forms_look {

namespace {

// Shared ids let the scripted servers, the port-conflict answer and the schedules point at the
// same server and containers the forms are opened for.
const char* const webId = "c0ffee01a1b2c3d4e5f6";
const char* const backupId = "c0ffee04d4e5f6a7b8c9";
const char* const edgeId = "srv-edge-01";

// Only id and name vary between servers. The other members are fixed, with a null heartbeat and
// null resources.
FakeJson serverJson(const char* id, const char* name)
{
    return {{"id", id}, {"name", name}, {"hostname", ""}, {"os", "linux"}, {"arch", "amd64"}, {"agentVersion", "1.0"},
        {"status", "online"}, {"lastHeartbeatAt", nullptr}, {"lastResources", nullptr},
        {"createdAt", "2024-01-01T00:00:00Z"}};
}

using test::shown;

// Sends a focus-out straight to the edit without moving focus, so the field reacts as if the user
// had left it. createSheet relies on this to start the host-port check.
void leave(QLineEdit* edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

} // namespace

// Each case saves pictures through test::saveLook and also checks that the forms fill in, so it
// fails on a form that never loads even when nothing is written.
class TestContainerFormsLook : public test::LookTest {
    Q_OBJECT

    // The window with the dialog drawn where it stands over it.
    void save(QWidget* window, QDialog* dialog, const QString& name)
    {
        // A dialog is a window of its own, so the window's grab never contains it.
        QPixmap shot = window->grab();
        QVERIFY(!shot.isNull());
        // The whole shot is dimmed with black at alpha 110, and the dialog's own grab is painted
        // where it stands on screen. Its position is mapped from global into window coordinates.
        if (dialog) {
            QPainter p(&shot);
            p.fillRect(shot.rect(), QColor(0, 0, 0, 110));
            p.drawPixmap(window->mapFromGlobal(dialog->mapToGlobal(QPoint())), dialog->grab());
        }
        QVERIFY(test::saveLook(shot, name));
    }

    // Scripts a control plane for the forms. Host port 8080 conflicts with the web container.
    // Creating a container is refused with 409 naming the taken name. Three schedules for the
    // backup container cover a recurring run, a disabled one-time run and a run that failed.
    void script()
    {
        fake->onJson("GET", "/api/servers",
            FakeJson::array({serverJson(edgeId, "edge-01"), serverJson("srv-build-02", "build-02")}));
        // The conflict depends only on the hostPort query value, so any other port reads as free.
        fake->on("GET", "/api/servers/{id}/ports/check", [](const HttpRequest& r, const auto&) {
            return HttpResponse::json(200,
                r.queryValue("hostPort") == "8080" ? FakeJson{{"conflict", true}, {"containerId", webId}}
                                                   : FakeJson{{"conflict", false}});
        });
        fake->onJson("POST", "/api/servers/{id}/containers",
            {{"success", false}, {"error", "the name \"api\" is already in use by another container"}}, 409);
        // Times are offsets from now, so the distances shown on the schedules page come out the
        // same on every run.
        auto at = [](qint64 s) {
            return QDateTime::currentDateTimeUtc().addSecs(s).toString(Qt::ISODateWithMs).toStdString();
        };
        fake->onJson("GET", "/api/schedules",
            FakeJson::array(
                {{{"id", "a"}, {"serverId", edgeId}, {"containerId", backupId}, {"containerName", "backup-job"},
                     {"action", "start"}, {"scheduleType", "recurring"}, {"cronExpr", "0 2 * * 0,1,2,3,4,5,6"},
                     {"nextRunAt", at(5 * 3600)}, {"lastRunAt", at(-19 * 3600)}, {"lastRunStatus", "success"}},
                    {{"id", "b"}, {"serverId", edgeId}, {"containerId", backupId}, {"containerName", "backup-job"},
                        {"action", "stop"}, {"scheduleType", "once"}, {"runOnceAt", at(4 * 3600)},
                        {"nextRunAt", at(4 * 3600)}, {"enabled", false}},
                    {{"id", "c"}, {"serverId", edgeId}, {"containerId", backupId}, {"containerName", "backup-job"},
                        {"action", "start"}, {"scheduleType", "recurring"}, {"cronExpr", "0 6 * * 1,2,3,4,5"},
                        {"nextRunAt", at(9 * 3600)}, {"lastRunAt", at(-15 * 3600)},
                        {"lastRunStatus", "failed: container backup-job is already running"}}}));
    }

    // Filling the background with the palette keeps the grabbed window from showing through
    // wherever no child widget paints.
    std::unique_ptr<QWidget> window(QSize size)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("lookWindow"));
        w->setAutoFillBackground(true);
        w->resize(size);
        w->show();
        return w;
    }

private slots:
    void initTestCase()
    {
        // The theme is applied once, before any widget is built.
        AppTheme::apply();
        // script runs only when openLookControlPlane returns true, so the routes it scripts never
        // reach a live control plane.
        if (test::openLookControlPlane(fake, client))
            script();
    }

    // The two window sizes that every case takes through its own _data slot.
    void sizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024") << QSize(1024, 700);
        QTest::newRow("1440") << QSize(1440, 900);
    }

    void createSheet_data() { sizes_data(); }
    // Fills in every field and selects the first server, emitting activated as a user's choice
    // would. Leaves the host-port field of the 80→8080 row so its conflict warning shows, and
    // clicks Create so the scripted 409 error shows. Saves the top of the form and then, after
    // scrolling to the end, the bottom.
    void createSheet()
    {
        QFETCH(QSize, size);
        auto w = window(size);
        auto result = showCreateContainerDialog(w.get(), client.get());
        ContainerSheet* sheet = shown<ContainerSheet>(w.get());
        // Waits for the server list to arrive before selecting from it.
        QTRY_VERIFY(sheet->serverSelector()->count() > 0);
        sheet->serverSelector()->setCurrentIndex(0);
        emit sheet->serverSelector()->activated(0);
        test::field(sheet, "Image")->edit()->setText("nginx:1.25");
        test::field(sheet, "Container name")->edit()->setText("api");
        test::field(sheet, "Command (optional)")->edit()->setText("nginx -g daemon off;");
        sheet->form()->addEnvRow("NGINX_PORT", "80");
        sheet->form()->addEnvRow("TZ", "Europe/Berlin");
        sheet->form()->addPortRow({80, 8080, "tcp"});
        sheet->form()->addPortRow({443, 9443, "tcp"});
        sheet->form()->addVolumeRow({"web-static", "/usr/share/nginx/html", true});
        leave(sheet->form()->portRows()[0]->hostPort());
        // The warning comes from the asynchronous port check, which the script answers with a
        // conflict for 8080.
        QTRY_VERIFY(sheet->form()->portRows()[0]->warning());
        test::button(sheet, "Create")->click();
        // The error text comes from the refused creation, so the end-of-form shot shows it.
        QTRY_VERIFY(!sheet->form()->errorText().isEmpty());
        save(w.get(), sheet, QStringLiteral("create-sheet-") + QTest::currentDataTag());
        // The end of the form: the limits, the error and the buttons.
        auto* scroll = sheet->form()->findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(w.get(), sheet, QStringLiteral("create-sheet-end-") + QTest::currentDataTag());
        // Rejecting ends the dialog, so its task can be awaited before the window goes out of
        // scope.
        sheet->reject();
        test::await(std::move(result));
    }

    void recreateSheet_data() { sizes_data(); }
    // Opens the recreate sheet prefilled from config, with two lists of losses, and saves only its
    // first view.
    void recreateSheet()
    {
        QFETCH(QSize, size);
        auto w = window(size);
        ContainerConfig config;
        config.image = "ghcr.io/acme/api:2.3.1";
        config.name = "api";
        config.env = {"NODE_ENV=production", "LOG_LEVEL=info"};
        config.ports = {{3000, 3000, "tcp"}};
        config.restartPolicyName = "unless-stopped";
        // 512 * 1048576 bytes, a memory limit of 512 MB.
        config.memoryLimitBytes = 512 * 1048576LL;
        auto result = showRecreateContainerDialog(w.get(), client.get(), "c0ffee02b2c3d4e5f6a7", config, edgeId,
            RecreateLosses{
                {"com.docker.compose.project=shop", "org.opencontainers.image.source=https://example.org/api"},
                {"/srv/api/config → /etc/api"}});
        ContainerSheet* sheet = shown<ContainerSheet>(w.get());
        save(w.get(), sheet, QStringLiteral("recreate-sheet-") + QTest::currentDataTag());
        sheet->reject();
        test::await(std::move(result));
    }

    void limitsDialog_data() { sizes_data(); }
    void limitsDialog()
    {
        QFETCH(QSize, size);
        auto w = window(size);
        // 256 MB of memory and 500000000 nanoCpus, which the dialog shows as 0.5 cores.
        auto result = showResourceLimitsDialog(w.get(), client.get(), webId, 256 * 1048576LL, 0, 500000000, 0, edgeId);
        auto* dialog = shown<ResourceLimitsDialog>(w.get());
        // "1.5" MB is refused as a fraction, so the picture shows the field with its error.
        test::field(dialog, "Memory limit, in MB (blank = unlimited)")->edit()->setText("1.5");
        test::button(dialog, "Save")->click();
        QVERIFY(test::field(dialog, "Memory limit, in MB (blank = unlimited)")->error());
        save(w.get(), dialog, QStringLiteral("limits-dialog-") + QTest::currentDataTag());
        dialog->reject();
        test::await(std::move(result));
    }

    void scheduleDialog_data() { sizes_data(); }
    // The first shot shows the dialog as it opens, recurring. Then Start and One-time are clicked,
    // and Create with no date chosen brings up "Pick a date and time" for the second shot.
    void scheduleDialog()
    {
        QFETCH(QSize, size);
        auto w = window(size);
        auto result = showScheduleDialog(w.get(), client.get(), backupId, "backup-job", edgeId);
        auto* dialog = shown<ScheduleDialog>(w.get());
        save(w.get(), dialog, QStringLiteral("schedule-dialog-recurring-") + QTest::currentDataTag());
        test::button(dialog, "Start")->click();
        test::button(dialog, "One-time")->click();
        test::button(dialog, "Create")->click();
        QTRY_VERIFY(test::showsText(dialog, "Pick a date and time"));
        save(w.get(), dialog, QStringLiteral("schedule-dialog-once-") + QTest::currentDataTag());
        dialog->reject();
        test::await(std::move(result));
    }

    void schedulesPage_data() { sizes_data(); }
    // The page is pushed into a navigator of its own, and the shot waits until loading has ended
    // and the schedules' switches exist. No dialog is drawn over it.
    void schedulesPage()
    {
        QFETCH(QSize, size);
        auto* page = new ContainerSchedulesScreen(client.get(), edgeId, backupId, "backup-job");
        PageNavigator navigator(new QWidget);
        navigator.resize(size);
        navigator.show();
        auto pushed = navigator.push(page);
        QTRY_VERIFY(!page->isLoading() && !page->switches().isEmpty());
        save(&navigator, nullptr, QStringLiteral("schedules-page-") + QTest::currentDataTag());
    }
};

} // namespace tst_container_forms_look

VORNICK_TEST_MAIN(tst_container_forms_look, TestContainerFormsLook)
#include "tst_container_forms_look.moc"
