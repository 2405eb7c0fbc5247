// Deployments: seeded deployments with revisions, events and approval requests,
// gated actions that honour the environment policies, simulated rollouts that
// stream their events live, and the fleet's Git report.
#include "demo_registry.h"

#include <QPointer>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>

// From the governance and build areas of the demo.
DJson demoPolicyJson(const std::string& environment);
// Audits record the action, the entity type and id, a one-line summary and a JSON details payload.
// Callers here pass the request params, the PATCH body or null as details.
void demoAudit(const std::string& action, const std::string& entityType, const std::string& entityId,
    const std::string& summary, const DJson& details);
DJson demoStackJson(const std::string& stackId);
// From the Git area: report rows of its registered repositories.
DJson demoGitReportRows();
// Starts the builds for a rollout's services at the given revision and commit. startRollout calls
// it only when it knows a commit and the server's agent is connected.
void demoStartBuilds(
    const std::string& deploymentId, const QStringList& services, qint64 revision, const std::string& commit);

// Callers here treat a non-object answer, or a null one, as a Compose file that does not exist.
DJson demoComposeFile(const QString& id);
// From the Git area: a repository's name and its commits, newest first.
std::string demoGitRepositoryName(const std::string& repositoryId);
std::string demoGitCommitAt(const std::string& repositoryId, qsizetype index);
// gitReport clamps the answer at 0 before using it as the number of commits behind.
int demoGitCommitIndex(const std::string& repositoryId, const std::string& hash);
// gitReport treats a non-object answer as a repository that is no longer registered.
DJson demoGitDrift(const std::string& repositoryId, int deployedIndex);
// From the databases area: the deployment each database runs as.
DJson demoDatabaseDeployments();

