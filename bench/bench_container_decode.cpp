// The fleet-wide container list with 10,000 containers: parsing the reply bytes
// alone, and parsing plus decoding into FleetContainer records (what a refresh
// of the container list costs). Decoding should cost at most twice the parse.
#include "models/container.h"
#include "models/json.h"
#include "models/json_read.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Record count the decode benchmark checks its result against, so a decoder that drops or
// duplicates entries shows up as an error instead of a fast time.
constexpr int fleetSize = 10000;

// A reply shaped like the control plane's: every key a record reads, a few it
// ignores, ports, networks, mounts and tags of varying length.
const std::string& fleetReply()
{
    // Built once, on the first call before either timing loop, so generating and dumping 10,000
    // objects never counts toward a measurement.
    static const std::string bytes = [] {
        static const char* const states[] = {"running", "exited", "paused", "restarting", "created"};
        static const char* const images[] = {"nginx:1.25", "ghcr.io/acme/api:2.3.1", "postgres:16", "redis:7",
            "alpine:3.19", "ghcr.io/acme/worker:1.4.0"};
        Json list = Json::array();
        for (int i = 0; i < fleetSize; ++i) {
            const std::string n = std::to_string(i);
            Json ports = Json::array();
            // Port count cycles 0, 1, 2 with i % 3, so some records have an empty array; e.g. i =
            // 5 gets ports 80 and 81 published on 8005 and 8006.
            for (int p = 0; p < i % 3; ++p)
                ports.push_back({{"ip", "0.0.0.0"}, {"privatePort", 80 + p}, {"publicPort", 8000 + (i + p) % 1000},
                    {"type", "tcp"}});
            Json networks = Json::array();
            // One network for even i, two for odd i.
            for (int k = 0; k <= i % 2; ++k)
                networks.push_back({{"name", "net-" + std::to_string((i + k) % 40)},
                    {"ipAddress", "172.20." + std::to_string(i % 250) + "." + std::to_string(2 + k)}});
            Json mounts = Json::array();
            // One or two mounts; only the first of each container is read-write.
            for (int m = 0; m < 1 + i % 2; ++m)
                mounts.push_back({{"name", "vol-" + n + "-" + std::to_string(m)},
                    {"source", "/var/lib/docker/volumes/vol-" + n + "/_data"},
                    {"destination", "/data/" + std::to_string(m)}, {"readWrite", m == 0}, {"type", "volume"}});
            Json tags = Json::array({"team-" + std::to_string(i % 7)});
            if (i % 4 == 0)
                tags.push_back("public");
            // The container id is 48 copies of one letter, "0000", then 100000000 + i, so every id
            // is distinct; e.g. i = 3 gives 48 'd's followed by "0000100000003". Stack id and name
            // are null whenever i % 3 == 0.
            Json o{{"serverId", "srv-" + std::to_string(i % 25)}, {"serverName", "node-" + std::to_string(i % 25)},
                {"containerId", std::string(48, 'a' + char(i % 26)) + "0000" + std::to_string(100000000 + i)},
                {"name", "svc-" + n}, {"state", states[i % 5]}, {"image", images[i % 6]},
                {"imageId", "sha256:" + std::string(64, 'b' + char(i % 20))},
                {"createdAt",
                    "2026-11-" + std::to_string(10 + i % 18) + "T0" + std::to_string(i % 10)
                        + ":15:" + std::to_string(10 + i % 50) + ".123Z"},
                {"status", "Up " + std::to_string(1 + i % 59) + " minutes"}, {"ports", ports}, {"networks", networks},
                {"mounts", mounts}, {"stackId", i % 3 ? Json("stack-" + std::to_string(i % 30)) : Json(nullptr)},
                {"stackName", i % 3 ? Json("app-" + std::to_string(i % 30)) : Json(nullptr)},
                {"ownerId", "user-" + std::to_string(i % 12)},
                {"ownerEmail", "owner" + std::to_string(i % 12) + "@example.org"},
                {"environment", i % 2 ? "production" : "staging"}, {"tags", tags}};
            // Only every fifth record carries deploymentId, so decoding meets both present and
            // absent keys.
            if (i % 5 == 0)
                o["deploymentId"] = "dep-" + n;
            list.push_back(std::move(o));
        }
        return list.dump();
    }();
    return bytes;
}

void BM_ParseContainerList(benchmark::State& state)
{
    // A reference to the shared static reply, so no per-benchmark copy of the bytes is made.
    const std::string& bytes = fleetReply();
    for (auto _ : state) {
        Json parsed = Json::parse(bytes);
        // Keeps the parsed tree live so the parse cannot be optimised away.
        benchmark::DoNotOptimize(parsed);
    }
    // Bytes per second come from the reply size times iterations, matching the decode case so the
    // two rates compare directly.
    state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}
BENCHMARK(BM_ParseContainerList)->Unit(benchmark::kMillisecond);

void BM_DecodeContainerList(benchmark::State& state)
{
    const std::string& bytes = fleetReply();
    for (auto _ : state) {
        // Parse and decode both sit inside the timed loop, so this figure minus the parse-only one
        // is the cost of decoding.
        QList<FleetContainer> records = jr::listOf<FleetContainer>(Json::parse(bytes));
        // Marks the run as errored when the decoded count differs from the number generated.
        if (records.size() != fleetSize)
            state.SkipWithError("wrong number of records");
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * qint64(bytes.size()));
}
BENCHMARK(BM_DecodeContainerList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
