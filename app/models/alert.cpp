/*
 * Reads alert rules, alerts, usage statistics, anomalies, recommendations and insights from JSON,
 * and writes rules back. The jr readers choose per field whether it is required, optional or
 * defaulted; jw writes optional texts. Each fromJson builds its struct by brace initialisation, so
 * the order of the arguments must follow the order in which the members are declared. metricLabel
 * and conditionLabel turn a rule into display text.
 */
#include "models/alert.h"

#include "models/formatters.h"

// Only the exact lowercase keys are mapped; "CPU" or "disk" come back unchanged.
QString metricLabel(const QString& metric)
{
    if (metric == QLatin1String("cpu"))
        return QStringLiteral("CPU");
    if (metric == QLatin1String("memory"))
        return QStringLiteral("Memory");
    if (metric == QLatin1String("pids"))
        return QStringLiteral("Processes");
    return metric;
}

ContainerAlertRule ContainerAlertRule::fromJson(const Json& o)
{
    // The arguments follow the member order; swapping two of the same type would silently misplace
    // them. A missing "enabled" reads as true.
    return {jr::reqText(o, "id"), jr::reqText(o, "name"), jr::optText(o, "serverId"), jr::optText(o, "containerName"),
        jr::reqText(o, "metric"), jr::number(o, "threshold"), jr::integer(o, "durationSeconds"),
        jr::reqText(o, "severity"), jr::boolean(o, "enabled", true)};
}

Json ContainerAlertRule::toJson() const
{
    // The id is left out of the body; absent server or container values are written through
    // jw::optText.
    return Json{{"name", jw::str(name)}, {"serverId", jw::optText(serverId)},
        {"containerName", jw::optText(containerName)}, {"metric", jw::str(metric)}, {"threshold", threshold},
        {"durationSeconds", durationSeconds}, {"severity", jw::str(severity)}, {"enabled", enabled}};
}

// A copy of the rule that differs only in enabled, with the id kept.
ContainerAlertRule ContainerAlertRule::copyWith(bool enabled_) const
{
    ContainerAlertRule copy = *this;
    copy.enabled = enabled_;
    return copy;
}

// Example: durationSeconds 0 adds nothing; 45 adds " for 45 s"; 90 adds " for 1 min", because
// integer division drops the leftover 30 s.
QString ContainerAlertRule::conditionLabel() const
{
    QString label = metricLabel(metric) + QStringLiteral(" > ") + formatMetricValue(metric, threshold);
    if (durationSeconds == 0)
        return label;
    if (durationSeconds < 60)
        return label + QStringLiteral(" for %1 s").arg(durationSeconds);
    return label + QStringLiteral(" for %1 min").arg(durationSeconds / 60);
}

ContainerAlert ContainerAlert::fromJson(const Json& o)
{
    // The server name is read with jr::text, not as required, unlike the other identifiers; the
    // threshold is optional, as anomaly alerts may lack it.
    return {jr::reqText(o, "id"), jr::reqText(o, "kind"), jr::optText(o, "ruleId"), jr::optText(o, "ruleName"),
        jr::optText(o, "anomalyKind"), jr::reqText(o, "serverId"), jr::text(o, "serverName"),
        jr::reqText(o, "containerId"), jr::reqText(o, "containerName"), jr::reqText(o, "metric"),
        jr::reqText(o, "severity"), jr::optNumber(o, "threshold"), jr::number(o, "value"), jr::reqText(o, "message"),
        jr::reqInstant(o, "startedAt"), jr::reqInstant(o, "lastSeenAt"), jr::optInstant(o, "resolvedAt"),
        jr::optInstant(o, "acknowledgedAt")};
}

UsageStats UsageStats::fromJson(const Json& o)
{
    return {jr::integer(o, "sampleCount"), jr::reqInstant(o, "from"), jr::reqInstant(o, "to"), jr::number(o, "cpuP50"),
        jr::number(o, "cpuP95"), jr::number(o, "cpuMax"), jr::integer(o, "memBytesP50"), jr::integer(o, "memBytesP95"),
        jr::integer(o, "memBytesMax"), jr::integer(o, "pidsMax")};
}

ResourceAnomaly ResourceAnomaly::fromJson(const Json& o)
{
    return {jr::reqText(o, "metric"), jr::reqText(o, "kind"), jr::reqText(o, "severity"), jr::number(o, "current"),
        jr::number(o, "baseline"), jr::reqText(o, "message")};
}

ResourceRecommendation ResourceRecommendation::fromJson(const Json& o)
{
    return {jr::reqText(o, "resource"), jr::reqText(o, "action"), jr::reqText(o, "severity"), jr::integer(o, "current"),
        jr::integer(o, "suggested"), jr::reqText(o, "message")};
}

ContainerInsights ContainerInsights::fromJson(const Json& o)
{
    // Missing limit objects read as all zero, like an empty object.
    return {jr::optRecord<UsageStats>(o, "stats"), jr::list<ResourceAnomaly>(o, "anomalies"),
        jr::list<ResourceRecommendation>(o, "recommendations"),
        jr::optRecord<ResourceLimits>(o, "currentLimits").value_or(ResourceLimits{}),
        jr::optRecord<ResourceLimits>(o, "suggestedLimits").value_or(ResourceLimits{}),
        jr::list<ContainerAlert>(o, "openAlerts")};
}
