// Demo area: the container fleet across the demo servers, lifecycle actions,
// create/recreate/clone, limits and restart policies, image rollback, events,
// metrics, logs (download, analysis, live stream) and the host-port check.
#include "demo_fleet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

namespace demo_containers {
namespace {

// Byte multiplier for memory limits and reservations, so 256 * MiB is 268435456 bytes; the 6 MiB
// floor in create and resources is checked against it.
const qint64 MiB = 1024LL * 1024;

// One entry in a container's event history: the second it happened and the engine-style action
// word ("create", "die", "health_status: healthy"). The events route sorts and sends these.
struct ContainerEventState {
    qint64 unix;
    std::string action;
};

// Process-wide event store keyed by container id, built on first call. Recreate moves a list to
// the new id, and remove drops it, so a container's history follows its id rather than its name.
QHash<QString, QList<ContainerEventState>>& events()
{
    static QHash<QString, QList<ContainerEventState>> byContainer;
    return byContainer;
}

qint64 nowUnix()
{
    // Whole seconds since the epoch. Every timestamp in the fleet state uses this unit, so
    // differences such as now - startedUnix are plain seconds.
    return QDateTime::currentSecsSinceEpoch();
}

std::string isoAt(qint64 unix)
{
    // Formats a stored second in UTC with milliseconds, as the metrics and log lines expect. The
    // milliseconds are always zero because the input is whole seconds.
    return QDateTime::fromSecsSinceEpoch(unix, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::string hexId()
{
    // Eight random 32-bit words, each zero-padded to eight hex digits, give a 64-character id.
    // Padding keeps the length fixed when a word is small: 0x1f becomes "0000001f".
    std::string id;
    for (int i = 0; i < 8; ++i)
        id += QString::number(QRandomGenerator::global()->generate(), 16)
                  .rightJustified(8, QLatin1Char('0'))
                  .toStdString();
    return id;
}

void record(const FleetContainerState& c, const std::string& action, qint64 at = 0)
{
    // A zero `at` means "now", so live actions pass nothing while the seeder passes backdated
    // times. The entry is keyed by c.id, so the id must be set before the first record call.
    events()[QString::fromStdString(c.id)].append({at ? at : nowUnix(), action});
}

// A span of time as the container engine words it in a status line ("5 minutes", "About an hour",
// "12 days", "5 weeks").
std::string ago(qint64 seconds)
{
    // Below one minute the exact second count is used. From one minute on, whole minutes are
    // floored: 90 s gives "About a minute", 3000 s gives "50 minutes".
    if (seconds < 1)
        return "Less than a second";
    if (seconds < 60)
        return seconds == 1 ? "1 second" : std::to_string(seconds) + " seconds";
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return minutes == 1 ? "About a minute" : std::to_string(minutes) + " minutes";
    // Hours are rounded to the nearest, not floored. 3600 s gives (3600+1800)/3600 = 1, "About an
    // hour". 5400 s gives 2, "2 hours". Below 60 minutes this line is never reached, so hours is
    // at least 1 here.
    const qint64 hours = (seconds + 1800) / 3600;
    if (hours == 1)
        return "About an hour";
    if (hours < 48)
        return std::to_string(hours) + " hours";
    // Days start at 48 rounded hours, so 47 h reads "47 hours" and 48 h reads "2 days". Weeks
    // start at 14 days (336 h gives "2 weeks"), months at 60 days, and years at 730 days, where
    // seconds are floored to 2 years.
    if (hours < 24 * 14)
        return std::to_string(hours / 24) + " days";
    if (hours < 24 * 60)
        return std::to_string(hours / 24 / 7) + " weeks";
    if (hours < 24 * 730)
        return std::to_string(hours / 24 / 30) + " months";
    return std::to_string(seconds / 86400 / 365) + " years";
}

// What a running container's health check reports now: "starting" for a while after each start.
std::string healthNow(const FleetContainerState& c)
{
    // Health counts as "starting" for healthStartSeconds after every start, including restarts and
    // resumes from startProcess. A container whose startedUnix is 0, as a clone sets it, is
    // epoch-seconds past that window, so it reports its stored health.
    return nowUnix() - c.startedUnix < c.healthStartSeconds ? "starting" : c.health;
}

// The status line the engine reports: a running or paused container counts from its last start (a pause
// does not restart it), a stopped one from when it ended.
std::string statusText(const FleetContainerState& c)
{
    const std::string now = healthNow(c);
    // The suffix is empty without a health check. During the start window it reads " (health:
    // starting)"; otherwise it reads " (healthy)" or " (unhealthy)" from the stored value.
    const std::string health = !c.healthCheck ? "" : now == "starting" ? " (health: starting)" : " (" + now + ")";
    if (c.state == "running")
        return "Up " + ago(nowUnix() - c.startedUnix) + health;
    if (c.state == "paused")
        return "Up " + ago(nowUnix() - c.startedUnix) + " (Paused)";
    if (c.state == "restarting")
        // It exits again within a minute of each start, so its last exit is never long ago.
        return "Restarting (" + std::to_string(c.exitCode) + ") " + ago((nowUnix() - c.finishedUnix) % 60) + " ago";
    if (c.state == "exited")
        return "Exited (" + std::to_string(c.exitCode) + ") " + ago(nowUnix() - c.finishedUnix) + " ago";
    return "Created";
}

// Copies a list of strings into a JSON array in order. An empty list becomes [] rather than null.
DJson texts(const QList<std::string>& list)
{
    DJson a = DJson::array();
    for (const std::string& s : list)
        a.push_back(s);
    return a;
}

DJson fleetJson(const FleetContainerState& c)
{
    // Starts with server id and display name, then copies every key of the shared container info
    // on top. Stack, owner and environment are then added, with empty strings sent as JSON null so
    // a client can tell "none" from a blank value.
    DJson o{{"serverId", c.serverId}, {"serverName", demoFleetServerName(c.serverId)}};
    const DJson info = demoFleetContainerInfo(c);
    for (const auto& [key, value] : info.items())
        o[key] = value;
    o["stackId"] = c.stackId.empty() ? DJson(nullptr) : DJson(c.stackId);
    o["stackName"] = c.stackName.empty() ? DJson(nullptr) : DJson(c.stackName);
    o["ownerId"] = c.ownerId.empty() ? DJson(nullptr) : DJson(c.ownerId);
    o["ownerEmail"] = c.ownerEmail.empty() ? DJson(nullptr) : DJson(c.ownerEmail);
    o["environment"] = c.environment.empty() ? DJson(nullptr) : DJson(c.environment);
    o["tags"] = texts(c.tags);
    return o;
}

std::string healthStatus(const FleetContainerState& c)
{
    // No check means an empty status. Any container that is not running, including paused and
    // restarting ones, reports "unhealthy", and a running one reports its current health, possibly
    // "starting".
    if (!c.healthCheck)
        return "";
    return c.state == "running" ? healthNow(c) : "unhealthy";
}

DJson detailJson(const FleetContainerState& c)
{
    DJson healthLog = DJson::array();
    // Only a running container past its start window with stored health "unhealthy" counts as
    // failing. A paused one has no log entries at all.
    const bool failing = c.healthCheck && c.state == "running" && healthNow(c) == "unhealthy";
    if (c.healthCheck && c.state == "running")
        for (int i = 4; i >= 0; --i) {
            const qint64 start = nowUnix() - i * 30 - 5;
            if (start < c.startedUnix)
                continue; // no check ran before the container started
            if (failing && i < 3)
                healthLog.push_back({{"startUnix", start}, {"endUnix", start + 5}, {"exitCode", 1},
                    {"output", "curl: (28) Operation timed out after 5000 milliseconds\n"}});
            else
                healthLog.push_back(
                    {{"startUnix", start}, {"endUnix", start + 1}, {"exitCode", 0}, {"output", "ok\n"}});
        }
    DJson labels = DJson::object();
    if (!c.stackName.empty()) {
        // What Compose puts on the containers it runs: long keys, and a hash as long as an id.
        labels["com.docker.compose.config-hash"] = QCryptographicHash::hash(
            QByteArray::fromStdString(c.stackName + "/" + c.name), QCryptographicHash::Sha256)
                                                       .toHex()
                                                       .toStdString();
        labels["com.docker.compose.project"] = c.stackName;
        labels["com.docker.compose.project.config_files"] = "/srv/stacks/" + c.stackName + "/docker-compose.yml";
        labels["com.docker.compose.project.working_dir"] = "/srv/stacks/" + c.stackName;
        labels["com.docker.compose.service"] = c.name;
    }
    labels["org.opencontainers.image.source"] = "https://example.org/" + c.name;
    // Container labels are copied last, so one with the same key as a stack or source label above
    // replaces it.
    for (const auto& [key, value] : c.labels)
        labels[key] = value;
    return {{"containerId", c.id}, {"env", texts(c.env)}, {"restartPolicyName", c.restartPolicyName},
        {"restartPolicyMaxRetryCount", c.restartPolicyMaxRetryCount}, {"healthStatus", healthStatus(c)},
        {"healthFailingStreak", c.healthCheck && (c.state != "running" || failing) ? 3 : 0},
        {"restartCount", c.restartCount}, {"healthLog", healthLog}, {"command", texts(c.command)},
        {"entrypoint", DJson::array()}, {"workingDir", "/"}, {"labels", labels}, {"image", c.image},
        {"nanoCpus", c.nanoCpus}, {"memoryLimitBytes", c.memoryLimitBytes},
        {"memoryReservationBytes", c.memoryReservationBytes}, {"pidsLimit", c.pidsLimit}};
}

HttpResponse opOk(const std::string& containerId)
{
    // Success shape shared by the per-container routes: success true plus the container id.
    // Recreate returns the new id here.
    return ok({{"success", true}, {"containerId", containerId}});
}

HttpResponse opFail(int status, const std::string& error)
{
    // Failure shape with the given HTTP status. The bulk route instead puts per-target errors in
    // its own result objects.
    return HttpResponse::json(status, {{"success", false}, {"error", error}});
}

// The process starts (or starts again): the status counts from now.
void startProcess(FleetContainerState& c)
{
    // Clears the exit code so a restarted container does not keep showing its last failure.
    // finishedUnix is left as it was; the restart action sets it itself first.
    c.state = "running";
    c.exitCode = 0;
    c.startedUnix = nowUnix();
}

void endProcess(FleetContainerState& c, int exitCode)
{
    // Stop passes 0 and kill passes 137; the log analysis route treats any non-zero code as a
    // failed start.
    c.state = "exited";
    c.exitCode = exitCode;
    c.finishedUnix = nowUnix();
}

// Applies a lifecycle action; returns an error text, empty on success.
std::string applyAction(
    const std::string& serverId, const std::string& containerId, const std::string& action, bool force)
{
    // The lookup is by server and id together, so the same id on another server is not found. The
    // returned message starting with "no such" is what the single-action route maps to 404.
    QList<FleetContainerState>& fleet = demoFleet();
    auto it = std::find_if(fleet.begin(), fleet.end(),
        [&](const FleetContainerState& c) { return c.serverId == serverId && c.id == containerId; });
    if (it == fleet.end())
        return "no such container: " + containerId;
    FleetContainerState& c = *it;
    // Restarting counts as up, so it can be stopped, killed or force-removed. Start is also
    // allowed from restarting, created and exited, since only running and paused are refused
    // below.
    const bool up = c.state == "running" || c.state == "paused" || c.state == "restarting";
    if (action == "start") {
        if (c.state == "running")
            return "container " + c.name + " is already running";
        if (c.state == "paused")
            return "container " + c.name + " is paused; resume it instead";
        startProcess(c);
        record(c, "start");
    } else if (action == "stop") {
        if (!up)
            return "container " + c.name + " is not running";
        endProcess(c, 0);
        // Stop records kill, die and stop in the same second; the events route uses a stable sort,
        // so they stay in this order.
        record(c, "kill");
        record(c, "die");
        record(c, "stop");
    } else if (action == "restart") {
        // Restart is accepted in every state, created and paused included. The old process's end
        // is stamped first, then startProcess resets the start time and exit code.
        c.finishedUnix = nowUnix();
        startProcess(c);
        record(c, "restart");
    } else if (action == "pause") {
        if (c.state != "running")
            return "container " + c.name + " is not running";
        c.state = "paused";
        record(c, "pause");
    } else if (action == "resume") {
        if (c.state != "paused")
            return "container " + c.name + " is not paused";
        c.state = "running";
        record(c, "unpause");
    } else if (action == "kill") {
        if (!up)
            return "container " + c.name + " is not running";
        endProcess(c, 137);
        record(c, "kill");
        record(c, "die");
    } else if (action == "remove") {
        if (up && !force)
            return "container " + c.name + " is running: stop it before removing it, or force the removal";
        // The event list is dropped before the erase, because `c` refers into the list and is
        // destroyed by erase.
        events().remove(QString::fromStdString(c.id));
        fleet.erase(it);
    } else {
        // Unknown actions, including an empty one from a body without "action", are reported after
        // the lookup, so a bad id wins over a bad action.
        return "unknown action \"" + action + "\"";
    }
    return {};
}

QStringList queryValues(const HttpRequest& request, const QString& key)
{
    QStringList values;
    for (const QByteArray& pair : request.query().split('&')) {
        const auto eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // "+" becomes a space before percent-decoding, so a literal plus sent as %2B survives as
        // "+".
        k.replace('+', ' ');
        v.replace('+', ' ');
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k)) == key)
            values.append(QString::fromUtf8(QByteArray::fromPercentEncoding(v)));
    }
    return values;
}

bool nameTaken(const std::string& serverId, const std::string& name, const std::string& except = {})
{
    // `except` lets a container keep its own name: rename and recreate pass the container's id,
    // while create and clone pass nothing and so match every container on the server.
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == serverId && c.name == name && c.id != except)
            return true;
    return false;
}

