/*
 * Checks the compose-file and environment-variable-group calls of ApiClient against a fake control
 * plane, and the JSON encoding and decoding of their records. A table of WireCase rows states, for
 * each call, the request it must send, the success status and reply it accepts, and how its
 * refusals read. wire() replays every row four times against one fake and client. The remaining
 * slots check ComposeServiceDraft serialization, the fallback values and refusals of decoded
 * records, and that parsed environment variables keep their order when sent back for rendering.
 */
#include "api/compose_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_compose_api {

namespace {

// The operation's arguments are built outside any coroutine frame.
#define CALL(expr) [](ApiClient& c) { return wire::drop(c.expr); }

// One operation on the wire: what it sends, what it accepts, how it fails.
struct WireCase {
    // Method, target and body the fake must receive; the target includes any query string, even an
    // empty one that is only a trailing question mark.
    QByteArray method;
    QByteArray target;
    QByteArray body;
    // The one success status the call accepts; wire() derives a different success status from it,
    // and that status must be refused.
    int status = 200;
    // Reply for the success exchange; the delete rows leave it null, and wire() replaces a null
    // reply with an empty object when it tries the other status.
    FakeJson reply;
    // BodyText rows report a refusal with the raw reply body, Structured rows with the error field
    // or the trimmed text.
    Failure failure = Failure::BodyText;
    wire::Call call;
};

// Minimal records that the list, create, update, restore and sync replies carry; updatedAt differs
// from createdAt so recordDefaults can tell which field it read.
const FakeJson composeFile{
    {"id", "cf1"}, {"name", "shop"}, {"createdAt", "2024-05-01T12:00:00Z"}, {"updatedAt", "2024-05-02T12:00:00Z"}};
const FakeJson group{{"id", "g1"}, {"createdAt", "2024-05-01T12:00:00Z"}, {"updatedAt", "2024-05-01T12:00:00Z"}};
const FakeJson version{{"id", "v1"}, {"content", "services: {}"}, {"createdAt", "2024-05-01T12:00:00Z"}};

// Smallest draft: it sets only the two keys that toJson always writes.
ComposeServiceDraft draft(const char* name, const char* image)
{
    ComposeServiceDraft d;
    d.name = QString::fromUtf8(name);
    d.image = QString::fromUtf8(image);
    return d;
}

// Sets every field to a value toJson keeps, so its output holds every key; the data rows derive
// other drafts from it by clearing fields.
ComposeServiceDraft fullDraft()
{
    ComposeServiceDraft d = draft("web", "nginx:1.25");
    d.command = QStringLiteral("nginx -g 'daemon off;'");
    d.ports = {QStringLiteral("8080:80")};
    d.environment = {{QStringLiteral("MODE"), QStringLiteral("prod")}};
    d.volumes = {QStringLiteral("data:/var/www")};
    d.restart = QStringLiteral("always");
    d.nanoCpus = 500000000;
    d.memoryLimitBytes = 268435456;
    d.memoryReservationBytes = 134217728;
    d.healthCheckTest = QStringLiteral("curl -f http://localhost/");
    d.healthCheckIntervalSeconds = 30;
    d.healthCheckTimeoutSeconds = 5;
    d.healthCheckRetries = 3;
    d.healthCheckStartPeriodSeconds = 10;
    return d;
}

// Arguments follow EnvVariable's member order under brace initialization: key, label, default,
// secret.
EnvVariable variable(const char* key, const char* label, const char* def, bool secret)
{
    return {QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(def), secret};
}

} // namespace

