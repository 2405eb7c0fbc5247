/*
 * Checks that every screen showing a live socket stream reports a handshake answered with a
 * non-upgrade HTTP status as a refusal that names the status, and never shows the client's token.
 * Each data row starts a fake control plane, tells it to refuse one stream path, builds the screen
 * for that stream and polls the screen's failure text. errorTexts checks socketErrorText directly,
 * the shared function that turns Qt's socket error text into these messages.
 */
#include "api/api_client.h"
#include "features/containers/container_logs_screen.h"
#include "features/containers/container_terminal_screen.h"
#include "features/containers/socket_error_text.h"
#include "features/deployments/build_logs_screen.h"
#include "features/deployments/deployment_status_screen.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"

#include <QUrl>
#include <QtTest>
#include <functional>

namespace tst_refused_streams {

namespace {

// Given to the client in init so each test can check it never appears in shown text.
const QString token = QStringLiteral("sekret-token-123");

FakeJson buildJson()
{
    // Serves both as the fake's answer to GET /api/builds/b1 and as the build the screen starts
    // with, so the two agree.
    return {{"id", "b1"}, {"deploymentId", "3f2a9c1e-77b0-4c1d"}, {"service", "web"}, {"revision", 4},
        {"status", "building"}, {"statusMessage", ""}, {"imageTag", "reg/web:1"}, {"gitCommit", "3f2a9c1e77"},
        {"log", ""}, {"reused", false}, {"createdAt", "2026-12-01T10:00:00Z"}};
}

} // namespace

// A stream whose handshake the control plane answers with a status other than an upgrade says it was
// refused and with which status, on every page that shows a stream's failure, and never the token.
class TestRefusedStreams : public test::ScreenTest {
    Q_OBJECT

    QWidget* screen = nullptr;

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        // A fresh fake per data row keeps one row's refusals from reaching the next.
        startFake();
        client->token = token;
    }
    void cleanup()
    {
        // The screen goes before tearDown, so it no longer uses the client or fake when they are
        // torn down.
        delete screen;
        screen = nullptr;
        tearDown();
    }

    void showsTheRefusalAndItsStatus_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        const QString forbidden = QStringLiteral("refused by the control plane (HTTP 403 Forbidden)");
        QTest::newRow("deployment, 403") << "deployment" << 403 << "Live updates lost: " + forbidden;
        QTest::newRow("deployment, 401") << "deployment" << 401
                                         << "Live updates lost: refused by the control plane (HTTP 401 Unauthorized)";
        QTest::newRow("build log, 403") << "build" << 403 << "Live output disconnected: " + forbidden;
        QTest::newRow("terminal, 403") << "terminal" << 403 << "Disconnected: " + forbidden;
        QTest::newRow("host terminal, 404")
            << "host" << 404 << "Disconnected: refused by the control plane (HTTP 404 Not Found)";
        QTest::newRow("container logs, 403") << "logs" << 403 << "Disconnected: " + forbidden;
    }
    void showsTheRefusalAndItsStatus()
    {
        QFETCH(QString, page);
        QFETCH(int, status);
        QFETCH(QString, shown);
        // The refusal is a JSON answer whose status, not its body, appears in the message.
        const HttpResponse refusal = HttpResponse::json(status, {{"error", "stream refused"}});
        // What the page reports as its stream's failure.
        std::function<std::optional<QString>()> failure;
        if (page == QLatin1String("deployment")) {
            fake->refuseSocket("/api/deployments/{id}/stream", refusal);
            auto* s = new DeploymentStatusScreen(client, "dep-1", {}, std::nullopt, true);
            failure = [s] { return s->streamError(); };
            screen = s;
        } else if (page == QLatin1String("build")) {
            fake->onJson("GET", "/api/builds/b1", buildJson());
            fake->refuseSocket("/api/builds/{id}/stream", refusal);
            auto* s = new BuildLogsScreen(client, ImageBuild::fromJson(buildJson()), true);
            failure = [s] { return s->errorText(); };
            screen = s;
        } else if (page == QLatin1String("terminal") || page == QLatin1String("host")) {
            const bool host = page == QLatin1String("host");
            // The host terminal uses the server-level exec path and an empty container ID.
            fake->refuseSocket(host ? "/api/servers/{sid}/exec" : "/api/servers/{sid}/containers/{cid}/exec", refusal);
            auto* s = new ContainerTerminalScreen(client, "s1", host ? "" : "c1", "web", host);
            failure = [s] { return s->statusText(); };
            screen = s;
        } else {
            fake->refuseSocket("/api/servers/{sid}/containers/{cid}/logs/stream", refusal);
            auto* s = new ContainerLogsScreen(client, "s1", "c1", "web", std::nullopt);
            failure = [s] { return s->statusText(); };
            screen = s;
        }
        screen->resize(1024, 700);
        screen->show();
        // Waits up to 15 seconds for the socket to fail and the screen to show its text.
        QTRY_COMPARE_WITH_TIMEOUT(failure(), std::optional<QString>(shown), 15000);
        QVERIFY(!test::showsText(screen, token, true));
        // The handshake reached the control plane, which answered it.
        QCOMPARE(fake->requests.size() > 0, true);
    }

    // The shared text: a handshake's status reads as a refusal; other failures keep Qt's text without
    // the address's query.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("qtText");
        QTest::addColumn<QString>("expected");
        // Qt's handshake text becomes a refusal with the status and its reason. An empty reason
        // leaves only the status, and a reason containing the token is cut before it with an
        // ellipsis.
        QTest::newRow("handshake 403")
            << "QWebSocketPrivate::processHandshake: Unhandled http status code: 403 (Forbidden)."
            << "refused by the control plane (HTTP 403 Forbidden)";
        QTest::newRow("handshake without a reason")
            << "QWebSocketPrivate::processHandshake: Unhandled http status code: 500 ()."
            << "refused by the control plane (HTTP 500)";
        QTest::newRow("a reason quoting the token")
            << "QWebSocketPrivate::processHandshake: Unhandled http status code: 403 (no sekret-token-123)."
            << "refused by the control plane (HTTP 403 no …)";
        // Other failures keep Qt's text, except that a quoted address loses its query.
        QTest::newRow("no listener") << "Connection refused"
                                     << "Connection refused";
        QTest::newRow("the address quoted") << "Host unreachable: ws://h:1/api/x?token=sekret-token-123"
                                            << "Host unreachable: ws://h:1/api/x";
    }
    void errorTexts()
    {
        QFETCH(QString, qtText);
        QFETCH(QString, expected);
        // The address carries the token in its query, which is what the stripping must remove.
        const QUrl address = QUrl::fromEncoded("ws://h:1/api/x?token=sekret-token-123", QUrl::StrictMode);
        QCOMPARE(socketErrorText(qtText, address), expected);
    }
};

} // namespace tst_refused_streams

VORNICK_TEST_MAIN(tst_refused_streams, TestRefusedStreams)
#include "tst_refused_streams.moc"
