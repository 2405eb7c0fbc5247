/*
 * Wraps the managed-database, secret and secret-sharing endpoints on ApiClient. The ordinary calls
 * await one request, check the status with Failure::Structured and decode the JSON, and the
 * database list is fetched through Transport::Background and decoded through decodeOffThread.
 * Replies that may hold a password take a separate route: secretReplyJson swaps the decoder's
 * parse message for a fixed one. rotateSecret checks the status itself, so a 500 holding an
 * unsaved password becomes an UnsavedCredentialException, and any other refusal loses its
 * "newPassword" key before it becomes an error. Gated operations merge GateOptions flags into
 * their body through withGate.
 */
#include "api/databases_api.h"
#include "api/decode_off_thread.h"

// Managed databases, their vault credentials and shares.

namespace api_client_databases {
namespace {

// listDatabases passes this function's address to decodeOffThread.
QList<DatabaseInstance> decodeDatabases(const HttpReply& reply)
{
    return jr::listOf<DatabaseInstance>(reply.json());
}

} // namespace
} // namespace api_client_databases

namespace {

// rest defaults to empty, which addresses the database itself. Callers append sub-paths such as
// "/credentials".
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
    // The reply text is parsed here instead of through r.json(), so on a parse failure only the
    // fixed message reaches the caller.
    const QString text = reply.text();
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error&) {
        jr::formatError("the reply is not valid JSON");
    }
}

// The gate flags follow the operation's own keys.
Json withGate(Json body, const GateOptions& gate)
{
    // The flags are written after the operation's keys, so a flag sharing a key with the body
    // overwrites that key.
    const Json flags = gate.toJson();
    for (const auto& [key, value] : flags.items())
        body[key] = value;
    return body;
}

// This is the fallback message, used when the 500 reply has no string "error".
const char* const unsavedRotation = "Rotation could not be saved";

