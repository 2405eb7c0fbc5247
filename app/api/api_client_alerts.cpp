/*
 * Wraps the container-alert and insights endpoints as coroutines on ApiClient. Each call builds a
 * path, with ids passed through api::seg, awaits one request, checks the reply against a single
 * expected status and decodes the JSON body into the model type. Alert rules can be listed,
 * created, replaced and deleted. Alerts can be listed and acknowledged. Insights can be fetched
 * with or without the container's current resource limits.
 */
#include "api/alerts_api.h"

QCoro::Task<QList<ContainerAlertRule>> ApiClient::listContainerAlertRules()
{
    const HttpReply r = co_await get("/api/container-alert-rules");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<ContainerAlertRule>(r.json());
}

QCoro::Task<QList<ContainerAlert>> ApiClient::listContainerAlerts(bool includeResolved)
{
    api::Query q;
    // The status parameter is always sent: "all" when includeResolved is true, otherwise "open".
    q.add(QStringLiteral("status"), includeResolved ? QStringLiteral("all") : QStringLiteral("open"));
    const HttpReply r = co_await get("/api/container-alerts", q);
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<ContainerAlert>(r.json());
}

QCoro::Task<QString> ApiClient::createContainerAlertRule(ContainerAlertRule rule)
{
    const HttpReply r = co_await sendJson("POST", "/api/container-alert-rules", rule.toJson());
    expectStatus(r, {201}, Failure::Structured);
    // The new rule's id is read as the required "id" text of the reply object.
    co_return jr::reqText(jr::object(r.json()), "id");
}

QCoro::Task<void> ApiClient::updateContainerAlertRule(ContainerAlertRule rule)
{
    // The target is picked by the rule's own id, so that id must be set. The body is the whole
    // rule, and a 204 reply leaves nothing to decode.
    const HttpReply r = co_await sendJson("PUT", "/api/container-alert-rules/" + api::seg(rule.id), rule.toJson());
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::deleteContainerAlertRule(QString ruleId)
{
    const HttpReply r = co_await del("/api/container-alert-rules/" + api::seg(ruleId));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::acknowledgeContainerAlert(QString alertId)
{
    const HttpReply r = co_await send("POST", "/api/container-alerts/" + api::seg(alertId) + "/acknowledge");
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<ContainerInsights> ApiClient::getContainerInsights(QString serverId, QString containerId)
{
    // Delegates with no limits, so the insights request carries no query at all.
    return getContainerInsights(std::move(serverId), std::move(containerId), std::nullopt);
}

QCoro::Task<ContainerInsights> ApiClient::getContainerInsights(
    QString serverId, QString containerId, std::optional<ResourceLimits> currentLimits)
{
    const QByteArray path = "/api/servers/" + api::seg(serverId) + "/containers/" + api::seg(containerId) + "/insights";
    std::optional<api::Query> q;
    // The query exists only when limits are given, and then all four fields go together. For
    // example, nanoCpus 1500000000 is sent as the text "1500000000".
    if (currentLimits) {
        q.emplace();
        q->add(QStringLiteral("nanoCpus"), QString::number(currentLimits->nanoCpus))
            .add(QStringLiteral("memoryLimitBytes"), QString::number(currentLimits->memoryLimitBytes))
            .add(QStringLiteral("memoryReservationBytes"), QString::number(currentLimits->memoryReservationBytes))
            .add(QStringLiteral("pidsLimit"), QString::number(currentLimits->pidsLimit));
    }
    const HttpReply r = co_await get(path, q);
    expectStatus(r, {200}, Failure::Structured);
    co_return ContainerInsights::fromJson(jr::object(r.json()));
}
