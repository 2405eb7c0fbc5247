/*
 * Decodes the control plane's network and volume replies into plain structs through the jr
 * readers, with one static fromJson per type. A volume's creation seconds are turned into an
 * Instant only when createdAt is called.
 */
#include "models/network_volume.h"

#include "models/json_read.h"
#include "models/unix_time.h"

NetworkSummary NetworkSummary::fromJson(const Json& o)
{
    NetworkSummary r;
    r.serverId = jr::text(o, "serverId");
    r.serverName = jr::text(o, "serverName");
    r.id = jr::text(o, "id");
    r.name = jr::text(o, "name");
    r.driver = jr::text(o, "driver");
    r.scope = jr::text(o, "scope");
    r.internal = jr::boolean(o, "internal");
    jr::textMap(o, "labels");
    r.containerIds = jr::texts(o, "containerIds");
    return r;
}

NetworkOpResult NetworkOpResult::fromJson(const Json& o)
{
    NetworkOpResult r{jr::boolean(o, "success"), jr::optText(o, "error")};
    jr::optText(o, "networkId");
    return r;
}

VolumeSummary VolumeSummary::fromJson(const Json& o)
{
    // Braced initialisation fills fields in declaration order, so this list must follow
    // VolumeSummary's fields; orphaned falls back to false when absent.
    return {jr::text(o, "serverId"), jr::text(o, "serverName"), jr::text(o, "name"), jr::text(o, "driver"),
        jr::text(o, "mountpoint"), jr::textMap(o, "labels"), jr::integer(o, "sizeBytes"), jr::texts(o, "inUseBy"),
        jr::boolean(o, "orphaned", false), jr::integer(o, "createdUnix")};
}

std::optional<Instant> VolumeSummary::createdAt() const
{
    // A createdUnix of 0, the struct's default, yields no instant rather than the Unix epoch.
    if (createdUnix < 1)
        return std::nullopt;
    return instantFromUnixSeconds(createdUnix);
}

VolumeOpResult VolumeOpResult::fromJson(const Json& o)
{
    VolumeOpResult r{jr::boolean(o, "success"), jr::optText(o, "error")};
    jr::optText(o, "name");
    return r;
}

VolumeFileEntry VolumeFileEntry::fromJson(const Json& o)
{
    // Only the name goes through a required reader; the flags and the size use the lenient ones.
    return {jr::reqText(o, "name"), jr::boolean(o, "isDirectory"), jr::boolean(o, "isSymlink"),
        jr::integer(o, "sizeBytes")};
}
