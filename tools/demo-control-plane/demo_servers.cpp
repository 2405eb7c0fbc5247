// A seeded fleet: two servers online (live stream every 2 s), one whose agent
// stopped reporting, one marked offline, one waiting for its agent; metric
// history, enrolment tokens and removal of disconnected servers. A server's
// containers are those of the shared container fleet, so container actions show here.
#include "demo_fleet.h"

#include <QDateTime>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

namespace demo_servers {
namespace {

// The seeded entries rely on aggregate order, so new fields must go at the end or the initializers
// in seed must change.
struct DemoServer {
    std::string id;
    std::string name;
    std::string hostname;
    std::string os;
    std::string arch;
    std::string agentVersion;
    // The gap is fixed at seeding, and heartbeatMs subtracts it from the current clock. A server
    // with 0 therefore always looks as if it reported just now.
    qint64 heartbeatAgo; // seconds; -1: the agent never reported
    qint64 totalMemory;
    qint64 totalDisk;
    double load; // scales the synthetic usage
    std::string status = "online";
};

// Filled by seed when the area is set up; DELETE removes entries, and nothing in this file adds
// any.
QList<DemoServer> servers;
// Each POST appends a token with an expiry 15 minutes after issue.
QList<std::pair<std::string, qint64>> enrollmentTokens; // token, expiry (ms since epoch)

const qint64 GiB = 1024LL * 1024 * 1024;

bool reporting(const DemoServer& s)
{
    // Of the seeded servers, only edge-01 and gpu-03 (gap 0, online) report, so only they get a
    // live stream. A gap of -1 fails the `>= 0` test.
    return s.status == "online" && s.heartbeatAgo >= 0 && s.heartbeatAgo < 60;
}

// What the panel may remove: not online, or silent for more than three minutes.
bool disconnected(const DemoServer& s)
{
    // Seeded, this holds for build-02 (silent 3 h) and db-04 (offline). lab-05 is online with gap
    // -1, which is not above 180, so it cannot be removed.
    return s.status != "online" || s.heartbeatAgo > 180;
}

// Smooth synthetic usage for a server at a moment (ms since epoch).
double usage(const DemoServer& s, qint64 ms, double phase, double base)
{
    // The time is in minutes, so the slow wave repeats about every 44 minutes and the fast one
    // about every 8.2. For example, edge-01's CPU (base 35, load 1.0) stays within about 18 to 52.
    // build-02's memory (55 × 1.6 = 88) would reach about 105 and is clamped to 99.
    const double t = double(ms) / 60000.0;
    const double v = base * s.load + 12 * std::sin(t / 7 + phase) + 5 * std::sin(t / 1.3 + 2 * phase);
    return std::clamp(v, 1.0, 99.0);
}

DJson resourcesAt(const DemoServer& s, qint64 ms)
{
    const double mem = usage(s, ms, 1.0, 55);
    // Disk is almost flat: 40 times the load, plus or minus 0.2, on a wave of several hours. db-04
    // (load 2.1) shows about 84%.
    const double disk = 40 * s.load + 0.2 * std::sin(double(ms) / 3.6e6);
    return {{"cpuPercent", usage(s, ms, 0.0, 35)}, {"memPercent", mem}, {"diskPercent", disk},
        {"totalMemoryBytes", s.totalMemory}, {"totalDiskBytes", s.totalDisk},
        {"usedMemoryBytes", qint64(double(s.totalMemory) * mem / 100)},
        {"usedDiskBytes", qint64(double(s.totalDisk) * disk / 100)}};
}

qint64 heartbeatMs(const DemoServer& s)
{
    return QDateTime::currentMSecsSinceEpoch() - s.heartbeatAgo * 1000;
}

std::string iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

DJson containersJson(const DemoServer& s)
{
    DJson list = DJson::array();
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == s.id)
            list.push_back(demoFleetContainerInfo(c));
    return list;
}

DJson serverJson(const DemoServer& s)
{
    DJson o{{"id", s.id}, {"name", s.name}, {"hostname", s.hostname}, {"os", s.os}, {"arch", s.arch},
        {"agentVersion", s.agentVersion}, {"status", s.status}};
    // A server whose agent never reported has no heartbeat time and no resource sample.
    if (s.heartbeatAgo >= 0) {
        o["lastHeartbeatAt"] = iso(heartbeatMs(s));
        o["lastResources"] = resourcesAt(s, heartbeatMs(s));
    }
    o["createdAt"] = demoTime(-120 * 86400);
    return o;
}

DJson updateJson(const DemoServer& s, qint64 ms)
{
    DJson stats = DJson::array();
    int i = 0;
    for (const FleetContainerState& c : demoFleet()) {
        if (c.serverId != s.id || c.state != "running")
            continue;
        // Adding the running-container index `i` to the phase keeps the containers on one host
        // from moving in step.
        const double cpu = demoFleetCpuPercent(c, double(ms) / 20000.0 + i);
        // The container's own limit; without one (0) the share is of the host's memory.
        const qint64 limit = c.memoryLimitBytes;
        // For example, a container with no limit on edge-01 is sized against 512 MiB, but its
        // percentage is taken of max(16 GiB, 512 MiB) = 16 GiB, so it stays small.
        const qint64 scale = limit ? limit : 512LL * 1024 * 1024;
        const qint64 used = qint64(double(scale) * demoFleetMemoryShare(c, double(ms) / 45000.0 + i));
        const qint64 total = limit ? limit : std::max<qint64>(s.totalMemory, scale);
        stats.push_back({{"containerId", c.id}, {"recordedAt", iso(ms)}, {"cpuPercent", cpu}, {"memUsageBytes", used},
            {"memLimitBytes", limit}, {"memPercent", 100.0 * double(used) / double(total)},
            {"netRxBytes", ms / 1000 * (i + 3)}, {"netTxBytes", ms / 1000 * (i + 1)},
            {"blockReadBytes", 4096LL * (i + 1) * 1000}, {"blockWriteBytes", 2048LL * (i + 1) * 1000},
            {"pids", 3 + i}});
        ++i;
    }
    return {{"resources", resourcesAt(s, ms)}, {"containers", containersJson(s)}, {"containerStats", stats},
        {"updatedAt", iso(ms)}};
}

void seed()
{
    // The fields follow DemoServer's declaration order: id, name, hostname, os, arch, agent
    // version, heartbeat gap, memory, disk, load, status.
    servers = {
        {"srv-edge-01", "edge-01", "edge-01.lan", "linux", "amd64", "1.8.2", 0, 16 * GiB, 512 * GiB, 1.0, "online"},
        {"srv-build-02", "build-02", "build-02.lan", "linux", "arm64", "1.7.9", 3 * 3600, 32 * GiB, 1024 * GiB, 1.6,
            "online"},
        {"srv-gpu-03", "gpu-03", "gpu-03.lan", "linux", "amd64", "1.8.2", 0, 128 * GiB, 4096 * GiB, 0.8, "online"},
        {"srv-db-04", "db-04", "db-04.lan", "linux", "amd64", "1.8.0", 2 * 86400, 64 * GiB, 2048 * GiB, 2.1, "offline"},
        {"srv-lab-05", "lab-05", "", "", "", "", -1, 0, 0, 1.0, "online"},
    };
}

void setUp(DemoRouter& r)
{
    seed();

    r.route("GET", "/api/servers", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const DemoServer& s : servers)
            list.push_back(serverJson(s));
        return ok(list);
    });

    r.route("POST", "/api/servers/enroll-token", [](const DemoCall&) {
        const qint64 expires = QDateTime::currentMSecsSinceEpoch() + 15 * 60 * 1000;
        // The token joins two generated ids, and the second one loses its first character.
        const std::string token = demoId("enroll") + demoId("").substr(1);
        enrollmentTokens.append({token, expires});
        return ok({{"token", token}, {"expiresAt", iso(expires)},
            {"installHint", "Run the install command on the new server within 15 minutes."}});
    });

    r.route("GET", "/api/servers/{id}", [](const DemoCall& call) {
        const DemoServer* s = demoFindById(servers, call.param("id"));
        if (!s)
            return notFound("server");
        DJson o = serverJson(*s);
        o["containers"] = containersJson(*s);
        return ok(o);
    });

    r.route("GET", "/api/servers/{id}/metrics", [](const DemoCall& call) {
        const DemoServer* s = demoFindById(servers, call.param("id"));
        if (!s)
            return notFound("server");
        const QString since = call.request.queryValue(QStringLiteral("since"));
        // "6h" gives 6 × 3600 = 21,600 s and "30m" gives 1,800 s. Anything else, including a
        // missing value, falls back to one hour. A zero or negative amount yields an empty list.
        const qint64 amount = since.chopped(1).toLongLong();
        const qint64 seconds = since.endsWith('h') ? amount * 3600 : since.endsWith('m') ? amount * 60 : 3600;
        DJson list = DJson::array();
        if (s->heartbeatAgo < 0 || seconds <= 0)
            return ok(list);
        const qint64 last = heartbeatMs(*s);
        const qint64 first = QDateTime::currentMSecsSinceEpoch() - seconds * 1000;
        // The step aims at about 120 points, but never closer than 30 s apart. For 6 h that is
        // 21,600,000 / 120 = 180,000 ms; for 1 h it is 30,000 ms.
        const qint64 step = std::max<qint64>(30000, seconds * 1000 / 120);
        // Points stop at the last heartbeat. build-02 has been silent for 3 h, so a 1 h window
        // starts after its last heartbeat and the list stays empty.
        for (qint64 t = first; t <= last; t += step) {
            const DJson res = resourcesAt(*s, t);
            list.push_back({{"recordedAt", iso(t)}, {"cpuPercent", res["cpuPercent"]},
                {"memPercent", res["memPercent"]}, {"diskPercent", res["diskPercent"]}});
        }
        return ok(list);
    });

    r.route("DELETE", "/api/servers/{id}", [](const DemoCall& call) {
        for (qsizetype i = 0; i < servers.size(); ++i)
            if (servers[i].id == call.param("id").toStdString()) {
                if (!disconnected(servers[i]))
                    return fail(409, "only disconnected servers can be removed");
                const std::string id = servers.takeAt(i).id;
                // The server's containers leave the shared fleet as well, so they disappear from
                // container listings too.
                demoFleet().removeIf([&id](const FleetContainerState& c) { return c.serverId == id; });
                return noContent();
            }
        return notFound("server");
    });

    r.socket("/api/servers/{id}/stream", [](QWebSocket* socket, const DemoCall& call) {
        const QString id = call.param("id");
        const DemoServer* s = demoFindById(servers, id);
        // The socket is left open without a timer, so a client on a silent server receives
        // nothing.
        if (!s || !reporting(*s))
            return; // a silent stream: the agent does not report
        auto* timer = new QTimer(socket);
        // The server is looked up by id on every send rather than held as a pointer, so a server
        // deleted meanwhile closes the stream instead of reading a removed entry.
        auto send = [socket, id] {
            const DemoServer* server = demoFindById(servers, id);
            if (!server) {
                socket->close();
                return;
            }
            socket->sendTextMessage(
                QString::fromStdString(updateJson(*server, QDateTime::currentMSecsSinceEpoch()).dump()));
        };
        // The timer and the connection both belong to the socket, so sending stops when the socket
        // is destroyed.
        QObject::connect(timer, &QTimer::timeout, socket, send);
        timer->start(2000);
        // The first update goes out at once instead of 2 s later.
        send();
    });
}

DemoArea area("servers", setUp);

} // namespace
} // namespace demo_servers

std::string demoServerName(const std::string& serverId)
{
    // Servers in this area take precedence; any other id falls back to the fleet's own server
    // name.
    if (const auto* s = demoFindById(demo_servers::servers, serverId))
        return s->name;
    return demoFleetServerName(serverId);
}

bool demoServerConnected(const std::string& serverId)
{
    // As the Servers page tells it: an agent silent for more than three minutes is disconnected.
    const auto* s = demoFindById(demo_servers::servers, serverId);
    // Known servers count as connected while online with a gap from 0 to 180 s. Unknown ids count
    // as connected when the fleet has a name for them.
    return s ? s->status == "online" && s->heartbeatAgo >= 0 && s->heartbeatAgo <= 180
             : !demoFleetServerName(serverId).empty();
}

qint64 demoServerSilentSeconds(const std::string& serverId)
{
    const auto* s = demoFindById(demo_servers::servers, serverId);
    // Returns -1 for a server that never reported and 0 for an id this area does not know.
    return s ? s->heartbeatAgo : 0;
}
