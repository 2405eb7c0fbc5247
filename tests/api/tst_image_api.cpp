/*
 * Tests the image, image-policy and registry calls of ApiClient. wire_data describes every call
 * once with wire::row or wire::opResultRow: the call itself, the method, target and body it must
 * send, the accepted status with its answer, an error style and a second status. The wire slot
 * then runs all rows through wire::check. The remaining slots drive a FakeControlPlane or decode
 * records directly. They check that operation results are read whatever the status, that a stored
 * scan may be missing, and that ImageSummary shortens ids and converts times. They also check
 * record defaults and required keys, and that one bad element fails a whole list.
 */
#include "api/images_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_image_api {

using wire::Style;

class TestImageApi : public QObject {
    Q_OBJECT

private slots:
    void wire_data()
    {
        wire::addColumns();
        // The smallest valid list and object answers, shared by the rows below.
        const QByteArray list = "[]", object = "{}";
        // With no server id, and with an empty one, the target keeps a bare trailing '?' and
        // carries no serverId key.
        wire::row("listImages all", wire::call([](ApiClient& c) { return c.listImages(); }), "GET", "/api/images?", "",
            200, list, Style::BodyText, 500);
        wire::row("listImages empty server", wire::call([](ApiClient& c) { return c.listImages(""); }), "GET",
            "/api/images?", "", 200, list, Style::BodyText, 500);
        wire::row("listImages one server", wire::call([](ApiClient& c) { return c.listImages("srv-1"); }), "GET",
            "/api/images?serverId=srv-1", "", 200, list, Style::BodyText, 500);
        // Image ids go into the path with their colon unescaped. In query values, as in
        // imageUpdateAvailable below, the colon becomes %3A.
        wire::row("inspectImage", wire::call([](ApiClient& c) { return c.inspectImage("srv-1", "sha256:ab12"); }),
            "GET", "/api/servers/srv-1/images/sha256:ab12/inspect", "", 200, object, Style::ErrorField, 404);
        // removeImage always ends its target with '?', and force=true appears only when it is
        // asked for.
        wire::opResultRow("removeImage", wire::call([](ApiClient& c) { return c.removeImage("srv-1", "sha256:ab12"); }),
            "DELETE", "/api/servers/srv-1/images/sha256:ab12?", "");
        wire::opResultRow("removeImage forced",
            wire::call([](ApiClient& c) { return c.removeImage("srv-1", "sha256:ab12", true); }), "DELETE",
            "/api/servers/srv-1/images/sha256:ab12?force=true", "");
        // "all" is always sent as a boolean, even when it is false.
        wire::opResultRow("pruneImages dangling",
            wire::call([](ApiClient& c) { return c.pruneImages("srv-1", false); }), "POST",
            "/api/servers/srv-1/images/prune", R"({"all":false})");
        wire::opResultRow("pruneImages all", wire::call([](ApiClient& c) { return c.pruneImages("srv-1", true); }),
            "POST", "/api/servers/srv-1/images/prune", R"({"all":true})");
        // An empty registry id leaves the registryId key out of the body altogether.
        wire::opResultRow("pullImage", wire::call([](ApiClient& c) { return c.pullImage("srv-1", "nginx:1.25", ""); }),
            "POST", "/api/servers/srv-1/images/pull", R"({"imageRef":"nginx:1.25"})");
        wire::opResultRow("pullImage from registry",
            wire::call([](ApiClient& c) { return c.pullImage("srv-1", "nginx:1.25", "reg-1"); }), "POST",
            "/api/servers/srv-1/images/pull", R"({"imageRef":"nginx:1.25","registryId":"reg-1"})");
        // Every field of the request goes into the query in the order serverId, imageId, ref, with
        // ':' escaped.
        wire::row("imageUpdateAvailable", wire::call([](ApiClient& c) {
            return c.imageUpdateAvailable({.serverId = "srv-1", .imageId = "sha256:ab12", .ref = "nginx:1.25"});
        }),
            "GET", "/api/images/newer?serverId=srv-1&imageId=sha256%3Aab12&ref=nginx%3A1.25", "", 200, object,
            Style::ErrorField, 502);
        // Slashes and the colon in the image reference are escaped inside the ref query value.
        wire::row("getImageScan", wire::call([](ApiClient& c) { return c.getImageScan("ghcr.io/a/b:1"); }), "GET",
            "/api/images/scan?ref=ghcr.io%2Fa%2Fb%3A1", "", 200, object, Style::BodyText, 500);
        wire::row("scanImage", wire::call([](ApiClient& c) { return c.scanImage("nginx:1.25"); }), "POST",
            "/api/images/scan", R"({"imageRef":"nginx:1.25"})", 200, object, Style::ErrorField, 500);
        wire::row("listApprovedImages", wire::call([](ApiClient& c) { return c.listApprovedImages(); }), "GET",
            "/api/image-policies", "", 200, list, Style::BodyText, 500);
        // The note is sent even when it is empty, and this create call is accepted with 201.
        wire::row("createApprovedImage", wire::call([](ApiClient& c) { return c.createApprovedImage("nginx:*", ""); }),
            "POST", "/api/image-policies", R"({"pattern":"nginx:*","note":""})", 201, object, Style::BodyText, 200);
        wire::row("deleteApprovedImage", wire::call([](ApiClient& c) { return c.deleteApprovedImage("pol-1"); }),
            "DELETE", "/api/image-policies/pol-1", "", 204, "", Style::BodyText, 200);
        wire::row("getImagePolicyEnabled", wire::call([](ApiClient& c) { return c.getImagePolicyEnabled(); }), "GET",
            "/api/image-policies/settings", "", 200, object, Style::BodyText, 500);
        // The switch is changed with PATCH and a 204 answer that has no body.
        wire::row("setImagePolicyEnabled", wire::call([](ApiClient& c) { return c.setImagePolicyEnabled(false); }),
            "PATCH", "/api/image-policies/settings", R"({"enabled":false})", 204, "", Style::BodyText, 200);
        wire::row("listRegistries", wire::call([](ApiClient& c) { return c.listRegistries(); }), "GET",
            "/api/registries", "", 200, list, Style::BodyText, 500);
        // Username and password that are not given still go out as empty strings.
        wire::row("createRegistry empty account", wire::call([](ApiClient& c) {
            return c.createRegistry({.name = "Hub", .url = "https://registry.example"});
        }),
            "POST", "/api/registries", R"({"name":"Hub","url":"https://registry.example","username":"","password":""})",
            201, object, Style::BodyText, 200);
        wire::row("createRegistry", wire::call([](ApiClient& c) {
            return c.createRegistry(
                {.name = "Hub", .url = "https://r.example", .username = "bob", .password = "s3cret"});
        }),
            "POST", "/api/registries",
            R"({"name":"Hub","url":"https://r.example","username":"bob","password":"s3cret"})", 201, object,
            Style::BodyText, 200);
        wire::row("deleteRegistry", wire::call([](ApiClient& c) { return c.deleteRegistry("reg-1"); }), "DELETE",
            "/api/registries/reg-1", "", 204, "", Style::BodyText, 200);
        // A space in a query value becomes '+', unlike path segments, where the Kubernetes tests
        // expect %20.
        wire::row("searchRegistries", wire::call([](ApiClient& c) { return c.searchRegistries("red is"); }), "GET",
            "/api/registries/search?query=red+is", "", 200, list, Style::BodyText, 500);
        wire::row("searchRegistries in registry",
            wire::call([](ApiClient& c) { return c.searchRegistries("redis", "reg-1"); }), "GET",
            "/api/registries/search?query=redis&registryId=reg-1", "", 200, list, Style::BodyText, 500);
        // The slash in the image name is escaped in the query value.
        wire::row("listImageTags", wire::call([](ApiClient& c) { return c.listImageTags("library/redis"); }), "GET",
            "/api/registries/tags?image=library%2Fredis", "", 200, list, Style::BodyText, 500);
        wire::row("listImageTags in registry",
            wire::call([](ApiClient& c) { return c.listImageTags("redis", "reg-1"); }), "GET",
            "/api/registries/tags?image=redis&registryId=reg-1", "", 200, list, Style::BodyText, 500);
    }
    void wire() { wire::check(); }