namespace demo_deployments {
namespace {

// The acting user for every request, event and decision made through these routes. The approve
// route compares a request's requester with it to refuse self-approval.
const char* const kUser = "admin@vornick.local";

// Holds what the routes serve about one deployment. `json` is sent nearly verbatim, and the other
// members feed the summary, detail, stream and Git report views.
struct Deployment {
    // Holds the id, phase, health, currentRevision, scales, environment and policy-relevant
    // settings. Routes copy it rather than serve it in place.
    DJson json; // the deployment's own keys
    std::string sourceName;
    QStringList services;
    std::string composeContent;
    std::string createdBy;
    // Events are appended in the order they happen, each with the next value of nextEventId. The
    // stream route replays the newest 50 of them.
    QList<DJson> events;
    QList<DJson> revisions;
    // QPointer turns to null once its socket is destroyed, so addEvent skips dead watchers. The
    // stream route prunes them when a new watcher subscribes.
    QList<QPointer<QWebSocket>> watchers;
    qint64 nextEventId = 1;
    // A non-empty value marks a deployment that syncDatabaseDeployments made and keeps in step
    // with its database.
    std::string databaseId;     // the database this deployment runs, if any
    // gitReport skips these deployments, because the Git area's own rows already describe them.
    bool reportedByGit = false; // its Git report row comes from the Git area
    // Once set, syncDatabaseDeployments stops copying the database's phase and health over this
    // deployment's own.
    bool rolledOut = false;     // a rollout ran since the seed
};

// A gated action held for approval or for a maintenance window. `json` is what the request list
// shows.
struct Request {
    DJson json;
    // runnerFor receives this when the request finally runs, as runDueRequests or the approve
    // route does.
    DJson body; // what to run once approved or when the window opens
};

// Appending to these lists can move their elements. A reference that seed or createDeployment
// returns therefore stays valid only until the next append.
QList<Deployment> deployments;
QList<Request> requests;

// Falls back to "unknown" when the server id is missing or names no known server.
std::string serverName(const DJson& d)
{
    const std::string name = demoServerName(d.value("serverId", std::string()));
    return name.empty() ? "unknown" : name;
}

// Declared ahead because find runs both of these before every lookup.
void syncDatabaseDeployments();
void runDueRequests();

// Every lookup first brings the database deployments up to date and runs any due scheduled
// requests. The caller therefore sees deployments and phases as they are now. Only the first
// deployment with a matching id is returned, and null when none matches.
Deployment* find(const std::string& id)
{
    syncDatabaseDeployments();
    runDueRequests();
    return demoFind(deployments, [&id](Deployment& d) { return d.json["id"] == id; });
}

// The Git repository the deployment's Compose file is linked to; empty when it follows no repository.
std::string repositoryOf(const Deployment& d)
{
    // A deployment seeded or created without a Compose file has a null composeFileId. In that case
    // no file is asked for and the repository is empty.
    const DJson& fileId = d.json["composeFileId"];
    const DJson file
        = fileId.is_string() ? demoComposeFile(QString::fromStdString(fileId.get<std::string>())) : DJson();
    return file.is_object() ? file.value("gitRepositoryId", std::string()) : std::string();
}

// The newest commit of the deployment's repository: what a rollout deploys. Empty without a repository.
std::string headCommit(const Deployment& d)
{
    // Index 0 is the repository's newest commit.
    const std::string repository = repositoryOf(d);
    return repository.empty() ? std::string() : demoGitCommitAt(repository, 0);
}

std::string environmentOf(const Deployment& d)
{
    // A null environment becomes the empty string, which is what demoPolicyJson then receives.
    const DJson& env = d.json["deployEnvironment"];
    return env.is_string() ? env.get<std::string>() : std::string();
}

// Records an event and pushes its JSON text to every live watcher at once. Event ids count up from
// 1 per deployment, and an empty `by` becomes a null triggeredByEmail.
void addEvent(Deployment& d, const std::string& phase, const std::string& service, const std::string& message,
    const std::string& by = {})
{
    DJson e{{"id", d.nextEventId++}, {"deploymentId", d.json["id"]}, {"phase", phase}, {"message", message},
        {"triggeredByEmail", by.empty() ? DJson(nullptr) : DJson(by)}, {"service", service}, {"createdAt", demoTime()}};
    d.events.append(e);
    const QString frame = QString::fromStdString(e.dump());
    for (const QPointer<QWebSocket>& w : d.watchers)
        if (w)
            w->sendTextMessage(frame);
}

// Snapshots the deployment's compose content, scales, gitRef and updateStrategy as they are at the
// moment of the call. Callers must change those before starting a revision, or the revision
// records the old values. The id joins the deployment id and the number, so revision 3 of dep-1 is
// "rev-dep-1-3".
DJson revisionJson(const Deployment& d, qint64 number, const std::string& action, const std::string& status,
    const std::string& at, const std::string& commit)
{
    return {{"id", "rev-" + d.json["id"].get<std::string>() + "-" + std::to_string(number)}, {"revision", number},
        {"action", action}, {"composeContent", d.composeContent}, {"scales", d.json["scales"]},
        {"composeVersion", number}, {"gitRef", d.json["gitRef"]}, {"gitCommit", commit},
        {"strategy", d.json["updateStrategy"]}, {"status", status},
        {"statusMessage", status == "failed" ? "web did not become healthy" : ""}, {"autoRollbackAttempted", false},
        {"createdByEmail", kUser}, {"createdAt", at}};
}

// Linear search for the revision with this number; returns null when the number was never used.
DJson* revision(Deployment& d, qint64 number)
{
    for (DJson& r : d.revisions)
        if (r["revision"] == number)
            return &r;
    return nullptr;
}

// A rollout of a new revision, of `commit` (else the repository's newest): events for the stack and each
// service, a few hundred milliseconds apart, streamed to every watcher.
qint64 startRollout(Deployment& d, const std::string& action, const QStringList& services, std::string commit = {})
{
    // The new number is the current one plus one, so a deployment at revision 3 rolls out revision
    // 4. A new deployment at revision 0 gets revision 1.
    const qint64 number = d.json["currentRevision"].get<qint64>() + 1;
    if (commit.empty())
        commit = headCommit(d);
    // Set even when the rollout then waits for the agent. From this point the database sync no
    // longer overrides the phase.
    d.rolledOut = true;
    d.json["currentRevision"] = number;
    d.json["phase"] = "pending";
    d.json["updatedAt"] = demoTime();
    // Earlier revisions keep their statuses. Only this revision is marked deploying, and it
    // becomes healthy in the last step.
    d.revisions.append(revisionJson(d, number, action, "deploying", demoTime(), commit));
    addEvent(d, "pending", "", "Rollout of revision " + std::to_string(number) + " started", kUser);
    const std::string server = d.json["serverId"];
    // No timers are scheduled on this path. The phase stays "pending" and the revision stays
    // "deploying" until a later rollout.
    if (!demoServerConnected(server)) {
        // Nothing runs on a server whose agent is away: the rollout waits for it.
        addEvent(d, "pending", "", "Waiting for the agent on " + serverName(d.json) + " to connect");
        return number;
    }
    // A deployment without a repository, and so without a commit, starts no builds.
    if (!commit.empty())
        demoStartBuilds(d.json["id"], services, number, commit);

    const std::string id = d.json["id"];
    int delay = 500;
    // Each timer keeps only the id and revision number, not a reference, and looks the deployment
    // up again when it fires, because the list may have moved or shrunk. A step whose revision has
    // been superseded by a newer rollout does nothing, so a second rollout cancels the rest of the
    // first.
    auto step = [id, number](int at, std::function<void(Deployment&)> change) {
        QTimer::singleShot(at, [id, number, change] {
            Deployment* dep = find(id);
            if (dep && dep->json["currentRevision"] == number)
                change(*dep);
        });
    };
    // Delays add up as the steps are scheduled. With services web and worker the timeline is:
    // pulling at 500 ms; web at 900, 1400 and 1800; worker at 2200, 2700 and 3100; verifying at
    // 3600; healthy at 4500 ms.
    step(delay, [](Deployment& dep) {
        dep.json["phase"] = "pulling";
        addEvent(dep, "pulling", "", "Pulling images");
    });
    for (const QString& s : services) {
        const std::string service = s.toStdString();
        step(delay += 400, [service](Deployment& dep) { addEvent(dep, "pulling", service, "Pulling image"); });
        step(delay += 500, [service](Deployment& dep) {
            dep.json["phase"] = "creating";
            addEvent(dep, "creating", service, "Creating container");
        });
        step(delay += 400, [service](Deployment& dep) { addEvent(dep, "running", service, "Container started"); });
    }
    step(delay += 500, [](Deployment& dep) {
        dep.json["phase"] = "verifying";
        addEvent(dep, "verifying", "", "Verifying health");
    });
    // The last step alone marks the deployment running and healthy and turns its new revision from
    // deploying to healthy.
    step(delay += 900, [number](Deployment& dep) {
        dep.json["phase"] = "running";
        dep.json["healthStatus"] = "healthy";
        dep.json["healthMessage"] = "All services passed their health checks";
        dep.json["healthCheckedAt"] = demoTime();
        dep.json["updatedAt"] = demoTime();
        if (DJson* r = revision(dep, number))
            (*r)["status"] = "healthy";
        addEvent(dep, "running", "", "Revision " + std::to_string(number) + " is healthy");
    });
    return number;
}

// Builds a deployment that has already rolled out `revisions` times, with one replica per service
// and a creation time `ageDays` ago. Its updatedAt is a day back when it has revisions, and its
// creation time otherwise.
Deployment& seed(const std::string& id, const std::string& source, const std::string& server, const std::string& env,
    QStringList services, const std::string& gitRef, qint64 revisions, int ageDays, const std::string& content = {})
{
    Deployment d;
    const std::string created = demoTime(-qint64(ageDays) * 86400);
    DJson scales = DJson::object();
    for (const QString& s : services)
        scales[s.toStdString()] = 1;
    d.json = {{"id", id}, {"stackId", nullptr}, {"composeFileId", nullptr}, {"serverId", server}, {"phase", "running"},
        {"deployEnvironment", env.empty() ? DJson(nullptr) : DJson(env)}, {"tags", DJson::array({"demo"})},
        {"changeRequest", ""}, {"notes", ""}, {"rollbackPlan", ""}, {"autoRollback", false}, {"scales", scales},
        {"updateStrategy", "recreate"}, {"gitRef", gitRef}, {"autoDeploy", false}, {"healthStatus", "healthy"},
        {"healthMessage", "All services passed their health checks"}, {"healthCheckedAt", demoTime(-600)},
        {"currentRevision", revisions}, {"promotedFrom", nullptr}, {"createdAt", created},
        {"updatedAt", revisions > 0 ? demoTime(-86400) : created}};
    d.sourceName = source;
    d.services = services;
    d.createdBy = "dana@vornick.local";
    d.composeContent = content;
    // Without stored content, the Compose text lists one image per service under the source's
    // registry path.
    if (content.empty()) {
        d.composeContent = "services:\n";
        for (const QString& s : services)
            d.composeContent += "  " + s.toStdString() + ":\n    image: registry.local/" + source + "/"
                + s.toStdString() + ":latest\n";
    }
    // Revision n is dated (revisions - n + 1) days ago, so with 3 revisions they fall 3, 2 and 1
    // days back. Only the last is healthy; the others are superseded. Each revision gets one start
    // event, one event per service and one healthy event.
    for (qint64 n = 1; n <= revisions; ++n) {
        const qint64 age = (revisions - n + 1) * 86400;
        d.revisions.append(revisionJson(
            d, n, n == 1 ? "deploy" : "redeploy", n == revisions ? "healthy" : "superseded", demoTime(-age), ""));
        addEvent(d, "pending", "", "Rollout of revision " + std::to_string(n) + " started", "dana@vornick.local");
        for (const QString& s : services)
            addEvent(d, "running", s.toStdString(), "Container started");
        addEvent(d, "running", "", "Revision " + std::to_string(n) + " is healthy");
    }
    // The events happened when their revisions rolled out, a few seconds apart.
    const qint64 perRevision = qint64(services.size()) + 2;
    for (qsizetype e = 0; e < d.events.size(); ++e) {
        const qint64 n = e / perRevision + 1;
        d.events[e]["createdAt"] = demoTime(-(revisions - n + 1) * 86400 + (e % perRevision) * 5);
    }
    deployments.append(d);
    // The reference stays valid only until the next append to deployments.
    return deployments.last();
}

// The stored Compose file's text.
std::string contentOf(const char* composeFileId)
{
    // Empty text when the Compose file is unknown.
    const DJson file = demoComposeFile(QString::fromLatin1(composeFileId));
    return file.is_object() ? file["content"].get<std::string>() : std::string();
}

// The seeded history of a Git-linked deployment: the current revision rolled out `deployedAgo` seconds ago
// from the commit `behind` commits back from the repository's newest, each earlier revision half a day before
// from the commit before; their events with them. Every commit is older than the rollout that deployed it.
void seedCommits(Deployment& d, qsizetype behind, qint64 deployedAgo)
{
    // The current revision gets the commit `behind` places from the newest, and each earlier
    // revision gets the next older commit. For shop (current 3, behind 1), revisions 3, 2 and 1
    // get commits 1, 2 and 3. They are dated 1 day, 1.5 days and 2 days back. composeFileId must
    // be set before the call, since the repository is read from it.
    const std::string repository = repositoryOf(d);
    const qint64 current = d.json["currentRevision"];
    const qint64 spacing = 12 * 3600;
    for (DJson& r : d.revisions) {
        const qint64 back = current - r["revision"].get<qint64>();
        r["gitCommit"] = demoGitCommitAt(repository, behind + back);
        r["createdAt"] = demoTime(-deployedAgo - back * spacing);
    }
    const qint64 perRevision = qint64(d.services.size()) + 2;
    // Only the events seeded with the revisions, current × (services + 2) of them, are re-dated.
    // Events appended after the seed keep their own times.
    for (qsizetype e = 0; e < d.events.size() && e < current * perRevision; ++e)
        d.events[e]["createdAt"]
            = demoTime(-deployedAgo - (current - 1 - e / perRevision) * spacing + (e % perRevision) * 5);
    d.json["updatedAt"] = demoTime(-deployedAgo);
}

void seedAll()
{
    // Production shop deployment: three revisions, one commit behind its repository, auto-rollback
    // on, rolling updates and three web replicas. The revisions already recorded keep web at one
    // replica, because their scales were snapshotted during the seed.
    Deployment& shop = seed("dep-1", "shop-web", "srv-edge-01", "production", {"web", "worker", "db"}, "main", 3, 30,
        contentOf("cf-shop-web"));
    shop.json["composeFileId"] = "cf-shop-web";
    seedCommits(shop, 1, 86400);
    shop.json["changeRequest"] = "CHG-1042";
    shop.json["rollbackPlan"] = "Roll back to the previous revision; the schema is backwards compatible.";
    shop.json["autoRollback"] = true;
    shop.json["updateStrategy"] = "rolling";
    shop.json["scales"]["web"] = 3;
    // A label as build pipelines stamp it: one long unbroken word.
    shop.json["tags"] = DJson::array({"demo",
        "io.vornick.release/checksum=sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"});

    Deployment& staging = seed("dep-2", "shop-web", "srv-build-02", "staging", {"web", "worker", "db"}, "main", 5, 20,
        contentOf("cf-shop-web"));
    staging.json["composeFileId"] = "cf-shop-web";
    seedCommits(staging, 1, 86400);

    // No Compose file and no gitRef, so this deployment follows no repository and has no commits.
    Deployment& blog = seed("dep-3", "WordPress", "srv-gpu-03", "development", {"wordpress", "mariadb"}, "", 1, 12);
    blog.json["stackId"] = "wordpress";

    Deployment& analytics = seed(
        "dep-4", "analytics", "srv-build-02", "test", {"api", "clickhouse"}, "main", 2, 8, contentOf("cf-analytics"));
    analytics.json["composeFileId"] = "cf-analytics";
    seedCommits(analytics, 1, 86400);
    // The failed revision 2 gets two extra events. The loop below re-dates them to 70 s and 75 s
    // after the rollout a day ago; the index term runs 0, then 1, for the two events.
    analytics.json["phase"] = "failed";
    analytics.json["healthStatus"] = "unhealthy";
    analytics.json["healthMessage"] = "api: health check timed out";
    (*revision(analytics, 2))["status"] = "failed";
    addEvent(analytics, "failed", "api", "Health check timed out after 60 s");
    addEvent(analytics, "failed", "", "Revision 2 failed");
    // A minute after its rollout.
    for (qsizetype e = analytics.events.size() - 2; e < analytics.events.size(); ++e)
        analytics.events[e]["createdAt"] = demoTime(-86400 + 70 + 5 * (e - analytics.events.size() + 2));

    // A change freeze: its window never opens, so every change meets the maintenance-window dialog,
    // and "Override" rolls out at once (development asks for no approval).
    Deployment& frozen = seed(
        "dep-5", "billing", "srv-edge-01", "development", {"api", "scheduler"}, "", 4, 6, contentOf("cf-billing"));
    frozen.json["composeFileId"] = "cf-billing";
    // gated looks for this tag and holds every action of this deployment unless the caller
    // overrides it.
    frozen.json["tags"] = DJson::array({"demo", "change-freeze"});
    frozen.json["notes"] = "Frozen for the quarter close: every change needs an override.";
    frozen.json["changeRequest"] = "https://tracker.example.com/browse/CHG-2031/quarter-close-billing-freeze-approval";

    // The deployments of the Git report's rows that the Git area describes: the shop application in every
    // environment (twice in production), the monitoring stack and the documentation site.
    struct GitDeployment {
        // One row of the table below: where and from which Compose file a Git-reported deployment
        // runs, and how many revisions it has.
        const char* id;
        const char* source;
        const char* server;
        const char* environment;
        const char* composeFileId;
        const char* ref;
        QStringList services;
        qint64 revisions;
        qsizetype behind; // commits of the repository since the deployed one, as the Git area reports
    };
    const GitDeployment reported[] = {
        {"dep-git-shop-dev", "shop", "srv-build-02", "development", "cf-shop", "main",
            {"web", "api", "postgres", "cache", "migrate"}, 8, 0},
        {"dep-git-shop-stg", "shop", "srv-edge-01", "staging", "cf-shop", "main",
            {"web", "api", "postgres", "cache", "migrate"}, 6, 2},
        {"dep-git-shop-prod-a", "shop", "srv-edge-01", "production", "cf-shop", "main",
            {"web", "api", "postgres", "cache", "migrate"}, 2, 6},
        {"dep-git-shop-prod-b", "shop", "srv-db-04", "production", "cf-shop", "main",
            {"web", "api", "postgres", "cache", "migrate"}, 4, 4},
        {"dep-git-monitoring-test", "monitoring", "srv-build-02", "test", "cf-monitoring", "main",
            {"prometheus", "grafana"}, 3, 1},
        {"dep-git-docs-prod", "docs-site", "srv-edge-01", "production", "cf-docs", "trunk", {"docs"}, 2, 1},
    };
    // Each is seeded 40 days old, then re-dated by seedCommits. A deployment `behind` commits back
    // was rolled out 4 + 9 × behind hours ago: 4 hours for behind 0 and 58 hours for behind 6.
    for (const GitDeployment& g : reported) {
        Deployment& d = seed(
            g.id, g.source, g.server, g.environment, g.services, g.ref, g.revisions, 40, contentOf(g.composeFileId));
        d.json["composeFileId"] = g.composeFileId;
        // Deployed when the Git area's report says it was.
        seedCommits(d, g.behind, 3600 * (4 + 9 * g.behind));
        if (std::string(g.environment) == "production") {
            // Production rows get a change request derived from their revision count and a
            // rollback plan, so production's policy checks find both filled.
            d.json["changeRequest"] = "CHG-" + std::to_string(1100 + g.revisions);
            d.json["rollbackPlan"] = "Roll back to the previous revision.";
        }
        // Keeps gitReport from adding a second row for these deployments.
        d.reportedByGit = true;
    }

    // The seeded requests cover every status: pending approval, scheduled, executed, rejected, and
    // a second one pending approval.
    requests.append(Request{
        {{"id", "req-1"}, {"deploymentId", "dep-1"}, {"action", "redeploy"}, {"params", DJson::object()},
            {"status", "pending_approval"}, {"reason", "production requires approval by another admin"},
            {"requestedBy", "u-2"}, {"requestedByEmail", "dana@vornick.local"}, {"requestedAt", demoTime(-3600)},
            {"decidedByEmail", nullptr}, {"decidedAt", nullptr}, {"decisionComment", ""}, {"scheduledFor", nullptr},
            {"executedAt", nullptr}, {"resultMessage", ""}, {"sourceName", "shop-web"}, {"serverName", "edge-01"},
            {"environment", "production"}, {"changeRequest", "CHG-1042"}},
        DJson::object()});
    // Scheduled for production's next window as the policy reported it at seed time.
    // runDueRequests picks it up once that time passes or the window opens. Its body carries the
    // scale parameters that runnerFor needs.
    requests.append(
        Request{{{"id", "req-2"}, {"deploymentId", "dep-1"}, {"action", "scale"},
                    {"params", {{"service", "worker"}, {"replicas", 2}}}, {"status", "scheduled"},
                    {"reason", "outside the maintenance window"}, {"requestedByEmail", "sam@vornick.local"},
                    {"requestedAt", demoTime(-7200)}, {"scheduledFor", demoPolicyJson("production")["nextWindow"]},
                    {"sourceName", "shop-web"}, {"serverName", "edge-01"}, {"environment", "production"}},
            {{"service", "worker"}, {"replicas", 2}}});
    requests.append(Request{
        {{"id", "req-3"}, {"deploymentId", "dep-4"}, {"action", "redeploy"}, {"params", DJson::object()},
            {"status", "executed"}, {"reason", "the analytics team approves its rollouts"},
            {"requestedByEmail", "sam@vornick.local"}, {"requestedAt", demoTime(-86400 - 1800)},
            {"decidedByEmail", "dana@vornick.local"}, {"decidedAt", demoTime(-86400 - 60)}, {"decisionComment", "ok"},
            {"executedAt", demoTime(-86400 - 5)}, {"resultMessage", "Rollout of revision 2 started"},
            {"sourceName", "analytics"}, {"serverName", "build-02"}, {"environment", "test"}},
        DJson::object()});
    requests.append(Request{
        {{"id", "req-4"}, {"deploymentId", "dep-2"}, {"action", "redeploy"}, {"params", DJson::object()},
            {"status", "rejected"}, {"reason", "staging requires approval"}, {"requestedByEmail", "sam@vornick.local"},
            {"requestedAt", demoTime(-30000)}, {"decidedByEmail", "dana@vornick.local"},
            {"decidedAt", demoTime(-29000)}, {"decisionComment", "Wait for the load test"}, {"sourceName", "shop-web"},
            {"serverName", "build-02"}, {"environment", "staging"}},
        DJson::object()});
    // An update of the monitoring stack waiting for approval (the Git report counts it).
    requests.append(Request{
        {{"id", "req-5"}, {"deploymentId", "dep-git-monitoring-test"}, {"action", "redeploy"},
            {"params", DJson::object()}, {"status", "pending_approval"},
            {"reason", "the platform team approves monitoring changes"}, {"requestedByEmail", "sam@vornick.local"},
            {"requestedAt", demoTime(-5400)}, {"decidedByEmail", nullptr}, {"decidedAt", nullptr},
            {"decisionComment", ""}, {"scheduledFor", nullptr}, {"executedAt", nullptr}, {"resultMessage", ""},
            {"sourceName", "monitoring"}, {"serverName", "build-02"}, {"environment", "test"}, {"changeRequest", ""}},
        DJson::object()});
}

// Counts only requests still waiting, pending approval or scheduled; decided, executed and failed
// ones do not count.
int openRequests(const std::string& deploymentId)
{
    int n = 0;
    for (const Request& r : requests)
        if (r.json["deploymentId"] == deploymentId
            && (r.json["status"] == "pending_approval" || r.json["status"] == "scheduled"))
            ++n;
    return n;
}

// The deployment's own keys. Its health was last verified while its server's agent still reported.
DJson ownJson(const Deployment& d)
{
    DJson o = d.json;
    const qint64 silent = demoServerSilentSeconds(d.json["serverId"]);
    const DJson& checked = o["healthCheckedAt"];
    if (silent > 0 && checked.is_string()) {
        const QDateTime lastReport = QDateTime::currentDateTimeUtc().addSecs(-silent);
        if (QDateTime::fromString(QString::fromStdString(checked.get<std::string>()), Qt::ISODateWithMs) > lastReport)
            o["healthCheckedAt"] = demoTime(-silent - 60);
    }
    return o;
}

// The list view adds the server and source names, the creator, the number of open requests and the
// repository's newest commit.
DJson summaryJson(const Deployment& d)
{
    DJson o = ownJson(d);
    o["serverName"] = serverName(d.json);
    o["sourceName"] = d.sourceName;
    o["createdByEmail"] = d.createdBy;
    o["pendingRequests"] = openRequests(d.json["id"]);
    o["latestGitCommit"] = headCommit(d);
    return o;
}

// The detail view adds the full event history, the open requests, the environment's policy and the
// service names. It also adds the revision a rollback would return to.
DJson detailJson(const Deployment& d)
{
    DJson o = ownJson(d);
    DJson events = DJson::array();
    for (const DJson& e : d.events)
        events.push_back(e);
    o["events"] = events;
    DJson open = DJson::array();
    for (const Request& r : requests)
        if (r.json["deploymentId"] == d.json["id"]
            && (r.json["status"] == "pending_approval" || r.json["status"] == "scheduled"))
            open.push_back(r.json);
    o["openRequests"] = open;
    o["policy"] = demoPolicyJson(environmentOf(d));
    const qint64 current = d.json["currentRevision"];
    DJson target = nullptr;
    DJson currentDetail = nullptr;
    // Revisions are stored in ascending order, so the last match below the current one wins. With
    // current 4, revision 3 failed and revision 2 superseded, the target is revision 2. It is null
    // when no earlier revision qualifies.
    for (const DJson& r : d.revisions) {
        const qint64 n = r["revision"];
        if (n == current)
            currentDetail = r;
        else if (n < current && (r["status"] == "healthy" || r["status"] == "superseded"))
            target = r;
    }
    o["rollbackTarget"] = target;
    o["currentRevisionDetail"] = currentDetail;
    o["sourceName"] = d.sourceName;
    DJson names = DJson::array();
    for (const QString& s : d.services)
        names.push_back(s.toStdString());
    o["serviceNames"] = names;
    return o;
}

// Runs a gated action now, or answers how the policy holds it back. The policy's rules are checked against
// `change` (the environment, change request and rollback plan a promotion brings) or, without one, against
// the deployment's own settings.
using Runner = std::function<DJson(Deployment&)>;

// The checks run in a fixed order: change freeze, then change request, then rollback plan, then
// maintenance window, then approval. Only an action that passes all of them runs. An override
// skips the freeze and the window but never the change-request, rollback-plan or approval checks.
// Asking to schedule turns a window or freeze refusal into a stored request.
HttpResponse gated(Deployment& d, const std::string& action, const DJson& params, const DJson& body, Runner run,
    const DJson& change = nullptr)
{
    // For a promotion the policy is checked against the target environment and the change request
    // and rollback plan the promotion brings, not against the target deployment's current
    // settings.
    const DJson& settings = change.is_object() ? change : d.json;
    const std::string env = change.is_object() ? change.value("environment", std::string()) : environmentOf(d);
    const DJson policy = demoPolicyJson(env);
    const bool overrideWindow = body.value("overrideMaintenanceWindow", false);
    const bool schedule = body.value("scheduleForMaintenanceWindow", false);
    const std::string id = d.json["id"];
    // Stores the held action with the full request body, so it can run later exactly as asked. Its
    // change request comes from the same settings the policy was checked against.
    auto request = [&](const char* status, const std::string& reason, const DJson& scheduledFor) {
        const std::string requestId = demoId("req");
        requests.append(
            Request{{{"id", requestId}, {"deploymentId", id}, {"action", action}, {"params", params},
                        {"status", status}, {"reason", reason}, {"requestedByEmail", kUser},
                        {"requestedAt", demoTime()}, {"scheduledFor", scheduledFor}, {"sourceName", d.sourceName},
                        {"serverName", serverName(d.json)}, {"environment", env.empty() ? DJson(nullptr) : DJson(env)},
                        {"changeRequest", settings.value("changeRequest", std::string())}},
                body});
        demoAudit(
            "request.create", "deployment_request", requestId, action + " of " + d.sourceName + " " + status, params);
        return requestId;
    };
    bool frozen = false;
    // Any tag equal to "change-freeze" freezes the deployment, wherever it sits in the tag list.
    for (const DJson& tag : d.json["tags"])
        frozen = frozen || tag == "change-freeze";
    if (frozen && !overrideWindow) {
        // A freeze's next slot is always a week from now, computed again on each call.
        const std::string next = demoTime(7 * 86400);
        if (schedule) {
            const std::string requestId = request("scheduled", "change freeze", next);
            return HttpResponse::json(202,
                {{"deploymentId", id}, {"status", "scheduled"}, {"requestId", requestId}, {"scheduledFor", next},
                    {"message", "Scheduled for the end of the change freeze"}});
        }
        return HttpResponse::json(409,
            {{"error", "A change freeze holds " + d.sourceName + " outside its maintenance window"},
                {"outsideMaintenanceWindow", true}, {"nextWindow", next}, {"canOverride", true}});
    }
    if (policy.is_object()) {
        if (policy["requireChangeRequest"] == true && settings.value("changeRequest", std::string()).empty())
            return fail(422, "A change request is required in " + env);
        if (policy["requireRollbackPlan"] == true && settings.value("rollbackPlan", std::string()).empty())
            return fail(422, "A rollback plan is required in " + env);
        // Only a policy that enforces windows and reports being outside one holds the action here.
        if (policy["enforceMaintenanceWindow"] == true && policy["inMaintenanceWindow"] != true && !overrideWindow) {
            // Scheduling needs a known next window. Without one the caller gets the same 409 as
            // when it does not ask to schedule.
            if (schedule && policy["nextWindow"].is_string()) {
                const std::string requestId
                    = request("scheduled", "outside the maintenance window", policy["nextWindow"]);
                return HttpResponse::json(202,
                    {{"deploymentId", id}, {"status", "scheduled"}, {"requestId", requestId},
                        {"scheduledFor", policy["nextWindow"]}, {"message", "Scheduled for the next window"}});
            }
            return HttpResponse::json(409,
                {{"error", "Changes to " + env + " are only allowed inside its maintenance window"},
                    {"outsideMaintenanceWindow", true}, {"nextWindow", policy["nextWindow"]}, {"canOverride", true}});
        }
        // Approval is checked after the window. An action inside its window, or one that overrides
        // it, still waits for approval when the policy asks for it.
        if (policy["requireApproval"] == true) {
            const std::string reason = policy["allowSelfApproval"] == true
                ? env + " requires approval"
                : env + " requires approval by another admin";
            const std::string requestId = request("pending_approval", reason, nullptr);
            return HttpResponse::json(202,
                {{"deploymentId", id}, {"status", "pending_approval"}, {"requestId", requestId}, {"message", reason}});
        }
    }
    // Only an action that passed every check reaches the runner, and only this path writes a
    // deployment audit entry.
    DJson outcome = run(d);
    demoAudit("deployment." + action, "deployment", id, action + " of " + d.sourceName, params);
    return HttpResponse::json(202, outcome);
}

void applyMetadata(Deployment& d, const DJson& m);

// What a promotion brings when it runs: the source revision's content, services and replica counts, and the
// promotion's own settings. Answers the source revision's commit.
std::string applyPromotion(Deployment& d, const DJson& params, const DJson& body)
{
    std::string commit;
    const std::string fromId = params["fromDeploymentId"];
    const Deployment* source = demoFind(deployments, [&fromId](const Deployment& x) { return x.json["id"] == fromId; });
    if (source) {
        for (const DJson& r : source->revisions) {
            if (r["revision"] != params.value("fromRevision", DJson()))
                continue;
            d.composeContent = r["composeContent"].get<std::string>();
            d.json["scales"] = r["scales"];
            commit = r.value("gitCommit", std::string());
        }
        // Services and the Compose file link come from the source even when its revision was not
        // found.
        d.services = source->services;
        d.json["composeFileId"] = source->json["composeFileId"];
    }
    d.json["promotedFrom"] = fromId;
    applyMetadata(d, body);
    if (body.contains("environment"))
        d.json["deployEnvironment"] = body["environment"];
    return commit;
}

// The message tells whether the rollout runs now or waits for the server's agent, matching the two
// paths in startRollout.
DJson started(const Deployment& d, qint64 revision)
{
    const std::string message = demoServerConnected(d.json["serverId"])
        ? "Rollout started"
        : "The rollout starts when the agent on " + serverName(d.json) + " connects";
    return {{"deploymentId", d.json["id"]}, {"status", "deploying"}, {"revision", revision}, {"message", message}};
}

// The runner of each gated action, from its parameters.
Runner runnerFor(const std::string& action, const DJson& params, const DJson& body)
{
    if (action == "scale")
        return [params](Deployment& d) {
            const std::string service = params["service"];
            d.json["scales"][service] = params["replicas"];
            return started(d, startRollout(d, "scale", {QString::fromStdString(service)}));
        };
    if (action == "redeploy_service")
        return [params](Deployment& d) {
            return started(d, startRollout(d, "redeploy_service", {QString::fromStdString(params["service"])}));
        };
    // When a known revision is given, its content and commit replace the requested commit, even
    // when that revision has no commit. Otherwise the requested commit is used, and an empty one
    // lets startRollout take the repository's newest.
    if (action == "rollback")
        return [params](Deployment& d) {
            // The earlier revision's content and commit, or the commit asked for.
            std::string commit = params.value("gitCommit", std::string());
            if (params.contains("revision")) {
                if (const DJson* r = revision(d, params["revision"].get<qint64>())) {
                    d.composeContent = (*r)["composeContent"].get<std::string>();
                    commit = r->value("gitCommit", std::string());
                }
            }
            return started(d, startRollout(d, "rollback", d.services, commit));
        };
    // The promotion branch runs only when fromDeploymentId is a string. The create route passes no
    // parameters, so its deploys skip it. Scales in the body override those the promotion copied.
    if (action == "deploy")
        return [params, body](Deployment& d) {
            std::string commit;
            if (params.is_object() && params.value("fromDeploymentId", DJson()).is_string())
                commit = applyPromotion(d, params, body);
            if (body.contains("scales"))
                d.json["scales"] = body["scales"];
            return started(d, startRollout(d, "deploy", d.services, commit));
        };
    return [](Deployment& d) { return started(d, startRollout(d, "redeploy", d.services)); };
}

// Copies only the keys the body contains. "environment" is stored as deployEnvironment.
void applyMetadata(Deployment& d, const DJson& m)
{
    if (m.contains("environment"))
        d.json["deployEnvironment"] = m["environment"];
    for (const char* key :
        {"tags", "changeRequest", "notes", "rollbackPlan", "autoRollback", "updateStrategy", "gitRef", "autoDeploy"})
        if (m.contains(key))
            d.json[key] = m[key];
}

// A new deployment has no revision yet: phase pending, health unknown, currentRevision 0, so its
// first rollout becomes revision 1. The returned reference stays valid only until the next append.
Deployment& createDeployment(const std::string& source, const std::string& server, QStringList services)
{
    Deployment d;
    const std::string now = demoTime();
    DJson scales = DJson::object();
    for (const QString& s : services)
        scales[s.toStdString()] = 1;
    d.json = {{"id", demoId("dep")}, {"stackId", nullptr}, {"composeFileId", nullptr}, {"serverId", server},
        {"phase", "pending"}, {"deployEnvironment", nullptr}, {"tags", DJson::array()}, {"changeRequest", ""},
        {"notes", ""}, {"rollbackPlan", ""}, {"autoRollback", false}, {"scales", scales},
        {"updateStrategy", "recreate"}, {"gitRef", ""}, {"autoDeploy", false}, {"healthStatus", "unknown"},
        {"healthMessage", ""}, {"healthCheckedAt", nullptr}, {"currentRevision", 0}, {"promotedFrom", nullptr},
        {"createdAt", now}, {"updatedAt", now}};
    d.sourceName = source;
    d.services = services;
    d.createdBy = kUser;
    d.composeContent = "services:\n";
    for (const QString& s : services)
        d.composeContent += "  " + s.toStdString() + ":\n    image: " + s.toStdString() + ":latest\n";
    deployments.append(d);
    return deployments.last();
}

// A scheduled request runs once its slot has come or its environment's maintenance window is open; one whose
// environment also asks for approval waits for that from then on (and runs when approved).
void runDueRequests()
{
    // The static flag makes a call that reaches this function again while it runs return at once.
    // find calls it, so a lookup from inside the loop does not re-enter the loop.
    static bool running = false;
    if (running)
        return;
    running = true;
    syncDatabaseDeployments();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Requests are walked by index, and each is handled once per call.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        Request& r = requests[i];
        if (r.json["status"] != "scheduled")
            continue;
        const std::string deploymentId = r.json["deploymentId"];
        Deployment* d
            = demoFind(deployments, [&deploymentId](const Deployment& x) { return x.json["id"] == deploymentId; });
        const std::string env = d ? environmentOf(*d) : std::string();
        const DJson policy = demoPolicyJson(env);
        // A missing or unparsable slot never comes due by time alone; only an open window can
        // release such a request.
        const QDateTime slot = QDateTime::fromString(
            QString::fromStdString(r.json.value("scheduledFor", std::string())), Qt::ISODateWithMs);
        const bool windowOpen
            = policy.is_object() && policy["enforceMaintenanceWindow"] == true && policy["inMaintenanceWindow"] == true;
        // A request is due when its slot has passed or its environment's enforced window is open
        // now; otherwise it stays scheduled.
        if (!(slot.isValid() && slot <= now) && !windowOpen)
            continue;
        // A request whose deployment is gone or removed fails rather than running.
        if (!d || d->json["phase"] == "removed") {
            r.json["status"] = "failed";
            r.json["executedAt"] = demoTime();
            r.json["resultMessage"] = "The deployment no longer exists";
            continue;
        }
        // With approval required, the request only changes status here. The approve route runs it
        // later.
        if (policy.is_object() && policy["requireApproval"] == true) {
            r.json["status"] = "pending_approval";
            r.json["reason"] = "its maintenance window is open; " + env
                + (policy["allowSelfApproval"] == true ? " requires approval" : " requires approval by another admin");
            continue;
        }
        // The runner is called directly. The freeze, change-request and rollback-plan checks are
        // not repeated when a scheduled request runs.
        const DJson outcome = runnerFor(r.json["action"], r.json["params"], r.body)(*d);
        r.json["status"] = "executed";
        r.json["executedAt"] = demoTime();
        r.json["resultMessage"]
            = "Rollout of revision " + std::to_string(outcome["revision"].get<qint64>()) + " started";
        demoAudit("request.execute", "deployment_request", r.json["id"],
            "Ran the scheduled " + r.json["action"].get<std::string>() + " of " + d->sourceName, nullptr);
    }
    running = false;
}

// Each database runs as a deployment of its own: made when first asked for (databases are made after the
// seed, too) and removed with its database.
void syncDatabaseDeployments()
{
    const DJson databases = demoDatabaseDeployments();
    for (const DJson& db : databases) {
        const std::string id = db["deploymentId"];
        Deployment* d = demoFind(deployments, [&id](const Deployment& x) { return x.json["id"] == id; });
        if (!d) {
            const qint64 revisions = std::max<qint64>(1, db["revision"].get<qint64>());
            d = &seed(id, db["name"], db["serverId"], db["environment"],
                {QString::fromStdString(db["service"].get<std::string>())}, "", revisions, 0, db["composeContent"]);
            d->databaseId = db["databaseId"];
            d->json["tags"] = DJson::array({"database"});
            d->json["createdAt"] = db["createdAt"];
            d->json["updatedAt"] = db["createdAt"];
        }
        // Until the deployment is rolled out again, it is in the state of its database.
        if (d->rolledOut)
            continue;
        const std::string phase = db["phase"];
        d->json["phase"] = phase;
        d->json["healthStatus"] = phase == "running" ? "healthy" : phase == "failed" ? "unhealthy" : "unknown";
        d->json["healthMessage"] = phase == "running" ? "All services passed their health checks"
            : phase == "failed"                       ? "The database did not become healthy"
                                                      : "";
    }
    // A database deployment whose database is no longer listed is marked removed. It stays in the
    // list and is never deleted.
    for (Deployment& d : deployments) {
        if (d.databaseId.empty() || d.json["phase"] == "removed")
            continue;
        const bool kept = std::any_of(
            databases.begin(), databases.end(), [&d](const DJson& db) { return db["deploymentId"] == d.json["id"]; });
        if (!kept)
            d.json["phase"] = "removed";
    }
}

// The current revision's commit; empty before the first rollout or without a repository.
std::string deployedCommit(const Deployment& d)
{
    for (const DJson& r : d.revisions)
        if (r["revision"] == d.json["currentRevision"])
            return r.value("gitCommit", std::string());
    return {};
}

// One row per live deployment that follows a repository and that the Git area does not already
// report, followed by the Git area's own rows.
DJson gitReport()
{
    DJson rows = DJson::array();
    for (const Deployment& d : deployments) {
        const std::string repository = repositoryOf(d);
        if (repository.empty() || d.json["phase"] == "removed" || d.reportedByGit)
            continue;
        // How far the deployed commit is behind the repository's newest.
        const std::string deployed = deployedCommit(d);
        // The index of the deployed commit counts how many newer commits exist: 0 means up to
        // date, 2 means two commits behind.
        const int behind = std::max(0, demoGitCommitIndex(repository, deployed));
        DJson row = demoGitDrift(repository, behind);
        if (!row.is_object())
            row = {{"error", "the repository is no longer registered"}};
        const int pending = openRequests(d.json["id"]);
        const std::string name = demoGitRepositoryName(repository);
        const DJson file = demoComposeFile(QString::fromStdString(d.json["composeFileId"].get<std::string>()));
        // The deployment's own gitRef wins; an empty one falls back to the Compose file's.
        const std::string ref = d.json["gitRef"] != "" ? d.json["gitRef"].get<std::string>() : file.value("gitRef", "");
        // The drift row's "drifted" and "ref" keys are dropped so they do not replace the status
        // and ref computed here. Every other key of the drift row overwrites a same-named key set
        // below.
        row.erase("drifted");
        row.erase("ref");
        // Status precedence is error, then not deployed, then up to date, then pending, then
        // behind. A deployment two commits behind reports "pending" while a request is open, and
        // "behind" otherwise.
        DJson out{{"deploymentId", d.json["id"]}, {"composeFileId", d.json["composeFileId"]},
            {"sourceName", d.sourceName}, {"serverName", serverName(d.json)}, {"environment", environmentOf(d)},
            {"phase", d.json["phase"]}, {"repository", name.empty() ? repository : name}, {"ref", ref},
            {"status",
                row.contains("error") && row["error"] != "" ? "error"
                    : deployed.empty()                      ? "not_deployed"
                    : behind == 0                           ? "up_to_date"
                    : pending                               ? "pending"
                                                            : "behind"},
            {"pendingRequests", pending}};
        for (const auto& [key, value] : row.items())
            out[key] = value;
        // Without a deployed commit, the commit-specific fields that the drift row may carry are
        // cleared.
        if (deployed.empty()) {
            out["deployedCommit"] = "";
            out.erase("deployedCommitInfo");
            out.erase("commitsBehind");
        }
        // The current revision's creation time is used when that revision exists; otherwise the
        // deployment's last update.
        out["deployedAt"] = d.json["updatedAt"];
        for (const DJson& r : d.revisions)
            if (r["revision"] == d.json["currentRevision"])
                out["deployedAt"] = r["createdAt"];
        rows.push_back(out);
    }
    // The Git area's rows of its registered repositories.
    for (const DJson& row : demoGitReportRows())
        rows.push_back(row);
    return {{"checkedAt", demoTime()}, {"deployments", rows}};
}

} // namespace
} // namespace demo_deployments

