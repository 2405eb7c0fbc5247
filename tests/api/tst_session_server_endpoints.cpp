/*
 * Checks the session and server endpoints of ApiClient against a fake control plane. A lazily
 * built table keyed by operation name records, for each call, the method, route pattern, exact raw
 * target and body it must send, an accepted reply, and a refused status with the error text that
 * refusal must yield. The data-driven wire slot runs every row twice against one client, first
 * accepted and then refused. The remaining slots cover token renewal after a password change,
 * token replies that are not text, access flags and raw settings, AppUser and Server parsing, and
 * how removeServer turns a refusal body into error text.
 */
#include "api/servers_api.h"
#include "api/session_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_session_server_endpoints {

namespace {

using wire::Call;

// Wraps an operation that yields Task<T> into a wire::Call that awaits and discards the result, so
// rows with different result types fit the one `run` column; the explicit template argument picks
// this local template rather than wire::call.
template <typename T> Call call(std::function<QCoro::Task<T>(ApiClient&)> op)
{
    // The coroutine reads `op` from this closure, which the returned Call holds, so the Call must
    // stay alive until the task ends; wire() keeps its Wire copy in scope across both awaited
    // runs.
    return [op](ApiClient& c) -> QCoro::Task<void> { co_await op(c); };
}

// A complete AppUser with all four members the parser requires; appUserRoles and
// appUserNeedsEveryMember edit parsed copies of it.
const QByteArray userJson
    = R"({"id":"u1","email":"ada@example.com","role":"admin","createdAt":"2024-01-01T00:00:00Z"})";
// A Server with an empty hostname, which serverReplies expects to stay empty; it has a single
// closing brace and a single "s1", so the replace calls below touch exactly one place.
const QByteArray serverJson = R"({"id":"s1","name":"alpha","hostname":"","os":"linux","arch":"amd64",
    "agentVersion":"1.0","status":"online","createdAt":"2024-01-01T00:00:00Z"})";

// One operation on the wire: what it sends, what it accepts, and a status it refuses.
struct Wire {
    // Starts the operation once; wire() calls it for the accepted run and again for the refused
    // run.
    Call run;
    QByteArray method;
    // The pattern registered with the fake, where {id} stands for one path segment; `target` is
    // what must actually arrive.
    QString route;
    // The raw path and query as received, percent-encoded, so the id "u 1" must arrive as u%201.
    QByteArray target;
    QByteArray body; // exact bytes sent
    // The one success status; 204 rows answer with an empty body.
    int okStatus;
    QByteArray okBody;
    // Some rows refuse with 200 or 201, statuses that are successes elsewhere, which shows each
    // operation accepts only its own success status: createUser expects 201 and so refuses 200.
    int refusedStatus;
    QString refusedError; // the error text for the refusal body " nope \n"
};

