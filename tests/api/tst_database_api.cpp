/*
 * Tests the database and secret calls of ApiClient against a FakeControlPlane. For each operation
 * it checks the method, path and body sent, that only one success status is accepted, and how
 * reply JSON is decoded. A table of WireCase rows drives the generic wire test; those rows carry
 * only an index back into wireCases(). The other slots each start a fresh fake, point a client at
 * its base URL, register canned replies and then await or capture the outcome. Several slots also
 * check that new or revealed passwords never appear in exception messages or errorText output.
 */
#include "api/databases_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>
#include <chrono>
#include <functional>

namespace tst_database_api {

using namespace std::chrono_literals;

namespace {

// Smallest instance reply the tests decode. It has no cpus, backupConsistent, phase or engineName,
// so the defaults slot can see which values the decoder fills in, and other slots derive variants
// of it with with() and without().
const FakeJson instanceJson = {{"id", "db-1"}, {"name", "orders"}, {"engine", "postgresql"}, {"version", "16"},
    {"deploymentId", "d-1"}, {"serverId", "srv-1"}, {"port", 5432}, {"access", "local"}, {"profile", "development"},
    {"createdAt", "2024-05-01T12:00:00Z"}};

// Credential reply with no version, masked or active member; defaults expects version 1, eight
// mask characters and isTemporary() false from it.
const FakeJson credentialJson
    = {{"id", "s-1"}, {"name", "admin"}, {"kind", "admin"}, {"createdAt", "2024-05-01T12:00:00Z"}};

// Takes the object by value, so the shared constants stay untouched; each key of changes replaces
// the same key or is added, e.g. with(instanceJson, {{"cpus", 2}}) gives the instance plus cpus 2.
FakeJson with(FakeJson object, const FakeJson& changes)
{
    for (const auto& [key, value] : changes.items())
        object[key] = value;
    return object;
}

// Copy of object lacking key, used to show which members are required: without(instanceJson,
// "createdAt") must make the decoder throw.
FakeJson without(FakeJson object, const char* key)
{
    object.erase(key);
    return object;
}

// Request that sets every member the first requestJson expectation prints with a value; serverId,
// highAvailability, edition, acceptLicense, the backup members, changeRequest and cloneBackupId
// keep their defaults. previewDatabase and createDatabase expect exactly its toJson() dump as
// body.
DatabaseRequest sampleRequest()
{
    DatabaseRequest r;
    r.engine = "postgresql";
    r.version = "16";
    r.name = "orders";
    r.databaseName = "app";
    r.username = "admin";
    r.port = 5432;
    r.access = "local";
    r.storageGb = 10;
    r.memoryMb = 1024;
    r.cpus = 1.0;
    r.profile = "development";
    return r;
}

// One row of the wire test: a call to make, the only status it may accept with its reply, and the
// exact request it must send.
struct WireCase {
    const char* name;
    // Runs one ApiClient operation; the result goes through wire::drop so every row fits the
    // single wire::Call type.
    wire::Call call;
    int status;     // the accepted status
    FakeJson reply; // the success body (null: none)
    QByteArray method;
    QByteArray target;
    QByteArray body; // empty: no body at all
};

// Builds the rows anew on each call; wire_data and wire rely on the same order, because a row
// travels only as its index. Where a default or optional argument is left out, the expected body
// shows what that choice puts on the wire.
QList<WireCase> wireCases()
{
    const FakeJson none;
    return {
        {"listDatabaseEngines", [](ApiClient& c) { return wire::drop(c.listDatabaseEngines()); }, 200,
            FakeJson::array(), "GET", "/api/database-engines", ""},
        {"listDatabases", [](ApiClient& c) { return wire::drop(c.listDatabases()); }, 200, FakeJson::array(), "GET",
            "/api/databases", ""},
        {"getDatabase", [](ApiClient& c) { return wire::drop(c.getDatabase("db-1")); }, 200, instanceJson, "GET",
            "/api/databases/db-1", ""},
        {"reconfigureDatabase",
            [](ApiClient& c) {
                // GateOptions{true, false} appears only as overrideMaintenanceWindow:true after
                // the four configuration members; compared with the migrate row below, a false
                // flag leaves its key out.
                return wire::drop(c.reconfigureDatabase("db-1",
                    {.version = "17", .memoryMb = 2048, .cpus = 2.5, .storageGb = 40}, GateOptions{true, false}));
            },
            202, {{"deployment", {{"deploymentId", "d-1"}, {"status", "running"}}}}, "PATCH",
            "/api/databases/db-1/configuration",
            R"({"version":"17","memoryMb":2048,"cpus":2.5,"storageGb":40,"overrideMaintenanceWindow":true})"},
        {"migratePostgresFromBackup",
            [](ApiClient& c) {
                // With the flags the other way round only scheduleForMaintenanceWindow is sent, so
                // the second GateOptions member maps to that key.
                return wire::drop(c.migratePostgresFromBackup("db-1", "bk-3", GateOptions{false, true}));
            },
            202, {{"deploymentId", "d-1"}, {"status", "scheduled"}}, "POST", "/api/databases/db-1/migrate-from-backup",
            R"({"backupId":"bk-3","scheduleForMaintenanceWindow":true})"},
        {"migratePostgresFromBackup without gate",
            [](ApiClient& c) { return wire::drop(c.migratePostgresFromBackup("db-1", "bk-3")); }, 202,
            FakeJson::object(), "POST", "/api/databases/db-1/migrate-from-backup", R"({"backupId":"bk-3"})"},
        {"rotateSecret", [](ApiClient& c) { return wire::drop(c.rotateSecret("s-1")); }, 200,
            {{"credential", credentialJson}}, "POST", "/api/secrets/s-1/rotate", "{}"},
        {"previewDatabase", [](ApiClient& c) { return wire::drop(c.previewDatabase(sampleRequest())); }, 200,
            {{"composeYaml", "services: {}"}}, "POST", "/api/databases/preview",
            QByteArray::fromStdString(sampleRequest().toJson().dump())},
        {"createDatabase", [](ApiClient& c) { return wire::drop(c.createDatabase(sampleRequest())); }, 202,
            {{"database", instanceJson}}, "POST", "/api/databases",
            QByteArray::fromStdString(sampleRequest().toJson().dump())},
        {"removeDatabase", [](ApiClient& c) { return wire::drop(c.removeDatabase("db-1")); }, 204, none, "DELETE",
            "/api/databases/db-1", ""},
        {"updateDatabaseBackupPolicy",
            [](ApiClient& c) {
                // The policy goes out in member order with consistent:false still written, unlike
                // the gate flags, which vanish when false.
                return wire::drop(c.updateDatabaseBackupPolicy(
                    "db-1", {.cron = "0 3 * * *", .consistent = false, .retentionDays = 7, .retentionCount = 3}));
            },
            200, instanceJson, "PUT", "/api/databases/db-1/backup-policy",
            R"({"cron":"0 3 * * *","consistent":false,"retentionDays":7,"retentionCount":3})"},
        {"backupDatabase consistent", [](ApiClient& c) { return wire::drop(c.backupDatabase("db-1", true)); }, 202,
            {{"backupId", "bk-1"}}, "POST", "/api/databases/db-1/backups", R"({"consistent":true})"},
        {"backupDatabase without choice", [](ApiClient& c) { return wire::drop(c.backupDatabase("db-1")); }, 202,
            {{"backupId", "bk-1"}}, "POST", "/api/databases/db-1/backups", ""},
        {"createPostgresLogicalBackup", [](ApiClient& c) { return wire::drop(c.createPostgresLogicalBackup("db-1")); },
            202, {{"backupId", "bk-2"}}, "POST", "/api/databases/db-1/logical-backups", ""},
        {"refreshDatabaseFromBackup",
            [](ApiClient& c) { return wire::drop(c.refreshDatabaseFromBackup("db-1", "bk-1")); }, 202, none, "POST",
            "/api/databases/db-1/refresh-from-backup", R"({"backupId":"bk-1"})"},
        {"listDatabaseCredentials", [](ApiClient& c) { return wire::drop(c.listDatabaseCredentials("db-1")); }, 200,
            FakeJson::array(), "GET", "/api/databases/db-1/credentials", ""},
        {"createTemporaryCredential", [](ApiClient& c) { return wire::drop(c.createTemporaryCredential("db-1", 8h)); },
            201, credentialJson, "POST", "/api/databases/db-1/temporary-credentials", R"({"ttlMinutes":480})"},
        {"revealSecret", [](ApiClient& c) { return wire::drop(c.revealSecret("s-1")); }, 200, {{"value", "x"}}, "POST",
            "/api/secrets/s-1/reveal", ""},
        {"downloadSecret", [](ApiClient& c) { return wire::drop(c.downloadSecret("s-1")); }, 200, "file", "POST",
            "/api/secrets/s-1/download", ""},
        {"revokeSecret", [](ApiClient& c) { return wire::drop(c.revokeSecret("s-1")); }, 204, none, "POST",
            "/api/secrets/s-1/revoke", ""},
        {"listSecretGrants", [](ApiClient& c) { return wire::drop(c.listSecretGrants("s-1")); }, 200, FakeJson::array(),
            "GET", "/api/secrets/s-1/grants", ""},
        {"shareSecret without expiry", [](ApiClient& c) { return wire::drop(c.shareSecret("s-1", "u-1")); }, 200,
            FakeJson::array(), "PUT", "/api/secrets/s-1/grants/u-1", "{}"},
        {"shareSecret with expiry",
            [](ApiClient& c) {
                // 14:00 at UTC+2 is 12:00 UTC, so the body must carry the time converted to UTC
                // with milliseconds and a Z suffix: 2024-05-01T12:00:00.000Z.
                const QDateTime expiry(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(2 * 3600));
                return wire::drop(c.shareSecret("s-1", "u-1", expiry));
            },
            200, FakeJson::array(), "PUT", "/api/secrets/s-1/grants/u-1",
            R"({"expiresAt":"2024-05-01T12:00:00.000Z"})"},
        {"unshareSecret", [](ApiClient& c) { return wire::drop(c.unshareSecret("s-1", "u-1")); }, 204, none, "DELETE",
            "/api/secrets/s-1/grants/u-1", ""},
        {"listUserDirectory", [](ApiClient& c) { return wire::drop(c.listUserDirectory()); }, 200, FakeJson::array(),
            "GET", "/api/users/directory", ""},
    };
}

} // namespace

// Qt Test slots; each *_data slot fills a table, and the slot of the same name runs once per row.
class TestDatabaseApi : public QObject {
    Q_OBJECT

private slots:
    // Every operation: what goes on the wire, the one status it accepts, and a
    // structured refusal otherwise (another 2xx included).
    void wire_data()
    {
        // Only the row index is stored, which keeps WireCase and its lambdas out of the table's
        // column types.
        QTest::addColumn<int>("index");
        const auto cases = wireCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
    }
    // Sends each operation three times against one fake. Answered with its accepted status, it
    // must produce the expected request; answered with another 2xx or with a 409, it must be
    // refused.
    void wire()
    {
        QFETCH(int, index);
        const WireCase c = wireCases().at(index);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tok");
        wire::expectSent(fake, client, c.call, wire::answer(c.status, c.reply), c.method, c.target, c.body);

        // Picks a success code the row does not accept: 200 becomes 201 and every other status
        // (201, 202, 204) becomes 200. For example, createDatabase's 202 is tried with 200 and
        // must still fail, reporting 200.
        const int otherSuccess = c.status == 200 ? 201 : 200;
        wire::expectRefused(fake, client, c.call, wire::answer(otherSuccess, c.reply), otherSuccess);

        // The two entries in errors must be joined with "; " into the refusal text, giving busy;
        // locked.
        wire::expectRefused(fake, client, c.call, HttpResponse::json(409, {{"errors", {"busy", "locked"}}}), 409,
            QStringLiteral("busy; locked"));
    }