// A rotation refused with the generated password that the control plane could
// not store. The password is handed over once; the error text never holds it.
void throwUnsavedCredential(const HttpReply& reply)
{
    // Only a 500 is treated as carrying an unsaved password. For any other status, for unparsable
    // text, or for a reply without a string "newPassword", this returns and the caller moves on to
    // throwRotationRefusal.
    if (reply.status != 500)
        return;
    Json object;
    try {
        object = Json::parse(reply.text().toStdString());
    } catch (const Json::exception&) {
        return;
    }
    if (!object.is_object() || !object.contains("newPassword") || !object["newPassword"].is_string())
        return;
    const QString password = QString::fromStdString(object["newPassword"].get<std::string>());
    // An "error" of another kind must not cost the user the only copy of the password.
    QString error = QString::fromLatin1(unsavedRotation);
    if (object.contains("error") && object["error"].is_string())
        error = QString::fromStdString(object["error"].get<std::string>());
    // The password is masked inside the error text. For example, "cannot store abc123" with
    // password abc123 becomes "cannot store ••••••••". An empty password is not searched for.
    if (!password.isEmpty())
        error.replace(password, QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"));
    // The password travels only as a field of the exception, with status 500.
    throw UnsavedCredentialException(500, error, password);
}

// Any other refusal: a "newPassword" key is dropped before the reply can become
// an error text.
[[noreturn]] void throwRotationRefusal(const HttpReply& reply)
{
    try {
        Json object = Json::parse(reply.text().toStdString());
        // When the reply is an object holding "newPassword", that key is erased and the rest is
        // re-serialised as application/json with the original status.
        if (object.is_object() && object.contains("newPassword")) {
            object.erase("newPassword");
            throwApiError(HttpReply{reply.status, QByteArray::fromStdString(object.dump()), "application/json"});
        }
    } catch (const Json::parse_error&) {
    }
    // Reached for a non-object reply, a reply without the key, or unparsable text, with the reply
    // unchanged.
    throwApiError(reply);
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
    // The reply is fetched through Transport::Background with an empty query, and its status is
    // checked before decoding is handed off.
    const HttpReply r = co_await get("/api/databases", {}, Transport::Background);
    expectStatus(r, {200}, Failure::Structured);
    co_return co_await decodeOffThread(r, &api_client_databases::decodeDatabases);
}

QCoro::Task<DatabaseDetail> ApiClient::getDatabase(QString databaseId)
{
    const HttpReply r = co_await get(databasePath(databaseId));
    expectStatus(r, {200}, Failure::Structured);
    co_return DatabaseDetail::fromJson(r.json());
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

QCoro::Task<DeploymentActionOutcome> ApiClient::reconfigureDatabase(
    QString databaseId, ReconfigureDatabaseRequest request)
{
    // Delegates with default GateOptions.
    return reconfigureDatabase(std::move(databaseId), std::move(request), GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::reconfigureDatabase(
    QString databaseId, ReconfigureDatabaseRequest request, GateOptions gate)
{
    // The four configuration fields are always sent, and the gate flags are merged in after them.
    const Json body = withGate(Json{{"version", jw::str(request.version)}, {"memoryMb", request.memoryMb},
                                   {"cpus", request.cpus}, {"storageGb", request.storageGb}},
        gate);
    const HttpReply r = co_await sendJson("PATCH", databasePath(databaseId, "/configuration"), body);
    expectStatus(r, {202}, Failure::Structured);
    // The outcome sits under the reply's required "deployment" key.
    co_return jr::reqRecord<DeploymentActionOutcome>(r.json(), "deployment");
}

QCoro::Task<DatabaseInstance> ApiClient::updateDatabaseBackupPolicy(
    QString databaseId, UpdateDatabaseBackupPolicyRequest request)
{
    const Json body{{"cron", jw::str(request.cron)}, {"consistent", request.consistent},
        {"retentionDays", request.retentionDays}, {"retentionCount", request.retentionCount}};
    const HttpReply r = co_await sendJson("PUT", databasePath(databaseId, "/backup-policy"), body);
    expectStatus(r, {200}, Failure::Structured);
    co_return DatabaseInstance::fromJson(r.json());
}

QCoro::Task<QString> ApiClient::backupDatabase(QString databaseId, std::optional<bool> consistent)
{
    const QByteArray path = databasePath(databaseId, "/backups");
    // r is not const because each branch assigns it after its own await.
    HttpReply r;
    // With consistent unset the POST carries no body at all. With it set, the body holds only that
    // flag.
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

QCoro::Task<DeploymentActionOutcome> ApiClient::migratePostgresFromBackup(QString databaseId, QString backupId)
{
    return migratePostgresFromBackup(std::move(databaseId), std::move(backupId), GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::migratePostgresFromBackup(
    QString databaseId, QString backupId, GateOptions gate)
{
    const Json body = withGate(Json{{"backupId", jw::str(backupId)}}, gate);
    const HttpReply r = co_await sendJson("POST", databasePath(databaseId, "/migrate-from-backup"), body);
    expectStatus(r, {202}, Failure::Structured);
    // Unlike in reconfigureDatabase, the outcome here is the reply object itself rather than a
    // nested "deployment" key.
    co_return DeploymentActionOutcome::fromJson(jr::object(r.json()));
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
    // duration_cast truncates toward zero, so 90 s is sent as 1 and anything under a minute is
    // sent as 0.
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
    // The reply may hold the secret, so it is parsed through secretReplyJson rather than r.json().
    co_return RevealedSecret::fromJson(secretReplyJson(r));
}

QCoro::Task<QString> ApiClient::downloadSecret(QString secretId)
{
    const HttpReply r = co_await send("POST", secretPath(secretId, "/download"));
    expectStatus(r, {200}, Failure::Structured);
    // The secret is returned as raw reply text, with no JSON decoding.
    co_return r.text();
}

QCoro::Task<RotationResult> ApiClient::rotateSecret(QString secretId)
{
    // Default GateOptions make up the whole body.
    const Json body = GateOptions{}.toJson();
    const HttpReply r = co_await sendJson("POST", secretPath(secretId, "/rotate"), body);
    // The status is checked by hand instead of through expectStatus, so a failed reply that may
    // hold a password is never handed on whole. throwRotationRefusal never returns, so only a 200
    // reaches the decode.
    if (r.status != 200) {
        throwUnsavedCredential(r);
        throwRotationRefusal(r);
    }
    co_return RotationResult::fromJson(secretReplyJson(r));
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
    // Without an expiry the body is an empty object, not an absent one.
    if (expiry)
        body["expiresAt"] = jw::instant(*expiry);
    const HttpReply r = co_await sendJson("PUT", secretPath(secretId, "/grants/" + api::seg(userId)), body);
    expectStatus(r, {200}, Failure::Structured);
    // The reply is decoded as a list of grants.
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
