/*
 * Drives the deployment calls of ApiClient against a FakeControlPlane and checks the deployment
 * model decoders and text helpers. The wire table pins, for each call, the HTTP method, raw
 * target, exact JSON body bytes, bearer header and the one 2xx status that counts as success.
 * Further tests cover the gate keys added for maintenance windows, the 409 refusal that surfaces
 * as MaintenanceWindowException, and how the models read JSON. Each test builds its own fake and
 * registers a reply before issuing the call, then reads back what was sent through fake.last().
 * The helpers in the anonymous namespace build the smallest JSON each decoder accepts, so tests
 * only add or remove the fields they study.
 */
#include "api/deployments_api.h"
#include "fake_control_plane.h"
#include "models/formatters.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_deployment_api {

namespace {

using wire::Call;

// One instant shared by every required timestamp field, so the instant fields of deployments,
// events, requests and revisions always decode and a test's outcome depends only on the fields it
// changes.
const char* const kTime = "2024-05-01T12:00:00Z";

// Smallest deployment object the decoder takes here: deploymentDefaultsAndMetadata and
// summaryRowReadsTheDeploymentToo show that dropping updatedAt or createdAt makes decoding throw.
// The default id matches the deploymentId that eventJson and request use.
FakeJson deploymentJson(const char* id = "d1")
{
    return {{"id", id}, {"createdAt", kTime}, {"updatedAt", kTime}};
}

// The id is a FakeJson rather than an integer so integerKinds can pass a real such as 7.0 and see
// whether the event id refuses it. An empty service marks a deployment-level event, which
// latestServiceProgress never lists as a service.
FakeJson eventJson(FakeJson id, const char* service, const char* phase)
{
    return {{"id", id}, {"deploymentId", "d1"}, {"phase", phase}, {"service", service}, {"createdAt", kTime}};
}

// Outside the coroutines: GCC 12 rejects braced initializers of lists inside them.
DeploymentMetadata taggedMetadata()
{
    DeploymentMetadata m;
    // The single tag shows up as "tags":["a"] in the createComposeDeployment body that the wire
    // table expects.
    m.tags = {QStringLiteral("a")};
    return m;
}

QMap<QString, QString> composeEnv()
{
    // One pair, so the wire body shows "env":{"K":"v"}; the gated table passes {} instead and gets
    // "env":{}.
    return {{QStringLiteral("K"), QStringLiteral("v")}};
}

// An empty body becomes a reply without content, so the 204 rows send nothing; any other body goes
// out as JSON text with the given status.
HttpResponse jsonReply(int status, const QByteArray& body)
{
    if (body.isEmpty())
        return HttpResponse::empty(status);
    return HttpResponse::text(status, body, "application/json");
}

// Decodes an outcome from already parsed JSON so the describe rows can be written as raw bytes.
DeploymentActionOutcome outcome(const FakeJson& o)
{
    return DeploymentActionOutcome::fromJson(o);
}

// Fixes every required request field and varies only action and params.
// requestParamsMustBeAnObject shows that array params throw here, while null params decode as
// empty.
DeploymentRequest request(const char* action, const FakeJson& params)
{
    return DeploymentRequest::fromJson({{"id", "r1"}, {"deploymentId", "d1"}, {"action", action}, {"params", params},
        {"status", "pending_approval"}, {"requestedAt", kTime}});
}

} // namespace

