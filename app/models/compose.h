#pragma once
// Stored Compose files, their versions, the control plane's parse verdict and
// service drafts of the visual editor, and environment-variable groups.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"
#include "models/ordered_text_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ComposeFile {
    QString id;
    QString name;
    QString content;
    qint64 version = 1;
    QStringList serviceNames;
    Instant updatedAt;
    // Absent for a file without a Git link.
    std::optional<QString> gitRepositoryId;
    QString gitRef;
    QString gitPath;
    QString gitCommit;
    std::optional<Instant> gitSyncedAt;

    static ComposeFile fromJson(const Json& o);
};

// One saved version, without its content.
struct ComposeFileVersionSummary {
    QString id;
    qint64 versionNumber = 0;
    QString name;
    QString gitCommit;
    Instant createdAt;

    static ComposeFileVersionSummary fromJson(const Json& o);
};

// One saved version; only its content is kept.
struct ComposeFileVersion {
    QString content;

    static ComposeFileVersion fromJson(const Json& o);
};

// One service as the visual editor edits it. Zero limits and an empty health
// check mean none.
struct ComposeServiceDraft {
    QString name;
    QString image;
    QString command;
    QStringList ports;
    OrderedTextMap environment;
    QStringList volumes;
    QString restart;
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;
    qint64 memoryReservationBytes = 0;
    QString healthCheckTest;
    qint64 healthCheckIntervalSeconds = 0;
    qint64 healthCheckTimeoutSeconds = 0;
    qint64 healthCheckRetries = 0;
    qint64 healthCheckStartPeriodSeconds = 0;

    static ComposeServiceDraft fromJson(const Json& o);
    // "name" and "image" always; every other key only when set. The health-check
    // numbers are written only together with a health-check command.
    Json toJson() const;
};

// The control plane's verdict on a Compose text.
struct ComposeParseResult {
    bool valid = false;
    QStringList errors;
    QStringList serviceNames;
    bool visualEditable = false;
    QList<ComposeServiceDraft> services;
    QStringList warnings;

    static ComposeParseResult fromJson(const Json& o);
};

// What a Git sync of a Compose file brought.
struct ComposeGitSyncResult {
    bool changed = false;
    QString commit;
    ComposeFile file;

    static ComposeGitSyncResult fromJson(const Json& o);
};

struct EnvVariable {
    QString key;
    QString label;
    QString defaultValue; // "default" on the wire
    bool secret = false;

    static EnvVariable fromJson(const Json& o);
    // All four keys, always.
    Json toJson() const;
};

// A named, reusable set of variable definitions for one environment.
struct EnvVarGroup {
    QString id;
    QString name;
    QString environment;
    QList<EnvVariable> variables;

    static EnvVarGroup fromJson(const Json& o);
};
