#include "api/api_client.h"

// Managed databases, their vault credentials and shares.

namespace {

QByteArray databasePath(const QString& databaseId, const QByteArray& rest = {})
{
    return "/api/databases/" + api::seg(databaseId) + rest;
}

QByteArray secretPath(const QString& secretId, const QByteArray& rest)
{
    return "/api/secrets/" + api::seg(secretId) + rest;
}

// A reply that may carry a secret: the decoder's own message quotes the text it
// stopped at, so a malformed reply gets a message of ours instead.
Json secretReplyJson(const HttpReply& reply)
{
    const QString text = reply.text();
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error&) {
        jr::formatError("the reply is not valid JSON");
    }
}

} // namespace

QCoro::Task<QList<DatabaseEngine>> ApiClient::listDatabaseEngines()
{
    const HttpReply r = co_await get("/api/database-engines");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DatabaseEngine>(r.json());
}

QCoro::Task<QList<DatabaseInstance>> ApiClient::listDatabases()
{
    const HttpReply r = co_await get("/api/databases");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DatabaseInstance>(r.json());
}

QCoro::Task<DatabasePreview> ApiClient::previewDatabase(DatabaseRequest request)
{
    const HttpReply r = co_await sendJson("POST", "/api/databases/preview", request.toJson());
    expectStatus(r, {200}, Failure::Structured);
    co_return DatabasePreview::fromJson(r.json());
}

QCoro::Task<DatabaseCreateResult> ApiClient::createDatabase(DatabaseRequest request)
{
    const HttpReply r = co_await sendJson("POST", "/api/databases", request.toJson());
    expectStatus(r, {202}, Failure::Structured);
    co_return DatabaseCreateResult::fromJson(r.json());
}

QCoro::Task<void> ApiClient::removeDatabase(QString databaseId)
{
    const HttpReply r = co_await del(databasePath(databaseId));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<DatabaseInstance> ApiClient::updateDatabaseBackupPolicy(
    QString databaseId, QString cron, bool consistent, qint64 retentionDays, qint64 retentionCount)
{
    const Json body{{"cron", jw::str(cron)}, {"consistent", consistent}, {"retentionDays", retentionDays},
        {"retentionCount", retentionCount}};
    const HttpReply r = co_await sendJson("PUT", databasePath(databaseId, "/backup-policy"), body);
    expectStatus(r, {200}, Failure::Structured);
    co_return DatabaseInstance::fromJson(r.json());
}

QCoro::Task<QString> ApiClient::backupDatabase(QString databaseId, std::optional<bool> consistent)
{
    const QByteArray path = databasePath(databaseId, "/backups");
    HttpReply r;
    if (consistent) {
        const Json body{{"consistent", *consistent}};
        r = co_await sendJson("POST", path, body);
    } else {
        r = co_await send("POST", path);
    }
    expectStatus(r, {202}, Failure::Structured);
    co_return jr::reqText(r.json(), "backupId");
}

QCoro::Task<QString> ApiClient::createPostgresLogicalBackup(QString databaseId)
{
    const HttpReply r = co_await send("POST", databasePath(databaseId, "/logical-backups"));
    expectStatus(r, {202}, Failure::Structured);
    co_return jr::reqText(r.json(), "backupId");
}

QCoro::Task<void> ApiClient::refreshDatabaseFromBackup(QString databaseId, QString backupId)
{
    const Json body{{"backupId", jw::str(backupId)}};
    const HttpReply r = co_await sendJson("POST", databasePath(databaseId, "/refresh-from-backup"), body);
    expectStatus(r, {202}, Failure::Structured);
}

QCoro::Task<QList<DatabaseCredential>> ApiClient::listDatabaseCredentials(QString databaseId)
{
    const HttpReply r = co_await get(databasePath(databaseId, "/credentials"));
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DatabaseCredential>(r.json());
}

QCoro::Task<DatabaseCredential> ApiClient::createTemporaryCredential(
    QString databaseId, std::chrono::milliseconds lifetime)
{
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(lifetime).count();
    const Json body{{"ttlMinutes", minutes}};
    const HttpReply r = co_await sendJson("POST", databasePath(databaseId, "/temporary-credentials"), body);
    expectStatus(r, {201}, Failure::Structured);
    co_return DatabaseCredential::fromJson(r.json());
}

QCoro::Task<RevealedSecret> ApiClient::revealSecret(QString secretId)
{
    const HttpReply r = co_await send("POST", secretPath(secretId, "/reveal"));
    expectStatus(r, {200}, Failure::Structured);
    co_return RevealedSecret::fromJson(secretReplyJson(r));
}

QCoro::Task<QString> ApiClient::downloadSecret(QString secretId)
{
    const HttpReply r = co_await send("POST", secretPath(secretId, "/download"));
    expectStatus(r, {200}, Failure::Structured);
    co_return r.text();
}

QCoro::Task<void> ApiClient::revokeSecret(QString secretId)
{
    const HttpReply r = co_await send("POST", secretPath(secretId, "/revoke"));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QList<SecretGrant>> ApiClient::listSecretGrants(QString secretId)
{
    const HttpReply r = co_await get(secretPath(secretId, "/grants"));
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<SecretGrant>(r.json());
}

QCoro::Task<QList<SecretGrant>> ApiClient::shareSecret(
    QString secretId, QString userId, std::optional<QDateTime> expiry)
{
    Json body = Json::object();
    if (expiry)
        body["expiresAt"] = jw::instant(*expiry);
    const HttpReply r = co_await sendJson("PUT", secretPath(secretId, "/grants/" + api::seg(userId)), body);
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<SecretGrant>(r.json());
}

QCoro::Task<void> ApiClient::unshareSecret(QString secretId, QString userId)
{
    const HttpReply r = co_await del(secretPath(secretId, "/grants/" + api::seg(userId)));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QList<DirectoryUser>> ApiClient::listUserDirectory()
{
    const HttpReply r = co_await get("/api/users/directory");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DirectoryUser>(r.json());
}
