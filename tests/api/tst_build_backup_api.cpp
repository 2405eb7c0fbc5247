/*
 * Exercises the build, stack, deployment and backup calls of ApiClient against a FakeControlPlane,
 * along with the JSON decoders behind their records. The data-driven wire test pairs each call
 * with the exact method, percent-encoded target, body and reply it must produce. It then replays
 * the same call against a 201 reply to show that status is refused. The remaining tests pin how
 * refusals become failure text, which reply keys must be strings, and which record fields are
 * required, defaulted or rejected. Missing or mistyped fields surface as Json::type_error, and
 * malformed text surfaces as Json::parse_error.
 */
#include "api/builds_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_build_backup_api {

namespace {

// An operation; gives the text it yields, or nothing.
using Call = wire::TextCall;

// Shared creation timestamp in the form the decoders accept; the inline JSON rows repeat the same
// literal.
const char* const kTime = "2024-05-01T12:00:00Z";

// Builds the fake reply for a wire row. An empty body becomes a bodiless response, which the 204
// cancel row and the empty createBackup request need. Any other body is sent as JSON text with its
// status.
HttpResponse jsonReply(int status, const QByteArray& body)
{
    if (body.isEmpty())
        return HttpResponse::empty(status);
    return HttpResponse::text(status, body, "application/json");
}

// Outside the coroutines: GCC 12 rejects braced initializers of lists inside them.
QMap<QString, QString> stackEnv()
{
    return {{QStringLiteral("PASSWORD"), QStringLiteral("p w")}};
}

// Minimal backup object with the fields the decoder requires; backupRecord overlays one key at a
// time on it, and backupDefaultsAndTerminalStates reads the defaults it leaves unset.
FakeJson backupJson()
{
    return {{"id", "b1"}, {"deploymentId", "d1"}, {"status", "running"}, {"createdAt", kTime}};
}

// Classifies a decode attempt so data rows can state the expected exception kind as a column
// value.
enum class Outcome { Ok, TypeError, FormatError };

// Runs the decode and maps the two Json exception types to outcomes. Any other exception is not
// caught here and propagates out of the test.
template <typename F> Outcome outcomeOf(F decode)
{
    try {
        decode();
        return Outcome::Ok;
    } catch (const Json::type_error&) {
        return Outcome::TypeError;
    } catch (const Json::parse_error&) {
        return Outcome::FormatError;
    }
}

} // namespace

