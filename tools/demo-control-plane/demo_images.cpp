// Demo area: the images on each demo server (pull, remove, prune, inspect, update
// check), vulnerability scans, the image allow-list and the container registries.
#include "demo_fleet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace demo_images {
namespace {

// One image on one server. id is derived from the first reference by imageIdOf, so the same
// reference on two servers gives equal ids, and lookups also need serverId. An empty repoTags
// means the image is dangling.
struct ImageState {
    std::string serverId;
    std::string id;
    QList<std::string> repoTags;
    qint64 sizeBytes = 0;
    qint64 createdUnix = 0;
    std::string architecture = "amd64";
    QList<std::string> env;
};

// Function-local statics, so the list exists from first use, including calls from the fleet
// functions at the end of this file.
QList<ImageState>& images()
{
    static QList<ImageState> list;
    return list;
}

// Scan results keyed by the exact reference text. The GET route needs a byte-for-byte match, with
// no ":latest" normalisation.
QHash<QString, DJson>& scans()
{
    static QHash<QString, DJson> byRef;
    return byRef;
}

// Allow-list entries as {id, pattern, note}. In this file the patterns are only stored and listed;
// they are never matched against references.
DJson& approved()
{
    static DJson list = DJson::array();
    return list;
}

// Set only by the PATCH route and reported by the GET settings route.
bool& policyEnabled()
{
    static bool enabled = false;
    return enabled;
}

DJson& registries()
{
    static DJson list = DJson::array();
    return list;
}

// Returns 64 lowercase hex characters. All the demo digests and ids here are built from it, so the
// same input always gives the same value across runs.
QByteArray digestOf(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex();
}

std::string imageIdOf(const std::string& ref)
{
    return "sha256:" + digestOf(ref).toStdString();
}

// A stable number from a text, for sizes and scan counts.
qint64 spread(const std::string& text, qint64 range)
{
    // Takes the first 8 hex digits (32 bits) modulo range, giving 0 to range-1. range must be
    // positive.
    return qint64(digestOf(text).left(8).toULongLong(nullptr, 16) % quint64(range));
}

DJson texts(const QList<std::string>& list)
{
    DJson a = DJson::array();
    for (const std::string& s : list)
        a.push_back(s);
    return a;
}

// Counts fleet containers on the same server whose image text equals one of the tags. A dangling
// image therefore never counts as used. With runningOnly, only running, paused and restarting
// containers count.
qint64 usedBy(const ImageState& image, bool runningOnly = false)
{
    qint64 n = 0;
    for (const FleetContainerState& c : demoFleet())
        if (c.serverId == image.serverId && image.repoTags.contains(c.image)
            && (!runningOnly || c.state == "running" || c.state == "paused" || c.state == "restarting"))
            ++n;
    return n;
}

DJson summaryJson(const ImageState& image)
{
    DJson digests = DJson::array();
    for (const std::string& tag : image.repoTags)
        digests.push_back(tag.substr(0, tag.rfind(':')) + "@sha256:" + digestOf("remote " + tag).toStdString());
    return {{"serverId", image.serverId}, {"serverName", demoFleetServerName(image.serverId)}, {"id", image.id},
        {"repoTags", texts(image.repoTags)}, {"repoDigests", digests}, {"sizeBytes", image.sizeBytes},
        {"createdUnix", image.createdUnix}, {"dangling", image.repoTags.isEmpty()}, {"containersCount", usedBy(image)}};
}

DJson detailJson(const ImageState& image)
{
    // Starts from the summary and drops the fields that only make sense in the list.
    DJson o = summaryJson(image);
    o.erase("serverId");
    o.erase("serverName");
    o.erase("dangling");
    o.erase("containersCount");
    DJson layers = DJson::array();
    // 3 to 7 layers, each with the integer share of the size. The remainder is dropped: 100 bytes
    // over 3 layers lists 33 each.
    const qint64 count = 3 + spread(image.id, 5);
    for (qint64 i = 0; i < count; ++i)
        layers.push_back({{"digest", "sha256:" + digestOf(image.id + std::to_string(i)).toStdString()},
            {"sizeBytes", image.sizeBytes / count}});
    // A dangling image has no name, so it gets an empty label object below.
    const std::string name = image.repoTags.isEmpty() ? "" : image.repoTags.first();
    o["architecture"] = image.architecture;
    o["os"] = "linux";
    o["layers"] = layers;
    // PATH always comes first, then the image's own entries in their stored order.
    o["env"] = DJson::array({"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"});
    for (const std::string& entry : image.env)
        o["env"].push_back(entry);
    // The keys an image build writes, one of them holding its base image's digest.
    o["labels"] = name.empty()
        ? DJson::object()
        : DJson{{"org.opencontainers.image.base.digest",
                    "sha256:" + digestOf("base " + name.substr(0, name.rfind(':'))).toStdString()},
            {"org.opencontainers.image.base.name", "docker.io/library/debian:bookworm-slim"},
            {"org.opencontainers.image.title", name.substr(0, name.rfind(':'))},
            {"org.opencontainers.image.version", name.substr(name.rfind(':') + 1)}};
    return o;
}

ImageState* findImage(const std::string& serverId, const std::string& imageId)
{
    return demoFind(images(), [&](const ImageState& i) { return i.serverId == serverId && i.id == imageId; });
}

// Each of the 7 entries is left out when spread(ref + index, 3) is 0, so the chosen set depends
// only on the reference. fixedVersion is empty for indices 2 and 5; otherwise it is "1.(i+2).4",
// so index 0 gives "1.2.4".
DJson scanOf(const std::string& ref)
{
    static const char* const packages[][4] = {
        {"CVE-2024-6387", "openssh-client", "critical", "Remote code execution in the signal handler of sshd"},
        {"CVE-2023-44487", "nghttp2", "high", "HTTP/2 rapid reset can exhaust the server"},
        {"CVE-2024-2511", "openssl", "medium", "Unbounded memory growth with session handling in TLSv1.3"},
        {"CVE-2023-5678", "openssl", "medium", "Excessive time spent in DH key generation"},
        {"CVE-2024-0727", "openssl", "low", "NULL dereference on malformed PKCS12 files"},
        {"CVE-2023-7008", "systemd", "low", "Unsigned name response accepted in DNSSEC mode"},
        {"CVE-2022-3219", "gnupg", "unknown", "Denial of service with compressed packets"},
    };
    DJson findings = DJson::array();
    // Kept in the same order as grades, which matches the count keys returned below.
    qint64 counts[5] = {};
    const char* grades[5] = {"critical", "high", "medium", "low", "unknown"};
    for (std::size_t i = 0; i < std::size(packages); ++i) {
        if (spread(ref + std::to_string(i), 3) == 0)
            continue;
        const auto* p = packages[i];
        findings.push_back({{"id", p[0]}, {"pkgName", p[1]}, {"severity", std::string(p[2])}, {"title", p[3]},
            {"fixedVersion", i % 3 == 2 ? "" : "1." + std::to_string(i + 2) + ".4"}});
        for (int g = 0; g < 5; ++g)
            if (std::string(grades[g]) == p[2])
                ++counts[g];
    }
    return {{"criticalCount", counts[0]}, {"highCount", counts[1]}, {"mediumCount", counts[2]}, {"lowCount", counts[3]},
        {"unknownCount", counts[4]}, {"vulnerabilities", findings}};
}

// A long recorded scan: 25 findings, more than the detail page lists.
DJson longScan()
{
    // The severity texts differ in case and name from scanOf's, but counts go by position. With 25
    // findings and g = i % 5, each of the five counts ends at 5, and "negligible" lands in
    // unknownCount.
    static const char* const grades[] = {"CRITICAL", "high", "medium", "low", "negligible"};
    static const char* const packages[] = {"openssl", "libxml2", "zlib", "curl", "glibc"};
    DJson findings = DJson::array();
    qint64 counts[5] = {};
    for (int i = 0; i < 25; ++i) {
        const int g = i % 5;
        // Ids step by 7, from 31000 to 31168. The package changes every 5 findings. The title is
        // empty when i % 4 == 0, and fixedVersion is empty when i % 3 == 0.
        findings.push_back({{"id", "CVE-2024-" + std::to_string(31000 + i * 7)}, {"pkgName", packages[(i / 5) % 5]},
            {"severity", grades[g]}, {"title", i % 4 == 0 ? "" : "Out-of-bounds read in the parser"},
            {"fixedVersion", i % 3 == 0 ? "" : "3." + std::to_string(i % 4) + "." + std::to_string(i)}});
        ++counts[g];
    }
    return {{"criticalCount", counts[0]}, {"highCount", counts[1]}, {"mediumCount", counts[2]}, {"lowCount", counts[3]},
        {"unknownCount", counts[4]}, {"vulnerabilities", findings}};
}

// The {success:false, error} body used by the delete, pull and prune style operations, as opposed
// to the plain-text errors used by the list routes.
HttpResponse opFail(int status, const std::string& error)
{
    return HttpResponse::json(status, {{"success", false}, {"error", error}});
}

// Gives an empty string when the key is missing or not a string, so callers test emptiness instead
// of type.
std::string textOf(const DJson& o, const char* key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Does not check for an existing entry; seed and demoFleetEnsureImage look one up first. The size
// ranges from 20 to 919 MiB. createdUnix is measured back from the current clock.
void addImage(const std::string& serverId, const std::string& ref, qint64 createdAgo)
{
    ImageState image;
    image.serverId = serverId;
    image.id = imageIdOf(ref);
    image.repoTags = {ref};
    image.sizeBytes = (20 + spread(ref, 900)) * 1024 * 1024;
    image.createdUnix = QDateTime::currentSecsSinceEpoch() - createdAgo;
    image.architecture = serverId == "srv-build-02" ? "arm64" : "amd64";
    images().append(image);
}

void seed()
{
    // First gives every fleet container's image an entry on that container's server, aged 10 to 59
    // days, before adding the extra images.
    const qint64 day = 86400;
    for (const FleetContainerState& c : demoFleet())
        if (!findImage(c.serverId, imageIdOf(c.image)))
            addImage(c.serverId, c.image, 10 * day + spread(c.image, 50 * day));
    addImage("srv-edge-01", "nginx:1.24", 180 * day);
    addImage("srv-edge-01", "ghcr.io/acme/api:2.2.0", 60 * day);
    addImage("srv-edge-01", "ghcr.io/acme/api:2.3.0", 30 * day);
    addImage("srv-build-02", "ghcr.io/acme/worker:1.3.2", 40 * day);
    addImage("srv-build-02", "golang:1.22", 20 * day);
    addImage("srv-gpu-03", "nvidia/cuda:12.3.1-base-ubuntu22.04", 70 * day);
    // Three untagged images: two on srv-build-02 and one on srv-edge-01, of 40, 110 and 180 MiB.
    for (int i = 0; i < 3; ++i) {
        ImageState dangling;
        dangling.serverId = i == 2 ? "srv-edge-01" : "srv-build-02";
        dangling.id = imageIdOf("dangling " + std::to_string(i));
        dangling.sizeBytes = (40 + 70 * i) * 1024 * 1024;
        dangling.createdUnix = QDateTime::currentSecsSinceEpoch() - (15 + i) * day;
        images().append(dangling);
    }
    // The shop API's image carries two tags and environment values that hold "=" themselves; its
    // first tag has a long recorded scan. alpine:3.19 is used only by a stopped container (a forced
    // removal succeeds), nginx:1.25 by a running one (refused).
    if (ImageState* api = findImage("srv-edge-01", imageIdOf("ghcr.io/acme/api:2.3.1"))) {
        api->repoTags.append("ghcr.io/acme/api:stable");
        api->env = {"JAVA_TOOL_OPTIONS=-Dfile.encoding=UTF-8 -Duser.timezone=UTC",
            "SHOP_DB_URL=postgres://shop@postgres:5432/shop?sslmode=disable", "FEATURE_FLAGS"};
    }
    // The long scan is stored under the image's first tag only.
    scans().insert(QStringLiteral("ghcr.io/acme/api:2.3.1"), longScan());
    scans().insert(QStringLiteral("nginx:1.25"), scanOf("nginx:1.25"));
    scans().insert(QStringLiteral("postgres:16"), scanOf("postgres:16"));
    approved() = DJson::array({{{"id", "pol-1"}, {"pattern", "ghcr.io/acme/*"}, {"note", "Our own images"}},
        {{"id", "pol-2"}, {"pattern", "nginx:*"}, {"note", ""}},
        {{"id", "pol-3"}, {"pattern", "postgres:16*"}, {"note", "Database major version 16 only"}}});
    registries() = DJson::array(
        {{{"id", "reg-hub"}, {"name", "Docker Hub"}, {"url", "https://registry-1.docker.io"}, {"username", ""}},
            {{"id", "reg-ghcr"}, {"name", "GitHub packages"}, {"url", "https://ghcr.io"}, {"username", "acme-ci"}}});
}

void setUp(DemoRouter& r)
{
    // Seeding runs once, before any route is registered.
    seed();

    // The optional serverId query limits the list to one server. Without it, all servers are
    // listed.
    r.route("GET", "/api/images", [](const DemoCall& call) {
        const std::string serverId = call.request.queryValue(QStringLiteral("serverId")).toStdString();
        DJson list = DJson::array();
        for (const ImageState& image : images())
            if (serverId.empty() || image.serverId == serverId)
                list.push_back(summaryJson(image));
        return ok(list);
    });

    r.route("GET", "/api/servers/{sid}/images/{iid}/inspect", [](const DemoCall& call) {
        const ImageState* image = findImage(call.param("sid").toStdString(), call.param("iid").toStdString());
        return image ? ok(detailJson(*image)) : fail(404, "no such image: " + call.param("iid").toStdString());
    });

    // The checks run in this order: missing (404), used by a running container (409 even with
    // force), used by a stopped container (409 unless force=true).
    r.route("DELETE", "/api/servers/{sid}/images/{iid}", [](const DemoCall& call) {
        const std::string imageId = call.param("iid").toStdString();
        ImageState* image = findImage(call.param("sid").toStdString(), imageId);
        if (!image)
            return opFail(404, "no such image: " + imageId);
        const bool force = call.request.queryValue(QStringLiteral("force")) == QLatin1String("true");
        if (usedBy(*image, true) > 0)
            return opFail(409, "image is being used by a running container");
        if (usedBy(*image) > 0 && !force)
            return opFail(409, "image is being used by a stopped container; remove it with force");
        // Read before removeIf, since the pointer no longer refers to a live entry afterwards.
        const qint64 size = image->sizeBytes;
        // Removes by address, so only the entry found above goes, even if another server holds an
        // image with the same id.
        images().removeIf([image](const ImageState& i) { return &i == image; });
        return ok({{"success", true}, {"imageId", imageId}, {"reclaimedBytes", size}});
    });

    // By default only unused dangling images on the server go. With "all": true, every image on
    // the server that no container uses is removed. The reported total is summed over what was
    // removed.
    r.route("POST", "/api/servers/{sid}/images/prune", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        const bool all = call.body().value("all", false);
        qint64 reclaimed = 0;
        images().removeIf([&](const ImageState& image) {
            const bool prune = image.serverId == serverId && usedBy(image) == 0 && (all || image.repoTags.isEmpty());
            if (prune)
                reclaimed += image.sizeBytes;
            return prune;
        });
        return ok({{"success", true}, {"reclaimedBytes", reclaimed}});
    });

    r.route("POST", "/api/servers/{sid}/images/pull", [](const DemoCall& call) {
        const std::string serverId = call.param("sid").toStdString();
        if (demoFleetServerName(serverId).empty())
            return opFail(404, "no such server: " + serverId);
        std::string ref = textOf(call.body(), "imageRef");
        // A lowercase name with an optional tag. Uppercase names, digest references and host:port
        // prefixes are all rejected.
        static const QRegularExpression valid(QStringLiteral("^[a-z0-9]([a-z0-9._/-]*[a-z0-9])?(:[A-Za-z0-9._-]+)?$"));
        if (!valid.match(QString::fromStdString(ref)).hasMatch())
            return opFail(400, "invalid reference format: \"" + ref + "\"");
        // Looks for ':' only from the last '/', so a missing tag is detected after any path.
        // "library/nginx" becomes "library/nginx:latest", while "nginx:1.25" is kept as is.
        if (ref.find(':', ref.rfind('/') == std::string::npos ? 0 : ref.rfind('/')) == std::string::npos)
            ref += ":latest";
        // Any reference containing "private" needs a registryId in the body. The registry is not
        // looked up.
        if (ref.find("private") != std::string::npos && textOf(call.body(), "registryId").empty())
            return opFail(401, "pull access denied for " + ref + ": choose a registry with credentials");
        demoFleetEnsureImage(serverId, ref);
        return ok({{"success", true}, {"imageId", imageIdOf(ref)}});
    });

    // Deterministic per reference: about two in three report upToDate. localDigest uses the same
    // hash as repoDigests in summaryJson.
    r.route("GET", "/api/images/newer", [](const DemoCall& call) {
        const std::string ref = call.request.queryValue(QStringLiteral("ref")).toStdString();
        if (ref.empty())
            return fail(400, "ref is required");
        const bool upToDate = spread("newer " + ref, 3) != 0;
        const std::string local = "sha256:" + digestOf("remote " + ref).toStdString();
        return ok({{"upToDate", upToDate}, {"localDigest", local},
            {"remoteDigest", upToDate ? local : "sha256:" + digestOf("next " + ref).toStdString()}});
    });

    r.route("GET", "/api/images/scan", [](const DemoCall& call) {
        const QString ref = call.request.queryValue(QStringLiteral("ref"));
        // Without a recorded scan this answers 404 as plain text.
        if (!scans().contains(ref))
            return HttpResponse::text(404, "no scan of " + ref.toUtf8());
        return ok(scans().value(ref));
    });

    r.route("POST", "/api/images/scan", [](const DemoCall& call) {
        const std::string ref = textOf(call.body(), "imageRef");
        if (ref.empty())
            return fail(400, "imageRef is required");
        // Always rescans and overwrites. Posting the reference that holds the long recorded scan
        // replaces it with a short one.
        const DJson scan = scanOf(ref);
        scans().insert(QString::fromStdString(ref), scan);
        return ok(scan);
    });

    r.route("GET", "/api/image-policies", [](const DemoCall&) { return ok(approved()); });

    r.route("POST", "/api/image-policies", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string pattern = textOf(body, "pattern");
        if (pattern.empty())
            return HttpResponse::text(400, "a pattern is required");
        // Duplicate patterns are accepted. A missing note is stored as "".
        const DJson entry{{"id", demoId("pol")}, {"pattern", pattern}, {"note", textOf(body, "note")}};
        approved().push_back(entry);
        return created(entry);
    });

