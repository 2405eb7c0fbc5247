/*
 * Checks how server-side records decode from JSON: Server, ContainerInfo with its nested ports,
 * networks and mounts, ServerUpdate, ContainerResourceUsage, ServerDetail and MetricSample. Each
 * failure row starts from a known-good object and applies a JSON merge patch. decode<T> then maps
 * the thrown exception type to an Outcome. A merge patch removes any member set to null, so a null
 * in a patch row means the member is missing, not present as null.
 */
#include "models/server.h"

#include "test_main.h"
#include <QtTest>

namespace tst_server_records {

namespace {

// Sorts a decode by exception type: type_error for a missing or wrong-typed member, parse_error
// for malformed instant text.
enum class Outcome { Ok, TypeError, FormatError };

// A complete server that mixes integer and floating number forms on purpose: totalMemoryBytes
// 8589934592.0 must read as an integer, and usedMemoryBytes 1024.9 truncates to 1024.
const char* const fullServer = R"({"id":"s1","name":"alpha","hostname":"alpha.lan","os":"linux","arch":"arm64",
    "agentVersion":"1.4.0","status":"online","lastHeartbeatAt":"2024-05-01T12:00:00Z",
    "lastResources":{"cpuPercent":12,"memPercent":40.5,"diskPercent":70.25,"totalMemoryBytes":8589934592.0,
    "usedMemoryBytes":1024.9},"createdAt":"2024-01-01T00:00:00Z"})";

// The smallest container these tests decode; every other member is left to its default.
const char* const minimalContainer = R"({"containerId":"abc","name":"web","state":"running"})";

// A usage sample that is also reused whole inside ServerUpdate rows. memLimitBytes 200.0 checks
// that a floating form reads as an integer.
const char* const usage = R"({"containerId":"abc","recordedAt":"2024-05-01T12:00:00Z","cpuPercent":150,
    "memUsageBytes":100,"memLimitBytes":200.0,"memPercent":50,"netRxBytes":1,"netTxBytes":2,"blockReadBytes":3,
    "blockWriteBytes":4,"pids":5})";

// Runs only the decode and reports how it ended. Any exception other than these two propagates and
// fails the test.
template <typename T> Outcome decode(const QByteArray& text)
{
    try {
        T::fromJson(Json::parse(text.toStdString()));
        return Outcome::Ok;
    } catch (const Json::type_error&) {
        return Outcome::TypeError;
    } catch (const Json::parse_error&) {
        return Outcome::FormatError;
    }
}

// merge_patch follows JSON Merge Patch: objects merge member by member, null removes a member, and
// any other value, arrays included, replaces it whole.
Json patched(const char* base, const Json& patch)
{
    Json o = Json::parse(base);
    o.merge_patch(patch);
    return o;
}

} // namespace

class TestServerRecords : public QObject {
    Q_OBJECT

private slots:
    void fullServerDecodes()
    {
        const Server s = Server::fromJson(Json::parse(fullServer));
        QCOMPARE(s.id, QStringLiteral("s1"));
        QCOMPARE(s.agentVersion, QStringLiteral("1.4.0"));
        QCOMPARE(s.lastHeartbeatAt, QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        QVERIFY(s.lastResources);
        QCOMPARE(s.lastResources->cpuPercent, 12.0);
        QCOMPARE(s.lastResources->diskPercent, 70.25);
        QCOMPARE(s.lastResources->totalMemoryBytes, Q_INT64_C(8589934592));
        // totalDiskBytes is absent from the reply and reads as 0, while the optional usedDiskBytes
        // stays empty.
        QCOMPARE(s.lastResources->totalDiskBytes, 0);
        QCOMPARE(s.lastResources->usedMemoryBytes, std::optional<qint64>(1024));
        QVERIFY(!s.lastResources->usedDiskBytes);
    }

    void sparseServerKeepsAbsentMembersAbsent()
    {
        Json o = Json::parse(fullServer);
        o.erase("lastHeartbeatAt");
        // A null lastResources reads as no resources rather than failing.
        o["lastResources"] = nullptr;
        // An empty hostname is accepted; only a missing one is refused.
        o["hostname"] = "";
        const Server s = Server::fromJson(o);
        QVERIFY(!s.lastHeartbeatAt);
        QVERIFY(!s.lastResources);
        QVERIFY(s.hostname.isEmpty());
    }

    void serverFailures_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("createdAt missing") << QByteArray(R"({"createdAt":null})") << Outcome::TypeError;
        QTest::newRow("createdAt not an instant") << QByteArray(R"({"createdAt":"soon"})") << Outcome::FormatError;
        QTest::newRow("hostname missing") << QByteArray(R"({"hostname":null})") << Outcome::TypeError;
        QTest::newRow("status a number") << QByteArray(R"({"status":1})") << Outcome::TypeError;
        // A numeric epoch is not accepted as an instant; it is a type error, not a format error.
        QTest::newRow("heartbeat a number") << QByteArray(R"({"lastHeartbeatAt":1700000000})") << Outcome::TypeError;
        QTest::newRow("resources a text") << QByteArray(R"({"lastResources":"high"})") << Outcome::TypeError;
        // The merge removes only cpuPercent inside lastResources and keeps the other members, so
        // this one member causes the failure.
        QTest::newRow("resources without cpu")
            << QByteArray(R"({"lastResources":{"cpuPercent":null}})") << Outcome::TypeError;
    }

