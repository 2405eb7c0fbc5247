/*
 * Builds the JSON bodies the fake control plane serves, so each test makes a server, a container,
 * a history sample or a live stream frame in one call. `detail` puts a container array into a
 * server object, and `frame` wraps resources and containers into one stream message. Timestamps
 * are written as UTC ISO text with milliseconds, either counted back from the current clock or
 * taken from a given time.
 */
#pragma once
// JSON of servers, containers and stream frames for the server page tests.
#include "fake_control_plane.h"

#include <QDateTime>
#include <optional>

namespace fixtures {

inline std::string isoAgo(qint64 seconds)
{
    // Reads the clock at call time, so a server built with heartbeatAgo 181 reads as last heard
    // 181 seconds before the test runs, whenever the test runs.
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

inline std::string iso(const QDateTime& t)
{
    // Converting to UTC first means a local time and its UTC equivalent give the same text, in the
    // same format isoAgo writes.
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

inline FakeJson resources(double cpu, double mem, double disk)
{
    // The byte totals are fixed, and only the three percentages vary between calls.
    return {{"cpuPercent", cpu}, {"memPercent", mem}, {"diskPercent", disk}, {"totalMemoryBytes", 1024},
        {"totalDiskBytes", 2048}};
}

// A server; `heartbeatAgo` in seconds, none when the agent never reported.
inline FakeJson server(const char* id, const char* name, const char* status, std::optional<qint64> heartbeatAgo,
    const char* hostname = "", std::optional<FakeJson> res = std::nullopt)
{
    FakeJson o{{"id", id}, {"name", name}, {"hostname", hostname}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1.8.2"}, {"status", status}};
    // The key is left out rather than set to null, which models an agent that never reported.
    if (heartbeatAgo)
        o["lastHeartbeatAt"] = isoAgo(*heartbeatAgo);
    if (res)
        o["lastResources"] = *res;
    o["createdAt"] = "2024-01-01T00:00:00Z";
    return o;
}

inline FakeJson container(const std::string& id, const char* name, const char* state, const char* image = nullptr,
    const char* status = nullptr)
{
    FakeJson o{{"containerId", id}, {"name", name}, {"state", state}};
    // Null image or status leaves the key out, so tests can see how a row looks without them.
    if (image)
        o["image"] = image;
    if (status)
        o["status"] = status;
    return o;
}

inline FakeJson detail(FakeJson server, FakeJson containers)
{
    server["containers"] = std::move(containers);
    return server;
}

inline FakeJson frame(const QDateTime& at, double cpu, FakeJson containers = FakeJson::array())
{
    // Memory and disk stay at 40 and 30 and containerStats is always empty, so tests tell frames
    // apart by their cpu value and container list.
    return {{"resources", resources(cpu, 40, 30)}, {"containers", std::move(containers)},
        {"containerStats", FakeJson::array()}, {"updatedAt", iso(at)}};
}

inline FakeJson sample(const QDateTime& at, double cpu)
{
    return {{"recordedAt", iso(at)}, {"cpuPercent", cpu}, {"memPercent", 40.0}, {"diskPercent", 30.0}};
}

} // namespace fixtures
