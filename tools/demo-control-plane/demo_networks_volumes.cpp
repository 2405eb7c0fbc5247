// Demo area: container networks (create, remove, connect, disconnect) and volumes
// (create, remove, clone) on the demo servers, with a few files inside the volumes.
#include "demo_fleet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace demo_networks_volumes {
namespace {

// A container network on one server. The pair (serverId, name) is unique, and containers refer to
// it by name.
struct NetworkState {
    std::string serverId;
    std::string id;
    std::string name;
    std::string driver;
    // Overlay networks get "swarm"; every other driver gets "local".
    std::string scope = "local";
    bool internal = false;
    bool builtIn = false; // bridge, host and none cannot be removed
    std::string subnet;   // the first three numbers of its addresses
};

// A volume on one server, with an in-memory file tree keyed by relative path.
struct VolumeState {
    std::string serverId;
    std::string name;
    std::string driver = "local";
    QMap<std::string, std::string> labels;
    // Zero means no creation time is reported, as for the seeded scratch volume.
    qint64 createdUnix = 0;
    QMap<QString, QByteArray> files; // path inside the volume -> bytes; a path ending in "/" is a directory
    QSet<QString> symlinks;          // paths listed as symbolic links (never read)
    QMap<QString, qint64> generated; // large files whose bytes are made when they are read
};

// Starts empty. setUp fills it through seed, and the routes then mutate it in place.
QList<NetworkState>& networks()
{
    static QList<NetworkState> list;
    return list;
}

QList<VolumeState>& volumes()
{
    static QList<VolumeState> list;
    return list;
}

// The SHA-256 hex of "serverId/name". The same name on the same server always gets the same id,
// and the same name on another server gets a different one.
std::string networkId(const std::string& serverId, const std::string& name)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(serverId + "/" + name), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Accepts either the id or the name, limited to the given server.
NetworkState* findNetwork(const std::string& serverId, const std::string& idOrName)
{
    return demoFind(networks(),
        [&](const NetworkState& n) { return n.serverId == serverId && (n.id == idOrName || n.name == idOrName); });
}

VolumeState* findVolume(const std::string& serverId, const std::string& name)
{
    return demoFind(volumes(), [&](const VolumeState& v) { return v.serverId == serverId && v.name == name; });
}

// The attached containers are not stored on the network. They are found on each call by scanning
// the fleet's containers on the same server for a link with this network's name, so the delete and
// connect routes see current attachments.
DJson networkJson(const NetworkState& n)
{
    DJson ids = DJson::array();
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == n.serverId)
            for (const FleetNetworkLink& link : c.networks)
                if (link.name == n.name)
                    ids.push_back(c.id);
    DJson labels = DJson::object();
    // Networks whose name starts with "shop-" report the compose project label "shop".
    if (n.name.rfind("shop-", 0) == 0)
        labels["com.docker.compose.project"] = "shop";
    return {{"serverId", n.serverId}, {"serverName", demoFleetServerName(n.serverId)}, {"id", n.id}, {"name", n.name},
        {"driver", n.driver}, {"scope", n.scope}, {"internal", n.internal}, {"labels", labels}, {"containerIds", ids}};
}

// The ids of the containers that mount the volume.
QList<std::string> volumeUsers(const VolumeState& v)
{
    // A container that mounts the volume more than once is listed only once.
    QList<std::string> ids;
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == v.serverId)
            for (const FleetMountState& m : c.mounts)
                if (m.type == "volume" && m.name == v.name && !ids.contains(c.id))
                    ids.append(c.id);
    return ids;
}

// The bytes of a generated file: the same on every read, and not text.
QByteArray generatedBytes(qint64 size)
{
    // An xorshift32 sequence from a fixed seed, keeping the low byte of each step. The same size
    // always yields the same bytes, and no storage is kept for the large file.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xFF);
    }
    return bytes;
}