    void serverFailures()
    {
        QFETCH(QByteArray, patch);
        QFETCH(Outcome, outcome);
        const Json o = patched(fullServer, Json::parse(patch.toStdString()));
        QCOMPARE(decode<Server>(QByteArray::fromStdString(o.dump())), outcome);
    }

    void containerInfoDefaults()
    {
        const ContainerInfo c = ContainerInfo::fromJson(Json::parse(minimalContainer));
        QCOMPARE(c.containerId, QStringLiteral("abc"));
        QVERIFY(!c.image && !c.imageId && !c.status && !c.createdAt && !c.deploymentId);
        QVERIFY(c.ports.isEmpty() && c.networks.isEmpty() && c.mounts.isEmpty());
    }

    void containerInfoNestedRecords()
    {
        const Json o = patched(minimalContainer, Json::parse(R"({
            "image":"nginx:1.25","createdAt":"2024-05-01T12:00:00+02:00",
            "ports":[{"privatePort":8080.0,"type":"tcp"},{"ip":"0.0.0.0","privatePort":80,"publicPort":8081}],
            "networks":[{"name":"bridge","ipAddress":"172.17.0.2"},{}],
            "mounts":[{"source":"/srv","destination":"/data","readWrite":true,"type":"bind"},{"type":null}]})"));
        const ContainerInfo c = ContainerInfo::fromJson(o);
        QCOMPARE(c.image, std::optional<QString>(QStringLiteral("nginx:1.25")));
        QCOMPARE(c.createdAt->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(c.ports.size(), 2);
        // 8080.0 reads as the integer 8080. The absent publicPort and ip default to 0 and an empty
        // text.
        QCOMPARE(c.ports[0].privatePort, 8080);
        QCOMPARE(c.ports[0].publicPort, 0);
        QCOMPARE(c.ports[0].ip, QString());
        QCOMPARE(c.ports[1].publicPort, 8081);
        // An empty network object decodes with an empty name instead of failing.
        QCOMPARE(c.networks[1].name, QString());
        QCOMPARE(c.networks[0].ipAddress, QStringLiteral("172.17.0.2"));
        QVERIFY(c.mounts[0].readWrite);
        // Arrays are replaced whole by the merge, so this mount keeps "type":null. It still
        // decodes, with readWrite false by default.
        QVERIFY(!c.mounts[1].readWrite);
        QCOMPARE(c.mounts[0].destination, QStringLiteral("/data"));
    }

    void containerInfoFailures_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("state missing") << QByteArray(R"({"state":null})") << Outcome::TypeError;
        // A numeric createdAt is a type error, whereas a non-timestamp text such as soon is a
        // format error.
        QTest::newRow("createdAt a number") << QByteArray(R"({"createdAt":5})") << Outcome::TypeError;
        QTest::newRow("port element not an object") << QByteArray(R"({"ports":[80]})") << Outcome::TypeError;
        QTest::newRow("mount type a number") << QByteArray(R"({"mounts":[{"type":3}]})") << Outcome::TypeError;
        // readWrite must be a JSON boolean; the text "true" is refused.
        QTest::newRow("readWrite a text") << QByteArray(R"({"mounts":[{"readWrite":"true"}]})") << Outcome::TypeError;
    }

