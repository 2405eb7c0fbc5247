#pragma once
// Images, their scans and update checks, the image policy and the registries.
#include "models/instant.h"
#include "models/json.h"
#include "models/ordered_text_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One image on one server, as the image list shows it.
struct ImageSummary {
    QString serverId;
    QString serverName;
    QString id;
    QStringList repoTags;
    qint64 sizeBytes = 0;
    qint64 createdUnix = 0;
    bool dangling = false;
    qint64 containersCount = 0;

    static ImageSummary fromJson(const Json& o);
    // The id without "sha256:", cut to 12 characters.
    QString shortId() const;
    // Local time; 0 gives the epoch. Out of range raises std::range_error.
    Instant createdAt() const;
};

// The outcome of removing, pruning or pulling images, whatever the HTTP status.
struct ImageOpResult {
    bool success = false;
    std::optional<QString> error;
    qint64 reclaimedBytes = 0;

    static ImageOpResult fromJson(const Json& o);
};

// Whether the registry holds a newer image for a tag.
struct ImageUpdateStatus {
    bool upToDate = true;

    static ImageUpdateStatus fromJson(const Json& o);
};

struct ImageLayer {
    QString digest;

    static ImageLayer fromJson(const Json& o);
};

// The result of inspecting an image.
struct ImageDetail {
    QString architecture;
    QString os;
    QList<ImageLayer> layers;
    QStringList env;
    OrderedTextMap labels;

    static ImageDetail fromJson(const Json& o);
};

// One finding of a vulnerability scan.
struct Vulnerability {
    QString id;
    QString pkgName;
    QString severity;
    QString title;
    QString fixedVersion;

    static Vulnerability fromJson(const Json& o);
};

// The vulnerability scan of an image reference.
struct ScanResult {
    qint64 criticalCount = 0;
    qint64 highCount = 0;
    qint64 mediumCount = 0;
    qint64 lowCount = 0;
    qint64 unknownCount = 0;
    QList<Vulnerability> vulnerabilities;

    static ScanResult fromJson(const Json& o);
};

// One entry of the image policy's allow-list.
struct ApprovedImage {
    QString id;
    QString pattern;
    QString note;

    static ApprovedImage fromJson(const Json& o);
};

// A configured container registry; its password is only ever sent, never read.
struct Registry {
    QString id;
    QString name;
    QString url;
    QString username;

    static Registry fromJson(const Json& o);
};

// A registry to add; every member is sent, empty texts included.
struct CreateRegistryRequest {
    QString name{};
    QString url{};
    QString username{};
    QString password{};
};

// The update check of one image: `ref` is the tag to compare, such as the image's
// first repository tag.
struct ImageUpdateAvailableRequest {
    QString serverId{};
    QString imageId{};
    QString ref{};
};

// One repository found by a registry search.
struct RegistrySearchResult {
    QString name;
    QString description;
    bool official = false;

    static RegistrySearchResult fromJson(const Json& o);
};
