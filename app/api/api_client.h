#pragma once
// The one client of the control plane. Each endpoint area declares its
// operations in its own section below and defines them in api_client_<area>.cpp.
#include "api/api_exception.h"
#include "api/http_reply.h"
#include "api/json.h"
#include "api/request_path.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

// --- records of the endpoint areas (one include per area)
// area: session and servers
#include "api/enrollment_token.h"
#include "models/server.h"
#include "models/session.h"

// area: containers, images, networks, volumes

// area: alerts and insights
#include "models/alert.h"

// area: kubernetes and helm
#include "models/kubernetes.h"

// area: compose, deployments, builds, git, governance, preview
#include "models/compose.h"
#include "models/git.h"
#include "models/preview_drift.h"

// area: databases and postgres

class QNetworkAccessManager;

class ApiClient : public QObject {
    Q_OBJECT

public:
    // The control plane's address fixed at build time (plain HTTP on localhost:8080).
    static QString defaultBaseUrl();

    explicit ApiClient(QObject* parent = nullptr);
    // Tests point the client at their own fake control plane.
    explicit ApiClient(const QString& baseUrl, QObject* parent = nullptr);
    ~ApiClient() override;

    const QString baseUrl;
    std::optional<QString> token;
    std::function<void()> onUnauthorized;
    std::function<void(const QString&)> onTokenRenewed;

    // "Content-Type" and, while a token is held, "Authorization".
    QList<std::pair<QByteArray, QByteArray>> headers() const;

    // ---- live stream addresses
    QUrl serverStreamUri(const QString& serverId) const;
    QUrl containerLogsStreamUri(const QString& serverId, const QString& containerId,
                                const std::optional<QDateTime>& since = {},
                                const std::optional<QDateTime>& until = {},
                                const QStringList& with = {}) const;
    QUrl containerExecUri(const QString& serverId, const QString& containerId) const;
    QUrl hostExecUri(const QString& serverId) const;
    QUrl buildStreamUri(const QString& buildId) const;
    QUrl deploymentStreamUri(const QString& deploymentId) const;

    // ---- request plumbing used by the endpoint operations
    enum class Headers {
        Standard,        // headers()
        ContentTypeOnly, // "Content-Type" alone, never "Authorization"
        None,            // no header at all
        OctetStream,     // headers() with "Content-Type" "application/octet-stream"
    };
    // Sends `method` to baseUrl + path (+ "?" + query when a query is given, even
    // an empty one) and returns the complete reply. No HTTP status at all raises
    // NetworkException.
    QCoro::Task<HttpReply> send(QByteArray method, QByteArray path, std::optional<api::Query> query = {},
                                std::optional<QByteArray> body = {}, Headers headers = Headers::Standard);
    QCoro::Task<HttpReply> get(QByteArray path, std::optional<api::Query> query = {});
    QCoro::Task<HttpReply> del(QByteArray path, std::optional<api::Query> query = {});
    // A JSON body with the standard headers.
    QCoro::Task<HttpReply> sendJson(QByteArray method, QByteArray path, Json body,
                                    std::optional<api::Query> query = {});

    // ==== endpoint operations, one section per area ====

    // ---- session, account and settings
    // Sign-in and local session send no token and store none: the caller hands
    // the token to the session gate.
    QCoro::Task<QString> login(QString email, QString password);
    QCoro::Task<QString> localSession();
    QCoro::Task<AppUser> getMe();
    // A 200 reply with a "token" replaces `token`, then calls onTokenRenewed.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<QList<AppUser>> listUsers();
    QCoro::Task<void> createUser(QString email, QString password, QString role);
    QCoro::Task<void> deleteUser(QString userId);
    QCoro::Task<void> resetUserPassword(QString userId, QString password);
    QCoro::Task<void> updateUserRole(QString userId, QString role);
    // The settings as the raw reply object (read its flags with accessFlag).
    QCoro::Task<Json> getAccessSettings();
    // "password" is sent only when given, also when empty.
    QCoro::Task<Json> updateAccessSettings(bool requireLocalLogin, std::optional<QString> password);

    // ---- servers
    QCoro::Task<QList<Server>> listServers();
    QCoro::Task<ServerDetail> getServerDetail(QString serverId);
    // `since` is sent as given, e.g. "15m" or "6h".
    QCoro::Task<QList<MetricSample>> getServerMetrics(QString serverId, QString since);
    // Refusals carry the control plane's "error" text, else the trimmed reply.
    QCoro::Task<void> removeServer(QString serverId);
    QCoro::Task<EnrollmentToken> createEnrollmentToken();

    // ---- containers

    // ---- images, registries and image policy

    // ---- networks and volumes

    // ---- alerts and resource insights
    QCoro::Task<QList<ContainerAlertRule>> listContainerAlertRules();
    // "status" is "all" with resolved alerts, else "open".
    QCoro::Task<QList<ContainerAlert>> listContainerAlerts(bool includeResolved);
    // The new rule's id.
    QCoro::Task<QString> createContainerAlertRule(ContainerAlertRule rule);
    QCoro::Task<void> updateContainerAlertRule(ContainerAlertRule rule);
    QCoro::Task<void> deleteContainerAlertRule(QString ruleId);
    QCoro::Task<void> acknowledgeContainerAlert(QString alertId);
    // With limits, all four are sent as query keys (zeros included).
    QCoro::Task<ContainerInsights> getContainerInsights(QString serverId, QString containerId,
                                                        std::optional<ResourceLimits> currentLimits = {});

