/*
 * Server fleet calls: listing, detail, metrics, removal and enrollment tokens. Only listServers
 * uses the Background transport and decodes its records off the UI thread through decodeOffThread;
 * the others decode on the calling thread. Status failures use the BodyText form, except
 * removeServer, which uses TrimmedErrorField.
 */
#include "api/decode_off_thread.h"
#include "api/servers_api.h"
#include "models/json_read.h"

namespace api_client_servers {
namespace {

// A plain function, so that it matches decodeOffThread's `T (*)(const HttpReply&)`; it reads only
// the reply's bytes.
QList<Server> decodeServers(const HttpReply& reply)
{
    return jr::listOf<Server>(reply.json());
}

} // namespace
} // namespace api_client_servers

QCoro::Task<QList<Server>> ApiClient::listServers()
{
    const HttpReply r = co_await get("/api/servers", {}, Transport::Background);
    // The status is checked on this thread before any decoding, so a refused reply never reaches
    // the pool.
    expectStatus(r, {200}, Failure::BodyText);
    // A fleet's list is decoded off the UI thread.
    co_return co_await decodeOffThread(r, &api_client_servers::decodeServers);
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
    // `since` is passed on as a query parameter exactly as given.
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