    void requestJson()
    {
        DatabaseRequest r = sampleRequest();
        // With defaults, serverId is sent as an empty string and the backup object is always
        // nested, while edition, changeRequest and cloneBackupId are left out entirely; cpus 1.0
        // keeps its decimal point.
        QCOMPARE(QByteArray::fromStdString(r.toJson().dump()),
            QByteArray(R"({"engine":"postgresql","version":"16","name":"orders","serverId":"",)"
                       R"("databaseName":"app","username":"admin","port":5432,"access":"local",)"
                       R"("storageGb":10,"memoryMb":1024,"cpus":1.0,"highAvailability":false,)"
                       R"("profile":"development","acceptLicense":false,)"
                       R"("backup":{"cron":"","consistent":false,"retentionDays":0,"retentionCount":0}})"));

        // Setting the optional members makes edition appear after profile, and changeRequest and
        // cloneBackupId after backup, pinning the key order.
        r.serverId = "srv-2";
        r.cpus = 2.5;
        r.highAvailability = true;
        r.edition = "enterprise";
        r.acceptLicense = true;
        r.cron = "0 3 * * *";
        r.consistent = true;
        r.retentionDays = 14;
        r.retentionCount = 5;
        r.changeRequest = "CHG-12";
        r.cloneBackupId = "bk-9";
        QCOMPARE(QByteArray::fromStdString(r.toJson().dump()),
            QByteArray(R"({"engine":"postgresql","version":"16","name":"orders","serverId":"srv-2",)"
                       R"("databaseName":"app","username":"admin","port":5432,"access":"local",)"
                       R"("storageGb":10,"memoryMb":1024,"cpus":2.5,"highAvailability":true,)"
                       R"("profile":"development","edition":"enterprise","acceptLicense":true,)"
                       R"("backup":{"cron":"0 3 * * *","consistent":true,"retentionDays":14,"retentionCount":5},)"
                       R"("changeRequest":"CHG-12","cloneBackupId":"bk-9"})"));
    }

