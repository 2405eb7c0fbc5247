/*
 * Decodes the control plane's answers about managed databases (the engine catalogue, instances,
 * details, previews, create and rotation results, vault credentials and shares) and encodes the
 * wizard's request. Answers such as a detail decode their instance from the top-level object and
 * their extra data from nested keys. For nested objects that may be missing or null, optObject
 * returns a pointer into the answer. Many keys fall back to the same defaults the structs declare,
 * so an absent key and a default-built struct agree. Some keys are read without being kept.
 */
#include "models/database.h"

namespace {

// A nested object that may be absent or null; present, it must be an object.
const Json* optObject(const Json& o, const char* key)
{
    if (!jr::has(o, key))
        return nullptr;
    // The pointer refers into o, so it must not outlive the answer being decoded.
    return &jr::object(o.at(key));
}

} // namespace

EngineVersion EngineVersion::fromJson(const Json& o)
{
    EngineVersion r;
    r.tag = jr::reqText(o, "tag");
    // The tag is read first so that it can serve as the label's fallback. For example, a version
    // with tag "16" and no label is listed as "16".
    r.label = jr::text(o, "label", r.tag);
    return r;
}

EnginePort EnginePort::fromJson(const Json& o)
{
    EnginePort r;
    r.container = jr::reqStrictInt(o, "container");
    r.name = jr::text(o, "name");
    return r;
}

DatabaseEngine DatabaseEngine::fromJson(const Json& o)
{
    DatabaseEngine r;
    r.id = jr::reqText(o, "id");
    r.name = jr::reqText(o, "name");
    r.category = jr::reqText(o, "category");
    r.description = jr::text(o, "description");
    jr::optText(o, "image");
    r.versions = jr::reqList<EngineVersion>(o, "versions");
    r.port = jr::reqRecord<EnginePort>(o, "port");
    r.extraPorts = jr::list<EnginePort>(o, "extraPorts");
    // An absent auth gives "none", which hasCredentials treats as an engine without credentials.
    r.auth = jr::text(o, "auth", QStringLiteral("none"));
    r.fixedUsername = jr::optText(o, "fixedUsername");
    r.usernameAllowed = jr::boolean(o, "usernameAllowed");
    r.defaultUsername = jr::optText(o, "defaultUsername");
    r.databaseNameAllowed = jr::boolean(o, "databaseNameAllowed");
    r.databaseNameLabel = jr::optText(o, "databaseNameLabel");
    r.architectures = jr::texts(o, "architectures");
    r.persistent = jr::boolean(o, "persistent", true);
    r.minMemoryMb = jr::strictInt(o, "minMemoryMb");
    // These fallbacks (512 MB here, 1.0 CPU below, and persistent true above) repeat the struct's
    // initialisers, so change both together.
    r.defaultMemoryMb = jr::strictInt(o, "defaultMemoryMb", 512);
    r.defaultCpus = jr::number(o, "defaultCpus", 1.0);
    r.defaultStorageGb = jr::strictInt(o, "defaultStorageGb");
    r.highAvailability = jr::optText(o, "highAvailability");
    jr::optText(o, "rotation");
    jr::optBoolean(o, "temporaryUsers");
    r.license = jr::text(o, "license");
    r.requiresLicenseAcceptance = jr::boolean(o, "requiresLicenseAcceptance");
    r.editions = jr::texts(o, "editions");
    r.notes = jr::texts(o, "notes");
    return r;
}

PublishedPort PublishedPort::fromJson(const Json& o)
{
    PublishedPort r;
    r.name = jr::text(o, "name");
    r.container = jr::reqStrictInt(o, "container");
    r.host = jr::reqStrictInt(o, "host");
    return r;
}

QList<PublishedPort> PublishedPort::listFrom(const Json& value)
{
    // A JSON null returns no ports before the list read ever sees it.
    if (value.is_null())
        return {};
    return jr::listOf<PublishedPort>(value);
}