const FleetContainerState* portHolder(
    const std::string& serverId, int hostPort, const std::string& protocol, const std::string& except = {})
{
    for (const FleetContainerState& c : demoFleet()) {
        // Exited containers release their host ports. Created, paused and restarting ones still
        // hold theirs, so a clone or a new container cannot take them.
        if (c.serverId != serverId || c.id == except || c.state == "exited")
            continue;
        for (const FleetPortState& p : c.ports)
            if (p.publicPort == hostPort && p.type == protocol)
                return &c;
    }
    return nullptr;
}

QList<std::string> textList(const DJson& value)
{
    QList<std::string> out;
    // Anything that is not an array gives an empty list, and non-string elements are skipped, so
    // ["a", 1, "b"] gives ["a", "b"].
    if (value.is_array())
        for (const DJson& e : value)
            if (e.is_string())
                out.append(e.get<std::string>());
    return out;
}

qint64 intOf(const DJson& o, const char* key)
{
    const auto it = o.find(key);
    // A missing or non-numeric field reads as 0. Callers treat 0 as "no limit" or "not published".
    return it != o.end() && it->is_number() ? it->get<qint64>() : 0;
}

std::string textOf(const DJson& o, const char* key, const std::string& def = {})
{
    const auto it = o.find(key);
    // A missing or non-string field yields `def`, which is how protocol falls back to "tcp" and
    // the restart policy to "no".
    return it != o.end() && it->is_string() ? it->get<std::string>() : def;
}