class TestComposeApi : public QObject {
    Q_OBJECT

private slots:
    // The expected bodies fix key order and escaping; for example, the newlines in the create
    // row's content appear as backslash-n escapes in the JSON text.
    void wire_data()
    {
        QTest::addColumn<WireCase>("c");
        // Wraps one record in a one-element array for the list replies.
        const auto list = [](const FakeJson& one) { return FakeJson::array({one}); };
        QTest::newRow("listComposeFiles") << WireCase{
            "GET", "/api/compose-files", "", 200, list(composeFile), Failure::BodyText, CALL(listComposeFiles())};
        QTest::newRow("createComposeFile")
            << WireCase{"POST", "/api/compose-files", R"({"name":"shop","content":"services:\n  web: {}\n"})", 201,
                   composeFile, Failure::BodyText, CALL(createComposeFile("shop", "services:\n  web: {}\n"))};
        QTest::newRow("updateComposeFile")
            << WireCase{"PATCH", "/api/compose-files/cf1", R"({"name":"shop","content":"x"})", 200, composeFile,
                   Failure::BodyText, CALL(updateComposeFile("cf1", "shop", "x"))};
        QTest::newRow("deleteComposeFile") << WireCase{
            "DELETE", "/api/compose-files/cf1", "", 204, {}, Failure::Structured, CALL(deleteComposeFile("cf1"))};
        QTest::newRow("parseComposeYaml") << WireCase{"POST", "/api/compose-files/parse", R"({"content":"a: 1"})", 200,
            FakeJson::object(), Failure::BodyText, CALL(parseComposeYaml("a: 1"))};
        QTest::newRow("renderComposeYaml") << WireCase{"POST", "/api/compose-files/render",
            R"({"services":[{"name":"a","image":"x"},{"name":"b","image":"y"}]})", 200,
            FakeJson{{"content", "services: {}"}}, Failure::BodyText,
            CALL(renderComposeYaml({draft("a", "x"), draft("b", "y")}))};
        // An empty service list still sends the services key, with an empty array.
        QTest::newRow("renderComposeYaml of nothing") << WireCase{"POST", "/api/compose-files/render",
            R"({"services":[]})", 200, FakeJson{{"content", ""}}, Failure::BodyText, CALL(renderComposeYaml({}))};
        QTest::newRow("listComposeFileVersions") << WireCase{"GET", "/api/compose-files/cf1/versions", "", 200,
            FakeJson::array(), Failure::BodyText, CALL(listComposeFileVersions("cf1"))};
        QTest::newRow("getComposeFileVersion") << WireCase{"GET", "/api/compose-files/cf1/versions/v1", "", 200,
            version, Failure::BodyText, CALL(getComposeFileVersion("cf1", "v1"))};
        QTest::newRow("restoreComposeFileVersion") << WireCase{"POST", "/api/compose-files/cf1/versions/v1/restore", "",
            200, composeFile, Failure::BodyText, CALL(restoreComposeFileVersion("cf1", "v1"))};
        QTest::newRow("syncComposeFile") << WireCase{"POST", "/api/compose-files/cf1/git/sync", "", 200,
            FakeJson{{"changed", true}, {"commit", "abc"}, {"file", composeFile}}, Failure::Structured,
            CALL(syncComposeFile("cf1"))};
        // No filters are passed, yet the target still ends in a bare question mark.
        QTest::newRow("listEnvVarGroups") << WireCase{
            "GET", "/api/env-var-groups?", "", 200, list(group), Failure::BodyText, CALL(listEnvVarGroups())};
        // Each variable is sent with all four keys, including an empty default or an empty label.
        QTest::newRow("createEnvVarGroup") << WireCase{"POST", "/api/env-var-groups",
            R"({"name":"db","environment":"production","variables":[)"
            R"({"key":"DB_URL","label":"Database","default":"","secret":true},)"
            R"({"key":"MODE","label":"","default":"prod","secret":false}]})",
            201, group, Failure::BodyText,
            CALL(createEnvVarGroup(
                "db", "production", {variable("DB_URL", "Database", "", true), variable("MODE", "", "prod", false)}))};
        QTest::newRow("updateEnvVarGroup")
            << WireCase{"PATCH", "/api/env-var-groups/g1", R"({"name":"db","environment":"test","variables":[]})", 200,
                   group, Failure::BodyText, CALL(updateEnvVarGroup("g1", "db", "test", {}))};
        // Unlike deleteComposeFile, this delete reports refusals in the BodyText style.
        QTest::newRow("deleteEnvVarGroup") << WireCase{
            "DELETE", "/api/env-var-groups/g1", "", 204, {}, Failure::BodyText, CALL(deleteEnvVarGroup("g1"))};
    }
    // Runs four exchanges on one fake and client: first the expected request with its success
    // reply, then three replies that must all be refused.
    void wire()
    {
        QFETCH(WireCase, c);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        wire::expectSent(fake, client, c.call, wire::answer(c.status, c.reply), c.method, c.target, c.body);

        // Another success status is refused like any other.
        const int other = c.status == 200 ? 201 : 200;
        // Rows whose reply is null get an empty object here, so the refused reply is still a JSON
        // body.
        wire::expectRefused(
            fake, client, c.call, HttpResponse::json(other, c.reply.is_null() ? FakeJson::object() : c.reply), other);

        // The failure style decides what the refusal's text is.
        const FakeJson refusal{{"error", "in use"}};
        // For a 409 carrying the error in use, BodyText rows expect the whole dumped JSON object
        // as the text, while Structured rows expect only the error string.
        wire::expectRefused(fake, client, c.call, HttpResponse::json(409, refusal), 409,
            c.failure == Failure::BodyText ? QString::fromStdString(refusal.dump()) : QStringLiteral("in use"));
        // A plain-text 500 shows the whitespace rule: BodyText keeps the body untouched, while
        // Structured trims it to broken.
        wire::expectRefused(fake, client, c.call, HttpResponse::text(500, " broken \n"), 500,
            c.failure == Failure::BodyText ? QStringLiteral(" broken \n") : QStringLiteral("broken"));
    }

