/*
 * Tests ApiClient's PostgreSQL calls. wireCases builds a table of WireCase records, and one
 * data-driven test checks, for each record, the request sent with a token and acceptance of
 * exactly one status. The same test checks that a second 2xx and a 400 text reply are both
 * refused. Further tests check that JSON answers pass through undecoded, that a top-level shape
 * the client does not expect throws Json::type_error, and that query output comes back as
 * unaltered text.
 */
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>
#include <functional>

namespace tst_postgres_api {

namespace {

// One wire case: a call, the single status it accepts with its reply, and the method, target and
// body the request must carry.
struct WireCase {
    const char* name;
    // Calls that return a value go through wire::drop. The 204 calls return the client call
    // directly.
    wire::Call call;
    int status;     // the accepted status
    FakeJson reply; // the success body (null: none)
    QByteArray method;
    QByteArray target;
    QByteArray body; // empty: no body at all
};

// Builds a fresh list on every call, so wire() looks its case up again by index.
QList<WireCase> wireCases()
{
    const FakeJson none;
    const FakeJson object = FakeJson::object();
    const FakeJson list = FakeJson::array();
    return {
        {"postgresOverview", [](ApiClient& c) { return wire::drop(c.postgresOverview("db-1")); }, 200, object, "GET",
            "/api/databases/db-1/postgres/overview", ""},
        {"postgresMetrics", [](ApiClient& c) { return wire::drop(c.postgresMetrics("db-1")); }, 200, object, "GET",
            "/api/databases/db-1/postgres/metrics", ""},
        {"postgresSizes", [](ApiClient& c) { return wire::drop(c.postgresSizes("db-1")); }, 200, object, "GET",
            "/api/databases/db-1/postgres/sizes", ""},
        {"postgresSessions", [](ApiClient& c) { return wire::drop(c.postgresSessions("db-1")); }, 200, list, "GET",
            "/api/databases/db-1/postgres/sessions", ""},
        {"postgresSlowQueries", [](ApiClient& c) { return wire::drop(c.postgresSlowQueries("db-1")); }, 200, list,
            "GET", "/api/databases/db-1/postgres/slow-queries", ""},
        {"postgresAlerts", [](ApiClient& c) { return wire::drop(c.postgresAlerts("db-1")); }, 200, list, "GET",
            "/api/databases/db-1/postgres/alerts", ""},
        {"testPostgresConnection", [](ApiClient& c) { return wire::drop(c.testPostgresConnection("db-1")); }, 200,
            {{"database", "app"}, {"latencyMs", 3}}, "POST", "/api/databases/db-1/postgres/connection-test", ""},
        {"postgresSetConnectionLimit", [](ApiClient& c) { return c.postgresSetConnectionLimit("db-1", "app", -1); },
            204, none, "PUT", "/api/databases/db-1/postgres/connection-limit", R"({"database":"app","limit":-1})"},
        {"postgresSetPermission with a slash and a blank",
            [](ApiClient& c) { return c.postgresSetPermission("db-1", "ops/report user", "app", "read"); }, 204, none,
            "PUT", "/api/databases/db-1/postgres/users/ops%2Freport%20user/permissions",
            R"({"database":"app","permission":"read"})"},
        {"postgresCreateUser",
            [](ApiClient& c) { return wire::drop(c.postgresCreateUser("db-1", "report", "app", "write")); }, 201,
            {{"secretId", "s-9"}}, "POST", "/api/databases/db-1/postgres/users",
            R"({"username":"report","database":"app","permission":"write"})"},
        {"postgresQuery",
            [](ApiClient& c) {
                // The SQL contains both quote kinds. In the expected body only the double quote is
                // escaped, as \", and the single quotes pass unchanged.
                return wire::drop(c.postgresQuery("db-1", "select * from orders where note = 'a\"b'", "app"));
            },
            200, "id\n1\n", "POST", "/api/databases/db-1/postgres/query",
            R"({"sql":"select * from orders where note = 'a\"b'","database":"app"})"},
        {"postgresCreateDatabase", [](ApiClient& c) { return c.postgresCreateDatabase("db-1", "reports"); }, 201, none,
            "POST", "/api/databases/db-1/postgres/databases", R"({"name":"reports"})"},
        {"postgresDeleteDatabase with a blank",
            [](ApiClient& c) { return c.postgresDeleteDatabase("db-1", "old reports"); }, 204, none, "DELETE",
            "/api/databases/db-1/postgres/databases/old%20reports", ""},
        {"enablePostgresInsights", [](ApiClient& c) { return c.enablePostgresInsights("db-1"); }, 204, none, "POST",
            "/api/databases/db-1/postgres/query-insights/enable", ""},
        {"postgresTerminateSession", [](ApiClient& c) { return c.postgresTerminateSession("db-1", 4711); }, 204, none,
            "POST", "/api/databases/db-1/postgres/sessions/4711/terminate", ""},
    };
}

} // namespace

class TestPostgresApi : public QObject {
    Q_OBJECT

private slots:
    // Every operation: what goes on the wire, the one status it accepts, and a
    // structured refusal otherwise (another 2xx included).
    void wire_data()
    {
        // Each row carries only an index into wireCases(). name points at a string literal, so it
        // stays valid.
        QTest::addColumn<int>("index");
        const auto cases = wireCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases[i].name) << i;
    }
    void wire()
    {
        QFETCH(int, index);
        const WireCase c = wireCases().at(index);
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tok");
        wire::expectSent(fake, client, c.call, wire::answer(c.status, c.reply), c.method, c.target, c.body);

        // Picks a different success status to refuse. A 200 case is tried with 201, and every
        // other case (201 or 204) is tried with 200.
        const int otherSuccess = c.status == 200 ? 201 : 200;
        wire::expectRefused(fake, client, c.call, wire::answer(otherSuccess, c.reply), otherSuccess);

        // A plain-text 400 reply must become an ApiException whose error is the body trimmed of
        // its blanks and newline.
        wire::expectRefused(fake, client, c.call, HttpResponse::text(400, "  syntax error at or near \"selec\"\n"), 400,
            QStringLiteral("syntax error at or near \"selec\""));
    }