// ---- used by the build and backup areas of the demo

DJson demoDeploymentJson(const std::string& id)
{
    using namespace demo_deployments;
    // find brings database deployments and due requests up to date first; an unknown id answers
    // null.
    const Deployment* d = find(id);
    if (!d)
        return nullptr;
    DJson o = d->json;
    o["sourceName"] = d->sourceName;
    return o;
}

namespace demo_deployments {
// The seed runs once, when the area registers its routes.
DemoArea area("deployments", [](DemoRouter& r) {
    seedAll();

    r.route("GET", "/api/deployments", [](const DemoCall& call) {
        // runDueRequests also syncs the database deployments before the list is read.
        runDueRequests();
        const QString env = call.request.queryValue(QStringLiteral("environment"));
        const QString phase = call.request.queryValue(QStringLiteral("phase"));
        const QString q = call.request.queryValue(QStringLiteral("q"));
        // Removed deployments are listed only when the value is exactly "true".
        const bool includeRemoved = call.request.queryValue(QStringLiteral("includeRemoved")) == QLatin1String("true");
        DJson list = DJson::array();
        for (const Deployment& d : deployments) {
            if (!includeRemoved && d.json["phase"] == "removed")
                continue;
            if (!env.isEmpty() && environmentOf(d) != env.toStdString())
                continue;
            if (!phase.isEmpty() && d.json["phase"] != phase.toStdString())
                continue;
            // The search term matches case-insensitively anywhere in the source name, server name
            // and id joined by spaces.
            const QString haystack = QString::fromStdString(
                d.sourceName + " " + serverName(d.json) + " " + d.json["id"].get<std::string>());
            if (!q.isEmpty() && !haystack.contains(q, Qt::CaseInsensitive))
                continue;
            list.push_back(summaryJson(d));
        }
        return ok(list);
    });

    // Registered before "/api/deployments/{id}", which would take it otherwise.
    r.route("GET", "/api/deployments/git-report", [](const DemoCall&) {
        runDueRequests();
        return ok(gitReport());
    });

    r.route("GET", "/api/deployments/{id}", [](const DemoCall& call) {
        const Deployment* d = find(call.param("id").toStdString());
        return d ? ok(detailJson(*d)) : notFound("deployment");
    });

    // A catalogue stack ("stackId") or a Compose file ("composeFileId").
    r.route("POST", "/api/deployments", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string server = body.value("serverId", std::string());
        if (demoServerName(server).empty())
            return fail(422, "unknown server \"" + server + "\"");
        if (body.contains("stackId")) {
            const DJson stack = demoStackJson(body.value("stackId", std::string()));
            if (stack.is_null())
                return fail(422, "unknown stack");
            QStringList services;
            for (const DJson& s : stack["services"])
                services.append(QString::fromStdString(s.get<std::string>()));
            Deployment& d = createDeployment(stack["name"], server, services);
            d.json["stackId"] = stack["id"];
            d.json["deployEnvironment"] = "development";
            startRollout(d, "deploy", d.services);
            demoAudit("deployment.create", "deployment", d.json["id"], "Deployed the stack " + d.sourceName, nullptr);
            return HttpResponse::json(202, {{"deploymentId", d.json["id"]}});
        }
        const std::string composeFileId = body.value("composeFileId", std::string());
        if (composeFileId.empty())
            return fail(422, "composeFileId or stackId is required");
        // The deployment carries the stored file's name and services.
        const DJson stored = demoComposeFile(QString::fromStdString(composeFileId));
        if (stored.is_null())
            return fail(404, "compose file not found");
        QStringList services;
        for (const DJson& s : stored.value("serviceNames", DJson::array()))
            services.append(QString::fromStdString(s.get<std::string>()));
        if (services.isEmpty())
            services.append(QStringLiteral("app"));
        Deployment& d = createDeployment(stored["name"].get<std::string>(), server, services);
        d.composeContent = stored["content"].get<std::string>();
        d.json["composeFileId"] = composeFileId;
        applyMetadata(d, body);
        const std::string id = d.json["id"];
        // The empty runner parameters mean the deploy runner takes no promotion branch. A refused
        // deploy (status 400 or more) removes the new deployment again, so only created, held or
        // running deployments remain. The id is copied beforehand, since the removal destroys `d`.
        HttpResponse answer = gated(d, "deploy", {{"fromDeploymentId", nullptr}}, body, runnerFor("deploy", {}, body));
        if (answer.status >= 400)
            deployments.removeIf([&](const Deployment& x) { return x.json["id"] == id; });
        return answer;
    });

    // These actions set the phase directly. They start no rollout, make no revision and skip the
    // policy gate.
    r.route("POST", "/api/deployments/{id}/action", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        const std::string action = call.body().value("action", std::string());
        static const QHash<QString, const char*> phases
            = {{"start", "running"}, {"stop", "stopped"}, {"restart", "running"}, {"remove", "removed"}};
        if (!phases.contains(QString::fromStdString(action)))
            return fail(400, "unknown action \"" + action + "\"");
        d->json["phase"] = phases.value(QString::fromStdString(action));
        d->json["updatedAt"] = demoTime();
        addEvent(*d, d->json["phase"], "", "Stack " + action + " requested", kUser);
        demoAudit("deployment." + action, "deployment", d->json["id"], action + " of " + d->sourceName, nullptr);
        // Removal closes every live stream and forgets its watchers, so later events reach no
        // socket.
        if (action == "remove") {
            // A removed deployment has nothing more to say: its streams end.
            for (const QPointer<QWebSocket>& w : d->watchers)
                if (w)
                    w->close();
            d->watchers.clear();
            return ok({{"success", true}});
        }
        DJson results = DJson::array();
        for (const QString& s : d->services)
            results.push_back({{"service", s.toStdString()}, {"success", true}});
        return ok({{"results", results}});
    });

