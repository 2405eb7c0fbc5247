/*
 * Checks the container, schedule, log and AI-status calls of ApiClient against a fake control
 * plane, along with the JSON shapes their records write and read. wire_data registers one row per
 * call through the wire helpers, giving the expected method, target, body, success status, reply,
 * failure style and the status used to provoke a refusal. wire() hands each row to wire::check,
 * except a row whose refused status is 0. The other slots exercise decoding directly: operation
 * results that arrive inside a non-2xx reply, replies parsed before their status is judged,
 * optional and required keys, and Unix timestamps.
 */
#include "api/containers_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_container_api {

using wire::Style;

namespace {

// Sets every ContainerConfig field, including a port with hostPort 0 and both a read-only and a
// writable volume, so the recreate row shows which keys are written and which are dropped.
ContainerConfig fullConfig()
{
    ContainerConfig c;
    c.image = QStringLiteral("nginx:1.25");
    c.name = QStringLiteral("web");
    c.command = {"nginx", "-g", "daemon off;"};
    c.env = {"A=1"};
    // Fields are containerPort, hostPort and protocol; a hostPort of 0 is not written.
    c.ports = {{80, 8080, "tcp"}, {53, 0, "udp"}};
    // Fields are volumeName, target and readOnly; a readOnly of false is not written.
    c.volumes = {{"html", "/usr/share/nginx/html", true}, {"logs", "/var/log/nginx", false}};
    c.restartPolicyName = QStringLiteral("on-failure");
    c.restartPolicyMaxRetryCount = 5;
    c.nanoCpus = 1500000000;
    c.memoryLimitBytes = 268435456;
    c.memoryReservationBytes = 134217728;
    c.pidsLimit = 100;
    return c;
}

} // namespace