    // Both answers are decoded into ImageOpResult, so a 409 yields a result with success false
    // rather than a failure. reclaimedBytes sent as 1536.7 is truncated to 1536.
    void opResultIsDecodedWhateverTheStatus()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/servers/{id}/images/prune", {{"success", true}, {"reclaimedBytes", 1536.7}}, 200);
        fake.onJson("DELETE", "/api/servers/{id}/images/{image}",
            {{"success", false}, {"error", "image is in use"}, {"imageId", "sha256:ab"}}, 409);
        ApiClient client(fake.baseUrl());
        const ImageOpResult pruned = test::await(client.pruneImages("srv-1", true));
        QVERIFY(pruned.success);
        QCOMPARE(pruned.reclaimedBytes, 1536);
        const ImageOpResult removed = test::await(client.removeImage("srv-1", "sha256:ab"));
        QVERIFY(!removed.success);
        QCOMPARE(removed.error, QStringLiteral("image is in use"));
    }

    void storedScanMayBeMissing()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // A 404 on the scan route gives an empty optional instead of a failure.
        fake.on("GET", "/api/images/scan", HttpResponse::text(404, "no scan"));
        QVERIFY(!test::await(client.getImageScan("nginx:1.25")));

        // highCount sent as the real 2.0 decodes to 2, and a vulnerability without fixedVersion
        // gets an empty string.
        fake.onJson("GET", "/api/images/scan",
            {{"criticalCount", 1}, {"highCount", 2.0},
                {"vulnerabilities", {{{"id", "CVE-2024-1"}, {"pkgName", "openssl"}, {"severity", "CRITICAL"}}}}});
        const auto scan = test::await(client.getImageScan("nginx:1.25"));
        QVERIFY(scan);
        QCOMPARE(scan->criticalCount, 1);
        QCOMPARE(scan->highCount, 2);
        QCOMPARE(scan->vulnerabilities.size(), 1);
        QCOMPARE(scan->vulnerabilities[0].fixedVersion, QString());

        // A 500 is a failure whose error keeps the body text exactly, leading space and trailing
        // newline included.
        fake.on("GET", "/api/images/scan", HttpResponse::text(500, " scanner down\n"));
        const auto failure = test::apiFailureOf(client.getImageScan("nginx:1.25"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 500);
        QCOMPARE(failure->error, QStringLiteral(" scanner down\n"));
    }

    void imageSummaryGetters_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shortId");
        // 64 hex characters. shortId drops a leading "sha256:" and keeps the first 12 characters,
        // and ids of 12 characters or fewer after that come back whole. A prefix that is not at
        // the start is not dropped, so "x-sha256:012" is the first 12 characters of the whole id.
        const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
        QTest::newRow("digest") << "sha256:" + hex << hex.left(12);
        QTest::newRow("no prefix") << hex << hex.left(12);
        QTest::newRow("short") << "ab12c"
                               << "ab12c";
        QTest::newRow("exactly 12 after prefix") << "sha256:0123456789ab"
                                                 << "0123456789ab";
        QTest::newRow("prefix only in the middle") << "x-sha256:0123456789ab"
                                                   << "x-sha256:012";
    }
    void imageSummaryGetters()
    {
        QFETCH(QString, id);
        QFETCH(QString, shortId);
        const auto image = ImageSummary::fromJson({{"serverId", "s"}, {"serverName", "n"}, {"id", id.toStdString()}});
        QCOMPARE(image.shortId(), shortId);
        // Without createdUnix, createdAt is the epoch in local time.
        QCOMPARE(image.createdAt(), QDateTime::fromMSecsSinceEpoch(0));
        QCOMPARE(image.createdAt().timeSpec(), Qt::LocalTime);
    }

    void imageSummaryCreatedAt()
    {
        // createdUnix is in seconds, and any fraction is dropped, so x and x.9 give the same UTC
        // time. A value of 2^60 seconds makes the conversion throw std::range_error.
        const auto at = [](Json createdUnix) {
            return ImageSummary::fromJson(
                {{"serverId", "s"}, {"serverName", "n"}, {"id", "i"}, {"createdUnix", createdUnix}})
                .createdAt();
        };
        QCOMPARE(at(1714564800), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(at(1714564800.9), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        QVERIFY_THROWS_EXCEPTION(std::range_error, at(Json(qint64(1) << 60)));
    }

    void recordDefaultsAndRequiredKeys()
    {
        // upToDate defaults to true, while note and username default to empty. A Registry without
        // url is refused.
        QVERIFY(ImageUpdateStatus::fromJson(Json::object()).upToDate);
        QVERIFY(!ImageUpdateStatus::fromJson({{"upToDate", false}}).upToDate);
        QCOMPARE(ApprovedImage::fromJson({{"id", "p"}, {"pattern", "nginx:*"}}).note, QString());
        QCOMPARE(Registry::fromJson({{"id", "r"}, {"name", "Hub"}, {"url", "u"}}).username, QString());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, Registry::fromJson({{"id", "r"}, {"name", "Hub"}}));
        // A key that is read but not kept still has to have its type.
        QVERIFY_THROWS_EXCEPTION(Json::type_error,
            ImageSummary::fromJson({{"serverId", "s"}, {"serverName", "n"}, {"id", "i"}, {"repoDigests", "sha256:x"}}));
        // Layers decode as a list of objects. An object whose sizeBytes is text is refused with
        // type_error.
        const auto detail = ImageDetail::fromJson(
            {{"id", "sha256:x"}, {"architecture", "arm64"}, {"layers", {{{"digest", "sha256:l1"}, {"sizeBytes", 5}}}}});
        QCOMPARE(detail.architecture, QStringLiteral("arm64"));
        QCOMPARE(detail.layers.size(), 1);
        QVERIFY_THROWS_EXCEPTION(Json::type_error, ImageDetail::fromJson({{"sizeBytes", "5"}}));
    }

    // Lists decode all-or-nothing. A second policy without pattern, or a number among the tags,
    // makes the whole call throw. Tags that are all strings come back as a QStringList in order.
    void oneBadElementLosesTheWholeList()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("GET", "/api/image-policies", {{{"id", "a"}, {"pattern", "x"}}, {{"id", "b"}}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listApprovedImages()));
        fake.onJson("GET", "/api/registries/tags", {"1.0", 2});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listImageTags("redis")));
        fake.onJson("GET", "/api/registries/tags", {"1.0", "latest"});
        QCOMPARE(test::await(client.listImageTags("redis")), QStringList({"1.0", "latest"}));
    }

    void imagePolicySwitch()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        // enabled defaults to false when missing. A non-boolean value, or an answer that is not an
        // object, throws type_error.
        fake.onJson("GET", "/api/image-policies/settings", Json::object());
        QVERIFY(!test::await(client.getImagePolicyEnabled()));
        fake.onJson("GET", "/api/image-policies/settings", {{"enabled", true}});
        QVERIFY(test::await(client.getImagePolicyEnabled()));
        fake.onJson("GET", "/api/image-policies/settings", {{"enabled", "yes"}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.getImagePolicyEnabled()));
        fake.onJson("GET", "/api/image-policies/settings", Json::array());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.getImagePolicyEnabled()));
    }
};

} // namespace tst_image_api

VORNICK_TEST_GUILESS_MAIN(tst_image_api, TestImageApi)
#include "tst_image_api.moc"