    r.route("POST", "/api/deployments/{id}/redeploy", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        const DJson body = call.body();
        return d ? gated(*d, "redeploy", DJson::object(), body, runnerFor("redeploy", {}, body))
                 : notFound("deployment");
    });

    r.route("POST", "/api/deployments/{id}/services/{service}/redeploy", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        const QString service = call.param("service");
        // The service must be one of the deployment's services, compared exactly.
        if (!d->services.contains(service))
            return notFound("service");
        const DJson params{{"service", service.toStdString()}};
        return gated(*d, "redeploy_service", params, call.body(), runnerFor("redeploy_service", params, {}));
    });

    r.route("POST", "/api/deployments/{id}/services/{service}/scale", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        const QString service = call.param("service");
        if (!d->services.contains(service))
            return notFound("service");
        const DJson body = call.body();
        // The replica count must be a JSON integer of 0 or more: 2.5, -1, "2" and a missing value
        // are all refused.
        if (!body.contains("replicas") || !body["replicas"].is_number_integer() || body["replicas"].get<int>() < 0)
            return fail(422, "replicas must be a whole number of at least 0");
        const DJson params{{"service", service.toStdString()}, {"replicas", body["replicas"]}};
        return gated(*d, "scale", params, body, runnerFor("scale", params, {}));
    });

    r.route("POST", "/api/deployments/{id}/rollback", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        const DJson body = call.body();
        DJson params = DJson::object();
        for (const char* key : {"revision", "versionId", "gitCommit"})
            if (body.contains(key))
                params[key] = body[key];
        // At least one of revision, versionId or gitCommit is required, and a given revision
        // number must exist on this deployment.
        if (params.empty())
            return fail(422, "give a revision, a versionId or a gitCommit");
        if (params.contains("revision") && !revision(*d, params["revision"].get<qint64>()))
            return notFound("revision");
        return gated(*d, "rollback", params, body, runnerFor("rollback", params, body));
    });

    r.route("POST", "/api/deployments/{id}/promote", [](const DemoCall& call) {
        Deployment* from = find(call.param("id").toStdString());
        if (!from)
            return notFound("deployment");
        const DJson body = call.body();
        const std::string env = body.value("environment", std::string());
        const std::string server = body.value("serverId", std::string());
        if (env.empty() || server.empty())
            return fail(422, "a target environment and server are required");
        if (demoServerName(server).empty())
            return fail(422, "unknown server \"" + server + "\"");
        // The source revision is fixed now, so a promotion that waits for approval or a window
        // later deploys this revision, not a newer one.
        const DJson params{{"fromDeploymentId", from->json["id"]}, {"fromRevision", from->json["currentRevision"]}};
        const DJson change{{"environment", env}, {"changeRequest", body.value("changeRequest", std::string())},
            {"rollbackPlan", body.value("rollbackPlan", std::string())}};
        // Copied before the list can grow: createDeployment appends to deployments, which may move
        // the deployment `from` points to.
        const std::string source = from->sourceName;
        const QStringList services = from->services;
        const DJson composeFileId = from->json["composeFileId"];
        // The target changes when the promotion runs: one that waits for approval or a window leaves it as it is.
        for (Deployment& d : deployments)
            if (d.sourceName == source && environmentOf(d) == env && d.json["serverId"] == server)
                return gated(d, "deploy", params, body, runnerFor("deploy", params, body), change);
        // A new target exists from now on, waiting for its first revision.
        Deployment& target = createDeployment(source, server, services);
        // A new target is removed again when the gate refuses the promotion. A target held for
        // approval or a window stays, at revision 0.
        target.json["composeFileId"] = composeFileId;
        target.json["deployEnvironment"] = env;
        const std::string id = target.json["id"];
        HttpResponse answer = gated(target, "deploy", params, body, runnerFor("deploy", params, body), change);
        if (answer.status >= 400)
            deployments.removeIf([&](const Deployment& x) { return x.json["id"] == id; });
        return answer;
    });

    r.route("PATCH", "/api/deployments/{id}/metadata", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        const DJson body = call.body();
        // Only "recreate" and "rolling" are accepted as update strategies.
        if (body.contains("updateStrategy") && body["updateStrategy"] != "recreate"
            && body["updateStrategy"] != "rolling")
            return fail(422, "updateStrategy must be recreate or rolling");
        // A body without "environment" clears the deployment's environment. A settings update must
        // therefore send the environment to keep it.
        if (!body.contains("environment"))
            d->json["deployEnvironment"] = nullptr;
        applyMetadata(*d, body);
        d->json["updatedAt"] = demoTime();
        demoAudit("deployment.metadata", "deployment", d->json["id"], "Changed the settings of " + d->sourceName, body);
        return noContent();
    });

    r.route("GET", "/api/deployments/{id}/revisions", [](const DemoCall& call) {
        const Deployment* d = find(call.param("id").toStdString());
        if (!d)
            return notFound("deployment");
        DJson list = DJson::array();
        // Revisions are stored oldest first and listed newest first.
        for (auto it = d->revisions.crbegin(); it != d->revisions.crend(); ++it)
            list.push_back(*it);
        return ok(list);
    });

    r.route("GET", "/api/deployments/{id}/revisions/{revision}", [](const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        // A revision parameter that is not a number reads as 0, which matches no stored revision.
        const DJson* rev = d ? revision(*d, call.param("revision").toLongLong()) : nullptr;
        return rev ? ok(*rev) : notFound("revision");
    });

    r.route("GET", "/api/deployment-requests", [](const DemoCall&) {
        runDueRequests();
        DJson list = DJson::array();
        // Listed newest first, after any due scheduled requests have run.
        for (auto it = requests.crbegin(); it != requests.crend(); ++it)
            list.push_back(it->json);
        return ok(list);
    });

    r.route("POST", "/api/deployment-requests/{id}/{decision}", [](const DemoCall& call) {
        const std::string id = call.param("id").toStdString();
        const QString decision = call.param("decision");
        Request* req = nullptr;
        for (Request& x : requests)
            if (x.json["id"] == id)
                req = &x;
        // Only a waiting request can be decided. An unknown decision on a decided request gets
        // this 409 rather than a 404.
        if (!req)
            return notFound("request");
        if (req->json["status"] != "pending_approval" && req->json["status"] != "scheduled")
            return fail(409, "the request is already " + req->json["status"].get<std::string>());
        const std::string comment = call.body().value("comment", std::string());
        Deployment* d = find(req->json["deploymentId"]);
        // Rejecting or cancelling works on both pending and scheduled requests.
        if (decision == QLatin1String("reject") || decision == QLatin1String("cancel")) {
            req->json["status"] = decision == QLatin1String("reject") ? "rejected" : "cancelled";
            req->json["decidedByEmail"] = kUser;
            req->json["decidedAt"] = demoTime();
            req->json["decisionComment"] = comment;
            demoAudit("request." + decision.toStdString(), "deployment_request", id,
                "Request " + id + " " + req->json["status"].get<std::string>(), nullptr);
            return noContent();
        }
        if (decision != QLatin1String("approve"))
            return notFound("route");
        // A scheduled request cannot be approved yet; runDueRequests turns it into a pending one
        // when its window opens.
        if (req->json["status"] == "scheduled")
            return fail(
                409, "the request waits for its maintenance window; it asks for approval once the window opens");
        if (!d)
            return fail(409, "the deployment no longer exists");
        const DJson policy = demoPolicyJson(environmentOf(*d));
        // Self-approval is refused only when the policy sets allowSelfApproval to false; a policy
        // without the key lets the requester approve.
        if (policy.is_object() && policy["allowSelfApproval"] == false && req->json["requestedByEmail"] == kUser)
            return fail(403, "Another admin must approve your own change");
        const DJson params = req->json["params"];
        // The approved action runs through its runner directly; the policy gate is not checked
        // again.
        DJson outcome = runnerFor(req->json["action"], params, req->body)(*d);
        req->json["status"] = "executed";
        req->json["decidedByEmail"] = kUser;
        req->json["decidedAt"] = demoTime();
        req->json["decisionComment"] = comment;
        req->json["executedAt"] = demoTime();
        req->json["resultMessage"]
            = "Rollout of revision " + std::to_string(outcome["revision"].get<qint64>()) + " started";
        demoAudit("request.approve", "deployment_request", id,
            "Approved " + req->json["action"].get<std::string>() + " of " + d->sourceName, nullptr);
        return HttpResponse::json(202, outcome);
    });

    r.socket("/api/deployments/{id}/stream", [](QWebSocket* socket, const DemoCall& call) {
        Deployment* d = find(call.param("id").toStdString());
        if (!d) {
            socket->close();
            return;
        }
        // The recent history first, then every new event as it happens.
        const qsizetype from = std::max<qsizetype>(0, d->events.size() - 50);
        for (qsizetype i = from; i < d->events.size(); ++i)
            socket->sendTextMessage(QString::fromStdString(d->events[i].dump()));
        // Closed sockets have turned to null, so removing null entries drops them before the new
        // watcher joins.
        d->watchers.removeAll(nullptr);
        d->watchers.append(socket);
    });
});
} // namespace demo_deployments