DJson volumeJson(const VolumeState& v)
{
    DJson labels = DJson::object();
    for (auto it = v.labels.begin(); it != v.labels.end(); ++it)
        labels[it.key()] = it.value();
    // Directory entries hold empty byte arrays and add nothing to the size. Generated files count
    // at their declared size.
    qint64 size = 0;
    for (const QByteArray& bytes : v.files)
        size += bytes.size();
    for (const qint64 bytes : v.generated)
        size += bytes;
    DJson users = DJson::array();
    const QList<std::string> names = volumeUsers(v);
    for (const std::string& name : names)
        users.push_back(name);
    // A volume is orphaned when no container on its server mounts it.
    return {{"serverId", v.serverId}, {"serverName", demoFleetServerName(v.serverId)}, {"name", v.name},
        {"driver", v.driver}, {"mountpoint", "/var/lib/docker/volumes/" + v.name + "/_data"}, {"labels", labels},
        {"sizeBytes", size}, {"inUseBy", users}, {"orphaned", names.isEmpty()}, {"createdUnix", v.createdUnix}};
}

HttpResponse opFail(int status, const std::string& error)
{
    return HttpResponse::json(status, {{"success", false}, {"error", error}});
}

// Gives an empty string when the key is missing or not a string. The routes then treat the value
// like a missing one.
std::string textOf(const DJson& o, const char* key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The structured failure of the file operations.
HttpResponse fileFail(int status, const std::string& error)
{
    return HttpResponse::json(status, {{"error", error}});
}

// A path inside a volume: names joined by "/", no "." or ".." and no leading "/".
bool validPath(const QString& path)
{
    // An empty path means the volume's root. Any empty segment is refused, so "a//b", "/a" and
    // "a/" are invalid, as are "." and "..".
    if (path.isEmpty())
        return true;
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(),
        [](const QString& p) { return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."); });
}

void addFile(VolumeState& v, const QString& path, const QByteArray& bytes)
{
    // Records every ancestor directory as a key ending in "/" before the file itself.
    // "assets/app.css" inserts "assets/" and then the file. The listing route needs these keys to
    // accept a directory. An existing file at the same path is replaced.
    const QStringList parts = path.split(QLatin1Char('/'));
    QString dir;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        dir += parts[i] + QLatin1Char('/');
        v.files.insert(dir, QByteArray());
    }
    v.files.insert(path, bytes);
}

void seed()
{
    // Creation times are set relative to startup, so the seeded volumes are always the same number
    // of days old.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 day = 86400;
    // Seeded user networks take 172.20.0, 172.21.0, 172.22.0 and 172.23.0 in the order they are
    // added below.
    int subnet = 20;
    // Every fleet server gets the three built-in networks. Only the bridge network has a subnet,
    // so host and none never hand out addresses.
    for (const std::string& serverId : demoFleetServerIds()) {
        networks().append(
            {serverId, networkId(serverId, "bridge"), "bridge", "bridge", "local", false, true, "172.17.0"});
        networks().append({serverId, networkId(serverId, "host"), "host", "host", "local", false, true, ""});
        networks().append({serverId, networkId(serverId, "none"), "none", "null", "local", false, true, ""});
    }
    auto add = [&](const std::string& serverId, const std::string& name, const std::string& driver, bool internal) {
        networks().append({serverId, networkId(serverId, name), name, driver, driver == "overlay" ? "swarm" : "local",
            internal, false, "172." + std::to_string(subnet++) + ".0"});
    };
    add("srv-edge-01", "shop-frontend", "bridge", false);
    add("srv-edge-01", "shop-backend", "bridge", true);
    add("srv-build-02", "ci", "bridge", false);
    add("srv-gpu-03", "lab-macvlan", "macvlan", false);

    VolumeState web{
        "srv-edge-01", "web-static", "local", {{"com.docker.compose.project", "shop"}}, now - 40 * day, {}, {}, {}};
    addFile(web, QStringLiteral("index.html"),
        "<!doctype html>\n<html><head><title>Acme shop</title></head>\n<body><h1>Acme shop</h1></body></html>\n");
    addFile(web, QStringLiteral("robots.txt"), "User-agent: *\nDisallow: /admin/\n");
    addFile(web, QStringLiteral("assets/app.css"), "body { font-family: sans-serif; margin: 0; }\n");
    addFile(web, QStringLiteral("assets/logo.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><circle cx=\"8\" cy=\"8\" "
        "r=\"7\"/></svg>\n");
    volumes().append(web);

    VolumeState pg{"srv-edge-01", "pg-data", "local",
        {{"com.docker.compose.project", "shop"}, {"com.docker.compose.version", "2.24.6"},
            {"com.docker.compose.volume", "pg-data"}},
        now - 40 * day, {}, {}, {}};
    addFile(pg, QStringLiteral("PG_VERSION"), "16\n");
    addFile(pg, QStringLiteral("postgresql.conf"),
        "listen_addresses = '*'\nmax_connections = 100\nshared_buffers = 128MB\nlog_min_duration_statement = 500\n");
    addFile(pg, QStringLiteral("pg_hba.conf"), "host all all 172.21.0.0/16 scram-sha-256\n");
    // A file of 8192 zero bytes, so the browser has a binary file to show.
    addFile(pg, QStringLiteral("base/16384/2619"), QByteArray(8192, '\0'));
    volumes().append(pg);

    VolumeState old{"srv-edge-01", "old-uploads", "local", {}, now - 200 * day, {}, {}, {}};
    addFile(old, QStringLiteral("2024/invoice-0042.pdf"), QByteArray("%PDF-1.4\n") + QByteArray(2048, 'x'));
    // Files that show how the browser treats what it cannot edit safely.
    addFile(old, QStringLiteral("windows-notes.txt"),
        "\xEF\xBB\xBFUploads moved to the new bucket.\r\nKeep this volume until the audit ends.\r\n");
    addFile(old, QStringLiteral("legacy-latin1.txt"),
        "Caf\xE9 au lait, cr\xE8me br\xFBl\xE9"
        "e\n");
    addFile(old, QStringLiteral("empty.log"), "");
    old.symlinks.insert(QStringLiteral("current"));
    // Counts toward the volume's size and is listed, but its bytes are made only when it is read.
    old.generated.insert(QStringLiteral("uploads-archive.tar"), 20 * 1024 * 1024 + 4096);
    volumes().append(old);

    VolumeState cache{"srv-build-02", "runner-cache", "local", {{"purpose", "ci"}}, now - 60 * day, {}, {}, {}};
    addFile(cache, QStringLiteral("go/pkg/mod/cache/download/README"), "Go module download cache.\n");
    addFile(cache, QStringLiteral("npm/_cacache/index-v5/.keep"), "");
    volumes().append(cache);

    VolumeState registry{"srv-build-02", "registry-data", "local", {}, now - 60 * day, {}, {}, {}};
    addFile(registry, QStringLiteral("docker/registry/v2/repositories/acme/api/_layers/.keep"), "");
    volumes().append(registry);

    VolumeState datasets{"srv-gpu-03", "datasets", "local", {{"team", "ml"}}, now - 9 * day, {}, {}, {}};
    addFile(datasets, QStringLiteral("README.md"), "# Datasets\n\nTraining data for the demand forecast.\n");
    addFile(datasets, QStringLiteral("sales/2025.csv"), "date,store,units\n2025-01-01,12,340\n2025-01-02,12,298\n");
    volumes().append(datasets);

    volumes().append({"srv-gpu-03", "scratch", "local", {}, 0, {}, {}, {}}); // a driver that reports no creation time
}

void setUp(DemoRouter& r)
{
    // The state is seeded once, as the area is set up, before any route can run.
    seed();

    r.route("GET", "/api/networks", [](const DemoCall& call) {
        const std::string serverId = call.request.queryValue(QStringLiteral("serverId")).toStdString();
        DJson list = DJson::array();
        for (const NetworkState& n : networks())
            if (serverId.empty() || n.serverId == serverId)
                list.push_back(networkJson(n));
        return ok(list);
    });

    r.route("POST", "/api/servers/{sid}/networks", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        if (demoFleetServerName(serverId).empty())
            return opFail(404, "no such server: " + serverId);
        const DJson body = call.body();
        const std::string name = textOf(body, "name");
        std::string driver = textOf(body, "driver");
        if (driver.empty())
            driver = "bridge";
        // A missing driver has already defaulted to bridge, so only the name can still be missing
        // here.
        if (name.empty())
            return opFail(400, "a network name is required");
        if (findNetwork(serverId, name))
            return opFail(409, "network with name " + name + " already exists");
        if (driver != "bridge" && driver != "overlay" && driver != "macvlan" && driver != "ipvlan")
            return opFail(400, "plugin \"" + driver + "\" not found");
        // The subnet comes from the current number of networks, starting at 30.
        const int subnet = 30 + int(networks().size());
        NetworkState n{serverId, networkId(serverId, name), name, driver, driver == "overlay" ? "swarm" : "local",
            body.value("internal", false), false, "172." + std::to_string(subnet) + ".0"};
        networks().append(n);
        return ok({{"success", true}, {"networkId", n.id}});
    });

    r.route("DELETE", "/api/servers/{sid}/networks/{nid}", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        const std::string id = call.param("nid").toStdString();
        NetworkState* n = findNetwork(serverId, id);
        if (!n)
            return opFail(404, "network " + id + " not found");
        // Built-in networks are refused before the attachment check, so they always answer 403.
        if (n->builtIn)
            return opFail(403, n->name + " is a pre-defined network and cannot be removed");
        if (!networkJson(*n)["containerIds"].empty())
            return opFail(409, "network " + n->name + " has active endpoints");
        // Removes the entry by identity, comparing addresses, so another network with the same
        // name on another server stays.
        networks().removeIf([n](const NetworkState& x) { return &x == n; });
        return ok({{"success", true}, {"networkId", id}});
    });

    // One handler body serves both routes; the captured flag chooses between connecting and
    // disconnecting.
    auto link = [](bool connect) {
        return [connect](const DemoCall& call) {
            const std::string serverId = call.param("sid").toStdString();
            const std::string id = call.param("nid").toStdString();
            const std::string containerId = textOf(call.body(), "containerId");
            const NetworkState* n = findNetwork(serverId, id);
            if (!n)
                return opFail(404, "network " + id + " not found");
            FleetContainerState* c = demoFleetContainer(serverId, containerId);
            if (!c)
                return opFail(404, "no such container: " + containerId);
            auto at = std::find_if(
                c->networks.begin(), c->networks.end(), [n](const FleetNetworkLink& l) { return l.name == n->name; });
            if (connect) {
                if (at != c->networks.end())
                    return opFail(409, "container " + c->name + " is already connected to " + n->name);
                if (n->name == "host" || n->name == "none")
                    return opFail(400, "container cannot be connected to the " + n->name + " network");
                // The address is 10 plus the number of containers already attached. With two
                // attached, a bridge container gets 172.17.0.12.
                const std::string address = n->subnet.empty()
                    ? ""
                    : n->subnet + "." + std::to_string(10 + networkJson(*n)["containerIds"].size());
                c->networks.append({n->name, address});
            } else {
                if (at == c->networks.end())
                    return opFail(409, "container " + c->name + " is not connected to " + n->name);
                // Disconnecting removes only the link; the address is not kept for reuse.
                c->networks.erase(at);
            }
            return ok({{"success", true}, {"networkId", n->id}});
        };
    };
    r.route("POST", "/api/servers/{sid}/networks/{nid}/connect", link(true));
    r.route("POST", "/api/servers/{sid}/networks/{nid}/disconnect", link(false));

    r.route("GET", "/api/volumes", [](const DemoCall& call) {
        const std::string serverId = call.request.queryValue(QStringLiteral("serverId")).toStdString();
        DJson list = DJson::array();
        for (const VolumeState& v : volumes())
            if (serverId.empty() || v.serverId == serverId)
                list.push_back(volumeJson(v));
        return ok(list);
    });

    // A missing volume here uses the shared fail shape, while the mutating routes use opFail.
    r.route("GET", "/api/servers/{sid}/volumes/{name}", [](const DemoCall& call) {
        const VolumeState* v = findVolume(call.param("sid").toStdString(), call.param("name").toStdString());
        return v ? ok(volumeJson(*v)) : fail(404, "no such volume: " + call.param("name").toStdString());
    });

    r.route("POST", "/api/servers/{sid}/volumes", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        if (demoFleetServerName(serverId).empty())
            return opFail(404, "no such server: " + serverId);
        const DJson body = call.body();
        const std::string name = textOf(body, "name");
        const std::string driver = textOf(body, "driver");
        if (name.empty())
            return opFail(400, "a volume name is required");
        if (findVolume(serverId, name))
            return opFail(409, "a volume named " + name + " already exists");
        if (!driver.empty() && driver != "local")
            return opFail(400, "volume plugin \"" + driver + "\" not found");
        volumes().append({serverId, name, "local", {}, QDateTime::currentSecsSinceEpoch(), {}, {}, {}});
        return ok({{"success", true}, {"name", name}});
    });

    r.route("DELETE", "/api/servers/{sid}/volumes/{name}", [](const DemoCall& call) {
        const std::string name = call.param("name").toStdString();
        VolumeState* v = findVolume(call.param("sid").toStdString(), name);
        if (!v)
            return opFail(404, "no such volume: " + name);
        const QList<std::string> users = volumeUsers(*v);
        const bool force = call.request.queryValue(QStringLiteral("force")) == QLatin1String("true");
        // force only changes the message; a volume that is in use is never removed here.
        if (!users.isEmpty()) // the runtime refuses this even when forced
            return opFail(409, "volume is in use by " + users.first() + (force ? " (force cannot remove it)" : ""));
        volumes().removeIf([v](const VolumeState& x) { return &x == v; });
        return ok({{"success", true}, {"name", name}});
    });

    r.route("POST", "/api/servers/{sid}/volumes/{name}/clone", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        const VolumeState* source = findVolume(serverId, call.param("name").toStdString());
        if (!source)
            return fileFail(404, "volume not found");
        const std::string target = textOf(call.body(), "target");
        // A missing target gets an errors array, unlike the single error string of the other
        // failures.
        if (target.empty())
            return HttpResponse::json(400, {{"errors", DJson::array({"target is required"})}});
        if (findVolume(serverId, target))
            return fileFail(409, "a volume named " + target + " already exists");
        // The clone copies the files, symlinks, generated files and labels, and only the name and
        // creation time are new. Later writes to either volume do not affect the other.
        VolumeState copy = *source;
        copy.name = target;
        copy.createdUnix = QDateTime::currentSecsSinceEpoch();
        volumes().append(copy);
        return created({{"name", target}});
    });

    r.route("GET", "/api/servers/{sid}/volumes/{name}/files", [](const DemoCall& call) {
        const VolumeState* v = findVolume(call.param("sid").toStdString(), call.param("name").toStdString());
        if (!v)
            return fileFail(404, "volume not found");
        const QString path = call.request.queryValue(QStringLiteral("path"));
        if (!validPath(path))
            return fileFail(400, "invalid path");
        // The directory's key ends in "/", matching what addFile recorded. For the root the prefix
        // is empty and every key matches.
        const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
        if (!prefix.isEmpty() && !v->files.contains(prefix))
            return fileFail(404, "no such directory: " + path.toStdString());
        DJson list = DJson::array();
        for (auto it = v->files.begin(); it != v->files.end(); ++it) {
            // The directory's own key is skipped. After the prefix and any trailing "/" are
            // removed, a remaining "/" means the entry is nested deeper and belongs to a
            // subdirectory.
            if (!it.key().startsWith(prefix) || it.key() == prefix)
                continue;
            QString rest = it.key().mid(prefix.size());
            const bool directory = rest.endsWith(QLatin1Char('/'));
            if (directory)
                rest.chop(1);
            if (rest.contains(QLatin1Char('/')))
                continue;
            list.push_back({{"name", rest.toStdString()}, {"isDirectory", directory}, {"isSymlink", false},
                {"sizeBytes", directory ? 4096 : it.value().size()}});
        }
        // Symlinks and generated files are not in files, so they are matched separately: they must
        // sit directly in this directory, with no further "/".
        auto inDirectory = [&prefix](const QString& p) {
            return p.startsWith(prefix) && !p.mid(prefix.size()).contains(QLatin1Char('/'));
        };
        for (const QString& link : v->symlinks)
            if (inDirectory(link))
                list.push_back(
                    {{"name", link.mid(prefix.size()).toStdString()}, {"isSymlink", true}, {"sizeBytes", 7}});
        for (auto it = v->generated.begin(); it != v->generated.end(); ++it)
            if (inDirectory(it.key()))
                list.push_back({{"name", it.key().mid(prefix.size()).toStdString()}, {"sizeBytes", it.value()}});
        return ok(list);
    });

    r.route("GET", "/api/servers/{sid}/volumes/{name}/files/content", [](const DemoCall& call) {
        const VolumeState* v = findVolume(call.param("sid").toStdString(), call.param("name").toStdString());
        if (!v)
            return fileFail(404, "volume not found");
        const QString path = call.request.queryValue(QStringLiteral("path"));
        if (path.isEmpty() || !validPath(path))
            return fileFail(400, "invalid path");
        // The directory check comes first, so a path that names a directory is refused even though
        // no plain file exists under it.
        if (v->files.contains(path + QLatin1Char('/')))
            return fileFail(400, path.toStdString() + " is a directory");
        if (v->symlinks.contains(path))
            return fileFail(400, path.toStdString() + " is a symbolic link");
        // Generated files are made fresh on every read, from their recorded size.
        if (v->generated.contains(path))
            return HttpResponse::text(200, generatedBytes(v->generated.value(path)), "application/octet-stream");
        if (!v->files.contains(path))
            return fileFail(404, "no such file: " + path.toStdString());
        return HttpResponse::text(200, v->files.value(path), "application/octet-stream");
    });

    r.route("PUT", "/api/servers/{sid}/volumes/{name}/files/content", [](const DemoCall& call) {
        VolumeState* v = findVolume(call.param("sid").toStdString(), call.param("name").toStdString());
        if (!v)
            return fileFail(404, "volume not found");
        const QString path = call.request.queryValue(QStringLiteral("path"));
        if (path.isEmpty() || !validPath(path))
            return fileFail(400, "invalid path");
        if (v->files.contains(path + QLatin1Char('/')))
            return fileFail(400, path.toStdString() + " is a directory");
        // Bodies larger than 1 MiB (1048576 bytes) are refused before anything is stored.
        if (call.request.body.size() > 1024 * 1024)
            return fileFail(413, "files above 1 MiB cannot be written here");
        // Writing to a new path in a missing directory creates the directory keys as well, and an
        // existing file is overwritten.
        addFile(*v, path, call.request.body);
        return noContent();
    });
}

DemoArea area("networks-volumes", setUp);

} // namespace
} // namespace demo_networks_volumes

// Adds an empty local volume stamped with the current time, unless one with this name already
// exists on the server. Calling it again changes nothing.
void demoFleetEnsureVolume(const std::string& serverId, const std::string& name)
{
    if (!demo_networks_volumes::findVolume(serverId, name))
        demo_networks_volumes::volumes().append(
            {serverId, name, "local", {}, QDateTime::currentSecsSinceEpoch(), {}, {}, {}});
}
