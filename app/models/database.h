#pragma once
// Managed databases: the engine catalogue, instances, their vault credentials
// and shares, and the wizard's request.
#include "models/build_stack_backup.h"
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One selectable version of an engine.
struct EngineVersion {
    QString tag;
    QString label; // the tag when the catalogue gives none

    static EngineVersion fromJson(const Json& o);
};

// One port of a catalogue entry.
struct EnginePort {
    qint64 container = 0;
    QString name;

    static EnginePort fromJson(const Json& o);
};

// One entry of the engine catalogue.
struct DatabaseEngine {
    QString id;
    QString name;
    QString category;
    QString description;
    QList<EngineVersion> versions;
    EnginePort port;
    QList<EnginePort> extraPorts;
    QString auth = QStringLiteral("none");
    std::optional<QString> fixedUsername;
    bool usernameAllowed = false;
    std::optional<QString> defaultUsername;
    bool databaseNameAllowed = false;
    std::optional<QString> databaseNameLabel;
    QStringList architectures;
    bool persistent = true;
    qint64 minMemoryMb = 0;
    qint64 defaultMemoryMb = 512;
    double defaultCpus = 1.0;
    qint64 defaultStorageGb = 0;
    std::optional<QString> highAvailability;
    QString license;
    bool requiresLicenseAcceptance = false;
    QStringList editions;
    QStringList notes;

    bool hasCredentials() const { return auth != QLatin1String("none"); }

    static DatabaseEngine fromJson(const Json& o);
};

// A further port published by an instance or a preview.
struct PublishedPort {
    QString name;
    qint64 container = 0;
    qint64 host = 0;

    static PublishedPort fromJson(const Json& o);
    // Absent or null gives no ports; anything else must be a list of objects.
    static QList<PublishedPort> listFrom(const Json& value);
};

// One managed database as the control plane lists it.
struct DatabaseInstance {
    QString id;
    QString name;
    QString engine;
    QString engineName;
    QString category;
    QString version;
    QString deploymentId;
    QString serverId;
    QString serverName;
    QString databaseName;
    QString adminUsername;
    qint64 port = 0;
    QString access;
    QString profile;
    qint64 storageGb = 0;
    qint64 memoryMb = 0;
    double cpus = 0.0;
    bool highAvailability = false;
    std::optional<QString> backupCron;
    std::optional<Instant> backupNextRunAt;
    std::optional<Instant> backupLastRunAt;
    std::optional<QString> backupLastStatus;
    bool backupConsistent = true;
    qint64 retentionDays = 0;
    qint64 retentionCount = 0;
    QString phase = QStringLiteral("unknown");
    QString healthStatus = QStringLiteral("unknown");
    QString connectionString;
    QString host;
    // "none": cannot be rotated; "redeploy": applied by redeploying; else in place.
    QString rotation = QStringLiteral("none");
    bool temporaryUsers = false;
    bool persistent = true;
    QList<PublishedPort> extraPorts;

    static DatabaseInstance fromJson(const Json& o);
};

// The answer of a database read: the instance, its engine and backups, and the
// restore that fills it when it was created as a clone.
struct DatabaseDetail {
    DatabaseInstance instance;
    std::optional<DatabaseEngine> engineInfo;
    QList<Backup> backups;
    bool canManage = false;
    std::optional<QString> status;  // of the restore: "completed", "failed" or in progress
    std::optional<QString> message; // about that restore

    static DatabaseDetail fromJson(const Json& o);
};

// What creating an instance would deploy.
struct DatabasePreview {
    QString composeYaml;
    QList<PublishedPort> extraPorts;
    QStringList warnings;
    QString connectionString;
    QStringList credentials; // names of the credentials creation would generate

    static DatabasePreview fromJson(const Json& o);
};

// The answer to a create request.
struct DatabaseCreateResult {
    DatabaseInstance database;
    std::optional<QString> status; // of the deployment that creates it

    static DatabaseCreateResult fromJson(const Json& o);
};

// One credential kept in the vault for an instance. It never holds the secret itself.
struct DatabaseCredential {
    QString id;
    QString name;
    QString kind;
    QString username;
    qint64 version = 1;
    std::optional<QString> ownerId;
    std::optional<Instant> expiresAt;
    std::optional<Instant> downloadedAt;
    std::optional<Instant> rotatedAt;
    std::optional<Instant> revokedAt;
    QString masked = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    bool active = false;
    bool canReveal = false;
    bool canManage = false;

    bool isTemporary() const { return kind == QLatin1String("temporary"); }

    static DatabaseCredential fromJson(const Json& o);
};

// The answer to a rotation.
struct RotationResult {
    QString message;

    static RotationResult fromJson(const Json& o);
};

// A secret in clear text, as the reveal answers it.
struct RevealedSecret {
    QString value;

    static RevealedSecret fromJson(const Json& o);
};

// One share of a credential with another user.
struct SecretGrant {
    QString userId;
    QString email;
    std::optional<Instant> expiresAt; // absent: a share without end

    static SecretGrant fromJson(const Json& o);
};

// One entry of the user directory offered when sharing.
struct DirectoryUser {
    QString id;
    QString email;

    static DirectoryUser fromJson(const Json& o);
};

// A new version and resources for a database.
struct ReconfigureDatabaseRequest {
    QString version{};
    qint64 memoryMb = 0;
    double cpus = 0;
    qint64 storageGb = 0;
};

// A database's backup policy; an empty cron schedules no backups.
struct UpdateDatabaseBackupPolicyRequest {
    QString cron{};
    bool consistent = false;
    qint64 retentionDays = 0;
    qint64 retentionCount = 0;
};

// The wizard's request, for preview and create alike.
struct DatabaseRequest {
    QString engine;
    QString version;
    QString name;
    QString serverId;     // empty when no server was chosen
    QString databaseName; // empty when the engine allows none
    QString username;
    qint64 port = 0;
    QString access;
    qint64 storageGb = 0;
    qint64 memoryMb = 0;
    double cpus = 0.0;
    bool highAvailability = false;
    QString profile;
    std::optional<QString> edition;
    bool acceptLicense = false;
    QString cron; // empty: no scheduled backups
    bool consistent = false;
    qint64 retentionDays = 0;
    qint64 retentionCount = 0;
    QString changeRequest;
    std::optional<QString> cloneBackupId;

    Json toJson() const;
};
