// Demo area: the database engine catalogue, managed instances with their vault
// credentials, shares and backups, and the Postgres administration of the
// "orders" instance (sessions, sizes, users, and a small "orders" table that
// answers simple SELECTs as CSV). Every password is made up at start-up.
#include "demo_registry.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <map>
#include <optional>

namespace demo_databases {
namespace {

// ---- seeded state

std::string randomSecret()
{
    // Fills all 24 bytes as six 32-bit words from the system generator, so leaving the buffer
    // uninitialised is harmless. Base64url without padding turns 24 bytes into exactly 32
    // characters. Every seeded password, each rotated password and the suffix of each temporary
    // user name come from here, so each process start gives new values.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// One stored credential for an instance, linked by databaseId to Instance::id. Deleting the
// instance also deletes its secrets. The listing shows a secret only through toJson, which leaves
// out the value. Only the reveal, download and failed-rotation routes send a password.
struct Secret {
    std::string id;
    std::string databaseId;
    std::string name;
    std::string kind; // "admin", "user" or "temporary"
    std::string username;
    std::string value;
    qint64 version = 1;
    std::string createdAt;
    // An unset optional is sent as JSON null. expiresAt is only reported: active() reads the
    // expired flag, not this time.
    std::optional<std::string> expiresAt, downloadedAt, rotatedAt, revokedAt;
    // A key with no expiry means a share without end. grantsJson reads grantCreated with at(), so
    // every key put here also needs an entry there. The seed and the PUT grant route always set
    // both.
    std::map<std::string, std::optional<std::string>> grants; // user id -> expiry
    std::map<std::string, std::string> grantCreated;
    bool expired = false;            // a temporary login past its time
    // This flag only feeds canReveal in toJson, so a secret can be active and still shown as not
    // revealable.
    bool mayReveal = true;           // the signed-in user may see the value
    // Read only by the rotate route, which then answers 500 and keeps the old value and version.
    bool vaultFailsOnRotate = false; // a rotation answers that the vault could not store the new password

    // A revoked or expired credential is inactive. The reveal, download and rotate routes then
    // answer 409.
    bool active() const { return !revokedAt && !expired; }
    // The JSON never carries the value. ownerId is always "usr-1" and canManage is always true.
    // canReveal needs both active() and mayReveal.
    DJson toJson() const
    {
        auto opt = [](const std::optional<std::string>& s) { return s ? DJson(*s) : DJson(nullptr); };
        return {{"id", id}, {"name", name}, {"kind", kind}, {"username", username}, {"version", version},
            {"ownerId", "usr-1"}, {"expiresAt", opt(expiresAt)}, {"downloadedAt", opt(downloadedAt)},
            {"rotatedAt", opt(rotatedAt)}, {"revokedAt", opt(revokedAt)}, {"createdAt", createdAt},
            {"active", active()}, {"canReveal", active() && mayReveal}, {"canManage", true}};
    }
};

// Seed and routes build these with positional braces in this field order: id, status, origin,
// quiesced, format, sizeBytes, createdAt. Reordering or inserting a field silently changes what
// those lists mean.
struct BackupEntry {
    std::string id;
    std::string status = "completed";
    std::string origin = "manual";
    bool quiesced = false;
    std::string format = "volumes";
    qint64 sizeBytes = 0;
    std::string createdAt;
};

// One managed database. Routes find it by id. deploymentId joins it to the deployment and backup
// functions at the end of this file, and revision is raised only by outcome().
struct Instance {
    std::string id, name, engine, version, deploymentId, serverId, databaseName, adminUsername;
    qint64 port = 0;
    std::string access = "local";
    std::string profile = "development";
    qint64 storageGb = 10, memoryMb = 512;
    double cpus = 1.0;
    bool highAvailability = false;
    std::string backupCron;
    bool backupConsistent = true;
    qint64 retentionDays = 7, retentionCount = 5;
    std::string createdAt;
    std::string phase = "running";
    // phaseOf compares this with the current epoch seconds on every read. No timer runs, so the
    // phase changes by itself once the time has passed.
    std::optional<qint64> creatingUntil; // seconds since the epoch: "creating" until then, then the phase
    std::optional<std::string> cloneStatus;
    // Read only by windowRefusal. In the seed, only "billing" sets it.
    bool closedWindow = false; // changes are refused outside a maintenance window
    qint64 revision = 1;
    // Kept in append order, not in time order. instanceJson takes last() as the latest run, and
    // demoDatabaseBackups lists them in reverse.
    QList<BackupEntry> backups;
};

struct PgSession {
    qint64 pid;
    std::string user, state;
    double durationSeconds;
    std::optional<std::string> waitEventType;
    std::string query;
};

struct PgUser {
    std::string name;
    std::map<std::string, std::string> permissions; // logical database -> permission
};

struct Order {
    qint64 id;
    std::string customer;
    std::string status;
    double total;
    std::string createdAt;
};

// The only servers an instance may sit on. connectionString and instanceJson look names up with
// at(), which throws for an unknown id. That is why the create route checks serverId against this
// map before it stores anything.
const std::map<std::string, std::string> serverNames
    = {{"srv-edge-01", "edge-01"}, {"srv-build-02", "build-02"}, {"srv-gpu-03", "gpu-03"}};

// Process-wide state for the whole area. seed() assigns it and the routes change it in place, so
// two control planes in one process would share and reset it.
QList<Instance> instances;
QList<Secret> secrets;
QList<PgSession> sessions;
QList<PgUser> pgUsers;
// -1 is the Postgres value for no connection limit. The connection-limit route accepts -1 or more.
QList<std::pair<std::string, qint64>> logicalDatabases; // name, connection limit
QList<Order> orders;
// Shared by every Postgres instance. The enable route sets it, nothing clears it, and the
// slow-queries route answers 409 until it is set.
bool insightsEnabled = false;

// Builds a new array on each call and has no cache. Engines leave many keys out, so readers use
// value() with a default: a missing "rotation" reads as "none", a missing "persistent" as true,
// and a missing "temporaryUsers" as false.
DJson engineCatalog()
{
    // Turns each tag into a tag/label pair: "16" becomes {"tag":"16","label":"Version 16"}.
    auto versions = [](std::initializer_list<const char*> tags) {
        DJson list = DJson::array();
        for (const char* t : tags)
            list.push_back({{"tag", t}, {"label", std::string("Version ") + t}});
        return list;
    };
    return DJson::array({
        {{"id", "postgresql"}, {"name", "PostgreSQL"}, {"category", "relational"},
            {"description", "The relational workhorse: transactions, JSON, extensions."}, {"image", "postgres"},
            {"versions", versions({"16", "15", "14"})}, {"port", {{"container", 5432}, {"name", "sql"}}},
            {"auth", "password"}, {"usernameAllowed", true}, {"defaultUsername", "app"}, {"databaseNameAllowed", true},
            {"databaseNameLabel", "Initial database"}, {"architectures", {"amd64", "arm64"}}, {"minMemoryMb", 256},
            {"defaultMemoryMb", 1024}, {"defaultCpus", 1.0}, {"defaultStorageGb", 20},
            {"highAvailability", "A streaming replica on a second server takes over when the primary fails."},
            {"rotation", "live"}, {"temporaryUsers", true},
            {"notes", {"Logical backups are available for major upgrades."}}},
        {{"id", "mysql"}, {"name", "MySQL"}, {"category", "relational"},
            {"description", "Popular relational database for web applications."},
            {"versions", versions({"8.4", "8.0"})}, {"port", {{"container", 3306}}}, {"auth", "password"},
            {"usernameAllowed", true}, {"defaultUsername", "app"}, {"databaseNameAllowed", true}, {"minMemoryMb", 512},
            {"defaultMemoryMb", 1024}, {"defaultStorageGb", 20}, {"rotation", "redeploy"}},
        {{"id", "redis"}, {"name", "Redis"}, {"category", "cache"},
            {"description", "In-memory key-value store for caches and queues."}, {"versions", versions({"7.4", "7.2"})},
            {"port", {{"container", 6379}}}, {"auth", "password"}, {"fixedUsername", "default"}, {"persistent", false},
            {"minMemoryMb", 64}, {"defaultMemoryMb", 256}, {"defaultCpus", 0.5}},
        {{"id", "mongodb"}, {"name", "MongoDB"}, {"category", "nosql"}, {"description", "Document database."},
            {"versions", versions({"7.0"})}, {"port", {{"container", 27017}}}, {"auth", "password"},
            {"usernameAllowed", true}, {"defaultUsername", "admin"}, {"defaultStorageGb", 20},
            {"license", "Server Side Public License (SSPL) v1."}, {"requiresLicenseAcceptance", true},
            {"editions", {"community", "enterprise"}}},
        {{"id", "clickhouse"}, {"name", "ClickHouse"}, {"category", "analytics"},
            {"description", "Column store for analytical queries."}, {"versions", versions({"24.8"})},
            {"port", {{"container", 8123}, {"name", "http"}}},
            {"extraPorts", {{{"container", 9000}, {"name", "native"}}}}, {"auth", "password"},
            {"defaultMemoryMb", 2048}, {"defaultCpus", 2.0}, {"defaultStorageGb", 50}},
        {{"id", "qdrant"}, {"name", "Qdrant"}, {"category", "vector"}, {"description", "Vector similarity search."},
            {"versions", versions({"1.11"})}, {"port", {{"container", 6333}, {"name", "http"}}},
            {"extraPorts", {{{"container", 6334}, {"name", "grpc"}}}}, {"auth", "token"}, {"defaultStorageGb", 10}},
    });
}

// A linear scan of a freshly built catalogue. It returns JSON null for an unknown id. Routes that
// take an engine from a request check is_null, while instanceJson relies on the stored engine
// being listed.
DJson engineById(const std::string& id)
{
    for (const auto& e : engineCatalog())
        if (e["id"] == id)
            return e;
    return nullptr;
}

std::string connectionString(const Instance& i)
{
    const std::string host = i.access == "local" ? "127.0.0.1" : serverNames.at(i.serverId) + ".lan";
    const std::string port = std::to_string(i.port);
    if (i.engine == "postgresql")
        return "postgresql://" + i.adminUsername + "@" + host + ":" + port + "/" + i.databaseName;
    if (i.engine == "mysql")
        return "mysql://" + i.adminUsername + "@" + host + ":" + port + "/" + i.databaseName;
    if (i.engine == "redis")
        return "redis://" + host + ":" + port;
    if (i.engine == "mongodb")
        return "mongodb://" + i.adminUsername + "@" + host + ":" + port;
    return "http://" + host + ":" + port;
}

// completedAt repeats createdAt and message is always empty, so a running or failed entry also
// shows a completion time.
DJson backupJson(const Instance& i, const BackupEntry& b)
{
    return {{"id", b.id}, {"deploymentId", i.deploymentId}, {"status", b.status}, {"message", ""}, {"origin", b.origin},
        {"quiesced", b.quiesced}, {"format", b.format}, {"sizeBytes", b.sizeBytes}, {"createdAt", b.createdAt},
        {"completedAt", b.createdAt}};
}

// For example, "events" is seeded with creatingUntil 60 s ahead. It reports "creating" for the
// first minute and then its stored phase "running". A new database is "creating" for 20 s.
std::string phaseOf(const Instance& i)
{
    if (i.creatingUntil && QDateTime::currentSecsSinceEpoch() < *i.creatingUntil)
        return "creating";
    return i.phase;
}

DJson instanceJson(const Instance& i)
{
    // The stored engine must be in the catalogue. Otherwise engine is null, and extraPorts is read
    // from it with a default.
    const DJson engine = engineById(i.engine);
    DJson extra = DJson::array();
    // Extra ports take host ports counting up from the instance port. "events" (ClickHouse, port
    // 8123) gets its native port 9000 on host 8124.
    qint64 hostPort = i.port + 1;
    for (const auto& p : engine.value("extraPorts", DJson::array()))
        extra.push_back({{"name", p.value("name", "")}, {"container", p["container"]}, {"host", hostPort++}});
    // The last admin secret for this instance wins. The seed and the create route add one each.
    std::optional<std::string> adminSecret;
    for (const auto& s : secrets)
        if (s.databaseId == i.id && s.kind == "admin")
            adminSecret = s.id;
    const std::string host = i.access == "local" ? "127.0.0.1" : serverNames.at(i.serverId) + ".lan";
    // healthStatus is "healthy" only while the phase is "running". Token-auth engines (Qdrant) get
    // an empty connection string. backupNextRunAt is a fixed six hours ahead whatever the cron
    // text says. The last-run fields come from the last stored backup, not the newest.
    DJson o = {{"id", i.id}, {"name", i.name}, {"engine", i.engine}, {"engineName", engine["name"]},
        {"category", engine["category"]}, {"version", i.version}, {"deploymentId", i.deploymentId},
        {"serverId", i.serverId}, {"serverName", serverNames.at(i.serverId)}, {"databaseName", i.databaseName},
        {"adminUsername", i.adminUsername}, {"port", i.port}, {"access", i.access}, {"profile", i.profile},
        {"storageGb", i.storageGb}, {"memoryMb", i.memoryMb}, {"cpus", i.cpus},
        {"highAvailability", i.highAvailability}, {"adminSecretId", adminSecret ? DJson(*adminSecret) : DJson(nullptr)},
        {"backupCron", i.backupCron.empty() ? DJson(nullptr) : DJson(i.backupCron)},
        {"backupNextRunAt", i.backupCron.empty() ? DJson(nullptr) : DJson(demoTime(6 * 3600))},
        {"backupLastRunAt", i.backups.isEmpty() ? DJson(nullptr) : DJson(i.backups.last().createdAt)},
        {"backupLastStatus", i.backups.isEmpty() ? DJson(nullptr) : DJson(i.backups.last().status)},
        {"backupConsistent", i.backupConsistent}, {"retentionDays", i.retentionDays},
        {"retentionCount", i.retentionCount}, {"createdBy", "usr-1"}, {"createdAt", i.createdAt}, {"phase", phaseOf(i)},
        {"healthStatus", phaseOf(i) == "running" ? "healthy" : "unknown"},
        {"connectionString", engine["auth"] == "token" ? DJson("") : DJson(connectionString(i))}, {"host", host},
        {"rotation", engine.value("rotation", "none")}, {"temporaryUsers", engine.value("temporaryUsers", false)},
        {"persistent", engine.value("persistent", true)}, {"extraPorts", extra}};
    return o;
}

// Each call draws a new id and a new random value. version starts at 1, and every optional and
// grant is left empty for the caller to fill.
Secret makeSecret(const std::string& databaseId, const std::string& name, const std::string& kind,
    const std::string& username, qint64 ageSeconds)
{
    Secret s;
    s.id = demoId("sec");
    s.databaseId = databaseId;
    s.name = name;
    s.kind = kind;
    s.username = username;
    s.value = randomSecret();
    s.createdAt = demoTime(-ageSeconds);
    return s;
}

// Runs once from routes() before any route exists. It assigns each list rather than appending to
// it, so a second call would replace all live changes with the seeded state.
void seed()
{
    const qint64 day = 24 * 3600;
    Instance pg;
    pg.id = "db-orders";
    pg.name = "orders";
    pg.engine = "postgresql";
    pg.version = "16";
    pg.deploymentId = "dep-db-orders";
    pg.serverId = "srv-edge-01";
    pg.databaseName = "orders";
    pg.adminUsername = "app";
    pg.port = 5432;
    pg.profile = "production";
    pg.memoryMb = 2048;
    pg.cpus = 2.0;
    pg.storageGb = 40;
    pg.backupCron = "0 3 * * *";
    pg.retentionDays = 14;
    pg.retentionCount = 10;
    pg.createdAt = demoTime(-30 * day);
    // Positional BackupEntry fields: three completed backups, two scheduled and quiesced, and one
    // manual logical export ("postgres_custom"). The last of these is a valid migration source.
    pg.backups = {{"bk-orders-1", "completed", "scheduled", true, "volumes", 734003200, demoTime(-2 * day)},
        {"bk-orders-2", "completed", "scheduled", true, "volumes", 741343232, demoTime(-1 * day)},
        {"bk-orders-3", "completed", "manual", false, "postgres_custom", 98566144, demoTime(-3600)}};
    // More than ten backups, one of them still running, so the card shows its "older backups" line.
    for (int n = 4; n <= 12; ++n)
        pg.backups.append(
            {"bk-orders-" + std::to_string(n), n == 5 ? "running" : "completed", n % 3 == 0 ? "manual" : "scheduled",
                n % 2 == 0, "volumes", 700000000 + n * 1048576, demoTime(-(15 - n) * day)});

    // The Redis cache has no database name, 0 GB of storage and the fixed "default" user, which
    // matches the catalogue's fixedUsername and persistent false.
    Instance cache;
    cache.id = "db-sessions";
    cache.name = "sessions-cache";
    cache.engine = "redis";
    cache.version = "7.4";
    cache.deploymentId = "dep-db-sessions";
    cache.serverId = "srv-build-02";
    cache.adminUsername = "default";
    cache.port = 6379;
    cache.memoryMb = 256;
    cache.cpus = 0.5;
    cache.storageGb = 0;
    cache.createdAt = demoTime(-12 * day);

    // The only remote instance, so its host and connection string use "gpu-03.lan". Its single
    // failed backup has size 0.
    Instance docs;
    docs.id = "db-catalog";
    docs.name = "catalog";
    docs.engine = "mongodb";
    docs.version = "7.0";
    docs.deploymentId = "dep-db-catalog";
    docs.serverId = "srv-gpu-03";
    docs.adminUsername = "admin";
    docs.port = 27017;
    docs.access = "remote";
    docs.memoryMb = 1024;
    docs.storageGb = 20;
    docs.createdAt = demoTime(-5 * day);
    docs.backups = {{"bk-catalog-1", "failed", "manual", false, "volumes", 0, demoTime(-2 * day)}};

    Instance shop;
    shop.id = "db-shop";
    shop.name = "shop";
    shop.engine = "mysql";
    shop.version = "8.4";
    shop.deploymentId = "dep-db-shop";
    shop.serverId = "srv-edge-01";
    shop.databaseName = "shop";
    shop.adminUsername = "app";
    shop.port = 3306;
    shop.memoryMb = 1024;
    shop.storageGb = 20;
    shop.createdAt = demoTime(-9 * day);

    // A copy of "shop", so it keeps srv-edge-01, local access and the resources and backup
    // settings of "shop", but becomes PostgreSQL 15 in the "failed" phase. Its admin secret is the
    // one whose rotation fails.
    Instance broken = shop;
    broken.id = "db-ledger";
    broken.name = "ledger";
    broken.engine = "postgresql";
    broken.version = "15";
    broken.deploymentId = "dep-db-ledger";
    broken.databaseName = "ledger";
    broken.port = 5434;
    broken.phase = "failed";
    broken.createdAt = demoTime(-2 * day);

    // Also copied from "shop", then changed to ClickHouse on srv-build-02. The empty databaseName
    // is what ClickHouse's http connection string ignores anyway.
    Instance warming = shop;
    warming.id = "db-events";
    warming.name = "events";
    warming.engine = "clickhouse";
    warming.version = "24.8";
    warming.deploymentId = "dep-db-events";
    warming.serverId = "srv-build-02";
    warming.databaseName = "";
    warming.adminUsername = "default";
    warming.port = 8123;
    warming.memoryMb = 2048;
    warming.cpus = 2.0;
    warming.storageGb = 50;
    warming.createdAt = demoTime();
    // Creating for the first minute of the demo, then running.
    warming.creatingUntil = QDateTime::currentSecsSinceEpoch() + 60;

    // Still a MySQL copy of "shop", stopped, on port 3307 so it does not collide with "shop" on
    // 3306.
    Instance parked = shop;
    parked.id = "db-archive";
    parked.name = "archive";
    parked.deploymentId = "dep-db-archive";
    parked.databaseName = "archive";
    parked.port = 3307;
    parked.phase = "stopped";
    parked.createdAt = demoTime(-60 * day);

    // Copied from "orders" but without backups or a schedule. Its cloneStatus "restoring" makes
    // the detail route add a clone object with no message, because only "completed" gets one.
    Instance clone = pg;
    clone.id = "db-orders-clone";
    clone.name = "orders-clone";
    clone.deploymentId = "dep-db-orders-clone";
    clone.port = 5433;
    clone.profile = "development";
    clone.backupCron.clear();
    clone.backups.clear();
    clone.phase = "verifying";
    clone.cloneStatus = "restoring";
    clone.createdAt = demoTime(-600);

    // Same major version, admin user and database name as "orders", with a consistent backup: a refresh source.
    Instance staging = pg;
    staging.id = "db-orders-staging";
    staging.name = "orders-staging";
    // Same admin user and database name as "orders". Both of its backups are completed, so either
    // one passes the refresh route's check.
    staging.version = "16.2";
    staging.deploymentId = "dep-db-orders-staging";
    staging.port = 5435;
    staging.profile = "staging";
    staging.backupCron = "0 2 * * *";
    staging.createdAt = demoTime(-20 * day);
    staging.backups = {{"bk-staging-1", "completed", "manual", true, "volumes", 612368384, demoTime(-6 * 3600)},
        {"bk-staging-2", "completed", "scheduled", false, "volumes", 611319808, demoTime(-3 * 3600)}};

    // An older major version with a finished logical export: a migration source.
    Instance legacy = pg;
    legacy.id = "db-orders-legacy";
    legacy.name = "orders-legacy";
    // Of its two logical exports, bk-legacy-1 is accepted by the migrate route and the failed
    // bk-legacy-2 is refused.
    legacy.version = "15.4";
    legacy.deploymentId = "dep-db-orders-legacy";
    legacy.port = 5436;
    legacy.profile = "development";
    legacy.backupCron.clear();
    legacy.createdAt = demoTime(-200 * day);
    legacy.backups = {{"bk-legacy-1", "completed", "manual", false, "postgres_custom", 88080384, demoTime(-4 * day)},
        {"bk-legacy-2", "failed", "manual", false, "postgres_custom", 0, demoTime(-5 * day)}};

    // Production, outside its maintenance window: version, resource and migration changes are refused.
    Instance billing = pg;
    billing.id = "db-billing";
    billing.name = "billing";
    billing.version = "16.1";
    billing.deploymentId = "dep-db-billing";
    billing.databaseName = "billing";
    billing.port = 5437;
    // High availability makes the Postgres overview report a replication lag of 0.4 s. The empty
    // backup list makes backupLastRunAt and backupLastStatus null.
    billing.highAvailability = true;
    billing.backupCron = "0 */6 * * *";
    billing.backupConsistent = false;
    billing.closedWindow = true;
    billing.createdAt = demoTime(-90 * day);
    billing.backups = {};

    // This order is the order of GET /api/databases and of the deployments list.
    instances = {pg, cache, docs, shop, broken, warming, parked, clone, staging, legacy, billing};

    // "orders" gets six credentials in different states: an admin shared with usr-2 until seven
    // days ahead, a reporting user shared with usr-3 with no end, a live temporary login, an
    // expired one, a revoked one, and an auditor that is active but not revealable.
    Secret pgAdmin = makeSecret(pg.id, "Administrator", "admin", "app", 30 * day);
    pgAdmin.grants["usr-2"] = demoTime(7 * day);
    pgAdmin.grantCreated["usr-2"] = demoTime(-day);
    Secret pgReport = makeSecret(pg.id, "reporting", "user", "report", 10 * day);
    pgReport.grants["usr-3"] = std::nullopt;
    pgReport.grantCreated["usr-3"] = demoTime(-3 * day);
    Secret pgTemp = makeSecret(pg.id, "Temporary login", "temporary", "tmp_7f3a", 3600);
    pgTemp.expiresAt = demoTime(7 * 3600);
    pgReport.downloadedAt = demoTime(-2 * day);
    Secret pgOld = makeSecret(pg.id, "Temporary login", "temporary", "tmp_2b91", 3 * day);
    pgOld.expiresAt = demoTime(-day);
    // The flag is set by hand, since active() does not compare expiresAt with the clock.
    pgOld.expired = true;
    Secret pgRevoked = makeSecret(pg.id, "Temporary login", "temporary", "tmp_c04d", 2 * day);
    pgRevoked.expiresAt = demoTime(5 * day);
    // Revoked although its expiry is still ahead: revokedAt alone makes it inactive.
    pgRevoked.revokedAt = demoTime(-day);
    Secret pgAudit = makeSecret(pg.id, "auditor", "user", "audit", 20 * day);
    pgAudit.mayReveal = false;
    Secret shopAdmin = makeSecret(shop.id, "Administrator", "admin", "app", 9 * day);
    Secret ledgerAdmin = makeSecret(broken.id, "Administrator", "admin", "app", 2 * day);
    // Rotating this one shows what happens when the vault cannot keep the new password.
    ledgerAdmin.vaultFailsOnRotate = true;
    // Every seeded instance, including the Redis cache and the just-started "events", gets exactly
    // one admin secret, so adminSecretId is never null for them.
    secrets = {pgAdmin, pgReport, pgTemp, pgOld, pgRevoked, pgAudit,
        makeSecret(cache.id, "Administrator", "admin", "default", 12 * day),
        makeSecret(docs.id, "Administrator", "admin", "admin", 5 * day), shopAdmin, ledgerAdmin,
        makeSecret(parked.id, "Administrator", "admin", "app", 60 * day),
        makeSecret(clone.id, "Administrator", "admin", "app", 600),
        makeSecret(warming.id, "Administrator", "admin", "default", 0),
        makeSecret(staging.id, "Administrator", "admin", "app", 20 * day),
        makeSecret(legacy.id, "Administrator", "admin", "app", 200 * day),
        makeSecret(billing.id, "Administrator", "admin", "app", 90 * day)};

    // Two sessions are active (2.4 s and 47.9 s), so the overview reports two active queries with
    // a latency of 47900 ms. Session 41090 has been idle in a transaction for 412.5 s, over the
    // 300 s alert threshold.
    sessions = {{41021, "app", "active", 2.4, std::nullopt, "SELECT * FROM orders WHERE status = 'open'"},
        {41022, "app", "idle", 318.0, "Client", ""},
        {41057, "report", "active", 47.9, "Lock", "UPDATE orders SET status = 'shipped' WHERE id = 1003"},
        {41090, "report", "idle in transaction", 412.5, "Client", "BEGIN"}};
    // One permission per logical database. The permissions route adds or replaces an entry by
    // database name.
    pgUsers = {{"app", {{"orders", "write"}}}, {"report", {{"orders", "read"}}}};
    logicalDatabases = {{"orders", -1}, {"analytics", 20}, {"postgres", -1}, {"template0", -1}, {"template1", -1}};
    // Seven rows for runQuery. Two customer values contain double quotes, so csvField wraps them.
    // One starts with "=", and one total is negative, so WHERE total = -42 and numeric sorting
    // across zero both have a case.
    orders = {{1001, "Ada Stone", "shipped", 129.50, "2024-05-01T09:12:00Z"},
        {1002, "Ben Ortiz", "open", 42.00, "2024-05-02T14:40:00Z"},
        {1003, "Chen Li", "paid", 318.75, "2024-05-03T08:05:00Z"},
        {1004, "Dana Kim", "shipped", 19.99, "2024-05-03T17:31:00Z"},
        {1005, "Eli \"Ed\" Park", "cancelled", 75.20, "2024-05-04T11:02:00Z"},
        {1006, "Femi Ade", "open", 560.00, "2024-05-05T16:48:00Z"},
        // A name a spreadsheet would run as a formula, and a refund.
        {1007, "=HYPERLINK(\"http://example.invalid\")", "refunded", -42.00, "2024-05-06T10:15:00Z"}};
}

// ---- the "orders" table's small query engine

std::string csvField(const std::string& v)
{
    // Quotes a field only when it holds a comma, a double quote or a newline, and doubles each
    // quote inside. For example, a,b becomes "a,b", and say "hi" becomes "say ""hi""". Any other
    // value passes unchanged.
    if (v.find_first_of(",\"\n") == std::string::npos)
        return v;
    std::string out = "\"";
    for (char c : v)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Totals always get two decimals, so 42 reads as "42.00". Any name not matched above returns
// createdAt. Callers check names against orderColumns first, so only "created_at" reaches the last
// line.
std::string orderField(const Order& o, const QString& column)
{
    if (column == "id")
        return std::to_string(o.id);
    if (column == "customer")
        return o.customer;
    if (column == "status")
        return o.status;
    if (column == "total")
        return QString::number(o.total, 'f', 2).toStdString();
    return o.createdAt;
}

// Both the allowed column names and the column order for SELECT *.
const QStringList orderColumns = {"id", "customer", "status", "total", "created_at"};

// "SELECT * FROM events_history": a generated table of 100,000 rows and 10 columns, for big results.
std::string eventsHistoryCsv()
{
    // A function-local static set by a lambda, so the roughly 100,000-row text is built once, on
    // first use, and then shared by every later call. Each row is derived only from n: the time is
    // a fixed start plus 17 s per row, and the kind is kinds[n % 5].
    static const std::string csv = [] {
        static const char* kinds[] = {"login", "checkout", "refund", "search", "view"};
        std::string out = "id,occurred_at,kind,user_id,session,amount,currency,country,latency_ms,note\n";
        out.reserve(100000 * 96);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1714550400, Qt::UTC);
        for (int n = 1; n <= 100000; ++n) {
            // For n = 11: kind "checkout", user_id 1011, amount 11/4 − 300 = -297.25 (every
            // eleventh row is reduced by 300), country "DE" because 11 is not a multiple of 3,
            // latency 16. Every fiftieth note contains a comma and so is written already quoted.
            out += std::to_string(n) + ',' + start.addSecs(n * 17).toString(Qt::ISODate).toStdString() + ','
                + kinds[n % 5] + ',' + std::to_string(1000 + n % 977) + ",s-" + std::to_string(n * 7919 % 100003) + ','
                + QString::number((n % 2000) / 4.0 - (n % 11 == 0 ? 300 : 0), 'f', 2).toStdString() + ",EUR,"
                + (n % 3 ? "DE" : "FR") + ',' + std::to_string(5 + n % 250) + ','
                + (n % 50 == 0 ? "\"slow, retried\"" : "ok") + '\n';
        }
        return out;
    }();
    return csv;
}

// SELECT <*|count(*)|columns> FROM orders [WHERE col = value] [ORDER BY col [ASC|DESC]] [LIMIT n]
HttpResponse runQuery(const QString& sql)
{
    // Matches only a bare SELECT * of the generated table, in any case, with an optional "public."
    // and semicolon. A WHERE or LIMIT on it falls through to the orders pattern and is refused.
    static const QRegularExpression generated(
        R"(^\s*select\s+\*\s+from\s+(?:public\.)?events_history\s*;?\s*$)", QRegularExpression::CaseInsensitiveOption);
    if (generated.match(sql).hasMatch())
        return HttpResponse::text(200, QByteArray::fromStdString(eventsHistoryCsv()), "text/csv; charset=utf-8");
    // Groups: 1 the select list (lazy, so it stops at the first "from orders"), 2 the WHERE
    // column, 3 a literal (a single-quoted string with '' escapes, or a signed number), 4 the
    // ORDER BY column, 5 the direction, 6 the LIMIT. The clauses must appear in that order.
    // Dot-matches-all lets the select list span lines.
    static const QRegularExpression pattern(
        R"(^\s*select\s+(.+?)\s+from\s+(?:public\.)?orders(?:\s+where\s+(\w+)\s*=\s*('(?:[^']|'')*'|-?\d+(?:\.\d+)?))?)"
        R"((?:\s+order\s+by\s+(\w+)(?:\s+(asc|desc))?)?(?:\s+limit\s+(\d+))?\s*;?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = pattern.match(sql);
    if (!m.hasMatch())
        return fail(400,
            "the demo database answers simple SELECTs on the table \"orders\" only, "
            "e.g. SELECT * FROM orders WHERE status = 'open' ORDER BY total DESC LIMIT 3");
    // Column names match without regard to case. The output header uses the lower-cased names.
    auto known = [](const QString& c) { return orderColumns.contains(c.toLower()); };
    const QString what = m.captured(1).trimmed();
    const QString whereColumn = m.captured(2).toLower();
    QString whereValue = m.captured(3);
    const QString orderColumn = m.captured(4).toLower();
    // WHERE and ORDER BY columns are checked before any filtering. The select list is checked
    // later, while the CSV is built.
    for (const QString& c : {whereColumn, orderColumn})
        if (!c.isEmpty() && !known(c))
            return fail(400, "column \"" + c.toStdString() + "\" does not exist");
    // A quoted literal loses its outer quotes and has doubled quotes collapsed, so 'a''b' becomes
    // a'b. A number stays as its text.
    if (whereValue.startsWith('\''))
        whereValue = whereValue.mid(1, whereValue.size() - 2).replace("''", "'");

    // Rows match on the exact, case-sensitive text of the field. For total, a numeric fallback
    // also applies: WHERE total = 42 fails as text ("42.00" vs "42") but passes qFuzzyCompare(43,
    // 43). Adding 1 to both sides avoids qFuzzyCompare's known failure at zero.
    QList<Order> rows;
    for (const auto& o : orders)
        if (whereColumn.isEmpty() || QString::fromStdString(orderField(o, whereColumn)) == whereValue
            || (whereColumn == "total" && qFuzzyCompare(o.total + 1, whereValue.toDouble() + 1)))
            rows.append(o);
    if (!orderColumn.isEmpty()) {
        const bool desc = m.captured(5).compare("desc", Qt::CaseInsensitive) == 0;
        // A stable sort, so tied rows keep seed order. id and total sort as numbers. Other columns
        // sort as byte strings, and for created_at's ISO times that is also time order.
        std::stable_sort(rows.begin(), rows.end(), [&](const Order& a, const Order& b) {
            if (orderColumn == "id" || orderColumn == "total") {
                const double x = orderColumn == "id" ? double(a.id) : a.total;
                const double y = orderColumn == "id" ? double(b.id) : b.total;
                return desc ? x > y : x < y;
            }
            return desc ? orderField(a, orderColumn) > orderField(b, orderColumn)
                        : orderField(a, orderColumn) < orderField(b, orderColumn);
        });
    }
    // mid() clamps, so a LIMIT past the row count returns every row and LIMIT 0 returns none. A
    // number too large for int converts to 0 and also returns none. The limit applies after WHERE
    // and ORDER BY.
    if (!m.captured(6).isEmpty())
        rows = rows.mid(0, m.captured(6).toInt());

    std::string csv;
    // Only the exact text count(*) in any case is recognised. It counts the rows left after filter
    // and limit: WHERE status = 'open' gives 2. Any other spelling is treated as a column name and
    // answers 400.
    if (what.compare("count(*)", Qt::CaseInsensitive) == 0) {
        csv = "count\n" + std::to_string(rows.size()) + "\n";
    } else {
        QStringList columns;
        if (what == "*") {
            columns = orderColumns;
        } else {
            // Listed columns keep their order, and repeats are allowed and repeated in the output.
            // One unknown name answers 400 even when the filter matched rows.
            for (const QString& c : what.split(',')) {
                const QString name = c.trimmed().toLower();
                if (!known(name))
                    return fail(400, "column \"" + name.toStdString() + "\" does not exist");
                columns.append(name);
            }
        }
        csv = columns.join(',').toStdString() + "\n";
        for (const auto& o : rows) {
            QStringList fields;
            for (const auto& c : columns)
                fields.append(QString::fromStdString(csvField(orderField(o, c))));
            csv += fields.join(',').toStdString() + "\n";
        }
    }
    return HttpResponse::text(200, QByteArray::fromStdString(csv), "text/csv; charset=utf-8");
}

// ---- helpers for the routes

HttpResponse accepted(const DJson& body)
{
    // Every change that the panel treats as started, not finished, answers 202 through here.
    return HttpResponse::json(202, body);
}

// A change to an instance outside its maintenance window: refused unless overridden, or scheduled.
// `wrapped`: the outcome sits under "deployment", as the configuration change answers it.
std::optional<HttpResponse> windowRefusal(const Instance& i, const DJson& body, bool wrapped = false)
{
    // nullopt means the change may go ahead. Instances with an open window always pass, and an
    // explicit override passes even a closed one. A scheduling request returns 202 without
    // changing anything or raising the revision. Otherwise the answer is 409 with canOverride set,
    // so the panel can retry with the override.
    if (!i.closedWindow || body.value("overrideMaintenanceWindow", false))
        return std::nullopt;
    if (body.value("scheduleForMaintenanceWindow", false)) {
        const DJson scheduled{{"deploymentId", i.deploymentId}, {"status", "scheduled"}, {"requestId", demoId("req")},
            {"scheduledFor", demoTime(2 * 24 * 3600)}, {"message", "Scheduled for the next window"}};
        return HttpResponse::json(202, wrapped ? DJson{{"deployment", scheduled}} : scheduled);
    }
    return HttpResponse::json(409,
        {{"error", "Changes to production are only allowed inside its maintenance window"},
            {"outsideMaintenanceWindow", true}, {"nextWindow", demoTime(2 * 24 * 3600)}, {"canOverride", true}});
}

DJson outcome(Instance& i, const std::string& message)
{
    // Each applied change raises the revision by one. demoDatabaseDeployments reports the new
    // value.
    ++i.revision;
    return {{"deploymentId", i.deploymentId}, {"status", "running"}, {"revision", i.revision}, {"message", message}};
}

// Resolves the instance of a Postgres route, or answers why not.
std::optional<HttpResponse> postgresRefusal(const DemoCall& c, Instance** out)
{
    // Answers 404 before 409. *out is written only on success, so every caller starts from nullptr
    // and must return any refusal before it uses the pointer.
    Instance* i = demoFindById(instances, c.param("id"));
    if (!i)
        return notFound("database");
    if (i->engine != "postgresql")
        return fail(409, "administration is available for PostgreSQL instances only");
    *out = i;
    return std::nullopt;
}

bool validPermission(const std::string& p)
{
    return p == "read" || p == "write" || p == "none";
}

bool validName(const QString& name)
{
    // A leading letter or underscore and at most 63 characters in all, which is Postgres's
    // identifier length.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return identifier.match(name).hasMatch();
}

DJson grantsJson(const Secret& s)
{
    // Known users get their address from this map. Any other id gets an address built from the id.
    // The list comes out sorted by user id, because grants is a std::map.
    static const std::map<std::string, std::string> emails
        = {{"usr-1", "admin@vornick.local"}, {"usr-2", "dev@vornick.local"}, {"usr-3", "analyst@vornick.local"}};
    DJson list = DJson::array();
    for (const auto& [user, expiry] : s.grants)
        list.push_back({{"userId", user}, {"email", emails.count(user) ? emails.at(user) : user + "@vornick.local"},
            {"expiresAt", expiry ? DJson(*expiry) : DJson(nullptr)}, {"createdAt", s.grantCreated.at(user)}});
    return list;
}

void routes(DemoRouter& r)
{
    // Seeds first, so the state exists before the first request. The handlers capture no state
    // except the hasBackup lambda, and all of them work on the lists in this namespace.
    seed();

    r.route("GET", "/api/database-engines", [](const DemoCall&) { return ok(engineCatalog()); });

    r.route("GET", "/api/databases", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const auto& i : instances)
            list.push_back(instanceJson(i));
        return ok(list);
    });

    r.route("POST", "/api/databases/preview", [](const DemoCall& c) {
        const DJson b = c.body();
        const DJson engine = engineById(b.value("engine", ""));
        if (engine.is_null())
            return fail(400, "unknown engine");
        const std::string name = b.value("name", "db");
        const std::string image = engine.value("image", engine["id"].get<std::string>());
        const qint64 port = b.value("port", qint64(engine["port"]["container"]));
        const std::string bind = b.value("access", "local") == "local" ? "127.0.0.1:" : "";
        std::string yaml = "services:\n  " + name + ":\n    image: " + image + ":" + b.value("version", "latest")
            + "\n    ports:\n      - \"" + bind + std::to_string(port) + ":"
            + std::to_string(engine["port"]["container"].get<qint64>()) + "\"\n    deploy:\n"
            + "      resources:\n        limits:\n          memory: " + std::to_string(b.value("memoryMb", qint64(512)))
            + "M\n";
        DJson warnings = DJson::array();
        if (b.value("access", "local") == "remote")
            warnings.push_back("The database will listen on every interface of the server.");
        // An absent memoryMb counts as 0 here, while the YAML above assumes 512.
        if (b.value("memoryMb", qint64(0)) < engine.value("minMemoryMb", qint64(0)))
            warnings.push_back("The memory limit is below the engine's minimum.");
        DJson credentials = DJson::array();
        // Every catalogue engine sets "auth", so every known engine lists one Administrator
        // credential.
        if (engine.value("auth", "none") != "none")
            credentials.push_back("Administrator");
        return ok({{"composeYaml", yaml}, {"extraPorts", DJson::array()}, {"warnings", warnings},
            {"connectionString", ""}, {"username", b.value("username", "")}, {"credentials", credentials}});
    });

    // Checks in order: a known engine, a non-empty name, licence acceptance (MongoDB only), and a
    // listed server. Nothing is stored until all four pass.
    r.route("POST", "/api/databases", [](const DemoCall& c) {
        const DJson b = c.body();
        const DJson engine = engineById(b.value("engine", ""));
        if (engine.is_null())
            return fail(400, "unknown engine");
        if (b.value("name", "").empty())
            return fail(400, "a name is required");
        if (engine.value("requiresLicenseAcceptance", false) && !b.value("acceptLicense", false))
            return fail(400, "the licence terms must be accepted");
        const std::string serverId = b.value("serverId", "");
        if (!serverNames.count(serverId))
            return fail(400, "choose a server");
        Instance i;
        i.id = demoId("db");
        i.name = b["name"];
        i.engine = engine["id"];
        i.version = b.value("version", "");
        i.deploymentId = demoId("dep");
        i.serverId = serverId;
        i.databaseName = b.value("databaseName", "");
        // A fixedUsername (Redis's "default") overrides whatever username the request sends.
        i.adminUsername = engine.contains("fixedUsername") ? engine["fixedUsername"].get<std::string>()
                                                           : b.value("username", "admin");
        i.port = b.value("port", qint64(engine["port"]["container"]));
        i.access = b.value("access", "local");
        i.profile = b.value("profile", "development");
        // Unlike the struct defaults, absent storage and retention values become 0 here.
        i.storageGb = b.value("storageGb", qint64(0));
        i.memoryMb = b.value("memoryMb", qint64(512));
        i.cpus = b.value("cpus", 1.0);
        i.highAvailability = b.value("highAvailability", false);
        const DJson backup = b.value("backup", DJson::object());
        i.backupCron = backup.value("cron", "");
        i.backupConsistent = backup.value("consistent", true);
        i.retentionDays = backup.value("retentionDays", qint64(0));
        i.retentionCount = backup.value("retentionCount", qint64(0));
        i.createdAt = demoTime();
        // Any string id marks the clone as completed at once. The detail route then adds its
        // "Restored" message.
        if (b.contains("cloneBackupId") && b["cloneBackupId"].is_string())
            i.cloneStatus = "completed";
        // A new database is being created for its first 20 seconds.
        i.creatingUntil = QDateTime::currentSecsSinceEpoch() + 20;
        instances.append(i);
        // Every current catalogue engine has auth, so each new instance also gets an admin secret
        // with age 0.
        if (engine.value("auth", "none") != "none")
            secrets.append(makeSecret(i.id, "Administrator", "admin", i.adminUsername, 0));
        return accepted({{"database", instanceJson(i)},
            {"deployment", {{"deploymentId", i.deploymentId}, {"status", "running"}}}, {"warnings", DJson::array()}});
    });

    // Adds the full engine entry, the backups in stored order and, for clones, a clone object to
    // the listing JSON.
    r.route("GET", "/api/databases/{id}", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        DJson o = instanceJson(*i);
        o["engineInfo"] = engineById(i->engine);
        DJson backups = DJson::array();
        for (const auto& b : i->backups)
            backups.push_back(backupJson(*i, b));
        o["backups"] = backups;
        o["canManage"] = true;
        if (i->cloneStatus) {
            o["clone"] = {{"status", *i->cloneStatus}};
            if (*i->cloneStatus == "completed")
                o["clone"]["message"] = "Restored from the chosen backup.";
        }
        return ok(o);
    });

