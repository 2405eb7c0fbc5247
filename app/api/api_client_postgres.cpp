/*
 * Wraps the control plane's Postgres administration calls for one managed instance, all under
 * "/api/databases/<id>/postgres/". Reads go through postgresObject or postgresList, which GET the
 * path, require 200 and check only the outer JSON shape before handing the decoded value on.
 * Changes send a JSON body, or a bare POST or DELETE, and each accepts exactly one status: 200,
 * 201 or 204. Every status check here uses the Structured failure form, and nothing is kept
 * between calls.
 */
#include "api/api_client.h"
#include "models/json_read.h"

// Postgres administration of one managed instance. The answers are handed on as
// decoded JSON; the administration screen reads the keys it needs.

namespace {

QByteArray postgresPath(const QString& databaseId, const QByteArray& rest)
{
    // `rest` is appended as given, so callers encode any user text inside it themselves, as the
    // users/ and databases/ paths do with api::enc; for example "slow-queries" gives
    // "/api/databases/" + seg(id) + "/postgres/slow-queries".
    return "/api/databases/" + api::seg(databaseId) + "/postgres/" + rest;
}

// The parameters are taken by value so that they live in the coroutine frame across the co_await;
// references could dangle once the caller's temporaries are gone.
QCoro::Task<Json> postgresObject(ApiClient* client, QString databaseId, QByteArray kind)
{
    const HttpReply r = co_await client->get(postgresPath(databaseId, kind));
    expectStatus(r, {200}, Failure::Structured);
    Json value = r.json();
    // The call is made only for its check; `value` is returned unchanged.
    jr::object(value);
    co_return value;
}

// Only the list itself is checked; its elements are checked as they are read.
QCoro::Task<Json> postgresList(ApiClient* client, QString databaseId, QByteArray kind)
{
    const HttpReply r = co_await client->get(postgresPath(databaseId, kind));
    expectStatus(r, {200}, Failure::Structured);
    Json value = r.json();
    if (!value.is_array())
        jr::typeError(std::string("expected a JSON list, got ") + value.type_name());
    co_return value;
}

} // namespace

QCoro::Task<Json> ApiClient::postgresOverview(QString databaseId)
{
    // The public readers are not coroutines themselves: they return the helper's task, and the id
    // is moved into the helper's frame.
    return postgresObject(this, std::move(databaseId), "overview");
}

QCoro::Task<Json> ApiClient::postgresMetrics(QString databaseId)
{
    return postgresObject(this, std::move(databaseId), "metrics");
}

QCoro::Task<Json> ApiClient::postgresSizes(QString databaseId)
{
    return postgresObject(this, std::move(databaseId), "sizes");
}

QCoro::Task<Json> ApiClient::postgresSessions(QString databaseId)
{
    return postgresList(this, std::move(databaseId), "sessions");
}

QCoro::Task<Json> ApiClient::postgresSlowQueries(QString databaseId)
{
    return postgresList(this, std::move(databaseId), "slow-queries");
}

QCoro::Task<Json> ApiClient::postgresAlerts(QString databaseId)
{
    return postgresList(this, std::move(databaseId), "alerts");
}

QCoro::Task<Json> ApiClient::testPostgresConnection(QString databaseId)
{
    // A POST with no body; unlike the other changes, it answers 200 with an object that is
    // returned as read.
    const HttpReply r = co_await send("POST", postgresPath(databaseId, "connection-test"));
    expectStatus(r, {200}, Failure::Structured);
    Json value = r.json();
    jr::object(value);
    co_return value;
}

QCoro::Task<void> ApiClient::postgresSetConnectionLimit(QString databaseId, QString database, qint64 limit)
{
    // `limit` goes out as a JSON number, and the database name as text.
    const Json body{{"database", jw::str(database)}, {"limit", limit}};
    const HttpReply r = co_await sendJson("PUT", postgresPath(databaseId, "connection-limit"), body);
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::postgresSetPermission(
    QString databaseId, QString userName, QString database, QString permission)
{
    const Json body{{"database", jw::str(database)}, {"permission", jw::str(permission)}};
    const HttpReply r
        = co_await sendJson("PUT", postgresPath(databaseId, "users/" + api::enc(userName) + "/permissions"), body);
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QString> ApiClient::postgresCreateUser(
    QString databaseId, QString userName, QString database, QString permission)
{
    const Json body{
        {"username", jw::str(userName)}, {"database", jw::str(database)}, {"permission", jw::str(permission)}};
    const HttpReply r = co_await sendJson("POST", postgresPath(databaseId, "users"), body);
    expectStatus(r, {201}, Failure::Structured);
    // The reply's "secretId" text is the only result; no credential is returned.
    co_return jr::reqText(r.json(), "secretId");
}

QCoro::Task<QString> ApiClient::postgresQuery(QString databaseId, QString sql, QString database)
{
    // The statement travels as data in the body; the control plane runs it.
    const Json body{{"sql", jw::str(sql)}, {"database", jw::str(database)}};
    const HttpReply r = co_await sendJson("POST", postgresPath(databaseId, "query"), body);
    expectStatus(r, {200}, Failure::Structured);
    // The answer is handed back as raw text, not decoded, so its format is left to the caller.
    co_return r.text();
}

QCoro::Task<void> ApiClient::postgresCreateDatabase(QString databaseId, QString name)
{
    const Json body{{"name", jw::str(name)}};
    const HttpReply r = co_await sendJson("POST", postgresPath(databaseId, "databases"), body);
    expectStatus(r, {201}, Failure::Structured);
}

QCoro::Task<void> ApiClient::postgresDeleteDatabase(QString databaseId, QString name)
{
    // The database name is encoded into the path, and there is no body.
    const HttpReply r = co_await del(postgresPath(databaseId, "databases/" + api::enc(name)));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::enablePostgresInsights(QString databaseId)
{
    const HttpReply r = co_await send("POST", postgresPath(databaseId, "query-insights/enable"));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::postgresTerminateSession(QString databaseId, qint64 pid)
{
    const HttpReply r
        = co_await send("POST", postgresPath(databaseId, "sessions/" + QByteArray::number(pid) + "/terminate"));
    expectStatus(r, {204}, Failure::Structured);
}
