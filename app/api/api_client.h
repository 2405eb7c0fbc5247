#pragma once
// The one client of the control plane. Each endpoint area declares its operations in its own section
// below and defines them in api_client_<area>.cpp. The records are only declared here: a source that
// calls an area's operations includes that area's header (api/containers_api.h, ...), which brings
// the records they take and give. The raw-JSON areas (kubernetes and helm, postgres administration)
// need no more than this header.
#include "api/api_exception.h"
#include "api/http_reply.h"
#include "api/request_path.h"
#include "models/json.h"
#include "models/records_fwd.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct EnrollmentToken;
class BackgroundHttp;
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
    // Given the token that the refused request carried, which may no longer be `token`.
    std::function<void(const QString& refusedToken)> onUnauthorized;
    std::function<void(const QString&)> onTokenRenewed;

    // "Content-Type" and, while a token is held, "Authorization".
    QList<std::pair<QByteArray, QByteArray>> headers() const;

    // The requests sent whose answer has not been read yet, on either transport.
    int openRequests() const { return openRequests_; }

    // ---- live stream addresses (an invalid QUrl when an id is empty: nothing is sent)
    QUrl serverStreamUri(const QString& serverId) const;
    QUrl containerLogsStreamUri(const QString& serverId, const QString& containerId,
        const std::optional<QDateTime>& since = {}, const std::optional<QDateTime>& until = {},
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
    // Where the reply's bytes are read. Both give the same reply and raise the same failures.
    enum class Transport {
        Main,       // on the client's thread
        Background, // on the client's own network thread, for the fleet-wide lists: their megabytes
                    // never pass through the UI thread before they are decoded
    };
    // Sends `method` to baseUrl + path (+ "?" + query when a query is given, even
    // an empty one) and returns the complete reply. No HTTP status at all, or a transfer
    // that broke after it (a reset, a body that cannot be decompressed), raises NetworkException;
    // a client destroyed meanwhile raises NetworkException "The request was cancelled".
    QCoro::Task<HttpReply> send(QByteArray method, QByteArray path, std::optional<api::Query> query = {},
        std::optional<QByteArray> body = {}, Headers headers = Headers::Standard,
        Transport transport = Transport::Main);
    QCoro::Task<HttpReply> get(
        QByteArray path, std::optional<api::Query> query = {}, Transport transport = Transport::Main);
    QCoro::Task<HttpReply> del(QByteArray path, std::optional<api::Query> query = {});
    // A JSON body with the standard headers.
    QCoro::Task<HttpReply> sendJson(
        QByteArray method, QByteArray path, Json body, std::optional<api::Query> query = {});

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
    QCoro::Task<QList<FleetContainer>> listContainers();
    QCoro::Task<QList<FleetContainer>> listContainers(ContainerListFilter filter);
    // listContainers in two steps, for pages that decode a large fleet off the UI thread: the
    // reply as it came, and its decoding (thread-safe; raises what listContainers raises).
    QCoro::Task<HttpReply> fetchContainerList();
    QCoro::Task<HttpReply> fetchContainerList(ContainerListFilter filter);
    static QList<FleetContainer> decodeContainerList(const HttpReply& reply);
    QCoro::Task<QList<BulkActionResult>> bulkContainerAction(
        QList<BulkActionTarget> targets, QString action, bool force = false);
    QCoro::Task<ContainerDetail> inspectContainer(QString serverId, QString containerId);
    // "start", "stop", "restart", "pause", "resume", "kill" or "remove".
    QCoro::Task<ContainerOpResult> containerAction(
        QString serverId, QString containerId, QString action, bool force = false);
    QCoro::Task<ContainerOpResult> createContainer(QString serverId, ContainerConfig config);
    QCoro::Task<ContainerOpResult> recreateContainer(QString serverId, QString containerId, ContainerConfig config);
    QCoro::Task<ContainerOpResult> cloneContainer(QString serverId, QString containerId, QString newName);
    QCoro::Task<ContainerOpResult> renameContainer(QString serverId, QString containerId, QString newName);
    QCoro::Task<ContainerOpResult> updateResourceLimits(QString serverId, QString containerId, ResourceLimits limits);
    QCoro::Task<ContainerOpResult> updateRestartPolicy(
        QString serverId, QString containerId, QString policyName, qint64 maxRetryCount);
    QCoro::Task<ContainerOpResult> rollbackContainer(QString serverId, QString containerId);
    QCoro::Task<QList<ImageRollbackEntry>> listImageRollbackHistory(QString serverId, QString containerId);
    QCoro::Task<QList<ContainerEvent>> listContainerEvents(QString serverId, QString containerId);
    QCoro::Task<QList<ContainerResourceUsage>> getContainerMetrics(QString serverId, QString containerId);
    // The log text as the control plane sends it.
    QCoro::Task<QString> downloadContainerLogs(QString serverId, QString containerId,
        std::optional<QDateTime> since = {}, std::optional<QDateTime> until = {});
    QCoro::Task<LogAnalysis> analyzeContainerLogs(QString serverId, QString containerId);
    // Whether log analysis is available; any status but 200 means no.
    QCoro::Task<bool> aiConfigured();
    QCoro::Task<PortConflictResult> checkPortConflict(QString serverId, int hostPort, QString protocol);
    QCoro::Task<QList<Schedule>> listSchedules(QString containerId);
    // The new schedule's id.
    QCoro::Task<QString> createSchedule(QString action, QString containerId, QString containerName,
        QString scheduleType, QString serverId, std::optional<QString> cronExpr = {},
        std::optional<QDateTime> runOnceAt = {});
    QCoro::Task<void> updateScheduleEnabled(QString scheduleId, bool enabled);
    QCoro::Task<void> deleteSchedule(QString scheduleId);

    // ---- images, registries and image policy
    // All servers when the server id is empty.
    QCoro::Task<QList<ImageSummary>> listImages(QString serverId = {});
    QCoro::Task<ImageDetail> inspectImage(QString serverId, QString imageId);
    QCoro::Task<ImageOpResult> removeImage(QString serverId, QString imageId, bool force = false);
    // `all` removes every unused image, otherwise only the dangling ones.
    QCoro::Task<ImageOpResult> pruneImages(QString serverId, bool all);
    QCoro::Task<ImageOpResult> pullImage(QString serverId, QString imageRef, QString registryId = {});
    QCoro::Task<ImageUpdateStatus> imageUpdateAvailable(ImageUpdateAvailableRequest request);
    // None when no scan of the reference is stored.
    QCoro::Task<std::optional<ScanResult>> getImageScan(QString ref);
    QCoro::Task<ScanResult> scanImage(QString ref);
    QCoro::Task<QList<ApprovedImage>> listApprovedImages();
    QCoro::Task<void> createApprovedImage(QString pattern, QString note);
    QCoro::Task<void> deleteApprovedImage(QString entryId);
    QCoro::Task<bool> getImagePolicyEnabled();
    QCoro::Task<void> setImagePolicyEnabled(bool enabled);
    QCoro::Task<QList<Registry>> listRegistries();
    QCoro::Task<void> createRegistry(CreateRegistryRequest request);
    QCoro::Task<void> deleteRegistry(QString registryId);
    QCoro::Task<QList<RegistrySearchResult>> searchRegistries(QString query, QString registryId = {});
    QCoro::Task<QStringList> listImageTags(QString image, QString registryId = {});

    // ---- networks and volumes
    // All servers when the server id is empty.
    QCoro::Task<QList<NetworkSummary>> listNetworks(QString serverId = {});
    QCoro::Task<NetworkOpResult> createNetwork(QString serverId, QString driver, bool internal, QString name);
    QCoro::Task<NetworkOpResult> removeNetwork(QString serverId, QString networkId);
    QCoro::Task<NetworkOpResult> connectContainerToNetwork(QString serverId, QString networkId, QString containerId);
    QCoro::Task<NetworkOpResult> disconnectContainerFromNetwork(
        QString serverId, QString networkId, QString containerId);
    QCoro::Task<QList<VolumeSummary>> listVolumes(QString serverId = {});
    QCoro::Task<VolumeSummary> inspectVolume(QString serverId, QString volumeName);
    QCoro::Task<VolumeOpResult> createVolume(QString serverId, QString driver, QString name);
    QCoro::Task<VolumeOpResult> removeVolume(QString serverId, QString volumeName, bool force = false);
    QCoro::Task<void> cloneVolume(QString serverId, QString volumeName, QString targetName);
    // `path` is relative to the volume's root: empty for the root, names joined by "/".
    QCoro::Task<QList<VolumeFileEntry>> listVolumeFiles(QString serverId, QString volumeName, QString path);
    QCoro::Task<QByteArray> readVolumeFile(QString serverId, QString volumeName, QString path);
    QCoro::Task<void> writeVolumeFile(QString serverId, QString volumeName, QString path, QByteArray bytes);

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
    QCoro::Task<ContainerInsights> getContainerInsights(QString serverId, QString containerId);
    QCoro::Task<ContainerInsights> getContainerInsights(
        QString serverId, QString containerId, std::optional<ResourceLimits> currentLimits);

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
    QCoro::Task<Json> updateKubernetesWorkload(
        QString clusterId, QString ns, QString name, Json request, bool dryRun = false);
    QCoro::Task<void> deleteKubernetesWorkload(QString clusterId, QString ns, QString name);
    QCoro::Task<QList<Json>> kubernetesRevisions(QString clusterId, QString ns, QString name);
    QCoro::Task<void> rollbackKubernetesWorkload(
        QString clusterId, QString ns, QString name, qint64 revision, bool dryRun = false);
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
    QCoro::Task<EnvVarGroup> updateEnvVarGroup(
        QString groupId, QString name, QString environment, QList<EnvVariable> variables);
    QCoro::Task<void> deleteEnvVarGroup(QString groupId);

    // ---- deployments
    // Every filter left empty sends an empty query (the address ends with "?").
    QCoro::Task<QList<DeploymentSummary>> listDeployments();
    QCoro::Task<QList<DeploymentSummary>> listDeployments(ListDeploymentsRequest filter);
    QCoro::Task<DeploymentDetail> getDeploymentDetail(QString deploymentId);
    QCoro::Task<GitReport> getDeploymentGitReport();
    // action: "start", "stop", "restart" or "remove"; the reply object is the caller's to read.
    QCoro::Task<Json> deploymentAction(QString deploymentId, QString action);
    // The gated actions: 200 or 202 give an outcome; a closed window raises MaintenanceWindowException.
    // Without `gate`, the default GateOptions are sent.
    QCoro::Task<DeploymentActionOutcome> createComposeDeployment(
        QString composeFileId, QMap<QString, QString> env, DeploymentMetadata metadata, QString serverId);
    QCoro::Task<DeploymentActionOutcome> createComposeDeployment(QString composeFileId, QMap<QString, QString> env,
        DeploymentMetadata metadata, QString serverId, GateOptions gate);
    QCoro::Task<DeploymentActionOutcome> redeployDeployment(QString deploymentId);
    QCoro::Task<DeploymentActionOutcome> redeployDeployment(QString deploymentId, GateOptions gate);
    QCoro::Task<DeploymentActionOutcome> redeployService(QString deploymentId, QString service);
    QCoro::Task<DeploymentActionOutcome> redeployService(QString deploymentId, QString service, GateOptions gate);
    QCoro::Task<DeploymentActionOutcome> scaleService(QString deploymentId, QString service, qint64 replicas);
    QCoro::Task<DeploymentActionOutcome> scaleService(
        QString deploymentId, QString service, qint64 replicas, GateOptions gate);
    // The caller gives exactly one of revision, versionId and gitCommit.
    QCoro::Task<DeploymentActionOutcome> rollbackDeployment(QString deploymentId, GateOptions gate,
        std::optional<qint64> revision = {}, std::optional<QString> versionId = {},
        std::optional<QString> gitCommit = {});
    QCoro::Task<DeploymentActionOutcome> promoteDeployment(
        QString deploymentId, QString environment, GateOptions gate, DeploymentMetadata metadata, QString serverId);
    QCoro::Task<void> updateDeploymentMetadata(QString deploymentId, DeploymentMetadata metadata);
    QCoro::Task<QList<DeploymentRevision>> listDeploymentRevisions(QString deploymentId);
    QCoro::Task<DeploymentRevision> getDeploymentRevision(QString deploymentId, qint64 revision);
    QCoro::Task<QList<DeploymentRequest>> listDeploymentRequests();
    QCoro::Task<DeploymentActionOutcome> approveDeploymentRequest(QString requestId, QString comment);
    QCoro::Task<void> rejectDeploymentRequest(QString requestId, QString comment);
    QCoro::Task<void> cancelDeploymentRequest(QString requestId, QString comment);

private:
    // POSTs a gated action: 200 or 202 give its outcome, anything else throwApiError.
    QCoro::Task<DeploymentActionOutcome> postAction(QByteArray path, Json body);

public:
    // ---- builds, stacks and backups
    QCoro::Task<ImageBuild> getBuild(QString buildId);
    QCoro::Task<QList<ImageBuild>> listDeploymentBuilds(QString deploymentId);
    QCoro::Task<void> cancelBuild(QString buildId);
    // The reference of the pushed image.
    QCoro::Task<QString> pushBuild(QString buildId, QString registryId, QString repository);
    QCoro::Task<QList<StackSummary>> listStacks();
    // Deploys a catalogue stack; gives the new deployment's id.
    QCoro::Task<QString> createDeployment(QMap<QString, QString> env, QString serverId, QString stackId);
    QCoro::Task<QList<Backup>> listBackups(QString deploymentId);
    // Gives the new backup's id.
    QCoro::Task<QString> createBackup(QString deploymentId);
    QCoro::Task<void> restoreBackup(QString backupId);

    // ---- git repositories and reports
    QCoro::Task<QList<GitRepository>> listGitRepositories();
    // An empty token sends no "token" key.
    QCoro::Task<std::pair<GitRepository, GitWebhookInfo>> createGitRepository(CreateGitRepositoryRequest request);
    // Without a token the stored one is kept.
    QCoro::Task<GitRepository> updateGitRepository(QString repositoryId, QString defaultBranch, QString name,
        QString provider, std::optional<QString> token, QString url, QString username);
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
    QCoro::Task<QList<EnvironmentPolicy>> listEnvironmentPolicies();
    QCoro::Task<void> updateEnvironmentPolicy(EnvironmentPolicy policy);
    // One page of at most 100 events; `before` is the id of the last event already held.
    QCoro::Task<QList<AuditEvent>> listAuditEvents(
        std::optional<qint64> before = {}, std::optional<QString> entityType = {}, QString q = {});

    // ---- deployment preview and drift
    QCoro::Task<DeploymentPreview> previewDeployment(
        QString composeFileId, QMap<QString, QString> env, QString serverId);
    QCoro::Task<DriftReport> getDeploymentDrift(QString deploymentId);

    // ---- databases
    QCoro::Task<QList<DatabaseEngine>> listDatabaseEngines();
    QCoro::Task<QList<DatabaseInstance>> listDatabases();
    QCoro::Task<DatabaseDetail> getDatabase(QString databaseId);
    QCoro::Task<DatabasePreview> previewDatabase(DatabaseRequest request);
    QCoro::Task<DatabaseCreateResult> createDatabase(DatabaseRequest request);
    QCoro::Task<void> removeDatabase(QString databaseId);
    // A gated change: a closed maintenance window raises MaintenanceWindowException.
    QCoro::Task<DeploymentActionOutcome> reconfigureDatabase(QString databaseId, ReconfigureDatabaseRequest request);
    QCoro::Task<DeploymentActionOutcome> reconfigureDatabase(
        QString databaseId, ReconfigureDatabaseRequest request, GateOptions gate);
    // The body's order: "cron" (empty for no schedule), "consistent", "retentionDays", "retentionCount".
    QCoro::Task<DatabaseInstance> updateDatabaseBackupPolicy(
        QString databaseId, UpdateDatabaseBackupPolicyRequest request);
    // Without a consistency choice the POST carries no body at all. Yields the backup id.
    QCoro::Task<QString> backupDatabase(QString databaseId, std::optional<bool> consistent = {});
    QCoro::Task<QString> createPostgresLogicalBackup(QString databaseId);
    QCoro::Task<void> refreshDatabaseFromBackup(QString databaseId, QString backupId);
    QCoro::Task<DeploymentActionOutcome> migratePostgresFromBackup(QString databaseId, QString backupId);
    QCoro::Task<DeploymentActionOutcome> migratePostgresFromBackup(
        QString databaseId, QString backupId, GateOptions gate);
    QCoro::Task<QList<DatabaseCredential>> listDatabaseCredentials(QString databaseId);
    // The lifetime is sent in whole minutes, the remainder dropped.
    QCoro::Task<DatabaseCredential> createTemporaryCredential(QString databaseId, std::chrono::milliseconds lifetime);
    QCoro::Task<RevealedSecret> revealSecret(QString secretId);
    // The credentials file, unchanged.
    QCoro::Task<QString> downloadSecret(QString secretId);
    // A 500 carrying the generated password that could not be stored raises
    // UnsavedCredentialException; the password never enters the error text.
    QCoro::Task<RotationResult> rotateSecret(QString secretId);
    QCoro::Task<void> revokeSecret(QString secretId);
    QCoro::Task<QList<SecretGrant>> listSecretGrants(QString secretId);
    // Yields the secret's grants after the change; no expiry shares without end.
    QCoro::Task<QList<SecretGrant>> shareSecret(QString secretId, QString userId, std::optional<QDateTime> expiry = {});
    QCoro::Task<void> unshareSecret(QString secretId, QString userId);
    QCoro::Task<QList<DirectoryUser>> listUserDirectory();

    // ---- postgres administration
    // The answers are passed on as decoded JSON: objects, or lists whose elements
    // the caller checks as it reads them.
    QCoro::Task<Json> postgresOverview(QString databaseId);
    QCoro::Task<Json> postgresMetrics(QString databaseId);
    QCoro::Task<Json> postgresSizes(QString databaseId);
    QCoro::Task<Json> postgresSessions(QString databaseId);
    QCoro::Task<Json> postgresSlowQueries(QString databaseId);
    QCoro::Task<Json> postgresAlerts(QString databaseId);
    QCoro::Task<Json> testPostgresConnection(QString databaseId);
    // limit -1: no limit.
    QCoro::Task<void> postgresSetConnectionLimit(QString databaseId, QString database, qint64 limit);
    // permission: "read", "write" or "none".
    QCoro::Task<void> postgresSetPermission(QString databaseId, QString userName, QString database, QString permission);
    // Yields the id of the vault credential holding the new user's password.
    QCoro::Task<QString> postgresCreateUser(QString databaseId, QString userName, QString database, QString permission);
    // The result as CSV text, unchanged.
    QCoro::Task<QString> postgresQuery(QString databaseId, QString sql, QString database);
    QCoro::Task<void> postgresCreateDatabase(QString databaseId, QString name);
    QCoro::Task<void> postgresDeleteDatabase(QString databaseId, QString name);
    QCoro::Task<void> enablePostgresInsights(QString databaseId);
    QCoro::Task<void> postgresTerminateSession(QString databaseId, qint64 pid);

signals:
    // An answer was read (or its transfer failed), on this client's thread, for either transport.
    void answerRead();

private:
    QUrl streamUri(const QByteArray& path, api::Query query) const;
    BackgroundHttp& background();
    void noteAnswerRead();

    QNetworkAccessManager* http_;
    // Made at the first background request; stopped and joined with the client.
    std::unique_ptr<BackgroundHttp> background_;
    int openRequests_ = 0;
};