// Fills the static table on the first call and returns the same map afterwards, so wire_data and
// each wire run share one table; QMap keeps keys sorted, so rows run in alphabetical order.
QMap<QString, Wire>& wires()
{
    static QMap<QString, Wire> table;
    if (!table.isEmpty())
        return table;
    // Most operations report the refusal body verbatim; localSession, getAccessSettings, both
    // updateAccessSettings rows and removeServer expect it trimmed to "nope".
    const QString untrimmed = QStringLiteral(" nope \n");
    const QString trimmed = QStringLiteral("nope");
    // The password keeps its surrounding spaces on the wire, and this 401 is not reported through
    // onUnauthorized because login sends no token.
    table.insert("login",
        {call<QString>([](ApiClient& c) { return c.login("a@b.c", " pw "); }), "POST", "/api/auth/login",
            "/api/auth/login", R"({"email":"a@b.c","password":" pw "})", 200, R"({"token":"t"})", 401, untrimmed});
    table.insert("localSession",
        {call<QString>([](ApiClient& c) { return c.localSession(); }), "POST", "/api/auth/local-session",
            "/api/auth/local-session", "", 200, R"({"token":"t"})", 403, trimmed});
    table.insert("getMe",
        {call<AppUser>([](ApiClient& c) { return c.getMe(); }), "GET", "/api/auth/me", "/api/auth/me", "", 200,
            userJson, 500, untrimmed});
    table.insert("changePassword",
        {call<void>([](ApiClient& c) { return c.changePassword("old", "new"); }), "POST", "/api/auth/change-password",
            "/api/auth/change-password", R"({"currentPassword":"old","newPassword":"new"})", 204, "", 400, untrimmed});
    table.insert("listUsers",
        {call<QList<AppUser>>([](ApiClient& c) { return c.listUsers(); }), "GET", "/api/users", "/api/users", "", 200,
            "[" + userJson + "]", 403, untrimmed});
    table.insert("createUser",
        {call<void>([](ApiClient& c) { return c.createUser("x@y.z", "secret", "viewer"); }), "POST", "/api/users",
            "/api/users", R"({"email":"x@y.z","password":"secret","role":"viewer"})", 201, "{}", 200, untrimmed});
    // The space in "u 1" checks that path ids are percent-encoded.
    table.insert("deleteUser",
        {call<void>([](ApiClient& c) { return c.deleteUser("u 1"); }), "DELETE", "/api/users/{id}", "/api/users/u%201",
            "", 204, "", 200, untrimmed});
    table.insert("resetUserPassword",
        {call<void>([](ApiClient& c) { return c.resetUserPassword("u1", "fresh"); }), "POST",
            "/api/users/{id}/reset-password", "/api/users/u1/reset-password", R"({"password":"fresh"})", 204, "", 404,
            untrimmed});
    table.insert("updateUserRole",
        {call<void>([](ApiClient& c) { return c.updateUserRole("u1", "admin"); }), "PATCH", "/api/users/{id}/role",
            "/api/users/u1/role", R"({"role":"admin"})", 204, "", 400, untrimmed});
    table.insert("getAccessSettings",
        {call<Json>([](ApiClient& c) { return c.getAccessSettings(); }), "GET", "/api/settings/access",
            "/api/settings/access", "", 200, R"({"localListener":true})", 403, trimmed});
    // std::nullopt leaves the password member out of the body entirely.
    table.insert("updateAccessSettings without password",
        {call<Json>([](ApiClient& c) { return c.updateAccessSettings(false, std::nullopt); }), "PUT",
            "/api/settings/access", "/api/settings/access", R"({"requireLocalLogin":false})", 200, "{}", 400, trimmed});
    // An empty QString still sends "password":"", which sets it apart from the row above; its 401
    // is the one refusal here that must reach onUnauthorized once.
    table.insert("updateAccessSettings with empty password",
        {call<Json>([](ApiClient& c) { return c.updateAccessSettings(true, QString()); }), "PUT",
            "/api/settings/access", "/api/settings/access", R"({"requireLocalLogin":true,"password":""})", 200, "{}",
            401, trimmed});
    table.insert("listServers",
        {call<QList<Server>>([](ApiClient& c) { return c.listServers(); }), "GET", "/api/servers", "/api/servers", "",
            200, "[" + serverJson + "]", 500, untrimmed});
    // The accepted reply is serverJson with "containers":[] appended, the member serverReplies
    // shows a detail cannot do without.
    table.insert("getServerDetail",
        {call<ServerDetail>([](ApiClient& c) { return c.getServerDetail("s1"); }), "GET", "/api/servers/{id}",
            "/api/servers/s1", "", 200, QByteArray(serverJson).replace("}", R"(,"containers":[]})"), 404, untrimmed});
    // The range goes into the query as since=15m rather than into the path.
    table.insert("getServerMetrics",
        {call<QList<MetricSample>>([](ApiClient& c) { return c.getServerMetrics("s1", "15m"); }), "GET",
            "/api/servers/{id}/metrics", "/api/servers/s1/metrics?since=15m", "", 200, "[]", 500, untrimmed});
    table.insert("removeServer",
        {call<void>([](ApiClient& c) { return c.removeServer("s1"); }), "DELETE", "/api/servers/{id}",
            "/api/servers/s1", "", 204, "", 200, trimmed});
    // Only 200 is accepted here, so a 201 counts as a refusal.
    table.insert("createEnrollmentToken",
        {call<EnrollmentToken>([](ApiClient& c) { return c.createEnrollmentToken(); }), "POST",
            "/api/servers/enroll-token", "/api/servers/enroll-token", "", 200,
            R"({"token":"enr","expiresAt":"2024-01-01T00:15:00Z","installHint":"curl"})", 201, untrimmed});
    return table;
}

} // namespace

