#pragma once
// Image builds of deployment services, the stack catalogue, and backups of
// deployments and databases.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <optional>

struct ImageBuild {
    QString id;
    QString deploymentId;
    QString service;
    qint64 revision = 0;
    QString status;
    QString statusMessage;
    QString imageTag;
    QString gitCommit;
    QString log;
    bool reused = false;

    static ImageBuild fromJson(const Json& o);
    bool isFinished() const;
};

// One text frame of the build stream: "build" carries the whole build and the
// log's sequence number, "log" a piece of log, "status" asks for a re-read.
struct BuildStreamFrame {
    QString type;
    std::optional<ImageBuild> build; // "build" frames
    qint64 logSeq = 0;               // "build" frames
    qint64 seq = 0;                  // "log" frames
    QString text;                    // "log" frames

    // The frame must be a JSON object; other types than the three carry nothing.
    static BuildStreamFrame fromFrame(const QString& frame);
};

struct StackParameter {
    QString key;
    QString label;
    QString defaultValue; // "default"
    bool secret = false;

    static StackParameter fromJson(const Json& o);
};

// One stack of the catalogue.
struct StackSummary {
    QString id;
    QString name;
    QString description;
    QString category;
    QList<StackParameter> parameters;

    static StackSummary fromJson(const Json& o);
};

// A backup of a deployment's or a database's data.
struct Backup {
    QString id;
    QString status;
    QString message;
    QString origin;
    bool quiesced = false;
    QString format;
    std::optional<qint64> sizeBytes;
    Instant createdAt;

    static Backup fromJson(const Json& o);
    // Completed or failed; anything else is still running.
    bool isTerminal() const;
};
