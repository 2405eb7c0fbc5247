/*
 * Tests how ApiClient's network and volume calls map onto HTTP requests sent to a
 * FakeControlPlane, and how it decodes their replies. wire_data registers one row per call with
 * the request it must send and the replies to try, and wire() hands those rows to wire::check. The
 * other tests set a route on the fake, run the call through test::await or test::apiFailureOf, and
 * read the recorded request back from fake.last(). The last tests run the record decoders
 * directly, checking defaults for missing keys and Json::type_error for keys of the wrong type.
 */
#include "api/networks_volumes_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_network_volume_api {

using wire::Style;

class TestNetworkVolumeApi : public QObject {
    Q_OBJECT

private slots:
    // Each wire::row gives a call, then the method, target and body it must send, a success status
    // and reply body, a Style and a second status. Each opResultRow gives only the request side.
    void wire_data()
    {
        wire::addColumns();
        const QByteArray list = "[]", object = "{}";
        // With no server the target still ends in a bare "?" with an empty query. Row 24 shows
        // that a server id becomes the serverId query item.
        wire::row("listNetworks all", wire::call([](ApiClient& c) { return c.listNetworks(); }), "GET",
            "/api/networks?", "", 200, list, Style::BodyText, 500);
        wire::row("listNetworks one server", wire::call([](ApiClient& c) { return c.listNetworks("srv-2"); }), "GET",
            "/api/networks?serverId=srv-2", "", 200, list, Style::BodyText, 500);
        // An empty driver and a false internal flag are left out of the body, so only the name is
        // sent. Row 29 shows driver and internal appended after the name once they are set.
        wire::opResultRow("createNetwork plain",
            wire::call([](ApiClient& c) { return c.createNetwork("srv-1", "", false, "backend"); }), "POST",
            "/api/servers/srv-1/networks", R"({"name":"backend"})");
        wire::opResultRow("createNetwork internal overlay",
            wire::call([](ApiClient& c) { return c.createNetwork("srv-1", "overlay", true, "mesh"); }), "POST",
            "/api/servers/srv-1/networks", R"({"name":"mesh","driver":"overlay","internal":true})");
        wire::opResultRow("removeNetwork", wire::call([](ApiClient& c) { return c.removeNetwork("srv-1", "net-9f"); }),
            "DELETE", "/api/servers/srv-1/networks/net-9f", "");
        wire::opResultRow("connectContainerToNetwork",
            wire::call([](ApiClient& c) { return c.connectContainerToNetwork("srv-1", "net-9f", "c-1"); }), "POST",
            "/api/servers/srv-1/networks/net-9f/connect", R"({"containerId":"c-1"})");
        wire::opResultRow("disconnectContainerFromNetwork",
            wire::call([](ApiClient& c) { return c.disconnectContainerFromNetwork("srv-1", "net-9f", "c-1"); }), "POST",
            "/api/servers/srv-1/networks/net-9f/disconnect", R"({"containerId":"c-1"})");
        // An empty server id gives the same bare "?" target as listNetworks() with no argument.
        wire::row("listVolumes all", wire::call([](ApiClient& c) { return c.listVolumes(""); }), "GET", "/api/volumes?",
            "", 200, list, Style::BodyText, 500);
        wire::row("listVolumes one server", wire::call([](ApiClient& c) { return c.listVolumes("srv-3"); }), "GET",
            "/api/volumes?serverId=srv-3", "", 200, list, Style::BodyText, 500);
        wire::row("inspectVolume", wire::call([](ApiClient& c) { return c.inspectVolume("srv-1", "pgdata"); }), "GET",
            "/api/servers/srv-1/volumes/pgdata", "", 200, object, Style::ErrorField, 404);
        wire::opResultRow("createVolume", wire::call([](ApiClient& c) { return c.createVolume("srv-1", "", "cache"); }),
            "POST", "/api/servers/srv-1/volumes", R"({"name":"cache"})");
        wire::opResultRow("createVolume with driver",
            wire::call([](ApiClient& c) { return c.createVolume("srv-1", "local", "cache"); }), "POST",
            "/api/servers/srv-1/volumes", R"({"name":"cache","driver":"local"})");
        // Even without force the target keeps a trailing "?". Passing true appends force=true, as
        // row 53 shows.
        wire::opResultRow("removeVolume", wire::call([](ApiClient& c) { return c.removeVolume("srv-1", "cache"); }),
            "DELETE", "/api/servers/srv-1/volumes/cache?", "");
        wire::opResultRow("removeVolume forced",
            wire::call([](ApiClient& c) { return c.removeVolume("srv-1", "cache", true); }), "DELETE",
            "/api/servers/srv-1/volumes/cache?force=true", "");
        // Blanks in the server and volume path segments are sent as %20, and the new name travels
        // in the body as target. The accepted status here is 201, not 200.
        wire::row("cloneVolume", wire::call([](ApiClient& c) { return c.cloneVolume("srv 1", "pg data", "pg copy"); }),
            "POST", "/api/servers/srv%201/volumes/pg%20data/clone", R"({"target":"pg copy"})", 201, object,
            Style::Structured, 200);
        // An empty path still sends the path key, with no value. In row 62 the value "a/b c" is
        // encoded as a query value: the slash becomes %2F and the blank becomes "+".
        wire::row("listVolumeFiles root",
            wire::call([](ApiClient& c) { return c.listVolumeFiles("srv-1", "pgdata", ""); }), "GET",
            "/api/servers/srv-1/volumes/pgdata/files?path", "", 200, list, Style::Structured, 500);
        wire::row("listVolumeFiles below",
            wire::call([](ApiClient& c) { return c.listVolumeFiles("srv-1", "pgdata", "a/b c"); }), "GET",
            "/api/servers/srv-1/volumes/pgdata/files?path=a%2Fb+c", "", 200, list, Style::Structured, 500);
        // The success body is deliberately not JSON, because file content comes back unparsed.
        wire::row("readVolumeFile",
            wire::call([](ApiClient& c) { return c.readVolumeFile("srv-1", "pgdata", "conf/pg.conf"); }), "GET",
            "/api/servers/srv-1/volumes/pgdata/files/content?path=conf%2Fpg.conf", "", 200, "not json",
            Style::Structured, 404);
    }
    void wire() { wire::check(); }

