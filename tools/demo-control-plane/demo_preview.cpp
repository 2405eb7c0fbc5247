// Demo area: deployment previews against the seeded servers' capacity, and the
// drift of deployments.
#include "demo_registry.h"

#include <QHash>

// Answers two demo endpoints from canned data. The preview parses a stored Compose file and checks
// each service's CPU and memory requests, host ports, image platforms and data volumes against a
// fixed table of server capacities. The drift report picks one of three scenarios from a hash of
// the deployment id. Both handlers read input through DemoCall and answer through the ok, fail and
// notFound helpers. The DemoArea object at namespace scope adds their route setup to the registry
// during static initialization, so the routes exist only once DemoArea::setUpAll has run, and
// nothing is kept between calls.
DJson demoComposeFile(const QString& id);
DJson demoParseCompose(const std::string& content);
DJson demoGitDrift(const std::string& repositoryId, int deployedIndex);

namespace demo_preview {
namespace {

// Binary units as 64-bit values, so products such as 64 * GiB are computed in qint64 rather than
// overflowing int.
constexpr qint64 GiB = 1024LL * 1024 * 1024;
constexpr qint64 MiB = 1024LL * 1024;

// One row per seeded server; availableCores is fractional, and takenPort 0 means no host port is
// held, so no conflict can be reported there.
struct ServerCapacity {
    const char* id;
    qint64 cpus;
    qint64 memoryBytes;
    qint64 availableMemoryBytes;
    double availableCores;
    double diskPercentUsed;
    const char* arch;
    int takenPort; // a host port another container holds
    const char* takenBy;
};

// The lab-05 row has zero available memory, so any preview with at least one service fails the
// memory check there and rates high risk; db-04's 84% disk puts every preview on it at medium or
// higher.
const ServerCapacity servers[] = {
    {"srv-edge-01", 8, 32 * GiB, 20 * GiB, 5.5, 41.0, "amd64", 0, ""},
    {"srv-build-02", 4, 8 * GiB, 3 * GiB, 1.2, 77.5, "amd64", 80, "c-edge-proxy"},
    {"srv-gpu-03", 2, 4 * GiB, 512 * MiB, 0.4, 93.0, "arm64", 3000, "c-grafana-old"},
    // As last reported: db-04 is offline, and lab-05's agent has not reported yet.
    {"srv-db-04", 16, 64 * GiB, 30 * GiB, 12.0, 84.0, "amd64", 0, ""},
    {"srv-lab-05", 0, 0, 0, 0.0, 0.0, "amd64", 0, ""},
};

// Linear search by exact id; an unknown id gives nullptr, which preview turns into a 404.
const ServerCapacity* capacityOf(const std::string& id)
{
    for (const auto& s : servers)
        if (id == s.id)
            return &s;
    return nullptr;
}

int hostPortOf(const std::string& mapping)
{
    const QString m = QString::fromStdString(mapping);
    const QStringList parts = m.split(QLatin1Char(':'));
    return parts.size() >= 2 ? parts[parts.size() - 2].toInt() : 0;
}

// Checks run in a fixed order: compose file (404), server (404), Compose validity (422 with the
// first error), and only then the resource, port, image and volume checks.
HttpResponse preview(const DemoCall& c)
{
    const DJson body = c.body();
    const DJson file = demoComposeFile(QString::fromStdString(body.value("composeFileId", std::string())));
    if (file.is_null())
        return notFound("compose file");
    const ServerCapacity* server = capacityOf(body.value("serverId", std::string()));
    if (!server)
        return notFound("server");
    // A missing or non-object env is treated as empty; env only feeds environmentCount and
    // missingSecrets.
    const DJson env = body.contains("env") && body["env"].is_object() ? body["env"] : DJson::object();

    const DJson parsed = demoParseCompose(file["content"].get<std::string>());
    if (!parsed["valid"].get<bool>())
        return fail(422, "the Compose file is not valid: " + parsed["errors"][0].get<std::string>());

    // A service without limits of its own asks for half a core and 512 MiB.
    const qint64 defaultCpus = 500000000;
    // 500000000 nano-CPUs is 0.5 core, so a service asking for 1e9 plus one without limits sums to
    // 1.5e9, i.e. 1.5 cores.
    const qint64 defaultMemory = 512 * MiB;
    qint64 nanoCpus = 0;
    qint64 memory = 0;
    DJson services = DJson::array();
    DJson conflicts = DJson::array();
    DJson images = DJson::array();
    DJson volumes = DJson::array();
    for (const auto& s : parsed["services"]) {
        const std::string name = s["name"].get<std::string>();
        const std::string image = s.value("image", std::string());
        const DJson ports = s.value("ports", DJson::array());
        const qint64 cpus = s.value("nanoCpus", qint64(0));
        const qint64 limit = s.value("memoryLimitBytes", qint64(0));
        // Totals use the defaults for unset values, while each services entry below reports the
        // raw value, so 0 there means no limit was given.
        nanoCpus += cpus > 0 ? cpus : defaultCpus;
        memory += limit > 0 ? limit : defaultMemory;
        services.push_back(
            {{"name", name}, {"image", image}, {"ports", ports}, {"volumes", s.value("volumes", DJson::array())},
                {"environmentCount", env.size()}, {"nanoCpus", cpus}, {"memoryLimitBytes", limit}});
        // Each port mapping of the service equal to the server's single taken port adds one
        // conflict, always reported as tcp.
        for (const auto& port : ports)
            if (server->takenPort != 0 && hostPortOf(port.get<std::string>()) == server->takenPort)
                conflicts.push_back({{"service", name}, {"hostPort", server->takenPort}, {"protocol", "tcp"},
                    {"containerId", server->takenBy}});
        // The demo's own images are built for amd64 only.
        const bool amd64Only = QString::fromStdString(image).startsWith(QLatin1String("ghcr.io/acme/"));
        // An image counts as available just for being non-empty; archCompatible is false only for
        // an amd64-only image on a non-amd64 server, which in the table is srv-gpu-03.
        images.push_back({{"service", name}, {"image", image}, {"available", !image.empty()},
            {"error", image.empty() ? "no image given" : ""},
            {"platforms", amd64Only ? DJson::array({"linux/amd64"}) : DJson::array({"linux/amd64", "linux/arm64"})},
            {"archCompatible", !amd64Only || std::string(server->arch) == "amd64"}});
        // Only the presence of a volumes key is checked, so an empty volumes list suppresses the
        // warning.
        if ((name == "db" || name == "redis") && !s.contains("volumes"))
            volumes.push_back({{"service", name}, {"target", name == "db" ? "/var/lib/mysql" : "/data"},
                {"message", "No volume is mounted here: the data is lost when the container is replaced"}});
    }

    const double cores = double(nanoCpus) / 1e9;
    const bool enoughMemory = memory <= server->availableMemoryBytes;
    const bool enoughCpu = cores <= server->availableCores;
    // High wins over medium: short memory or disk above 90% is high; otherwise short CPU, disk
    // above 75% or any port conflict is medium. srv-gpu-03 at 93% is always high; srv-build-02 at
    // 77.5% is never low.
    std::string risk = "low";
    if (!enoughMemory || server->diskPercentUsed > 90)
        risk = "high";
    else if (!enoughCpu || server->diskPercentUsed > 75 || !conflicts.empty())
        risk = "medium";

    // Only env entries whose value is an empty string count as missing; numbers, null or nested
    // values never do.
    DJson missing = DJson::array();
    for (const auto& [key, value] : env.items())
        if (value.is_string() && value.get<std::string>().empty())
            missing.push_back(key);
    DJson networks = DJson::array();
    // The network warning depends only on the server id, not on the networks the Compose file
    // declares.
    if (std::string(server->id) == "srv-gpu-03")
        networks.push_back("Network \"frontend\" does not exist on this server and will be created");

    return ok({{"name", file["name"]}, {"services", services},
        {"resourceCheck",
            {{"requestedNanoCpus", nanoCpus}, {"requestedMemoryBytes", memory}, {"serverTotalCpus", server->cpus},
                {"serverTotalMemoryBytes", server->memoryBytes},
                {"serverAvailableMemoryBytes", server->availableMemoryBytes},
                {"serverAvailableCpuCores", server->availableCores}, {"serverDiskPercentUsed", server->diskPercentUsed},
                {"sufficientMemory", enoughMemory}, {"sufficientCpu", enoughCpu}, {"riskScore", risk}}},
        {"portConflicts", conflicts}, {"imageChecks", images}, {"volumeWarnings", volumes}, {"missingSecrets", missing},
        {"networkWarnings", networks}});
}

// Any deployment id gets a stable drift picture: ids of the shop stack follow
// the shop repository and are behind it; the others vary by id.
HttpResponse drift(const DemoCall& c)
{
    // Scenario 0 is no config or runtime drift, 1 is config drift from version 3 to 4, and 2 is
    // runtime drift with a missing and a stopped service.
    const QString id = c.param("id");
    // A hash with a seed of its own: the same picture in every run.
    const size_t scenario = qHash(id, 0) % 3;
    // dep-1 and dep-2 are the shop stack's production and staging rollouts.
    const bool shop
        = id.contains(QLatin1String("shop")) || id == QLatin1String("dep-1") || id == QLatin1String("dep-2");

    DJson config{{"drifted", scenario == 1}, {"deployedRevision", 3}, {"deployedVersion", 3},
        {"currentVersion", scenario == 1 ? 4 : 3},
        {"reason", scenario == 1 ? "The Compose file changed since this revision was deployed" : ""}};
    if (scenario == 1) {
        config["deployedContent"] = "services:\n  web:\n    image: ghcr.io/acme/shop-web:1.4.1\n";
        config["currentContent"] = "services:\n  web:\n    image: ghcr.io/acme/shop-web:1.4.2\n";
    }
    // The runtime inventory is stamped 45 seconds before the report's checkedAt.
    DJson runtime{{"drifted", scenario == 2}, {"missing", scenario == 2 ? DJson::array({"worker"}) : DJson::array()},
        {"unexpected", DJson::array()}, {"notRunning", scenario == 2 ? DJson::array({"redis"}) : DJson::array()},
        {"imageMismatch", DJson::array()}, {"inventoryAt", demoTime(-45)}};
    // A shop id is reported as drifted even in scenario 0, where only its git section can show a
    // difference.
    DJson report{{"checkedAt", demoTime()}, {"drifted", scenario != 0 || shop}, {"config", config}};
    if (shop)
        report["git"] = demoGitDrift("repo-shop", 3);
    report["runtime"] = runtime;
    return ok(report);
}

} // namespace
} // namespace demo_preview

namespace demo_preview {
// The routes accept both previews and drift reads for any deployment id; drift never answers 404.
DemoArea area("preview", [](DemoRouter& r) {
    r.route("POST", "/api/deployments/preview", preview);
    r.route("GET", "/api/deployments/{id}/drift", drift);
});
} // namespace demo_preview
