// Image builds with a live build stream, the stack catalogue, and backups of
// deployments that finish a few seconds after they are asked for.
#include "demo_registry.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>

// From the deployment and governance areas of the demo.
DJson demoDeploymentJson(const std::string& id);
void demoAudit(const std::string& action, const std::string& entityType, const std::string& entityId,
    const std::string& summary, const DJson& details);
// From the databases area: the backups of a database's deployment, and one backup by its id.
DJson demoDatabaseBackups(const std::string& deploymentId);
DJson demoDatabaseBackup(const std::string& backupId);

namespace demo_builds {
namespace {

// Holds a build's JSON as the API returns it, its log as separate lines for sequence numbers, and
// the sockets watching it. QPointer turns a destroyed socket into null instead of leaving a
// dangling pointer.
struct Build {
    DJson json;
    QStringList logLines;
    QList<QPointer<QWebSocket>> watchers;
};

// builds holds values, and the pointers and references that findBuild and addBuild return point
// into it. They can move when the list grows, so the timers find builds again by id.
QList<Build> builds;
QList<DJson> backups;

// A fixed catalogue in which parameters and category are optional per stack. GET /api/stacks
// strips services from it, and demoStackJson returns entries whole.
const DJson stacks = DJson::array({
    {{"id", "wordpress"}, {"name", "WordPress"}, {"description", "Blog and CMS with a MariaDB database"},
        {"category", "web"}, {"services", {"wordpress", "mariadb"}},
        {"parameters",
            {{{"key", "WORDPRESS_TITLE"}, {"label", "Site title"}, {"default", "My blog"}, {"secret", false}},
                {{"key", "DB_PASSWORD"}, {"label", "Database password"}, {"default", ""}, {"secret", true}}}}},
    {{"id", "ghost"}, {"name", "Ghost"}, {"description", "Publishing platform"}, {"category", "web"},
        {"services", {"ghost"}}, {"parameters", {{{"key", "URL"}, {"label", "Public address"}}}}},
    {{"id", "postgres"}, {"name", "PostgreSQL"}, {"description", "Relational database"}, {"category", "database"},
        {"services", {"postgres"}},
        {"parameters",
            {{{"key", "POSTGRES_PASSWORD"}, {"label", "Password"}, {"secret", true}},
                {{"key", "POSTGRES_DB"}, {"label", "Database name"}, {"default", "app"}}}}},
    {{"id", "redis"}, {"name", "Redis"}, {"description", "In-memory key-value store"}, {"category", "database"},
        {"services", {"redis"}}},
    {{"id", "ollama"}, {"name", "Ollama"}, {"description", "Local language models with a web UI"}, {"category", "ai"},
        {"services", {"ollama", "open-webui"}},
        {"parameters", {{{"key", "MODEL"}, {"label", "Model to pull"}, {"default", "llama3.2:1b"}}}}},
    {{"id", "uptime-kuma"}, {"name", "Uptime Kuma"}, {"description", "Status page and monitoring"},
        {"services", {"uptime-kuma"}}},
});

Build* findBuild(const std::string& id)
{
    return demoFind(builds, [&id](Build& b) { return b.json["id"] == id; });
}

// A build in one of these states is skipped by the timers, and cancel refuses it.
bool finished(const DJson& build)
{
    for (const char* s : {"succeeded", "failed", "cancelled", "superseded"})
        if (build["status"] == s)
            return true;
    return false;
}

// Serialises the frame once and sends it to every watcher still alive. Null entries stay in the
// list until the next stream subscription prunes them.
void notify(Build& b, const DJson& frame)
{
    const QString text = QString::fromStdString(frame.dump());
    for (const QPointer<QWebSocket>& w : b.watchers)
        if (w)
            w->sendTextMessage(text);
}

// Keeps logLines and the JSON log string in step. seq is the new line count, so the frame after a
// subscription carries logSeq + 1.
void appendLog(Build& b, const std::string& line)
{
    b.logLines.append(QString::fromStdString(line));
    // addBuild creates log as a string, so get_ref has a string to append to.
    b.json["log"].get_ref<std::string&>() += line;
    notify(b, {{"type", "log"}, {"seq", b.logLines.size()}, {"text", line}});
}

// Status frames carry only their type, not the new status.
void setStatus(Build& b, const std::string& status, const std::string& message)
{
    b.json["status"] = status;
    b.json["statusMessage"] = message;
    notify(b, {{"type", "status"}});
}

// The image tag uses the first seven characters of the commit. The returned reference points into
// builds and holds only until the next append.
Build& addBuild(const std::string& deploymentId, const std::string& service, qint64 revision, const std::string& commit,
    const std::string& status, const std::string& at)
{
    Build b;
    b.json = {{"id", demoId("build")}, {"deploymentId", deploymentId}, {"service", service}, {"revision", revision},
        {"status", status}, {"statusMessage", ""},
        {"imageTag", "registry.local/" + deploymentId + "/" + service + ":" + commit.substr(0, 7)},
        {"gitCommit", commit}, {"log", ""}, {"reused", false}, {"createdAt", at}};
    builds.append(b);
    return builds.last();
}

// A build that logs a step every few hundred milliseconds and then succeeds.
void run(const std::string& id)
{
    static const char* const steps[] = {
        "#1 [internal] load build definition from Dockerfile\n",
        "#2 [internal] load metadata for docker.io/library/node:20-alpine\n",
        "#3 [1/5] FROM docker.io/library/node:20-alpine\n",
        "#4 [2/5] WORKDIR /app\n",
        "#5 [3/5] COPY package*.json ./\n",
        "#6 [4/5] RUN npm ci --omit=dev\n",
        "#6 added 214 packages in 9s\n",
        "#7 [5/5] COPY . .\n",
        "#8 exporting to image\n",
        "#8 naming to the image tag done\n",
    };
    // Goes to building at 400 ms, then logs one step every 350 ms (750, 1100, … 3900 ms), then
    // succeeds at 4300 ms. Each timer finds the build again and acts only in the expected status,
    // so a cancel or supersede stops the rest.
    QTimer::singleShot(400, [id] {
        if (Build* b = findBuild(id); b && b->json["status"] == "queued")
            setStatus(*b, "building", "");
    });
    int delay = 400;
    for (const char* line : steps) {
        // delay is increased before the timer is scheduled, so each step lands 350 ms after the
        // previous one.
        QTimer::singleShot(delay += 350, [id, line] {
            if (Build* b = findBuild(id); b && b->json["status"] == "building")
                appendLog(*b, line);
        });
    }
    QTimer::singleShot(delay + 400, [id] {
        if (Build* b = findBuild(id); b && b->json["status"] == "building")
            setStatus(*b, "succeeded", "Image built");
    });
}

// The long build: 100,000 lines in bursts of 1,000 frames every 50 ms, started by its first watcher.
const char* const kLongBuild = "build-long";
constexpr int kLongLines = 100000;
constexpr int kBurst = 1000;

void runLong()
{
    // Starts only from queued, so a second watcher does not start it again.
    Build* b = findBuild(kLongBuild);
    if (!b || b->json["status"] != "queued")
        return;
    setStatus(*b, "building", "Full rebuild without cache");
    for (int from = 0; from < kLongLines; from += kBurst) {
        // Burst k fires at 200 + 50k ms, so the last burst (k = 99) fires at 5150 ms and then
        // marks the build succeeded.
        QTimer::singleShot(200 + from / kBurst * 50, [from] {
            Build* long_ = findBuild(kLongBuild);
            if (!long_ || long_->json["status"] != "building")
                return;
            // Each burst sends 1,000 log frames to every watcher; i % 977 only varies the module
            // number.
            for (int i = from; i < from + kBurst; ++i)
                appendLog(*long_,
                    "#9 " + std::to_string(i + 1) + " compiling module " + std::to_string(i % 977)
                        + " of the search index\n");
            if (from + kBurst >= kLongLines)
                setStatus(*long_, "succeeded", "Image built");
        });
    }
}

void seedBuilds()
{
    Build& big = addBuild("dep-2", "worker", 5, "5c0ffee1d2", "queued", demoTime(-60));
    // The fixed id that runLong and the stream route look for; this build stays queued until its
    // stream is first opened.
    big.json["id"] = kLongBuild;

    for (const char* service : {"web", "worker"}) {
        Build& b = addBuild("dep-1", service, 3, "3f9c2e1a7b", "succeeded", demoTime(-86400));
        b.json["statusMessage"] = "Image built";
        for (const char* line : {"#1 load build definition\n", "#2 [1/3] FROM node:20-alpine\n", "#3 done\n"})
            appendLog(b, line);
    }
    // Marked reused, with no log lines.
    Build& reused = addBuild("dep-1", "db", 3, "3f9c2e1a7b", "succeeded", demoTime(-86400));
    reused.json["reused"] = true;
    reused.json["statusMessage"] = "An image of this commit already existed";
    Build& failed = addBuild("dep-4", "api", 2, "77d1e0c9aa", "failed", demoTime(-8 * 3600));
    failed.json["statusMessage"] = "npm ci exited with code 1";
    for (const char* line : {"#1 load build definition\n", "#4 RUN npm ci\n", "npm ERR! missing lockfile\n"})
        appendLog(failed, line);
}

void finishBackup(const std::string& id)
{
    // After 4 s a backup that is still running completes. Its size is a base value plus 1,048,576
    // bytes per entry in backups at that moment.
    QTimer::singleShot(4000, [id] {
        DJson* b = demoFindById(backups, id);
        if (!b || (*b)["status"] != "running")
            return;
        (*b)["status"] = "completed";
        (*b)["sizeBytes"] = 734003200 + qint64(backups.size()) * 1048576;
        (*b)["completedAt"] = demoTime();
        demoAudit("backup.completed", "backup", id, "Backup " + id + " finished", nullptr);
    });
}

void seedBackups()
{
    // Replaces the whole list with four fixed entries, three of them for dep-1.
    backups = {
        {{"id", "bk-1"}, {"deploymentId", "dep-1"}, {"status", "completed"}, {"message", ""}, {"origin", "scheduled"},
            {"quiesced", true}, {"format", "volumes"}, {"sizeBytes", 734003200}, {"createdAt", demoTime(-2 * 86400)},
            {"completedAt", demoTime(-2 * 86400 + 95)}},
        {{"id", "bk-2"}, {"deploymentId", "dep-1"}, {"status", "failed"}, {"message", "volume shop_uploads is busy"},
            {"origin", "manual"}, {"quiesced", false}, {"format", "volumes"}, {"sizeBytes", nullptr},
            {"createdAt", demoTime(-86400)}, {"completedAt", demoTime(-86400 + 12)}},
        {{"id", "bk-3"}, {"deploymentId", "dep-1"}, {"status", "completed"}, {"message", ""}, {"origin", "scheduled"},
            {"quiesced", true}, {"format", "volumes"}, {"sizeBytes", 741343232}, {"createdAt", demoTime(-3600)},
            {"completedAt", demoTime(-3500)}},
        {{"id", "bk-4"}, {"deploymentId", "dep-3"}, {"status", "completed"}, {"message", ""}, {"origin", "manual"},
            {"quiesced", false}, {"format", "volumes"}, {"sizeBytes", 52428800}, {"createdAt", demoTime(-5 * 86400)},
            {"completedAt", demoTime(-5 * 86400 + 30)}},
    };
}

} // namespace
} // namespace demo_builds