std::string bridgeAddress(const std::string& serverId)
{
    // The address is 2 plus the number of containers already on the server. On the seeded fleet
    // srv-edge-01 holds seven, so its next container gets 172.17.0.9.
    int used = 2;
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == serverId)
            ++used;
    return "172.17.0." + std::to_string(used);
}

// Fills a container from a create/recreate body; returns an error text. `replacing` is the container a
// recreate replaces: its name and host ports pass to the new one, so they are not taken by another.
std::string applyConfig(FleetContainerState& c, const DJson& body, const std::string& replacing = {})
{
    // Fields are written into `c` as they are checked, so an error leaves it half-filled. Create
    // discards it, and recreate works on a copy, so the stored container is untouched on failure.
    c.image = textOf(body, "image");
    if (c.image.empty())
        return "an image is required";
    const std::string name = textOf(body, "name");
    // Without a name, the container is called "ctr-" plus the first six hex digits of a fresh
    // random id, for example "ctr-3fa09c".
    c.name = name.empty() ? "ctr-" + hexId().substr(0, 6) : name;
    if (nameTaken(c.serverId, c.name, replacing))
        return "the name \"" + c.name + "\" is already in use by another container";
    c.command = textList(body.value("command", DJson()));
    c.env = textList(body.value("env", DJson()));
    c.ports.clear();
    if (const auto ports = body.find("ports"); ports != body.end() && ports->is_array())
        for (const DJson& p : *ports) {
            FleetPortState port{
                int(intOf(p, "containerPort")), int(intOf(p, "hostPort")), textOf(p, "protocol", "tcp")};
            // Only published ports are checked; an unpublished one (host port 0) never conflicts.
            // The first conflict found ends the whole call.
            if (port.publicPort)
                if (const FleetContainerState* holder = portHolder(c.serverId, port.publicPort, port.type, replacing))
                    return "port " + std::to_string(port.publicPort) + "/" + port.type + " is already allocated by "
                        + holder->name;
            c.ports.append(port);
        }
    QList<FleetMountState> mounts;
    // Bind mounts of the container being replaced carry over. The body only lists volumes, so they
    // are rebuilt from scratch; a new container starts with no mounts and so keeps none.
    for (const FleetMountState& m : c.mounts)
        if (m.type == "bind")
            mounts.append(m);
    if (const auto volumes = body.find("volumes"); volumes != body.end() && volumes->is_array())
        for (const DJson& v : *volumes) {
            const std::string volume = textOf(v, "volumeName");
            // The host path is derived from the volume name, and the body's readOnly flag is
            // inverted into readWrite, which defaults to true.
            mounts.append({"volume", volume, "/var/lib/docker/volumes/" + volume + "/_data", textOf(v, "target"),
                !v.value("readOnly", false)});
        }
    c.mounts = mounts;
    // Every setting is replaced, so a field left out of a recreate body resets to "no" or 0 rather
    // than keeping the old value.
    c.restartPolicyName = textOf(body, "restartPolicyName", "no");
    c.restartPolicyMaxRetryCount = intOf(body, "restartPolicyMaxRetryCount");
    c.nanoCpus = intOf(body, "nanoCpus");
    c.memoryLimitBytes = intOf(body, "memoryLimitBytes");
    // A limit of 0 means unlimited and passes. Any positive value under 6 MiB is refused: 4 MiB
    // fails, 6 MiB passes.
    if (c.memoryLimitBytes > 0 && c.memoryLimitBytes < 6 * MiB)
        return "the memory limit must be at least 6 MiB";
    c.memoryReservationBytes = intOf(body, "memoryReservationBytes");
    c.pidsLimit = intOf(body, "pidsLimit");
    return {};
}

// Lines a container has written: a steady pattern, so downloads and the stream agree.
std::string logMessage(const FleetContainerState& c, qint64 unix)
{
    static const char* const lines[] = {"GET /healthz 200 0.4ms", "GET /api/orders 200 12.8ms",
        "POST /api/orders 201 31.2ms", "cache hit ratio 0.93", "worker heartbeat ok",
        "slow query took 812ms: SELECT * FROM orders WHERE status = 'open'", "GET /api/users/42 404 1.1ms",
        "connection from 10.0.3.17 accepted"};
    const auto n = std::size(lines);
    // The line depends only on the 7-second window and the name length. For "web" at second 700
    // the index is (100 + 3) % 8 = 7; any second from 700 to 706 gives the same line, so two
    // readers agree.
    return c.name + ": " + lines[std::size_t(unix / 7 + qint64(c.name.size())) % n];
}

} // namespace