    void containerInfoFailures()
    {
        QFETCH(QByteArray, patch);
        QFETCH(Outcome, outcome);
        const Json o = patched(minimalContainer, Json::parse(patch.toStdString()));
        QCOMPARE(decode<ContainerInfo>(QByteArray::fromStdString(o.dump())), outcome);
    }

    void serverUpdateAndUsage_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("stats");
        const QByteArray res = R"("resources":{"cpuPercent":1,"memPercent":2,"diskPercent":3})";
        // containerStats may be absent, which reads as no samples, while containers and resources
        // are required.
        QTest::newRow("without containerStats")
            << QByteArray("{" + res + R"(,"containers":[],"updatedAt":"2024-05-01T12:00:00Z"})") << Outcome::Ok << 0;
        QTest::newRow("with one sample") << QByteArray(
            "{" + res + R"(,"containers":[],"containerStats":[)" + usage + R"(],"updatedAt":"2024-05-01T12:00:00Z"})")
                                         << Outcome::Ok << 1;
        QTest::newRow("without containers")
            << QByteArray("{" + res + R"(,"updatedAt":"2024-05-01T12:00:00Z"})") << Outcome::TypeError << 0;
        QTest::newRow("without resources")
            << QByteArray(R"({"containers":[],"updatedAt":"2024-05-01T12:00:00Z"})") << Outcome::TypeError << 0;
        // One sample with a malformed recordedAt makes the whole update fail with a format error.
        QTest::newRow("sample with bad recordedAt") << QByteArray("{" + res + R"(,"containers":[],"containerStats":[)"
            + QByteArray(usage).replace("2024-05-01T12:00:00Z", "later") + R"(],"updatedAt":"2024-05-01T12:00:00Z"})")
                                                    << Outcome::FormatError << 0;
    }

    void serverUpdateAndUsage()
    {
        QFETCH(QByteArray, json);
        QFETCH(Outcome, outcome);
        QFETCH(int, stats);
        QCOMPARE(decode<ServerUpdate>(json), outcome);
        // Only a successful row is decoded a second time, to count its samples.
        if (outcome == Outcome::Ok)
            QCOMPARE(ServerUpdate::fromJson(Json::parse(json.toStdString())).containerStats.size(), stats);
    }

    void usageMembers()
    {
        const ContainerResourceUsage u = ContainerResourceUsage::fromJson(Json::parse(usage));
        QCOMPARE(u.cpuPercent, 150.0);
        // 200.0 arrives as a floating value and reads as 200.
        QCOMPARE(u.memLimitBytes, 200);
        QCOMPARE(u.blockWriteBytes, 4);
        QCOMPARE(u.pids, 5);
    }

    void serverDetailDecodesServerFromTheSameObject()
    {
        Json o = Json::parse(fullServer);
        o["containers"] = Json::array({Json::parse(minimalContainer)});
        // The server members sit at the top level of the same object as containers, not under a
        // nested key.
        const ServerDetail d = ServerDetail::fromJson(o);
        QCOMPARE(d.server.name, QStringLiteral("alpha"));
        QCOMPARE(d.containers.size(), 1);

        o.erase("containers");
        QCOMPARE(decode<ServerDetail>(QByteArray::fromStdString(o.dump())), Outcome::TypeError);
        o["containers"] = Json::array();
        // With containers restored, the missing createdAt alone makes the detail fail, through the
        // embedded server read.
        o.erase("createdAt");
        QCOMPARE(decode<ServerDetail>(QByteArray::fromStdString(o.dump())), Outcome::TypeError);
    }

    void metricSample()
    {
        const MetricSample m = MetricSample::fromJson(
            Json::parse(R"({"recordedAt":"2024-05-01T12:00:00Z","cpuPercent":5,"memPercent":6.5,"diskPercent":7})"));
        QCOMPARE(m.memPercent, 6.5);
        // diskPercent is required, so a sample without it is a type error.
        QCOMPARE(decode<MetricSample>(R"({"recordedAt":"2024-05-01T12:00:00Z","cpuPercent":5,"memPercent":6.5})"),
            Outcome::TypeError);
    }
};

} // namespace tst_server_records

VORNICK_TEST_GUILESS_MAIN(tst_server_records, TestServerRecords)
#include "tst_server_records.moc"
