/*
 * Tests ApiClient's deployment preview and drift calls, and the fromJson decoders of the records
 * they return. The wire tests check the request body that previewDeployment builds and how each
 * refusal becomes an ApiException, a Json::parse_error or a Json::type_error. The record tests
 * check defaults for missing or null keys, narrowing of numbers, and rejection of wrong types or
 * missing required keys.
 */
#include "api/preview_drift_api.h"
#include "fake_control_plane.h"
#include "test_support.h"

#include "test_main.h"
#include <QtTest>

namespace tst_preview_drift_api {

namespace {

// Shared checkedAt instant. DriftReport needs it, because a report without it throws.
const char* const checkedAt = "2024-05-01T12:00:00Z";

} // namespace

class TestPreviewDriftApi : public QObject {
    Q_OBJECT

private slots:
    void previewWire()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/deployments/preview", {{"name", "shop"}});
        ApiClient client(fake.baseUrl());
        const QMap<QString, QString> env{{QStringLiteral("MODE"), QStringLiteral("prod")},
            {QStringLiteral("DB_URL"), QStringLiteral("postgres://db")}};
        const DeploymentPreview p
            = test::await(client.previewDeployment(QStringLiteral("cf1"), env, QStringLiteral("srv-1")));
        QCOMPARE(p.name, QStringLiteral("shop"));
        QCOMPARE(fake.last().method, QByteArray("POST"));
        QCOMPARE(fake.last().target, QByteArray("/api/deployments/preview"));
        const QByteArray sent
            = R"({"composeFileId":"cf1","serverId":"srv-1","env":{"DB_URL":"postgres://db","MODE":"prod"}})";
        QCOMPARE(fake.last().body, sent);

        test::await(client.previewDeployment(QStringLiteral("cf1"), {}, QStringLiteral("srv-1")));
        // An empty environment is still sent as an empty object rather than left out.
        const QByteArray sentEmpty = R"({"composeFileId":"cf1","serverId":"srv-1","env":{}})";
        QCOMPARE(fake.last().body, sentEmpty);
    }