// Qt Test slots: each name_data slot fills a table and the slot of the same name runs once per
// row, fetching the columns by name.
class TestDeploymentApi : public QObject {
    Q_OBJECT

private slots:
    // Every operation: method, raw target, body bytes, and the one status it accepts.
    void wire_data()
    {
        // A Call is a coroutine that invokes one ApiClient method and discards its result; status
        // and reply are what the fake answers with, and method, target and body are what the
        // client must send.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");

        // Shared reply for every call that returns an action outcome; only its decoding matters
        // here, not its values.
        const QByteArray outcomeReply = R"({"status":"running","revision":2})";
        // The list endpoint expects an array, so the single deployment object is wrapped in
        // brackets.
        const QByteArray list = "[" + QByteArray::fromStdString(deploymentJson().dump()) + "]";
        const QByteArray one = QByteArray::fromStdString(deploymentJson().dump());
        const QByteArray revision = R"({"revision":3,"createdAt":"2024-05-01T12:00:00Z"})";

        // Even without filters the target keeps a trailing question mark, so the expected target
        // is compared byte for byte with it.
        QTest::newRow("listDeployments, no filter")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.listDeployments(); }) << QByteArray("GET")
            << QByteArray("/api/deployments?") << QByteArray() << 200 << list;
        // Empty filter strings add no query items, giving the same target as the call with no
        // filter.
        QTest::newRow("listDeployments, empty filters") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.listDeployments({.environment = QString(), .phase = QString(), .q = QString()});
        }) << QByteArray("GET") << QByteArray("/api/deployments?")
                                                        << QByteArray() << 200 << list;
        // Query items come in the order environment, phase, q, includeRemoved; a space is encoded
        // as '+' and '&' as %26. includeRemoved appears only in this row, where it is true.
        QTest::newRow("listDeployments, every filter")
            << Call([](ApiClient& c) -> QCoro::Task<void> {
                   co_await c.listDeployments({.environment = QStringLiteral("staging eu"),
                       .phase = QStringLiteral("running"),
                       .q = QStringLiteral("web&db"),
                       .includeRemoved = true});
               })
            << QByteArray("GET")
            << QByteArray("/api/deployments?environment=staging+eu&phase=running&q=web%26db&includeRemoved=true")
            << QByteArray() << 200 << list;
        QTest::newRow("getDeploymentDetail")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.getDeploymentDetail(QStringLiteral("d1")); })
            << QByteArray("GET") << QByteArray("/api/deployments/d1") << QByteArray() << 200 << one;
        // The report takes no id; its path is a fixed segment under /api/deployments.
        QTest::newRow("getDeploymentGitReport")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.getDeploymentGitReport(); }) << QByteArray("GET")
            << QByteArray("/api/deployments/git-report") << QByteArray() << 200
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","deployments":[]})");
        // The body carries only the action name, and the call succeeds on 200.
        QTest::newRow("deploymentAction") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.deploymentAction(QStringLiteral("d1"), QStringLiteral("restart"));
        }) << QByteArray("POST") << QByteArray("/api/deployments/d1/action")
                                          << QByteArray(R"({"action":"restart"})") << 200
                                          << QByteArray(R"({"results":[]})");
        // Accepted only with 202. The body lists composeFileId, serverId and env, then the
        // metadata fields with their defaults (empty strings, false, recreate). No environment key
        // appears because the metadata leaves it unset; the gated table sets one and it follows
        // env.
        QTest::newRow("createComposeDeployment")
            << Call([](ApiClient& c) -> QCoro::Task<void> {
                   co_await c.createComposeDeployment(
                       QStringLiteral("cf1"), composeEnv(), taggedMetadata(), QStringLiteral("srv-1"));
               })
            << QByteArray("POST") << QByteArray("/api/deployments")
            << QByteArray(R"({"composeFileId":"cf1","serverId":"srv-1","env":{"K":"v"},"tags":["a"],)"
                          R"("changeRequest":"","notes":"","rollbackPlan":"","autoRollback":false,)"
                          R"("updateStrategy":"recreate","gitRef":"","autoDeploy":false})")
            << 202 << QByteArray(R"({"deploymentId":"d9","status":"pending_approval"})");
        // With no gate options the body is the empty object "{}", not an empty body.
        QTest::newRow("redeployDeployment")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.redeployDeployment(QStringLiteral("d1")); })
            << QByteArray("POST") << QByteArray("/api/deployments/d1/redeploy") << QByteArray("{}") << 200
            << outcomeReply;
        // The service name is percent-encoded as a single path segment: '/' becomes %2F and a
        // space %20, unlike the query above where a space became '+'.
        QTest::newRow("redeployService, encoded name") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.redeployService(QStringLiteral("d1"), QStringLiteral("web/api v2"));
        }) << QByteArray("POST") << QByteArray("/api/deployments/d1/services/web%2Fapi%20v2/redeploy")
                                                       << QByteArray("{}") << 202 << outcomeReply;
        QTest::newRow("scaleService") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.scaleService(QStringLiteral("d1"), QStringLiteral("web"), 3);
        }) << QByteArray("POST") << QByteArray("/api/deployments/d1/services/web/scale")
                                      << QByteArray(R"({"replicas":3})") << 202 << outcomeReply;
        // The second argument is the gate options and the third the revision; only the revision
        // key is sent.
        QTest::newRow("rollbackDeployment") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.rollbackDeployment(QStringLiteral("d1"), {}, 4);
        }) << QByteArray("POST") << QByteArray("/api/deployments/d1/rollback")
                                            << QByteArray(R"({"revision":4})") << 200 << outcomeReply;
        // Metadata keys come first, then serverId, and environment is appended last because the
        // metadata has none; promoteReplacesTheEnvironmentInPlace shows where it goes when the
        // metadata already holds one.
        QTest::newRow("promoteDeployment")
            << Call([](ApiClient& c) -> QCoro::Task<void> {
                   co_await c.promoteDeployment(
                       QStringLiteral("d1"), QStringLiteral("production"), {}, {}, QStringLiteral("srv-2"));
               })
            << QByteArray("POST") << QByteArray("/api/deployments/d1/promote")
            << QByteArray(R"({"tags":[],"changeRequest":"","notes":"","rollbackPlan":"","autoRollback":false,)"
                          R"("updateStrategy":"recreate","gitRef":"","autoDeploy":false,"serverId":"srv-2",)"
                          R"("environment":"production"})")
            << 202 << outcomeReply;
        // Metadata goes out with PATCH and is accepted with 204 and no reply body; the set
        // environment leads the body.
        QTest::newRow("updateDeploymentMetadata")
            << Call([](ApiClient& c) -> QCoro::Task<void> {
                   DeploymentMetadata m;
                   m.environment = QStringLiteral("test");
                   m.autoDeploy = true;
                   m.updateStrategy = QStringLiteral("rolling");
                   co_await c.updateDeploymentMetadata(QStringLiteral("d1"), m);
               })
            << QByteArray("PATCH") << QByteArray("/api/deployments/d1/metadata")
            << QByteArray(R"({"environment":"test","tags":[],"changeRequest":"","notes":"","rollbackPlan":"",)"
                          R"("autoRollback":false,"updateStrategy":"rolling","gitRef":"","autoDeploy":true})")
            << 204 << QByteArray();
        QTest::newRow("listDeploymentRevisions")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.listDeploymentRevisions(QStringLiteral("d1")); })
            << QByteArray("GET") << QByteArray("/api/deployments/d1/revisions") << QByteArray() << 200
            << "[" + revision + "]";
        // The revision number is written into the path, not the body.
        QTest::newRow("getDeploymentRevision") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.getDeploymentRevision(QStringLiteral("d1"), 12);
        }) << QByteArray("GET") << QByteArray("/api/deployments/d1/revisions/12")
                                               << QByteArray() << 200 << revision;
        // Like listDeployments, the target ends in a question mark even with no query items.
        QTest::newRow("listDeploymentRequests")
            << Call([](ApiClient& c) -> QCoro::Task<void> { co_await c.listDeploymentRequests(); }) << QByteArray("GET")
            << QByteArray("/api/deployment-requests?") << QByteArray() << 200 << QByteArray("[]");
        // A null comment is still sent, as an empty string, rather than left out.
        QTest::newRow("approveDeploymentRequest") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.approveDeploymentRequest(QStringLiteral("r1"), QString());
        }) << QByteArray("POST") << QByteArray("/api/deployment-requests/r1/approve")
                                                  << QByteArray(R"({"comment":""})") << 202 << outcomeReply;
        // Reject and cancel succeed only on 204; acceptedStatuses shows a 200 counts as failure.
        QTest::newRow("rejectDeploymentRequest") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.rejectDeploymentRequest(QStringLiteral("r1"), QStringLiteral("not now"));
        }) << QByteArray("POST") << QByteArray("/api/deployment-requests/r1/reject")
                                                 << QByteArray(R"({"comment":"not now"})") << 204 << QByteArray();
        QTest::newRow("cancelDeploymentRequest") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.cancelDeploymentRequest(QStringLiteral("r1"), QStringLiteral("x"));
        }) << QByteArray("POST") << QByteArray("/api/deployment-requests/r1/cancel")
                                                 << QByteArray(R"({"comment":"x"})") << 204 << QByteArray();
    }
    // Runs one wire row: the same Call is issued twice on one client, first against the row's
    // accepted status and then against a refusing reply.
    void wire()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);

        FakeControlPlane fake;
        fake.on("*", "/*", jsonReply(status, reply));
        ApiClient client(fake.baseUrl());
        // Setting the token is what makes the client send the Authorization header checked below.
        client.token = QStringLiteral("tk");
        test::await(call(client));
        QCOMPARE(fake.last().method, method);
        QCOMPARE(fake.last().target, target);
        QCOMPARE(fake.last().body, body);
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer tk"));

        // Another 2xx is a refusal, with the reply's status.
        fake.on("*", "/*", jsonReply(201, R"({"error":"odd"})"));
        // 201 is the accepted status of no row, so every call must fail here, reporting the status
        // and the reply's "error" text.
        const auto failure = test::apiFailureOf(call(client));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 201);
        QCOMPARE(failure->error, QStringLiteral("odd"));
    }

    // Gate options add their key after the operation's own keys; each row pins the full body so
    // that order is checked.
    void gatedActionsAppendTheGateKeys_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("body");
        // Only the gate key is sent, so the "{}" body of the plain redeploy row comes from default
        // GateOptions.
        QTest::newRow("redeploy, override") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.redeployDeployment(QStringLiteral("d1"), {.overrideMaintenanceWindow = true});
        }) << QByteArray(R"({"overrideMaintenanceWindow":true})");
        QTest::newRow("redeploy service, schedule") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.redeployService(
                QStringLiteral("d1"), QStringLiteral("web"), {.scheduleForMaintenanceWindow = true});
        }) << QByteArray(R"({"scheduleForMaintenanceWindow":true})");
        // A replica count of 0 is still written, not dropped as unset.
        QTest::newRow("scale, override after replicas") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.scaleService(
                QStringLiteral("d1"), QStringLiteral("web"), 0, {.overrideMaintenanceWindow = true});
        }) << QByteArray(R"({"replicas":0,"overrideMaintenanceWindow":true})");
        // The fourth argument is a version id and the unset revision is left out; the fifth
        // argument, in the next row, is a git commit.
        QTest::newRow("rollback to a version, schedule") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.rollbackDeployment(
                QStringLiteral("d1"), {.scheduleForMaintenanceWindow = true}, {}, QStringLiteral("v7"));
        }) << QByteArray(R"({"versionId":"v7","scheduleForMaintenanceWindow":true})");
        QTest::newRow("rollback to a commit") << Call([](ApiClient& c) -> QCoro::Task<void> {
            co_await c.rollbackDeployment(QStringLiteral("d1"), {}, {}, {}, QStringLiteral("abc1234"));
        }) << QByteArray(R"({"gitCommit":"abc1234"})");
        // A set environment follows env and precedes tags, and the gate key still comes last,
        // after autoDeploy.
        QTest::newRow("compose deployment, override last")
            << Call([](ApiClient& c) -> QCoro::Task<void> {
                   DeploymentMetadata m;
                   m.environment = QStringLiteral("production");
                   co_await c.createComposeDeployment(
                       QStringLiteral("cf1"), {}, m, QStringLiteral("srv-1"), {.overrideMaintenanceWindow = true});
               })
            << QByteArray(R"({"composeFileId":"cf1","serverId":"srv-1","env":{},"environment":"production",)"
                          R"("tags":[],"changeRequest":"","notes":"","rollbackPlan":"","autoRollback":false,)"
                          R"("updateStrategy":"recreate","gitRef":"","autoDeploy":false,)"
                          R"("overrideMaintenanceWindow":true})");
    }
    // The fake answers every POST with a scheduled status; this test compares only the body sent,
    // not the decoded result.
    void gatedActionsAppendTheGateKeys()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, body);
        FakeControlPlane fake;
        fake.onJson("POST", "/*", {{"status", "scheduled"}}, 202);
        ApiClient client(fake.baseUrl());
        test::await(call(client));
        QCOMPARE(fake.last().body, body);
    }

    // Default GateOptions give an empty object and each flag alone gives just its key, which is
    // where the bodies of the gated rows come from.
    void gateOptionsJson()
    {
        QCOMPARE(QByteArray::fromStdString(GateOptions{}.toJson().dump()), QByteArray("{}"));
        QCOMPARE(QByteArray::fromStdString(GateOptions{.overrideMaintenanceWindow = true}.toJson().dump()),
            QByteArray(R"({"overrideMaintenanceWindow":true})"));
        QCOMPARE(QByteArray::fromStdString(GateOptions{.scheduleForMaintenanceWindow = true}.toJson().dump()),
            QByteArray(R"({"scheduleForMaintenanceWindow":true})"));
    }

    // The route uses an {id} placeholder, so any deployment id matches. The metadata environment
    // "staging" is replaced by "production" in its own leading place rather than added at the end,
    // changeRequest is carried over, and the result's deploymentId is read from the reply ("d2"),
    // not taken from the source id.
    void promoteReplacesTheEnvironmentInPlace()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/deployments/{id}/promote", {{"deploymentId", "d2"}, {"status", "running"}}, 200);
        ApiClient client(fake.baseUrl());
        DeploymentMetadata m;
        m.environment = QStringLiteral("staging");
        m.changeRequest = QStringLiteral("CR-1");
        const auto result = test::await(client.promoteDeployment(QStringLiteral("d1"), QStringLiteral("production"),
            {.scheduleForMaintenanceWindow = true}, m, QStringLiteral("srv-3")));
        QCOMPARE(result.deploymentId, QStringLiteral("d2"));
        QCOMPARE(fake.last().body,
            QByteArray(R"({"environment":"production","tags":[],"changeRequest":"CR-1","notes":"",)"
                       R"("rollbackPlan":"","autoRollback":false,"updateStrategy":"recreate","gitRef":"",)"
                       R"("autoDeploy":false,"serverId":"srv-3","scheduleForMaintenanceWindow":true})"));
    }

    // A 409 that marks the request as outside the window is thrown as MaintenanceWindowException
    // with the status, the error text, the next window read as a UTC instant and the override
    // flag; QFAIL fires if the call returns normally.
    void gatedActionRefusedOutsideTheWindow()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/deployments/{id}/redeploy",
            {{"error", "outside the maintenance window"}, {"outsideMaintenanceWindow", true},
                {"nextWindow", "2024-05-03T22:00:00Z"}, {"canOverride", true}},
            409);
        ApiClient client(fake.baseUrl());
        try {
            test::await(client.redeployDeployment(QStringLiteral("d1")));
            QFAIL("accepted");
        } catch (const MaintenanceWindowException& e) {
            QCOMPARE(e.statusCode, 409);
            QCOMPARE(e.error, QStringLiteral("outside the maintenance window"));
            QCOMPARE(*e.nextWindow, QDateTime(QDate(2024, 5, 3), QTime(22, 0), Qt::UTC));
            QVERIFY(e.canOverride);
        }
    }

    void acceptedStatuses()
    {
        // One client serves both checks; each onJson call registers the route the next call is
        // answered by.
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // A compose deployment is accepted with 202 only.
        fake.onJson("POST", "/api/deployments", {{"deploymentId", "d9"}}, 200);
        auto failure = test::apiFailureOf(
            client.createComposeDeployment(QStringLiteral("cf1"), {}, {}, QStringLiteral("srv-1")));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 200);
        // A rejection is 204 only; its 200 is a failure although the body looks fine.
        fake.onJson("POST", "/api/deployment-requests/{id}/reject", FakeJson::object(), 200);
        failure = test::apiFailureOf(client.rejectDeploymentRequest(QStringLiteral("r1"), QString()));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 200);
    }

    // The action reply is handed back unchanged as JSON, key order included; a reply that is not
    // an object throws Json::type_error from the awaited call.
    void deploymentActionGivesTheReplyObject()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/deployments/{id}/action", {{"success", true}, {"extra", {1, 2}}});
        ApiClient client(fake.baseUrl());
        const Json reply = test::await(client.deploymentAction(QStringLiteral("d1"), QStringLiteral("remove")));
        QCOMPARE(reply.dump(), std::string(R"({"success":true,"extra":[1,2]})"));
        fake.onJson("POST", "/api/deployments/{id}/action", FakeJson::array());
        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, test::await(client.deploymentAction(QStringLiteral("d1"), QStringLiteral("stop"))));
    }

    // Rows pin the text that describe produces for each status: pending approval adds the message
    // after a dash; a completed outcome shows the message on success, "Failed: " plus the error on
    // failure (the message is then ignored), and nothing when neither is given; a revision number
    // wins over the message. Only the pending and scheduled rows are queued.
    void describe_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("queued");
        // The expected text formats the same instant with formatTimestamp, so the row follows
        // whatever format that function produces.
        const QDateTime slot(QDate(2024, 5, 3), QTime(22, 0), Qt::UTC);
        QTest::newRow("pending approval") << QByteArray(R"({"status":"pending_approval","message":"needs 1"})")
                                          << QStringLiteral("Waiting for approval — needs 1") << true;
        QTest::newRow("scheduled without slot") << QByteArray(R"({"status":"scheduled"})")
                                                << QStringLiteral("Scheduled for the next maintenance window.") << true;
        QTest::newRow("scheduled with slot")
            << QByteArray(R"({"status":"scheduled","scheduledFor":"2024-05-03T22:00:00Z"})")
            << QStringLiteral("Scheduled for the next maintenance window: ") + formatTimestamp(slot) << true;
        QTest::newRow("completed, no success, no message")
            << QByteArray(R"({"status":"completed"})") << QString() << false;
        QTest::newRow("completed and succeeded")
            << QByteArray(R"({"status":"completed","success":true,"message":"done"})") << QStringLiteral("done")
            << false;
        QTest::newRow("completed and failed")
            << QByteArray(R"({"status":"completed","success":false,"message":"m","error":"disk full"})")
            << QStringLiteral("Failed: disk full") << false;
        QTest::newRow("running with revision") << QByteArray(R"({"status":"running","revision":3,"message":"m"})")
                                               << QStringLiteral("Rollout started (revision 3).") << false;
        QTest::newRow("no revision, no message")
            << QByteArray(R"({"status":"running"})") << QStringLiteral("Rollout started.") << false;
        QTest::newRow("no revision, message")
            << QByteArray(R"({"status":"deploying","message":"Pulling"})") << QStringLiteral("Pulling") << false;
    }
    void describe()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(bool, queued);
        const auto o = outcome(FakeJson::parse(json.toStdString()));
        QCOMPARE(o.describe(), text);
        QCOMPARE(o.isQueued(), queued);
    }

    // A deploy with no source, or a null one, is the initial deploy; with a source it is a
    // promotion naming fromRevision. In a rollback the revision beats the git commit, a
    // 40-character commit is shortened to its first seven characters (0123456), and a null
    // revision with no commit names an earlier Compose version. An unknown action is shown as its
    // own name.
    void summary_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("text");
        QTest::newRow("initial deploy") << "deploy" << QByteArray("{}") << "Initial deploy";
        QTest::newRow("null source is initial")
            << "deploy" << QByteArray(R"({"fromDeploymentId":null})") << "Initial deploy";
        QTest::newRow("promotion") << "deploy" << QByteArray(R"({"fromDeploymentId":"d0","fromRevision":4})")
                                   << "Promote (revision 4)";
        QTest::newRow("redeploy") << "redeploy" << QByteArray("{}") << "Redeploy";
        QTest::newRow("rollback to revision wins")
            << "rollback" << QByteArray(R"({"revision":5,"gitCommit":"0123456789abcdef"})")
            << "Roll back to revision 5";
        QTest::newRow("rollback to commit")
            << "rollback" << QByteArray(R"({"gitCommit":"0123456789abcdef0123456789abcdef01234567"})")
            << "Roll back to commit 0123456";
        QTest::newRow("rollback to compose version")
            << "rollback" << QByteArray(R"({"revision":null})") << "Roll back to an earlier Compose version";
        QTest::newRow("scale") << "scale" << QByteArray(R"({"service":"web","replicas":3})") << "Scale web to 3";
        QTest::newRow("redeploy service")
            << "redeploy_service" << QByteArray(R"({"service":"db"})") << "Redeploy service db";
        QTest::newRow("unfamiliar action") << "restart" << QByteArray("{}") << "restart";
    }
    void summary()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, params);
        QFETCH(QString, text);
        // The pointer from toUtf8().constData() stays valid because the temporary byte array lives
        // until the end of this full expression.
        QCOMPARE(request(action.toUtf8().constData(), FakeJson::parse(params.toStdString())).summary(), text);
    }

    void summaryOfANonTextCommitFails()
    {
        // Decoding keeps the integer commit; the type_error comes only when summary reads it as
        // text.
        const auto r = request("rollback", {{"gitCommit", 42}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, r.summary());
    }

    void requestParamsMustBeAnObject()
    {
        // Array params are refused while decoding, but null params decode to an empty object.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, request("scale", FakeJson::array()));
        QVERIFY(request("scale", nullptr).params.empty());
    }

    // Events are [service, phase] pairs in order, with "" for deployment-level events. Listing
    // starts at the last deployment-level "pending" event, or at the first event if there is none;
    // each later service is shown once, at the place it first appeared, with its newest phase. In
    // "only the newest rollout" the last deployment-level pending is the fourth event, so only
    // "web pulling" follows it.
    void latestServiceProgress_data()
    {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QString>("progress");
        QTest::newRow("none") << QByteArray("[]") << QString();
        QTest::newRow("latest per service, first place kept")
            << QByteArray(R"([["","pending"],["web","pulling"],["db","creating"],["web","running"]])")
            << "web running, db creating";
        QTest::newRow("only the newest rollout")
            << QByteArray(R"([["","pending"],["old","running"],["","running"],["","pending"],["web","pulling"]])")
            << "web pulling";
        QTest::newRow("no start: from the first event")
            << QByteArray(R"([["web","pulling"],["","running"],["db","running"]])") << "web pulling, db running";
        QTest::newRow("a service event in pending is no start")
            << QByteArray(R"([["a","running"],["b","pending"],["a","failed"]])") << "a failed, b pending";
    }
    void latestServiceProgress()
    {
        QFETCH(QByteArray, events);
        QFETCH(QString, progress);
        QList<DeploymentEvent> list;
        // Ids count up from 1 in list order, so each event gets a distinct, increasing id.
        int id = 0;
        for (const auto& pair : FakeJson::parse(events.toStdString()))
            list.append(DeploymentEvent::fromJson(
                eventJson(++id, pair[0].get<std::string>().c_str(), pair[1].get<std::string>().c_str())));
        QStringList shown;
        // The global qualifier is needed because the test slot of the same name would otherwise be
        // found first inside this class.
        for (const ServiceProgress& p : ::latestServiceProgress(list))
            shown.append(p.service + " " + p.phase);
        QCOMPARE(shown.join(", "), progress);
    }

    void eventsAndRevisionsRead()
    {
        // A deployment-level "verifying" event is in progress, "running" is not, and a service
        // event counts as not in progress even while pending.
        QVERIFY(DeploymentEvent::fromJson(eventJson(1, "", "verifying")).isInProgress());
        QVERIFY(!DeploymentEvent::fromJson(eventJson(1, "", "running")).isInProgress());
        QVERIFY(!DeploymentEvent::fromJson(eventJson(1, "web", "pending")).isInProgress());

        // A frame is one JSON object in text: a missing service decodes as empty, non-ASCII text
        // survives, text that is not JSON throws parse_error, and JSON that is not an object
        // throws type_error.
        const auto frame = DeploymentEvent::fromFrame(QString::fromStdString(
            R"({"id":7,"deploymentId":"d1","phase":"running","message":"Läuft","createdAt":"2024-05-01T12:00:00Z"})"));
        QCOMPARE(frame.id, qint64(7));
        QCOMPARE(frame.message, QStringLiteral("Läuft"));
        QVERIFY(frame.service.isEmpty());
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, DeploymentEvent::fromFrame(QStringLiteral("ping")));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentEvent::fromFrame(QStringLiteral("[1]")));

        // The real 2.9 truncates to revision 2, a missing strategy defaults to recreate, and an
        // unhealthy revision may be rolled back to while a failed one may not.
        const auto revision = DeploymentRevision::fromJson(
            {{"revision", 2.9}, {"status", "unhealthy"}, {"scales", {{"web", 2}}}, {"createdAt", kTime}});
        QCOMPARE(revision.revision, qint64(2));
        QCOMPARE(revision.strategy, QStringLiteral("recreate"));
        QVERIFY(revision.isRollbackCandidate());
        QVERIFY(!DeploymentRevision::fromJson({{"revision", 1}, {"status", "failed"}, {"createdAt", kTime}})
                     .isRollbackCandidate());
    }

    // Strict integers refuse a real; ordinary integers truncate it.
    void integerKinds_data()
    {
        // Event ids are strict: 7.0 is refused. currentRevision and scale values are ordinary
        // integers: 7.0 and 2.0 are accepted, while text and null scale values are refused.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("event id 7") << QByteArray(R"({"event":7})") << true;
        QTest::newRow("event id 7.0") << QByteArray(R"({"event":7.0})") << false;
        QTest::newRow("currentRevision 7.0") << QByteArray(R"({"currentRevision":7.0})") << true;
        QTest::newRow("scale 2.0") << QByteArray(R"({"scales":{"web":2.0}})") << true;
        QTest::newRow("scale text") << QByteArray(R"({"scales":{"web":"2"}})") << false;
        QTest::newRow("scale null") << QByteArray(R"({"scales":{"web":null}})") << false;
    }
    // A row with an "event" key checks the event id; any other row is merged into a minimal
    // deployment and checks the field it names.
    void integerKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const FakeJson given = FakeJson::parse(json.toStdString());
        try {
            if (given.contains("event")) {
                QCOMPARE(DeploymentEvent::fromJson(eventJson(given["event"], "", "running")).id, qint64(7));
            } else {
                FakeJson d = deploymentJson();
                // update overwrites or adds the row's keys, so the required id and instants stay
                // in place and only the field under test varies.
                d.update(given);
                const auto deployment = Deployment::fromJson(d);
                if (given.contains("currentRevision"))
                    QCOMPARE(deployment.currentRevision, qint64(7));
                else
                    QCOMPARE(deployment.scales.value("web"), qint64(2));
            }
            // Reached only when decoding succeeded; a type_error jumps to the catch, which expects
            // the row to be marked as not decoding.
            QVERIFY(decodes);
        } catch (const Json::type_error&) {
            QVERIFY(!decodes);
        }
    }

    void deploymentDefaultsAndMetadata()
    {
        // Missing fields take defaults: phase pending, strategy recreate, health unknown and no
        // deploy environment.
        const auto d = Deployment::fromJson(deploymentJson());
        QCOMPARE(d.phase, QStringLiteral("pending"));
        QCOMPARE(d.updateStrategy, QStringLiteral("recreate"));
        QCOMPARE(d.healthStatus, QStringLiteral("unknown"));
        QVERIFY(!d.deployEnvironment);
        FakeJson noUpdated = deploymentJson();
        noUpdated.erase("updatedAt");
        QVERIFY_THROWS_EXCEPTION(Json::type_error, Deployment::fromJson(noUpdated));

        DeploymentMetadata m;
        m.tags = {QStringLiteral("edge")};
        m.gitRef = QStringLiteral("main");
        m.autoDeploy = true;
        FakeJson withEnv = deploymentJson();
        withEnv["deployEnvironment"] = "staging";
        // The metadata's unset environment clears the "staging" deployEnvironment, so
        // copyWithMetadata takes every metadata field, unset ones included, while id comes from
        // the deployment.
        const auto copy = Deployment::fromJson(withEnv).copyWithMetadata(m);
        QVERIFY(!copy.deployEnvironment);
        QCOMPARE(copy.tags, QStringList{QStringLiteral("edge")});
        QCOMPARE(copy.gitRef, QStringLiteral("main"));
        QVERIFY(copy.autoDeploy);
        QCOMPARE(copy.id, QStringLiteral("d1"));
    }

    void detailReadsItsContext()
    {
        FakeJson o = deploymentJson();
        o["events"] = FakeJson::array({eventJson(1, "", "pending")});
        // An open request in "scheduled" status with a scheduledFor instant; isOpen holds for it.
        o["openRequests"] = FakeJson::array({{{"id", "r1"}, {"deploymentId", "d1"}, {"action", "redeploy"},
            {"status", "scheduled"}, {"requestedAt", kTime}, {"scheduledFor", "2024-05-03T22:00:00Z"}}});
        o["policy"] = {{"environment", "production"}, {"requireApproval", true}};
        o["rollbackTarget"] = {{"revision", 1}, {"createdAt", kTime}};
        o["serviceNames"] = {"web", "db"};
        const auto detail = DeploymentDetail::fromJson(o);
        QCOMPARE(detail.deployment.id, QStringLiteral("d1"));
        QCOMPARE(detail.openRequests.size(), qsizetype(1));
        QVERIFY(detail.openRequests[0].isOpen());
        QCOMPARE(detail.policy->environment, QStringLiteral("production"));
        QCOMPARE(detail.rollbackTarget->revision, qint64(1));
        // No currentRevisionDetail key was given, so the optional stays empty while policy and
        // rollbackTarget are read.
        QVERIFY(!detail.currentRevisionDetail);
        QCOMPARE(detail.serviceNames, (QStringList{"web", "db"}));

        // Events are not kept, but one malformed event fails the whole detail.
        o["events"].push_back({{"id", 2}, {"phase", "running"}, {"createdAt", kTime}});
        // The added event has no deploymentId, which eventJson always supplies, and that missing
        // field is what throws.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentDetail::fromJson(o));
    }

    void requestInstantsMustBeTexts()
    {
        // executedAt must be text or null: the number 5 throws, and null decodes to an approved
        // request that is not open.
        FakeJson o{{"id", "r1"}, {"deploymentId", "d1"}, {"action", "redeploy"}, {"status", "approved"},
            {"requestedAt", kTime}, {"executedAt", 5}};
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentRequest::fromJson(o));
        o["executedAt"] = nullptr;
        QVERIFY(!DeploymentRequest::fromJson(o).isOpen());
    }

    void summaryRowReadsTheDeploymentToo()
    {
        FakeJson o = deploymentJson();
        o["serverName"] = "alpha";
        // A real count truncates like other ordinary integers, 2.0 giving 2.
        o["pendingRequests"] = 2.0;
        const auto row = DeploymentSummary::fromJson(o);
        QCOMPARE(row.deployment.id, QStringLiteral("d1"));
        QCOMPARE(row.serverName, QStringLiteral("alpha"));
        QCOMPARE(row.pendingRequests, qint64(2));
        o.erase("createdAt");
        // The row decodes its deployment from the same object, so a missing createdAt fails the
        // whole row.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentSummary::fromJson(o));
    }
};

} // namespace tst_deployment_api

VORNICK_TEST_GUILESS_MAIN(tst_deployment_api, TestDeploymentApi)
#include "tst_deployment_api.moc"
