/*
 * Tests the core request machinery of the API client: headers and the token, the unauthorized
 * hook, the two transports, error text and failure styles, reply charsets, and how paths and
 * queries are encoded. Most tests point a fresh ApiClient at a FakeControlPlane and inspect
 * fake.last() for what was actually sent. RawServer is used where exact response bytes or a broken
 * connection are needed. A socket bound without listening gives an address that refuses
 * connections, so network failures can be produced without timing races. Data-driven tests that
 * cover both transports add each row twice through addTransportRows.
 */
#include "api/containers_api.h"
#include "api/databases_api.h"
#include "api/deployments_api.h"
#include "api/images_api.h"
#include "api/networks_volumes_api.h"
#include "api/servers_api.h"
#include "api/session_api.h"
#include "fake_control_plane.h"
#include "models/json_read.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include "widgets/describe_load_error.h"
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace tst_api_client_core {

namespace {

// A minimal op-result record, as the container, image, network and volume results are.
struct TestOpResult {
    // Decodes "success" and "error" through the jr helpers, so decodeOpResult can be exercised
    // without any real operation's result type.
    bool success = false;
    QString error;
    static TestOpResult fromJson(const Json& o) { return {jr::boolean(o, "success"), jr::text(o, "error")}; }
};

HttpReply reply(int status, QByteArray body, QByteArray type = "application/json")
{
    // Builds a reply directly, with no network, for tests of throwApiError, expectStatus,
    // decodeOpResult and reply text decoding; the content type defaults to JSON.
    return HttpReply{status, std::move(body), std::move(type)};
}

ApiClient::Transport transport(bool background)
{
    // Maps a row's background flag to the transport the client should use for the request.
    return background ? ApiClient::Transport::Background : ApiClient::Transport::Main;
}

// One row per transport: "main: <what>" and "background: <what>".
template <typename... Values> void addTransportRows(const char* what, Values... values)
{
    // The fold pushes the transport flag first and then each value in order, so tests must declare
    // the "background" column first and the others in the same order as the values.
    for (const bool background : {false, true})
        ((QTest::addRow("%s: %s", background ? "background" : "main", what) << background) << ... << values);
}

// The NetworkException text a request ends with (empty when it ended otherwise).
template <typename T> QString networkFailureOf(QCoro::Task<T> task)
{
    // Success and any exception other than NetworkException both yield empty text, which callers
    // compare against.
    try {
        test::await(std::move(task));
    } catch (const NetworkException& e) {
        return e.message;
    } catch (...) {
    }
    return {};
}

// Answers every request with the given raw bytes, then resets the connection or closes it.
class RawServer : public QTcpServer {
public:
    // Listens on a free local port; it answers as soon as the header terminator has arrived,
    // without waiting for any request body.
    RawServer(QByteArray answer, bool reset)
        : answer_(std::move(answer))
        , reset_(reset)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since several may queue before the signal's handler
            // runs.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Bytes are gathered until "\r\n\r\n" appears, because a request can arrive in
                    // more than one read.
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    socket->write(answer_);
                    socket->flush();
                    // abort resets the connection immediately, while disconnectFromHost closes it
                    // only after the written bytes are sent; the test rows use this to tell a cut
                    // transfer from a closed one.
                    if (reset_)
                        socket->abort();
                    else
                        socket->disconnectFromHost();
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    QByteArray answer_;
    QByteArray request_;
    bool reset_;
};

} // namespace

class TestApiClientCore : public QObject {
    Q_OBJECT

private slots:
    void headersFollowTheToken()
    {
        FakeControlPlane fake;
        // The ping route answers an empty object, so every request below succeeds and only the
        // headers differ.
        fake.onJson("GET", "/api/ping", FakeJson::object());
        ApiClient client(fake.baseUrl());
        test::await(client.get("/api/ping"));
        // Content-Type is sent on a default request even when it has no body, while Authorization
        // is absent until a token is set.
        QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!fake.last().hasHeader("Authorization"));

        client.token = QStringLiteral("t0k");
        test::await(client.get("/api/ping"));
        // The token goes out with a "Bearer " prefix.
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer t0k"));

        // ContentTypeOnly drops Authorization even though the client now holds a token.
        test::await(client.send("POST", "/api/login", {}, QByteArray("{}"), ApiClient::Headers::ContentTypeOnly));
        QVERIFY(!fake.last().hasHeader("Authorization"));
        // None drops both headers, and the empty body stays empty on the wire.
        test::await(client.send("POST", "/api/local", {}, {}, ApiClient::Headers::None));
        QVERIFY(!fake.last().hasHeader("Content-Type"));
        QVERIFY(!fake.last().hasHeader("Authorization"));
        QVERIFY(fake.last().body.isEmpty());
    }

    void unauthorizedHookOnlyForRequestsWithAToken()
    {
        FakeControlPlane fake;
        fake.onJson("GET", "/api/x", {{"error", "expired"}}, 401);
        ApiClient client(fake.baseUrl());
        QStringList refused;
        client.onUnauthorized = [&](const QString& token) { refused << token; };

        // With no token set, a 401 does not call the hook, but the reply still reaches the caller
        // with its status.
        auto r = test::await(client.get("/api/x"));
        QCOMPARE(r.status, 401);
        QCOMPARE(refused, QStringList());

        client.token = QStringLiteral("old");
        r = test::await(client.get("/api/x"));
        QCOMPARE(r.status, 401); // the reply still reaches the operation
        QCOMPARE(refused, QStringList{"old"});

        // A request sent without Authorization carries no token, so its 401 does not call the hook
        // again.
        test::await(client.send("GET", "/api/x", {}, {}, ApiClient::Headers::ContentTypeOnly));
        QCOMPARE(refused, QStringList{"old"});
    }

    // The hook names the token the refused request carried, also when a newer one replaced it meanwhile.
    void unauthorizedHookNamesTheRefusedToken_data()
    {
        QTest::addColumn<bool>("background");
        addTransportRows("token replaced meanwhile");
    }
    void unauthorizedHookNamesTheRefusedToken()
    {
        QFETCH(bool, background);
        FakeControlPlane fake;
        auto held = fake.defer("GET", "/api/slow");
        ApiClient client(fake.baseUrl());
        QStringList refused;
        client.onUnauthorized = [&](const QString& token) { refused << token; };
        client.token = QStringLiteral("first");
        // The request goes out with "first"; the token is then replaced before the answer arrives.
        auto late = client.get("/api/slow", {}, transport(background));
        // Spins the event loop until the fake holds the request, so the token change below happens
        // after it was sent.
        QTRY_VERIFY(held->pending());
        client.token = QStringLiteral("second");
        held->release(HttpResponse::json(401, {{"error", "expired"}}));
        QCOMPARE(test::await(std::move(late)).status, 401);
        QCOMPARE(refused, QStringList{"first"});
    }

    // A request ends alike on either transport: without a status it is a NetworkException and no refused
    // token; a 401 reaches the operation as a reply and is reported once, only when the request carried a
    // token. The client counts it open until its answer is read, then reports that answer once.
    void requestsEndAlikeOnBothTransports_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("token"); // empty: none held
        addTransportRows("unreachable", false, QStringLiteral("t"));
        addTransportRows("401 with a token", true, QStringLiteral("t"));
        addTransportRows("401 without a token", true, QString());
    }
    void requestsEndAlikeOnBothTransports()
    {
        QFETCH(bool, background);
        QFETCH(bool, reachable);
        QFETCH(QString, token);
        // A port bound without listening refuses connections.
        QTcpSocket bound;
        // Port 0 picks a free port, and DontShareAddress keeps other sockets from binding it while
        // the test runs.
        QVERIFY(bound.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
        FakeControlPlane fake;
        auto held = fake.defer("GET", "/api/x");
        // The unreachable rows point at the bound port, where a connection is refused.
        ApiClient client(reachable ? fake.baseUrl() : QStringLiteral("http://127.0.0.1:%1").arg(bound.localPort()));
        if (!token.isEmpty())
            client.token = token;
        QStringList refused;
        client.onUnauthorized = [&](const QString& t) { refused << t; };
        QSignalSpy answers(&client, &ApiClient::answerRead);

        auto request = client.get("/api/x", {}, transport(background));
        // The request counts as open as soon as the task exists, before the event loop has run.
        QCOMPARE(client.openRequests(), 1);
        if (!reachable) {
            const QString failure = networkFailureOf(std::move(request));
            QVERIFY(!failure.isEmpty());
            // A refused connection must produce its own message, not the text used for
            // cancellation.
            QVERIFY(failure != QStringLiteral("The request was cancelled"));
        } else {
            QTRY_VERIFY(held->pending());
            // While the fake holds the request it stays open and no answerRead has been emitted.
            QCOMPARE(client.openRequests(), 1);
            QCOMPARE(answers.count(), 0);
            held->release(HttpResponse::json(401, {{"error", "expired"}}));
            const HttpReply answer = test::await(std::move(request));
            QCOMPARE(answer.status, 401);
            QCOMPARE(answer.contentType, QByteArray("application/json"));
            QCOMPARE(answer.json(), Json({{"error", "expired"}}));
        }
        // Worked: "401 with a token" expects {"t"}; the unreachable row holds a token but gets no
        // status, so it expects none; "401 without a token" expects none.
        QCOMPARE(refused, reachable && !token.isEmpty() ? QStringList{token} : QStringList());
        // answerRead fires exactly once in every row, including the one that never reached the
        // server.
        QCOMPARE(answers.count(), 1);
        QCOMPARE(client.openRequests(), 0);
    }

    // The fleet-wide lists are read on the client's own network thread: the manager of the UI thread never
    // sees their replies, while the client still counts and reports each answer. Their records decode as
    // on the UI thread (largeFleetListReadsAsItsBytes, and each area's wire table).
    void fleetListsAreReadOffTheUiThread_data()
    {
        QTest::addColumn<wire::Call>("call");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("offThread");
        // offThread defaults to true; only the last row expects a reply on the UI thread's
        // manager.
        const auto row = [](const char* name, wire::Call call, const char* target, bool offThread = true) {
            QTest::newRow(name) << call << QByteArray(target) << offThread;
        };
        // Targets ending in "?" show that these calls pass an empty query; servers and databases
        // pass none.
        row("containers", wire::call([](ApiClient& c) { return c.listContainers(); }), "/api/containers?");
        row("containers filtered",
            wire::call([](ApiClient& c) { return c.listContainers(ContainerListFilter{.serverId = "s1"}); }),
            "/api/containers?serverId=s1");
        row("container list reply", wire::call([](ApiClient& c) { return c.fetchContainerList(); }),
            "/api/containers?");
        row("servers", wire::call([](ApiClient& c) { return c.listServers(); }), "/api/servers");
        row("images", wire::call([](ApiClient& c) { return c.listImages(); }), "/api/images?");
        row("networks", wire::call([](ApiClient& c) { return c.listNetworks(); }), "/api/networks?");
        row("volumes", wire::call([](ApiClient& c) { return c.listVolumes(); }), "/api/volumes?");
        row("databases", wire::call([](ApiClient& c) { return c.listDatabases(); }), "/api/databases");
        row("any other request stays on the UI thread",
            wire::call([](ApiClient& c) { return c.get("/api/servers/s1"); }), "/api/servers/s1", false);
    }
    void fleetListsAreReadOffTheUiThread()
    {
        QFETCH(wire::Call, call);
        QFETCH(QByteArray, target);
        QFETCH(bool, offThread);
        FakeControlPlane fake;
        fake.onJson("GET", "/*", FakeJson::array());
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("t");
        // The client's child QNetworkAccessManager is the one on the UI thread, so a fleet list
        // read elsewhere must leave its finished signal silent.
        QSignalSpy uiThreadReplies(client.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QSignalSpy answers(&client, &ApiClient::answerRead);
        auto running = call(client);
        // Counted open before it is awaited, on either thread.
        QCOMPARE(client.openRequests(), 1);
        test::await(std::move(running));
        QCOMPARE(fake.last().target, target);
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer t"));
        QCOMPARE(answers.count(), 1);
        QCOMPARE(client.openRequests(), 0);
        QCOMPARE(uiThreadReplies.count(), offThread ? 0 : 1);
    }

    void throwApiErrorTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Worked: a plain-text body is trimmed. "errors" entries are joined with "; ", and
        // non-text entries are written as JSON (true, null, 1).
        QTest::newRow("plain text trimmed") << QByteArray("  bad thing\n") << QStringLiteral("bad thing");
        QTest::newRow("errors joined") << QByteArray(R"({"errors":["a","b"]})") << QStringLiteral("a; b");
        QTest::newRow("numeric errors") << QByteArray(R"({"errors":[1,2]})") << QStringLiteral("1; 2");
        QTest::newRow("mixed errors") << QByteArray(R"({"errors":[true,null,"x"]})") << QStringLiteral("true; null; x");
        // An empty errors list or an empty "error" gives an empty message rather than the body
        // text.
        QTest::newRow("empty errors") << QByteArray(R"({"errors":[]})") << QString();
        QTest::newRow("empty error") << QByteArray(R"({"error":""})") << QString();
        // A non-empty "error" wins over "errors"; a null "error" falls back to them.
        QTest::newRow("error wins") << QByteArray(R"({"error":"e","errors":["x"]})") << QStringLiteral("e");
        QTest::newRow("null error") << QByteArray(R"({"error":null,"errors":["x"]})") << QStringLiteral("x");
        // A JSON array body is not searched for fields; its trimmed text becomes the message.
        QTest::newRow("array body") << QByteArray(R"( [1] )") << QStringLiteral("[1]");
    }
    void throwApiErrorTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        try {
            throwApiError(reply(422, body));
        } catch (const MaintenanceWindowException&) {
            QFAIL("not a maintenance refusal");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode, 422);
            QCOMPARE(e.error, message);
        }
    }

    void throwApiErrorMaintenanceWindow()
    {
        try {
            // Without nextWindow and canOverride, the exception carries an empty nextWindow and
            // canOverride false.
            throwApiError(reply(409, R"({"error":"closed","outsideMaintenanceWindow":true})"));
            QFAIL("no exception");
        } catch (const MaintenanceWindowException& e) {
            QCOMPARE(e.error, QStringLiteral("closed"));
            QVERIFY(!e.nextWindow);
            QVERIFY(!e.canOverride);
        }
        try {
            throwApiError(reply(409,
                R"({"error":"closed","outsideMaintenanceWindow":true,)"
                R"("nextWindow":"2024-05-01T22:00:00Z","canOverride":true})"));
            QFAIL("no exception");
        } catch (const MaintenanceWindowException& e) {
            // nextWindow is decoded into a UTC instant, and canOverride follows the JSON boolean.
            QCOMPARE(*e.nextWindow, QDateTime(QDate(2024, 5, 1), QTime(22, 0), Qt::UTC));
            QVERIFY(e.canOverride);
        }
        try {
            // Only the JSON boolean true marks a maintenance refusal; this one stays an ordinary
            // ApiException with status 409.
            throwApiError(reply(409, R"({"error":"closed","outsideMaintenanceWindow":"true"})"));
            QFAIL("no exception");
        } catch (const MaintenanceWindowException&) {
            QFAIL("the text true is not true");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode, 409);
        }
        // A non-text "error" is a type error, not an ApiException.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, throwApiError(reply(400, R"({"error":5})")));
    }

    void failureStyles()
    {
        // body-text: the whole text, untrimmed, never decoded
        try {
            expectStatus(reply(500, " oops\n", "text/plain"), {200}, Failure::BodyText);
            QFAIL("accepted");
        } catch (const ApiException& e) {
            QCOMPARE(e.error, QStringLiteral(" oops\n"));
        }
        // error-field: "error" or the whole text; not JSON is a format error
        try {
            expectStatus(reply(404, R"({"error":"not found"})"), {200}, Failure::ErrorField);
            QFAIL("accepted");
        } catch (const ApiException& e) {
            // toString has the form "ApiException(status): error".
            QCOMPARE(e.toString(), QStringLiteral("ApiException(404): not found"));
        }
        try {
            // With no "error" field, the whole body text is the message.
            expectStatus(reply(404, R"({"other":1})"), {200}, Failure::ErrorField);
            QFAIL("accepted");
        } catch (const ApiException& e) {
            QCOMPARE(e.error, QStringLiteral(R"({"other":1})"));
        }
        // A body that is not JSON is a parse error, and a JSON array is a type error because no
        // field can be read from it.
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, expectStatus(reply(502, "<html>"), {200}, Failure::ErrorField));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, expectStatus(reply(502, "[1]"), {200}, Failure::ErrorField));
        // trimmed error-field: never anything but ApiException
        try {
            expectStatus(reply(409, "  busy \n", "text/plain"), {204}, Failure::TrimmedErrorField);
            QFAIL("accepted");
        } catch (const ApiException& e) {
            QCOMPARE(e.error, QStringLiteral("busy"));
        }
        try {
            // A non-text "error" does not raise a type error here; the whole body becomes the
            // message.
            expectStatus(reply(409, R"({"error":7})"), {204}, Failure::TrimmedErrorField);
            QFAIL("accepted");
        } catch (const ApiException& e) {
            QCOMPARE(e.error, QStringLiteral(R"({"error":7})"));
        }
        // exact status: a 200 is no 201
        QVERIFY_THROWS_EXCEPTION(ApiException, expectStatus(reply(200, "{}"), {201}, Failure::BodyText));
        expectStatus(reply(201, "{}"), {201}, Failure::BodyText);
    }

    void opResultDecoding()
    {
        // A 500 carrying a result shape is decoded as a failed result, not raised.
        auto r = decodeOpResult<TestOpResult>(reply(500, R"({"success":false,"error":"no space"})"));
        QVERIFY(!r.success);
        QCOMPARE(r.error, QStringLiteral("no space"));
        try {
            // A body without "success" is raised as an ApiException with the reply's own status,
            // 200 here, and its "error" text.
            decodeOpResult<TestOpResult>(reply(200, R"({"error":"odd"})"));
            QFAIL("decoded");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode, 200);
            QCOMPARE(e.error, QStringLiteral("odd"));
        }
        try {
            // With neither field present, the whole body is the message.
            decodeOpResult<TestOpResult>(reply(200, R"({"x":1})"));
            QFAIL("decoded");
        } catch (const ApiException& e) {
            QCOMPARE(e.error, QStringLiteral(R"({"x":1})"));
        }
        // A body that is not JSON is a parse error, not an ApiException.
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, decodeOpResult<TestOpResult>(reply(200, "nope")));
    }

    void replyCharsets_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString eAcute = QString(QChar(0xE9));
        // Worked: the bytes C3 A9 read as UTF-8 give one character, U+00E9. With no content type
        // they are read as Latin-1 and give the two characters U+00C3 and U+00A9.
        QTest::newRow("json is utf-8") << QByteArray("application/json") << QByteArray("\xC3\xA9") << eAcute;
        QTest::newRow("no type is latin-1")
            << QByteArray() << QByteArray("\xC3\xA9") << QString(QChar(0xC3)) + QChar(0xA9);
        QTest::newRow("text without charset is latin-1") << QByteArray("text/plain") << QByteArray("\xE9") << eAcute;
        // A quoted charset name is accepted, and an unknown one falls back to Latin-1.
        QTest::newRow("named charset") << QByteArray("text/plain; charset=\"UTF-8\"") << QByteArray("\xC3\xA9")
                                       << eAcute;
        QTest::newRow("unknown charset is latin-1")
            << QByteArray("text/plain; charset=x-none") << QByteArray("\xE9") << eAcute;
    }
    void replyCharsets()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(reply(200, body, type).text(), text);
    }

    // UTF-8 JSON is parsed from its bytes: malformed UTF-8 is a format error there too, a byte order mark
    // is skipped, and a JSON reply in another charset is still read through its text.
    void malformedUtf8IsAFormatError()
    {
        // Malformed UTF-8 is a parse error even through text(), not replacement characters.
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, reply(200, "\xFF\xFE").text());
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, reply(200, "[\"\xC3\"]").json());
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, reply(200, "[\"\xED\xA0\x80\"]").json());
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, reply(200, "[\"a\"]\xFF").json());
        // A leading byte order mark is skipped before parsing.
        QCOMPARE(reply(200, "\xEF\xBB\xBF[\"\xC3\xA9\"]").json(), Json::array({"\xC3\xA9"}));
        QCOMPARE(reply(200, "[\"\xC3\xA9\"]", "application/json; charset=UTF-8").json(), Json::array({"\xC3\xA9"}));
        // A Latin-1 JSON reply is read through its text, so the byte E9 becomes the two-byte UTF-8
        // form in the parsed string.
        QCOMPARE(reply(200, "[\"\xE9\"]", "application/json; charset=latin1").json(), Json::array({"\xC3\xA9"}));
    }

    void addressesOnTheWire()
    {
        FakeControlPlane fake;
        fake.onJson("*", "/*", FakeJson::object());
        ApiClient client(fake.baseUrl());
        api::Query q;
        // Covers the query rules shown in the target below: a space becomes '+', '&' inside a
        // value is escaped, an empty value leaves a bare key, a list repeats its key, and
        // non-ASCII is sent as percent-encoded UTF-8.
        q.add("a b", "c&d").add("empty", "").add("tag", QStringList{"x", "y z"}).add("u", QStringLiteral("\u00e9"));
        // enc and seg both escape '/', space, '?' and '#', so neither part can add a segment,
        // query or fragment.
        test::await(client.get("/api/things/" + api::enc("a/b c") + "/" + api::seg("id?x#1 2"), q));
        QCOMPARE(fake.last().target,
            QByteArray("/api/things/a%2Fb%20c/id%3Fx%231%202?a+b=c%26d&empty&tag=x&tag=y+z&u=%C3%A9"));
        // An empty Query still appends "?", while omitting the query sends the path alone.
        test::await(client.get("/api/empty", api::Query()));
        QCOMPARE(fake.last().target, QByteArray("/api/empty?"));
        test::await(client.get("/api/none"));
        QCOMPARE(fake.last().target, QByteArray("/api/none"));
    }

    void identifiersCannotRetargetARequest_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("segment");
        // Letters, digits and ": @ + = , ~ - _ ." stay literal, so ordinary ids and image digests
        // keep their form.
        QTest::newRow("usual") << "srv-1_a.b:c@d+e=f,g~h" << QByteArray("srv-1_a.b:c@d+e=f,g~h");
        QTest::newRow("digest") << "sha256:0a1b" << QByteArray("sha256:0a1b");
        QTest::newRow("slash") << "../../users/x" << QByteArray("..%2F..%2Fusers%2Fx");
        QTest::newRow("query and fragment") << "a?b#c" << QByteArray("a%3Fb%23c");
        // '%' is escaped as well, so "a%2Fb" becomes "a%252Fb" and cannot decode into a slash on
        // the server.
        QTest::newRow("percent") << "a%2Fb" << QByteArray("a%252Fb");
        QTest::newRow("space and control") << "a b\n" << QByteArray("a%20b%0A");
        QTest::newRow("non-ascii") << QStringLiteral("\u00e9") << QByteArray("%C3%A9");
        // "." and ".." are fully encoded so they cannot act as dot segments.
        QTest::newRow("dot") << "." << QByteArray("%2E");
        QTest::newRow("dot dot") << ".." << QByteArray("%2E%2E");
    }
    void identifiersCannotRetargetARequest()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, segment);
        QCOMPARE(api::seg(id), segment);
    }

    void dotSegmentsAreRefusedBeforeSending()
    {
        FakeControlPlane fake;
        fake.onJson("*", "/*", FakeJson::object());
        ApiClient client(fake.baseUrl());
        // The client still recognises an encoded ".." segment and throws before anything is sent,
        // as the empty request list shows.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, test::await(client.del("/api/users/" + api::seg(".."))));
        QVERIFY(fake.requests.isEmpty());
    }

    // "a//b" reaches another resource on servers that merge slashes: an operation whose path needs an
    // id it was given empty fails without sending, also where the client builds the path before its
    // first step, and a stream gets no address at all.
    void emptyIdsAreRefusedBeforeSending()
    {
        FakeControlPlane fake;
        fake.onJson("*", "/*", FakeJson::object());
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("t");
        // seg refuses an empty id outright.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, api::seg(QString()));
        // Returns the invalid_argument text, or empty text for any other outcome, so each refusal
        // can be compared with the expected message.
        const auto refused = [](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::invalid_argument& e) {
                return QString::fromUtf8(e.what());
            } catch (...) {
            }
            return QString();
        };
        const QString why = QStringLiteral("Refused a request that needs an id it does not have");
        // The refusal reaches the task as its failure, with the same message for every operation.
        QCOMPARE(refused(test::failureOf(client.deleteUser(QString()))), why);
        QCOMPARE(refused(test::failureOf(client.updateUserRole(QString(), QStringLiteral("admin")))), why);
        QCOMPARE(refused(test::failureOf(client.redeployDeployment(QString()))), why);
        QCOMPARE(refused(test::failureOf(client.approveDeploymentRequest(QString(), QStringLiteral("ok")))), why);
        QVERIFY(fake.requests.isEmpty());

        QVERIFY(client.serverStreamUri(QStringLiteral("s1")).isValid());
        // The stream builders return an invalid QUrl for an empty id instead of throwing.
        QVERIFY(!client.serverStreamUri(QString()).isValid());
        QVERIFY(!client.containerLogsStreamUri(QStringLiteral("s1"), QString()).isValid());
        QVERIFY(!client.containerExecUri(QString(), QStringLiteral("c1")).isValid());
        QVERIFY(!client.hostExecUri(QString()).isValid());
        QVERIFY(!client.buildStreamUri(QString()).isValid());
        QVERIFY(!client.deploymentStreamUri(QString()).isValid());
    }

    void networkFailureHasNoStatus()
    {
        // A port bound without listening refuses connections, and no other program can listen on it
        // meanwhile (a port just closed could be taken by any server on the machine, which would answer).
        QTcpSocket bound;
        QVERIFY(bound.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
        ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(bound.localPort()));
        client.token = QStringLiteral("t");
        bool hooked = false;
        client.onUnauthorized = [&](const QString&) { hooked = true; };
        // A refused connection has no status, so the hook stays silent even though a token was
        // sent.
        QVERIFY_THROWS_EXCEPTION(NetworkException, test::await(client.get("/api/x")));
        QVERIFY(!hooked);
    }

    void cookiesAreNeverKept()
    {
        FakeControlPlane fake;
        HttpResponse withCookie = HttpResponse::json(200, FakeJson::object());
        withCookie.headers.append({QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")});
        fake.on("GET", "/api/a", withCookie);
        fake.onJson("GET", "/api/b", FakeJson::object());
        ApiClient client(fake.baseUrl());
        test::await(client.get("/api/a"));
        test::await(client.get("/api/b"));
        // The cookie set by /api/a is not sent back on the next request.
        QVERIFY(!fake.last().hasHeader("Cookie"));
    }

    // Destroying the client ends an open request on either transport, held by the control plane or not
    // yet sent: the awaiting task resumes with the cancelled error, nothing it left behind is touched.
    void clientDestroyedMidRequest_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("held");
        addTransportRows("held by the control plane", true);
        addTransportRows("not sent yet", false);
    }
    void clientDestroyedMidRequest()
    {
        QFETCH(bool, background);
        QFETCH(bool, held);
        FakeControlPlane fake;
        auto deferred = fake.defer("GET", "/api/slow");
        // Created with new so it can be deleted while its task is still running.
        auto* client = new ApiClient(fake.baseUrl());
        client->token = QStringLiteral("t");
        bool hooked = false;
        client->onUnauthorized = [&](const QString&) { hooked = true; };
        auto task = client->get("/api/slow", {}, transport(background));
        // Held rows wait until the fake holds the request; the other rows delete the client before
        // the request leaves.
        if (held)
            QTRY_VERIFY(deferred->pending());
        delete client;
        // The task resumes with the cancellation text, and the hook does not run for a request
        // that never got a status.
        QCOMPARE(networkFailureOf(std::move(task)), QStringLiteral("The request was cancelled"));
        QVERIFY(!hooked);
    }

    // A transfer that breaks after the status line is a network failure, not a reply to decode; a
    // complete refusal stays a reply with its status.
    void brokenTransferAfterTheStatus_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("status"); // 0: NetworkException
        // A status line and headers without their terminator; each row appends its length, its end
        // of headers and its body.
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Worked: Content-Length announces 100 bytes, 5 arrive and the connection is reset, so the
        // result is a NetworkException, not a short body to decode.
        QTest::newRow("reset after the status line")
            << QByteArray(ok + "Content-Length: 100\r\n\r\n{\"id\"") << true << 0;
        QTest::newRow("closed before the body ended") << QByteArray(ok + "Content-Length: 100\r\n\r\n[") << false << 0;
        // A gzip header over plain bytes cannot be decoded, which also counts as a network
        // failure.
        QTest::newRow("body that does not decompress")
            << QByteArray(ok + "Content-Encoding: gzip\r\nContent-Length: 8\r\n\r\nnot gzip") << false << 0;
        QTest::newRow("refusal cut short")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 50\r\n\r\nno") << true << 0;
        // Exactly the announced 2 bytes arrive, so the 404 is a complete reply and surfaces as an
        // ApiException with that status.
        QTest::newRow("complete refusal")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno") << false << 404;
        QTest::newRow("complete server error")
            << QByteArray("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 4\r\n\r\ndown") << false << 502;
    }
    void brokenTransferAfterTheStatus()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, reset);
        QFETCH(int, status);
        RawServer server(answer, reset);
        ApiClient client(server.baseUrl());
        client.token = QStringLiteral("t");
        // listServers refuses any status other than success, so a complete 404 or 502 surfaces as
        // an ApiException.
        const std::exception_ptr failure = test::failureOf(client.listServers());
        QVERIFY(failure);
        if (status == 0) {
            QVERIFY_THROWS_EXCEPTION(NetworkException, std::rethrow_exception(failure));
            // Every NetworkException row gets the same connection message from describeLoadError.
            QCOMPARE(describeLoadError(failure),
                QStringLiteral("Couldn't reach the control plane. Check your connection and try again."));
        } else {
            try {
                std::rethrow_exception(failure);
            } catch (const ApiException& e) {
                QCOMPARE(e.statusCode, status);
            } catch (...) {
                QFAIL("a complete reply is an ApiException");
            }
        }
    }

    // A body arrives in pieces and is read as it comes; on the UI thread one above a megabyte is joined on
    // the thread pool, on the network thread it is joined there. Whatever its size and transport, the
    // operation gets the bytes sent, in order, with the status.
    void bodiesArriveWhole_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        addTransportRows("empty", 0, 200);
        addTransportRows("small", 37, 200);
        // (1 << 20) - 5 is 1048571 bytes, just under a megabyte; the large rows are 5242883 bytes
        // and a 3145728-byte 503.
        addTransportRows("just under the pool's share", (1 << 20) - 5, 200);
        addTransportRows("large", 5 * (1 << 20) + 3, 200);
        addTransportRows("large refusal", 3 * (1 << 20), 503);
    }
    void bodiesArriveWhole()
    {
        QFETCH(bool, background);
        QFETCH(int, size);
        QFETCH(int, status);
        QByteArray body(size, Qt::Uninitialized);
        // The letter shifts with each byte and with each 4096-byte block, so misordered or
        // repeated pieces differ: i = 0 gives 'a', i = 1 gives 'h', and i = 4096 gives (28672 + 1)
        // % 26 = 21, which is 'v'.
        for (int i = 0; i < size; ++i)
            body[i] = char('a' + (i * 7 + i / 4096) % 26);
        FakeControlPlane fake;
        fake.on("GET", "/api/blob", HttpResponse::text(status, body, "application/octet-stream"));
        ApiClient client(fake.baseUrl());
        const HttpReply reply = test::await(client.get("/api/blob", {}, transport(background)));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.contentType, QByteArray("application/octet-stream"));
        // Sizes are compared first so a length mismatch is reported plainly before the full
        // comparison.
        QCOMPARE(reply.body.size(), body.size());
        QVERIFY(reply.body == body);
    }

    // A fleet list of several megabytes reads as the same records as its bytes decoded at once, and a
    // refusal that large or a large body that is not JSON fails as a small one does; a refused token
    // is still reported.
    void largeFleetListReadsAsItsBytes()
    {
        Json list = Json::array();
        // 12000 records with long container ids make the dump pass 2 MB, as checked below.
        for (int i = 0; i < 12000; ++i)
            list.push_back({{"serverId", "srv-" + std::to_string(i % 40)}, {"serverName", "edge"},
                {"containerId", std::string(64, char('a' + i % 26)) + std::to_string(i)},
                {"name", "web-" + std::to_string(i)}, {"state", i % 3 ? "running" : "exited"},
                {"image", test::numbered("registry.example/app:", i % 9)},
                {"ports", {{{"privatePort", 80}, {"publicPort", 8000 + i % 1000}, {"type", "tcp"}}}},
                {"tags", {"team-" + std::to_string(i % 5)}}});
        const QByteArray body = QByteArray::fromStdString(list.dump());
        QVERIFY(body.size() > 2 * (1 << 20));
        FakeControlPlane fake;
        fake.on("GET", "/api/containers", HttpResponse::text(200, body, "application/json"));
        ApiClient client(fake.baseUrl());
        const QList<FleetContainer> read = test::await(client.listContainers());
        // Decoding the same bytes from a directly built reply serves as the reference, with no
        // network or threads involved.
        const QList<FleetContainer> direct = ApiClient::decodeContainerList(reply(200, body));
        QCOMPARE(read.size(), 12000);
        QCOMPARE(read.size(), direct.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].container.containerId, direct[i].container.containerId);
            QCOMPARE(read[i].container.name, direct[i].container.name);
            QCOMPARE(read[i].container.image, direct[i].container.image);
            QCOMPARE(read[i].container.ports.size(), 1);
            QCOMPARE(read[i].container.ports[0].publicPort, direct[i].container.ports[0].publicPort);
            QCOMPARE(read[i].tags, direct[i].tags);
        }

        // A refusal over 3 MB, compared through Latin-1 because its bytes are plain ASCII.
        const QByteArray refusal = "no such fleet " + QByteArray(3 << 20, 'x');
        fake.on("GET", "/api/containers", HttpResponse::text(404, refusal));
        client.token = QStringLiteral("t");
        QString refused;
        client.onUnauthorized = [&](const QString& token) { refused = token; };
        try {
            test::await(client.listContainers());
            QFAIL("a refusal raises");
        } catch (const ApiException& e) {
            QCOMPARE(e.statusCode, 404);
            QCOMPARE(e.error, QString::fromLatin1(refusal));
        }
        // A 404 does not call the hook, even with a token set.
        QVERIFY(refused.isEmpty());

        // Dropping the last byte removes the closing ']', so the large body fails as a parse
        // error.
        fake.on("GET", "/api/containers", HttpResponse::text(200, body.chopped(1), "application/json"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.listContainers()));

        fake.on("GET", "/api/containers", HttpResponse::text(401, refusal));
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(client.listContainers()));
        // A 401 of the same size still raises and reports the token it carried.
        QCOMPARE(refused, QStringLiteral("t"));
    }

    void exceptionTextForm()
    {
        QCOMPARE(ApiException(404, "not found").toString(), QStringLiteral("ApiException(404): not found"));
        // An empty message still keeps the trailing ": ".
        QCOMPARE(errorText(std::make_exception_ptr(ApiException(500, ""))), QStringLiteral("ApiException(500): "));
    }

    void streamAddresses()
    {
        ApiClient client(QStringLiteral("http://localhost:8080"));
        // http becomes ws, and without a token the query is a bare "?".
        QCOMPARE(client.serverStreamUri("s1").toEncoded(), QByteArray("ws://localhost:8080/api/servers/s1/stream?"));
        client.token = QStringLiteral("a b");
        // 14:00 at +02:00 is sent as 12:00:00.000Z, with the colons percent-encoded in the query.
        const QDateTime since(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(2 * 3600));
        const QDateTime until(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC);
        // The token is query-encoded ("a b" becomes a+b), and the extra containers are joined with
        // ',' and encoded as %2C.
        QCOMPARE(client.containerLogsStreamUri("s1", "c1", since, until, {"c2", "c3"}).toEncoded(),
            QByteArray("ws://localhost:8080/api/servers/s1/containers/c1/logs/stream?token=a+b"
                       "&since=2024-05-01T12%3A00%3A00.000Z&until=2024-05-01T12%3A30%3A00.000Z&with=c2%2Cc3"));
        QCOMPARE(client.containerLogsStreamUri("s1", "c1").toEncoded(),
            QByteArray("ws://localhost:8080/api/servers/s1/containers/c1/logs/stream?token=a+b"));
        // Exec addresses default to 80 columns and 24 rows.
        QCOMPARE(client.containerExecUri("s1", "c1").toEncoded(),
            QByteArray("ws://localhost:8080/api/servers/s1/containers/c1/exec?token=a+b&cols=80&rows=24"));
        QCOMPARE(client.hostExecUri("s1").toEncoded(),
            QByteArray("ws://localhost:8080/api/servers/s1/exec?token=a+b&cols=80&rows=24"));
        QCOMPARE(
            client.buildStreamUri("b1").toEncoded(), QByteArray("ws://localhost:8080/api/builds/b1/stream?token=a+b"));
        // Ids in the path are percent-encoded, so "d 1" becomes d%201.
        QCOMPARE(client.deploymentStreamUri("d 1").toEncoded(),
            QByteArray("ws://localhost:8080/api/deployments/d%201/stream?token=a+b"));
        ApiClient secure(QStringLiteral("https://cp.example:9443"));
        // https becomes wss, and the port is kept.
        QCOMPARE(secure.buildStreamUri("b").toEncoded(), QByteArray("wss://cp.example:9443/api/builds/b/stream?"));
    }
};

} // namespace tst_api_client_core

VORNICK_TEST_GUILESS_MAIN(tst_api_client_core, TestApiClientCore)
#include "tst_api_client_core.moc"