// ---- used by the deployment area of the demo

DJson demoStackJson(const std::string& stackId)
{
    using namespace demo_builds;
    // Returns a full copy with services, or JSON null for an unknown id.
    for (const DJson& s : stacks)
        if (s["id"] == stackId)
            return s;
    return nullptr;
}

void demoStartBuilds(
    const std::string& deploymentId, const QStringList& services, qint64 revision, const std::string& commit)
{
    using namespace demo_builds;
    // For each service, every unfinished build of the same deployment and service is superseded
    // first. Its remaining timers then do nothing, because its status is no longer queued or
    // building.
    for (const QString& s : services) {
        const std::string service = s.toStdString();
        for (Build& old : builds)
            if (old.json["deploymentId"] == deploymentId && old.json["service"] == service && !finished(old.json))
                setStatus(old, "superseded", "A newer revision is being built");
        // The id is copied out at once, because the returned reference is only valid until the
        // next append.
        const std::string id = addBuild(deploymentId, service, revision, commit, "queued", demoTime()).json["id"];
        run(id);
    }
}

namespace demo_builds {
DemoArea area("builds, stacks and backups", [](DemoRouter& r) {
    seedBuilds();
    seedBackups();

    r.route("GET", "/api/builds/{id}", [](const DemoCall& call) {
        const Build* b = findBuild(call.param("id").toStdString());
        return b ? ok(b->json) : notFound("build");
    });

    r.route("GET", "/api/deployments/{id}/builds", [](const DemoCall& call) {
        const std::string id = call.param("id").toStdString();
        if (demoDeploymentJson(id).is_null())
            return notFound("deployment");
        DJson list = DJson::array();
        // Walks the list from the end, so the newest builds come first.
        for (auto it = builds.crbegin(); it != builds.crend(); ++it)
            if (it->json["deploymentId"] == id)
                list.push_back(it->json);
        return ok(list);
    });

    r.route("POST", "/api/builds/{id}/cancel", [](const DemoCall& call) {
        Build* b = findBuild(call.param("id").toStdString());
        if (!b)
            return notFound("build");
        if (finished(b->json))
            return fail(409, "the build has already finished");
        // The log line goes out before the status change, so watchers get the log frame first and
        // the status frame second.
        appendLog(*b, "Cancelled by admin@vornick.local\n");
        setStatus(*b, "cancelled", "Cancelled");
        demoAudit("build.cancel", "build", b->json["id"],
            "Cancelled the build of " + b->json["service"].get<std::string>(), nullptr);
        return noContent();
    });

    r.route("POST", "/api/builds/{id}/push", [](const DemoCall& call) {
        Build* b = findBuild(call.param("id").toStdString());
        if (!b)
            return notFound("build");
        if (b->json["status"] != "succeeded")
            return fail(409, "only a succeeded build can be pushed");
        const DJson body = call.body();
        const std::string registry = body.value("registryId", std::string());
        const std::string repository = body.value("repository", std::string());
        if (registry.empty() || repository.empty())
            return fail(422, "registryId and repository are required");
        // The same seven-character tag as in imageTag.
        const std::string tag = b->json["gitCommit"].get<std::string>().substr(0, 7);
        const std::string ref = registry + ".registry.local/" + repository + ":" + tag;
        appendLog(*b, "Pushed " + ref + "\n");
        demoAudit("build.push", "build", b->json["id"], "Pushed " + ref, body);
        return ok({{"imageRef", ref}});
    });

    r.socket("/api/builds/{id}/stream", [](QWebSocket* socket, const DemoCall& call) {
        Build* b = findBuild(call.param("id").toStdString());
        if (!b) {
            socket->close();
            return;
        }
        // The snapshot is sent before the socket joins the watchers, so it is the first message.
        // Its logSeq tells the client which seq the next log frame will follow.
        socket->sendTextMessage(QString::fromStdString(
            DJson{{"type", "build"}, {"build", b->json}, {"logSeq", b->logLines.size()}}.dump()));
        // Prunes watchers whose sockets are gone before adding this one.
        b->watchers.removeAll(nullptr);
        b->watchers.append(socket);
        // Opening the long build's stream is what starts it.
        if (b->json["id"] == kLongBuild)
            runLong();
    });

    r.route("GET", "/api/stacks", [](const DemoCall&) {
        DJson list = DJson::array();
        // Iterates by value, so erasing services leaves the catalogue unchanged.
        for (DJson s : stacks) {
            s.erase("services");
            list.push_back(s);
        }
        return ok(list);
    });

    r.route("GET", "/api/deployments/{id}/backups", [](const DemoCall& call) {
        const std::string id = call.param("id").toStdString();
        if (demoDeploymentJson(id).is_null())
            return HttpResponse::text(404, "deployment not found");
        DJson list = DJson::array();
        for (auto it = backups.crbegin(); it != backups.crend(); ++it)
            if ((*it)["deploymentId"] == id)
                list.push_back(*it);
        // A database's backups are its deployment's.
        for (const DJson& b : demoDatabaseBackups(id))
            list.push_back(b);
        return ok(list);
    });

    r.route("POST", "/api/deployments/{id}/backups", [](const DemoCall& call) {
        const std::string deploymentId = call.param("id").toStdString();
        const DJson deployment = demoDeploymentJson(deploymentId);
        if (deployment.is_null())
            return notFound("deployment");
        // Only one backup per deployment may be running. A second request gets 409 until
        // finishBackup completes the first.
        for (const DJson& b : backups)
            if (b["deploymentId"] == deploymentId && b["status"] == "running")
                return fail(409, "a backup of this deployment is already running");
        const std::string id = demoId("bk");
        backups.append(DJson{{"id", id}, {"deploymentId", deploymentId}, {"status", "running"}, {"message", ""},
            {"origin", "manual"}, {"quiesced", true}, {"format", "volumes"}, {"sizeBytes", nullptr},
            {"createdAt", demoTime()}, {"completedAt", nullptr}});
        finishBackup(id);
        demoAudit("backup.create", "backup", id,
            "Backup of " + deployment["sourceName"].get<std::string>() + " started", nullptr);
        // 202 with the new id; the backup is still running and completes about 4 s later.
        return HttpResponse::json(202, {{"backupId", id}});
    });

    r.route("POST", "/api/backups/{id}/restore", [](const DemoCall& call) {
        // This area's backups are looked up first, then database backups; either kind must be
        // completed to restore.
        const DJson* found = demoFindById(backups, call.param("id").toStdString());
        const DJson b = found ? *found : demoDatabaseBackup(call.param("id").toStdString());
        if (b.is_null())
            return notFound("backup");
        if (b["status"] != "completed")
            return fail(409, "only a completed backup can be restored");
        demoAudit("backup.restore", "backup", b["id"], "Restore of backup " + b["id"].get<std::string>() + " started",
            nullptr);
        // No backup or deployment field changes here; the only effect besides the reply is the
        // audit call.
        return HttpResponse::json(202, {{"restoring", true}});
    });
});
} // namespace demo_builds
