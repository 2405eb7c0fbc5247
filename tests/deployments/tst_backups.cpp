/*
 * Qt Test cases check the backups screen against a fake control plane: size formatting, polling
 * while a backup runs, the restore flow reached from the deployment status page, and starting a
 * backup. Each case's init starts the fake and registers the deployment stream socket. Cleanup
 * deletes any screen before tearDown. Tests register a route's response before the screen reads
 * it. They replace that response partway through so the next refresh or request sees different
 * data.
 */
#include "api/api_client.h"
#include "features/deployments/backups_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/open_deployment_status.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_backups {

namespace {

// Builds one backup record as the fake server returns it for dep-1, with a fixed createdAt. When
// no size is given, sizeBytes is JSON null rather than a number.
FakeJson backup(const char* id, const char* status, std::optional<qint64> size = {}, const char* message = "")
{
    return {{"id", id}, {"deploymentId", "dep-1"}, {"status", status}, {"message", message},
        {"sizeBytes", size ? FakeJson(*size) : FakeJson(nullptr)}, {"createdAt", "2026-12-01T10:00:00.000250Z"}};
}

using test::shown;

} // namespace

class TestBackups : public test::ScreenTest {
    Q_OBJECT

    BackupsScreen* screen = nullptr;

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // The handler accepts stream connections and sends nothing, so a screen that opens the
        // deployment stream has a peer but gets no frames.
        fake->onSocket("/api/deployments/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
    }
    void cleanup()
    {
        // The screen is deleted before tearDown, so no screen outlives the fake it talks to.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void formatSize_data()
    {
        // Units follow the rows. Below 1048576 bytes the size shows as whole KB, rounded: 500/1024
        // is about 0.49, giving "0 KB", and 1048575/1024 is about 1023.999, giving "1024 KB". From
        // 1048576 it shows as MB with one decimal: 734003200/1048576 is exactly 700, giving "700.0
        // MB".
        QTest::addColumn<qint64>("bytes"); // -1: unknown
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << qint64(-1) << "";
        QTest::newRow("500") << qint64(500) << "0 KB";
        QTest::newRow("1,048,575") << qint64(1048575) << "1024 KB";
        QTest::newRow("1,048,576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("734,003,200") << qint64(734003200) << "700.0 MB";
    }
    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // A negative row value stands for an unknown size and is passed as std::nullopt, which
        // must format as empty text.
        QCOMPARE(BackupsScreen::formatSize(bytes < 0 ? std::nullopt : std::optional<qint64>(bytes)), text);
    }

    // A running backup (b2) keeps the screen polling every 3000 ms. A 503 on refresh shows an
    // error but does not stop polling. Once no backup is running, polling stops and the completed
    // row gains Restore.
    void pollsWhileABackupRuns()
    {
        fake->onJson("GET", "/api/deployments/dep-1/backups",
            FakeJson::array({backup("b2", "running"), backup("b1", "failed", 2048)}));
        screen = new BackupsScreen(client, "dep-1");
        screen->show();
        QTRY_VERIFY(screen->isPolling());
        QCOMPARE(screen->pollTimer()->interval(), 3000);
        // A failed backup without a message shows its status and size, and offers nothing.
        QWidget* failed = screen->findChild<QWidget*>("backup:b1");
        // 2048 bytes formats as 2 KB, after the status and a bullet.
        QVERIFY(test::showsText(failed, "failed • 2 KB"));
        QVERIFY(!test::button(failed, "Restore"));
        // A failed load shows its error and keeps polling.
        fake->on("GET", "/api/deployments/dep-1/backups", HttpResponse::text(503, "down"));
        test::await(screen->refresh());
        // The message, like new rows, shows from the event loop.
        QTRY_VERIFY(test::showsText(screen, "Failed to load backups: ApiException(503): down"));
        QVERIFY(screen->isPolling());
        fake->onJson("GET", "/api/deployments/dep-1/backups",
            FakeJson::array({backup("b2", "completed", 1048576), backup("b1", "failed", 2048)}));
        test::await(screen->refresh());
        // b2 is now completed and nothing is running, so this refresh turns polling off.
        QVERIFY(!screen->isPolling());
        QTRY_VERIFY(test::button(screen->findChild<QWidget*>("backup:b2"), "Restore"));
        // New rows show from the event loop.
        QTRY_VERIFY(test::showsText(screen, "completed • 1.0 MB"));
    }

    // openDeploymentStatus pushes the status page as the navigator's second page, and its Backups
    // tool button pushes the backups page as the third. Cancelling the dialog sends nothing, a 409
    // shows a snack bar and stays on the page, and a 202 pops back to the status page, which
    // reloads once more.
    void acceptedRestoreReloadsTheStatusPage()
    {
        fake->onJson("GET", "/api/deployments/dep-1",
            {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", 2},
                {"updateStrategy", "recreate"}, {"healthStatus", "healthy"}, {"scales", FakeJson::object()},
                {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"},
                {"openRequests", FakeJson::array()}});
        fake->onJson("GET", "/api/deployments/dep-1/backups", FakeJson::array({backup("b1", "completed", 4096)}));
        // The first restore attempt is refused with 409. The route is later replaced with a 202 so
        // that the third attempt is accepted.
        fake->onJson("POST", "/api/backups/b1/restore", {{"error", "a restore is running"}}, 409);
        PageNavigator navigator(new QWidget);
        navigator.resize(1024, 700);
        navigator.show();
        auto opening = openDeploymentStatus(navigator.currentWidget(), client, "dep-1", {}, std::nullopt, false);
        QTRY_COMPARE(navigator.count(), 2);
        auto* status = qobject_cast<DeploymentStatusScreen*>(navigator.currentWidget());
        QTRY_COMPARE(status->reloadCount(), 1);
        // The Backups button is found only by its tooltip, among all tool buttons on the status
        // page.
        QToolButton* open = nullptr;
        for (QToolButton* b : status->findChildren<QToolButton*>())
            if (b->toolTip() == "Backups")
                open = b;
        open->click();
        QTRY_COMPARE(navigator.count(), 3);
        auto* page = qobject_cast<BackupsScreen*>(navigator.currentWidget());
        QAbstractButton* restore = nullptr;
        QTRY_VERIFY((restore = test::button(page, "Restore")));

        // Cancelling asks nothing of the control plane.
        restore->click();
        QTRY_VERIFY(shown<ConfirmDialog>(page));
        // The confirm dialog must show the backup's creation time, whose year comes from
        // createdAt.
        QVERIFY(test::showsText(shown<ConfirmDialog>(page), "2026", true));
        test::button(shown<ConfirmDialog>(page), "Cancel")->click();
        QTRY_VERIFY(!shown<ConfirmDialog>(page));
        QCOMPARE(fake->countOf("POST", "/api/backups/b1/restore"), 0);

        // A refusal keeps the page open with the exception's text form.
        test::button(page, "Restore")->click();
        QTRY_VERIFY(shown<ConfirmDialog>(page));
        test::button(shown<ConfirmDialog>(page), "Restore")->click();
        QTRY_VERIFY(SnackBar::current(page));
        // The snack bar joins "Failed to restore: " with the exception's text form, and the
        // navigator still holds three pages.
        QCOMPARE(SnackBar::current(page)->text(), "Failed to restore: ApiException(409): a restore is running");
        QCOMPARE(navigator.count(), 3);

        fake->on("POST", "/api/backups/b1/restore", HttpResponse::json(202, {{"restoring", true}}));
        test::button(page, "Restore")->click();
        QTRY_VERIFY(shown<ConfirmDialog>(page));
        test::button(shown<ConfirmDialog>(page), "Restore")->click();
        // An accepted restore pops the backups page, taking the count from 3 to 2, and the status
        // page's reload count goes from 1 to 2.
        QTRY_COMPARE(navigator.count(), 2);
        QTRY_COMPARE(status->reloadCount(), 2);
    }

    void backupNowStartsAndPolls()
    {
        fake->onJson("GET", "/api/deployments/dep-1/backups", FakeJson::array());
        // The POST is deferred, so the start request stays pending until release and the screen
        // sees an action under way.
        auto deferred = fake->defer("POST", "/api/deployments/dep-1/backups");
        screen = new BackupsScreen(client, "dep-1");
        screen->show();
        QTRY_VERIFY(test::showsText(screen, "No backups yet."));
        QAbstractButton* start = test::button(screen, "Backup now");
        start->click();
        QTRY_VERIFY(deferred->pending());
        // No second start while one is under way.
        start->click();
        // The list response is swapped before release, so the reload that follows an accepted
        // start sees b9 running and polling begins.
        fake->onJson("GET", "/api/deployments/dep-1/backups", FakeJson::array({backup("b9", "running")}));
        deferred->release(HttpResponse::json(202, {{"backupId", "b9"}}));
        QTRY_VERIFY(screen->isPolling());
        QCOMPARE(fake->countOf("POST", "/api/deployments/dep-1/backups"), 1);
    }
};

} // namespace tst_backups

VORNICK_TEST_MAIN(tst_backups, TestBackups)
#include "tst_backups.moc"
