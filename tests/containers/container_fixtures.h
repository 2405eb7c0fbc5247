#pragma once
// JSON of fleet containers and servers for the container list tests.
#include "fake_control_plane.h"
#include "models/container.h"

#include <QDateTime>
#include <optional>
#include <string>

namespace container_fixtures {

inline std::string isoAgo(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

// One container of the fleet list on server `serverId` (named "node-" + the id).
inline FakeJson fleet(const std::string& serverId, const std::string& id, const std::string& name,
    const std::string& state = "running", std::optional<std::string> status = std::nullopt)
{
    FakeJson o{{"serverId", serverId}, {"serverName", "node-" + serverId}, {"containerId", id}, {"name", name},
        {"state", state}, {"image", "nginx:1.25"}};
    if (status)
        o["status"] = *status;
    return o;
}

inline FakeJson withTags(FakeJson o, std::initializer_list<const char*> tags)
{
    o["tags"] = FakeJson::array();
    for (const char* t : tags)
        o["tags"].push_back(t);
    return o;
}

// A server; `heartbeatAgo` in seconds, none when the agent never reported.
inline FakeJson server(const std::string& id, const std::string& status, std::optional<qint64> heartbeatAgo)
{
    FakeJson o{{"id", id}, {"name", "node-" + id}, {"hostname", ""}, {"os", "linux"}, {"arch", "amd64"},
        {"agentVersion", "1.8.2"}, {"status", status}, {"createdAt", "2024-01-01T00:00:00Z"}};
    if (heartbeatAgo)
        o["lastHeartbeatAt"] = isoAgo(*heartbeatAgo);
    return o;
}

inline FleetContainer record(const FakeJson& o)
{
    return FleetContainer::fromJson(o);
}

inline Server serverRecord(const FakeJson& o)
{
    return Server::fromJson(o);
}

} // namespace container_fixtures
