/*
 * Client calls for Kubernetes clusters, workloads, pod logs and Helm releases, returning raw JSON
 * rather than typed models. objectAnswer checks that a reply is a single object, and
 * objectListAnswer checks for an array whose every element is an object. Paths are built from
 * clusterPath, workloadPath and helmPath, with each id, namespace and name passed through
 * api::enc. Calls that take dryRun attach dryRunQuery's result. The two create calls expect 200
 * for a dry run but 201 for a real one.
 */
#include "api/api_client.h"
#include "models/json_read.h"
#include "models/kubernetes.h"

namespace {

QByteArray clusterPath(const QString& clusterId)
{
    return "/api/kubernetes/clusters/" + api::enc(clusterId);
}

QByteArray workloadPath(const QString& clusterId, const QString& ns, const QString& name)
{
    // Namespace and name are separate encoded segments; for example, cluster c1, namespace default
    // and name web give .../clusters/c1/workloads/default/web.
    return clusterPath(clusterId) + "/workloads/" + api::enc(ns) + "/" + api::enc(name);
}

QByteArray helmPath(const QString& clusterId, const QString& ns, const QString& release)
{
    return clusterPath(clusterId) + "/helm/" + api::enc(ns) + "/" + api::enc(release);
}

// Only dry runs carry a query; the real request has none at all.
std::optional<api::Query> dryRunQuery(bool dryRun)
{
    if (!dryRun)
        return std::nullopt;
    api::Query q;
    q.add(QStringLiteral("dryRun"), QStringLiteral("true"));
    return q;
}

Json objectAnswer(const HttpReply& r)
{
    Json value = r.json();
    // Called for its check that the reply is a JSON object; the checked value is then returned.
    jr::object(value);
    return value;
}

// The pages read every element key by key, so each one must be an object.
QList<Json> objectListAnswer(const HttpReply& r)
{
    const Json value = r.json();
    // The message names the type actually received, for example: expected a JSON array, got
    // object.
    if (!value.is_array())
        jr::typeError(std::string("expected a JSON array, got ") + value.type_name());
    QList<Json> out;
    out.reserve(qsizetype(value.size()));
    // Each element goes through jr::object, so a single non-object element fails the whole list.
    for (const auto& element : value)
        out.append(jr::object(element));
    return out;
}

} // namespace

QCoro::Task<QList<Json>> ApiClient::listKubernetesClusters()
{
    const HttpReply r = co_await get("/api/kubernetes/clusters");
    expectStatus(r, {200}, Failure::Structured);
    co_return objectListAnswer(r);
}

QCoro::Task<void> ApiClient::addKubernetesCluster(QString name, QString kubeconfig)
{
    const HttpReply r = co_await sendJson("POST", "/api/kubernetes/clusters", k8s::clusterConnection(name, kubeconfig));
    expectStatus(r, {201}, Failure::Structured);
}

QCoro::Task<void> ApiClient::createLocalKubernetesCluster(QString name)
{
    const HttpReply r = co_await sendJson("POST", "/api/kubernetes/local-clusters", k8s::localCluster(name));
    expectStatus(r, {201}, Failure::Structured);
}

