#pragma once
// Containers across the fleet, their operations, logs, events and schedules.
#include "models/instant.h"
#include "models/json.h"
#include "models/ordered_text_map.h"
#include "models/server.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The filters of the fleet-wide container list; empty texts and lists are left out.
struct ContainerListFilter {
    QString name{};
    QString image{};
    QString serverId{};
    QString status{};
    QString ownerId{};
    QString environment{};
    QStringList tags{};
};

// One container in the fleet-wide list: the container itself, decoded from the
// same object, and where it runs and who owns it.
struct FleetContainer {
    QString serverId;
    QString serverName;
    ContainerInfo container;
    std::optional<QString> stackName;
    std::optional<QString> ownerId;
    std::optional<QString> ownerEmail;
    std::optional<QString> environment;
    QStringList tags;

    static FleetContainer fromJson(const Json& o);
};

// Makes the texts that thousands of containers repeat (server, image, state and status texts, owners,
// stacks, environments, tags, networks, port types) share one copy each, across answers too: a fleet
// list then holds each such text once, and a new answer's texts are the ones the shown rows already
// hold. Thread-safe; meant for the decoding on the thread pool. Names and ids are left alone.
void shareRepeatedTexts(QList<FleetContainer>& list);

// One container addressed by a bulk action.
struct BulkActionTarget {
    QString serverId;
    QString containerId;

    Json toJson() const;
};

// The outcome of a bulk action for one container.
struct BulkActionResult {
    bool success = false;

    static BulkActionResult fromJson(const Json& o);
};

// The outcome of one container operation, whatever the HTTP status.
struct ContainerOpResult {
    bool success = false;
    std::optional<QString> error;
    std::optional<QString> containerId; // for a create, the new container

    static ContainerOpResult fromJson(const Json& o);
};

// One health-check run of a container.
struct HealthCheckEntry {
    std::optional<Instant> startedAt;
    qint64 exitCode = 0;
    QString output;

    static HealthCheckEntry fromJson(const Json& o);
};

// The result of inspecting a container. Limits of 0 mean none.
struct ContainerDetail {
    QStringList env;
    QString restartPolicyName;
    qint64 restartPolicyMaxRetryCount = 0;
    QString healthStatus;
    qint64 healthFailingStreak = 0;
    qint64 restartCount = 0;
    QList<HealthCheckEntry> healthLog;
    QStringList command;
    QStringList entrypoint;
    QString workingDir;
    OrderedTextMap labels;
    QString image;
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;
    qint64 memoryReservationBytes = 0;
    qint64 pidsLimit = 0;

    static ContainerDetail fromJson(const Json& o);
};

// One published port of a container to create; host port 0 publishes none.
struct ContainerPortSpec {
    qint64 containerPort = 0;
    qint64 hostPort = 0;
    QString protocol = QStringLiteral("tcp");

    Json toJson() const;
};

// One named-volume mount of a container to create.
struct ContainerVolumeSpec {
    QString volumeName;
    QString target;
    bool readOnly = false;

    Json toJson() const;
};

// The settings of a container to create or recreate. Empty lists and zero
// numbers are left out of the request.
struct ContainerConfig {
    QString image;
    QString name;
    QStringList command;
    QStringList env;
    QList<ContainerPortSpec> ports;
    QList<ContainerVolumeSpec> volumes;
    QString restartPolicyName;
    qint64 restartPolicyMaxRetryCount = 0;
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;
    qint64 memoryReservationBytes = 0;
    qint64 pidsLimit = 0;

    Json toJson() const;
};

// An earlier image of a container, to which it can be rolled back.
struct ImageRollbackEntry {
    QString previousImage;

    static ImageRollbackEntry fromJson(const Json& o);
};

// One lifecycle event of a container.
struct ContainerEvent {
    Instant timestamp; // the epoch when the control plane sends none
    QString action;

    static ContainerEvent fromJson(const Json& o);
};

// One container log line.
struct LogLine {
    std::optional<Instant> timestamp;
    QString containerId; // lines of several containers can share one stream
    QString message;

    static LogLine fromJson(const Json& o);
};

// One frame of the container log stream.
struct LogChunk {
    QList<LogLine> lines;
    std::optional<QString> error;

    static LogChunk fromJson(const Json& o);
};

// The analysis of a container's recent logs.
struct LogAnalysis {
    QString summary;
    QString rootCause;
    QString recommendation;

    static LogAnalysis fromJson(const Json& o);
};

// The answer of the host-port check.
struct PortConflictResult {
    bool conflict = false;
    std::optional<QString> containerId;

    static PortConflictResult fromJson(const Json& o);
};

// A scheduled start or stop of one container.
struct Schedule {
    QString id;
    QString containerName;
    QString action;
    QString scheduleType;
    std::optional<QString> cronExpr; // UTC
    std::optional<Instant> runOnceAt;
    Instant nextRunAt;
    std::optional<Instant> lastRunAt;
    std::optional<QString> lastRunStatus;
    bool enabled = true;

    static Schedule fromJson(const Json& o);
};