    // The id is copied before removal, because removeIf changes the list. The instance's secrets
    // go too. Sessions, Postgres users and logical databases are not per instance and stay.
    r.route("DELETE", "/api/databases/{id}", [](const DemoCall& c) {
        const std::string id = c.param("id").toStdString();
        if (!demoFindById(instances, c.param("id")))
            return notFound("database");
        instances.removeIf([&](const Instance& i) { return i.id == id; });
        secrets.removeIf([&](const Secret& s) { return s.databaseId == id; });
        return noContent();
    });

    // The window check comes first, so a refused change alters nothing. Absent fields keep their
    // current values. Storage may grow but not shrink: raising "orders" from 40 GB to 60 is
    // applied, while 30 answers 400.
    r.route("PATCH", "/api/databases/{id}/configuration", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        const DJson b = c.body();
        if (auto refusal = windowRefusal(*i, b, true))
            return *refusal;
        if (b.value("storageGb", i->storageGb) < i->storageGb)
            return fail(400, "storage cannot shrink");
        i->version = b.value("version", i->version);
        i->memoryMb = b.value("memoryMb", i->memoryMb);
        i->cpus = b.value("cpus", i->cpus);
        i->storageGb = b.value("storageGb", i->storageGb);
        return accepted({{"deployment", outcome(*i, "Applying the new configuration.")}});
    });

