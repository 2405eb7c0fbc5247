// Image builds, the stack catalogue and deployment backups.
#include "api/builds_api.h"

QCoro::Task<ImageBuild> ApiClient::getBuild(QString buildId)
{
    const HttpReply r = co_await get("/api/builds/" + api::seg(buildId));
    expectStatus(r, {200}, Failure::Structured);
    co_return ImageBuild::fromJson(r.json());
}

QCoro::Task<QList<ImageBuild>> ApiClient::listDeploymentBuilds(QString deploymentId)
{
    const HttpReply r = co_await get("/api/deployments/" + api::seg(deploymentId) + "/builds");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<ImageBuild>(r.json());
}

QCoro::Task<void> ApiClient::cancelBuild(QString buildId)
{
    const HttpReply r = co_await send("POST", "/api/builds/" + api::seg(buildId) + "/cancel");
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QString> ApiClient::pushBuild(QString buildId, QString registryId, QString repository)
{
    Json body = Json::object();
    body["registryId"] = jw::str(registryId);
    body["repository"] = jw::str(repository);
    // The reply must carry an "imageRef" text, and that text is what the caller gets back.
    const HttpReply r = co_await sendJson("POST", "/api/builds/" + api::seg(buildId) + "/push", std::move(body));
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::reqText(r.json(), "imageRef");
}

QCoro::Task<QList<StackSummary>> ApiClient::listStacks()
{
    const HttpReply r = co_await get("/api/stacks");
    // The Failure mode differs between endpoints in this file. Stack and backup listing use
    // BodyText, build calls use Structured, and backup creation and restore use ErrorField.
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<StackSummary>(r.json());
}

QCoro::Task<QString> ApiClient::createDeployment(QMap<QString, QString> env, QString serverId, QString stackId)
{
    Json body = Json::object();
    body["stackId"] = jw::str(stackId);
    body["serverId"] = jw::str(serverId);
    // env is always written, so an empty map still sends an "env" key.
    body["env"] = jw::textMap(env);
    const HttpReply r = co_await sendJson("POST", "/api/deployments", std::move(body));
    // 202 (Accepted) is the only passing status. The caller gets the required "deploymentId" text
    // from the reply.
    expectStatus(r, {202}, Failure::Structured);
    co_return jr::reqText(r.json(), "deploymentId");
}

QCoro::Task<QList<Backup>> ApiClient::listBackups(QString deploymentId)
{
    const HttpReply r = co_await get("/api/deployments/" + api::seg(deploymentId) + "/backups");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<Backup>(r.json());
}

QCoro::Task<QString> ApiClient::createBackup(QString deploymentId)
{
    const HttpReply r = co_await send("POST", "/api/deployments/" + api::seg(deploymentId) + "/backups");
    expectStatus(r, {202}, Failure::ErrorField);
    // The new backup's id is the required "backupId" text of the 202 reply.
    co_return jr::reqText(r.json(), "backupId");
}

QCoro::Task<void> ApiClient::restoreBackup(QString backupId)
{
    const HttpReply r = co_await send("POST", "/api/backups/" + api::seg(backupId) + "/restore");
    // On success the reply body is not read.
    expectStatus(r, {202}, Failure::ErrorField);
}
