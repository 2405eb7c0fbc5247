/*
 * Decodes deployment preview and drift replies from the control plane into the structs of
 * preview_drift.h. Each decoder calls the jr readers in field declaration order. DeploymentPreview
 * and DriftReport assemble their nested records with jr::list and jr::optRecord, and GitDrift
 * reuses GitCommit's decoder. Missing keys mostly take the readers' defaults, while a few fields
 * name their own fallback.
 */
#include "models/preview_drift.h"

DeploymentPreviewService DeploymentPreviewService::fromJson(const Json& o)
{
    return {jr::text(o, "name"), jr::text(o, "image"), jr::texts(o, "ports"), jr::texts(o, "volumes"),
        jr::integer(o, "environmentCount"), jr::integer(o, "nanoCpus"), jr::integer(o, "memoryLimitBytes")};
}

DeploymentResourceCheck DeploymentResourceCheck::fromJson(const Json& o)
{
    // Absent flags read as sufficient and the risk as "low", matching the struct's defaults for
    // the two flags.
    return {jr::integer(o, "requestedNanoCpus"), jr::integer(o, "requestedMemoryBytes"),
        jr::integer(o, "serverTotalCpus"), jr::integer(o, "serverTotalMemoryBytes"),
        jr::integer(o, "serverAvailableMemoryBytes"), jr::number(o, "serverAvailableCpuCores"),
        jr::number(o, "serverDiskPercentUsed"), jr::boolean(o, "sufficientMemory", true),
        jr::boolean(o, "sufficientCpu", true), jr::text(o, "riskScore", QStringLiteral("low"))};
}

DeploymentPortConflict DeploymentPortConflict::fromJson(const Json& o)
{
    // A conflict without a protocol is taken as "tcp".
    return {jr::text(o, "service"), jr::integer(o, "hostPort"), jr::text(o, "protocol", QStringLiteral("tcp")),
        jr::text(o, "containerId")};
}

DeploymentImageCheck DeploymentImageCheck::fromJson(const Json& o)
{
    // available falls back to false but archCompatible falls back to true, so missing keys mark an
    // image unavailable yet compatible.
    return {jr::text(o, "service"), jr::text(o, "image"), jr::boolean(o, "available"), jr::text(o, "error"),
        jr::texts(o, "platforms"), jr::boolean(o, "archCompatible", true)};
}

DeploymentVolumeWarning DeploymentVolumeWarning::fromJson(const Json& o)
{
    return {jr::text(o, "service"), jr::text(o, "target"), jr::text(o, "message")};
}

DeploymentPreview DeploymentPreview::fromJson(const Json& o)
{
    // resourceCheck is optional, unlike the lists beside it.
    return {jr::text(o, "name"), jr::list<DeploymentPreviewService>(o, "services"),
        jr::optRecord<DeploymentResourceCheck>(o, "resourceCheck"),
        jr::list<DeploymentPortConflict>(o, "portConflicts"), jr::list<DeploymentImageCheck>(o, "imageChecks"),
        jr::list<DeploymentVolumeWarning>(o, "volumeWarnings"), jr::texts(o, "missingSecrets"),
        jr::texts(o, "networkWarnings")};
}

ConfigDrift ConfigDrift::fromJson(const Json& o)
{
    // Fields are assigned one by one, so the order of reads here need not follow the declaration.
    ConfigDrift d;
    d.drifted = jr::boolean(o, "drifted");
    d.deployedRevision = jr::integer(o, "deployedRevision");
    jr::optNumber(o, "deployedVersion");
    jr::optNumber(o, "currentVersion");
    d.reason = jr::text(o, "reason");
    d.deployedContent = jr::text(o, "deployedContent");
    d.currentContent = jr::text(o, "currentContent");
    return d;
}

GitDrift GitDrift::fromJson(const Json& o)
{
    // deployedAt comes first because it is GitDrift's first field; the two commit infos are
    // optional, and commitsBehind holds the same GitCommit records.
    return {jr::optInstant(o, "deployedAt"), jr::boolean(o, "drifted"), jr::text(o, "ref"),
        jr::text(o, "deployedCommit"), jr::text(o, "latestCommit"), jr::optRecord<GitCommit>(o, "deployedCommitInfo"),
        jr::optRecord<GitCommit>(o, "latestCommitInfo"), jr::list<GitCommit>(o, "commitsBehind"),
        jr::boolean(o, "moreCommitsBehind"), jr::text(o, "detailError"), jr::text(o, "error")};
}

RuntimeDrift RuntimeDrift::fromJson(const Json& o)
{
    // inventoryAt is optional, so a report without an inventory time still decodes.
    return {jr::boolean(o, "drifted"), jr::texts(o, "missing"), jr::texts(o, "unexpected"), jr::texts(o, "notRunning"),
        jr::texts(o, "imageMismatch"), jr::optInstant(o, "inventoryAt")};
}

// "config" and "runtime" are read from an empty object when absent, so every
// field takes its default; "git" stays absent.
DriftReport DriftReport::fromJson(const Json& o)
{
    // checkedAt must be a valid instant. value_or evaluates its argument eagerly, so the
    // empty-object decode runs even when the key is present.
    return {jr::reqInstant(o, "checkedAt"), jr::boolean(o, "drifted"),
        jr::optRecord<ConfigDrift>(o, "config").value_or(ConfigDrift::fromJson(Json::object())),
        jr::optRecord<GitDrift>(o, "git"),
        jr::optRecord<RuntimeDrift>(o, "runtime").value_or(RuntimeDrift::fromJson(Json::object()))};
}