QCoro::Task<void> ApiClient::removeKubernetesCluster(QString clusterId)
{
    const HttpReply r = co_await del(clusterPath(clusterId));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::deleteLocalKubernetesCluster(QString clusterId)
{
    const HttpReply r = co_await del("/api/kubernetes/local-clusters/" + api::enc(clusterId));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<Json> ApiClient::kubernetesOverview(QString clusterId, std::optional<QString> ns)
{
    std::optional<api::Query> q;
    // The namespace is sent whenever ns is engaged, even when it holds an empty string; with
    // nullopt no query is passed at all.
    if (ns) {
        q.emplace();
        q->add(QStringLiteral("namespace"), *ns);
    }
    const HttpReply r = co_await get(clusterPath(clusterId) + "/overview", q);
    expectStatus(r, {200}, Failure::Structured);
    co_return objectAnswer(r);
}

QCoro::Task<QString> ApiClient::kubernetesPodLogs(QString clusterId, QString ns, QString pod)
{
    const HttpReply r = co_await get(clusterPath(clusterId) + "/pods/" + api::enc(ns) + "/" + api::enc(pod) + "/logs");
    expectStatus(r, {200}, Failure::Structured);
    // The log body is returned whole as text, with no JSON parsing.
    co_return r.text();
}

QCoro::Task<Json> ApiClient::deployKubernetesWorkload(QString clusterId, Json request, bool dryRun)
{
    const HttpReply r
        = co_await sendJson("POST", clusterPath(clusterId) + "/workloads", std::move(request), dryRunQuery(dryRun));
    // A dry run must answer 200 and a real deploy 201; in each case the other code also counts as
    // a failure.
    expectStatus(r, {dryRun ? 200 : 201}, Failure::Structured);
    co_return objectAnswer(r);
}

QCoro::Task<Json> ApiClient::updateKubernetesWorkload(
    QString clusterId, QString ns, QString name, Json request, bool dryRun)
{
    const HttpReply r
        = co_await sendJson("PUT", workloadPath(clusterId, ns, name), std::move(request), dryRunQuery(dryRun));
    // Unlike the create calls, update expects 200 whether or not it is a dry run.
    expectStatus(r, {200}, Failure::Structured);
    co_return objectAnswer(r);
}

QCoro::Task<void> ApiClient::deleteKubernetesWorkload(QString clusterId, QString ns, QString name)
{
    const HttpReply r = co_await del(workloadPath(clusterId, ns, name));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<QList<Json>> ApiClient::kubernetesRevisions(QString clusterId, QString ns, QString name)
{
    const HttpReply r = co_await get(workloadPath(clusterId, ns, name) + "/revisions");
    expectStatus(r, {200}, Failure::Structured);
    co_return objectListAnswer(r);
}

QCoro::Task<void> ApiClient::rollbackKubernetesWorkload(
    QString clusterId, QString ns, QString name, qint64 revision, bool dryRun)
{
    // The body comes from k8s::rollback with the target revision; 200 is expected, and the reply
    // is not read.
    const HttpReply r = co_await sendJson(
        "POST", workloadPath(clusterId, ns, name) + "/rollback", k8s::rollback(revision), dryRunQuery(dryRun));
    expectStatus(r, {200}, Failure::Structured);
}

QCoro::Task<Json> ApiClient::deployKubernetesOllama(QString clusterId, Json request, bool dryRun)
{
    const HttpReply r
        = co_await sendJson("POST", clusterPath(clusterId) + "/ai/ollama", std::move(request), dryRunQuery(dryRun));
    // Same status split as deployKubernetesWorkload: 200 for a dry run, 201 otherwise.
    expectStatus(r, {dryRun ? 200 : 201}, Failure::Structured);
    co_return objectAnswer(r);
}

QCoro::Task<QList<Json>> ApiClient::kubernetesHelmReleases(QString clusterId, QString ns)
{
    api::Query q;
    // namespace is always sent, even when empty.
    q.add(QStringLiteral("namespace"), ns);
    const HttpReply r = co_await get(clusterPath(clusterId) + "/helm", q);
    expectStatus(r, {200}, Failure::Structured);
    co_return objectListAnswer(r);
}

QCoro::Task<QList<Json>> ApiClient::kubernetesHelmHistory(QString clusterId, QString ns, QString release)
{
    const HttpReply r = co_await get(helmPath(clusterId, ns, release) + "/history");
    expectStatus(r, {200}, Failure::Structured);
    co_return objectListAnswer(r);
}

QCoro::Task<void> ApiClient::rollbackKubernetesHelm(QString clusterId, QString ns, QString release, qint64 revision)
{
    // Helm rollback takes no dry run and expects 204, unlike the workload rollback's 200.
    const HttpReply r
        = co_await sendJson("POST", helmPath(clusterId, ns, release) + "/rollback", k8s::rollback(revision));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<void> ApiClient::uninstallKubernetesHelm(QString clusterId, QString ns, QString release)
{
    const HttpReply r = co_await del(helmPath(clusterId, ns, release));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<Json> ApiClient::applyKubernetesHelmChart(QString clusterId, Json request, bool dryRun)
{
    const HttpReply r
        = co_await sendJson("POST", clusterPath(clusterId) + "/helm", std::move(request), dryRunQuery(dryRun));
    // Applying a chart expects 200 with or without dryRun.
    expectStatus(r, {200}, Failure::Structured);
    co_return objectAnswer(r);
}
