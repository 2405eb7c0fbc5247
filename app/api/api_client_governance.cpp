// Environment policies and the audit trail.
#include "api/governance_api.h"

QCoro::Task<QList<EnvironmentPolicy>> ApiClient::listEnvironmentPolicies()
{
    const HttpReply r = co_await get("/api/environment-policies");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<EnvironmentPolicy>(r.json());
}

QCoro::Task<void> ApiClient::updateEnvironmentPolicy(EnvironmentPolicy policy)
{
    // Environment names are free text: one path segment, whatever they hold.
    const HttpReply r
        = co_await sendJson("PUT", "/api/environment-policies/" + api::enc(policy.environment), policy.toJson());
    // Only 204 is accepted, and the policy is not read back.
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QList<AuditEvent>> ApiClient::listAuditEvents(
    std::optional<qint64> before, std::optional<QString> entityType, QString q)
{
    // entityType and q are left out when empty. before, when set, is sent as decimal text, so 42
    // gives before=42. limit is always 100.
    api::Query query;
    if (entityType && !entityType->isEmpty())
        query.add(QStringLiteral("entityType"), *entityType);
    if (!q.isEmpty())
        query.add(QStringLiteral("q"), q);
    if (before)
        query.add(QStringLiteral("before"), QString::number(*before));
    query.add(QStringLiteral("limit"), QStringLiteral("100"));
    const HttpReply r = co_await get("/api/audit-events", query);
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<AuditEvent>(r.json());
}