    void previewRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // "!format" / "!type" for the decoder's errors
        // The error key's text becomes the error when it is a string. A body without one, with a
        // null error, or one that is an array or a JSON string becomes the error as its own raw
        // text.
        QTest::newRow("error text") << 422 << QByteArray(R"({"error":"server offline"})") << "server offline";
        QTest::newRow("object without error") << 409 << QByteArray(R"({"errors":["a"]})") << R"({"errors":["a"]})";
        QTest::newRow("null error") << 409 << QByteArray(R"({"error":null})") << R"({"error":null})";
        QTest::newRow("JSON array") << 400 << QByteArray("[]") << "[]";
        QTest::newRow("JSON text") << 400 << QByteArray(R"("nope")") << R"("nope")";
        // A non-JSON refusal throws Json::parse_error, and a numeric error throws
        // Json::type_error. Neither becomes an ApiException.
        QTest::newRow("plain text") << 502 << QByteArray("bad gateway") << "!format";
        QTest::newRow("error not text") << 400 << QByteArray(R"({"error":5})") << "!type";
        // A 201 is refused, and its body is reported as the error because it has no error key.
        QTest::newRow("another 2xx") << 201 << QByteArray(R"({"name":"x"})") << R"({"name":"x"})";
    }
    void previewRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeControlPlane fake;
        fake.on("POST", "/api/deployments/preview", HttpResponse::text(status, body, "application/json"));
        ApiClient client(fake.baseUrl());
        const std::exception_ptr failure
            = test::failureOf(client.previewDeployment(QStringLiteral("cf1"), {}, QStringLiteral("srv-1")));
        QVERIFY(failure);
        // Rethrowing the exception_ptr lets each catch clause check the failure's type against the
        // row's expectation.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode, status);
            QCOMPARE(e.error, error);
        } catch (const Json::parse_error&) {
            QCOMPARE(error, QStringLiteral("!format"));
        } catch (const Json::type_error&) {
            QCOMPARE(error, QStringLiteral("!type"));
        }
    }

    void previewRecords()
    {
        // A null resourceCheck leaves the optional empty, and every list defaults to empty.
        const DeploymentPreview none = DeploymentPreview::fromJson(Json{{"resourceCheck", nullptr}});
        QVERIFY(!none.resourceCheck);
        QVERIFY(none.services.isEmpty() && none.portConflicts.isEmpty() && none.imageChecks.isEmpty()
            && none.volumeWarnings.isEmpty() && none.missingSecrets.isEmpty() && none.networkWarnings.isEmpty());

        // Empty objects take their defaults: risk "low", both sufficiency flags true, zero
        // numbers, protocol "tcp", archCompatible true and available false.
        const DeploymentPreview empty = DeploymentPreview::fromJson(
            Json::parse(R"({"resourceCheck":{},"portConflicts":[{}],"imageChecks":[{}]})"));
        QVERIFY(empty.resourceCheck);
        QCOMPARE(empty.resourceCheck->riskScore, QStringLiteral("low"));
        QVERIFY(empty.resourceCheck->sufficientMemory);
        QVERIFY(empty.resourceCheck->sufficientCpu);
        QCOMPARE(empty.resourceCheck->requestedMemoryBytes, qint64(0));
        QCOMPARE(empty.resourceCheck->serverAvailableCpuCores, 0.0);
        QCOMPARE(empty.portConflicts[0].protocol, QStringLiteral("tcp"));
        QVERIFY(empty.imageChecks[0].archCompatible);
        QVERIFY(!empty.imageChecks[0].available);

        const auto check = DeploymentResourceCheck::fromJson(
            Json::parse(R"({"serverTotalCpus":7.9,"serverDiskPercentUsed":42,"riskScore":"high"})"));
        // A serverTotalCpus of 7.9 is truncated to 7, while a whole-number disk percentage of 42
        // is read as 42.0.
        QCOMPARE(check.serverTotalCpus, qint64(7));
        QCOMPARE(check.serverDiskPercentUsed, 42.0);
        QCOMPARE(check.riskScore, QStringLiteral("high"));

        const Json numericPort = Json::parse(R"({"services":[{"ports":[80]}]})");
        const Json listAsCheck = Json::parse(R"({"resourceCheck":[]})");
        // A numeric port and a list in place of the resourceCheck object both throw
        // Json::type_error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentPreview::fromJson(numericPort));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DeploymentPreview::fromJson(listAsCheck));
    }

    void driftWire()
    {
        FakeControlPlane fake;
        fake.onJson("GET", "/api/deployments/{id}/drift", {{"checkedAt", checkedAt}, {"drifted", true}});
        ApiClient client(fake.baseUrl());
        const DriftReport r = test::await(client.getDeploymentDrift(QStringLiteral("dep-1")));
        QVERIFY(r.drifted);
        QCOMPARE(fake.last().method, QByteArray("GET"));
        QCOMPARE(fake.last().target, QByteArray("/api/deployments/dep-1/drift"));
        QVERIFY(fake.last().body.isEmpty());

        // A text 404 is reported with its body trimmed, here "no such deployment".
        fake.on("GET", "/api/deployments/{id}/drift", HttpResponse::text(404, "  no such deployment\n"));
        auto e = test::apiFailureOf(client.getDeploymentDrift(QStringLiteral("dep-1")));
        QVERIFY(e);
        QCOMPARE(e->statusCode, 404);
        QCOMPARE(e->error, QStringLiteral("no such deployment"));

        fake.onJson("GET", "/api/deployments/{id}/drift", {{"errors", {"a", "b"}}}, 500);
        e = test::apiFailureOf(client.getDeploymentDrift(QStringLiteral("dep-1")));
        QVERIFY(e);
        // An errors array is joined with "; ", so ["a","b"] becomes "a; b".
        QCOMPARE(e->error, QStringLiteral("a; b"));

        // A 201 is refused even though the body is a valid report.
        fake.onJson("GET", "/api/deployments/{id}/drift", {{"checkedAt", checkedAt}}, 201);
        e = test::apiFailureOf(client.getDeploymentDrift(QStringLiteral("dep-1")));
        QVERIFY(e);
        QCOMPARE(e->statusCode, 201);
    }

    void driftDefaults()
    {
        // With only checkedAt present, every flag is false, the revision is 0, the lists are
        // empty, and the optional git part and inventoryAt are absent.
        const DriftReport bare = DriftReport::fromJson(Json{{"checkedAt", checkedAt}});
        QVERIFY(!bare.drifted);
        QVERIFY(!bare.config.drifted);
        QCOMPARE(bare.config.deployedRevision, qint64(0));
        QVERIFY(bare.config.reason.isEmpty() && bare.config.deployedContent.isEmpty());
        QVERIFY(!bare.git);
        QVERIFY(!bare.runtime.drifted);
        QVERIFY(bare.runtime.missing.isEmpty() && bare.runtime.unexpected.isEmpty() && bare.runtime.notRunning.isEmpty()
            && bare.runtime.imageMismatch.isEmpty());
        QVERIFY(!bare.runtime.inventoryAt);

        const DriftReport nulls = DriftReport::fromJson(
            Json{{"checkedAt", checkedAt}, {"config", nullptr}, {"git", nullptr}, {"runtime", nullptr}});
        QVERIFY(!nulls.git);
        QVERIFY(!nulls.config.drifted);

        const DriftReport emptyGit = DriftReport::fromJson(
            Json{{"checkedAt", checkedAt}, {"git", Json::object()}, {"config", Json::object()}});
        QVERIFY(emptyGit.git);
        QVERIFY(!emptyGit.git->drifted);
        QVERIFY(emptyGit.git->ref.isEmpty());
        QVERIFY(emptyGit.git->commitsBehind.isEmpty());
        QVERIFY(!emptyGit.git->deployedCommitInfo && !emptyGit.git->deployedAt);
    }

    void driftRefusesBadShapes_data()
    {
        // Each row lacks a required key or has one of the wrong type: checkedAt missing, a
        // deployedAt that is a number or not an instant, a textual deployedVersion, a numeric
        // runtime list, or a commit without its hash.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no checkedAt") << QByteArray(R"({"drifted":true})");
        QTest::newRow("git deployedAt a number")
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","git":{"deployedAt":5}})");
        QTest::newRow("git deployedAt not an instant")
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","git":{"deployedAt":"yesterday"}})");
        QTest::newRow("config deployedVersion a text")
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","config":{"deployedVersion":"3"}})");
        QTest::newRow("runtime list of numbers")
            << QByteArray(R"({"checkedAt":"2024-05-01T12:00:00Z","runtime":{"missing":[1]}})");
        QTest::newRow("commit behind without hash") << QByteArray(
            R"({"checkedAt":"2024-05-01T12:00:00Z","git":{"commitsBehind":[{"date":"2024-05-01T12:00:00Z"}]}})");
    }
    void driftRefusesBadShapes()
    {
        QFETCH(QByteArray, json);
        // Catching the Json::exception base covers both the parse and the type errors the rows can
        // raise.
        QVERIFY_THROWS_EXCEPTION(Json::exception, DriftReport::fromJson(Json::parse(json.toStdString())));
    }

    void driftWithGitPart()
    {
        const DriftReport r = DriftReport::fromJson(Json::parse(R"({"checkedAt":"2024-05-01T12:00:00Z",
            "config":{"drifted":true,"deployedRevision":4.0,"deployedVersion":3,"currentVersion":5,"reason":"edited"},
            "git":{"deployedAt":"2024-04-30T08:00:00Z","drifted":true,"ref":"main","deployedCommit":"a","latestCommit":"c",
                   "commitsBehind":[{"hash":"c","date":"2024-05-01T10:00:00Z"},{"hash":"b","date":"2024-05-01T09:00:00Z"}],
                   "moreCommitsBehind":true},
            "runtime":{"drifted":true,"missing":["web"],"inventoryAt":"2024-05-01T11:59:00Z"}})"));
        // A deployedRevision written as 4.0 decodes to the integer 4.
        QCOMPARE(r.config.deployedRevision, qint64(4));
        QCOMPARE(r.config.reason, QStringLiteral("edited"));
        QCOMPARE(r.git->commitsBehind.size(), 2);
        QVERIFY(r.git->moreCommitsBehind);
        // The deployedAt text with a Z suffix must decode to a UTC QDateTime.
        QCOMPARE(*r.git->deployedAt, QDateTime(QDate(2024, 4, 30), QTime(8, 0), Qt::UTC));
        QCOMPARE(r.runtime.missing, QStringList({"web"}));
        QVERIFY(r.runtime.inventoryAt);
    }
};

} // namespace tst_preview_drift_api

// Supplies the test executable's entry point for this class, without a GUI application.
VORNICK_TEST_GUILESS_MAIN(tst_preview_drift_api, TestPreviewDriftApi)
#include "tst_preview_drift_api.moc"
