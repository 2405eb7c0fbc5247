/*
 * Tests the container alert part of the API client against a fake control plane. A table of wire
 * cases checks, for each operation, the method, target and body it sends, the single status it
 * accepts and a neighbouring status it refuses. Every case also runs against a 409
 * maintenance-window answer from the same fake. Further tests check how rules encode and decode,
 * how condition labels are worded, and how alerts and insights decode. They also check that one
 * malformed alert fails a whole list. The shared samples (sampleRule, sampleRuleJson, alertJson)
 * must stay consistent, because several tests compare encoded output byte for byte.
 */
#include "api/alerts_api.h"
#include "fake_control_plane.h"
#include "test_support.h"
#include "wire_check.h"

#include "test_main.h"
#include <QtTest>

namespace tst_alert_api {

namespace {

// Builds the rule that encodes to sampleRuleJson; serverId, containerName and enabled keep their
// defaults, which the JSON shows as null, null and true.
ContainerAlertRule sampleRule()
{
    ContainerAlertRule rule;
    rule.id = QStringLiteral("r1");
    rule.name = QStringLiteral("High CPU");
    rule.metric = QStringLiteral("cpu");
    rule.threshold = 80;
    rule.durationSeconds = 300;
    rule.severity = QStringLiteral("warning");
    return rule;
}

// The exact bytes toJson must produce for sampleRule: key order and "80.0" matter because tests
// compare dumps as byte arrays. The id is absent from the body, which is why the update case
// carries r1 in its path instead.
const QByteArray sampleRuleJson = R"({"name":"High CPU","serverId":null,"containerName":null,"metric":"cpu",)"
                                  R"("threshold":80.0,"durationSeconds":300,"severity":"warning","enabled":true})";

// One row of the wire table: the operation to run, what the fake must receive, the status that
// accepts it and the status that refuses it.
struct WireCase {
    const char* name;
    wire::Call call;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    // The accepted and refused statuses are neighbours such as 200 and 201, so each row shows that
    // only the one exact success status is taken.
    int accepted;
    // The answer body is sent as given, so an empty value yields an empty body.
    QByteArray answer; // empty: no body
    int refused;
};

const QList<WireCase>& wireCases()
{
    // Built once on first use; both operationsOnTheWire_data and operationsOnTheWire index into
    // it, so row order must not change between them.
    static const QList<WireCase> cases{
        {"list rules", [](ApiClient& c) { return wire::drop(c.listContainerAlertRules()); }, "GET",
            "/api/container-alert-rules", "", 200, "[]", 201},
        {"list open alerts", [](ApiClient& c) { return wire::drop(c.listContainerAlerts(false)); }, "GET",
            "/api/container-alerts?status=open", "", 200, "[]", 201},
        {"list all alerts", [](ApiClient& c) { return wire::drop(c.listContainerAlerts(true)); }, "GET",
            "/api/container-alerts?status=all", "", 200, "[]", 201},
        {"create rule", [](ApiClient& c) { return wire::drop(c.createContainerAlertRule(sampleRule())); }, "POST",
            "/api/container-alert-rules", sampleRuleJson, 201, R"({"id":"r9"})", 200},
        {"update rule", [](ApiClient& c) { return wire::drop(c.updateContainerAlertRule(sampleRule())); }, "PUT",
            "/api/container-alert-rules/r1", sampleRuleJson, 204, "", 200},
        {"delete rule", [](ApiClient& c) { return wire::drop(c.deleteContainerAlertRule("r1")); }, "DELETE",
            "/api/container-alert-rules/r1", "", 204, "", 200},
        {"acknowledge", [](ApiClient& c) { return wire::drop(c.acknowledgeContainerAlert("a1")); }, "POST",
            "/api/container-alerts/a1/acknowledge", "", 204, "", 200},
        {"insights without limits", [](ApiClient& c) { return wire::drop(c.getContainerInsights("srv-1", "c1")); },
            "GET", "/api/servers/srv-1/containers/c1/insights", "", 200, "{}", 201},
        {"insights with limits",
            [](ApiClient& c) {
                // Only the memory limit is set, yet every limit field is written to the query,
                // zeros included, as the expected target shows.
                return wire::drop(c.getContainerInsights("srv-1", "c1", ResourceLimits{0, 268435456, 0, 0}));
            },
            "GET",
            "/api/servers/srv-1/containers/c1/insights"
            "?nanoCpus=0&memoryLimitBytes=268435456&memoryReservationBytes=0&pidsLimit=0",
            "", 200, "{}", 201},
    };
    return cases;
}

// A full alert record as the server sends it, used alone, inside lists and inside insights;
// alertWith derives broken variants from it.
const QByteArray alertJson = R"({"id":"a1","kind":"rule","ruleId":"r1","ruleName":"High CPU","serverId":"srv-1",)"
                             R"("serverName":"edge","containerId":"c1","containerName":"web","metric":"cpu",)"
                             R"("severity":"critical","threshold":80,"value":93.5,"message":"CPU above 0.80 cores",)"
                             R"("startedAt":"2024-05-01T12:00:00Z","lastSeenAt":"2024-05-01T12:05:00Z",)"
                             R"("resolvedAt":null,"acknowledgedAt":"2024-05-01T12:01:00Z"})";

// An alert with one key replaced (or removed when `value` is empty).
QByteArray alertWith(const char* key, const QByteArray& value)
{
    // Parsing, editing and dumping again may change formatting, so callers compare decoded values
    // rather than these bytes.
    Json o = Json::parse(alertJson.toStdString());
    // An empty value removes the key, so this helper cannot set a key to an empty string.
    if (value.isEmpty())
        o.erase(key);
    else
        o[key] = Json::parse(value.toStdString());
    // Wrapped in a one-element array so the result can be served directly as an alert list.
    return QByteArray::fromStdString(Json::array({o}).dump());
}

} // namespace

class TestAlertApi : public QObject {
    Q_OBJECT

private slots:
    void operationsOnTheWire_data()
    {
        // Each row carries only an index into wireCases(), with the case's name as the row name.
        QTest::addColumn<int>("index");
        for (int i = 0; i < wireCases().size(); ++i)
            QTest::newRow(wireCases()[i].name) << i;
    }
    void operationsOnTheWire()
    {
        QFETCH(int, index);
        const WireCase& c = wireCases()[index];
        // A fresh fake and client for each row, so routes registered by an earlier row cannot
        // answer this one.
        FakeControlPlane fake;
        ApiClient client(fake.baseUrl());
        client.token = QStringLiteral("tok");
        // Answers with the accepted status and checks that method, target and body match the row
        // exactly.
        wire::expectSent(fake, client, c.call, wire::answer(c.accepted, c.answer), c.method, c.target, c.body);

        // Any other status, another 2xx included, is refused through the structured failure.
        wire::expectRefused(fake, client, c.call, wire::answer(c.refused, QByteArray(R"({"error":"refused here"})")),
            c.refused, QStringLiteral("refused here"));

        // A catch-all route for any method and path; every operation must turn this 409 body into
        // MaintenanceWindowException rather than a plain refusal.
        fake.on("*", "/*", wire::answer(409, QByteArray(R"({"error":"closed","outsideMaintenanceWindow":true})")));
        QVERIFY_THROWS_EXCEPTION(MaintenanceWindowException, test::await(c.call(client)));
    }

