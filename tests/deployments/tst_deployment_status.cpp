#include "api/api_client.h"
#include "fake_control_plane.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/open_deployment_status.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace tst_deployment_status {

namespace {

FakeJson deployment(qint64 revision = 3, const char* phase = "running", FakeJson requests = FakeJson::array())
{
    return {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", phase}, {"currentRevision", revision},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", {{"web", 2}}},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", {"web", "db"}}, {"openRequests", requests}};
}

QString frame(qint64 id, const char* phase, const char* service = "")
{
    return QString::fromStdString(FakeJson{{"id", id}, {"deploymentId", "dep-1"}, {"phase", phase},
        {"service", service},
        {"createdAt",
            "2026-12-01T10:00:00Z"}}.dump());
}

QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

template <typename T> T* shown(QWidget* owner)
{
    for (T* d : owner->findChildren<T*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestDeploymentStatus : public QObject {
    Q_OBJECT

    FakeControlPlane* fake = nullptr;
    ApiClient* client = nullptr;
    QList<QPointer<QWebSocket>> streams;
    QList<QByteArray> streamTargets;
    DeploymentStatusScreen* screen = nullptr;

    DeploymentStatusScreen* open(bool manage = true)
    {
        screen = new DeploymentStatusScreen(client, "dep-1", {"web"}, std::nullopt, manage);
        screen->resize(1024, 700);
        screen->show();
        return screen;
    }
    QWebSocket* stream() { return streams.constLast(); }
    int detailGets() const { return fake->countOf("GET", "/api/deployments/dep-1"); }
    QString snackText() const
    {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->text() : QString();
    }
    void showServices() { screen->findChild<QTabWidget*>("deploymentTabs")->setCurrentIndex(1); }
    QMenu* stackMenu() { return pushButton(screen, "Stack")->menu(); }
    void triggerStack(const QString& entry)
    {
        for (QAction* a : stackMenu()->actions())
            if (a->text() == entry)
                a->trigger();
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        fake = new FakeControlPlane;
        client = new ApiClient(fake->baseUrl());
        streams.clear();
        streamTargets.clear();
        fake->onSocket("/api/deployments/{id}/stream", [this](QWebSocket* s, const HttpRequest& r) {
            streams.append(s);
            streamTargets.append(r.target);
        });
        fake->onJson("GET", "/api/deployments/dep-1", deployment());
    }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        delete client;
        delete fake;
    }

    void opensDetailAndStream()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        QTRY_VERIFY(test::showsText(screen, "shop"));
        QTRY_VERIFY(test::showsText(screen, "RUNNING"));
        QTRY_VERIFY(test::showsText(screen, "Revision 3"));
        QTRY_COMPARE(screen->serviceNames(), (QStringList{"web", "db"}));
    }

    void repeatedIdsAndBadFramesChangeNothing()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling", "web"));
        QTRY_COMPARE(screen->events().size(), size_t(1));
        for (const QString& bad : {QStringLiteral("not json"), QStringLiteral("[1]"),
                 QStringLiteral(R"({"id":"x","deploymentId":"dep-1","phase":"p","createdAt":"2026-12-01T10:00:00Z"})"),
                 QStringLiteral(R"({"id":2,"deploymentId":"dep-1","phase":"p","createdAt":"yesterday"})"),
                 frame(1, "failed", "web")})
            stream()->sendTextMessage(bad);
        stream()->sendTextMessage(frame(3, "running", "web"));
        QTRY_COMPARE(screen->events().size(), size_t(2));
        QCOMPARE(screen->events().back().id, 3);
        QCOMPARE(screen->timeline()->rowCount(), 2);
        // Service events never schedule a reload.
        QVERIFY(!screen->refreshTimer()->isActive());
        QCOMPARE(detailGets(), 1);
    }