    void answersPassedOnUnchanged()
    {
        FakeControlPlane fake;
        // The sizes answer carries an unknown key and must still compare equal to the reply as
        // sent.
        fake.onJson("GET", "/api/databases/{id}/postgres/sizes", {{"note", 1}});
        // The sessions list mixes an object with the number 5, yet the call must decode both
        // elements.
        fake.onJson("GET", "/api/databases/{id}/postgres/sessions", {{{"pid", 4711}, {"user", "app"}}, 5});
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.postgresSizes("db-1")), Json({{"note", 1}}));
        // A list element that is no object fails only where the screen reads it.
        const Json sessions = test::await(client.postgresSessions("db-1"));
        QCOMPARE(sessions.size(), size_t(2));
        QCOMPARE(sessions.at(0).at("pid"), Json(4711));
    }

    void wrongShapes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<wire::Call>("call");
        using wire::Call;
        QTest::newRow("sessions as an object")
            << QByteArray("/api/databases/db-1/postgres/sessions") << QByteArray(R"({"pid":1})")
            << Call([](ApiClient& c) { return wire::drop(c.postgresSessions("db-1")); });
        QTest::newRow("overview as a list")
            << QByteArray("/api/databases/db-1/postgres/overview") << QByteArray("[]")
            << Call([](ApiClient& c) { return wire::drop(c.postgresOverview("db-1")); });
        QTest::newRow("connection test as a list")
            << QByteArray("/api/databases/db-1/postgres/connection-test") << QByteArray("[{}]")
            << Call([](ApiClient& c) { return wire::drop(c.testPostgresConnection("db-1")); });
        QTest::newRow("created user without secretId")
            << QByteArray("/api/databases/db-1/postgres/users") << QByteArray(R"({"id":"u"})")
            << Call([](ApiClient& c) { return wire::drop(c.postgresCreateUser("db-1", "u", "app", "read")); });
    }
    void wrongShapes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(wire::Call, call);
        FakeControlPlane fake;
        // The users endpoint accepts 201 and the others accept 200, so the reply status matches.
        // Any failure then comes from the body shape, not the status.
        const bool created = path.endsWith("/users");
        // The wildcard method with a fixed path sends the raw body labelled as JSON.
        fake.on("*", QString::fromLatin1(path), HttpResponse::text(created ? 201 : 200, body, "application/json"));
        ApiClient client(fake.baseUrl());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(call(client)));
    }

    void queryTextUnchanged()
    {
        FakeControlPlane fake;
        fake.on("POST", "/api/databases/{id}/postgres/query",
            HttpResponse::text(200, "id,total\n1,\"9,50\"\n", "text/csv; charset=utf-8"));
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.postgresQuery("db-1", "select 1", "")), QStringLiteral("id,total\n1,\"9,50\"\n"));
        fake.on("POST", "/api/databases/{id}/postgres/query", HttpResponse::empty(200));
        // An empty 200 reply gives an empty QString.
        QCOMPARE(test::await(client.postgresQuery("db-1", "select 1", "")), QString());
    }
};

} // namespace tst_postgres_api

// Supplies the test executable's entry point for this class, without a GUI application.
VORNICK_TEST_GUILESS_MAIN(tst_postgres_api, TestPostgresApi)
#include "tst_postgres_api.moc"
