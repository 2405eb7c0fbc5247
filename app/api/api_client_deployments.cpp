// Deployments: listing, detail, stack actions, the gated rollout actions,
// metadata, revisions and approval requests.
#include "api/decode_off_thread.h"
#include "api/deployments_api.h"

namespace {

// Appends the keys of `extra` to `body`; a key already there keeps its place.
void merge(Json& body, const Json& extra)
{
    // Every key of extra is written into body, so on a clash the value from extra replaces the one
    // already there; callers merge in a fixed order, so the last merge wins.
    for (const auto& [key, value] : extra.items())
        body[key] = value;
}

// The deployment id goes through api::seg before it is appended. Every per-deployment endpoint
// below (detail, action, redeploy, scale, rollback, promote, metadata, revisions) builds on this
// prefix.
QByteArray deploymentPath(const QString& deploymentId)
{
    return "/api/deployments/" + api::seg(deploymentId);
}

// Same pattern for approval requests; approve, reject and cancel each append their own verb to
// this path.
QByteArray requestPath(const QString& requestId)
{
    return "/api/deployment-requests/" + api::seg(requestId);
}

// Bodies are built outside the coroutines: GCC 12 rejects braced JSON
// initializers inside them.
Json commentBody(const QString& comment)
{
    // The comment key is always present, even when the comment is empty.
    return Json{{"comment", jw::str(comment)}};
}

} // namespace

namespace api_client_deployments {
namespace {

// A free function in an inner anonymous namespace, so its address can be handed to
// decodeOffThread; it turns the reply's JSON array into summaries.
QList<DeploymentSummary> decodeDeployments(const HttpReply& reply)
{
    return jr::listOf<DeploymentSummary>(reply.json());
}

} // namespace
} // namespace api_client_deployments

// Shared tail of the rollout actions: it POSTs the JSON body, accepts 200 or 202 as success and
// parses the reply as a DeploymentActionOutcome. Path and body are taken by value, so the
// coroutine frame owns them while it is suspended.
QCoro::Task<DeploymentActionOutcome> ApiClient::postAction(QByteArray path, Json body)
{
    const HttpReply r = co_await sendJson("POST", path, std::move(body));
    expectStatus(r, {200, 202}, Failure::Structured);
    co_return DeploymentActionOutcome::fromJson(r.json());
}

QCoro::Task<QList<DeploymentSummary>> ApiClient::listDeployments()
{
    // Not a coroutine: it just returns the task of the filtered overload with a
    // default-constructed filter.
    return listDeployments(ListDeploymentsRequest{});
}

QCoro::Task<QList<DeploymentSummary>> ApiClient::listDeployments(ListDeploymentsRequest filter)
{
    // Each filter is sent only when it carries a value. An engaged but empty environment or phase
    // counts as absent, and includeRemoved is sent as true or not at all. Example: environment
    // prod, empty q and includeRemoved set give environment=prod plus includeRemoved=true.
    api::Query query;
    if (filter.environment && !filter.environment->isEmpty())
        query.add(QStringLiteral("environment"), *filter.environment);
    if (filter.phase && !filter.phase->isEmpty())
        query.add(QStringLiteral("phase"), *filter.phase);
    if (!filter.q.isEmpty())
        query.add(QStringLiteral("q"), filter.q);
    if (filter.includeRemoved)
        query.add(QStringLiteral("includeRemoved"), QStringLiteral("true"));
    const HttpReply r = co_await get("/api/deployments", query, Transport::Background);
    // The status is checked here, before the body is handed to the decoder.
    expectStatus(r, {200}, Failure::Structured);
    // A fleet's list is decoded off the UI thread.
    co_return co_await decodeOffThread(r, &api_client_deployments::decodeDeployments);
}

QCoro::Task<DeploymentDetail> ApiClient::getDeploymentDetail(QString deploymentId)
{
    const HttpReply r = co_await get(deploymentPath(deploymentId));
    expectStatus(r, {200}, Failure::Structured);
    co_return DeploymentDetail::fromJson(r.json());
}

QCoro::Task<GitReport> ApiClient::getDeploymentGitReport()
{
    // The path is fixed and names no deployment.
    const HttpReply r = co_await get("/api/deployments/git-report");
    expectStatus(r, {200}, Failure::Structured);
    co_return GitReport::fromJson(r.json());
}

// Returns the reply as raw JSON rather than a typed model; the action name goes under the body's
// action key, and only 200 is accepted.
QCoro::Task<Json> ApiClient::deploymentAction(QString deploymentId, QString action)
{
    Json body = Json::object();
    body["action"] = jw::str(action);
    const HttpReply r = co_await sendJson("POST", deploymentPath(deploymentId) + "/action", std::move(body));
    expectStatus(r, {200}, Failure::Structured);
    Json reply = r.json();
    // Called only for its check that the reply is a JSON object; the value it returns is
    // discarded.
    jr::object(reply);
    co_return reply;
}

