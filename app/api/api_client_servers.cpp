#include "api/api_client.h"
#include "models/json_read.h"

QCoro::Task<QList<Server>> ApiClient::listServers()
{
    const HttpReply r = co_await get("/api/servers");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<Server>(r.json());
}

QCoro::Task<ServerDetail> ApiClient::getServerDetail(QString serverId)
{
    const HttpReply r = co_await get("/api/servers/" + api::seg(serverId));
    expectStatus(r, {200}, Failure::BodyText);
    co_return ServerDetail::fromJson(jr::object(r.json()));
}

QCoro::Task<QList<MetricSample>> ApiClient::getServerMetrics(QString serverId, QString since)
{
    api::Query query;
    query.add(QStringLiteral("since"), since);
    const HttpReply r = co_await get("/api/servers/" + api::seg(serverId) + "/metrics", query);
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<MetricSample>(r.json());
}

QCoro::Task<void> ApiClient::removeServer(QString serverId)
{
    const HttpReply r = co_await del("/api/servers/" + api::seg(serverId));
    expectStatus(r, {204}, Failure::TrimmedErrorField);
}

QCoro::Task<EnrollmentToken> ApiClient::createEnrollmentToken()
{
    const HttpReply r = co_await send("POST", "/api/servers/enroll-token");
    expectStatus(r, {200}, Failure::BodyText);
    co_return EnrollmentToken::fromJson(jr::object(r.json()));
}