class TestBuildBackupApi : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a call with the request it must send and the reply the fake returns. Calls
    // whose result the test ignores co_return an empty string, so their result column is empty
    // too.
    void wire_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");

        // The id contains a space, so the getBuild row checks it is percent-encoded in the path as
        // b%201.
        const QByteArray build = R"({"id":"b 1","createdAt":"2024-05-01T12:00:00Z"})";
        QTest::newRow("getBuild") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.getBuild(QStringLiteral("b 1"));
            co_return QString();
        }) << QByteArray("GET") << QByteArray("/api/builds/b%201")
                                  << QByteArray() << 200 << build << QString();
        QTest::newRow("listDeploymentBuilds") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.listDeploymentBuilds(QStringLiteral("d1"));
            co_return QString();
        }) << QByteArray("GET") << QByteArray("/api/deployments/d1/builds")
                                              << QByteArray() << 200 << "[" + build + "]" << QString();
        QTest::newRow("cancelBuild") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.cancelBuild(QStringLiteral("b1"));
            co_return QString();
        }) << QByteArray("POST") << QByteArray("/api/builds/b1/cancel")
                                     << QByteArray() << 204 << QByteArray() << QString();
        QTest::newRow("pushBuild") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            // pushBuild yields the imageRef from the reply, and the request body lists registryId
            // before repository.
            co_return co_await c.pushBuild(QStringLiteral("b1"), QStringLiteral("reg-1"), QStringLiteral("team/web"));
        }) << QByteArray("POST") << QByteArray("/api/builds/b1/push")
                                   << QByteArray(R"({"registryId":"reg-1","repository":"team/web"})") << 200
                                   << QByteArray(R"({"imageRef":"registry.local/team/web:1"})")
                                   << QStringLiteral("registry.local/team/web:1");
        QTest::newRow("listStacks") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.listStacks();
            co_return QString();
        }) << QByteArray("GET") << QByteArray("/api/stacks")
                                    << QByteArray() << 200 << QByteArray(R"([{"id":"s1","name":"Blog"}])") << QString();
        QTest::newRow("createDeployment")
            << Call([](ApiClient& c) -> QCoro::Task<QString> {
                   // Arguments go env, server, stack, but the expected body orders stackId,
                   // serverId, env. The body is compared byte for byte, so both key order and the
                   // space kept inside the env value matter.
                   co_return co_await c.createDeployment(
                       stackEnv(), QStringLiteral("srv-1"), QStringLiteral("wordpress"));
               })
            << QByteArray("POST") << QByteArray("/api/deployments")
            << QByteArray(R"({"stackId":"wordpress","serverId":"srv-1","env":{"PASSWORD":"p w"}})") << 202
            << QByteArray(R"({"deploymentId":"d7"})") << QStringLiteral("d7");
        QTest::newRow("listBackups") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.listBackups(QStringLiteral("d1"));
            co_return QString();
        }) << QByteArray("GET") << QByteArray("/api/deployments/d1/backups")
                                     << QByteArray() << 200 << QByteArray("[]") << QString();
        QTest::newRow("createBackup") << Call(
            [](ApiClient& c) -> QCoro::Task<QString> { co_return co_await c.createBackup(QStringLiteral("d1")); })
                                      << QByteArray("POST") << QByteArray("/api/deployments/d1/backups") << QByteArray()
                                      << 202 << QByteArray(R"({"backupId":"bk-9"})") << QStringLiteral("bk-9");
        // The reply body is not JSON yet the row expects success, which shows restoreBackup does
        // not parse a 202 body.
        QTest::newRow("restoreBackup") << Call([](ApiClient& c) -> QCoro::Task<QString> {
            co_await c.restoreBackup(QStringLiteral("bk-9"));
            co_return QString();
        }) << QByteArray("POST") << QByteArray("/api/backups/bk-9/restore")
                                       << QByteArray() << 202 << QByteArray("not read") << QString();
    }
    // The client gets a token so the Authorization header can be checked. Content-Type must be
    // application/json on every request, including GETs with no body.
    void wire()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);

        FakeControlPlane fake;
        // A catch-all rule, so the target comparison below, not the fake's routing, decides
        // whether the path was right.
        fake.on("*", "/*", jsonReply(status, reply));
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tk");
        const QString yielded = test::await(call(client));
        QCOMPARE(fake.last().method, method);
        QCOMPARE(fake.last().target, target);
        QCOMPARE(fake.last().body, body);
        QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer tk"));
        QCOMPARE(yielded, result);

        // Re-registering the catch-all replaces the reply for the second call, as the expected 201
        // shows. A 201 with an error object must fail every call in the table, and the failure
        // must carry that status.
        fake.on("*", "/*", jsonReply(201, R"({"error":"odd"})"));
        const auto failure = test::apiFailureOf(call(client));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 201);
    }

    void failureStyles()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());

        // createBackup accepts 202 only, even with a usable body.
        fake.onJson("POST", "/api/deployments/{id}/backups", {{"backupId", "bk-1"}}, 200);
        auto failure = test::apiFailureOf(client.createBackup(QStringLiteral("d1")));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 200);
        // With an unexpected status and no usable error field, the failure text is the whole body
        // in compact JSON.
        QCOMPARE(failure->error, QStringLiteral(R"({"backupId":"bk-1"})"));

        // Error-field refusals must be JSON objects.
        fake.on("POST", "/api/backups/{id}/restore", HttpResponse::text(409, "busy"));
        // A plain-text refusal body makes restoreBackup throw a parse error instead of returning a
        // failure, because it decodes the body as JSON to find the error field.
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.restoreBackup(QStringLiteral("bk-1"))));
        fake.onJson("POST", "/api/backups/{id}/restore", {{"error", "backup incomplete"}}, 409);
        failure = test::apiFailureOf(client.restoreBackup(QStringLiteral("bk-1")));
        QCOMPARE(failure->error, QStringLiteral("backup incomplete"));

        // Body-text refusals keep the whole body.
        fake.on("GET", "/api/deployments/{id}/backups", HttpResponse::text(500, " no disk\n"));
        // listBackups keeps the text body untouched, including leading space and the trailing
        // newline.
        failure = test::apiFailureOf(client.listBackups(QStringLiteral("d1")));
        QCOMPARE(failure->error, QStringLiteral(" no disk\n"));
        fake.on("GET", "/api/stacks", HttpResponse::json(503, {{"error", "catalog offline"}}));
        failure = test::apiFailureOf(client.listStacks());
        // listStacks does not pick out the error field, so even a JSON error object is reported as
        // its serialized text.
        QCOMPARE(failure->error, QStringLiteral(R"({"error":"catalog offline"})"));

        // Structured refusals read "error".
        fake.on("POST", "/api/builds/{id}/cancel", HttpResponse::text(409, "  already finished \n"));
        failure = test::apiFailureOf(client.cancelBuild(QStringLiteral("b1")));
        // cancelBuild trims surrounding whitespace from a text refusal.
        QCOMPARE(failure->error, QStringLiteral("already finished"));
    }

    // Each reply below parses and has an accepted status but lacks a string under the key the call
    // returns: the key is missing, holds a number, or the object is empty. Each case must throw
    // type_error rather than yield an empty id.
    void replyKeysMustBeTexts()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("POST", "/api/builds/{id}/push", {{"pushed", true}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error,
            test::await(client.pushBuild(QStringLiteral("b1"), QStringLiteral("r"), QStringLiteral("x"))));
        fake.onJson("POST", "/api/deployments", {{"deploymentId", 7}}, 202);
        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, test::await(client.createDeployment({}, QStringLiteral("srv-1"), QStringLiteral("s"))));
        fake.onJson("POST", "/api/deployments/{id}/backups", FakeJson::object(), 202);
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.createBackup(QStringLiteral("d1"))));
    }

    void buildRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("finished");
        QTest::newRow("no status is queued")
            << QByteArray(R"({"id":"b","createdAt":"2024-05-01T12:00:00Z"})") << Outcome::Ok << "queued" << false;
        // One row per terminal status; the row name doubles as the status value spliced into the
        // JSON.
        for (const char* s : {"succeeded", "failed", "cancelled", "superseded"})
            QTest::newRow(s) << QByteArray(R"({"id":"b","createdAt":"2024-05-01T12:00:00Z","status":")") + s + "\"}"
                             << Outcome::Ok << s << true;
        QTest::newRow("building") << QByteArray(R"({"id":"b","createdAt":"2024-05-01T12:00:00Z","status":"building"})")
                                  << Outcome::Ok << "building" << false;
        // A missing createdAt is a type error, while a present but unparsable one is a format
        // error.
        QTest::newRow("no createdAt") << QByteArray(R"({"id":"b"})") << Outcome::TypeError << "" << false;
        QTest::newRow("bad createdAt") << QByteArray(R"({"id":"b","createdAt":"soon"})") << Outcome::FormatError << ""
                                       << false;
    }
    void buildRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(Outcome, outcome);
        QFETCH(QString, status);
        QFETCH(bool, finished);
        const FakeJson o = FakeJson::parse(json.toStdString());
        // Decodes once to check the outcome and again to read fields, since outcomeOf discards the
        // decoded value.
        QCOMPARE(outcomeOf([&] { ImageBuild::fromJson(o); }), outcome);
        if (outcome == Outcome::Ok) {
            const auto b = ImageBuild::fromJson(o);
            QCOMPARE(b.status, status);
            QCOMPARE(b.isFinished(), finished);
        }
    }

    void buildStreamFrames()
    {
        auto f = BuildStreamFrame::fromFrame(QStringLiteral(
            R"({"type":"build","build":{"id":"b1","status":"building","log":"step 1\n","createdAt":"2024-05-01T12:00:00Z"},"logSeq":4})"));
        QCOMPARE(f.type, QStringLiteral("build"));
        QCOMPARE(f.build->log, QStringLiteral("step 1\n"));
        QCOMPARE(f.logSeq, qint64(4));

        f = BuildStreamFrame::fromFrame(
            QStringLiteral(R"({"type":"build","build":{"id":"b1","createdAt":"2024-05-01T12:00:00Z"}})"));
        // logSeq falls back to 0 when a build frame omits it.
        QCOMPARE(f.logSeq, qint64(0));

        f = BuildStreamFrame::fromFrame(QStringLiteral(R"({"type":"log","seq":5,"text":"step 2\n"})"));
        QCOMPARE(f.seq, qint64(5));
        QCOMPARE(f.text, QStringLiteral("step 2\n"));
        // A log frame carries seq and text directly and leaves build empty.
        QVERIFY(!f.build);

        f = BuildStreamFrame::fromFrame(QStringLiteral(R"({"type":"status"})"));
        QCOMPARE(f.type, QStringLiteral("status"));
        // A build key that is not an object is ignored for non-build frame types instead of
        // throwing.
        f = BuildStreamFrame::fromFrame(QStringLiteral(R"({"type":"hello","build":5})"));
        QVERIFY(!f.build);

        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, BuildStreamFrame::fromFrame(QStringLiteral(R"({"type":"build","build":{"id":"b1"}})")));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, BuildStreamFrame::fromFrame(QStringLiteral("{")));
    }

    void stacks()
    {
        const auto list = jr::listOf<StackSummary>(FakeJson::parse(
            R"([{"id":"s1","name":"Blog","parameters":[{"key":"PW","label":"Password","secret":true}]}])"));
        // A stack without a category is given "other", and a parameter without a default gets an
        // empty value.
        QCOMPARE(list[0].category, QStringLiteral("other"));
        QCOMPARE(list[0].parameters[0].key, QStringLiteral("PW"));
        QVERIFY(list[0].parameters[0].secret);
        QVERIFY(list[0].parameters[0].defaultValue.isEmpty());

        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, jr::listOf<StackSummary>(FakeJson::parse(R"([{"id":"s1","name":"a"},{"id":"s2"}])")));
        QVERIFY_THROWS_EXCEPTION(Json::type_error,
            jr::listOf<StackSummary>(FakeJson::parse(R"([{"id":"s1","name":"a","parameters":[{"key":"k"}]}])")));
    }

    void backupRecord_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("size 1024") << QByteArray(R"({"sizeBytes":1024})") << Outcome::Ok;
        // sizeBytes must be a JSON integer; a float is refused even when it has no fractional
        // part.
        QTest::newRow("size 1024.0") << QByteArray(R"({"sizeBytes":1024.0})") << Outcome::TypeError;
        QTest::newRow("size 7.0") << QByteArray(R"({"sizeBytes":7.0})") << Outcome::TypeError;
        QTest::newRow("no deploymentId") << QByteArray(R"({"deploymentId":null})") << Outcome::TypeError;
        QTest::newRow("completedAt number") << QByteArray(R"({"completedAt":3})") << Outcome::TypeError;
        // completedAt may be null or absent, but any present non-null value must be a string.
        QTest::newRow("completedAt null") << QByteArray(R"({"completedAt":null})") << Outcome::Ok;
        QTest::newRow("no status") << QByteArray(R"({"status":null})") << Outcome::TypeError;
    }
    void backupRecord()
    {
        QFETCH(QByteArray, extra);
        QFETCH(Outcome, outcome);
        FakeJson o = backupJson();
        // update overwrites the base keys with the row's keys, so a null here replaces a required
        // field instead of deleting it.
        o.update(FakeJson::parse(extra.toStdString()));
        QCOMPARE(outcomeOf([&] { Backup::fromJson(o); }), outcome);
    }

    void backupDefaultsAndTerminalStates()
    {
        const auto b = Backup::fromJson(backupJson());
        // sizeBytes is optional and stays empty when the reply omits it.
        QVERIFY(!b.sizeBytes);
        QCOMPARE(b.origin, QStringLiteral("manual"));
        QCOMPARE(b.format, QStringLiteral("volumes"));
        QVERIFY(!b.quiesced);
        // The base status is running, which is not terminal; only the completed and failed
        // statuses set below are checked as terminal.
        QVERIFY(!b.isTerminal());
        FakeJson o = backupJson();
        for (const char* s : {"completed", "failed"}) {
            o["status"] = s;
            QVERIFY(Backup::fromJson(o).isTerminal());
        }
        o["sizeBytes"] = 2048;
        QCOMPARE(*Backup::fromJson(o).sizeBytes, qint64(2048));
    }
};

} // namespace tst_build_backup_api

VORNICK_TEST_GUILESS_MAIN(tst_build_backup_api, TestBuildBackupApi)
#include "tst_build_backup_api.moc"