QCoro::Task<DeploymentActionOutcome> ApiClient::createComposeDeployment(
    QString composeFileId, QMap<QString, QString> env, DeploymentMetadata metadata, QString serverId)
{
    // Not a coroutine: it delegates with default GateOptions and returns that overload's task.
    return createComposeDeployment(
        std::move(composeFileId), std::move(env), std::move(metadata), std::move(serverId), GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::createComposeDeployment(
    QString composeFileId, QMap<QString, QString> env, DeploymentMetadata metadata, QString serverId, GateOptions gate)
{
    // The order of fields matters. The fixed fields go in first, then metadata, then the gate
    // fields. On a shared key the gate fields therefore beat metadata, and metadata beats
    // composeFileId, serverId and env.
    Json body = Json::object();
    body["composeFileId"] = jw::str(composeFileId);
    body["serverId"] = jw::str(serverId);
    body["env"] = jw::textMap(env);
    merge(body, metadata.toJson());
    merge(body, gate.toJson());
    const HttpReply r = co_await sendJson("POST", "/api/deployments", std::move(body));
    // Creation accepts only 202, unlike postAction, which also takes 200.
    expectStatus(r, {202}, Failure::Structured);
    co_return DeploymentActionOutcome::fromJson(r.json());
}

QCoro::Task<DeploymentActionOutcome> ApiClient::redeployDeployment(QString deploymentId)
{
    return redeployDeployment(std::move(deploymentId), GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::redeployDeployment(QString deploymentId, GateOptions gate)
{
    // The gate fields alone form the body.
    auto task = postAction(deploymentPath(deploymentId) + "/redeploy", gate.toJson());
    co_return co_await std::move(task);
}

QCoro::Task<DeploymentActionOutcome> ApiClient::redeployService(QString deploymentId, QString service)
{
    return redeployService(std::move(deploymentId), std::move(service), GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::redeployService(QString deploymentId, QString service, GateOptions gate)
{
    auto task
        = postAction(deploymentPath(deploymentId) + "/services/" + api::enc(service) + "/redeploy", gate.toJson());
    co_return co_await std::move(task);
}

QCoro::Task<DeploymentActionOutcome> ApiClient::scaleService(QString deploymentId, QString service, qint64 replicas)
{
    return scaleService(std::move(deploymentId), std::move(service), replicas, GateOptions{});
}

QCoro::Task<DeploymentActionOutcome> ApiClient::scaleService(
    QString deploymentId, QString service, qint64 replicas, GateOptions gate)
{
    Json body = Json::object();
    // replicas is written as a JSON number before the gate fields are merged in, so a gate key of
    // the same name would replace it.
    body["replicas"] = replicas;
    merge(body, gate.toJson());
    auto task = postAction(deploymentPath(deploymentId) + "/services/" + api::enc(service) + "/scale", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<DeploymentActionOutcome> ApiClient::rollbackDeployment(QString deploymentId, GateOptions gate,
    std::optional<qint64> revision, std::optional<QString> versionId, std::optional<QString> gitCommit)
{
    Json body = Json::object();
    // Each selector is sent only when set; with none set, the body holds only the gate fields.
    // Example: revision 3 with no versionId or gitCommit gives revision: 3 plus the gate keys.
    if (revision)
        body["revision"] = *revision;
    if (versionId)
        body["versionId"] = jw::str(*versionId);
    if (gitCommit)
        body["gitCommit"] = jw::str(*gitCommit);
    merge(body, gate.toJson());
    auto task = postAction(deploymentPath(deploymentId) + "/rollback", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<DeploymentActionOutcome> ApiClient::promoteDeployment(
    QString deploymentId, QString environment, GateOptions gate, DeploymentMetadata metadata, QString serverId)
{
    // The metadata object is the base of the body, so every metadata key is sent unless a later
    // line overwrites it.
    Json body = metadata.toJson();
    body["serverId"] = jw::str(serverId);
    // The target environment replaces the metadata's in place.
    body["environment"] = jw::str(environment);
    // Gate fields merge last, so they override serverId, environment and metadata on any shared
    // key.
    merge(body, gate.toJson());
    auto task = postAction(deploymentPath(deploymentId) + "/promote", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<void> ApiClient::updateDeploymentMetadata(QString deploymentId, DeploymentMetadata metadata)
{
    // Only 204 is accepted, and nothing is read from the reply.
    const HttpReply r = co_await sendJson("PATCH", deploymentPath(deploymentId) + "/metadata", metadata.toJson());
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QList<DeploymentRevision>> ApiClient::listDeploymentRevisions(QString deploymentId)
{
    const HttpReply r = co_await get(deploymentPath(deploymentId) + "/revisions");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DeploymentRevision>(r.json());
}

QCoro::Task<DeploymentRevision> ApiClient::getDeploymentRevision(QString deploymentId, qint64 revision)
{
    // The revision number is written in decimal into the path; for example, 7 gives
    // .../revisions/7.
    const HttpReply r = co_await get(deploymentPath(deploymentId) + "/revisions/" + QByteArray::number(revision));
    expectStatus(r, {200}, Failure::Structured);
    co_return DeploymentRevision::fromJson(r.json());
}

QCoro::Task<QList<DeploymentRequest>> ApiClient::listDeploymentRequests()
{
    const HttpReply r = co_await get("/api/deployment-requests", api::Query());
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<DeploymentRequest>(r.json());
}

QCoro::Task<DeploymentActionOutcome> ApiClient::approveDeploymentRequest(QString requestId, QString comment)
{
    // Approval goes through postAction and returns an outcome. Reject and cancel below expect 204
    // and return nothing.
    auto task = postAction(requestPath(requestId) + "/approve", commentBody(comment));
    co_return co_await std::move(task);
}

QCoro::Task<void> ApiClient::rejectDeploymentRequest(QString requestId, QString comment)
{
    // Same comment body as approve; a successful reject has no reply body to read.
    const HttpReply r = co_await sendJson("POST", requestPath(requestId) + "/reject", commentBody(comment));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::cancelDeploymentRequest(QString requestId, QString comment)
{
    const HttpReply r = co_await sendJson("POST", requestPath(requestId) + "/cancel", commentBody(comment));
    expectStatus(r, {204}, Failure::Structured);
}
