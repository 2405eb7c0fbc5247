/*
 * Client calls for images, image scans, the approved-image list and its on/off setting, and
 * registries; each sends one HTTP request and parses the reply into a model. Lists, inspections,
 * scans and policy calls check the status with expectStatus before parsing, some reporting
 * failures as BodyText and some as ErrorField. Remove, prune and pull instead hand the raw reply
 * to decodeOpResult, with no status check here. The fleet-wide image list is fetched with
 * Transport::Background and decoded through decodeOffThread. Optional query filters are dropped
 * when empty.
 */
#include "api/decode_off_thread.h"
#include "api/images_api.h"

#include "models/json_read.h"

// Request bodies are built before the co_await: GCC 12 cannot keep a braced
// initializer list alive across a suspension point.

namespace {

// key is a plain C string converted with fromLatin1, and registryId is added only when not empty.
// Example: key image, value nginx and an empty registryId give just image=nginx.
api::Query registryQuery(const char* key, const QString& value, const QString& registryId)
{
    api::Query q;
    q.add(QString::fromLatin1(key), value);
    if (!registryId.isEmpty())
        q.add(QStringLiteral("registryId"), registryId);
    return q;
}

} // namespace

namespace api_client_images {
namespace {

// Kept as a free function so decodeOffThread can take its address.
QList<ImageSummary> decodeImages(const HttpReply& reply)
{
    return jr::listOf<ImageSummary>(reply.json());
}

} // namespace
} // namespace api_client_images

QCoro::Task<QList<ImageSummary>> ApiClient::listImages(QString serverId)
{
    // An empty serverId sends no filter at all.
    api::Query q;
    if (!serverId.isEmpty())
        q.add(QStringLiteral("serverId"), serverId);
    const HttpReply r = co_await get("/api/images", q, Transport::Background);
    expectStatus(r, {200}, Failure::BodyText);
    // A fleet's list is decoded off the UI thread.
    co_return co_await decodeOffThread(r, &api_client_images::decodeImages);
}

QCoro::Task<ImageDetail> ApiClient::inspectImage(QString serverId, QString imageId)
{
    const HttpReply r
        = co_await get("/api/servers/" + api::seg(serverId) + "/images/" + api::seg(imageId) + "/inspect");
    expectStatus(r, {200}, Failure::ErrorField);
    co_return ImageDetail::fromJson(r.json());
}

QCoro::Task<ImageOpResult> ApiClient::removeImage(QString serverId, QString imageId, bool force)
{
    api::Query q;
    // force is sent only as true; when false the query stays empty.
    if (force)
        q.add(QStringLiteral("force"), QStringLiteral("true"));
    const HttpReply r = co_await del("/api/servers/" + api::seg(serverId) + "/images/" + api::seg(imageId), q);
    co_return decodeOpResult<ImageOpResult>(r);
}

QCoro::Task<ImageOpResult> ApiClient::pruneImages(QString serverId, bool all)
{
    // all is always sent as a JSON boolean, true or false.
    const Json body{{"all", all}};
    const HttpReply r = co_await sendJson("POST", "/api/servers/" + api::seg(serverId) + "/images/prune", body);
    co_return decodeOpResult<ImageOpResult>(r);
}

QCoro::Task<ImageOpResult> ApiClient::pullImage(QString serverId, QString imageRef, QString registryId)
{
    // registryId joins the body only when not empty.
    Json body{{"imageRef", jw::str(imageRef)}};
    if (!registryId.isEmpty())
        body["registryId"] = jw::str(registryId);
    const HttpReply r = co_await sendJson("POST", "/api/servers/" + api::seg(serverId) + "/images/pull", body);
    co_return decodeOpResult<ImageOpResult>(r);
}

QCoro::Task<ImageUpdateStatus> ApiClient::imageUpdateAvailable(ImageUpdateAvailableRequest request)
{
    api::Query q;
    // All three values are sent every time, even when empty.
    q.add(QStringLiteral("serverId"), request.serverId)
        .add(QStringLiteral("imageId"), request.imageId)
        .add(QStringLiteral("ref"), request.ref);
    const HttpReply r = co_await get("/api/images/newer", q);
    expectStatus(r, {200}, Failure::ErrorField);
    co_return ImageUpdateStatus::fromJson(r.json());
}