// The seeded fleet; it must not touch demoFleet(), which it initialises.
QList<FleetContainerState> seedFleet()
{
    // One reference second for the whole seed, so all backdated times are consistent with each
    // other.
    const qint64 now = nowUnix();
    const qint64 day = 86400;
    QList<FleetContainerState> fleet;
    // Made `createdAgo` seconds ago and started two seconds later; `changedAgo` is when it last changed since:
    // its process ended (exited, restarting), it was paused, or its health check began to fail.
    auto add = [&](FleetContainerState c, qint64 createdAgo, qint64 changedAgo = 0) {
        // Each container is copied in, stamped and appended. Events are backdated from the
        // offsets: for `backup` (created 3 h 10 min ago, changed 3 h ago) the log reads create,
        // start two seconds later, then die at 3 h ago.
        c.createdUnix = now - createdAgo;
        const qint64 changed = now - changedAgo;
        record(c, "create", c.createdUnix);
        if (c.state != "created") {
            c.startedUnix = c.createdUnix + 2;
            record(c, "start", c.startedUnix);
        }
        // The healthy event lands when the start window closes, but only if it already has.
        // `indexer`, created 40 s ago with a 900 s window, gets none and shows "health: starting".
        if (c.healthCheck && c.startedUnix + c.healthStartSeconds <= now)
            record(c, "health_status: healthy", c.startedUnix + c.healthStartSeconds);
        if (c.state == "exited") {
            c.finishedUnix = changed;
            record(c, "die", changed);
        }
        if (c.state == "paused")
            record(c, "pause", changed);
        if (c.state == "restarting") {
            // It keeps exiting soon after each start; the engine starts it again.
            record(c, "die", changed - 60);
            c.startedUnix = changed - 50;
            record(c, "restart", c.startedUnix);
            c.finishedUnix = changed;
            record(c, "die", changed);
        }
        // The unhealthy event uses the change offset, so `search` turned unhealthy 6 h ago while
        // its start is 14 days back.
        if (c.healthCheck && c.health == "unhealthy")
            record(c, "health_status: unhealthy", changed);
        fleet.append(std::move(c));
    };
    const std::string admin = "user-admin";
    const std::string adminEmail = "admin@vornick.local";
    const std::string viewer = "user-viewer";
    const std::string viewerEmail = "viewer@vornick.local";

    FleetContainerState web;
    web.serverId = "srv-edge-01";
    web.id = demoFleetLongId("c0ffee01a1b2c3d4e5f6");
    web.name = "web";
    web.image = "nginx:1.25";
    web.state = "running";
    web.ports = {{80, 8080, "tcp"}, {443, 8443, "tcp"}, {9113, 0, "tcp"}};
    web.networks = {{"shop-frontend", "172.20.0.2"}};
    web.mounts = {{"volume", "web-static", "/var/lib/docker/volumes/web-static/_data", "/usr/share/nginx/html", false}};
    web.stackId = "stack-shop";
    web.stackName = "shop";
    web.deploymentId = "dep-git-shop-prod-a";
    web.ownerId = admin;
    web.ownerEmail = adminEmail;
    web.environment = "production";
    web.tags = {"frontend", "public"};
    web.env = {"NGINX_WORKER_PROCESSES=auto"};
    web.healthCheck = true;
    web.nanoCpus = 500000000;
    web.memoryLimitBytes = 256 * MiB;
    web.earlierImages = {"nginx:1.24"};
    // Offsets are seconds before now: 40 days since creation and, with no change offset, no later
    // change, so it has been up since two seconds after creation.
    add(web, 40 * day);

    FleetContainerState api;
    api.serverId = "srv-edge-01";
    api.id = demoFleetLongId("c0ffee02b2c3d4e5f6a7");
    api.name = "api";
    api.image = "ghcr.io/acme/api:2.3.1";
    api.state = "running";
    api.ports = {{3000, 3000, "tcp"}};
    api.networks = {{"shop-frontend", "172.20.0.3"}, {"shop-backend", "172.21.0.2"}};
    api.mounts = {{"bind", "", "/srv/api/config", "/etc/api", false}};
    api.stackId = "stack-shop";
    api.stackName = "shop";
    api.deploymentId = "dep-git-shop-prod-a";
    api.ownerId = admin;
    api.ownerEmail = adminEmail;
    api.environment = "production";
    api.tags = {"backend", "public"};
    api.command = {"node", "server.js"};
    api.env = {"NODE_ENV=production", "DATABASE_URL=postgres://shop@postgres:5432/shop", "LOG_LEVEL=info"};
    // The reverse proxy in front of the shop reads its routes from labels with long keys.
    api.labels = {{"traefik.enable", "true"},
        {"traefik.http.routers.shop-api.rule", "Host(`shop.example.com`) && PathPrefix(`/api`)"},
        {"traefik.http.routers.shop-api.tls.certresolver", "letsencrypt"},
        {"traefik.http.services.shop-api.loadbalancer.server.port", "3000"}};
    api.memoryLimitBytes = 512 * MiB;
    api.memoryReservationBytes = 256 * MiB;
    api.pidsLimit = 200;
    api.earlierImages = {"ghcr.io/acme/api:2.2.0", "ghcr.io/acme/api:2.3.0"};
    add(api, 12 * day);

    FleetContainerState postgres;
    postgres.serverId = "srv-edge-01";
    postgres.id = demoFleetLongId("c0ffee03c3d4e5f6a7b8");
    postgres.name = "postgres";
    postgres.image = "postgres:16";
    postgres.state = "running";
    postgres.ports = {{5432, 0, "tcp"}};
    postgres.networks = {{"shop-backend", "172.21.0.3"}};
    postgres.mounts
        = {{"volume", "pg-data", "/var/lib/docker/volumes/pg-data/_data", "/var/lib/postgresql/data", true}};
    postgres.stackId = "stack-shop";
    postgres.stackName = "shop";
    postgres.deploymentId = "dep-git-shop-prod-a";
    postgres.ownerId = admin;
    postgres.ownerEmail = adminEmail;
    postgres.environment = "production";
    postgres.tags = {"database"};
    postgres.env = {"POSTGRES_USER=shop", "POSTGRES_DB=shop", "PGDATA=/var/lib/postgresql/data"};
    postgres.restartPolicyName = "always";
    postgres.healthCheck = true;
    postgres.memoryLimitBytes = 1024 * MiB;
    add(postgres, 40 * day);

    FleetContainerState backup;
    backup.serverId = "srv-edge-01";
    backup.id = demoFleetLongId("c0ffee04d4e5f6a7b8c9");
    backup.name = "backup-job";
    backup.image = "alpine:3.19";
    backup.state = "exited";
    backup.mounts = {{"volume", "pg-data", "/var/lib/docker/volumes/pg-data/_data", "/data", false},
        {"bind", "", "/srv/backups", "/backups", true}};
    backup.networks = {{"bridge", ""}};
    backup.ownerId = admin;
    backup.ownerEmail = adminEmail;
    backup.environment = "production";
    backup.tags = {"batch"};
    backup.command = {"sh", "-c", "tar czf /backups/pg-$(date +%F).tgz /data"};
    backup.restartPolicyName = "no";
    // Created 3 h 10 min ago and exited 3 h ago with code 0, so it reads "Exited (0) 3 hours ago".
    add(backup, 3 * 3600 + 600, 3 * 3600);

    FleetContainerState cache;
    cache.serverId = "srv-edge-01";
    cache.id = demoFleetLongId("c0ffee05e5f6a7b8c9d0");
    cache.name = "cache";
    cache.image = "redis:7";
    cache.state = "paused";
    cache.ports = {{6379, 0, "tcp"}};
    cache.networks = {{"shop-backend", "172.21.0.4"}};
    cache.stackId = "stack-shop";
    cache.stackName = "shop";
    cache.deploymentId = "dep-git-shop-prod-a";
    cache.ownerId = viewer;
    cache.ownerEmail = viewerEmail;
    cache.environment = "production";
    cache.tags = {"backend"};
    cache.memoryLimitBytes = 128 * MiB;
    // Paused 25 minutes ago, but the status still counts from its start 30 days ago because a
    // pause does not restart it.
    add(cache, 30 * day, 25 * 60);

    FleetContainerState runner;
    runner.serverId = "srv-build-02";
    runner.id = demoFleetLongId("beef0001a1b2c3d4e5f6");
    runner.name = "runner";
    runner.image = "ghcr.io/acme/runner:latest";
    runner.state = "running";
    runner.networks = {{"ci", "172.22.0.2"}};
    runner.mounts = {{"volume", "runner-cache", "/var/lib/docker/volumes/runner-cache/_data", "/cache", true},
        {"bind", "", "/var/run/docker.sock", "/var/run/docker.sock", true}};
    runner.ownerId = admin;
    runner.ownerEmail = adminEmail;
    runner.environment = "staging";
    runner.tags = {"ci"};
    runner.env = {"RUNNER_LABELS=arm64,docker", "RUNNER_CONCURRENCY=4"};
    runner.nanoCpus = 4000000000;
    runner.memoryLimitBytes = 8192 * MiB;
    add(runner, 14 * day);

    FleetContainerState registry;
    registry.serverId = "srv-build-02";
    registry.id = demoFleetLongId("beef0002b2c3d4e5f6a7");
    registry.name = "registry";
    registry.image = "registry:2";
    registry.state = "running";
    registry.ports = {{5000, 5000, "tcp"}};
    registry.networks = {{"ci", "172.22.0.3"}};
    registry.mounts
        = {{"volume", "registry-data", "/var/lib/docker/volumes/registry-data/_data", "/var/lib/registry", true}};
    registry.ownerId = admin;
    registry.ownerEmail = adminEmail;
    registry.environment = "staging";
    registry.tags = {"ci", "storage"};
    registry.restartPolicyName = "always";
    add(registry, 14 * day);

    FleetContainerState worker;
    worker.serverId = "srv-gpu-03";
    worker.id = demoFleetLongId("beef0003c3d4e5f6a7b8");
    worker.name = "flaky-worker";
    worker.image = "ghcr.io/acme/worker:1.4.0";
    worker.state = "restarting";
    worker.exitCode = 1;
    worker.networks = {{"ci", "172.22.0.4"}};
    worker.ownerId = viewer;
    worker.ownerEmail = viewerEmail;
    worker.environment = "staging";
    worker.tags = {"batch"};
    worker.command = {"python", "-m", "worker"};
    worker.env = {"QUEUE_URL=amqp://queue:5672", "PREFETCH=8"};
    worker.restartPolicyName = "on-failure";
    worker.restartPolicyMaxRetryCount = 10;
    worker.restartCount = 7;
    worker.earlierImages = {"ghcr.io/acme/worker:1.3.2"};
    add(worker, 3 * day, 20);

    FleetContainerState trainer;
    trainer.serverId = "srv-gpu-03";
    trainer.id = demoFleetLongId("feed0001a1b2c3d4e5f6");
    trainer.name = "trainer";
    trainer.image = "pytorch/pytorch:2.2.0-cuda12.1-cudnn8-runtime";
    trainer.state = "exited";
    trainer.exitCode = 1;
    trainer.networks = {{"bridge", ""}};
    trainer.mounts = {{"volume", "datasets", "/var/lib/docker/volumes/datasets/_data", "/datasets", false}};
    trainer.ownerId = viewer;
    trainer.ownerEmail = viewerEmail;
    trainer.environment = "dev";
    trainer.tags = {"gpu", "batch"};
    trainer.command = {"python", "train.py", "--epochs", "40"};
    trainer.restartPolicyName = "no";
    add(trainer, 9 * day, 2 * day);

    FleetContainerState notebook;
    notebook.serverId = "srv-gpu-03";
    notebook.id = demoFleetLongId("feed0002b2c3d4e5f6a7");
    notebook.name = "notebook";
    notebook.image = "jupyter/base-notebook:latest";
    notebook.state = "running";
    notebook.ports = {{8888, 8888, "tcp"}};
    notebook.networks = {{"bridge", "172.17.0.2"}};
    notebook.mounts = {{"volume", "datasets", "/var/lib/docker/volumes/datasets/_data", "/home/jovyan/data", true}};
    notebook.ownerId = viewer;
    notebook.ownerEmail = viewerEmail;
    notebook.environment = "dev";
    notebook.tags = {"gpu"};
    add(notebook, 9 * day);

    FleetContainerState search;
    search.serverId = "srv-gpu-03";
    search.id = demoFleetLongId("feed0003c3d4e5f6a7b8");
    search.name = "search";
    search.image = "opensearchproject/opensearch:2.11.1";
    search.state = "running";
    search.ports = {{9200, 9200, "tcp"}};
    search.networks = {{"bridge", "172.17.0.3"}};
    search.stackId = "stack-insights";
    search.stackName = "insights";
    search.ownerId = admin;
    search.ownerEmail = adminEmail;
    search.environment = "production";
    search.tags = {"backend", "storage"};
    search.healthCheck = true;
    search.health = "unhealthy";
    search.memoryLimitBytes = 2048 * MiB;
    add(search, 14 * day, 6 * 3600);

    FleetContainerState indexer;
    indexer.serverId = "srv-edge-01";
    indexer.id = demoFleetLongId("c0ffee06f6a7b8c9d0e1");
    indexer.name = "indexer";
    indexer.image = "ghcr.io/acme/indexer:0.9.0";
    indexer.state = "running";
    indexer.networks = {{"shop-backend", "172.21.0.5"}};
    indexer.stackId = "stack-insights";
    indexer.stackName = "insights";
    indexer.ownerId = viewer;
    indexer.ownerEmail = viewerEmail;
    indexer.environment = "staging";
    indexer.tags = {"batch"};
    indexer.healthCheck = true;
    // It builds its index before it answers its check: a quarter of an hour after each start.
    indexer.healthStartSeconds = 900;
    // Created only 40 s ago so that, with the 900 s window above, it is still in its start phase
    // when the demo opens.
    add(indexer, 40);

    FleetContainerState migrate;
    migrate.serverId = "srv-edge-01";
    migrate.id = demoFleetLongId("c0ffee07a7b8c9d0e1f2");
    migrate.name = "migrate";
    migrate.image = "ghcr.io/acme/api:2.3.1";
    migrate.state = "created";
    migrate.stackId = "stack-shop";
    migrate.stackName = "shop";
    migrate.deploymentId = "dep-git-shop-prod-a";
    migrate.ownerId = admin;
    migrate.ownerEmail = adminEmail;
    migrate.environment = "production";
    migrate.command = {"node", "migrate.js"};
    migrate.restartPolicyName = "no";
    // Never started: `add` records only a create event and leaves startedUnix at its default, so
    // the status reads "Created".
    add(migrate, 2 * 3600);

    // --large-fleet=N: N containers over ten servers, to try the list at fleet scale.
    if (const int size = qEnvironmentVariableIntValue("VORNICK_DEMO_LARGE_FLEET"); size > 0) {
        static const char* const states[] = {"running", "running", "running", "running", "exited", "paused", "running",
            "restarting", "running", "created"};
        static const char* const images[] = {"nginx:1.25", "ghcr.io/acme/api:2.3.1", "redis:7", "postgres:16",
            "ghcr.io/acme/worker:1.4.0", "alpine:3.19"};
        static const char* const environments[] = {"production", "staging", "dev", ""};
        static const char* const teams[] = {"frontend", "backend", "batch", "storage", "ci", "gpu", "public"};
        const QList<std::string>& servers = demoFleetServerIds();
        // The size counts the seeded containers too. With 1000 requested, 1000 - 13 are generated;
        // any size of 13 or less adds none.
        const int wanted = size - int(fleet.size());
        for (int i = 0; i < wanted; ++i) {
            FleetContainerState c;
            // Containers go round-robin over the server ids, which with this setting include seven
            // extra node servers.
            c.serverId = servers[i % servers.size()];
            // A running counter formatted as 12 hex digits plus a fixed suffix makes each
            // generated id distinct from the others and from the 64-character seeded ids.
            c.id = QString::number(0xa000000000LL + i, 16).rightJustified(12, QLatin1Char('0')).toStdString()
                + "f00dcafe";
            c.name = std::string(teams[i % 7]) + "-" + std::to_string(i);
            c.image = images[i % 6];
            // The ten-state cycle yields six running containers per ten, and one each of exited,
            // paused, restarting and created.
            c.state = states[i % 10];
            c.exitCode = i % 20 == 4 ? 137 : 0;
            if (i % 3 == 0)
                c.ports = {{80, 0, "tcp"}};
            if (i % 11 == 0)
                c.ports.append({443, 20000 + i % 40000, "tcp"});
            // The index is spread over the last two octets: i = 260 gives 172.17.1.12.
            c.networks = {{"bridge", "172.17." + std::to_string(i / 250 % 250) + "." + std::to_string(2 + i % 250)}};
            if (i % 4 != 3) {
                c.stackId = "stack-" + std::to_string(i % 40);
                c.stackName = "app-" + std::to_string(i % 40);
            }
            c.ownerId = i % 2 ? admin : viewer;
            c.ownerEmail = i % 2 ? adminEmail : viewerEmail;
            c.environment = environments[i % 4];
            c.tags = {teams[i % 7]};
            // Every 13th container has a check, and every 26th, being also a 13th, has a failing
            // one.
            c.healthCheck = i % 13 == 0;
            c.health = i % 26 == 0 ? "unhealthy" : "healthy";
            // These containers bypass `add`, so they get no events; their event route returns an
            // empty list.
            c.createdUnix = now - (30 + i % 60) * day;
            c.startedUnix = c.state == "created" ? 0 : c.createdUnix + 2;
            c.finishedUnix = c.state == "exited" || c.state == "restarting" ? now - (60 + i % 86400) : 0;
            fleet.append(std::move(c));
        }
    }
    return fleet;
}

