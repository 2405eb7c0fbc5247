/*
 * Wraps the container endpoints on ApiClient: filtered listing, bulk and single actions,
 * create/recreate/clone/rename, limit and restart-policy changes, rollback, events, metrics, logs,
 * port checks and schedules. Container-scoped calls build their path with containerPath and append
 * a sub-resource. Listing is split into fetchContainerList, which returns the raw reply fetched
 * through Transport::Background, and decodeContainerList, which checks and decodes it, so the two
 * steps can run apart. The calls that change a container skip the status check here and hand the
 * whole reply to decodeOpResult.
 */
#include "api/containers_api.h"

#include "api/json_list.h"
#include "models/json_read.h"

// Request bodies are built before the co_await: GCC 12 cannot keep a braced
// initializer list alive across a suspension point.

namespace {

// Both ids pass through api::seg, and callers append the sub-resource, for example "/inspect".
QByteArray containerPath(const QString& serverId, const QString& containerId)
{
    return "/api/servers/" + api::seg(serverId) + "/containers/" + api::seg(containerId);
}

} // namespace

QCoro::Task<QList<FleetContainer>> ApiClient::listContainers()
{
    // An empty filter adds no query parameters, because fetchContainerList skips empty fields.
    return listContainers(ContainerListFilter{});
}

QCoro::Task<QList<FleetContainer>> ApiClient::listContainers(ContainerListFilter filter)
{
    const HttpReply r = co_await fetchContainerList(std::move(filter));
    co_return decodeContainerList(r);
}

// Kept apart from the fetch so a reply obtained from fetchContainerList can be decoded later. The
// status is checked first, then the list is decoded, then shareRepeatedTexts runs over it.
QList<FleetContainer> ApiClient::decodeContainerList(const HttpReply& reply)
{
    expectStatus(reply, {200}, Failure::BodyText);
    QList<FleetContainer> list = decodeJsonList<FleetContainer>(reply);
    shareRepeatedTexts(list);
    return list;
}

QCoro::Task<HttpReply> ApiClient::fetchContainerList()
{
    return fetchContainerList(ContainerListFilter{});
}

QCoro::Task<HttpReply> ApiClient::fetchContainerList(ContainerListFilter filter)
{
    api::Query q;
    // Empty filter fields are left out of the query rather than sent as empty values.
    auto add = [&q](const char* key, const QString& value) {
        if (!value.isEmpty())
            q.add(QString::fromLatin1(key), value);
    };
    add("name", filter.name);
    add("image", filter.image);
    add("serverId", filter.serverId);
    add("status", filter.status);
    add("ownerId", filter.ownerId);
    add("environment", filter.environment);
    // Tags go under a single "tag" key, and only when there are any.
    if (!filter.tags.isEmpty())
        q.add(QStringLiteral("tag"), filter.tags);
    // The request goes through Transport::Background, and the reply is returned undecoded.
    co_return co_await get("/api/containers", q, Transport::Background);
}

QCoro::Task<QList<BulkActionResult>> ApiClient::bulkContainerAction(
    QList<BulkActionTarget> targets, QString action, bool force)
{
    Json list = Json::array();
    for (const auto& t : targets)
        list.push_back(t.toJson());
    Json body = Json::object();
    body["targets"] = std::move(list);
    body["action"] = jw::str(action);
    // force is written only when it is true, so an ordinary action sends no "force" key.
    if (force)
        body["force"] = true;
    const HttpReply r = co_await sendJson("POST", "/api/containers/bulk-action", body);
    expectStatus(r, {200}, Failure::ErrorField);
    // The per-target results are read from the required "results" list of the reply.
    co_return jr::reqList<BulkActionResult>(r.json(), "results");
}

QCoro::Task<ContainerDetail> ApiClient::inspectContainer(QString serverId, QString containerId)
{
    const HttpReply r = co_await send("POST", containerPath(serverId, containerId) + "/inspect");
    expectStatus(r, {200}, Failure::ErrorField);
    co_return ContainerDetail::fromJson(r.json());
}

