#pragma once
// Deployments: the deployment itself, its history (events, revisions, approval
// requests) and the request and answer records of the gated actions.
#include "models/governance.h"
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Metadata the operator edits on a deployment; written, never read.
struct DeploymentMetadata {
    std::optional<QString> environment;
    QStringList tags;
    QString changeRequest;
    QString notes;
    QString rollbackPlan;
    bool autoRollback = false;
    QString updateStrategy = QStringLiteral("recreate");
    QString gitRef;
    bool autoDeploy = false;

    // "environment" only when set; every other key always.
    Json toJson() const;
};

// How a gated action treats a closed maintenance window. Only a set flag is
// written, so the control plane tells an unset option by the key's absence.
struct GateOptions {
    bool overrideMaintenanceWindow = false;
    bool scheduleForMaintenanceWindow = false;

    Json toJson() const;
};

struct Deployment {
    QString id;
    std::optional<QString> stackId;
    std::optional<QString> composeFileId;
    QString serverId;
    QString phase;
    std::optional<QString> deployEnvironment;
    QStringList tags;
    QString changeRequest;
    QString notes;
    QString rollbackPlan;
    bool autoRollback = false;
    QMap<QString, qint64> scales;
    QString updateStrategy;
    QString gitRef;
    bool autoDeploy = false;
    QString healthStatus;
    QString healthMessage;
    std::optional<Instant> healthCheckedAt;
    qint64 currentRevision = 0;
    std::optional<QString> promotedFrom;
    Instant createdAt;

    static Deployment fromJson(const Json& o);
    // A copy showing saved metadata without reloading the deployment.
    Deployment copyWithMetadata(const DeploymentMetadata& metadata) const;
};

// One progress event; also the frame of the deployment stream.
struct DeploymentEvent {
    qint64 id = 0;
    QString phase;
    QString message;
    std::optional<QString> triggeredByEmail;
    QString service; // empty for an event of the whole stack
    Instant createdAt;

    static DeploymentEvent fromJson(const Json& o);
    // One text frame of the deployment stream (a JSON object).
    static DeploymentEvent fromFrame(const QString& frame);

    // A stack-level event of a rollout still under way.
    bool isInProgress() const;
};

// The latest state of one service during a rollout.
struct ServiceProgress {
    QString service;
    QString phase;
    QString message;
};

// The latest progress of each service of the newest rollout, in the order the
// services first appear after that rollout's stack-level "pending" event.
QList<ServiceProgress> latestServiceProgress(const QList<DeploymentEvent>& events);

struct DeploymentRevision {
    qint64 revision = 0;
    QString action;
    QString composeContent;
    std::optional<qint64> composeVersion;
    QString gitRef;
    QString gitCommit;
    QString strategy;
    QString status;
    QString statusMessage;
    std::optional<QString> createdByEmail;
    Instant createdAt;

    static DeploymentRevision fromJson(const Json& o);
    bool isRollbackCandidate() const;
};

// An approval request for a gated action.
struct DeploymentRequest {
    QString id;
    QString deploymentId;
    QString action;
    Json params = Json::object();
    QString status;
    QString reason;
    std::optional<QString> requestedByEmail;
    Instant requestedAt;
    std::optional<QString> decidedByEmail;
    QString decisionComment;
    std::optional<Instant> scheduledFor;
    QString resultMessage;
    QString sourceName;
    QString serverName;
    std::optional<QString> environment;
    QString changeRequest;

    static DeploymentRequest fromJson(const Json& o);
    bool isOpen() const;
    // One-line title such as "Scale web to 3". A non-text "gitCommit" of a
    // rollback raises a type error.
    QString summary() const;
};

// A deployment with its governance context, decoded from one object.
struct DeploymentDetail {
    Deployment deployment;
    QList<DeploymentRequest> openRequests;
    std::optional<EnvironmentPolicy> policy;
    std::optional<DeploymentRevision> rollbackTarget;
    std::optional<DeploymentRevision> currentRevisionDetail;
    QString sourceName;
    QStringList serviceNames;

    static DeploymentDetail fromJson(const Json& o);
};

// The filters of the deployment list; absent or empty ones are not sent.
struct ListDeploymentsRequest {
    std::optional<QString> environment{};
    std::optional<QString> phase{};
    QString q{};
    bool includeRemoved = false;
};

// One row of the deployment list, decoded from one object.
struct DeploymentSummary {
    Deployment deployment;
    QString serverName;
    QString sourceName;
    std::optional<QString> createdByEmail;
    qint64 pendingRequests = 0;
    QString latestGitCommit;

    static DeploymentSummary fromJson(const Json& o);
};

// The answer to a gated action.
struct DeploymentActionOutcome {
    QString deploymentId;
    QString status;
    std::optional<Instant> scheduledFor;
    qint64 revision = 0;
    QString message;
    std::optional<bool> success;
    QString error;

    static DeploymentActionOutcome fromJson(const Json& o);
    // Waiting for an approval or a maintenance window.
    bool isQueued() const;
    // The outcome's text for a snack bar.
    QString describe() const;
};