QCoro::Task<std::optional<ScanResult>> ApiClient::getImageScan(QString ref)
{
    api::Query q;
    q.add(QStringLiteral("ref"), ref);
    const HttpReply r = co_await get("/api/images/scan", q);
    // The 404 test runs before expectStatus, so a missing scan yields nullopt instead of a
    // failure. Every other status still goes through the 200 check.
    if (r.status == 404)
        co_return std::nullopt;
    expectStatus(r, {200}, Failure::BodyText);
    co_return ScanResult::fromJson(r.json());
}

QCoro::Task<ScanResult> ApiClient::scanImage(QString ref)
{
    // Unlike getImageScan, there is no 404 case here: any status but 200 fails.
    const Json body{{"imageRef", jw::str(ref)}};
    const HttpReply r = co_await sendJson("POST", "/api/images/scan", body);
    expectStatus(r, {200}, Failure::ErrorField);
    co_return ScanResult::fromJson(r.json());
}

QCoro::Task<QList<ApprovedImage>> ApiClient::listApprovedImages()
{
    const HttpReply r = co_await get("/api/image-policies");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<ApprovedImage>(r.json());
}

QCoro::Task<void> ApiClient::createApprovedImage(QString pattern, QString note)
{
    const Json body{{"pattern", jw::str(pattern)}, {"note", jw::str(note)}};
    const HttpReply r = co_await sendJson("POST", "/api/image-policies", body);
    expectStatus(r, {201}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::deleteApprovedImage(QString entryId)
{
    const HttpReply r = co_await del("/api/image-policies/" + api::seg(entryId));
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<bool> ApiClient::getImagePolicyEnabled()
{
    const HttpReply r = co_await get("/api/image-policies/settings");
    expectStatus(r, {200}, Failure::BodyText);
    // The flag is read from the enabled key of the reply.
    co_return jr::boolean(r.json(), "enabled");
}

QCoro::Task<void> ApiClient::setImagePolicyEnabled(bool enabled)
{
    const Json body{{"enabled", enabled}};
    const HttpReply r = co_await sendJson("PATCH", "/api/image-policies/settings", body);
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<QList<Registry>> ApiClient::listRegistries()
{
    const HttpReply r = co_await get("/api/registries");
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<Registry>(r.json());
}

QCoro::Task<void> ApiClient::createRegistry(CreateRegistryRequest request)
{
    // All four fields are always sent, empty or not.
    const Json body{{"name", jw::str(request.name)}, {"url", jw::str(request.url)},
        {"username", jw::str(request.username)}, {"password", jw::str(request.password)}};
    const HttpReply r = co_await sendJson("POST", "/api/registries", body);
    expectStatus(r, {201}, Failure::BodyText);
}

QCoro::Task<void> ApiClient::deleteRegistry(QString registryId)
{
    const HttpReply r = co_await del("/api/registries/" + api::seg(registryId));
    expectStatus(r, {204}, Failure::BodyText);
}

QCoro::Task<QList<RegistrySearchResult>> ApiClient::searchRegistries(QString query, QString registryId)
{
    const HttpReply r = co_await get("/api/registries/search", registryQuery("query", query, registryId));
    expectStatus(r, {200}, Failure::BodyText);
    co_return jr::listOf<RegistrySearchResult>(r.json());
}

QCoro::Task<QStringList> ApiClient::listImageTags(QString image, QString registryId)
{
    const HttpReply r = co_await get("/api/registries/tags", registryQuery("image", image, registryId));
    expectStatus(r, {200}, Failure::BodyText);
    // Tags are parsed by hand. A reply that is not an array, or any element that is not a string,
    // is reported through jr::typeError. Example: a reply of "1.0" and "latest" yields two entries
    // in that order.
    const Json tags = r.json();
    if (!tags.is_array())
        jr::typeError("expected a JSON array of tags");
    QStringList out;
    // Capacity is reserved from the array size, one entry per tag.
    out.reserve(qsizetype(tags.size()));
    for (const auto& tag : tags) {
        if (!tag.is_string())
            jr::typeError("a tag must be a text");
        out.append(QString::fromStdString(tag.get<std::string>()));
    }
    co_return out;
}