    // Replaces the whole policy rather than merging. An empty cron clears the schedule. A
    // non-empty one only needs five space-separated fields, so "0 3 * * *" passes and "@daily"
    // fails. Absent flags reset to consistent true and retention 0.
    r.route("PUT", "/api/databases/{id}/backup-policy", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        const DJson b = c.body();
        const std::string cron = b.value("cron", "");
        if (!cron.empty() && QString::fromStdString(cron).split(' ', Qt::SkipEmptyParts).size() != 5)
            return fail(400, "the schedule must be a cron expression of five fields");
        i->backupCron = cron;
        i->backupConsistent = b.value("consistent", true);
        i->retentionDays = b.value("retentionDays", qint64(0));
        i->retentionCount = b.value("retentionCount", qint64(0));
        return ok(instanceJson(*i));
    });

    // Always completed at once. The size is a random 200 to 899 MiB (bounded excludes the upper
    // end). The consistency choice is stored as quiesced, falling back to the instance's policy.
    r.route("POST", "/api/databases/{id}/backups", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        const bool consistent = c.body().value("consistent", i->backupConsistent);
        BackupEntry b{demoId("bk"), "completed", "manual", consistent, "volumes",
            qint64(QRandomGenerator::global()->bounded(200, 900)) * 1024 * 1024, demoTime()};
        i->backups.append(b);
        return accepted({{"backupId", b.id}});
    });

    r.route("POST", "/api/databases/{id}/logical-backups", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        if (i->engine != "postgresql")
            return fail(409, "logical backups are available for PostgreSQL instances only");
        // A fixed 96 MiB "postgres_custom" entry. This format is what the migrate route requires.
        BackupEntry b{demoId("bk"), "completed", "manual", false, "postgres_custom", 96 * 1024 * 1024, demoTime()};
        i->backups.append(b);
        return accepted({{"backupId", b.id}});
    });

    // The backups of a refresh or migration belong to the source instance, any of them.
    auto hasBackup = [](const Instance&, const std::string& id) {
        for (const auto& i : instances)
            for (const auto& b : i.backups)
                if (b.id == id && b.status == "completed")
                    return true;
        return false;
    };

    // Only checks the backup id and then answers 202 with an empty object. The instance itself
    // does not change.
    r.route("POST", "/api/databases/{id}/refresh-from-backup", [hasBackup](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        if (!hasBackup(*i, c.body().value("backupId", "")))
            return fail(400, "no completed backup with that id");
        return accepted(DJson::object());
    });

    // The window check comes before the backup check. Any instance's completed logical export
    // qualifies: bk-orders-3 or bk-legacy-1 pass, while volume backups and bk-legacy-2 do not.
    // Success raises the revision.
    r.route("POST", "/api/databases/{id}/migrate-from-backup", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        if (auto refusal = windowRefusal(*i, c.body()))
            return *refusal;
        const std::string backupId = c.body().value("backupId", "");
        for (const auto& source : instances)
            for (const auto& b : source.backups)
                if (b.id == backupId && b.format == "postgres_custom" && b.status == "completed")
                    return accepted(outcome(*i, "Migrating from the logical backup."));
        return fail(400, "choose a logical backup made for migration");
    });

    // ---- credentials

    r.route("GET", "/api/databases/{id}/credentials", [](const DemoCall& c) {
        if (!demoFindById(instances, c.param("id")))
            return notFound("database");
        DJson list = DJson::array();
        for (const auto& s : secrets)
            if (QString::fromStdString(s.databaseId) == c.param("id"))
                list.push_back(s.toJson());
        return ok(list);
    });

    // In the catalogue, only PostgreSQL has temporaryUsers, so every other engine answers 409. An
    // absent ttlMinutes counts as 0 and answers 400. For example, ttlMinutes 30 expires 1800 s
    // ahead, under a user "tmp_" plus the first six characters of a fresh random string.
    r.route("POST", "/api/databases/{id}/temporary-credentials", [](const DemoCall& c) {
        Instance* i = demoFindById(instances, c.param("id"));
        if (!i)
            return notFound("database");
        if (!engineById(i->engine).value("temporaryUsers", false))
            return fail(409, "this engine does not issue temporary logins");
        const qint64 minutes = c.body().value("ttlMinutes", qint64(0));
        if (minutes < 1)
            return fail(400, "the lifetime must be at least one minute");
        Secret s = makeSecret(i->id, "Temporary login", "temporary", "tmp_" + randomSecret().substr(0, 6), 0);
        s.expiresAt = demoTime(minutes * 60);
        secrets.append(s);
        return created(s.toJson());
    });

    // Expired and revoked credentials get the same "revoked" message.
    r.route("POST", "/api/secrets/{id}/reveal", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        if (!s->active())
            return fail(409, "the credential was revoked");
        return ok({{"username", s->username}, {"value", s->value}, {"version", s->version}});
    });

    // Records the download time even if the instance is gone. The file has the form "# name",
    // USERNAME=…, PASSWORD=…, plus a CONNECTION= line only while the instance exists.
    r.route("POST", "/api/secrets/{id}/download", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        if (!s->active())
            return fail(409, "the credential was revoked");
        s->downloadedAt = demoTime();
        const Instance* i = demoFindById(instances, QString::fromStdString(s->databaseId));
        std::string file = "# " + s->name + "\nUSERNAME=" + s->username + "\nPASSWORD=" + s->value + "\n";
        if (i)
            file += "CONNECTION=" + connectionString(*i) + "\n";
        return HttpResponse::text(200, QByteArray::fromStdString(file));
    });

    // Checks in order: the secret exists, it is active, and the engine rotates. PostgreSQL rotates
    // "live", MySQL by "redeploy", and the rest answer 409. The vault case answers 500 with a new
    // password while the stored value and version stay, and it answers the same way on every try,
    // because the flag is never cleared.
    r.route("POST", "/api/secrets/{id}/rotate", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        if (!s->active())
            return fail(409, "the credential was revoked");
        const Instance* i = demoFindById(instances, QString::fromStdString(s->databaseId));
        const std::string rotation = i ? engineById(i->engine).value("rotation", "none") : "none";
        if (rotation == "none")
            return fail(409, "this engine's password cannot be rotated");
        if (s->vaultFailsOnRotate)
            return HttpResponse::json(500,
                {{"error", "The database now uses the new password, but the vault could not store it."},
                    {"newPassword", randomSecret()}});
        // A success replaces the value, raises version by one and stamps rotatedAt, so a later
        // reveal returns the new password.
        s->value = randomSecret();
        ++s->version;
        s->rotatedAt = demoTime();
        DJson body = {{"credential", s->toJson()}, {"method", rotation}};
        if (rotation == "redeploy") {
            body["message"] = "The new password is applied by redeploying the database.";
            body["deployment"] = {{"status", "running"}};
        } else {
            body["message"] = "The new password is active.";
        }
        return ok(body);
    });

    // Any non-admin credential can be revoked, including one already revoked or expired. Revoking
    // again only moves revokedAt to the new time.
    r.route("POST", "/api/secrets/{id}/revoke", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        if (s->kind == "admin")
            return fail(409, "the administrator credential cannot be revoked");
        s->revokedAt = demoTime();
        return noContent();
    });

    r.route("GET", "/api/secrets/{id}/grants", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        return s ? ok(grantsJson(*s)) : notFound("secret");
    });

    // A string expiresAt is stored as given. An absent, null or non-string one means no expiry.
    // Sharing with a user again replaces the expiry and resets the creation time. The user id
    // comes from the path and is not checked against the directory.
    r.route("PUT", "/api/secrets/{id}/grants/{user}", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        const std::string user = c.param("user").toStdString();
        const DJson b = c.body();
        s->grants[user] = b.contains("expiresAt") && b["expiresAt"].is_string()
            ? std::optional<std::string>(b["expiresAt"].get<std::string>())
            : std::nullopt;
        s->grantCreated[user] = demoTime();
        return ok(grantsJson(*s));
    });

    r.route("DELETE", "/api/secrets/{id}/grants/{user}", [](const DemoCall& c) {
        Secret* s = demoFindById(secrets, c.param("id"));
        if (!s)
            return notFound("secret");
        // erase returns the number of removed keys, so 0 means the secret was never shared with
        // that user.
        if (!s->grants.erase(c.param("user").toStdString()))
            return fail(404, "not shared with that user");
        return noContent();
    });

    r.route("GET", "/api/users/directory", [](const DemoCall&) {
        // The same three ids that grantsJson maps to addresses.
        return ok(DJson::array({{{"id", "usr-1"}, {"email", "admin@vornick.local"}},
            {{"id", "usr-2"}, {"email", "dev@vornick.local"}}, {{"id", "usr-3"}, {"email", "analyst@vornick.local"}}}));
    });

    // ---- Postgres administration

    r.route("GET", "/api/databases/{id}/postgres/overview", [](const DemoCall& c) {
        // Sessions are not per instance, so every Postgres instance reports the same figures.
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        qint64 active = 0;
        double latency = 0;
        for (const auto& s : sessions)
            if (s.state == "active") {
                ++active;
                latency = std::max(latency, s.durationSeconds * 1000);
            }
        // The version gets ".4" appended to the stored value, so "16" reads "PostgreSQL 16.4".
        // Apart from the session figures and the replication lag, the numbers are fixed. With no
        // active session, the latency is null rather than 0.
        return ok({{"serverVersion", "PostgreSQL " + i->version + ".4"}, {"connectionCount", sessions.size()},
            {"connectionLimit", 100}, {"transactionsTotal", 1843302}, {"cacheHitRatio", 0.987}, {"lockWaitCount", 1},
            {"deadlocksTotal", 0}, {"activeQueryCount", active},
            {"activeQueryLatencyMs", active ? DJson(latency) : DJson(nullptr)}, {"slowQueryCount", 1},
            {"longRunningTransactionCount", 1}, {"databaseBytes", 312475648},
            {"replicationLagSeconds", i->highAvailability ? DJson(0.4) : DJson(nullptr)},
            {"standbyReplayLagSeconds", nullptr}});
    });

    r.route("GET", "/api/databases/{id}/postgres/metrics", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        // New random values on each call: a rate in [12, 20) and a growth of 4096 to 65535 bytes.
        return ok({{"transactionRate", 12.0 + QRandomGenerator::global()->bounded(8.0)},
            {"storageGrowthBytes", QRandomGenerator::global()->bounded(4096, 65536)}});
    });

    r.route("GET", "/api/databases/{id}/postgres/sizes", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        DJson databases = DJson::array();
        for (const auto& [name, limit] : logicalDatabases)
            databases.push_back({{"name", name}, {"bytes", name == "orders" ? 298844160 : 8527872}});
        return ok({{"databases", databases},
            {"tables",
                {{{"schema", "public"}, {"name", "orders"}, {"tableBytes", 180355072}, {"indexBytes", 52428800},
                     {"totalBytes", 232783872}},
                    {{"schema", "public"}, {"name", "order_items"}, {"tableBytes", 41943040}, {"indexBytes", 12582912},
                        {"totalBytes", 54525952}}}}});
    });

    r.route("GET", "/api/databases/{id}/postgres/sessions", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        DJson list = DJson::array();
        for (const auto& s : sessions)
            list.push_back(
                {{"pid", s.pid}, {"user", s.user}, {"state", s.state}, {"durationSeconds", s.durationSeconds},
                    {"waitEventType", s.waitEventType ? DJson(*s.waitEventType) : DJson(nullptr)}, {"query", s.query}});
        return ok(list);
    });

    r.route("GET", "/api/databases/{id}/postgres/slow-queries", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        // Answers 409 until the enable route has run once for any Postgres instance.
        if (!insightsEnabled)
            return fail(409, "Query insights are off: enable pg_stat_statements to see slow queries.");
        return ok(DJson::array({{{"query", "SELECT * FROM orders WHERE customer ILIKE $1"}, {"calls", 5120},
                                    {"meanMs", 84.2}, {"maxMs", 1930.0}},
            {{"query", "UPDATE orders SET status = $1 WHERE id = $2"}, {"calls", 880}, {"meanMs", 12.7},
                {"maxMs", 31020.5}}}));
    });

    r.route("GET", "/api/databases/{id}/postgres/alerts", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        DJson list = DJson::array();
        // Only "idle in transaction" sessions over 300 s raise an alert, with minutes truncated:
        // 412.5 s / 60 = 6.875 reads "6 minutes". Terminating that session removes its alert.
        for (const auto& s : sessions)
            if (s.state == "idle in transaction" && s.durationSeconds > 300)
                list.push_back({{"kind", "long_transaction"},
                    {"message",
                        "Session " + std::to_string(s.pid) + " has been idle in a transaction for "
                            + std::to_string(qint64(s.durationSeconds / 60)) + " minutes."}});
        return ok(list);
    });

    r.route("POST", "/api/databases/{id}/postgres/connection-test", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        // bounded(6) gives 0 to 5, so the latency is 2 to 7 ms.
        return ok({{"database", i->databaseName}, {"latencyMs", 2 + QRandomGenerator::global()->bounded(6)}});
    });

    r.route("PUT", "/api/databases/{id}/postgres/connection-limit", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        const DJson b = c.body();
        const std::string database = b.value("database", "");
        // An absent limit means -1 (none). Anything below -1 answers 400. The name must match
        // exactly, so raising "analytics" from 20 to 50 works and an unknown name answers 404.
        const qint64 limit = b.value("limit", qint64(-1));
        if (limit < -1)
            return fail(400, "the limit must be -1 or more");
        for (auto& [name, current] : logicalDatabases)
            if (name == database) {
                current = limit;
                return noContent();
            }
        return fail(404, "database \"" + database + "\" does not exist");
    });

    r.route("PUT", "/api/databases/{id}/postgres/users/{user}/permissions", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        const DJson b = c.body();
        const std::string permission = b.value("permission", "");
        if (!validPermission(permission))
            return fail(400, "the permission must be read, write or none");
        // Roles are matched by exact name from the path. An absent database in the body stores the
        // permission under an empty name.
        for (auto& u : pgUsers)
            if (QString::fromStdString(u.name) == c.param("user")) {
                u.permissions[b.value("database", "")] = permission;
                return noContent();
            }
        return fail(404, "role \"" + c.param("user").toStdString() + "\" does not exist");
    });

    // Checks in order: the name, then a duplicate (409), then the permission, which defaults to
    // "read". Only then are both the role and a matching "user" credential added, and the answer
    // carries the new secret's id.
    r.route("POST", "/api/databases/{id}/postgres/users", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        const DJson b = c.body();
        const QString name = QString::fromStdString(b.value("username", ""));
        if (!validName(name))
            return fail(400, "a user name is letters, digits and underscores");
        for (const auto& u : pgUsers)
            if (QString::fromStdString(u.name) == name)
                return fail(409, "role \"" + name.toStdString() + "\" already exists");
        const std::string permission = b.value("permission", "read");
        if (!validPermission(permission))
            return fail(400, "the permission must be read, write or none");
        pgUsers.append({name.toStdString(), {{b.value("database", ""), permission}}});
        Secret s = makeSecret(i->id, name.toStdString(), "user", name.toStdString(), 0);
        secrets.append(s);
        return created({{"secretId", s.id}});
    });

    r.route("POST", "/api/databases/{id}/postgres/query", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        const DJson b = c.body();
        const std::string database = b.value("database", "");
        // An empty name or "orders" reaches runQuery. Any other name is refused, even one that
        // exists, such as "analytics".
        if (!database.empty() && database != "orders")
            return fail(400, "relation \"orders\" does not exist in database \"" + database + "\"");
        return runQuery(QString::fromStdString(b.value("sql", "")));
    });

    r.route("POST", "/api/databases/{id}/postgres/databases", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        // Same identifier rule as user names. A duplicate answers 409 with the stored name. A new
        // database starts with no connection limit (-1).
        const QString name = QString::fromStdString(c.body().value("name", ""));
        if (!validName(name))
            return fail(400, "a database name is letters, digits and underscores");
        for (const auto& [existing, limit] : logicalDatabases)
            if (QString::fromStdString(existing) == name)
                return fail(409, "database \"" + existing + "\" already exists");
        logicalDatabases.append({name.toStdString(), -1});
        return HttpResponse::empty(201);
    });

    r.route("DELETE", "/api/databases/{id}/postgres/databases/{name}", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        const std::string name = c.param("name").toStdString();
        // The main database is compared with the instance from the path, so on "orders" a DELETE
        // of "orders" answers 409, while "analytics" is removed.
        if (name == i->databaseName)
            return fail(409, "the instance's main database cannot be dropped");
        // Whether a row was removed is seen by comparing the sizes before and after removeIf,
        // since removeIf's count is not used.
        const auto before = logicalDatabases.size();
        logicalDatabases.removeIf([&](const auto& d) { return d.first == name; });
        return logicalDatabases.size() < before ? noContent() : fail(404, "database \"" + name + "\" does not exist");
    });

    r.route("POST", "/api/databases/{id}/postgres/query-insights/enable", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        insightsEnabled = true;
        return noContent();
    });

    r.route("POST", "/api/databases/{id}/postgres/sessions/{pid}/terminate", [](const DemoCall& c) {
        Instance* i = nullptr;
        if (auto refusal = postgresRefusal(c, &i))
            return *refusal;
        // A pid that is not a number parses as 0. No session has pid 0, so it answers 404.
        const qint64 pid = c.param("pid").toLongLong();
        const auto before = sessions.size();
        sessions.removeIf([&](const PgSession& s) { return s.pid == pid; });
        return sessions.size() < before ? noContent() : fail(404, "no session with that process id");
    });
}

} // namespace
} // namespace demo_databases