namespace {

// The container the route's {sid} and {cid} name; nullptr when there is none.
FleetContainerState* containerOf(const DemoCall& call)
{
    // Both route parameters must match one container; a mismatched server gives nullptr.
    return demoFleetContainer(call.param("sid").toStdString(), call.param("cid").toStdString());
}

HttpResponse containerOp(const DemoCall& call, const std::function<HttpResponse(FleetContainerState&)>& op)
{
    // Resolves the container once and passes it by reference, so the op changes the stored
    // container in place. An unknown one gets the 404 failure shape.
    FleetContainerState* c = containerOf(call);
    if (!c)
        return opFail(404, "no such container: " + call.param("cid").toStdString());
    return op(*c);
}

void setUp(DemoRouter& r)
{
    // Seeds the fleet, and records its backdated events, during setup rather than inside the first
    // request.
    demoFleet();

    r.route("GET", "/api/containers", [](const DemoCall& call) {
        const HttpRequest& q = call.request;
        const QString name = q.queryValue(QStringLiteral("name"));
        const QString image = q.queryValue(QStringLiteral("image"));
        const std::string server = q.queryValue(QStringLiteral("serverId")).toStdString();
        const std::string status = q.queryValue(QStringLiteral("status")).toStdString();
        const std::string owner = q.queryValue(QStringLiteral("ownerId")).toStdString();
        const std::string environment = q.queryValue(QStringLiteral("environment")).toStdString();
        const QStringList tags = queryValues(q, QStringLiteral("tag"));
        DJson list = DJson::array();
        for (const FleetContainerState& c : demoFleet()) {
            // Name and image match case-insensitively as substrings ("NGI" finds nginx:1.25).
            // Server, status, owner and environment must match exactly, and empty parameters
            // filter nothing.
            if (!name.isEmpty() && !QString::fromStdString(c.name).contains(name, Qt::CaseInsensitive))
                continue;
            if (!image.isEmpty() && !QString::fromStdString(c.image).contains(image, Qt::CaseInsensitive))
                continue;
            if ((!server.empty() && c.serverId != server) || (!status.empty() && c.state != status)
                || (!owner.empty() && c.ownerId != owner) || (!environment.empty() && c.environment != environment))
                continue;
            // Every requested tag must be present. With no tag parameter all_of over an empty list
            // is true, so nothing is filtered out.
            const bool tagged = std::all_of(
                tags.begin(), tags.end(), [&c](const QString& t) { return c.tags.contains(t.toStdString()); });
            if (tagged)
                list.push_back(fleetJson(c));
        }
        return ok(list);
    });

    r.route("POST", "/api/containers/bulk-action", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string action = textOf(body, "action");
        // One force flag covers every target, so a forced bulk removal also removes running ones.
        const bool force = body.value("force", false);
        if (!body.contains("targets") || !body["targets"].is_array())
            return fail(400, "targets are required");
        DJson results = DJson::array();
        // Targets are applied in order and a failure does not stop the rest. The response is 200
        // with a per-target success flag and error text.
        for (const DJson& t : body["targets"]) {
            const std::string serverId = textOf(t, "serverId");
            const std::string containerId = textOf(t, "containerId");
            const std::string error = applyAction(serverId, containerId, action, force);
            DJson result{{"serverId", serverId}, {"containerId", containerId}, {"success", error.empty()}};
            if (!error.empty())
                result["error"] = error;
            results.push_back(result);
        }
        return ok({{"results", results}});
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/inspect", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        return c ? ok(detailJson(*c)) : fail(404, "no such container: " + call.param("cid").toStdString());
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/action", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string cid = call.param("cid").toStdString();
        const std::string error
            = applyAction(call.param("sid").toStdString(), cid, textOf(body, "action"), body.value("force", false));
        if (error.empty())
            return opOk(cid);
        // Errors beginning "no such" become 404. Every other refusal, such as "already running" or
        // an unknown action, becomes 409.
        return opFail(error.rfind("no such", 0) == 0 ? 404 : 409, error);
    });