    // Each row pairs a server id and a volume name with the encoded prefix both file calls must
    // build. Unreserved marks stay literal, while the slash, colon, "?", "#" and the UTF-8 bytes
    // of the accented letter are percent-encoded.
    void volumeFileSegmentsArePercentEncoded_data()
    {
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("plain") << "srv-1"
                               << "pgdata" << QByteArray("/api/servers/srv-1/volumes/pgdata");
        QTest::newRow("marks kept") << "a_b.c!~*'()"
                                    << "v-1" << QByteArray("/api/servers/a_b.c!~*'()/volumes/v-1");
        QTest::newRow("slash and colon") << "s/1"
                                         << "x:y" << QByteArray("/api/servers/s%2F1/volumes/x%3Ay");
        QTest::newRow("non-ascii") << QStringLiteral("s\u00e9") << "v?#"
                                   << QByteArray("/api/servers/s%C3%A9/volumes/v%3F%23");
    }
    void volumeFileSegmentsArePercentEncoded()
    {
        QFETCH(QString, serverId);
        QFETCH(QString, volume);
        QFETCH(QByteArray, prefix);
        FakeControlPlane fake;
        // The wildcard route answers any request with an empty array, so the listing call decodes
        // and only its target matters.
        fake.onJson("*", "/*", Json::array());
        ApiClient client(fake.baseUrl());
        test::await(client.listVolumeFiles(serverId, volume, "x"));
        QCOMPARE(fake.last().target, prefix + "/files?path=x");
        // The route switches to an empty 201, because cloneVolume accepts that status.
        fake.on("*", "/*", HttpResponse::empty(201));
        test::await(client.cloneVolume(serverId, volume, "copy"));
        QCOMPARE(fake.last().target, prefix + "/clone");
    }

