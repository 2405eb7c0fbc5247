// Container alert rules, alerts and resource insights.
#include "demo_fleet.h"

#include <QCryptographicHash>
#include <cmath>

namespace demo_alerts {
namespace {

// Function-local static, built on first use; the routes below edit this list in place for the life
// of the process.
DJson& rules()
{
    static DJson list = DJson::array({
        {{"id", "rule-cpu"}, {"name", "High CPU"}, {"serverId", nullptr}, {"containerName", nullptr}, {"metric", "cpu"},
            {"threshold", 90.0}, {"durationSeconds", 300}, {"severity", "warning"}, {"enabled", true}},
        {{"id", "rule-mem-db"}, {"name", "Database memory"}, {"serverId", "srv-edge-01"}, {"containerName", "postgres"},
            {"metric", "memory"}, {"threshold", 85.0}, {"durationSeconds", 120}, {"severity", "critical"},
            {"enabled", true}},
        {{"id", "rule-pids"}, {"name", "Runaway processes"}, {"serverId", "srv-build-02"}, {"containerName", nullptr},
            {"metric", "pids"}, {"threshold", 500.0}, {"durationSeconds", 45}, {"severity", "warning"},
            {"enabled", false}},
    });
    return list;
}

// rule is null for anomalies, and then ruleId and ruleName are null as well. startedAgo is in
// seconds before now. lastSeenAt is 20 s ago while the alert is open, and 600 s after its start
// once resolvedAt is set.
DJson alert(const char* id, const char* kind, const DJson& rule, const DJson& anomalyKind, const char* serverId,
    const char* serverName, const std::string& containerId, const char* containerName, const char* metric,
    const char* severity, const DJson& threshold, double value, const char* message, qint64 startedAgo,
    const DJson& resolvedAt, const DJson& acknowledgedAt)
{
    return {{"id", id}, {"kind", kind}, {"ruleId", rule.is_object() ? rule["id"] : DJson(nullptr)},
        {"ruleName", rule.is_object() ? rule["name"] : DJson(nullptr)}, {"anomalyKind", anomalyKind},
        {"serverId", serverId}, {"serverName", serverName}, {"containerId", containerId},
        {"containerName", containerName}, {"metric", metric}, {"severity", severity}, {"threshold", threshold},
        {"value", value}, {"message", message}, {"startedAt", demoTime(-startedAgo)},
        {"lastSeenAt", demoTime(resolvedAt.is_null() ? -20 : -startedAgo + 600)}, {"resolvedAt", resolvedAt},
        {"acknowledgedAt", acknowledgedAt}};
}

// Built once, copying rule ids and names from rules(). Later edits and deletions of rules rewrite
// ruleName in place.
DJson& alerts()
{
    static DJson list = [] {
        const DJson& r = rules();
        return DJson::array({
            // The search node is the one that uses more than a core.
            alert("alert-1", "rule", r[0], nullptr, "srv-gpu-03", "gpu-03", demoFleetLongId("feed0003c3d4e5f6a7b8"),
                "search", "cpu", "warning", 90.0, 134.2, "CPU above 0.90 cores for 5 min (1.34 cores)", 45 * 60,
                nullptr, nullptr),
            alert("alert-2", "rule", r[1], nullptr, "srv-edge-01", "edge-01", demoFleetLongId("c0ffee03c3d4e5f6a7b8"),
                "postgres", "memory", "critical", 85.0, 91.7, "Memory above 85.0% of its limit for 2 min (91.7%)",
                12 * 60, nullptr, demoTime(-8 * 60)),
            alert("alert-3", "anomaly", nullptr, "leak", "srv-build-02", "build-02",
                demoFleetLongId("beef0001a1b2c3d4e5f6"), "runner", "memory", "warning", nullptr, 612.0,
                "Memory has grown steadily for 6 h without settling", 6 * 3600, nullptr, nullptr),
            alert("alert-4", "anomaly", nullptr, "spike", "srv-edge-01", "edge-01",
                demoFleetLongId("c0ffee02b2c3d4e5f6a7"), "api", "cpu", "warning", nullptr, 220.0,
                "CPU is 4.1x its usual level", 3 * 3600, demoTime(-3 * 3600 + 45), nullptr),
            alert("alert-5", "rule", r[0], nullptr, "srv-old-04", "", demoFleetLongId("d00d0001a1b2c3d4e5f6"),
                "builder", "cpu", "warning", 90.0, 97.0, "CPU above 0.90 cores for 5 min (0.97 cores)", 26 * 3600,
                demoTime(-26 * 3600 + 2 * 3600 + 5 * 60), nullptr),
        });
    }();
    return list;
}

// The rule as the control plane stores it; an error text when the body is unusable.
std::string readRule(const DJson& body, DJson& rule)
{
    // True only for a member that is present and is a string.
    const auto text = [&](const char* key) { return body.contains(key) && body[key].is_string(); };
    // Checks run in a fixed order and the first failure is returned. For example, metric "memory"
    // with threshold 120 passes the positive-number check and then fails the percentage check.
    if (!text("name") || body["name"].get<std::string>().empty())
        return "name is required";
    if (!text("metric") || (body["metric"] != "cpu" && body["metric"] != "memory" && body["metric"] != "pids"))
        return "metric must be cpu, memory or pids";
    if (!text("severity") || (body["severity"] != "warning" && body["severity"] != "critical"))
        return "severity must be warning or critical";
    if (!body.contains("threshold") || !body["threshold"].is_number() || body["threshold"].get<double>() <= 0)
        return "threshold must be a positive number";
    if (body["metric"] == "memory" && body["threshold"].get<double>() > 100)
        return "a memory threshold is a percentage of the limit (at most 100)";
    // A negative or fractional duration is rejected; 0 is accepted.
    if (!body.contains("durationSeconds") || !body["durationSeconds"].is_number_integer()
        || body["durationSeconds"].get<qint64>() < 0)
        return "durationSeconds must be a whole number of seconds";
    for (const char* key : {"serverId", "containerName"})
        if (body.contains(key) && !body[key].is_null() && !body[key].is_string())
            return std::string(key) + " must be a text or null";
    // Copies only the listed keys, so absent optional ones such as serverId become null and other
    // members are dropped. An id in the body never replaces the one the caller put in rule.
    for (const char* key : {"name", "serverId", "containerName", "metric", "threshold", "durationSeconds", "severity"})
        rule[key] = body.contains(key) ? body[key] : DJson(nullptr);
    // enabled defaults to true when it is missing or is not a boolean.
    rule["enabled"] = body.contains("enabled") && body["enabled"].is_boolean() ? body["enabled"].get<bool>() : true;
    return {};
}

// A stable number from a text, so the same container always gets the same insights.
quint32 seedOf(const QString& text)
{
    const QByteArray h = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    // The first four hash bytes are read big-endian. The uchar casts keep QByteArray's signed
    // chars from sign-extending into the upper bits.
    return quint32(uchar(h[0])) << 24 | quint32(uchar(h[1])) << 16 | quint32(uchar(h[2])) << 8 | uchar(h[3]);
}

qint64 queryInt(const HttpRequest& request, const char* key)
{
    // A missing or non-numeric value gives 0, which insights reads as no limit set.
    return request.queryValue(QString::fromLatin1(key)).toLongLong();
}

HttpResponse insights(const DemoCall& call)
{
    const QString serverId = call.param("id");
    const QString containerId = call.param("cid");
    // All figures come from this seed, so repeated calls for one container agree. For example,
    // seed % 40 = 10 gives cpuP50 15 and cpuP95 round(330)/10 = 33.
    const quint32 seed = seedOf(serverId + '/' + containerId);
    const qint64 mib = 1024 * 1024;
    const double cpuP50 = 5 + seed % 40;
    const double cpuP95 = std::round(cpuP50 * 22) / 10;
    const qint64 memP50 = (64 + seed % 400) * mib;
    const qint64 memP95 = qint64(double(memP50) * 1.4);
    const qint64 pidsMax = 8 + seed % 60;

    DJson current = {{"nanoCpus", queryInt(call.request, "nanoCpus")},
        {"memoryLimitBytes", queryInt(call.request, "memoryLimitBytes")},
        {"memoryReservationBytes", queryInt(call.request, "memoryReservationBytes")},
        {"pidsLimit", queryInt(call.request, "pidsLimit")}};
    // Suggestions leave headroom above the 95th percentile, rounded to whole units.
    const qint64 nanoCpus = qint64(std::ceil(cpuP95 * 1.5 / 25.0) * 25.0) * 10000000;
    // 1.5 × memP95, then the next whole multiple of 64 MiB strictly above it. memP50 100 MiB gives
    // memP95 140 MiB, then 210 MiB, then 256 MiB.
    const qint64 memLimit = ((memP95 * 3 / 2) / (64 * mib) + 1) * 64 * mib;
    // Same strictly-above rounding: pidsMax 20 gives (40 / 50 + 1) × 50 = 50.
    DJson suggested = {{"nanoCpus", nanoCpus}, {"memoryLimitBytes", memLimit},
        {"memoryReservationBytes", (memP50 / (32 * mib) + 1) * 32 * mib}, {"pidsLimit", (pidsMax * 2 / 50 + 1) * 50}};

    DJson recommendations = DJson::array();
    const qint64 limit = current["memoryLimitBytes"].get<qint64>();
    // Memory gets at most one recommendation: set when there is no limit, raise when the limit is
    // below memP95, and none otherwise.
    if (limit < 1)
        recommendations.push_back({{"resource", "memory"}, {"action", "set"}, {"severity", "warning"}, {"current", 0},
            {"suggested", memLimit}, {"message", "No memory limit is set; one container can starve the host."}});
    else if (limit < memP95)
        recommendations.push_back(
            {{"resource", "memory"}, {"action", "raise"}, {"severity", "critical"}, {"current", limit},
                {"suggested", memLimit}, {"message", "The memory limit is below the 95th percentile of use."}});
    if (current["nanoCpus"].get<qint64>() < 1)
        recommendations.push_back({{"resource", "cpu"}, {"action", "set"}, {"severity", "warning"}, {"current", 0},
            {"suggested", nanoCpus}, {"message", "No CPU limit is set; bursts can slow down neighbours."}});
    if (current["pidsLimit"].get<qint64>() < 1)
        recommendations.push_back({{"resource", "pids"}, {"action", "set"}, {"severity", "warning"}, {"current", 0},
            {"suggested", suggested["pidsLimit"]}, {"message", "A process limit guards against fork bombs."}});

    DJson openAlerts = DJson::array();
    DJson anomalies = DJson::array();
    for (const auto& a : alerts()) {
        // Only unresolved alerts of exactly this server and container count. An anomaly's baseline
        // is shown as a third of its value.
        if (a["serverId"] != serverId.toStdString() || a["containerId"] != containerId.toStdString())
            continue;
        if (!a["resolvedAt"].is_null())
            continue;
        openAlerts.push_back(a);
        if (a["kind"] == "anomaly")
            anomalies.push_back({{"metric", a["metric"]}, {"kind", a["anomalyKind"]}, {"severity", a["severity"]},
                {"current", a["value"]}, {"baseline", a["value"].get<double>() / 3}, {"message", a["message"]}});
    }
    // With no anomaly alert open, a seed divisible by 3 adds a made-up CPU spike at twice cpuP95.
    if (anomalies.empty() && seed % 3 == 0)
        anomalies.push_back({{"metric", "cpu"}, {"kind", "spike"}, {"severity", "warning"}, {"current", cpuP95 * 2},
            {"baseline", cpuP50}, {"message", "CPU jumped to twice its 95th percentile in the last hour."}});

    DJson stats = {{"sampleCount", 1440}, {"from", demoTime(-24 * 3600)}, {"to", demoTime(-30)}, {"cpuP50", cpuP50},
        {"cpuP95", cpuP95}, {"cpuMax", std::round(cpuP95 * 13) / 10}, {"memBytesP50", memP50}, {"memBytesP95", memP95},
        {"memBytesMax", memP95 + 32 * mib}, {"pidsMax", pidsMax}};
    // Some containers have no history yet.
    const bool fresh = seed % 7 == 0;
    // A fresh container still reports its current limits and open alerts, but no stats, anomalies,
    // recommendations or suggestions.
    return ok({{"stats", fresh ? DJson(nullptr) : stats}, {"anomalies", fresh ? DJson::array() : anomalies},
        {"recommendations", fresh ? DJson::array() : recommendations}, {"currentLimits", current},
        {"suggestedLimits", fresh ? DJson::object() : suggested}, {"openAlerts", openAlerts}});
}

// All routes registered here share the static rule and alert lists above.
DemoArea area("alerts", [](DemoRouter& r) {
    r.route("GET", "/api/container-alert-rules", [](const DemoCall&) { return ok(rules()); });

    r.route("POST", "/api/container-alert-rules", [](const DemoCall& call) {
        // readRule fills the remaining fields next to this id.
        DJson rule = {{"id", demoId("rule")}};
        const std::string error = readRule(call.body(), rule);
        if (!error.empty())
            return fail(422, error);
        rules().push_back(rule);
        return created({{"id", rule["id"]}});
    });

    // Replaces the whole rule except its id, so fields missing from the body become null or the
    // default rather than keeping old values.
    r.route("PUT", "/api/container-alert-rules/{id}", [](const DemoCall& call) {
        DJson* rule = demoFindById(rules(), call.param("id"));
        if (!rule)
            return notFound("alert rule");
        DJson updated = {{"id", (*rule)["id"]}};
        const std::string error = readRule(call.body(), updated);
        if (!error.empty())
            return fail(422, error);
        *rule = updated;
        // Every alert of the rule, resolved or not, takes the new name.
        for (auto& a : alerts())
            if (a["ruleId"] == updated["id"])
                a["ruleName"] = updated["name"];
        return noContent();
    });

    r.route("DELETE", "/api/container-alert-rules/{id}", [](const DemoCall& call) {
        DJson& list = rules();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)["id"] == call.param("id").toStdString()) {
                // Alerts of a deleted rule keep their history but lose the rule's name.
                for (auto& a : alerts())
                    if (a["ruleId"] == (*it)["id"])
                        a["ruleName"] = nullptr;
                // The erase comes after the alert loop and is followed by an immediate return,
                // because it invalidates the iterator.
                list.erase(it);
                return noContent();
            }
        }
        return notFound("alert rule");
    });

    r.route("GET", "/api/container-alerts", [](const DemoCall& call) {
        const QString status = call.request.queryValue(QStringLiteral("status"));
        // status is required: a missing value decodes to an empty string and gets 400.
        if (status != QLatin1String("open") && status != QLatin1String("all"))
            return fail(400, "status must be open or all");
        DJson out = DJson::array();
        for (const auto& a : alerts())
            if (status == QLatin1String("all") || a["resolvedAt"].is_null())
                out.push_back(a);
        return ok(out);
    });

    r.route("POST", "/api/container-alerts/{id}/acknowledge", [](const DemoCall& call) {
        DJson* a = demoFindById(alerts(), call.param("id"));
        if (!a)
            return notFound("alert");
        // A second acknowledgement keeps the first time and still succeeds.
        if ((*a)["acknowledgedAt"].is_null())
            (*a)["acknowledgedAt"] = demoTime();
        return noContent();
    });

    r.route("GET", "/api/servers/{id}/containers/{cid}/insights", insights);
});

} // namespace
} // namespace demo_alerts