    void burstOfStackEventsReloadsOnce()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        QTimer* timer = screen->refreshTimer();
        QCOMPARE(timer->interval(), 600);
        QVERIFY(timer->isSingleShot());
        for (int id = 1; id <= 3; ++id) {
            stream()->sendTextMessage(frame(id, "pulling"));
            QTRY_COMPARE(screen->events().size(), size_t(id));
            QVERIFY(timer->isActive());
            QCOMPARE(detailGets(), 1);
        }
        QTRY_COMPARE(detailGets(), 2);
        QVERIFY(!timer->isActive());
        QCOMPARE(detailGets(), 2);
    }

    void closingWithReloadPendingSendsNothing()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling"));
        QTRY_VERIFY(screen->refreshTimer()->isActive());
        delete screen;
        screen = nullptr;
        QTest::qWait(800); // a reload would have left by now
        QCOMPARE(detailGets(), 1);
    }

    void streamEndMidRolloutReloadsAndFreesActions()
    {
        open();
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        stream()->sendTextMessage(frame(1, "pulling"));
        QTRY_VERIFY(screen->rolloutInProgress());
        QTRY_VERIFY(pushButton(screen, "Redeploy (rolling)") && !pushButton(screen, "Redeploy (rolling)")->isEnabled());
        stream()->close();
        QTRY_VERIFY(screen->streamError().has_value());
        QVERIFY(screen->streamError()->startsWith("Live updates lost: "));
        QTRY_VERIFY(test::showsText(screen, *screen->streamError()));
        // The reload after the end shows the deployment running again: the actions come back.
        QTRY_COMPARE(screen->reloadCount(), 2);
        QVERIFY(!screen->rolloutInProgress());
        QTRY_VERIFY(pushButton(screen, "Redeploy (rolling)") && pushButton(screen, "Redeploy (rolling)")->isEnabled());
    }

    void refusedStreamNeverShowsTheToken()
    {
        // Nothing listens there: the handshake is refused.
        delete client;
        client = new ApiClient(QStringLiteral("http://127.0.0.1:9"));
        client->token = QStringLiteral("sekret-token-123");
        screen = new DeploymentStatusScreen(client, "dep-2", {}, std::nullopt, true);
        screen->show();
        QTRY_VERIFY(screen->streamError().has_value());
        QVERIFY(screen->streamError()->startsWith("Live updates lost: "));
        QVERIFY(!screen->streamError()->contains("sekret"));
        QVERIFY(!screen->streamError()->contains("/api"));
        QVERIFY(!test::showsText(screen, "sekret", true));
    }

    void keepsTheNewestEvents()
    {
        open();
        QTRY_COMPARE(streams.size(), 1);
        const int total = DeploymentStatusScreen::eventCapacity + 3;
        for (int id = 1; id <= total; ++id)
            stream()->sendTextMessage(frame(id, "running", "web"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->events().empty() && screen->events().back().id == total, 30000);
        QCOMPARE(screen->events().size(), size_t(DeploymentStatusScreen::eventCapacity));
        QCOMPARE(screen->events().front().id, 4);
        QCOMPARE(screen->timeline()->rowCount(), DeploymentStatusScreen::eventCapacity);
        // A kept id is still a repeat.
        stream()->sendTextMessage(frame(total, "failed", "web"));
        stream()->sendTextMessage(frame(total + 1, "running", "web"));
        QTRY_VERIFY(screen->events().back().id == total + 1);
        QCOMPARE(screen->events().size(), size_t(DeploymentStatusScreen::eventCapacity));
    }

    void stackActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("snack");
        QTest::newRow("remove true") << "Remove stack"
                                     << "remove" << QByteArray(R"({"success":true})") << "Stack remove succeeded.";
        QTest::newRow("remove false") << "Remove stack"
                                      << "remove" << QByteArray(R"({"success":false})")
                                      << "Stack remove failed for one or more containers.";
        QTest::newRow("remove without success")
            << "Remove stack"
            << "remove" << QByteArray("{}") << "Stack remove failed for one or more containers.";
        QTest::newRow("stop with nothing") << "Stop stack"
                                           << "stop" << QByteArray("{}") << "Stack stop succeeded.";
        QTest::newRow("restart, one false")
            << "Restart stack"
            << "restart" << QByteArray(R"({"results":[{"success":true},{"success":false}]})")
            << "Stack restart failed for one or more containers.";
        QTest::newRow("refused") << "Start stack"
                                 << "start" << QByteArray(R"(!500{"error":"agent offline"})")
                                 << "Failed to start stack: agent offline";
    }
    void stackActions()
    {
        QFETCH(QString, entry);
        QFETCH(QString, word);
        QFETCH(QByteArray, answer);
        QFETCH(QString, snack);
        if (answer.startsWith("!500"))
            fake->on(
                "POST", "/api/deployments/dep-1/action", HttpResponse::text(500, answer.mid(4), "application/json"));
        else
            fake->on("POST", "/api/deployments/dep-1/action", HttpResponse::text(200, answer, "application/json"));
        open();
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        triggerStack(entry);
        if (word == "remove") {
            QTRY_VERIFY(shown<ConfirmDialog>(screen));
            QTRY_VERIFY(test::showsText(shown<ConfirmDialog>(screen), "Remove this stack?"));
            test::button(shown<ConfirmDialog>(screen), "Remove")->click();
        }
        QTRY_COMPARE(snackText(), snack);
        QCOMPARE(fake->requestsTo("POST", "/api/deployments/dep-1/action").constFirst().json()["action"],
            word.toStdString());
        QTRY_VERIFY(!screen->isBusy());
    }

    void cancelledRemoveSendsNothing()
    {
        open();
        QTRY_VERIFY(pushButton(screen, "Stack") && pushButton(screen, "Stack")->isEnabled());
        triggerStack("Remove stack");
        QTRY_VERIFY(shown<ConfirmDialog>(screen));
        test::button(shown<ConfirmDialog>(screen), "Cancel")->click();
        QTRY_VERIFY(!shown<ConfirmDialog>(screen));
        QCOMPARE(fake->countOf("POST", "/api/deployments/dep-1/action"), 0);
        QVERIFY(!screen->isBusy());
    }

    void actionRow_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("rolling");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("viewer") << false << 3 << false << false << false;
        QTest::newRow("manager, revision 0") << true << 0 << false << true << false;
        QTest::newRow("manager, revision 3") << true << 3 << false << true << true;
    }
    void actionRow()
    {
        QFETCH(bool, manage);
        QFETCH(int, revision);
        QFETCH(bool, rolling);
        QFETCH(bool, row);
        QFETCH(bool, enabled);
        fake->onJson("GET", "/api/deployments/dep-1", deployment(revision));
        open(manage);
        QTRY_COMPARE(screen->reloadCount(), 1);
        QTRY_COMPARE(streams.size(), 1);
        if (rolling) {
            stream()->sendTextMessage(frame(1, "creating"));
            QTRY_VERIFY(screen->rolloutInProgress());
        }
        showServices();
        QTRY_VERIFY(pushButton(screen, "Scale"));
        QPushButton* redeploy = pushButton(screen, "Redeploy (rolling)");
        QCOMPARE(redeploy != nullptr, row);
        if (redeploy) {
            QCOMPARE(redeploy->isEnabled(), enabled);
            QCOMPARE(pushButton(screen, "Stack")->isEnabled(), enabled);
        }
        // The service buttons follow the row (viewers may never act).
        QTRY_VERIFY(pushButton(screen, "Scale"));
        QTRY_COMPARE(pushButton(screen, "Scale")->isEnabled(), manage && !rolling);
    }

    void requestBanners()
    {
        FakeJson requests = FakeJson::array();
        requests.push_back({{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "scale"},
            {"params", {{"service", "web"}, {"replicas", 3}}}, {"status", "pending_approval"},
            {"requestedByEmail", "ann@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        requests.push_back({{"id", "r2"}, {"deploymentId", "dep-1"}, {"action", "rollback"},
            {"params", {{"gitCommit", 42}}}, {"status", "pending_approval"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        requests.push_back({{"id", "r3"}, {"deploymentId", "dep-1"}, {"action", "redeploy"}, {"status", "scheduled"},
            {"requestedAt", "2026-12-01T10:00:00Z"}});
        fake->onJson("GET", "/api/deployments/dep-1", deployment(3, "running", requests));
        fake->onJson("POST", "/api/deployment-requests/r1/approve", {{"deploymentId", "dep-1"}, {"status", "started"}});
        open();
        QTRY_VERIFY(test::showsText(screen, "Waiting for approval: Scale web to 3"));
        // The request that can't be read breaks only its own banner.
        QTRY_VERIFY(test::showsText(screen, "Scheduled: Redeploy"));
        const auto buttons = screen->findChildren<QPushButton*>();
        QCOMPARE(
            std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == "Approve"; }), 1);
        QCOMPARE(
            std::count_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == "Cancel request"; }),
            2);

        pushButton(screen, "Approve")->click();
        QDialog* prompt = nullptr;
        QTRY_VERIFY((prompt = shown<QDialog>(screen)));
        QTRY_VERIFY(test::showsText(prompt, "Approve: Scale web to 3"));
        test::button(prompt, "Approve")->click();
        QTRY_COMPARE(fake->countOf("POST", "/api/deployment-requests/r1/approve"), 1);
        QCOMPARE(fake->requestsTo("POST", "/api/deployment-requests/r1/approve").constFirst().json()["comment"], "");
        QTRY_COMPARE(screen->reloadCount(), 2);
        QTRY_VERIFY(!screen->isBusy());

        // A refusal shows the control plane's own text after the prefix, not its "ApiException(…)" form.
        fake->onJson("POST", "/api/deployment-requests/r1/approve", {{"error", "already decided"}}, 409);
        QTRY_VERIFY(!shown<QDialog>(screen));
        QPushButton* approve = nullptr;
        QTRY_VERIFY((approve = pushButton(screen, "Approve")) && approve->isEnabled());
        approve->click();
        QTRY_VERIFY((prompt = shown<QDialog>(screen)));
        test::button(prompt, "Approve")->click();
        QTRY_COMPARE(snackText(), QStringLiteral("Failed to approve: already decided"));
        QTRY_VERIFY(!screen->isBusy());
    }

    void viewerSeesNoDecisions()
    {
        FakeJson requests = FakeJson::array();
        requests.push_back({{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "redeploy"},
            {"status", "pending_approval"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
        fake->onJson("GET", "/api/deployments/dep-1", deployment(3, "running", requests));
        open(false);
        QTRY_VERIFY(test::showsText(screen, "Waiting for approval: Redeploy"));
        QVERIFY(!pushButton(screen, "Approve"));
        QVERIFY(!pushButton(screen, "Cancel request"));
    }

    void openerNeverOpensAnEmptyId()
    {
        PageNavigator navigator(new QWidget);
        navigator.show();
        QWidget* root = navigator.currentWidget();
        for (const QString& id : {QString(), QStringLiteral("  ")}) {
            test::await(openDeploymentStatus(root, client, id));
            QCOMPARE(navigator.count(), 1);
        }
        auto opening = openDeploymentStatus(root, client, "dep-1");
        QTRY_COMPARE(navigator.count(), 2);
        QCOMPARE(qobject_cast<DeploymentStatusScreen*>(navigator.currentWidget())->deploymentId(), "dep-1");
        QTRY_COMPARE(streams.size(), 1);
        QVERIFY(streamTargets.constFirst().startsWith("/api/deployments/dep-1/stream"));
    }
};

} // namespace tst_deployment_status

VORNICK_TEST_MAIN(tst_deployment_status, TestDeploymentStatus)
#include "tst_deployment_status.moc"
