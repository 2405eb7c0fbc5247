/*
 * Decodes server, container and metric replies into the structs of server.h through the jr
 * readers, filling each aggregate in field declaration order. Identity fields and live-stream
 * frames use the required readers, while descriptive extras use lenient or optional ones.
 * ServerDetail and ServerUpdate build on the Server, ContainerInfo and ResourceSnapshot decoders.
 */
#include "models/server.h"

ResourceSnapshot ResourceSnapshot::fromJson(const Json& o)
{
    // The three percentages are required, the totals use the lenient reader, and the used sizes
    // stay absent when missing.
    return {jr::reqNumber(o, "cpuPercent"), jr::reqNumber(o, "memPercent"), jr::reqNumber(o, "diskPercent"),
        jr::integer(o, "totalMemoryBytes"), jr::integer(o, "totalDiskBytes"), jr::optInteger(o, "usedMemoryBytes"),
        jr::optInteger(o, "usedDiskBytes")};
}

Server Server::fromJson(const Json& o)
{
    Server s{jr::reqText(o, "id"), jr::reqText(o, "name"), jr::reqText(o, "hostname"), jr::reqText(o, "os"),
        jr::reqText(o, "arch"), jr::reqText(o, "agentVersion"), jr::reqText(o, "status"),
        jr::optInstant(o, "lastHeartbeatAt"), jr::optRecord<ResourceSnapshot>(o, "lastResources")};
    jr::reqInstant(o, "createdAt");
    return s;
}

ContainerPort ContainerPort::fromJson(const Json& o)
{
    return {jr::text(o, "ip"), jr::integer(o, "privatePort"), jr::integer(o, "publicPort"), jr::text(o, "type")};
}

ContainerNetworkInfo ContainerNetworkInfo::fromJson(const Json& o)
{
    return {jr::text(o, "name"), jr::text(o, "ipAddress")};
}

ContainerMountInfo ContainerMountInfo::fromJson(const Json& o)
{
    ContainerMountInfo m{
        jr::text(o, "name"), jr::text(o, "source"), jr::text(o, "destination"), jr::boolean(o, "readWrite")};
    jr::optText(o, "type");
    return m;
}

ContainerInfo ContainerInfo::fromJson(const Json& o)
{
    // containerId, name and state are required; every other field is optional or read leniently.
    return {jr::reqText(o, "containerId"), jr::reqText(o, "name"), jr::reqText(o, "state"),
        jr::optText(o, "deploymentId"), jr::optText(o, "image"), jr::optText(o, "imageId"),
        jr::optInstant(o, "createdAt"), jr::optText(o, "status"), jr::list<ContainerPort>(o, "ports"),
        jr::list<ContainerNetworkInfo>(o, "networks"), jr::list<ContainerMountInfo>(o, "mounts")};
}

ServerDetail ServerDetail::fromJson(const Json& o)
{
    // Both parts read from o itself, so the server fields and the containers array sit side by
    // side in one object.
    return {Server::fromJson(o), jr::reqList<ContainerInfo>(o, "containers")};
}

ContainerResourceUsage ContainerResourceUsage::fromJson(const Json& o)
{
    const QString containerId = jr::reqText(o, "containerId");
    jr::reqInstant(o, "recordedAt");
    return {containerId, jr::reqNumber(o, "cpuPercent"), jr::reqInteger(o, "memUsageBytes"),
        jr::reqInteger(o, "memLimitBytes"), jr::reqNumber(o, "memPercent"), jr::reqInteger(o, "netRxBytes"),
        jr::reqInteger(o, "netTxBytes"), jr::reqInteger(o, "blockReadBytes"), jr::reqInteger(o, "blockWriteBytes"),
        jr::reqInteger(o, "pids")};
}

ServerUpdate ServerUpdate::fromJson(const Json& o)
{
    // containers goes through reqList, while containerStats goes through the lenient list reader.
    return {jr::reqRecord<ResourceSnapshot>(o, "resources"), jr::reqList<ContainerInfo>(o, "containers"),
        jr::list<ContainerResourceUsage>(o, "containerStats"), jr::reqInstant(o, "updatedAt")};
}

MetricSample MetricSample::fromJson(const Json& o)
{
    // Every field of a history point is required.
    return {jr::reqInstant(o, "recordedAt"), jr::reqNumber(o, "cpuPercent"), jr::reqNumber(o, "memPercent"),
        jr::reqNumber(o, "diskPercent")};
}
