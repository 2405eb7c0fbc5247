// Rejecting and cancelling an approval request from the deployment status page.
#include "api/api_client.h"
#include "features/deployments/deployment_status_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_request_decisions {

namespace {

// One open request waits for approval to scale web to 3 replicas; the banner text checked below is
// built from its action and params.
FakeJson detail()
{
    FakeJson requests = FakeJson::array();
    requests.push_back({{"id", "r1"}, {"deploymentId", "dep-1"}, {"action", "scale"},
        {"params", {{"service", "web"}, {"replicas", 3}}}, {"status", "pending_approval"},
        {"requestedByEmail", "ann@example.com"}, {"requestedAt", "2026-12-01T10:00:00Z"}});
    return {{"id", "dep-1"}, {"serverId", "s1"}, {"phase", "running"}, {"currentRevision", 3},
        {"updateStrategy", "rolling"}, {"healthStatus", "healthy"}, {"scales", {{"web", 2}}},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}, {"sourceName", "shop"},
        {"serviceNames", {"web", "db"}}, {"openRequests", requests}};
}

// Unlike test::button, this accepts only visible and enabled buttons, so a QTRY on it also waits
// for the button to become usable.
QPushButton* pushButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == text)
            return b;
    return nullptr;
}

QDialog* shownDialog(QWidget* owner)
{
    return test::shown<QDialog>(owner);
}

} // namespace

// The screen is built and shown in init for deployment dep-1, so every case starts with its detail
// already requested.
class TestRequestDecisions : public test::ScreenTest {
    Q_OBJECT

    DeploymentStatusScreen* screen = nullptr;

    QString snackText() const { return test::snack(screen); }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        // The stream socket is accepted but stays silent, so only the GET answer fills the page.
        fake->onSocket("/api/deployments/{id}/stream", [](QWebSocket*, const HttpRequest&) {});
        fake->onJson("GET", "/api/deployments/dep-1", detail());
        screen = new DeploymentStatusScreen(client, "dep-1", {"web"}, std::nullopt, true);
        screen->resize(1024, 700);
        screen->show();
    }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        tearDown();
    }

    // The banner's button asks for a comment, sends the decision with it, says so and reloads the page;
    // a refusal is reported with the control plane's text.
    void decisionsSendTheComment_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        // Both decisions succeed with an empty 204, once with a comment and once with none. The
        // refused rows answer 409 and expect "Failed: " followed by the error text.
        QTest::newRow("reject") << "Reject"
                                << "/api/deployment-requests/r1/reject"
                                << "Not during the sale" << 204 << "Request rejected.";
        QTest::newRow("cancel") << "Cancel request"
                                << "/api/deployment-requests/r1/cancel"
                                << "" << 204 << "Request cancelled.";
        QTest::newRow("reject refused") << "Reject"
                                        << "/api/deployment-requests/r1/reject"
                                        << "late" << 409 << "Failed: already decided";
        QTest::newRow("cancel refused") << "Cancel request"
                                        << "/api/deployment-requests/r1/cancel"
                                        << "" << 409 << "Failed: already decided";
    }
    void decisionsSendTheComment()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, comment);
        QFETCH(int, status);
        QFETCH(QString, snack);
        // Only the path under test is routed; a success returns an empty body.
        if (status == 204)
            fake->on("POST", path, HttpResponse::empty(204));
        else
            fake->onJson("POST", path, {{"error", "already decided"}}, status);
        QTRY_VERIFY(test::showsText(screen, "Waiting for approval: Scale web to 3"));
        // The reload count is recorded before deciding, so a successful decision shows up as a
        // rise in it.
        const int loadsBefore = screen->reloadCount();

        QPushButton* decide = nullptr;
        QTRY_VERIFY((decide = pushButton(screen, button)));
        decide->click();
        QDialog* prompt = nullptr;
        QTRY_VERIFY((prompt = shownDialog(screen)));
        // Rows with an empty comment check that an empty text is still sent.
        prompt->findChild<QPlainTextEdit*>("comment")->setPlainText(comment);
        test::button(prompt, button)->click();

        QTRY_COMPARE(fake->countOf("POST", path), 1);
        // The body's comment must equal the typed text exactly, including when it is empty.
        QCOMPARE(fake->requestsTo("POST", path).constFirst().json()["comment"], comment.toStdString());
        QTRY_COMPARE(snackText(), snack);
        // Only a success is expected to reload the page; a refusal is not checked for it.
        if (status == 204)
            QTRY_VERIFY(screen->reloadCount() > loadsBefore);
        // The busy state ends after a success and after a refusal alike.
        QTRY_VERIFY(!screen->isBusy());
    }
};

} // namespace tst_request_decisions

VORNICK_TEST_MAIN(tst_request_decisions, TestRequestDecisions)
#include "tst_request_decisions.moc"