    void writeVolumeFileSendsRawBytes()
    {
        FakeControlPlane fake;
        fake.on("PUT", "/api/servers/{id}/volumes/{name}/files/content", HttpResponse::empty(204));
        ApiClient client(fake.baseUrl());
        // The length is given explicitly so that the leading NUL byte survives. The JSON-like text
        // and the 0xFF byte show that the body is neither encoded nor parsed.
        const QByteArray bytes("\x00\xFF{\"not\":json}\n", 15);
        test::await(client.writeVolumeFile("srv-1", "my vol", "etc/app.conf", bytes));
        const HttpRequest request = fake.last();
        QCOMPARE(request.target, QByteArray("/api/servers/srv-1/volumes/my%20vol/files/content?path=etc%2Fapp.conf"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        // With no token set, no Authorization header is sent at all.
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.body, bytes);

        // Once a token is set, the next request carries it as a Bearer header.
        client.token = QStringLiteral("tok");
        // An empty path and an empty body still produce "?path" and the octet-stream content type.
        test::await(client.writeVolumeFile("srv-1", "v", "", QByteArray()));
        QCOMPARE(fake.last().header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(fake.last().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(fake.last().target, QByteArray("/api/servers/srv-1/volumes/v/files/content?path"));
        QVERIFY(fake.last().body.isEmpty());

        // Only 204 is accepted; a refusal that is not JSON is still an ApiException.
        fake.on("PUT", "/api/servers/{id}/volumes/{name}/files/content", HttpResponse::json(200, Json::object()));
        // A 200 reply is refused even though it carries a valid JSON body, and its status is
        // reported.
        QCOMPARE(test::apiFailureOf(client.writeVolumeFile("srv-1", "v", "f", "x"))->statusCode, 200);
        fake.on("PUT", "/api/servers/{id}/volumes/{name}/files/content", HttpResponse::text(413, "  too large \n"));
        const auto failure = test::apiFailureOf(client.writeVolumeFile("srv-1", "v", "f", "x"));
        QVERIFY(failure);
        // The text refusal body is trimmed of its surrounding blanks and newline before it becomes
        // the error.
        QCOMPARE(failure->error, QStringLiteral("too large"));
    }

    void readVolumeFileKeepsTheBytes()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // These 10 bytes include a NUL and a sequence that is not valid UTF-8. The reply is
        // labelled application/json, yet the bytes must come back exactly as sent.
        const QByteArray bytes("\xC3\x28 binary\x00", 10);
        fake.on("GET", "/api/servers/{id}/volumes/{name}/files/content",
            HttpResponse::text(200, bytes, "application/json"));
        QCOMPARE(test::await(client.readVolumeFile("srv-1", "v", "f")), bytes);
        fake.on("GET", "/api/servers/{id}/volumes/{name}/files/content", HttpResponse::empty(200));
        // An empty 200 reply yields an empty QByteArray rather than a failure.
        QCOMPARE(test::await(client.readVolumeFile("srv-1", "v", "f")), QByteArray());
    }

    void fileListing()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // Flags missing from an entry default to false. A sizeBytes of 12.5 must decode as 12.
        fake.onJson("GET", "/api/servers/{id}/volumes/{name}/files",
            {{{"name", "conf"}, {"isDirectory", true}}, {{"name", "log"}, {"isSymlink", true}, {"sizeBytes", 12.5}}});
        const auto entries = test::await(client.listVolumeFiles("srv-1", "v", ""));
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].isDirectory);
        QVERIFY(!entries[1].isDirectory);
        QVERIFY(entries[1].isSymlink);
        QCOMPARE(entries[1].sizeBytes, 12);
        // The second entry has no name, and that alone is enough to make decoding throw
        // Json::type_error.
        fake.onJson("GET", "/api/servers/{id}/volumes/{name}/files", {{{"name", "a"}}, {{"isDirectory", true}}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listVolumeFiles("srv-1", "v", "")));
        // A top-level object where a list is expected also throws.
        fake.onJson("GET", "/api/servers/{id}/volumes/{name}/files", Json::object());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listVolumeFiles("srv-1", "v", "")));
    }

    void opResultsAreResultsWhateverTheStatus()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // A 409 reply whose body has the op-result shape decodes to a result carrying success
        // false and the error text, not to a failure.
        fake.onJson("DELETE", "/api/servers/{id}/volumes/{name}",
            {{"success", false}, {"error", "volume is in use"}, {"name", "pgdata"}}, 409);
        const VolumeOpResult removed = test::await(client.removeVolume("srv-1", "pgdata"));
        QVERIFY(!removed.success);
        QCOMPARE(removed.error, QStringLiteral("volume is in use"));
        fake.onJson("POST", "/api/servers/{id}/networks", {{"success", true}, {"networkId", "n1"}}, 201);
        QVERIFY(test::await(client.createNetwork("srv-1", "", false, "n")).success);
        // A 404 reply whose body holds only an error key surfaces as an ApiException with that
        // status and text.
        fake.onJson("POST", "/api/servers/{id}/networks", {{"error", "no such server"}}, 404);
        const auto failure = test::apiFailureOf(client.createNetwork("srv-1", "", false, "n"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 404);
        QCOMPARE(failure->error, QStringLiteral("no such server"));
    }

    void inspectVolumeErrorMustBeJson()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // An HTML body makes the call throw Json::parse_error instead of ApiException, so the
        // refusal body of inspectVolume must be JSON.
        fake.on("GET", "/api/servers/{id}/volumes/{name}", HttpResponse::text(502, "<html>bad gateway</html>"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.inspectVolume("srv-1", "v")));
    }

    void volumeSummaryDefaults_data()
    {
        // Zero, negative and sub-one fractional values all give no createdAt. The value 1714564800
        // seconds must map to 2024-05-01 12:00 UTC.
        QTest::addColumn<Json>("createdUnix");
        QTest::addColumn<bool>("hasCreatedAt");
        QTest::newRow("absent") << Json() << false;
        QTest::newRow("zero") << Json(0) << false;
        QTest::newRow("negative") << Json(-5) << false;
        QTest::newRow("fraction below one") << Json(0.5) << false;
        QTest::newRow("set") << Json(1714564800) << true;
    }
    void volumeSummaryDefaults()
    {
        QFETCH(Json, createdUnix);
        QFETCH(bool, hasCreatedAt);
        Json o = Json::object();
        // The key is added only when the row supplies a value, so the "absent" row tests a missing
        // key, not a null one.
        if (!createdUnix.is_null())
            o["createdUnix"] = createdUnix;
        const VolumeSummary v = VolumeSummary::fromJson(o);
        QVERIFY(!v.orphaned); // a missing key must not unlock writes into a mounted volume
        // A missing name decodes to a null QString.
        QCOMPARE(v.name, QString());
        QCOMPARE(v.createdAt().has_value(), hasCreatedAt);
        if (hasCreatedAt)
            QCOMPARE(*v.createdAt(), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    }

    void recordsTypeTestUnkeptKeys()
    {
        const NetworkSummary empty = NetworkSummary::fromJson(Json::object());
        QCOMPARE(empty.id, QString());
        QVERIFY(!empty.internal);
        QVERIFY(empty.containerIds.isEmpty());
        QVERIFY(VolumeSummary::fromJson({{"orphaned", true}}).orphaned);
        // Keys that the record types check are still type-tested: labels with a number value, a
        // numeric networkId and a boolean name each throw Json::type_error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, NetworkSummary::fromJson({{"labels", {{"a", 1}}}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, NetworkOpResult::fromJson({{"success", true}, {"networkId", 7}}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, VolumeOpResult::fromJson({{"success", true}, {"name", false}}));
        // A createdUnix of 1e15 decodes, but reading the instant it implies throws
        // std::range_error.
        QVERIFY_THROWS_EXCEPTION(std::range_error, *VolumeSummary::fromJson({{"createdUnix", 1e15}}).createdAt());
    }
};

} // namespace tst_network_volume_api

// Supplies the test executable's entry point for this class, without a GUI application.
VORNICK_TEST_GUILESS_MAIN(tst_network_volume_api, TestNetworkVolumeApi)
#include "tst_network_volume_api.moc"