    // Rows pin down which keys toJson leaves out: name and image are always written, and the other
    // fields only when they are set.
    void draftToJson_data()
    {
        QTest::addColumn<ComposeServiceDraft>("draft");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("every key")
            << fullDraft()
            << QByteArray(
                   R"({"name":"web","image":"nginx:1.25","command":"nginx -g 'daemon off;'","ports":["8080:80"],)"
                   R"("environment":{"MODE":"prod"},"volumes":["data:/var/www"],"restart":"always",)"
                   R"("nanoCpus":500000000,"memoryLimitBytes":268435456,"memoryReservationBytes":134217728,)"
                   R"("healthCheckTest":"curl -f http://localhost/","healthCheckIntervalSeconds":30,)"
                   R"("healthCheckTimeoutSeconds":5,"healthCheckRetries":3,"healthCheckStartPeriodSeconds":10})");
        // A default draft writes name and image even as empty strings, and nothing else.
        QTest::newRow("empty fields") << ComposeServiceDraft{} << QByteArray(R"({"name":"","image":""})");

        // Clearing healthCheckTest also drops all four health-check numbers, although fullDraft
        // still sets them. A zero nanoCpus and a negative memoryReservationBytes are left out,
        // like an empty command and an empty environment.
        ComposeServiceDraft noCheck = fullDraft();
        noCheck.healthCheckTest.clear();
        noCheck.command.clear();
        noCheck.nanoCpus = 0;
        noCheck.memoryReservationBytes = -1;
        noCheck.environment.clear();
        QTest::newRow("no health check, no cpu")
            << noCheck
            << QByteArray(R"({"name":"web","image":"nginx:1.25","ports":["8080:80"],"volumes":["data:/var/www"],)"
                          R"("restart":"always","memoryLimitBytes":268435456})");

        // With a test command present, only the health-check numbers that were set appear, here
        // retries alone.
        ComposeServiceDraft checkOnly = draft("w", "i");
        checkOnly.healthCheckTest = QStringLiteral("true");
        checkOnly.healthCheckRetries = 2;
        QTest::newRow("health check with one number")
            << checkOnly << QByteArray(R"({"name":"w","image":"i","healthCheckTest":"true","healthCheckRetries":2})");
    }
    void draftToJson()
    {
        QFETCH(ComposeServiceDraft, draft);
        QFETCH(QByteArray, json);
        // dump() without an indent gives compact JSON, so the expected texts have no spaces
        // between tokens.
        QCOMPARE(QByteArray::fromStdString(draft.toJson().dump()), json);
    }

    // The comparison is between JSON values, so any field that fromJson fails to read back shows
    // up as a missing or changed key.
    void draftRoundTrip()
    {
        const ComposeServiceDraft d = ComposeServiceDraft::fromJson(fullDraft().toJson());
        QCOMPARE(d.toJson(), fullDraft().toJson());
    }

    // Decodes records whose optional keys are absent and checks the values they fall back to.
    void recordDefaults()
    {
        const ComposeFile file = ComposeFile::fromJson(composeFile);
        // composeFile has no version key, yet the decoded version is 1, not 0.
        QCOMPARE(file.version, qint64(1));
        QVERIFY(!file.gitRepositoryId);
        QVERIFY(!file.gitSyncedAt);
        QCOMPARE(file.updatedAt, QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));

        const auto summary
            = ComposeFileVersionSummary::fromJson(Json{{"id", "v"}, {"createdAt", "2024-05-01T12:00:00Z"}});
        // A summary without versionNumber falls back to 0, unlike ComposeFile's version.
        QCOMPARE(summary.versionNumber, qint64(0));

        const EnvVarGroup g = EnvVarGroup::fromJson(group);
        // A group without an environment key is taken as development.
        QCOMPARE(g.environment, QStringLiteral("development"));
        QVERIFY(g.variables.isEmpty());

