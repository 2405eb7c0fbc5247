/*
 * Decodes the image, scan, policy and registry records from the control plane's replies. Several
 * fromJson read members they never store (digests, sizes, ids, star counts) so that a member of
 * the wrong type still raises Json::type_error. The records built with braces take their values in
 * member order, and optional texts and counts fall back to empty or zero. shortId and createdAt
 * derive display values from the stored id and Unix seconds.
 */
#include "models/image.h"

#include "models/json_read.h"
#include "models/unix_time.h"

ImageSummary ImageSummary::fromJson(const Json& o)
{
    ImageSummary r;
    r.serverId = jr::reqText(o, "serverId");
    r.serverName = jr::reqText(o, "serverName");
    r.id = jr::reqText(o, "id");
    r.repoTags = jr::texts(o, "repoTags");
    // The digests are read for their type check only and then dropped.
    jr::texts(o, "repoDigests");
    r.sizeBytes = jr::integer(o, "sizeBytes");
    r.createdUnix = jr::integer(o, "createdUnix");
    r.dangling = jr::boolean(o, "dangling");
    r.containersCount = jr::integer(o, "containersCount");
    return r;
}

QString ImageSummary::shortId() const
{
    // Example: "sha256:abcdef0123456789" loses its seven-character prefix and is cut to
    // "abcdef012345"; an id shorter than 12 characters is returned whole.
    const QString bare = id.startsWith(QLatin1String("sha256:")) ? id.mid(7) : id;
    return bare.size() > 12 ? bare.left(12) : bare;
}

Instant ImageSummary::createdAt() const
{
    return instantFromUnixSeconds(createdUnix);
}

ImageOpResult ImageOpResult::fromJson(const Json& o)
{
    ImageOpResult r;
    r.success = jr::boolean(o, "success");
    r.error = jr::optText(o, "error");
    // Read only to check its type; the image id is not kept.
    jr::optText(o, "imageId");
    r.reclaimedBytes = jr::integer(o, "reclaimedBytes");
    return r;
}

ImageUpdateStatus ImageUpdateStatus::fromJson(const Json& o)
{
    // Absent or null upToDate counts as up to date, so a reply without it shows no update.
    ImageUpdateStatus r{jr::boolean(o, "upToDate", true)};
    jr::optText(o, "localDigest");
    jr::optText(o, "remoteDigest");
    return r;
}

ImageLayer ImageLayer::fromJson(const Json& o)
{
    ImageLayer r{jr::text(o, "digest")};
    jr::optInteger(o, "sizeBytes");
    return r;
}

ImageDetail ImageDetail::fromJson(const Json& o)
{
    jr::optText(o, "id");
    jr::texts(o, "repoTags");
    jr::texts(o, "repoDigests");
    jr::optInteger(o, "sizeBytes");
    jr::optInteger(o, "createdUnix");
    // The values follow ImageDetail's member order; architecture and os are both texts, so
    // swapping those members would still compile and mix them up.
    return {jr::text(o, "architecture"), jr::text(o, "os"), jr::list<ImageLayer>(o, "layers"), jr::texts(o, "env"),
        jr::textMap(o, "labels")};
}

Vulnerability Vulnerability::fromJson(const Json& o)
{
    // All five members are texts, so this brace order must match the struct's member order exactly
    // or fields are silently exchanged.
    return {jr::text(o, "id"), jr::text(o, "pkgName"), jr::text(o, "severity"), jr::text(o, "title"),
        jr::text(o, "fixedVersion")};
}

ScanResult ScanResult::fromJson(const Json& o)
{
    // Absent counts become zero; the vulnerability list may be empty even when counts are not.
    return {jr::integer(o, "criticalCount"), jr::integer(o, "highCount"), jr::integer(o, "mediumCount"),
        jr::integer(o, "lowCount"), jr::integer(o, "unknownCount"), jr::list<Vulnerability>(o, "vulnerabilities")};
}

ApprovedImage ApprovedImage::fromJson(const Json& o)
{
    // Only the note may be absent; a missing id or pattern fails the decode.
    return {jr::reqText(o, "id"), jr::reqText(o, "pattern"), jr::text(o, "note")};
}

Registry Registry::fromJson(const Json& o)
{
    // Only the username is optional; no password is read from the reply.
    return {jr::reqText(o, "id"), jr::reqText(o, "name"), jr::reqText(o, "url"), jr::text(o, "username")};
}

RegistrySearchResult RegistrySearchResult::fromJson(const Json& o)
{
    RegistrySearchResult r;
    r.name = jr::text(o, "name");
    r.description = jr::text(o, "description");
    // starCount is type-checked but not kept.
    jr::optInteger(o, "starCount");
    r.official = jr::boolean(o, "official");
    return r;
}