    // Durations become whole minutes by dropping the remainder: 90 000 ms is 1.5 minutes and sends
    // 1, 59 999 ms sends 0, and 30 days is 30 × 24 × 60 = 43200.
    void temporaryCredentialMinutes_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("90 s") << qint64(90000) << QByteArray(R"({"ttlMinutes":1})");
        QTest::newRow("59 s") << qint64(59000) << QByteArray(R"({"ttlMinutes":0})");
        QTest::newRow("one minute less a millisecond") << qint64(59999) << QByteArray(R"({"ttlMinutes":0})");
        QTest::newRow("30 days") << qint64(30LL * 24 * 3600 * 1000) << QByteArray(R"({"ttlMinutes":43200})");
    }
    void temporaryCredentialMinutes()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QByteArray, body);
        FakeControlPlane fake;
        // The fake answers with kind temporary, and the decoded credential must report
        // isTemporary(); the body check reads the last request the fake received.
        fake.onJson(
            "POST", "/api/databases/{id}/temporary-credentials", with(credentialJson, {{"kind", "temporary"}}), 201);
        ApiClient client(fake.baseUrl());
        const auto credential
            = test::await(client.createTemporaryCredential("db-1", std::chrono::milliseconds(milliseconds)));
        QCOMPARE(fake.last().body, body);
        QVERIFY(credential.isTemporary());
    }

    // Members whose absence means something other than zero or empty.
    void defaults()
    {
        // An engine reply without auth, persistent, defaultMemoryMb, defaultCpus or a version
        // label: the decoder must supply none, true, 512, 1.0 and the tag as label.
        const auto engine = DatabaseEngine::fromJson({{"id", "redis"}, {"name", "Redis"}, {"category", "cache"},
            {"versions", {{{"tag", "7"}}}}, {"port", {{"container", 6379}}}});
        QCOMPARE(engine.auth, QStringLiteral("none"));
        QVERIFY(!engine.hasCredentials());
        QVERIFY(engine.persistent);
        QCOMPARE(engine.defaultMemoryMb, 512);
        QCOMPARE(engine.defaultCpus, 1.0);
        QCOMPARE(engine.versions.at(0).label, QStringLiteral("7"));
        // Only auth differs in what decides hasCredentials here: the same shape with auth token
        // reports credentials.
        QVERIFY(DatabaseEngine::fromJson(with(FakeJson{{"id", "q"}, {"name", "Q"}, {"category", "vector"},
                                                  {"versions", FakeJson::array()}, {"port", {{"container", 6333}}}},
                                             {{"auth", "token"}}))
                    .hasCredentials());

        // instanceJson lacks these members, so each comparison below shows a fallback; engineName
        // falls back to the engine value.
        const auto instance = DatabaseInstance::fromJson(instanceJson);
        QVERIFY(instance.backupConsistent);
        QVERIFY(instance.persistent);
        QCOMPARE(instance.rotation, QStringLiteral("none"));
        QCOMPARE(instance.phase, QStringLiteral("unknown"));
        QCOMPARE(instance.healthStatus, QStringLiteral("unknown"));
        QCOMPARE(instance.engineName, QStringLiteral("postgresql"));
        QCOMPARE(instance.cpus, 0.0);
        // An integer cpus is accepted and widened to 2.0, whereas integer members given as floats
        // are refused in decodeFailures.
        QCOMPARE(DatabaseInstance::fromJson(with(instanceJson, {{"cpus", 2}})).cpus, 2.0);
        // An explicit false must win over the true default.
        QVERIFY(!DatabaseInstance::fromJson(with(instanceJson, {{"backupConsistent", false}})).backupConsistent);

        // The masked text defaults to eight copies of the character 0x2022, and active defaults to
        // false.
        const auto credential = DatabaseCredential::fromJson(credentialJson);
        QCOMPARE(credential.masked, QString(8, QChar(0x2022)));
        QCOMPARE(credential.version, 1);
        QVERIFY(!credential.isTemporary());
        QVERIFY(!credential.active);
    }

    // Each row wraps one decode in a callable; formatError selects parse_error for a malformed
    // timestamp and type_error for every other row.
    void decodeFailures_data()
    {
        QTest::addColumn<std::function<void()>>("decode");
        QTest::addColumn<bool>("formatError");
        // Captures the object by value so the callable still owns it when the row runs later.
        auto instance = [](FakeJson o) { return std::function<void()>([o] { DatabaseInstance::fromJson(o); }); };
        // Integer members are strict: 512.0 is a float in the reply and must be refused rather
        // than truncated.
        QTest::newRow("memoryMb 512.0") << instance(with(instanceJson, {{"memoryMb", 512.0}})) << false;
        QTest::newRow("port 5432.0") << instance(with(instanceJson, {{"port", 5432.0}})) << false;
        // A missing createdAt is a type error, while an unparsable one is a parse error.
        QTest::newRow("createdAt missing") << instance(without(instanceJson, "createdAt")) << false;
        QTest::newRow("createdAt malformed") << instance(with(instanceJson, {{"createdAt", "yesterday"}})) << true;
        QTest::newRow("adminSecretId a number") << instance(with(instanceJson, {{"adminSecretId", 7}})) << false;
        QTest::newRow("extraPorts an object") << instance(with(instanceJson, {{"extraPorts", {{"host", 1}}}})) << false;
        QTest::newRow("defaultMemoryMb 512.0") << std::function<void()>([] {
            DatabaseEngine::fromJson({{"id", "pg"}, {"name", "PG"}, {"category", "relational"},
                {"versions", FakeJson::array()}, {"port", {{"container", 5432}}}, {"defaultMemoryMb", 512.0}});
        }) << false;
        QTest::newRow("credential version 2.0") << std::function<void()>([] {
            DatabaseCredential::fromJson(with(credentialJson, {{"version", 2.0}}));
        }) << false;
        // deployment must be an object or null (see createResultStatus) and warnings an array;
        // text in either is refused.
        QTest::newRow("create result deployment a text") << std::function<void()>([] {
            DatabaseCreateResult::fromJson({{"database", instanceJson}, {"deployment", "queued"}});
        }) << false;
        QTest::newRow("create result warnings a text") << std::function<void()>([] {
            DatabaseCreateResult::fromJson({{"database", instanceJson}, {"warnings", "low memory"}});
        }) << false;
    }
    void decodeFailures()
    {
        QFETCH(std::function<void()>, decode);
        QFETCH(bool, formatError);
        if (formatError)
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, decode());
        else
            QVERIFY_THROWS_EXCEPTION(Json::type_error, decode());
    }

    // One engine without versions makes the whole list call fail with type_error; no partial list
    // of the valid engines comes back.
    void engineWithoutVersionsLosesTheWholeList()
    {
        FakeControlPlane fake;
        fake.onJson("GET", "/api/database-engines",
            {{{"id", "pg"}, {"name", "PG"}, {"category", "relational"}, {"versions", {{{"tag", "16"}}}},
                 {"port", {{"container", 5432}}}},
                {{"id", "my"}, {"name", "My"}, {"category", "relational"}, {"port", {{"container", 3306}}}}});
        ApiClient client(fake.baseUrl());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listDatabaseEngines()));
    }

    // The result status is read from deployment.status; a null deployment gives no status rather
    // than an error.
    void createResultStatus()
    {
        auto r = DatabaseCreateResult::fromJson(
            {{"database", instanceJson}, {"deployment", {{"status", "pending_approval"}}}, {"warnings", {"x"}}});
        QCOMPARE(r.status, std::optional<QString>("pending_approval"));
        QCOMPARE(r.database.id, QStringLiteral("db-1"));
        QVERIFY(!DatabaseCreateResult::fromJson({{"database", instanceJson}, {"deployment", nullptr}}).status);
    }

    // Covers how a failed rotation becomes an exception. A 500 whose JSON holds a text newPassword
    // becomes UnsavedCredentialException carrying that password. Its error comes from error, or
    // from a fixed fallback when error is absent or null, and the password inside error is
    // replaced by eight mask characters. Every other failure is a plain ApiException whose error
    // drops newPassword from the body text, so a numeric password leaves {} and a 502 leaves only
    // detail.
    void rotationRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("error");
        QTest::newRow("unsaved with error")
            << 500 << QByteArray(R"({"error":"vault unavailable","newPassword":"N3w-pw"})") << true
            << QStringLiteral("vault unavailable");
        QTest::newRow("unsaved without error") << 500 << QByteArray(R"({"newPassword":"N3w-pw"})") << true
                                               << QStringLiteral("Rotation could not be saved");
        QTest::newRow("unsaved with null error") << 500 << QByteArray(R"({"error":null,"newPassword":"N3w-pw"})")
                                                 << true << QStringLiteral("Rotation could not be saved");
        QTest::newRow("error quoting the password")
            << 500 << QByteArray(R"({"error":"could not store N3w-pw","newPassword":"N3w-pw"})") << true
            << QStringLiteral("could not store ") + QString(8, QChar(0x2022));
        // Plain text is trimmed of surrounding whitespace before it becomes the error.
        QTest::newRow("plain text 500") << 500 << QByteArray("  internal error\n") << false
                                        << QStringLiteral("internal error");
        QTest::newRow("numeric newPassword")
            << 500 << QByteArray(R"({"newPassword":12345678})") << false << QStringLiteral("{}");
        QTest::newRow("other status with a password") << 502 << QByteArray(R"({"newPassword":"N3w-pw","detail":"x"})")
                                                      << false << QStringLiteral(R"({"detail":"x"})");
        QTest::newRow("other 500") << 500 << QByteArray(R"({"error":"boom"})") << false << QStringLiteral("boom");
    }
    void rotationRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unsaved);
        QFETCH(QString, error);
        FakeControlPlane fake;
        // The body is served as text with a JSON content type, so the raw bytes reach the client
        // exactly as written, including invalid or numeric passwords.
        fake.on("POST", "/api/secrets/{id}/rotate", HttpResponse::text(status, body, "application/json"));
        ApiClient client(fake.baseUrl());
        // The failure is captured as an exception pointer, so it can be rethrown and inspected
        // more than once below.
        const auto failure = test::failureOf(client.rotateSecret("s-1"));
        QVERIFY(failure);
        // Each branch checks the row's unsaved flag, so a row that decodes into the other
        // exception type fails inside that branch.
        try {
            std::rethrow_exception(failure);
        } catch (const UnsavedCredentialException& e) {
            QVERIFY(unsaved);
            QCOMPARE(e.statusCode, 500);
            QCOMPARE(e.error, error);
            QCOMPARE(e.newPassword, QStringLiteral("N3w-pw"));
        } catch (const ApiException& e) {
            QVERIFY(!unsaved);
            QCOMPARE(e.statusCode, status);
            QCOMPARE(e.error, error);
        }
        // No text form of the failure carries the password.
        const QString text = errorText(failure);
        // 12345678 is the numeric newPassword row's value, so it must not leak through the body
        // text either.
        QVERIFY2(
            !text.contains(QStringLiteral("N3w-pw")) && !text.contains(QStringLiteral("12345678")), qPrintable(text));
        // what() from the standard exception base is a further text form and must not quote the
        // password either.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            QVERIFY(!QByteArray(e.what()).contains("N3w-pw"));
        }
    }

    void unsavedCredentialTextForm()
    {
        // toString reads like an ordinary ApiException of the same status, and what() and
        // errorText leave the password out, while newPassword still holds it.
        const UnsavedCredentialException e(
            500, QStringLiteral("Rotation could not be saved"), QStringLiteral("Xy9-secret"));
        QCOMPARE(e.toString(), QStringLiteral("ApiException(500): Rotation could not be saved"));
        QVERIFY(!QByteArray(e.what()).contains("Xy9-secret"));
        QVERIFY(!errorText(e).contains(QStringLiteral("Xy9-secret")));
        QCOMPARE(e.newPassword, QStringLiteral("Xy9-secret"));
    }

    void rotationResult()
    {
        FakeControlPlane fake;
        // A deployment with a null status and no message is accepted, giving an empty message.
        fake.onJson("POST", "/api/secrets/{id}/rotate",
            {{"credential", credentialJson}, {"method", "live"}, {"deployment", {{"status", nullptr}}}});
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.rotateSecret("s-1")).message, QString());
        // Registering the route again replaces the reply; a credential without createdAt must fail
        // the whole rotation even though a message is present.
        fake.onJson("POST", "/api/secrets/{id}/rotate",
            {{"credential", without(credentialJson, "createdAt")}, {"message", "done"}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.rotateSecret("s-1")));
        // A numeric deployment status is refused rather than converted to text.
        fake.onJson(
            "POST", "/api/secrets/{id}/rotate", {{"credential", credentialJson}, {"deployment", {{"status", 3}}}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.rotateSecret("s-1")));
    }

    void detail()
    {
        const FakeJson backup
            = {{"id", "bk-1"}, {"deploymentId", "d-1"}, {"status", "completed"}, {"createdAt", "2024-05-01T03:00:00Z"}};
        // The detail reply is an instance plus extra members: a null engineInfo gives none,
        // backups is decoded into its own list, and without clone there is no status.
        auto d = DatabaseDetail::fromJson(with(instanceJson, {{"engineInfo", nullptr}, {"backups", {backup}}}));
        QVERIFY(!d.engineInfo);
        QVERIFY(!d.status);
        QVERIFY(!d.message);
        QVERIFY(!d.canManage);
        QCOMPARE(d.instance.id, QStringLiteral("db-1"));
        QCOMPARE(d.backups.size(), 1);
        QCOMPARE(d.backups.at(0).id, QStringLiteral("bk-1"));

        // status comes from clone.status while message stays empty; clone as text, or an instance
        // without serverId, makes the decode throw.
        d = DatabaseDetail::fromJson(with(instanceJson, {{"canManage", true}, {"clone", {{"status", "restoring"}}}}));
        QCOMPARE(d.status, std::optional<QString>("restoring"));
        QVERIFY(!d.message);
        QVERIFY(d.canManage);
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DatabaseDetail::fromJson(with(instanceJson, {{"clone", "done"}})));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, DatabaseDetail::fromJson(without(instanceJson, "serverId")));
    }

    void reconfigureOutsideTheWindow()
    {
        FakeControlPlane fake;
        // A 409 carrying outsideMaintenanceWindow must surface as MaintenanceWindowException, and
        // a call without GateOptions sends neither gate key.
        fake.onJson("PATCH", "/api/databases/{id}/configuration",
            {{"error", "closed"}, {"outsideMaintenanceWindow", true}, {"canOverride", true}}, 409);
        ApiClient client(fake.baseUrl());
        QVERIFY_THROWS_EXCEPTION(MaintenanceWindowException,
            test::await(
                client.reconfigureDatabase("db-1", {.version = "16", .memoryMb = 512, .cpus = 1.0, .storageGb = 10})));
        QCOMPARE(fake.last().body, QByteArray(R"({"version":"16","memoryMb":512,"cpus":1.0,"storageGb":10})"));
        // The outcome is the reply's "deployment" object, which must be there.
        fake.onJson("PATCH", "/api/databases/{id}/configuration", {{"deploymentId", "d-1"}}, 202);
        QVERIFY_THROWS_EXCEPTION(Json::type_error,
            test::await(
                client.reconfigureDatabase("db-1", {.version = "16", .memoryMb = 512, .cpus = 1.0, .storageGb = 10})));
    }

    void downloadTextUnchanged()
    {
        FakeControlPlane fake;
        // The downloaded file must come back as text decoded from UTF-8, with its line breaks and
        // its non-ASCII character intact.
        fake.on(
            "POST", "/api/secrets/{id}/download", HttpResponse::text(200, "PGUSER=admin\nPGPASSWORD=s3cr\xC3\xA9t\n"));
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.downloadSecret("s-1")), QStringLiteral("PGUSER=admin\nPGPASSWORD=s3cr\u00e9t\n"));
    }

    // A malformed reveal reply fails with a message that quotes nothing of it.
    void revealFailureQuotesNoSecret()
    {
        FakeControlPlane fake;
        // The body is cut off inside the value string, so decoding must fail with parse_error.
        fake.on("POST", "/api/secrets/{id}/reveal",
            HttpResponse::text(200, "{\"value\":\"hunter2-secret", "application/json"));
        ApiClient client(fake.baseUrl());
        const auto failure = test::failureOf(client.revealSecret("s-1"));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const Json::parse_error& e) {
            // Both the parser's own message and errorText must leave out any part of the secret.
            QVERIFY2(!QByteArray(e.what()).contains("hunter2"), e.what());
        }
        QVERIFY(!errorText(failure).contains(QStringLiteral("hunter2")));

        // A well-formed reply decodes normally; the extra version member does not disturb reading
        // value.
        fake.on("POST", "/api/secrets/{id}/reveal", HttpResponse::json(200, {{"value", "hunter2"}, {"version", 3}}));
        QCOMPARE(test::await(client.revealSecret("s-1")).value, QStringLiteral("hunter2"));
    }
};

} // namespace tst_database_api

VORNICK_TEST_GUILESS_MAIN(tst_database_api, TestDatabaseApi)
#include "tst_database_api.moc"