DatabaseInstance DatabaseInstance::fromJson(const Json& o)
{
    DatabaseInstance r;
    r.id = jr::reqText(o, "id");
    r.name = jr::reqText(o, "name");
    r.engine = jr::reqText(o, "engine");
    // When the display name is missing, this falls back to the engine id, which is read just
    // above.
    r.engineName = jr::text(o, "engineName", r.engine);
    r.category = jr::text(o, "category");
    r.version = jr::reqText(o, "version");
    r.deploymentId = jr::reqText(o, "deploymentId");
    r.serverId = jr::reqText(o, "serverId");
    r.serverName = jr::text(o, "serverName");
    r.databaseName = jr::text(o, "databaseName");
    r.adminUsername = jr::text(o, "adminUsername");
    r.port = jr::reqStrictInt(o, "port");
    r.access = jr::reqText(o, "access");
    r.profile = jr::reqText(o, "profile");
    r.storageGb = jr::strictInt(o, "storageGb");
    r.memoryMb = jr::strictInt(o, "memoryMb");
    r.cpus = jr::number(o, "cpus");
    r.highAvailability = jr::boolean(o, "highAvailability");
    jr::optText(o, "adminSecretId");
    r.backupCron = jr::optText(o, "backupCron");
    r.backupNextRunAt = jr::optInstant(o, "backupNextRunAt");
    r.backupLastRunAt = jr::optInstant(o, "backupLastRunAt");
    r.backupLastStatus = jr::optText(o, "backupLastStatus");
    r.backupConsistent = jr::boolean(o, "backupConsistent", true);
    r.retentionDays = jr::strictInt(o, "retentionDays");
    r.retentionCount = jr::strictInt(o, "retentionCount");
    jr::optText(o, "createdBy");
    jr::reqInstant(o, "createdAt");
    // An absent phase or health status reads as "unknown", the struct's default, rather than as an
    // empty text.
    r.phase = jr::text(o, "phase", QStringLiteral("unknown"));
    r.healthStatus = jr::text(o, "healthStatus", QStringLiteral("unknown"));
    r.connectionString = jr::text(o, "connectionString");
    r.host = jr::text(o, "host");
    r.rotation = jr::text(o, "rotation", QStringLiteral("none"));
    r.temporaryUsers = jr::boolean(o, "temporaryUsers");
    r.persistent = jr::boolean(o, "persistent", true);
    // The ports go through listFrom, so null is accepted here as well as an absent key.
    r.extraPorts = PublishedPort::listFrom(jr::raw(o, "extraPorts"));
    return r;
}

DatabaseDetail DatabaseDetail::fromJson(const Json& o)
{
    DatabaseDetail r;
    // The instance fields sit at the top level of the detail answer, beside engineInfo, backups
    // and canManage.
    r.instance = DatabaseInstance::fromJson(o);
    r.engineInfo = jr::optRecord<DatabaseEngine>(o, "engineInfo");
    r.backups = jr::list<Backup>(o, "backups");
    r.canManage = jr::boolean(o, "canManage");
    // Without a clone object, status and message stay empty; with one, each of them may still be
    // missing.
    if (const Json* clone = optObject(o, "clone")) {
        r.status = jr::optText(*clone, "status");
        r.message = jr::optText(*clone, "message");
    }
    return r;
}

DatabasePreview DatabasePreview::fromJson(const Json& o)
{
    DatabasePreview r;
    r.composeYaml = jr::reqText(o, "composeYaml");
    r.extraPorts = PublishedPort::listFrom(jr::raw(o, "extraPorts"));
    r.warnings = jr::texts(o, "warnings");
    r.connectionString = jr::text(o, "connectionString");
    jr::optText(o, "username");
    r.credentials = jr::texts(o, "credentials");
    return r;
}