    r.route("POST", "/api/servers/{sid}/containers", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        // Only servers the name lookup knows are accepted, which includes the extra node servers
        // when the large fleet is on.
        if (demoFleetServerName(serverId).empty())
            return opFail(404, "no such server: " + serverId);
        FleetContainerState c;
        c.serverId = serverId;
        c.id = hexId();
        const std::string error = applyConfig(c, call.body());
        if (!error.empty())
            return opFail(409, error);
        // The address is taken before the append below, so this container is not counted in its
        // own address.
        c.networks = {{"bridge", bridgeAddress(serverId)}};
        c.ownerId = "user-admin";
        c.ownerEmail = "admin@vornick.local";
        c.createdUnix = nowUnix();
        // New containers start at once, with the created and started times in the same second.
        startProcess(c);
        // The image and each named volume are registered on the server so its image and volume
        // lists show them.
        demoFleetEnsureImage(serverId, c.image);
        for (const FleetMountState& m : c.mounts)
            if (m.type == "volume")
                demoFleetEnsureVolume(serverId, m.name);
        record(c, "create");
        record(c, "start");
        demoFleet().append(c);
        return opOk(c.id);
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/recreate", [](const DemoCall& call) {
        return containerOp(call, [&call](FleetContainerState& old) {
            // Works on a copy so a failed config leaves the stored container as it was. The copy
            // keeps networks, owner, stack, labels and image history.
            FleetContainerState c = old;
            c.id = hexId();
            // Passing the old id lets the copy keep its own name and host ports without clashing
            // with the container it replaces.
            const std::string error = applyConfig(c, call.body(), old.id);
            if (!error.empty())
                return opFail(409, error);
            // Only a changed image is remembered for rollback; recreating on the same image adds
            // nothing.
            if (c.image != old.image)
                c.earlierImages.append(old.image);
            c.createdUnix = nowUnix();
            c.finishedUnix = 0;
            c.restartCount = 0;
            startProcess(c);
            demoFleetEnsureImage(c.serverId, c.image);
            for (const FleetMountState& m : c.mounts)
                if (m.type == "volume")
                    demoFleetEnsureVolume(c.serverId, m.name);
            // The history moves under the new id before destroy, create and start are appended, so
            // one list shows the whole life across recreates.
            events().insert(QString::fromStdString(c.id), events().take(QString::fromStdString(old.id)));
            record(c, "destroy");
            record(c, "create");
            record(c, "start");
            // The old entry is overwritten in place, so the container keeps its position in the
            // fleet list while its id changes.
            old = c;
            return opOk(c.id);
        });
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/clone", [](const DemoCall& call) {
        // Unlike create, the clone starts from the source's full settings; only name, id, host
        // ports, addresses and lifecycle times change.
        return containerOp(call, [&call](FleetContainerState& source) {
            const std::string newName = textOf(call.body(), "newName");
            if (newName.empty())
                return opFail(400, "a new name is required");
            if (nameTaken(source.serverId, newName))
                return opFail(409, "the name \"" + newName + "\" is already in use by another container");
            FleetContainerState c = source;
            c.id = hexId();
            c.name = newName;
            for (FleetPortState& p : c.ports)
                p.publicPort = 0; // the source keeps its host ports
            for (FleetNetworkLink& n : c.networks)
                n.ipAddress = n.ipAddress.empty() ? "" : bridgeAddress(c.serverId);
            c.createdUnix = nowUnix();
            // A clone is left created and not started, so its zeroed host ports and shared volumes
            // do not run alongside the source.
            c.state = "created";
            c.exitCode = 0;
            c.startedUnix = 0;
            c.finishedUnix = 0;
            c.restartCount = 0;
            record(c, "create");
            demoFleet().append(c);
            return opOk(c.id);
        });
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/rename", [](const DemoCall& call) {
        return containerOp(call, [&call](FleetContainerState& c) {
            const std::string newName = textOf(call.body(), "newName");
            if (newName.empty())
                return opFail(400, "a new name is required");
            // Passing the container's own id makes renaming to its current name succeed and record
            // an event.
            if (nameTaken(c.serverId, newName, c.id))
                return opFail(409, "the name \"" + newName + "\" is already in use by another container");
            c.name = newName;
            record(c, "rename");
            return opOk(c.id);
        });
    });

    r.route("PATCH", "/api/servers/{sid}/containers/{cid}/resources", [](const DemoCall& call) {
        return containerOp(call, [&call](FleetContainerState& c) {
            const DJson body = call.body();
            const qint64 memory = intOf(body, "memoryLimitBytes");
            const qint64 reservation = intOf(body, "memoryReservationBytes");
            // A limit of 0 means no limit. A positive limit must be at least 6 MiB, and the
            // reservation may not exceed it: a 256 MiB limit with a 300 MiB reservation fails.
            if (memory > 0 && memory < 6 * MiB)
                return opFail(400, "the memory limit must be at least 6 MiB");
            if (memory > 0 && reservation > memory)
                return opFail(400, "the memory reservation must not exceed the memory limit");
            // All four limits are replaced, so a field missing from the body resets to 0.
            c.nanoCpus = intOf(body, "nanoCpus");
            c.memoryLimitBytes = memory;
            c.memoryReservationBytes = reservation;
            c.pidsLimit = intOf(body, "pidsLimit");
            record(c, "update");
            return opOk(c.id);
        });
    });

    r.route("PATCH", "/api/servers/{sid}/containers/{cid}/restart-policy", [](const DemoCall& call) {
        return containerOp(call, [&call](FleetContainerState& c) {
            const DJson body = call.body();
            const std::string policy = textOf(body, "restartPolicyName");
            if (policy != "no" && policy != "on-failure" && policy != "always" && policy != "unless-stopped")
                return opFail(400, "unknown restart policy \"" + policy + "\"");
            c.restartPolicyName = policy;
            // The retry count is kept only for on-failure; any other policy resets it to 0.
            c.restartPolicyMaxRetryCount = policy == "on-failure" ? intOf(body, "restartPolicyMaxRetryCount") : 0;
            record(c, "update");
            return opOk(c.id);
        });
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/rollback", [](const DemoCall& call) {
        return containerOp(call, [](FleetContainerState& c) {
            if (c.earlierImages.isEmpty())
                return opFail(409, "no earlier image to roll back to");
            // The container is made anew on the earlier image.
            c.image = c.earlierImages.takeLast();
            c.createdUnix = nowUnix();
            c.finishedUnix = 0;
            c.restartCount = 0;
            startProcess(c);
            demoFleetEnsureImage(c.serverId, c.image);
            record(c, "destroy");
            record(c, "create");
            record(c, "start");
            return opOk(c.id);
        });
    });

    r.route("GET", "/api/servers/{sid}/containers/{cid}/rollback-history", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        if (!c)
            return HttpResponse::text(404, "no such container");
        DJson list = DJson::array();
        // Newest first. With two earlier images, index 1 is offset three days back and index 0 six
        // days back, and the ids end in "-1" and "-0".
        for (qsizetype i = c->earlierImages.size() - 1; i >= 0; --i)
            list.push_back(
                {{"id", "rb-" + c->id.substr(0, 6) + "-" + std::to_string(i)}, {"previousImage", c->earlierImages[i]},
                    {"capturedAt", demoTime(-(c->earlierImages.size() - i) * 3 * 86400)}});
        return ok(list);
    });

    r.route("GET", "/api/servers/{sid}/containers/{cid}/events", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        if (!c)
            return fail(404, "no such container");
        DJson list = DJson::array();
        // Oldest first, as the control plane sends them.
        QList<ContainerEventState> all = events().value(QString::fromStdString(c->id));
        // Stable sort keeps events that share a second in recording order, so kill, die, stop stay
        // in that sequence.
        std::stable_sort(all.begin(), all.end(),
            [](const ContainerEventState& a, const ContainerEventState& b) { return a.unix < b.unix; });
        for (const ContainerEventState& e : all)
            list.push_back({{"timestampUnix", e.unix}, {"type", "container"}, {"action", e.action},
                {"containerId", c->id}, {"containerName", c->name}});
        return ok(list);
    });

    r.route("GET", "/api/servers/{sid}/containers/{cid}/metrics", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        if (!c)
            return HttpResponse::text(404, "no such container");
        DJson list = DJson::array();
        // Only running containers have samples; paused, exited, restarting and created ones return
        // an empty list.
        if (c->state != "running")
            return ok(list);
        // Without a limit the share is of the host's memory, and the limit reads 0.
        const qint64 limit = c->memoryLimitBytes;
        // Usage scales against the limit or 2048 MiB, but the percentage divides by the limit or
        // 16 GiB. So a 256 MiB limit at share 0.35 is 35 %, while an unlimited container at 0.35
        // is about 717 MiB and about 4.4 %.
        const qint64 scale = limit ? limit : 2048 * MiB;
        const double phase = double(c->name.size());
        // One sample per minute over the past hour, 61 in all. CPU and memory use different
        // periods (600 s and 900 s) and a phase from the name length, so containers differ.
        for (qint64 t = nowUnix() - 3600; t <= nowUnix(); t += 60) {
            const double cpu = demoFleetCpuPercent(*c, double(t) / 600.0 + phase);
            const qint64 used = qint64(double(scale) * demoFleetMemoryShare(*c, double(t) / 900.0 + phase));
            // Network and block counters grow linearly with age since creation, so they only
            // increase from sample to sample.
            const qint64 n = t - c->createdUnix;
            list.push_back({{"containerId", c->id}, {"recordedAt", isoAt(t)}, {"cpuPercent", cpu},
                {"memUsageBytes", used}, {"memLimitBytes", limit},
                {"memPercent", 100.0 * double(used) / double(limit ? limit : 16 * 1024 * MiB)},
                {"netRxBytes", n * 2048}, {"netTxBytes", n * 1024}, {"blockReadBytes", n * 512},
                {"blockWriteBytes", n * 256}, {"pids", 4 + qint64(phase) % 9}});
        }
        return ok(list);
    });

    r.route("GET", "/api/servers/{sid}/containers/{cid}/logs/download", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        if (!c)
            return HttpResponse::text(404, "no such container");
        auto instant = [&call](const char* key, qint64 def) {
            const QDateTime t
                = QDateTime::fromString(call.request.queryValue(QString::fromLatin1(key)), Qt::ISODateWithMs);
            return t.isValid() ? t.toSecsSinceEpoch() : def;
        };
        // Until is capped at now. Since defaults to an hour before until, but never predates the
        // container's creation or reaches more than seven days back.
        const qint64 until = std::min(instant("until", nowUnix()), nowUnix());
        const qint64 since = std::max({instant("since", until - 3600), c->createdUnix, until - 7 * 86400});
        QByteArray text;
        // Lines are at least 7 s apart, or wider so about 2000 lines cover the range. One hour
        // gives 515 lines at 7 s; seven days gives a 302 s step and 2003 lines.
        const qint64 step = std::max<qint64>(7, (until - since) / 2000);
        for (qint64 t = since; t <= until; t += step)
            text += QByteArray::fromStdString(isoAt(t) + " " + logMessage(*c, t) + "\n");
        return HttpResponse::text(200, text);
    });

    r.route("POST", "/api/servers/{sid}/containers/{cid}/logs/analyze", [](const DemoCall& call) {
        const FleetContainerState* c = containerOf(call);
        if (!c)
            return fail(404, "no such container");
        // Any non-zero exit code selects the failure analysis, including 137 after a kill; an
        // exited container with code 0 gets the normal one.
        if (c->state == "restarting" || c->exitCode != 0)
            return ok({{"summary", c->name + " exits shortly after starting and the runtime restarts it."},
                {"rootCause",
                    "The process cannot reach a service it needs at start-up and exits with code "
                        + std::to_string(c->exitCode) + "."},
                {"recommendation",
                    "Check the connection settings in the environment and that the service it "
                    "depends on is running on the same network."}});
        return ok({{"summary", c->name + " serves requests normally; a few slow queries stand out."},
            {"rootCause", "A query on orders scans the whole table (812 ms)."},
            {"recommendation", "Add an index on orders.status, or cache the list of open orders."}});
    });

    // Always reports the analysis as configured, so the log analysis action is offered for every
    // container.
    r.route("GET", "/api/ai/status", [](const DemoCall&) { return ok({{"configured", true}}); });

    r.route("GET", "/api/servers/{sid}/ports/check", [](const DemoCall& call) {
        // A missing or non-numeric port reads as 0, and the protocol defaults to tcp. The reply
        // names the holding container when one is found.
        const int port = call.request.queryValue(QStringLiteral("hostPort")).toInt();
        QString protocol = call.request.queryValue(QStringLiteral("protocol"));
        if (protocol.isEmpty())
            protocol = QStringLiteral("tcp");
        const FleetContainerState* holder = portHolder(call.param("sid").toStdString(), port, protocol.toStdString());
        DJson o{{"conflict", holder != nullptr}};
        if (holder)
            o["containerId"] = holder->id;
        return ok(o);
    });
}

