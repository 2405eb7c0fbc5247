#pragma once
// Container alert rules, alerts and resource insights.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"
#include "models/resource_limits.h"

#include <QList>
#include <QString>
#include <optional>

// "CPU", "Memory", "Processes"; any other metric text unchanged.
QString metricLabel(const QString& metric);

// A threshold rule on one metric of containers.
struct ContainerAlertRule {
    QString id; // "" for a rule not created yet
    QString name;
    std::optional<QString> serverId;      // absent: all servers
    std::optional<QString> containerName; // absent: all containers
    QString metric;                       // "cpu", "memory" or "pids"
    double threshold = 0;                 // percent of a core, percent of the memory limit, or a count
    qint64 durationSeconds = 0;           // 0: no minimum duration
    QString severity;                     // "warning" or "critical"
    bool enabled = true;

    static ContainerAlertRule fromJson(const Json& o);
    // Always the same eight keys in the same order; "id" travels in the path.
    Json toJson() const;
    ContainerAlertRule copyWith(bool enabled) const;
    // "CPU > 0.90 cores for 5 min", "Memory > 85.0%", "Processes > 500 for 45 s".
    QString conditionLabel() const;
};

// One open or resolved alert, raised by a rule or by anomaly detection.
struct ContainerAlert {
    QString id;
    QString kind; // "anomaly", else an alert of a rule
    std::optional<QString> ruleId;
    std::optional<QString> ruleName;    // absent: the rule was deleted, or an anomaly
    std::optional<QString> anomalyKind; // "leak", else a usage spike
    QString serverId;
    QString serverName;
    QString containerId;
    QString containerName;
    QString metric;
    QString severity;
    std::optional<double> threshold;
    double value = 0;
    QString message;
    Instant startedAt;
    Instant lastSeenAt;
    std::optional<Instant> resolvedAt; // absent while firing
    std::optional<Instant> acknowledgedAt;

    static ContainerAlert fromJson(const Json& o);
};

// Usage statistics of one container over the recent window.
struct UsageStats {
    qint64 sampleCount = 0;
    Instant from;
    Instant to;
    double cpuP50 = 0;
    double cpuP95 = 0;
    double cpuMax = 0;
    qint64 memBytesP50 = 0;
    qint64 memBytesP95 = 0;
    qint64 memBytesMax = 0;
    qint64 pidsMax = 0;

    static UsageStats fromJson(const Json& o);
};

// Usage that departs from the container's own baseline.
struct ResourceAnomaly {
    QString metric;
    QString kind; // "leak", else a spike
    QString severity;
    double current = 0;
    double baseline = 0;
    QString message;

    static ResourceAnomaly fromJson(const Json& o);
};

// One suggested change of a limit, in the resource's limit unit.
struct ResourceRecommendation {
    QString resource; // "cpu", "memory", "memoryReservation" or "pids"
    QString action;
    QString severity;
    qint64 current = 0;
    qint64 suggested = 0;
    QString message;

    static ResourceRecommendation fromJson(const Json& o);
};

// The insights of one container.
struct ContainerInsights {
    std::optional<UsageStats> stats; // absent: no usage history yet
    QList<ResourceAnomaly> anomalies;
    QList<ResourceRecommendation> recommendations;
    ResourceLimits currentLimits;
    ResourceLimits suggestedLimits; // all zero when the reply has none
    QList<ContainerAlert> openAlerts;

    static ContainerInsights fromJson(const Json& o);
};