DatabaseCreateResult DatabaseCreateResult::fromJson(const Json& o)
{
    DatabaseCreateResult r;
    r.database = jr::reqRecord<DatabaseInstance>(o, "database");
    if (const Json* deployment = optObject(o, "deployment"))
        r.status = jr::optText(*deployment, "status");
    // The warnings themselves are not kept, but a present value that is not a list fails the whole
    // decode.
    if (jr::has(o, "warnings") && !o.at("warnings").is_array())
        jr::typeError("\"warnings\" must be a list");
    return r;
}

DatabaseCredential DatabaseCredential::fromJson(const Json& o)
{
    DatabaseCredential r;
    r.id = jr::reqText(o, "id");
    r.name = jr::reqText(o, "name");
    r.kind = jr::reqText(o, "kind");
    r.username = jr::text(o, "username");
    r.version = jr::strictInt(o, "version", 1);
    r.ownerId = jr::optText(o, "ownerId");
    r.expiresAt = jr::optInstant(o, "expiresAt");
    r.downloadedAt = jr::optInstant(o, "downloadedAt");
    r.rotatedAt = jr::optInstant(o, "rotatedAt");
    r.revokedAt = jr::optInstant(o, "revokedAt");
    jr::reqInstant(o, "createdAt");
    // Passing r.masked as the fallback keeps the struct's eight-bullet placeholder when the answer
    // sends no mask.
    r.masked = jr::text(o, "masked", r.masked);
    r.active = jr::boolean(o, "active");
    r.canReveal = jr::boolean(o, "canReveal");
    r.canManage = jr::boolean(o, "canManage");
    return r;
}

RotationResult RotationResult::fromJson(const Json& o)
{
    RotationResult r;
    // The credential is decoded but not kept; only the message is stored.
    jr::reqRecord<DatabaseCredential>(o, "credential");
    jr::optText(o, "method");
    r.message = jr::text(o, "message");
    if (const Json* deployment = optObject(o, "deployment"))
        jr::optText(*deployment, "status");
    return r;
}

RevealedSecret RevealedSecret::fromJson(const Json& o)
{
    RevealedSecret r;
    jr::optText(o, "username");
    // Only the clear-text value is kept.
    r.value = jr::reqText(o, "value");
    jr::optStrictInt(o, "version");
    return r;
}

SecretGrant SecretGrant::fromJson(const Json& o)
{
    SecretGrant r;
    r.userId = jr::reqText(o, "userId");
    r.email = jr::reqText(o, "email");
    r.expiresAt = jr::optInstant(o, "expiresAt");
    jr::reqInstant(o, "createdAt");
    return r;
}

DirectoryUser DirectoryUser::fromJson(const Json& o)
{
    return {jr::reqText(o, "id"), jr::reqText(o, "email")};
}

Json DatabaseRequest::toJson() const
{
    // The thirteen core keys are always sent, empty texts included, so a request with no chosen
    // server goes out with an empty serverId.
    Json o{{"engine", jw::str(engine)}, {"version", jw::str(version)}, {"name", jw::str(name)},
        {"serverId", jw::str(serverId)}, {"databaseName", jw::str(databaseName)}, {"username", jw::str(username)},
        {"port", port}, {"access", jw::str(access)}, {"storageGb", storageGb}, {"memoryMb", memoryMb}, {"cpus", cpus},
        {"highAvailability", highAvailability}, {"profile", jw::str(profile)}};
    if (edition)
        o["edition"] = jw::str(*edition);
    o["acceptLicense"] = acceptLicense;
    // The backup policy is always nested under "backup", and an empty cron is sent as an empty
    // text.
    o["backup"] = Json{{"cron", jw::str(cron)}, {"consistent", consistent}, {"retentionDays", retentionDays},
        {"retentionCount", retentionCount}};
    if (!changeRequest.isEmpty())
        o["changeRequest"] = jw::str(changeRequest);
    // A clone source is sent only when one was chosen.
    if (cloneBackupId)
        o["cloneBackupId"] = jw::str(*cloneBackupId);
    return o;
}