    r.route("DELETE", "/api/image-policies/{id}", [](const DemoCall& call) {
        DJson& list = approved();
        // Only the first entry with that id is removed. Returning right after erase keeps the
        // invalidated iterator from being used again.
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["id"] == call.param("id").toStdString()) {
                list.erase(it);
                return noContent();
            }
        return HttpResponse::text(404, "policy entry not found");
    });

    r.route("GET", "/api/image-policies/settings", [](const DemoCall&) { return ok({{"enabled", policyEnabled()}}); });

    r.route("PATCH", "/api/image-policies/settings", [](const DemoCall& call) {
        const DJson body = call.body();
        // Any non-boolean value, including 0 or "true", is rejected.
        if (!body.contains("enabled") || !body["enabled"].is_boolean())
            return HttpResponse::text(400, "enabled must be true or false");
        policyEnabled() = body["enabled"].get<bool>();
        return noContent();
    });

    r.route("GET", "/api/registries", [](const DemoCall&) { return ok(registries()); });

    // The password is accepted and never answered back.
    r.route("POST", "/api/registries", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string name = textOf(body, "name");
        const std::string url = textOf(body, "url");
        if (name.empty() || url.empty())
            return HttpResponse::text(400, "a name and an address are required");
        // rfind(prefix, 0) can only match at position 0, so this works as a starts-with test.
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0)
            return HttpResponse::text(400, "the address must start with https:// or http://");
        const DJson entry{{"id", demoId("reg")}, {"name", name}, {"url", url}, {"username", textOf(body, "username")}};
        registries().push_back(entry);
        return created(entry);
    });

    r.route("DELETE", "/api/registries/{id}", [](const DemoCall& call) {
        DJson& list = registries();
        for (auto it = list.begin(); it != list.end(); ++it)
            if ((*it)["id"] == call.param("id").toStdString()) {
                list.erase(it);
                return noContent();
            }
        return HttpResponse::text(404, "registry not found");
    });

    r.route("GET", "/api/registries/search", [](const DemoCall& call) {
        static const char* const known[][3] = {{"nginx", "Official build of Nginx.", "1"},
            {"postgres", "The PostgreSQL object-relational database system.", "1"},
            {"redis", "Redis is an open source key-value store.", "1"},
            {"alpine", "A minimal Docker image based on Alpine Linux.", "1"},
            {"bitnami/nginx", "Bitnami container image for NGINX.", "0"}, {"acme/api", "The Acme shop API.", "0"},
            {"acme/worker", "Queue worker of the Acme shop.", "0"},
            {"acme/private-reports", "Private: pulls only with a registry that holds its credentials.", "0"},
            {"grafana/grafana", "The open observability platform.", "0"},
            {"registry", "Distribution implementation for storing and distributing container images.", "1"}};
        const QString query = call.request.queryValue(QStringLiteral("query"));
        DJson list = DJson::array();
        // A case-insensitive substring match on the name. An empty query matches all ten entries.
        // starCount is a stable value from 0 to 19999, and official is read from the third field.
        for (const auto& k : known)
            if (QString::fromLatin1(k[0]).contains(query, Qt::CaseInsensitive))
                list.push_back({{"name", k[0]}, {"description", k[1]}, {"starCount", spread(k[0], 20000)},
                    {"official", k[2][0] == '1'}});
        return ok(list);
    });

    r.route("GET", "/api/registries/tags", [](const DemoCall& call) {
        const std::string image = call.request.queryValue(QStringLiteral("image")).toStdString();
        if (image.empty())
            return HttpResponse::text(400, "image is required");
        DJson tags = DJson::array({"latest"});
        // The major version is 1 to 6. Major 2, for example, gives latest, 2.3, 2.2, 2.1, 2.0 and
        // 2-alpine.
        const qint64 major = 1 + spread(image, 6);
        for (qint64 minor = 3; minor >= 0; --minor)
            tags.push_back(std::to_string(major) + "." + std::to_string(minor));
        tags.push_back(std::to_string(major) + "-alpine");
        return ok(tags);
    });
}

// Registers setUp under the "images" area name.
DemoArea area("images", setUp);

} // namespace
} // namespace demo_images

// Tags are checked first, so an extra tag resolves to the id of the image that carries it.
// Otherwise the result is the id a pull of that reference would create.
std::string demoFleetImageId(const std::string& serverId, const std::string& ref)
{
    for (const demo_images::ImageState& image : demo_images::images())
        if (image.serverId == serverId && image.repoTags.contains(ref))
            return image.id;
    return demo_images::imageIdOf(ref);
}

void demoFleetEnsureImage(const std::string& serverId, const std::string& ref)
{
    // Looks up by the id derived from the reference, not by tags. A reference held only as an
    // extra tag on another image therefore gets its own entry, aged 2 days.
    if (!demo_images::findImage(serverId, demo_images::imageIdOf(ref)))
        demo_images::addImage(serverId, ref, 2 * 86400);
}