class TestSessionServerEndpoints : public QObject {
    Q_OBJECT

private slots:
    // One row per table key, named after it.
    void wire_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : wires().keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Checks one table row: the exact request on the accepted run, the headers it carries, then
    // the status, error text and unauthorized count on the refused run.
    void wire()
    {
        QFETCH(QString, name);
        const Wire w = wires().value(name);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // With a token held, every operation except the two token-free ones must send
        // Authorization.
        client.token = QStringLiteral("tok");
        int unauthorized = 0;
        client.onUnauthorized = [&](const QString&) { ++unauthorized; };

        // Accepted run: the check is on the request, since the results are discarded by the Call
        // wrapper.
        fake.on(w.method, w.route, HttpResponse::text(w.okStatus, w.okBody, "application/json"));
        test::await(w.run(client));
        QCOMPARE(fake.last().method, w.method);
        QCOMPARE(fake.last().target, w.target);
        QCOMPARE(fake.last().body, w.body);

        // localSession goes out bare with neither Content-Type nor Authorization; login sends
        // Content-Type without Authorization; every other row sends both, GET and empty-body
        // requests included.
        const bool bare = name == QLatin1String("localSession");
        const bool loginOnly = name == QLatin1String("login");
        QCOMPARE(fake.last().hasHeader("Content-Type"), !bare);
        if (!bare)
            QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(fake.last().hasHeader("Authorization"), !bare && !loginOnly);

        // Registers the refusal on the same route so the second run of the operation meets it
        // instead of the accepted reply.
        fake.on(w.method, w.route, HttpResponse::text(w.refusedStatus, " nope \n"));
        // apiFailureOf is empty unless the task failed with an ApiException, so QVERIFY rejects
        // both success and any other kind of failure.
        const auto refused = test::apiFailureOf(w.run(client));
        QVERIFY(refused);
        QCOMPARE(refused->statusCode, w.refusedStatus);
        QCOMPARE(refused->error, w.refusedError);
        // Only a refused request that carried a token reports the token as refused.
        QCOMPARE(unauthorized, w.refusedStatus == 401 && !bare && !loginOnly ? 1 : 0);
    }

    // A reply without a token, or with a null one, leaves client.token alone and skips
    // onTokenRenewed; a text token replaces client.token before the callback runs; a non-text
    // token throws Json::type_error and keeps the token from before.
    void changePasswordRenewsTheTokenBeforeTheCallback()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("old");
        QStringList seen;
        // Records the callback argument and client.token as seen inside the callback; the pair
        // "new","new" proves the token was stored before the call.
        client.onTokenRenewed = [&](const QString& token) { seen << token << client.token.value_or("none"); };

        fake.onJson("POST", "/api/auth/change-password", {{"ok", true}});
        test::await(client.changePassword("a", "b"));
        QCOMPARE(client.token, std::optional<QString>("old"));
        QVERIFY(seen.isEmpty());

        // A null token is treated like a missing one: no change and no callback.
        fake.onJson("POST", "/api/auth/change-password", {{"token", nullptr}});
        test::await(client.changePassword("a", "b"));
        QCOMPARE(client.token, std::optional<QString>("old"));

        fake.onJson("POST", "/api/auth/change-password", {{"token", "new"}});
        test::await(client.changePassword("a", "b"));
        QCOMPARE(client.token, std::optional<QString>("new"));
        QCOMPARE(seen, (QStringList{"new", "new"}));

