#pragma once
// Container networks and volumes, and the files inside a volume.
#include "models/instant.h"
#include "models/json.h"
#include "models/ordered_text_map.h"

#include <QString>
#include <QStringList>
#include <optional>

// One container network on one server.
struct NetworkSummary {
    QString serverId;
    QString serverName;
    QString id;
    QString name;
    QString driver;
    QString scope;
    bool internal = false;
    QStringList containerIds;

    static NetworkSummary fromJson(const Json& o);
};

// The outcome of creating, removing, connecting or disconnecting, whatever the HTTP status.
struct NetworkOpResult {
    bool success = false;
    std::optional<QString> error;

    static NetworkOpResult fromJson(const Json& o);
};

// One volume on one server.
struct VolumeSummary {
    QString serverId;
    QString serverName;
    QString name;
    QString driver;
    QString mountpoint;
    OrderedTextMap labels;
    qint64 sizeBytes = 0;
    QStringList inUseBy;
    bool orphaned = false;
    qint64 createdUnix = 0;

    static VolumeSummary fromJson(const Json& o);
    // Absent below 1; out of range raises std::range_error.
    std::optional<Instant> createdAt() const;
};

// The outcome of creating or removing a volume, whatever the HTTP status.
struct VolumeOpResult {
    bool success = false;
    std::optional<QString> error;

    static VolumeOpResult fromJson(const Json& o);
};

// One entry of a directory inside a volume.
struct VolumeFileEntry {
    QString name;
    bool isDirectory = false;
    bool isSymlink = false;
    qint64 sizeBytes = 0;

    static VolumeFileEntry fromJson(const Json& o);
};