QCoro::Task<ContainerOpResult> ApiClient::containerAction(
    QString serverId, QString containerId, QString action, bool force)
{
    Json body{{"action", jw::str(action)}};
    if (force)
        body["force"] = true;
    const HttpReply r = co_await sendJson("POST", containerPath(serverId, containerId) + "/action", body);
    // The status is not checked here. The whole reply goes to decodeOpResult, as in the other
    // operation calls below.
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::createContainer(QString serverId, ContainerConfig config)
{
    const HttpReply r
        = co_await sendJson("POST", "/api/servers/" + api::seg(serverId) + "/containers", config.toJson());
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::recreateContainer(
    QString serverId, QString containerId, ContainerConfig config)
{
    const HttpReply r = co_await sendJson("POST", containerPath(serverId, containerId) + "/recreate", config.toJson());
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::cloneContainer(QString serverId, QString containerId, QString newName)
{
    const Json body{{"newName", jw::str(newName)}};
    const HttpReply r = co_await sendJson("POST", containerPath(serverId, containerId) + "/clone", body);
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::renameContainer(QString serverId, QString containerId, QString newName)
{
    const Json body{{"newName", jw::str(newName)}};
    const HttpReply r = co_await sendJson("POST", containerPath(serverId, containerId) + "/rename", body);
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::updateResourceLimits(
    QString serverId, QString containerId, ResourceLimits limits)
{
    const HttpReply r
        = co_await sendJson("PATCH", containerPath(serverId, containerId) + "/resources", limits.toJson());
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::updateRestartPolicy(
    QString serverId, QString containerId, QString policyName, qint64 maxRetryCount)
{
    // Both keys are always present, with the retry count sent as a JSON number.
    const Json body{{"restartPolicyName", jw::str(policyName)}, {"restartPolicyMaxRetryCount", maxRetryCount}};
    const HttpReply r = co_await sendJson("PATCH", containerPath(serverId, containerId) + "/restart-policy", body);
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<ContainerOpResult> ApiClient::rollbackContainer(QString serverId, QString containerId)
{
    const HttpReply r = co_await send("POST", containerPath(serverId, containerId) + "/rollback");
    co_return decodeOpResult<ContainerOpResult>(r);
}

QCoro::Task<QList<ImageRollbackEntry>> ApiClient::listImageRollbackHistory(QString serverId, QString containerId)
{
    const HttpReply r = co_await get(containerPath(serverId, containerId) + "/rollback-history");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<ImageRollbackEntry>(r.json());
}

QCoro::Task<QList<ContainerEvent>> ApiClient::listContainerEvents(QString serverId, QString containerId)
{
    const HttpReply r = co_await get(containerPath(serverId, containerId) + "/events", api::Query());
    // Events read failures through ErrorField, while metrics and rollback history use BodyText.
    expectStatus(r, {200}, Failure::ErrorField);
    co_return jr::listOf<ContainerEvent>(r.json());
}

QCoro::Task<QList<ContainerResourceUsage>> ApiClient::getContainerMetrics(QString serverId, QString containerId)
{
    const HttpReply r = co_await get(containerPath(serverId, containerId) + "/metrics");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<ContainerResourceUsage>(r.json());
}

QCoro::Task<QString> ApiClient::downloadContainerLogs(
    QString serverId, QString containerId, std::optional<QDateTime> since, std::optional<QDateTime> until)
{
    api::Query q;
    // since and until are independent, and each is added as jw::instant text only when given. With
    // neither set, no query parameters are sent.
    if (since)
        q.add(QStringLiteral("since"), QString::fromStdString(jw::instant(*since)));
    if (until)
        q.add(QStringLiteral("until"), QString::fromStdString(jw::instant(*until)));
    const HttpReply r = co_await get(containerPath(serverId, containerId) + "/logs/download", q);
    expectStatus(r, {200}, Failure::BodyText);
    // The logs come back as plain reply text, not JSON.
    co_return r.text();
}

QCoro::Task<LogAnalysis> ApiClient::analyzeContainerLogs(QString serverId, QString containerId)
{
    const HttpReply r = co_await send("POST", containerPath(serverId, containerId) + "/logs/analyze");
    // The reply must be a JSON object whatever its status.
    const Json o = r.json();
    // jr::object is called only for its check. Because it runs before expectStatus, a non-200
    // reply meets this check first.
    jr::object(o);
    expectStatus(r, {200}, Failure::ErrorField);
    co_return LogAnalysis::fromJson(o);
}

QCoro::Task<bool> ApiClient::aiConfigured()
{
    const HttpReply r = co_await get("/api/ai/status");
    // Any non-200 status yields false instead of going through expectStatus.
    if (r.status != 200)
        co_return false;
    co_return jr::boolean(r.json(), "configured");
}

QCoro::Task<PortConflictResult> ApiClient::checkPortConflict(QString serverId, int hostPort, QString protocol)
{
    api::Query q;
    // Both parameters are always sent; for example, port 8080 goes as the text "8080".
    q.add(QStringLiteral("hostPort"), QString::number(hostPort)).add(QStringLiteral("protocol"), protocol);
    const HttpReply r = co_await get("/api/servers/" + api::seg(serverId) + "/ports/check", q);
    expectStatus(r, {200}, Failure::BodyText);
    co_return PortConflictResult::fromJson(r.json());
}

QCoro::Task<QList<Schedule>> ApiClient::listSchedules(QString containerId)
{
    api::Query q;
    // containerId is added even when empty, unlike the list filters above.
    q.add(QStringLiteral("containerId"), containerId);
    const HttpReply r = co_await get("/api/schedules", q);
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<Schedule>(r.json());
}

QCoro::Task<QString> ApiClient::createSchedule(QString action, QString containerId, QString containerName,
    QString scheduleType, QString serverId, std::optional<QString> cronExpr, std::optional<QDateTime> runOnceAt)
{
    Json body = Json::object();
    body["serverId"] = jw::str(serverId);
    body["containerId"] = jw::str(containerId);
    body["containerName"] = jw::str(containerName);
    body["action"] = jw::str(action);
    body["scheduleType"] = jw::str(scheduleType);
    // Neither cronExpr nor runOnceAt is checked against scheduleType here. Each is written only
    // when set.
    if (cronExpr)
        body["cronExpr"] = jw::str(*cronExpr);
    if (runOnceAt)
        body["runOnceAt"] = jw::instant(*runOnceAt);
    const HttpReply r = co_await sendJson("POST", "/api/schedules", body);
    expectStatus(r, {201}, Failure::ErrorField);
    // The new schedule's id is the required "id" text of the 201 reply.
    co_return jr::reqText(r.json(), "id");
}

QCoro::Task<void> ApiClient::updateScheduleEnabled(QString scheduleId, bool enabled)
{
    // The body holds only the enabled flag, and a 204 reply leaves nothing to decode.
    const Json body{{"enabled", enabled}};
    const HttpReply r = co_await sendJson("PATCH", "/api/schedules/" + api::seg(scheduleId), body);
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::deleteSchedule(QString scheduleId)
{
    const HttpReply r = co_await del("/api/schedules/" + api::seg(scheduleId));
    expectStatus(r, {204}, Failure::BodyText);
}