namespace demo_databases {
// Hands routes(), which seeds the state first, to DemoArea under the name "databases".
DemoArea area("databases", routes);
} // namespace demo_databases

// ---- used by the deployments area: each database runs as a deployment of one service

DJson demoDatabaseDeployments()
{
    using namespace demo_databases;
    // Maps an engine to its compose service name and image repository, so MongoDB 7.0 runs as
    // service "mongodb" with image mongo:7.0. An engine not listed uses its own id for both.
    static const std::map<std::string, std::pair<std::string, std::string>> images
        = {{"postgresql", {"postgres", "postgres"}}, {"mysql", {"mysql", "mysql"}}, {"redis", {"redis", "redis"}},
            {"mongodb", {"mongodb", "mongo"}}, {"clickhouse", {"clickhouse", "clickhouse/clickhouse-server"}},
            {"qdrant", {"qdrant", "qdrant/qdrant"}}};
    DJson list = DJson::array();
    for (const Instance& i : instances) {
        const auto found = images.find(i.engine);
        const std::string service = found == images.end() ? i.engine : found->second.first;
        const std::string image = (found == images.end() ? i.engine : found->second.second) + ":" + i.version;
        const std::string bind = i.access == "local" ? "127.0.0.1:" : "";
        const std::string port = std::to_string(i.port);
        const std::string container = std::to_string(engineById(i.engine)["port"].value("container", i.port));
        // Each compose file names one volume, "<instance name>-data", mounted at /data, whatever
        // the engine.
        list.push_back({{"deploymentId", i.deploymentId}, {"databaseId", i.id}, {"name", i.name},
            {"serverId", i.serverId}, {"environment", i.profile}, {"service", service}, {"phase", phaseOf(i)},
            {"revision", i.revision}, {"createdAt", i.createdAt},
            {"composeContent",
                "services:\n  " + service + ":\n    image: " + image + "\n    ports:\n      - \"" + bind + port + ":"
                    + container + "\"\n    volumes:\n      - " + i.name + "-data:/data\n"}});
    }
    return list;
}

DJson demoDatabaseBackups(const std::string& deploymentId)
{
    using namespace demo_databases;
    DJson list = DJson::array();
    // An unknown deployment id gives an empty array. Otherwise the backups come in reverse of
    // their stored order: for "orders", bk-orders-12 first and bk-orders-1 last.
    for (const Instance& i : instances)
        if (i.deploymentId == deploymentId)
            for (auto it = i.backups.crbegin(); it != i.backups.crend(); ++it)
                list.push_back(backupJson(i, *it));
    return list;
}

DJson demoDatabaseBackup(const std::string& backupId)
{
    using namespace demo_databases;
    // Returns the first backup with this id across all instances, or JSON null when none has it.
    for (const Instance& i : instances)
        for (const BackupEntry& b : i.backups)
            if (b.id == backupId)
                return backupJson(i, b);
    return nullptr;
}
