/*
 * Client calls for networks and volumes on a server, plus listing, reading and writing files
 * inside a volume. The network and volume lists use Transport::Background and decodeOffThread.
 * Create, remove, connect and disconnect hand the raw reply to decodeOpResult, while inspect,
 * clone and the file calls check the status with expectStatus. Most server paths run ids through
 * api::seg, but clone and the file calls build theirs with encodedVolumePath. The path inside a
 * volume always travels as a query value.
 */
#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"

#include "models/json_read.h"

// Request bodies are built before the co_await: GCC 12 cannot keep a braced
// initializer list alive across a suspension point.

namespace {

api::Query serverQuery(const QString& serverId)
{
    // An empty serverId means no filter, so the query stays empty.
    api::Query q;
    if (!serverId.isEmpty())
        q.add(QStringLiteral("serverId"), serverId);
    return q;
}

QByteArray networkPath(const QString& serverId, const QString& networkId)
{
    // Shared by remove, connect and disconnect.
    return "/api/servers/" + api::seg(serverId) + "/networks/" + api::seg(networkId);
}

// Clone and the file operations percent-encode the server id and the volume name.
QByteArray encodedVolumePath(const QString& serverId, const QString& volumeName)
{
    return "/api/servers/" + api::enc(serverId) + "/volumes/" + api::enc(volumeName);
}

// The path inside the volume travels only as a query value, so its slashes become %2F.
api::Query pathQuery(const QString& path)
{
    api::Query q;
    q.add(QStringLiteral("path"), path);
    return q;
}

} // namespace

namespace api_client_networks_volumes {
namespace {

QList<NetworkSummary> decodeNetworks(const HttpReply& reply)
{
    // Free functions, so decodeOffThread can take their addresses.
    return jr::listOf<NetworkSummary>(reply.json());
}

QList<VolumeSummary> decodeVolumes(const HttpReply& reply)
{
    return jr::listOf<VolumeSummary>(reply.json());
}

} // namespace
} // namespace api_client_networks_volumes

QCoro::Task<QList<NetworkSummary>> ApiClient::listNetworks(QString serverId)
{
    const HttpReply r = co_await get("/api/networks", serverQuery(serverId), Transport::Background);
    expectStatus(r, {200}, Failure::BodyText);
    // A fleet's list is decoded off the UI thread.
    co_return co_await decodeOffThread(r, &api_client_networks_volumes::decodeNetworks);
}

QCoro::Task<NetworkOpResult> ApiClient::createNetwork(QString serverId, QString driver, bool internal, QString name)
{
    // name is always sent. driver is sent only when not empty, and internal only as true, so false
    // is never written.
    Json body{{"name", jw::str(name)}};
    if (!driver.isEmpty())
        body["driver"] = jw::str(driver);
    if (internal)
        body["internal"] = true;
    const HttpReply r = co_await sendJson("POST", "/api/servers/" + api::seg(serverId) + "/networks", body);
    co_return decodeOpResult<NetworkOpResult>(r);
}

QCoro::Task<NetworkOpResult> ApiClient::removeNetwork(QString serverId, QString networkId)
{
    const HttpReply r = co_await del(networkPath(serverId, networkId));
    co_return decodeOpResult<NetworkOpResult>(r);
}

QCoro::Task<NetworkOpResult> ApiClient::connectContainerToNetwork(
    QString serverId, QString networkId, QString containerId)
{
    // connect and disconnect send the same body and differ only in the trailing verb of the path.
    const Json body{{"containerId", jw::str(containerId)}};
    const HttpReply r = co_await sendJson("POST", networkPath(serverId, networkId) + "/connect", body);
    co_return decodeOpResult<NetworkOpResult>(r);
}

QCoro::Task<NetworkOpResult> ApiClient::disconnectContainerFromNetwork(
    QString serverId, QString networkId, QString containerId)
{
    const Json body{{"containerId", jw::str(containerId)}};
    const HttpReply r = co_await sendJson("POST", networkPath(serverId, networkId) + "/disconnect", body);
    co_return decodeOpResult<NetworkOpResult>(r);
}

QCoro::Task<QList<VolumeSummary>> ApiClient::listVolumes(QString serverId)
{
    const HttpReply r = co_await get("/api/volumes", serverQuery(serverId), Transport::Background);
    expectStatus(r, {200}, Failure::BodyText);
    // Like listNetworks, the list goes to decodeOffThread only after the status check.
    co_return co_await decodeOffThread(r, &api_client_networks_volumes::decodeVolumes);
}

QCoro::Task<VolumeSummary> ApiClient::inspectVolume(QString serverId, QString volumeName)
{
    // Inspect parses its reply as a VolumeSummary and uses the seg-built path rather than
    // encodedVolumePath.
    const HttpReply r = co_await get("/api/servers/" + api::seg(serverId) + "/volumes/" + api::seg(volumeName));
    expectStatus(r, {200}, Failure::ErrorField);
    co_return VolumeSummary::fromJson(r.json());
}

QCoro::Task<VolumeOpResult> ApiClient::createVolume(QString serverId, QString driver, QString name)
{
    Json body{{"name", jw::str(name)}};
    if (!driver.isEmpty())
        body["driver"] = jw::str(driver);
    const HttpReply r = co_await sendJson("POST", "/api/servers/" + api::seg(serverId) + "/volumes", body);
    co_return decodeOpResult<VolumeOpResult>(r);
}

QCoro::Task<VolumeOpResult> ApiClient::removeVolume(QString serverId, QString volumeName, bool force)
{
    api::Query q;
    if (force)
        q.add(QStringLiteral("force"), QStringLiteral("true"));
    const HttpReply r = co_await del("/api/servers/" + api::seg(serverId) + "/volumes/" + api::seg(volumeName), q);
    co_return decodeOpResult<VolumeOpResult>(r);
}

QCoro::Task<void> ApiClient::cloneVolume(QString serverId, QString volumeName, QString targetName)
{
    // The new volume's name goes under the target key; only 201 is accepted.
    const Json body{{"target", jw::str(targetName)}};
    const HttpReply r = co_await sendJson("POST", encodedVolumePath(serverId, volumeName) + "/clone", body);
    expectStatus(r, {201}, Failure::Structured);
}

QCoro::Task<QList<VolumeFileEntry>> ApiClient::listVolumeFiles(QString serverId, QString volumeName, QString path)
{
    // An empty path is still sent, as path with an empty value.
    const HttpReply r = co_await get(encodedVolumePath(serverId, volumeName) + "/files", pathQuery(path));
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<VolumeFileEntry>(r.json());
}

QCoro::Task<QByteArray> ApiClient::readVolumeFile(QString serverId, QString volumeName, QString path)
{
    const HttpReply r = co_await get(encodedVolumePath(serverId, volumeName) + "/files/content", pathQuery(path));
    expectStatus(r, {200}, Failure::Structured);
    // The raw body bytes are returned untouched, with no text or JSON decoding.
    co_return r.body;
}

QCoro::Task<void> ApiClient::writeVolumeFile(QString serverId, QString volumeName, QString path, QByteArray bytes)
{
    // The file content is the raw request body, sent with Headers::OctetStream, and the path goes
    // in the query; only 204 counts as success.
    const HttpReply r = co_await send("PUT", encodedVolumePath(serverId, volumeName) + "/files/content",
        pathQuery(path), std::move(bytes), Headers::OctetStream);
    expectStatus(r, {204}, Failure::Structured);
}