// A namespace-scope object that hands setUp to DemoArea under the name "containers".
DemoArea area("containers", setUp);

} // namespace
} // namespace demo_containers

QList<FleetContainerState>& demoFleet()
{
    // A function-local static, so the seed runs once, on first call. This is why seedFleet must
    // not call back into demoFleet.
    static QList<FleetContainerState> fleet = demo_containers::seedFleet();
    return fleet;
}

std::string demoFleetAction(const std::string& serverId, const std::string& containerId, const std::string& action)
{
    // Always unforced, so a running container cannot be removed this way; the error text is empty
    // on success.
    return demo_containers::applyAction(serverId, containerId, action, false);
}

FleetContainerState* demoFleetContainer(const std::string& serverId, const std::string& containerId)
{
    // Returns a pointer into the fleet list, so callers should use it only until the list next
    // gains or loses an entry.
    return demoFind(
        demoFleet(), [&](const FleetContainerState& c) { return c.serverId == serverId && c.id == containerId; });
}

DJson demoFleetContainerInfo(const FleetContainerState& c)
{
    DJson ports = DJson::array();
    for (const FleetPortState& p : c.ports)
        ports.push_back({{"ip", p.publicPort ? "0.0.0.0" : ""}, {"privatePort", p.privatePort},
            {"publicPort", p.publicPort}, {"type", p.type}});
    DJson networks = DJson::array();
    for (const FleetNetworkLink& n : c.networks)
        networks.push_back({{"name", n.name}, {"ipAddress", n.ipAddress}});
    DJson mounts = DJson::array();
    for (const FleetMountState& m : c.mounts)
        mounts.push_back({{"name", m.name}, {"source", m.source}, {"destination", m.destination},
            {"readWrite", m.readWrite}, {"type", m.type}});
    DJson info{{"containerId", c.id}, {"name", c.name}, {"state", c.state}, {"image", c.image},
        {"imageId", demoFleetImageId(c.serverId, c.image)}, {"createdAt", demo_containers::isoAt(c.createdUnix)},
        {"status", demo_containers::statusText(c)}, {"ports", ports}, {"networks", networks}, {"mounts", mounts}};
    if (!c.deploymentId.empty())
        info["deploymentId"] = c.deploymentId;
    return info;
}

