/*
 * Decodes the control plane's container answers (fleet rows, inspect details, logs, events, health
 * checks and schedules) and encodes create requests and bulk-action targets. Decoded fleet rows
 * can then go through shareRepeatedTexts, which collapses their repeated texts through one
 * process-wide pool guarded by a mutex, so several decoding threads can call it. Unix-second times
 * pass through unixSecondsOrNone, which turns 0 into no time. Log timestamps arrive in nanoseconds
 * and are cut to microseconds. The encoders leave out the fields they treat as unset.
 */
#include "models/container.h"

#include "models/json_read.h"
#include "models/text_pool.h"
#include "models/unix_time.h"

#include <QMutex>

namespace {

// A Unix time in seconds where 0 means none.
std::optional<Instant> unixSecondsOrNone(std::optional<qint64> seconds)
{
    // Both an absent key and 0 give no time, so this helper never produces the epoch.
    if (!seconds || *seconds == 0)
        return std::nullopt;
    return instantFromUnixSeconds(*seconds);
}

} // namespace

FleetContainer FleetContainer::fromJson(const Json& o)
{
    FleetContainer r;
    r.serverId = jr::reqText(o, "serverId");
    r.serverName = jr::reqText(o, "serverName");
    r.container = ContainerInfo::fromJson(o);
    jr::optText(o, "stackId");
    r.stackName = jr::optText(o, "stackName");
    r.ownerId = jr::optText(o, "ownerId");
    r.ownerEmail = jr::optText(o, "ownerEmail");
    r.environment = jr::optText(o, "environment");
    r.tags = jr::texts(o, "tags");
    return r;
}

void shareRepeatedTexts(QList<FleetContainer>& list)
{
    // The values kept are few (servers, images, states, status texts of minute granularity): the pool
    // stays small, so it keeps every text it ever saw. It is dropped and started again should a fleet
    // of unusual texts grow it past the cap.
    static QMutex lock;
    // Function-local statics are built once, thread-safely, on the first call, and they live for
    // the whole process. The lambda below reaches the pool without a capture because the pool has
    // static storage.
    static TextPool pool;
    constexpr qsizetype cap = 200000;
    // The lock is held for the whole list, so concurrent calls run one after another.
    const QMutexLocker locker(&lock);
    // The cap is checked once per call, before interning, so one call can push the pool past it.
    // For example, a pool at 199,000 texts grows to 204,000 after a call that adds 5,000, and only
    // the next call clears it.
    if (pool.size() > cap)
        pool.clear();
    auto share = [](auto& text) { pool.intern(text); };
    for (FleetContainer& c : list) {
        share(c.serverId);
        share(c.serverName);
        share(c.stackName);
        share(c.ownerId);
        share(c.ownerEmail);
        share(c.environment);
        for (QString& tag : c.tags)
            share(tag);
        ContainerInfo& info = c.container;
        share(info.state);
        share(info.deploymentId);
        share(info.image);
        share(info.imageId);
        share(info.status);
        for (ContainerPort& port : info.ports) {
            share(port.ip);
            share(port.type);
        }
        for (ContainerNetworkInfo& network : info.networks)
            share(network.name);
        for (ContainerMountInfo& mount : info.mounts) {
            share(mount.name);
            share(mount.destination);
        }
    }
}

Json BulkActionTarget::toJson() const
{
    return Json{{"serverId", jw::str(serverId)}, {"containerId", jw::str(containerId)}};
}

BulkActionResult BulkActionResult::fromJson(const Json& o)
{
    jr::reqText(o, "serverId");
    jr::reqText(o, "containerId");
    BulkActionResult r{jr::boolean(o, "success")};
    jr::optText(o, "error");
    return r;
}

ContainerOpResult ContainerOpResult::fromJson(const Json& o)
{
    return {jr::boolean(o, "success"), jr::optText(o, "error"), jr::optText(o, "containerId")};
}

HealthCheckEntry HealthCheckEntry::fromJson(const Json& o)
{
    HealthCheckEntry r;
    r.startedAt = unixSecondsOrNone(jr::optInteger(o, "startUnix"));
    unixSecondsOrNone(jr::optInteger(o, "endUnix"));
    r.exitCode = jr::integer(o, "exitCode");
    r.output = jr::text(o, "output");
    return r;
}

ContainerDetail ContainerDetail::fromJson(const Json& o)
{
    jr::reqText(o, "containerId");
    return {jr::texts(o, "env"), jr::text(o, "restartPolicyName"), jr::integer(o, "restartPolicyMaxRetryCount"),
        jr::text(o, "healthStatus"), jr::integer(o, "healthFailingStreak"), jr::integer(o, "restartCount"),
        jr::list<HealthCheckEntry>(o, "healthLog"), jr::texts(o, "command"), jr::texts(o, "entrypoint"),
        jr::text(o, "workingDir"), jr::textMap(o, "labels"), jr::text(o, "image"), jr::integer(o, "nanoCpus"),
        jr::integer(o, "memoryLimitBytes"), jr::integer(o, "memoryReservationBytes"), jr::integer(o, "pidsLimit")};
}