        const ComposeParseResult parsed = ComposeParseResult::fromJson(Json{{"valid", true}});
        QVERIFY(parsed.valid);
        QVERIFY(parsed.services.isEmpty() && parsed.errors.isEmpty() && parsed.warnings.isEmpty()
            && parsed.serviceNames.isEmpty());
        QVERIFY(!parsed.visualEditable);
    }

    // Each row names the record type to decode and gives JSON that this decoder must refuse with a
    // Json exception.
    void recordsRefuseBadShapes_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("file without createdAt")
            << "file" << QByteArray(R"({"id":"a","updatedAt":"2024-05-01T12:00:00Z"})");
        QTest::newRow("file with bad gitSyncedAt")
            << "file"
            << QByteArray(R"({"id":"a","createdAt":"2024-05-01T12:00:00Z","updatedAt":"2024-05-01T12:00:00Z",)"
                          R"("gitSyncedAt":"later"})");
        QTest::newRow("group without updatedAt")
            << "group" << QByteArray(R"({"id":"g","createdAt":"2024-05-01T12:00:00Z"})");
        // versionNumber must be a JSON number; the string 3 is refused.
        QTest::newRow("version with text versionNumber")
            << "version" << QByteArray(R"({"id":"v","versionNumber":"3","createdAt":"2024-05-01T12:00:00Z"})");
        QTest::newRow("version without createdAt") << "version" << QByteArray(R"({"id":"v","content":"x"})");
        // The first service is acceptable, but the second has a numeric environment value, and
        // that one service fails the whole parse result.
        QTest::newRow("number in a service's environment")
            << "parse"
            << QByteArray(R"({"valid":true,"services":[{"name":"a"},{"name":"b","environment":{"PORT":80}}]})");
        QTest::newRow("sync without file") << "sync" << QByteArray(R"({"changed":true,"commit":"abc"})");
    }
    // Any record name other than the first four falls through to ComposeGitSyncResult.
    void recordsRefuseBadShapes()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        const Json o = Json::parse(json.toStdString());
        try {
            if (record == QLatin1String("file"))
                ComposeFile::fromJson(o);
            else if (record == QLatin1String("group"))
                EnvVarGroup::fromJson(o);
            else if (record == QLatin1String("version"))
                ComposeFileVersion::fromJson(o);
            else if (record == QLatin1String("parse"))
                ComposeParseResult::fromJson(o);
            else
                ComposeGitSyncResult::fromJson(o);
            // Reached only if the decoder returned, which counts as a failure of the row.
            QFAIL("decoded");
        } catch (const Json::exception&) {
        }
    }

    // The render reply must carry content as a string; a missing key or a number makes the call
    // fail instead of returning text.
    void renderNeedsTextContent()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("POST", "/api/compose-files/render", {{"content", "services: {}\n"}});
        QCOMPARE(test::await(client.renderComposeYaml({})), QStringLiteral("services: {}\n"));
        fake.onJson("POST", "/api/compose-files/render", {{"yaml", "x"}});
        QVERIFY(test::failureOf(client.renderComposeYaml({})));
        fake.onJson("POST", "/api/compose-files/render", {{"content", 3}});
        QVERIFY(test::failureOf(client.renderComposeYaml({})));
    }

    void parsedEnvironmentIsRenderedInItsOrder()
    {
        // The user's variables come back from parsing and go out to rendering unsorted.
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("POST", "/api/compose-files/parse",
            {{"valid", true},
                {"services",
                    {{{"name", "web"}, {"image", "nginx"},
                        {"environment", {{"ZONE", "eu"}, {"API_KEY", "k"}, {"MODE", "prod"}}}}}}});
        const ComposeParseResult parsed = test::await(client.parseComposeYaml("services: {}"));
        // keys() reports insertion order here, so the environment map keeps the reply's order
        // rather than sorting it.
        QCOMPARE(parsed.services.value(0).environment.keys(), QStringList({"ZONE", "API_KEY", "MODE"}));
        fake.onJson("POST", "/api/compose-files/render", {{"content", "x"}});
        test::await(client.renderComposeYaml(parsed.services));
        // The render body repeats the variables in that same order and carries only name, image
        // and environment, because the parsed service held nothing else.
        QCOMPARE(fake.last().body,
            QByteArray(R"({"services":[{"name":"web","image":"nginx",)"
                       R"("environment":{"ZONE":"eu","API_KEY":"k","MODE":"prod"}}]})"));
    }

    void syncResult()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // The braced segment in the route lets the fake answer for any id, here cf1.
        fake.onJson(
            "POST", "/api/compose-files/{id}/git/sync", {{"changed", true}, {"commit", "abc"}, {"file", composeFile}});
        const ComposeGitSyncResult r = test::await(client.syncComposeFile(QStringLiteral("cf1")));
        QVERIFY(r.changed);
        QCOMPARE(r.commit, QStringLiteral("abc"));
        // The nested file is decoded into a full ComposeFile.
        QCOMPARE(r.file.id, QStringLiteral("cf1"));
    }
};

#undef CALL

} // namespace tst_compose_api

VORNICK_TEST_GUILESS_MAIN(tst_compose_api, TestComposeApi)
#include "tst_compose_api.moc"