const QList<std::string>& demoFleetServerIds()
{
    static const QList<std::string> ids = [] {
        QList<std::string> list{"srv-edge-01", "srv-build-02", "srv-gpu-03"};
        // The large fleet spreads over seven more servers that only the container list knows.
        if (qEnvironmentVariableIntValue("VORNICK_DEMO_LARGE_FLEET") > 0)
            for (int i = 4; i <= 10; ++i)
                list.append("srv-node-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        return list;
    }();
    return ids;
}

std::string demoFleetServerName(const std::string& serverId)
{
    if (serverId == "srv-edge-01")
        return "edge-01";
    if (serverId == "srv-build-02")
        return "build-02";
    if (serverId == "srv-gpu-03")
        return "gpu-03";
    // Node servers are named by dropping "srv-", so "srv-node-07" becomes "node-07". An unknown id
    // gives an empty name, which the create route treats as no such server.
    if (serverId.rfind("srv-node-", 0) == 0 && demoFleetServerIds().contains(serverId))
        return serverId.substr(4);
    return {};
}

double demoFleetMemoryShare(const FleetContainerState& c, double phase)
{
    // The shop's database holds its working set in memory, above the 85 % its alert rule watches.
    if (c.name == "postgres")
        return 0.9 + 0.03 * std::sin(phase);
    // Every other container moves between 0.25 and 0.45 of its scale.
    return 0.35 + 0.1 * std::sin(phase);
}

double demoFleetCpuPercent(const FleetContainerState& c, double phase)
{
    // The search node is busy: it uses more than one core.
    if (c.name == "search")
        return 140 + 40 * std::sin(phase);
    // Other containers move between 2 % and 18 %.
    return std::clamp(10 + 8 * std::sin(phase), 0.1, 100.0);
}

std::string demoFleetLongId(const std::string& prefix)
{
    // Deterministic: the same prefix always yields the same id, so seeded ids are stable across
    // runs.
    const QByteArray digest
        = QCryptographicHash::hash(QByteArray::fromStdString(prefix), QCryptographicHash::Sha256).toHex();
    // A 20-character prefix is followed by the first 44 hex digits of its own hash, giving exactly
    // 64 characters.
    return (prefix + digest.toStdString()).substr(0, 64);
}