    // ---- kubernetes and helm
    // Answers are raw JSON objects (lists: every element an object). Cluster ids,
    // namespaces, names, pods and releases travel percent-encoded. A dry run adds
    // "dryRun=true" to the same request.
    QCoro::Task<QList<Json>> listKubernetesClusters();
    QCoro::Task<void> addKubernetesCluster(QString name, QString kubeconfig);
    QCoro::Task<void> createLocalKubernetesCluster(QString name);
    QCoro::Task<void> removeKubernetesCluster(QString clusterId);
    QCoro::Task<void> deleteLocalKubernetesCluster(QString clusterId);
    // Without a namespace the overview covers all of them.
    QCoro::Task<Json> kubernetesOverview(QString clusterId, std::optional<QString> ns = {});
    QCoro::Task<QString> kubernetesPodLogs(QString clusterId, QString ns, QString pod);
    QCoro::Task<Json> deployKubernetesWorkload(QString clusterId, Json request, bool dryRun = false);
    QCoro::Task<Json> updateKubernetesWorkload(QString clusterId, QString ns, QString name, Json request,
                                               bool dryRun = false);
    QCoro::Task<void> deleteKubernetesWorkload(QString clusterId, QString ns, QString name);
    QCoro::Task<QList<Json>> kubernetesRevisions(QString clusterId, QString ns, QString name);
    QCoro::Task<void> rollbackKubernetesWorkload(QString clusterId, QString ns, QString name, qint64 revision,
                                                 bool dryRun = false);
    QCoro::Task<Json> deployKubernetesOllama(QString clusterId, Json request, bool dryRun = false);
    QCoro::Task<QList<Json>> kubernetesHelmReleases(QString clusterId, QString ns);
    QCoro::Task<QList<Json>> kubernetesHelmHistory(QString clusterId, QString ns, QString release);
    QCoro::Task<void> rollbackKubernetesHelm(QString clusterId, QString ns, QString release, qint64 revision);
    QCoro::Task<void> uninstallKubernetesHelm(QString clusterId, QString ns, QString release);
    QCoro::Task<Json> applyKubernetesHelmChart(QString clusterId, Json request, bool dryRun = false);

    // ---- compose files and variable groups
    QCoro::Task<QList<ComposeFile>> listComposeFiles();
    QCoro::Task<ComposeFile> createComposeFile(QString name, QString content);
    QCoro::Task<ComposeFile> updateComposeFile(QString composeFileId, QString name, QString content);
    QCoro::Task<void> deleteComposeFile(QString composeFileId);
    QCoro::Task<ComposeParseResult> parseComposeYaml(QString content);
    // The YAML text the control plane renders from the drafts.
    QCoro::Task<QString> renderComposeYaml(QList<ComposeServiceDraft> services);
    QCoro::Task<QList<ComposeFileVersionSummary>> listComposeFileVersions(QString composeFileId);
    QCoro::Task<ComposeFileVersion> getComposeFileVersion(QString composeFileId, QString versionId);
    QCoro::Task<ComposeFile> restoreComposeFileVersion(QString composeFileId, QString versionId);
    QCoro::Task<ComposeGitSyncResult> syncComposeFile(QString composeFileId);
    QCoro::Task<QList<EnvVarGroup>> listEnvVarGroups();
    QCoro::Task<EnvVarGroup> createEnvVarGroup(QString name, QString environment, QList<EnvVariable> variables);
    QCoro::Task<EnvVarGroup> updateEnvVarGroup(QString groupId, QString name, QString environment,
                                               QList<EnvVariable> variables);
    QCoro::Task<void> deleteEnvVarGroup(QString groupId);

    // ---- deployments

    // ---- builds, stacks and backups

    // ---- git repositories and reports
    QCoro::Task<QList<GitRepository>> listGitRepositories();
    // An empty token sends no "token" key.
    QCoro::Task<std::pair<GitRepository, GitWebhookInfo>> createGitRepository(QString defaultBranch, QString name,
                                                                              QString provider, QString token,
                                                                              QString url, QString username);
    // Without a token the stored one is kept.
    QCoro::Task<GitRepository> updateGitRepository(QString repositoryId, QString defaultBranch, QString name,
                                                   QString provider, std::optional<QString> token, QString url,
                                                   QString username);
    QCoro::Task<void> deleteGitRepository(QString repositoryId);
    QCoro::Task<GitWebhookInfo> getGitWebhook(QString repositoryId);
    QCoro::Task<GitWebhookInfo> rotateGitWebhookSecret(QString repositoryId);
    QCoro::Task<GitRefs> listGitRefs(QString repositoryId);
    QCoro::Task<GitFilePreview> previewGitFile(QString repositoryId, QString path, QString ref);
    QCoro::Task<ComposeFile> importGitComposeFile(QString repositoryId, QString name, QString path, QString ref);
    QCoro::Task<ComposeFile> generateGitComposeFile(QString repositoryId, QString contextPath, QString dockerfile,
                                                    QStringList envKeys, QString name, qint64 port, QString ref);
    // An empty ref sends "limit" alone.
    QCoro::Task<QList<GitCommit>> listComposeFileCommits(QString composeFileId, QString ref);

    // ---- governance

    // ---- deployment preview and drift
    QCoro::Task<DeploymentPreview> previewDeployment(QString composeFileId, QMap<QString, QString> env,
                                                     QString serverId);
    QCoro::Task<DriftReport> getDeploymentDrift(QString deploymentId);

    // ---- databases

    // ---- postgres administration

private:
    QUrl streamUri(const QByteArray& path, api::Query query) const;

    QNetworkAccessManager* http_;
};
