/*
 * Decodes the control plane's JSON answers about Compose files, saved versions, parse verdicts,
 * Git syncs and environment-variable groups into plain structs, and encodes service drafts and
 * variables for requests. Each fromJson reads one object with the jr helpers, and nested lists and
 * records are read into the matching structs. Some keys are read without being stored, because the
 * structs keep fewer fields than the answers carry. The toJson methods build request bodies with
 * the jw helpers and leave unset fields out.
 */
#include "models/compose.h"

ComposeFile ComposeFile::fromJson(const Json& o)
{
    ComposeFile f;
    f.id = jr::reqText(o, "id");
    f.name = jr::text(o, "name");
    f.content = jr::text(o, "content");
    // When the key is absent, the version falls back to 1, the same as the struct's default.
    f.version = jr::integer(o, "version", 1);
    f.serviceNames = jr::texts(o, "serviceNames");
    jr::reqInstant(o, "createdAt");
    f.updatedAt = jr::reqInstant(o, "updatedAt");
    f.gitRepositoryId = jr::optText(o, "gitRepositoryId");
    f.gitRef = jr::text(o, "gitRef");
    f.gitPath = jr::text(o, "gitPath");
    f.gitCommit = jr::text(o, "gitCommit");
    f.gitSyncedAt = jr::optInstant(o, "gitSyncedAt");
    return f;
}

ComposeFileVersionSummary ComposeFileVersionSummary::fromJson(const Json& o)
{
    // The braced values must follow the struct's field order: id, versionNumber, name, gitCommit,
    // createdAt. The name and gitCommit values are both texts, so swapping those fields in the
    // header would still compile but would silently exchange them.
    return {jr::reqText(o, "id"), jr::integer(o, "versionNumber"), jr::text(o, "name"), jr::text(o, "gitCommit"),
        jr::reqInstant(o, "createdAt")};
}

ComposeFileVersion ComposeFileVersion::fromJson(const Json& o)
{
    jr::reqText(o, "id");
    jr::optText(o, "composeFileId");
    jr::optInteger(o, "versionNumber");
    jr::optText(o, "name");
    // Only the content is stored; the other keys are read around it, but the struct has no field
    // for them.
    ComposeFileVersion v{jr::text(o, "content")};
    jr::reqInstant(o, "createdAt");
    return v;
}

ComposeServiceDraft ComposeServiceDraft::fromJson(const Json& o)
{
    // These are fifteen values in the struct's declaration order, with the four health-check
    // numbers last. Adding a field to the struct means inserting its read at the same position
    // here.
    return {jr::text(o, "name"), jr::text(o, "image"), jr::text(o, "command"), jr::texts(o, "ports"),
        jr::textMap(o, "environment"), jr::texts(o, "volumes"), jr::text(o, "restart"), jr::integer(o, "nanoCpus"),
        jr::integer(o, "memoryLimitBytes"), jr::integer(o, "memoryReservationBytes"), jr::text(o, "healthCheckTest"),
        jr::integer(o, "healthCheckIntervalSeconds"), jr::integer(o, "healthCheckTimeoutSeconds"),
        jr::integer(o, "healthCheckRetries"), jr::integer(o, "healthCheckStartPeriodSeconds")};
}

Json ComposeServiceDraft::toJson() const
{
    Json o{{"name", jw::str(name)}, {"image", jw::str(image)}};
    if (!command.isEmpty())
        o["command"] = jw::str(command);
    if (!ports.isEmpty())
        o["ports"] = jw::texts(ports);
    if (!environment.isEmpty())
        o["environment"] = jw::textMap(environment);
    if (!volumes.isEmpty())
        o["volumes"] = jw::texts(volumes);
    if (!restart.isEmpty())
        o["restart"] = jw::str(restart);
    // Limits are written only when positive, so a negative value is dropped in the same way as
    // zero.
    if (nanoCpus > 0)
        o["nanoCpus"] = nanoCpus;
    if (memoryLimitBytes > 0)
        o["memoryLimitBytes"] = memoryLimitBytes;
    if (memoryReservationBytes > 0)
        o["memoryReservationBytes"] = memoryReservationBytes;
    // For example, a draft with an interval of 30 but no test command sends neither key.
    if (!healthCheckTest.isEmpty()) {
        o["healthCheckTest"] = jw::str(healthCheckTest);
        if (healthCheckIntervalSeconds > 0)
            o["healthCheckIntervalSeconds"] = healthCheckIntervalSeconds;
        if (healthCheckTimeoutSeconds > 0)
            o["healthCheckTimeoutSeconds"] = healthCheckTimeoutSeconds;
        if (healthCheckRetries > 0)
            o["healthCheckRetries"] = healthCheckRetries;
        if (healthCheckStartPeriodSeconds > 0)
            o["healthCheckStartPeriodSeconds"] = healthCheckStartPeriodSeconds;
    }
    return o;
}

ComposeParseResult ComposeParseResult::fromJson(const Json& o)
{
    return {jr::boolean(o, "valid"), jr::texts(o, "errors"), jr::texts(o, "serviceNames"),
        jr::boolean(o, "visualEditable"), jr::list<ComposeServiceDraft>(o, "services"), jr::texts(o, "warnings")};
}

ComposeGitSyncResult ComposeGitSyncResult::fromJson(const Json& o)
{
    return {jr::boolean(o, "changed"), jr::text(o, "commit"), jr::reqRecord<ComposeFile>(o, "file")};
}

EnvVariable EnvVariable::fromJson(const Json& o)
{
    return {jr::text(o, "key"), jr::text(o, "label"), jr::text(o, "default"), jr::boolean(o, "secret")};
}

Json EnvVariable::toJson() const
{
    // The default value goes out under "default", mirroring fromJson, and it is sent even when
    // empty.
    return Json{
        {"key", jw::str(key)}, {"label", jw::str(label)}, {"default", jw::str(defaultValue)}, {"secret", secret}};
}

EnvVarGroup EnvVarGroup::fromJson(const Json& o)
{
    EnvVarGroup g;
    g.id = jr::reqText(o, "id");
    g.name = jr::text(o, "name");
    // A group that names no environment is taken as "development".
    g.environment = jr::text(o, "environment", QStringLiteral("development"));
    g.variables = jr::list<EnvVariable>(o, "variables");
    jr::reqInstant(o, "createdAt");
    jr::reqInstant(o, "updatedAt");
    return g;
}