Json ContainerPortSpec::toJson() const
{
    Json o{{"containerPort", containerPort}};
    // A host port of 0 leaves the key out, but the protocol is always written, even when empty.
    if (hostPort != 0)
        o["hostPort"] = hostPort;
    o["protocol"] = jw::str(protocol);
    return o;
}

Json ContainerVolumeSpec::toJson() const
{
    Json o{{"volumeName", jw::str(volumeName)}, {"target", jw::str(target)}};
    // Only a read-only mount carries the key.
    if (readOnly)
        o["readOnly"] = true;
    return o;
}

Json ContainerConfig::toJson() const
{
    Json o{{"image", jw::str(image)}, {"name", jw::str(name)}};
    if (!command.isEmpty())
        o["command"] = jw::texts(command);
    if (!env.isEmpty())
        o["env"] = jw::texts(env);
    if (!ports.isEmpty()) {
        // Each port and volume spec encodes itself. An empty list sends no key at all rather than
        // an empty array.
        Json list = Json::array();
        for (const auto& p : ports)
            list.push_back(p.toJson());
        o["ports"] = std::move(list);
    }
    if (!volumes.isEmpty()) {
        Json list = Json::array();
        for (const auto& v : volumes)
            list.push_back(v.toJson());
        o["volumes"] = std::move(list);
    }
    // The restart policy name is always sent, even when empty. The numbers below are left out only
    // when exactly 0, so a negative value is still sent, unlike the Compose draft encoder, which
    // sends only positive values.
    o["restartPolicyName"] = jw::str(restartPolicyName);
    if (restartPolicyMaxRetryCount != 0)
        o["restartPolicyMaxRetryCount"] = restartPolicyMaxRetryCount;
    if (nanoCpus != 0)
        o["nanoCpus"] = nanoCpus;
    if (memoryLimitBytes != 0)
        o["memoryLimitBytes"] = memoryLimitBytes;
    if (memoryReservationBytes != 0)
        o["memoryReservationBytes"] = memoryReservationBytes;
    if (pidsLimit != 0)
        o["pidsLimit"] = pidsLimit;
    return o;
}

ImageRollbackEntry ImageRollbackEntry::fromJson(const Json& o)
{
    jr::reqText(o, "id");
    ImageRollbackEntry r{jr::reqText(o, "previousImage")};
    jr::reqInstant(o, "capturedAt");
    return r;
}

ContainerEvent ContainerEvent::fromJson(const Json& o)
{
    ContainerEvent r;
    r.timestamp = instantFromUnixSeconds(jr::integer(o, "timestampUnix"));
    jr::optText(o, "type");
    r.action = jr::text(o, "action");
    jr::optText(o, "containerId");
    jr::optText(o, "containerName");
    return r;
}

LogLine LogLine::fromJson(const Json& o)
{
    LogLine r;
    // For example, 1,700,000,000,123,456,789 ns becomes 1,700,000,000,123,456 µs, because integer
    // division drops the last three digits. A value of 0 leaves the timestamp empty.
    if (const qint64 nanos = jr::integer(o, "timestampUnixNano"); nanos != 0)
        r.timestamp = instantFromUnixMicros(nanos / 1000);
    r.containerId = jr::text(o, "containerId");
    jr::optText(o, "stream");
    r.message = jr::text(o, "message");
    return r;
}

LogChunk LogChunk::fromJson(const Json& o)
{
    jr::optText(o, "containerId");
    LogChunk r;
    r.lines = jr::list<LogLine>(o, "lines");
    jr::optBoolean(o, "done");
    r.error = jr::optText(o, "error");
    return r;
}

LogAnalysis LogAnalysis::fromJson(const Json& o)
{
    return {jr::text(o, "summary"), jr::text(o, "rootCause"), jr::text(o, "recommendation")};
}

PortConflictResult PortConflictResult::fromJson(const Json& o)
{
    return {jr::boolean(o, "conflict"), jr::optText(o, "containerId")};
}

Schedule Schedule::fromJson(const Json& o)
{
    Schedule r;
    r.id = jr::reqText(o, "id");
    jr::reqText(o, "serverId");
    jr::reqText(o, "containerId");
    r.containerName = jr::reqText(o, "containerName");
    r.action = jr::reqText(o, "action");
    r.scheduleType = jr::reqText(o, "scheduleType");
    r.cronExpr = jr::optText(o, "cronExpr");
    r.runOnceAt = jr::optInstant(o, "runOnceAt");
    r.nextRunAt = jr::reqInstant(o, "nextRunAt");
    r.lastRunAt = jr::optInstant(o, "lastRunAt");
    r.lastRunStatus = jr::optText(o, "lastRunStatus");
    // A schedule without "enabled" counts as enabled.
    r.enabled = jr::boolean(o, "enabled", true);
    return r;
}