        // The number 5 stands in the token's place, which must fail as a JSON type error.
        fake.onJson("POST", "/api/auth/change-password", {{"token", 5}});
        const auto failure = test::failureOf(client.changePassword("a", "b"));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const Json::type_error&) {
        } catch (...) {
            QFAIL("a token that is not text must be a type error");
        }
        QCOMPARE(client.token, std::optional<QString>("new"));
    }

    // A reply without the member, with a number, and a top-level array all lack a text token.
    void tokenRepliesMustCarryAText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("missing") << QByteArray("{}");
        QTest::newRow("number") << QByteArray(R"({"token":1})");
        QTest::newRow("array") << QByteArray("[]");
    }

    void tokenRepliesMustCarryAText()
    {
        QFETCH(QByteArray, body);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.on("POST", "/api/auth/login", HttpResponse::text(200, body, "application/json"));
        fake.on("POST", "/api/auth/local-session", HttpResponse::text(200, body, "application/json"));
        // Both token endpoints must reject these bodies even though the status is 200.
        QVERIFY(test::failureOf(client.login("a", "b")));
        QVERIFY(test::failureOf(client.localSession()));
        // Runs login a second time to show the failure is a parsing error and not an ApiException.
        QVERIFY(!test::apiFailureOf(client.login("a", "b")));
    }

    // accessFlag counts only JSON boolean true: the string "true", the number 1 and a missing key
    // all read as false.
    void accessFlagsCountOnlyTheJsonTrue()
    {
        const Json settings = Json::parse(R"({"localListener":"true","requireLocalLogin":true,"extra":1})");
        QVERIFY(!accessFlag(settings, "localListener"));
        QVERIFY(accessFlag(settings, "requireLocalLogin"));
        QVERIFY(!accessFlag(Json::parse(R"({"localListener":1})"), "localListener"));
        QVERIFY(!accessFlag(Json::object(), "localListener"));
    }

    // getAccessSettings returns the reply as JSON unchanged, so dumping it reproduces the bytes,
    // unknown members and the float 2.0 included; a non-object reply fails.
    void settingsAreKeptRaw()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.on("GET", "/api/settings/access",
            HttpResponse::text(200, R"({"localListener":true,"other":{"x":[1,2.0]}})", "application/json"));
        const Json settings = test::await(client.getAccessSettings());
        QCOMPARE(
            QByteArray::fromStdString(settings.dump()), QByteArray(R"({"localListener":true,"other":{"x":[1,2.0]}})"));
        fake.onJson("GET", "/api/settings/access", Json::array());
        QVERIFY(test::failureOf(client.getAccessSettings()));
    }

    // isAdmin holds only for exactly "admin", case-sensitive; every other role, unknown ones too,
    // is kept as text.
    void appUserRoles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("Admin") << "Admin" << false;
        QTest::newRow("viewer") << "viewer" << false;
        QTest::newRow("unknown kept") << "operator" << false;
    }

    void appUserRoles()
    {
        QFETCH(QString, role);
        QFETCH(bool, admin);
        Json o = Json::parse(userJson.toStdString());
        o["role"] = role.toStdString();
        const AppUser user = AppUser::fromJson(o);
        QCOMPARE(user.role, role);
        QCOMPARE(user.isAdmin(), admin);
        // The createdAt text with a Z suffix parses to a UTC QDateTime.
        QCOMPARE(user.createdAt, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    }

    // Removing any one of the four members throws Json::type_error, while a createdAt that is not
    // a date throws Json::parse_error.
    void appUserNeedsEveryMember()
    {
        for (const char* key : {"id", "email", "role", "createdAt"}) {
            Json o = Json::parse(userJson.toStdString());
            o.erase(key);
            QVERIFY_THROWS_EXCEPTION(Json::type_error, AppUser::fromJson(o));
        }
        Json o = Json::parse(userJson.toStdString());
        o["createdAt"] = "yesterday";
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, AppUser::fromJson(o));
    }

    // A text "error" member in a JSON object is used untouched, spaces kept; a plain-text body is
    // trimmed; a non-text error, a missing error key or an array falls back to the trimmed whole
    // body, so " {"error":5} " gives {"error":5}; an empty body gives empty text.
    void removeServerErrorText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("error");
        QTest::newRow("json error") << QByteArray(R"({"error":"  server has running deployments "})")
                                    << QByteArray("application/json") << "  server has running deployments ";
        QTest::newRow("plain text") << QByteArray("\n gone away \n") << QByteArray("text/plain") << "gone away";
        QTest::newRow("error not text") << QByteArray(R"( {"error":5} )") << QByteArray("application/json")
                                        << R"({"error":5})";
        QTest::newRow("no error key") << QByteArray(R"({"message":"x"})") << QByteArray("application/json")
                                      << R"({"message":"x"})";
        QTest::newRow("json array") << QByteArray(R"(["x"])") << QByteArray("application/json") << R"(["x"])";
        QTest::newRow("empty") << QByteArray() << QByteArray() << "";
    }

    void removeServerErrorText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, error);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.on("DELETE", "/api/servers/{id}", HttpResponse::text(409, body, contentType));
        const auto refused = test::apiFailureOf(client.removeServer("s1"));
        QVERIFY(refused);
        QCOMPARE(refused->statusCode, 409);
        QCOMPARE(refused->error, error);
    }

    // One bad element, whether a null createdAt, a createdAt that is not a date, or a non-object
    // element, fails the whole list.
    void oneBadServerFailsTheWholeList_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("createdAt missing")
            << QByteArray(serverJson).replace(R"("createdAt":"2024-01-01T00:00:00Z")", R"("createdAt":null)");
        QTest::newRow("createdAt not an instant")
            << QByteArray(serverJson).replace("2024-01-01T00:00:00Z", "last tuesday");
        QTest::newRow("element not an object") << QByteArray(R"("s2")");
    }

    void oneBadServerFailsTheWholeList()
    {
        QFETCH(QByteArray, second);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.on(
            "GET", "/api/servers", HttpResponse::text(200, "[" + serverJson + "," + second + "]", "application/json"));
        const auto failure = test::failureOf(client.listServers());
        QVERIFY(failure);
        // Runs the list again to show the failure is a parsing error and not an ApiException.
        QVERIFY(!test::apiFailureOf(client.listServers()));
    }

    // Checks successful parsing of server lists, metrics and enrollment tokens, and the members
    // detail and token replies cannot do without.
    void serverReplies()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.on("GET", "/api/servers",
            HttpResponse::text(
                200, "[" + serverJson + "," + QByteArray(serverJson).replace("s1", "s2") + "]", "application/json"));
        const QList<Server> servers = test::await(client.listServers());
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers[1].id, QStringLiteral("s2"));
        QVERIFY(servers[0].hostname.isEmpty());

        fake.onJson("GET", "/api/servers/{id}/metrics",
            Json::parse(R"([{"recordedAt":"2024-01-01T00:00:00Z","cpuPercent":1,"memPercent":2,"diskPercent":3},
                                    {"recordedAt":"2024-01-01T00:01:00Z","cpuPercent":4,"memPercent":5,"diskPercent":6}])"));
        const QList<MetricSample> samples = test::await(client.getServerMetrics("s1", "1h"));
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples[1].cpuPercent, 4.0);
        // The target shows the range passed as the since query parameter.
        QCOMPARE(fake.last().target, QByteArray("/api/servers/s1/metrics?since=1h"));

        fake.onJson("GET", "/api/servers/{id}", Json::parse(serverJson.toStdString()));
        QVERIFY(test::failureOf(client.getServerDetail("s1"))); // "containers" is required

        // A token reply without installHint fails as a parsing error, not as an ApiException; with
        // the hint present it parses and expiresAt reads as UTC.
        fake.onJson("POST", "/api/servers/enroll-token", {{"token", "enr"}, {"expiresAt", "2024-01-01T00:15:00Z"}});
        const auto noHint = test::failureOf(client.createEnrollmentToken());
        QVERIFY(noHint);
        QVERIFY(!test::apiFailureOf(client.createEnrollmentToken()));
        fake.onJson("POST", "/api/servers/enroll-token",
            {{"token", "enr"}, {"expiresAt", "2024-01-01T00:15:00Z"}, {"installHint", "run this"}});
        const EnrollmentToken token = test::await(client.createEnrollmentToken());
        QCOMPARE(token.token, QStringLiteral("enr"));
        QCOMPARE(token.expiresAt, QDateTime(QDate(2024, 1, 1), QTime(0, 15), Qt::UTC));
    }
};

} // namespace tst_session_server_endpoints

// Runs the test class without a GUI application.
VORNICK_TEST_GUILESS_MAIN(tst_session_server_endpoints, TestSessionServerEndpoints)
#include "tst_session_server_endpoints.moc"