class TestContainerApi : public QObject {
    Q_OBJECT

private slots:
    // The last argument of each row is the status used for the refusal checks; 0 marks a call that
    // is never refused.
    void wire_data()
    {
        wire::addColumns();
        const QByteArray list = "[]", object = "{}";
        // Even without filters, the target ends in a bare question mark.
        wire::row("listContainers unfiltered", wire::call([](ApiClient& c) { return c.listContainers(); }), "GET",
            "/api/containers?", "", 200, list, Style::BodyText, 500);
        // Query keys come out in a fixed order, spaces are encoded as plus signs, and each tag
        // becomes its own tag parameter.
        wire::row("listContainers every filter", wire::call([](ApiClient& c) {
            return c.listContainers({.name = "web 1",
                .image = "nginx",
                .serverId = "srv-1",
                .status = "running",
                .ownerId = "u-1",
                .environment = "prod",
                .tags = {"team a", "db"}});
        }),
            "GET",
            "/api/containers?name=web+1&image=nginx&serverId=srv-1&status=running&ownerId=u-1"
            "&environment=prod&tag=team+a&tag=db",
            "", 200, list, Style::BodyText, 500);
        // An empty name is dropped from the query rather than sent as name with no value.
        wire::row("listContainers empty texts left out", wire::call([](ApiClient& c) {
            return c.listContainers({.name = "", .environment = "staging", .tags = {"x"}});
        }),
            "GET", "/api/containers?environment=staging&tag=x", "", 200, list, Style::BodyText, 500);
        // force is left out of the body unless requested; the forced row below adds force true.
        wire::row("bulkContainerAction", wire::call([](ApiClient& c) {
            return c.bulkContainerAction({{"srv-1", "c1"}, {"srv-2", "c2"}}, "stop");
        }),
            "POST", "/api/containers/bulk-action",
            R"({"targets":[{"serverId":"srv-1","containerId":"c1"},{"serverId":"srv-2","containerId":"c2"}],)"
            R"("action":"stop"})",
            200, R"({"results":[]})", Style::ErrorField, 500);
        wire::row("bulkContainerAction forced", wire::call([](ApiClient& c) {
            return c.bulkContainerAction({{"srv-1", "c1"}}, "remove", true);
        }),
            "POST", "/api/containers/bulk-action",
            R"({"targets":[{"serverId":"srv-1","containerId":"c1"}],"action":"remove","force":true})", 200,
            R"({"results":[]})", Style::ErrorField, 500);
        // inspect is a POST with an empty body, and its refusal is checked with 404.
        wire::row("inspectContainer", wire::call([](ApiClient& c) { return c.inspectContainer("srv-1", "c1"); }),
            "POST", "/api/servers/srv-1/containers/c1/inspect", "", 200, R"({"containerId":"c1"})", Style::ErrorField,
            404);
        // opResultRow fills in the rest of the row for calls that return a ContainerOpResult, so
        // these rows give only the request.
        wire::opResultRow("containerAction",
            wire::call([](ApiClient& c) { return c.containerAction("srv-1", "c1", "restart"); }), "POST",
            "/api/servers/srv-1/containers/c1/action", R"({"action":"restart"})");
        wire::opResultRow("containerAction forced",
            wire::call([](ApiClient& c) { return c.containerAction("srv-1", "c1", "remove", true); }), "POST",
            "/api/servers/srv-1/containers/c1/action", R"({"action":"remove","force":true})");
        // A config with only an image and a restart policy still writes name, as an empty string.
        wire::opResultRow("createContainer", wire::call([](ApiClient& c) {
            ContainerConfig config;
            config.image = "redis:7";
            config.restartPolicyName = "no";
            return c.createContainer("srv-1", config);
        }),
            "POST", "/api/servers/srv-1/containers", R"({"image":"redis:7","name":"","restartPolicyName":"no"})");
        // In the expected body the udp port has no hostPort and the logs volume has no readOnly,
        // matching the zero and false values in fullConfig.
        wire::opResultRow("recreateContainer",
            wire::call([](ApiClient& c) { return c.recreateContainer("srv-1", "c1", fullConfig()); }), "POST",
            "/api/servers/srv-1/containers/c1/recreate",
            R"({"image":"nginx:1.25","name":"web","command":["nginx","-g","daemon off;"],"env":["A=1"],)"
            R"("ports":[{"containerPort":80,"hostPort":8080,"protocol":"tcp"},{"containerPort":53,"protocol":"udp"}],)"
            R"("volumes":[{"volumeName":"html","target":"/usr/share/nginx/html","readOnly":true},)"
            R"({"volumeName":"logs","target":"/var/log/nginx"}],)"
            R"("restartPolicyName":"on-failure","restartPolicyMaxRetryCount":5,"nanoCpus":1500000000,)"
            R"("memoryLimitBytes":268435456,"memoryReservationBytes":134217728,"pidsLimit":100})");
        wire::opResultRow("cloneContainer",
            wire::call([](ApiClient& c) { return c.cloneContainer("srv-1", "c1", "web-copy"); }), "POST",
            "/api/servers/srv-1/containers/c1/clone", R"({"newName":"web-copy"})");
        wire::opResultRow("renameContainer",
            wire::call([](ApiClient& c) { return c.renameContainer("srv-1", "c1", "web-2"); }), "POST",
            "/api/servers/srv-1/containers/c1/rename", R"({"newName":"web-2"})");
        // Unlike ContainerConfig, resource limits write all four keys even when they are zero.
        wire::opResultRow("updateResourceLimits zeros",
            wire::call([](ApiClient& c) { return c.updateResourceLimits("srv-1", "c1", ResourceLimits{}); }), "PATCH",
            "/api/servers/srv-1/containers/c1/resources",
            R"({"nanoCpus":0,"memoryLimitBytes":0,"memoryReservationBytes":0,"pidsLimit":0})");
        wire::opResultRow("updateResourceLimits", wire::call([](ApiClient& c) {
            ResourceLimits limits;
            limits.nanoCpus = 500000000;
            limits.memoryLimitBytes = 1024;
            limits.memoryReservationBytes = 512;
            limits.pidsLimit = 64;
            return c.updateResourceLimits("srv-1", "c1", limits);
        }),
            "PATCH", "/api/servers/srv-1/containers/c1/resources",
            R"({"nanoCpus":500000000,"memoryLimitBytes":1024,"memoryReservationBytes":512,"pidsLimit":64})");
        // A retry count of 0 is still written.
        wire::opResultRow("updateRestartPolicy",
            wire::call([](ApiClient& c) { return c.updateRestartPolicy("srv-1", "c1", "unless-stopped", 0); }), "PATCH",
            "/api/servers/srv-1/containers/c1/restart-policy",
            R"({"restartPolicyName":"unless-stopped","restartPolicyMaxRetryCount":0})");
        // rollback sends no body at all.
        wire::opResultRow("rollbackContainer",
            wire::call([](ApiClient& c) { return c.rollbackContainer("srv-1", "c1"); }), "POST",
            "/api/servers/srv-1/containers/c1/rollback", "");
        wire::row("listImageRollbackHistory",
            wire::call([](ApiClient& c) { return c.listImageRollbackHistory("srv-1", "c1"); }), "GET",
            "/api/servers/srv-1/containers/c1/rollback-history", "", 200, list, Style::BodyText, 500);
        wire::row("listContainerEvents", wire::call([](ApiClient& c) { return c.listContainerEvents("srv-1", "c1"); }),
            "GET", "/api/servers/srv-1/containers/c1/events?", "", 200, list, Style::ErrorField, 500);
        wire::row("getContainerMetrics", wire::call([](ApiClient& c) { return c.getContainerMetrics("srv-1", "c1"); }),
            "GET", "/api/servers/srv-1/containers/c1/metrics", "", 200, list, Style::BodyText, 500);
        wire::row("downloadContainerLogs",
            wire::call([](ApiClient& c) { return c.downloadContainerLogs("srv-1", "c1"); }), "GET",
            "/api/servers/srv-1/containers/c1/logs/download?", "", 200, "line 1\n", Style::BodyText, 500);
        // since is given as 14:00 in a +02:00 zone and is sent as 12:00:00.000Z. Times are
        // converted to UTC with milliseconds, and their colons are percent-encoded as %3A in the
        // query.
        wire::row("downloadContainerLogs range", wire::call([](ApiClient& c) {
            return c.downloadContainerLogs("srv-1", "c1", QDateTime(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200)),
                QDateTime(QDate(2024, 5, 1), QTime(12, 30, 5, 250), Qt::UTC));
        }),
            "GET",
            "/api/servers/srv-1/containers/c1/logs/download?since=2024-05-01T12%3A00%3A00.000Z"
            "&until=2024-05-01T12%3A30%3A05.250Z",
            "", 200, "", Style::BodyText, 500);
        // With since absent, only until is sent.
        wire::row("downloadContainerLogs until only", wire::call([](ApiClient& c) {
            return c.downloadContainerLogs(
                "srv-1", "c1", std::nullopt, QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC));
        }),
            "GET", "/api/servers/srv-1/containers/c1/logs/download?until=2024-05-01T12%3A30%3A00.000Z", "", 200, "",
            Style::BodyText, 500);
        // The refusal for analyze is checked with 503.
        wire::row("analyzeContainerLogs",
            wire::call([](ApiClient& c) { return c.analyzeContainerLogs("srv-1", "c1"); }), "POST",
            "/api/servers/srv-1/containers/c1/logs/analyze", "", 200, object, Style::ErrorField, 503);
        // Port and protocol go into the query, and the call sends no body.
        wire::row("checkPortConflict",
            wire::call([](ApiClient& c) { return c.checkPortConflict("srv-1", 8080, "udp"); }), "GET",
            "/api/servers/srv-1/ports/check?hostPort=8080&protocol=udp", "", 200, object, Style::BodyText, 500);
        wire::row("listSchedules", wire::call([](ApiClient& c) { return c.listSchedules("c1"); }), "GET",
            "/api/schedules?containerId=c1", "", 200, list, Style::BodyText, 500);
        // The body lists serverId first although it is the last argument, and cronExpr and
        // runOnceAt are absent when not passed. A 201 create is refused when answered with 200.
        wire::row("createSchedule",
            wire::call([](ApiClient& c) { return c.createSchedule("stop", "c1", "web", "recurring", "srv-1"); }),
            "POST", "/api/schedules",
            R"({"serverId":"srv-1","containerId":"c1","containerName":"web","action":"stop","scheduleType":"recurring"})",
            201, R"({"id":"sch-1"})", Style::ErrorField, 200);
        // runOnceAt, given as 09:00 in a +01:00 zone, is sent as 08:00:00.000Z.
        wire::row("createSchedule with times", wire::call([](ApiClient& c) {
            return c.createSchedule("start", "c1", "web", "once", "srv-1", QStringLiteral("0 7 * * 1-5"),
                QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone(3600)));
        }),
            "POST", "/api/schedules",
            R"({"serverId":"srv-1","containerId":"c1","containerName":"web","action":"start","scheduleType":"once",)"
            R"("cronExpr":"0 7 * * 1-5","runOnceAt":"2024-05-01T08:00:00.000Z"})",
            201, R"({"id":"sch-1"})", Style::ErrorField, 200);
        // A 204 with an empty reply is the success case for both the schedule update and the
        // delete.
        wire::row("updateScheduleEnabled",
            wire::call([](ApiClient& c) { return c.updateScheduleEnabled("sch-1", false); }), "PATCH",
            "/api/schedules/sch-1", R"({"enabled":false})", 204, "", Style::BodyText, 200);
        wire::row("deleteSchedule", wire::call([](ApiClient& c) { return c.deleteSchedule("sch-1"); }), "DELETE",
            "/api/schedules/sch-1", "", 204, "", Style::BodyText, 200);
        // A refused status of 0 sends this row to the separate branch in wire().
        wire::row("aiConfigured", wire::call([](ApiClient& c) { return c.aiConfigured(); }), "GET", "/api/ai/status",
            "", 200, object, Style::BodyText, 0);
    }
    void wire()
    {
        // Rows with refused status 0 skip wire::check and only confirm that the request went to
        // the AI status path with no body.
        QFETCH(int, refusedStatus);
        if (refusedStatus == 0) {
            // Never refuses: checked on its own below.
            QFETCH(wire::Call, call);
            FakeControlPlane fake;
            // A reply is registered so that the awaited call can complete.
            fake.onJson("GET", "/api/ai/status", Json::object());
            ApiClient client(fake.baseUrl());
            test::await(call(client));
            QCOMPARE(fake.last().target, QByteArray("/api/ai/status"));
            QVERIFY(fake.last().body.isEmpty());
            return;
        }
        // Every other row goes through the shared checks for the request, the success reply and
        // the refusals.
        wire::check();
    }

    // An operation result is read from the body when the body has a success key, whatever the
    // status; without that key the call fails with the status and a text.
    void opResultDecoding()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        const QString path = QStringLiteral("/api/servers/{s}/containers/{c}/action");
        // A 500 reply with success false and an error decodes as an ordinary result, not as a
        // failure.
        fake.onJson("POST", path, {{"success", false}, {"error", "container is paused"}}, 500);
        ContainerOpResult r = test::await(client.containerAction("srv-1", "c1", "stop"));
        QVERIFY(!r.success);
        QCOMPARE(r.error, QStringLiteral("container is paused"));

        fake.onJson("POST", "/api/servers/{s}/containers", {{"success", true}, {"containerId", "new-1"}}, 201);
        r = test::await(client.createContainer("srv-1", ContainerConfig{}));
        QVERIFY(r.success);
        QCOMPARE(r.containerId, QStringLiteral("new-1"));

        // Without a success key, the 500 becomes an API failure whose text is the error field.
        fake.onJson("POST", path, {{"error", "agent offline"}}, 500);
        auto failure = test::apiFailureOf(client.containerAction("srv-1", "c1", "stop"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 500);
        QCOMPARE(failure->error, QStringLiteral("agent offline"));

        // Even at 200, a body without success is a failure, and with no error field its text is
        // the dumped body, {}.
        fake.onJson("POST", path, Json::object(), 200);
        failure = test::apiFailureOf(client.containerAction("srv-1", "c1", "stop"));
        QVERIFY(failure);
        QCOMPARE(failure->statusCode, 200);
        QCOMPARE(failure->error, QStringLiteral("{}"));

        // A body that is not JSON makes the parse throw before any status handling.
        fake.on("POST", path, HttpResponse::text(502, "Bad gateway"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.containerAction("srv-1", "c1", "stop")));
    }

    // Empty and zero optional fields are left out of the JSON, while image, name and
    // restartPolicyName always appear.
    void containerConfigConditionalKeys()
    {
        ContainerConfig empty;
        empty.image = QStringLiteral("alpine");
        empty.restartPolicyName = QStringLiteral("always");
        QCOMPARE(QByteArray::fromStdString(empty.toJson().dump()),
            QByteArray(R"({"image":"alpine","name":"","restartPolicyName":"always"})"));
        QCOMPARE(QByteArray::fromStdString(ContainerPortSpec{5432, 0, "tcp"}.toJson().dump()),
            QByteArray(R"({"containerPort":5432,"protocol":"tcp"})"));
        QCOMPARE(QByteArray::fromStdString(ContainerVolumeSpec{"data", "/data", false}.toJson().dump()),
            QByteArray(R"({"volumeName":"data","target":"/data"})"));
    }

    void bulkResults()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        const QString path = QStringLiteral("/api/containers/bulk-action");
        // The second entry has an error but no success key, and it decodes as unsuccessful.
        fake.onJson("POST", path,
            {{"results",
                {{{"serverId", "srv-1"}, {"containerId", "c1"}, {"success", true}},
                    {{"serverId", "srv-2"}, {"containerId", "c2"}, {"error", "gone"}}}}});
        const auto results = test::await(client.bulkContainerAction({{"srv-1", "c1"}, {"srv-2", "c2"}}, "stop"));
        QCOMPARE(results.size(), 2);
        QVERIFY(results[0].success);
        QVERIFY(!results[1].success);

        // A reply without results, an entry without serverId, and a non-JSON body each throw from
        // the decode rather than producing a failure value.
        fake.onJson("POST", path, Json::object());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.bulkContainerAction({}, "stop")));
        fake.onJson("POST", path, {{"results", {{{"containerId", "c1"}, {"success", true}}}}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.bulkContainerAction({}, "stop")));
        fake.on("POST", path, HttpResponse::text(500, "<html>"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.bulkContainerAction({}, "stop")));
    }

    // aiConfigured is true only for a 200 whose configured key is true; any other status, a
    // missing key or a null value yields false.
    void aiConfigured_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("configured");
        // At 503 the body down is not JSON, yet the call yields false instead of throwing.
        QTest::newRow("unavailable") << 503 << QByteArray("down") << false;
        // A 404 gives false even though its body says configured.
        QTest::newRow("not found") << 404 << QByteArray(R"({"configured":true})") << false;
        QTest::newRow("empty object") << 200 << QByteArray("{}") << false;
        QTest::newRow("null") << 200 << QByteArray(R"({"configured":null})") << false;
        QTest::newRow("configured") << 200 << QByteArray(R"({"configured":true})") << true;
    }
    void aiConfigured()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, configured);
        FakeControlPlane fake;
        fake.on("GET", "/api/ai/status", HttpResponse::text(status, body, "application/json"));
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.aiConfigured()), configured);
    }

    // A 200 reply whose configured value is not a boolean, or whose body is an array, throws a
    // type error.
    void aiConfiguredOddReplies()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("GET", "/api/ai/status", {{"configured", "yes"}});
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.aiConfigured()));
        fake.onJson("GET", "/api/ai/status", Json::array());
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.aiConfigured()));
    }

    // The body is parsed and its shape checked before the status is looked at. A text 503 throws a
    // parse error, an array 503 throws a type error, and only a well-formed object at 503 becomes
    // an API failure.
    void analyzeReadsTheReplyBeforeTheStatus()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        const QString path = QStringLiteral("/api/servers/{s}/containers/{c}/logs/analyze");
        fake.onJson("POST", path, {{"summary", "OOM"}, {"rootCause", "limit too low"}});
        const LogAnalysis a = test::await(client.analyzeContainerLogs("srv-1", "c1"));
        QCOMPARE(a.summary, QStringLiteral("OOM"));
        // A missing recommendation decodes as an empty string.
        QCOMPARE(a.recommendation, QString());
        fake.on("POST", path, HttpResponse::text(503, "Service Unavailable"));
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.analyzeContainerLogs("srv-1", "c1")));
        fake.onJson("POST", path, Json::array({1}), 503);
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.analyzeContainerLogs("srv-1", "c1")));
        fake.onJson("POST", path, {{"other", 1}}, 503);
        const auto failure = test::apiFailureOf(client.analyzeContainerLogs("srv-1", "c1"));
        QVERIFY(failure);
        // The failure text is the compact dump of the reply.
        QCOMPARE(failure->error, QStringLiteral(R"({"other":1})"));
    }

    void createScheduleNeedsAnId()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        fake.onJson("POST", "/api/schedules", {{"id", "sch-9"}}, 201);
        QCOMPARE(test::await(client.createSchedule("stop", "c1", "web", "once", "srv-1")), QStringLiteral("sch-9"));
        // A 201 reply without an id throws rather than returning an empty id.
        fake.onJson("POST", "/api/schedules", Json::object(), 201);
        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, test::await(client.createSchedule("stop", "c1", "web", "once", "s")));
    }

    // The same object feeds both the fleet fields and the nested container record.
    void fleetContainerReadsOneObjectTwice()
    {
        const Json o = {{"serverId", "srv-1"}, {"serverName", "edge"}, {"containerId", "c1"}, {"name", "web"},
            {"state", "running"}, {"ports", {{{"privatePort", 80}, {"publicPort", 8080}, {"type", "tcp"}}}},
            {"stackId", "st-1"}, {"stackName", "shop"}, {"tags", {"a", "b"}}};
        const FleetContainer f = FleetContainer::fromJson(o);
        QCOMPARE(f.serverName, QStringLiteral("edge"));
        // containerId comes from the top level of the object, not from a nested key.
        QCOMPARE(f.container.containerId, QStringLiteral("c1"));
        QCOMPARE(f.container.ports.size(), 1);
        QCOMPARE(f.stackName, QStringLiteral("shop"));
        QVERIFY(!f.ownerId);
        QCOMPARE(f.tags, QStringList({"a", "b"}));

        // Removing serverName breaks the fleet part and removing state breaks the container part;
        // a numeric stackId is refused as well.
        Json missing = o;
        missing.erase("serverName");
        QVERIFY_THROWS_EXCEPTION(Json::type_error, FleetContainer::fromJson(missing));
        Json noState = o;
        noState.erase("state");
        QVERIFY_THROWS_EXCEPTION(Json::type_error, FleetContainer::fromJson(noState));
        Json badStack = o;
        badStack["stackId"] = 3;
        QVERIFY_THROWS_EXCEPTION(Json::type_error, FleetContainer::fromJson(badStack));
    }

    void unixTimes()
    {
        // A timestampUnixNano of 0 means the line has no timestamp.
        QVERIFY(!LogLine::fromJson({{"timestampUnixNano", 0}}).timestamp);
        // Nanoseconds are cut to the microsecond.
        QCOMPARE(*LogLine::fromJson({{"timestampUnixNano", 1714564800123456789}}).timestamp,
            Instant(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 123), Qt::UTC), 456));
        // -1999 ns becomes -1 µs, so the cut goes toward zero rather than down to -2. Likewise,
        // 1714564800123456789 ns keeps 123 ms and 456 µs and drops the last 789 ns.
        QCOMPARE(LogLine::fromJson({{"timestampUnixNano", -1999}}).timestamp->toMicrosecondsSinceEpoch(), -1);
        // startUnix and endUnix are whole seconds, and a startUnix of 0 leaves startedAt empty.
        QVERIFY(!HealthCheckEntry::fromJson({{"startUnix", 0}, {"endUnix", 0}}).startedAt);
        QCOMPARE(*HealthCheckEntry::fromJson({{"startUnix", 1714564800}}).startedAt,
            QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        // The end time is not kept, but an impossible one still fails the decode.
        QVERIFY_THROWS_EXCEPTION(std::range_error, HealthCheckEntry::fromJson({{"endUnix", 1e16}}));
        // An event without a timestamp key decodes to the epoch rather than failing.
        const ContainerEvent e = ContainerEvent::fromJson({{"action", "die"}});
        QCOMPARE(e.timestamp, QDateTime::fromMSecsSinceEpoch(0));
        QCOMPARE(e.action, QStringLiteral("die"));
    }

    void schedulesAndHistory()
    {
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        Json schedule = {{"id", "sch-1"}, {"serverId", "srv-1"}, {"containerId", "c1"}, {"containerName", "web"},
            {"action", "start"}, {"scheduleType", "recurring"}, {"cronExpr", "0 7 * * *"},
            {"nextRunAt", "2024-05-02T07:00:00Z"}};
        fake.onJson("GET", "/api/schedules", Json::array({schedule}));
        const auto schedules = test::await(client.listSchedules("c1"));
        QCOMPARE(schedules.size(), 1);
        // enabled is absent from the reply and defaults to true; an absent runOnceAt stays empty.
        QVERIFY(schedules[0].enabled);
        QVERIFY(!schedules[0].runOnceAt);
        Json unplanned = schedule;
        unplanned.erase("nextRunAt");
        // nextRunAt is required, so one entry without it fails the whole list.
        fake.onJson("GET", "/api/schedules", Json::array({schedule, unplanned}));
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.listSchedules("c1")));

        // An unreadable capturedAt surfaces as a Json parse error.
        fake.onJson("GET", "/api/servers/{s}/containers/{c}/rollback-history",
            {{{"id", "h1"}, {"previousImage", "nginx:1.24"}, {"capturedAt", "last week"}}});
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.listImageRollbackHistory("srv-1", "c1")));
    }

    void inspectDetail()
    {
        // restartPolicyMaxRetryCount given as 3.0 is accepted as the integer 3, and an absent
        // nanoCpus reads as 0.
        const ContainerDetail d = ContainerDetail::fromJson(
            {{"containerId", "c1"}, {"restartPolicyName", "on-failure"}, {"restartPolicyMaxRetryCount", 3.0},
                {"healthLog", {{{"startUnix", 1714564800}, {"exitCode", 1}, {"output", "timeout"}}}},
                {"labels", {{"com.example.team", "shop"}}}, {"memoryLimitBytes", 536870912}});
        QCOMPARE(d.restartPolicyMaxRetryCount, 3);
        QCOMPARE(d.healthLog.size(), 1);
        QCOMPARE(d.healthLog[0].exitCode, 1);
        QCOMPARE(d.labels.value("com.example.team"), QStringLiteral("shop"));
        QCOMPARE(d.memoryLimitBytes, 536870912);
        QCOMPARE(d.nanoCpus, 0);
        // An object holding only env, without containerId, is refused with a type error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, ContainerDetail::fromJson({{"env", {"A=1"}}}));
    }
};

} // namespace tst_container_api

VORNICK_TEST_GUILESS_MAIN(tst_container_api, TestContainerApi)
#include "tst_container_api.moc"
