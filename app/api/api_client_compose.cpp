// Compose files, their versions and Git sync, and environment-variable groups.
#include "api/compose_api.h"

// Create and update share this body, so both always send name and content, even when only one of
// them changed.
static Json nameAndContent(const QString& name, const QString& content)
{
    Json body = Json::object();
    body["name"] = jw::str(name);
    body["content"] = jw::str(content);
    return body;
}

QCoro::Task<QList<ComposeFile>> ApiClient::listComposeFiles()
{
    const HttpReply r = co_await get("/api/compose-files");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<ComposeFile>(r.json());
}

QCoro::Task<ComposeFile> ApiClient::createComposeFile(QString name, QString content)
{
    // The reply to a 201 is decoded as the stored file, so the caller gets the record as the
    // server holds it rather than its own input.
    const HttpReply r = co_await sendJson("POST", "/api/compose-files", nameAndContent(name, content));
    expectStatus(r, {201}, Failure::BodyText);
    co_return ComposeFile::fromJson(r.json());
}

QCoro::Task<ComposeFile> ApiClient::updateComposeFile(QString composeFileId, QString name, QString content)
{
    // Although the method is PATCH, both fields are still sent through nameAndContent. The updated
    // file comes back with 200.
    const HttpReply r
        = co_await sendJson("PATCH", "/api/compose-files/" + api::seg(composeFileId), nameAndContent(name, content));
    expectStatus(r, {200}, Failure::BodyText);
    co_return ComposeFile::fromJson(r.json());
}

QCoro::Task<void> ApiClient::deleteComposeFile(QString composeFileId)
{
    const HttpReply r = co_await del("/api/compose-files/" + api::seg(composeFileId));
    // Delete and Git sync read failures as Structured. The other compose-file calls here use
    // BodyText.
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<ComposeParseResult> ApiClient::parseComposeYaml(QString content)
{
    Json body = Json::object();
    body["content"] = jw::str(content);
    // Parsing is done by the server. The client sends only the raw YAML text and decodes the
    // ComposeParseResult.
    const HttpReply r = co_await sendJson("POST", "/api/compose-files/parse", std::move(body));
    expectStatus(r, {200}, Failure::BodyText);
    co_return ComposeParseResult::fromJson(r.json());
}

QCoro::Task<QString> ApiClient::renderComposeYaml(QList<ComposeServiceDraft> services)
{
    // Drafts keep their input order in the array, and an empty list sends "services": []. The
    // rendered YAML returns as the required "content" text.
    Json drafts = Json::array();
    for (const auto& service : services)
        drafts.push_back(service.toJson());
    Json body = Json::object();
    body["services"] = std::move(drafts);
    const HttpReply r = co_await sendJson("POST", "/api/compose-files/render", std::move(body));
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::reqText(r.json(), "content");
}

QCoro::Task<QList<ComposeFileVersionSummary>> ApiClient::listComposeFileVersions(QString composeFileId)
{
    const HttpReply r = co_await get("/api/compose-files/" + api::seg(composeFileId) + "/versions");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<ComposeFileVersionSummary>(r.json());
}

QCoro::Task<ComposeFileVersion> ApiClient::getComposeFileVersion(QString composeFileId, QString versionId)
{
    const HttpReply r
        = co_await get("/api/compose-files/" + api::seg(composeFileId) + "/versions/" + api::seg(versionId));
    expectStatus(r, {200}, Failure::BodyText);
    co_return ComposeFileVersion::fromJson(r.json());
}

QCoro::Task<ComposeFile> ApiClient::restoreComposeFileVersion(QString composeFileId, QString versionId)
{
    // Restore is a POST with no body. The reply is the compose file after the restore, decoded the
    // same way as in create and update.
    const HttpReply r = co_await send(
        "POST", "/api/compose-files/" + api::seg(composeFileId) + "/versions/" + api::seg(versionId) + "/restore");
    expectStatus(r, {200}, Failure::BodyText);
    co_return ComposeFile::fromJson(r.json());
}

QCoro::Task<ComposeGitSyncResult> ApiClient::syncComposeFile(QString composeFileId)
{
    // Sync takes no body. The reply is decoded into a ComposeGitSyncResult.
    const HttpReply r = co_await send("POST", "/api/compose-files/" + api::seg(composeFileId) + "/git/sync");
    expectStatus(r, {200}, Failure::Structured);
    co_return ComposeGitSyncResult::fromJson(r.json());
}

QCoro::Task<QList<EnvVarGroup>> ApiClient::listEnvVarGroups()
{
    // An empty api::Query is passed explicitly, so the request goes out without parameters.
    const HttpReply r = co_await get("/api/env-var-groups", api::Query());
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<EnvVarGroup>(r.json());
}

// Create and update share this body. All three keys are always present and variables are
// serialised in list order, so a PATCH always carries the full variable list.
static Json envVarGroupBody(const QString& name, const QString& environment, const QList<EnvVariable>& variables)
{
    Json list = Json::array();
    for (const auto& variable : variables)
        list.push_back(variable.toJson());
    Json body = Json::object();
    body["name"] = jw::str(name);
    body["environment"] = jw::str(environment);
    body["variables"] = std::move(list);
    return body;
}

QCoro::Task<EnvVarGroup> ApiClient::createEnvVarGroup(QString name, QString environment, QList<EnvVariable> variables)
{
    const HttpReply r = co_await sendJson("POST", "/api/env-var-groups", envVarGroupBody(name, environment, variables));
    expectStatus(r, {201}, Failure::BodyText);
    co_return EnvVarGroup::fromJson(r.json());
}

QCoro::Task<EnvVarGroup> ApiClient::updateEnvVarGroup(
    QString groupId, QString name, QString environment, QList<EnvVariable> variables)
{
    const HttpReply r = co_await sendJson(
        "PATCH", "/api/env-var-groups/" + api::seg(groupId), envVarGroupBody(name, environment, variables));
    expectStatus(r, {200}, Failure::BodyText);
    co_return EnvVarGroup::fromJson(r.json());
}

QCoro::Task<void> ApiClient::deleteEnvVarGroup(QString groupId)
{
    const HttpReply r = co_await del("/api/env-var-groups/" + api::seg(groupId));
    // Delete expects 204, and nothing is decoded on success.
    expectStatus(r, {204}, Failure::BodyText);
}
