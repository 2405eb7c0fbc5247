#pragma once
// Enrolled servers, their resource use, their containers and their live updates.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <optional>

// A server's resource use at one moment. Percentages are 0 to 100, sizes bytes.
struct ResourceSnapshot {
    double cpuPercent = 0;
    double memPercent = 0;
    double diskPercent = 0;
    qint64 totalMemoryBytes = 0;
    qint64 totalDiskBytes = 0;
    std::optional<qint64> usedMemoryBytes;
    std::optional<qint64> usedDiskBytes;

    static ResourceSnapshot fromJson(const Json& o);
};

// One enrolled server as the control plane lists it. Only the status "online"
// counts as connected; an empty hostname means the agent reported none.
struct Server {
    QString id;
    QString name;
    QString hostname;
    QString os;
    QString arch;
    QString agentVersion;
    QString status;
    std::optional<Instant> lastHeartbeatAt;
    std::optional<ResourceSnapshot> lastResources;

    // "createdAt" must hold a valid instant, but no creation time is kept.
    static Server fromJson(const Json& o);
};

// One published port of a container; publicPort 0 means not published.
struct ContainerPort {
    QString ip;
    qint64 privatePort = 0;
    qint64 publicPort = 0;
    QString type;

    static ContainerPort fromJson(const Json& o);
};

// One network attachment of a container.
struct ContainerNetworkInfo {
    QString name;
    QString ipAddress;

    static ContainerNetworkInfo fromJson(const Json& o);
};

// One mount of a container ("type" is validated, not kept).
struct ContainerMountInfo {
    QString name;
    QString source;
    QString destination;
    bool readWrite = false;

    static ContainerMountInfo fromJson(const Json& o);
};

// One container on a server as the agent reports it.
struct ContainerInfo {
    QString containerId;
    QString name;
    QString state;
    std::optional<QString> deploymentId;
    std::optional<QString> image;
    std::optional<QString> imageId;
    std::optional<Instant> createdAt;
    std::optional<QString> status;
    QList<ContainerPort> ports;
    QList<ContainerNetworkInfo> networks;
    QList<ContainerMountInfo> mounts;

    static ContainerInfo fromJson(const Json& o);
};

// One server with its containers, decoded from the same object.
struct ServerDetail {
    Server server;
    QList<ContainerInfo> containers;

    static ServerDetail fromJson(const Json& o);
};

// One resource sample of one container ("recordedAt" is validated, not kept).
struct ContainerResourceUsage {
    QString containerId;
    double cpuPercent = 0;
    qint64 memUsageBytes = 0;
    qint64 memLimitBytes = 0;
    double memPercent = 0;
    qint64 netRxBytes = 0;
    qint64 netTxBytes = 0;
    qint64 blockReadBytes = 0;
    qint64 blockWriteBytes = 0;
    qint64 pids = 0;

    static ContainerResourceUsage fromJson(const Json& o);
};

// One frame of a server's live stream; its container list replaces the previous one.
struct ServerUpdate {
    ResourceSnapshot resources;
    QList<ContainerInfo> containers;
    QList<ContainerResourceUsage> containerStats;
    Instant updatedAt;

    static ServerUpdate fromJson(const Json& o);
};

// One point of a server's metric history.
struct MetricSample {
    Instant recordedAt;
    double cpuPercent = 0;
    double memPercent = 0;
    double diskPercent = 0;

    static MetricSample fromJson(const Json& o);
};