    // The new id is read from the "id" field of the 201 answer; without that field, reading it
    // raises Json::type_error instead of returning an empty id.
    void createReturnsTheNewId()
    {
        FakeControlPlane fake;
        fake.onJson("POST", "/api/container-alert-rules", {{"id", "r9"}}, 201);
        ApiClient client(fake.baseUrl());
        QCOMPARE(test::await(client.createContainerAlertRule(sampleRule())), QStringLiteral("r9"));
        // The same route registered again; the later registration is the one that answers the
        // second call.
        fake.onJson("POST", "/api/container-alert-rules", {{"ok", true}}, 201);
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.createContainerAlertRule(sampleRule())));
    }

    void ruleToJson()
    {
        // First the defaults must match sampleRuleJson; then every encoded field is changed to
        // show each one is written.
        ContainerAlertRule rule = sampleRule();
        QCOMPARE(QByteArray::fromStdString(rule.toJson().dump()), sampleRuleJson);

        rule.serverId = QStringLiteral("srv-2");
        rule.containerName = QStringLiteral("db");
        rule.metric = QStringLiteral("memory");
        // 85.5 keeps its fraction, a zero duration is still written, and the null ids become text
        // once set.
        rule.threshold = 85.5;
        rule.durationSeconds = 0;
        rule.severity = QStringLiteral("critical");
        rule.enabled = false;
        QCOMPARE(QByteArray::fromStdString(rule.toJson().dump()),
            QByteArray(R"({"name":"High CPU","serverId":"srv-2","containerName":"db","metric":"memory",)"
                       R"("threshold":85.5,"durationSeconds":0,"severity":"critical","enabled":false})"));
    }

    void ruleDecodingAndCopy()
    {
        // A minimal record: missing enabled decodes as true, missing threshold and duration as 0,
        // and a null serverId and an absent containerName both become empty optionals.
        auto rule = ContainerAlertRule::fromJson(
            Json::parse(R"({"id":"r1","name":"n","metric":"pids","severity":"warning","serverId":null})"));
        QVERIFY(rule.enabled);
        QCOMPARE(rule.threshold, 0.0);
        QCOMPARE(rule.durationSeconds, 0);
        QVERIFY(!rule.serverId && !rule.containerName);
        // The pids metric with threshold 0 and no duration yields a bare "Processes > 0" with no
        // time part.
        QCOMPARE(rule.conditionLabel(), QStringLiteral("Processes > 0"));

        // copyWith(false) changes only enabled: the id stays, and the encoding equals
        // sampleRuleJson with the enabled flag swapped.
        const ContainerAlertRule off = sampleRule().copyWith(false);
        QVERIFY(!off.enabled);
        QCOMPARE(off.id, QStringLiteral("r1"));
        QCOMPARE(QByteArray::fromStdString(off.toJson().dump()),
            QByteArray(sampleRuleJson).replace("\"enabled\":true", "\"enabled\":false"));

        // severity is required, so its absence is a type error rather than a default.
        QVERIFY_THROWS_EXCEPTION(
            Json::type_error, ContainerAlertRule::fromJson(Json::parse(R"({"id":"r1","name":"n","metric":"cpu"})")));
        // A threshold sent as the text "80" is not converted to a number and fails with a type
        // error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error,
            ContainerAlertRule::fromJson(
                Json::parse(R"({"id":"r1","name":"n","metric":"cpu","severity":"w","threshold":"80"})")));
    }

    // Worked cases: a cpu threshold is divided by 100 and shown with two decimals (90 gives 0.90
    // cores, 150 gives 1.50). Memory and unknown metrics show one decimal with %, and pids shows a
    // whole number. Durations under 60 s stay in seconds (45 and 59 s). From 60 s on they are
    // whole minutes rounded down, so 90.7 s gives 1 min and 3600 s gives 60 min.
    void conditionLabel_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("label");
        QTest::newRow("cpu with minutes") << QByteArray(R"("metric":"cpu","threshold":90,"durationSeconds":300)")
                                          << QStringLiteral("CPU > 0.90 cores for 5 min");
        QTest::newRow("memory without duration")
            << QByteArray(R"("metric":"memory","threshold":85)") << QStringLiteral("Memory > 85.0%");
        QTest::newRow("pids with seconds") << QByteArray(R"("metric":"pids","threshold":500,"durationSeconds":45)")
                                           << QStringLiteral("Processes > 500 for 45 s");
        QTest::newRow("90.7 s truncated") << QByteArray(R"("metric":"cpu","threshold":150,"durationSeconds":90.7)")
                                          << QStringLiteral("CPU > 1.50 cores for 1 min");
        QTest::newRow("59 s") << QByteArray(R"("metric":"memory","threshold":80,"durationSeconds":59)")
                              << QStringLiteral("Memory > 80.0% for 59 s");
        QTest::newRow("60 s") << QByteArray(R"("metric":"memory","threshold":80,"durationSeconds":60)")
                              << QStringLiteral("Memory > 80.0% for 1 min");
        QTest::newRow("3600 s") << QByteArray(R"("metric":"memory","threshold":80,"durationSeconds":3600)")
                                << QStringLiteral("Memory > 80.0% for 60 min");
        QTest::newRow("unknown metric") << QByteArray(R"("metric":"disk","threshold":5)")
                                        << QStringLiteral("disk > 5.0%");
        QTest::newRow("unknown metric with duration")
            << QByteArray(R"("metric":"disk","threshold":5,"durationSeconds":120)")
            << QStringLiteral("disk > 5.0% for 2 min");
    }
    void conditionLabel()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, label);
        // Wraps the row's fields into a rule with a fixed id, name and severity, so only metric,
        // threshold and duration vary between rows.
        const Json o = Json::parse(R"({"id":"r","name":"n","severity":"warning",)" + fields.toStdString() + "}");
        QCOMPARE(ContainerAlertRule::fromJson(o).conditionLabel(), label);
    }

    void alertsDecode()
    {
        FakeControlPlane fake;
        // The route matches the path whatever status query the client adds, so both calls below
        // reach it.
        fake.on("GET", "/api/container-alerts", HttpResponse::text(200, "[" + alertJson + "]", "application/json"));
        ApiClient client(fake.baseUrl());
        const auto alerts = test::await(client.listContainerAlerts(true));
        QCOMPARE(alerts.size(), 1);
        const ContainerAlert& a = alerts[0];
        // ruleName and threshold are optionals; timestamps decode as UTC instants, and a null
        // resolvedAt becomes an empty optional.
        QCOMPARE(a.ruleName, std::optional<QString>("High CPU"));
        QCOMPARE(a.serverName, QStringLiteral("edge"));
        QCOMPARE(a.threshold, std::optional<double>(80));
        QCOMPARE(a.startedAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        QVERIFY(!a.resolvedAt);
        QCOMPARE(a.acknowledgedAt, std::optional(QDateTime(QDate(2024, 5, 1), QTime(12, 1), Qt::UTC)));

        fake.on(
            "GET", "/api/container-alerts", HttpResponse::text(200, alertWith("serverName", ""), "application/json"));
        // A missing serverName decodes as an empty QString instead of failing the list.
        QCOMPARE(test::await(client.listContainerAlerts(false))[0].serverName, QString());
    }

    void oneBadAlertFailsTheList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("formatError");
        // formatError is true only where the failure must be a Json::parse_error, which here means
        // a text that is not an instant; missing required keys, wrong types and a body that is not
        // an array must be type errors.
        QTest::newRow("lastSeenAt not an instant") << alertWith("lastSeenAt", R"("yesterday")") << true;
        QTest::newRow("lastSeenAt missing") << alertWith("lastSeenAt", "") << false;
        QTest::newRow("containerId missing") << alertWith("containerId", "") << false;
        QTest::newRow("resolvedAt a number") << alertWith("resolvedAt", "5") << false;
        QTest::newRow("value a text") << alertWith("value", R"("high")") << false;
        QTest::newRow("not a list") << QByteArray(R"({"alerts":[]})") << false;
    }
    void oneBadAlertFailsTheList()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, formatError);
        FakeControlPlane fake;
        // A good alert first: nothing of the list survives the bad one.
        const QByteArray twoAlerts = list.startsWith('[') ? "[" + alertJson + "," + list.mid(1) : list;
        fake.on("GET", "/api/container-alerts", HttpResponse::text(200, twoAlerts, "application/json"));
        ApiClient client(fake.baseUrl());
        // failureOf yields the exception the task ended with, so the catch chain below can sort it
        // by type.
        const auto failure = test::failureOf(client.listContainerAlerts(false));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const Json::parse_error&) {
            QVERIFY(formatError);
        } catch (const Json::type_error&) {
            QVERIFY(!formatError);
        } catch (...) {
            QFAIL("neither a format nor a type error");
        }
    }

    void insightsDecode()
    {
        FakeControlPlane fake;
        // An empty object must decode without error into an insights value with nothing in it.
        fake.onJson("GET", "/api/servers/{id}/containers/{cid}/insights", FakeJson::object());
        ApiClient client(fake.baseUrl());
        ContainerInsights empty = test::await(client.getContainerInsights("srv-1", "c1"));
        QVERIFY(!empty.stats);
        QVERIFY(empty.anomalies.isEmpty() && empty.recommendations.isEmpty() && empty.openAlerts.isEmpty());
        // The limits add up to 0 only if every field defaults to zero, because none can be
        // negative here.
        QCOMPARE(empty.suggestedLimits.nanoCpus + empty.suggestedLimits.memoryLimitBytes
                + empty.suggestedLimits.memoryReservationBytes + empty.suggestedLimits.pidsLimit,
            0);

        // suggested 536870912.9 must read back as 536870912, with the fraction dropped. A null
        // currentLimits reads as all-zero limits, and a suggestedLimits without pidsLimit gets 0
        // there.
        const QByteArray full
            = R"({"stats":{"sampleCount":120,"from":"2024-05-01T10:00:00Z","to":"2024-05-01T12:00:00Z","cpuP95":40.5},)"
              R"("anomalies":[{"metric":"memory","kind":"leak","severity":"warning","current":512,"baseline":128,)"
              R"("message":"Memory keeps growing"}],)"
              R"("recommendations":[{"resource":"memory","action":"raise","severity":"critical","current":268435456,)"
              R"("suggested":536870912.9,"message":"Raise the memory limit"}],)"
              R"("currentLimits":null,"suggestedLimits":{"nanoCpus":1500000000,"memoryLimitBytes":536870912},)"
              R"("openAlerts":[)"
            + alertJson + "]}";
        fake.on(
            "GET", "/api/servers/{id}/containers/{cid}/insights", HttpResponse::text(200, full, "application/json"));
        const ContainerInsights in = test::await(client.getContainerInsights("srv-1", "c1"));
        QVERIFY(in.stats);
        QCOMPARE(in.stats->sampleCount, 120);
        QCOMPARE(in.stats->from, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(in.anomalies.size(), 1);
        QCOMPARE(in.anomalies[0].kind, QStringLiteral("leak"));
        QCOMPARE(in.recommendations[0].suggested, 536870912);
        QCOMPARE(in.currentLimits.memoryLimitBytes, 0);
        QCOMPARE(in.suggestedLimits.nanoCpus, 1500000000);
        QCOMPARE(in.suggestedLimits.pidsLimit, 0);
        QCOMPARE(in.openAlerts.size(), 1);

        // A malformed "to" is checked although nothing shows it.
        fake.on("GET", "/api/servers/{id}/containers/{cid}/insights",
            HttpResponse::text(200, R"({"stats":{"from":"2024-05-01T10:00:00Z","to":"later"}})", "application/json"));
        // A bad instant inside stats is a parse error, as it is for alert timestamps.
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, test::await(client.getContainerInsights("srv-1", "c1")));
        fake.on("GET", "/api/servers/{id}/containers/{cid}/insights",
            HttpResponse::text(200, R"({"anomalies":[1]})", "application/json"));
        // An anomaly that is not an object fails the whole decode with a type error.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.getContainerInsights("srv-1", "c1")));
        fake.on(
            "GET", "/api/servers/{id}/containers/{cid}/insights", HttpResponse::text(200, "[]", "application/json"));
        // A top-level array instead of an object is a type error, not an empty result.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, test::await(client.getContainerInsights("srv-1", "c1")));
    }
};

} // namespace tst_alert_api

VORNICK_TEST_GUILESS_MAIN(tst_alert_api, TestAlertApi)
#include "tst_alert_api.moc"
