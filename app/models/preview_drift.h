#pragma once
// What a deployment would do before it runs (preview), and how far a running
// deployment has drifted from its definition.
#include "models/git.h"
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DeploymentPreviewService {
    QString name;
    QString image;
    QStringList ports;
    QStringList volumes;
    qint64 environmentCount = 0;
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;

    static DeploymentPreviewService fromJson(const Json& o);
};

// Resources the stack asks for against the server's capacity.
struct DeploymentResourceCheck {
    qint64 requestedNanoCpus = 0;
    qint64 requestedMemoryBytes = 0;
    qint64 serverTotalCpus = 0;
    qint64 serverTotalMemoryBytes = 0;
    qint64 serverAvailableMemoryBytes = 0;
    double serverAvailableCpuCores = 0;
    double serverDiskPercentUsed = 0;
    bool sufficientMemory = true;
    bool sufficientCpu = true;
    // "low", "medium" or "high".
    QString riskScore;

    static DeploymentResourceCheck fromJson(const Json& o);
};

// A host port the stack wants that another container holds.
struct DeploymentPortConflict {
    QString service;
    qint64 hostPort = 0;
    QString protocol;
    QString containerId;

    static DeploymentPortConflict fromJson(const Json& o);
};

struct DeploymentImageCheck {
    QString service;
    QString image;
    bool available = false;
    QString error;
    QStringList platforms;
    bool archCompatible = true;

    static DeploymentImageCheck fromJson(const Json& o);
};

struct DeploymentVolumeWarning {
    QString service;
    QString target;
    QString message;

    static DeploymentVolumeWarning fromJson(const Json& o);
};

struct DeploymentPreview {
    QString name;
    QList<DeploymentPreviewService> services;
    std::optional<DeploymentResourceCheck> resourceCheck;
    QList<DeploymentPortConflict> portConflicts;
    QList<DeploymentImageCheck> imageChecks;
    QList<DeploymentVolumeWarning> volumeWarnings;
    QStringList missingSecrets;
    QStringList networkWarnings;

    static DeploymentPreview fromJson(const Json& o);
};

// The deployed Compose definition against the current one.
struct ConfigDrift {
    bool drifted = false;
    qint64 deployedRevision = 0;
    QString reason;
    QString deployedContent;
    QString currentContent;

    static ConfigDrift fromJson(const Json& o);
};

// The deployed commit against the newest commit of the followed ref.
struct GitDrift {
    std::optional<Instant> deployedAt;
    bool drifted = false;
    QString ref;
    QString deployedCommit;
    QString latestCommit;
    std::optional<GitCommit> deployedCommitInfo;
    std::optional<GitCommit> latestCommitInfo;
    QList<GitCommit> commitsBehind;
    bool moreCommitsBehind = false;
    QString detailError;
    QString error;

    static GitDrift fromJson(const Json& o);
};

// The running containers against those expected.
struct RuntimeDrift {
    bool drifted = false;
    QStringList missing;
    QStringList unexpected;
    QStringList notRunning;
    QStringList imageMismatch;
    std::optional<Instant> inventoryAt;

    static RuntimeDrift fromJson(const Json& o);
};

struct DriftReport {
    Instant checkedAt;
    bool drifted = false;
    ConfigDrift config;
    std::optional<GitDrift> git;
    RuntimeDrift runtime;

    static DriftReport fromJson(const Json& o);
};
