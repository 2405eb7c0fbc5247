// Demo area: Git repositories with their refs, commits, webhooks and files, and
// the Compose files imported or generated from them. The fleet's Git report is
// served with the deployments it describes.
#include "demo_registry.h"

#include <QCryptographicHash>

// The stored Compose files live in the Compose area.
DJson demoComposeFile(const QString& id);
DJson demoAddComposeFile(const std::string& name, const std::string& content, const DJson& git);
DJson demoParseCompose(const std::string& content);

namespace demo_git {
namespace {

// The record's hasToken flag is the only trace of the token it carries, and applyBody and
// addRepository recompute it from token each time. Every repository made in this file gets at
// least two commits (the seed passes three to eight messages, POST passes two), and the c[0] reads
// below rely on that.
struct Repository {
    DJson record; // what the panel reads; never the token
    std::string token;
    std::string secret;
    QList<DJson> commits; // of the default branch, newest first
};

// Declared ahead so that repositories() can fill its list before seed's definition appears.
void seed(QList<Repository>& list);

// Seeded on first use: the Compose files and deployments of the other areas name these repositories and
// their commits.
QList<Repository>& repositories()
{
    // The lambda runs once, on the first call, and later calls return the same list by reference,
    // so every route reads and changes one shared list.
    static QList<Repository> list = [] {
        QList<Repository> seeded;
        seed(seeded);
        return seeded;
    }();
    return list;
}

// Gives the 40 hex digits of the SHA-1 of seed. The same input gives the same hash in every run,
// so seeded commit hashes stay stable.
std::string hashOf(const std::string& seed)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(seed), QCryptographicHash::Sha1).toHex().toStdString();
}

// Keeps the first 32 of the 40 hex digits of a hash of demoId's result.
std::string newSecret()
{
    return hashOf(demoId("secret")).substr(0, 32);
}

// Message i gets a hash of the repository id followed by i, and the author cycles through the
// three names. Its date is 6 + 20·i hours back: i = 0 is 6 hours ago and i = 2 is 46 hours ago.
// Messages are passed newest first, so dates fall as the index grows.
QList<DJson> makeCommits(const std::string& repo, const QStringList& messages)
{
    QList<DJson> out;
    static const char* const authors[] = {"Mara Lind", "Tobias Renner", "Ines Duarte"};
    for (qsizetype i = 0; i < messages.size(); ++i)
        out.append(DJson{{"hash", hashOf(repo + std::to_string(i))}, {"message", messages[i].toStdString()},
            {"author", authors[i % 3]}, {"date", demoTime(-3600 * (6 + 20 * i))}});
    return out;
}

// Sets hasToken from whether token is non-empty and createdAt to 45 days (86400·45 seconds) back.
// Each repository draws its own webhook secret.
void addRepository(QList<Repository>& list, const std::string& id, const std::string& name, const std::string& provider,
    const std::string& url, const std::string& username, const std::string& token, const std::string& branch,
    const QStringList& messages)
{
    list.append({{{"id", id}, {"name", name}, {"provider", provider}, {"url", url}, {"username", username},
                     {"hasToken", !token.empty()}, {"defaultBranch", branch}, {"createdAt", demoTime(-86400 * 45)}},
        token, newSecret(), makeCommits(id, messages)});
}

// Two of these repositories have no username or token, so hasToken is false for them. The docs
// repository's default branch is "trunk", which refsOf and the drift and report rows then give as
// its ref.
void seed(QList<Repository>& list)
{
    addRepository(list, "repo-shop", "acme/shop", "github", "https://github.com/acme/shop.git", "deploy-bot",
        "demo-token", "main",
        {"Speed up the checkout query", "Add order export", "Fix currency rounding in invoices",
            "Retry payment webhooks", "Bump web image to 1.4.2", "Split the worker queue", "Add health check to web",
            "Initial Compose file"});
    addRepository(list, "repo-monitoring", "platform/monitoring", "gitlab",
        "https://gitlab.example.com/platform/monitoring.git", "", "", "main",
        {"Alert on disk above 90%", "Grafana 10.4", "Scrape the agents on 8443", "Initial stack"});
    addRepository(list, "repo-analytics", "acme/analytics", "github", "https://github.com/acme/analytics.git",
        "deploy-bot", "demo-token", "main",
        {"Time out slow ClickHouse queries", "Add the events table", "Initial stack"});
    addRepository(list, "repo-docs", "docs-site", "generic", "https://git.internal/docs-site.git", "", "", "trunk",
        {"New install guide", "Fix broken links", "Initial site"});
}

// Gives null when no record id matches, and every caller checks for that. The pointer points into
// the shared list, so callers use it before the list is appended to or shrunk.
Repository* findRepository(const QString& id)
{
    return demoFind(repositories(), [&id](Repository& r) { return r.record["id"] == id.toStdString(); });
}

// The URL depends only on the repository id, so rotating the secret leaves it unchanged.
DJson webhookOf(const Repository& r)
{
    return {
        {"url", "http://127.0.0.1:8080/api/git/webhooks/" + r.record["id"].get<std::string>()}, {"secret", r.secret}};
}

// Applies a create or update body; a missing token keeps the stored one.
HttpResponse applyBody(Repository& r, const DJson& body)
{
    // A missing key and an empty string both fail with 400 before any field is written, so a
    // rejected PATCH leaves the repository as it was.
    for (const char* key : {"name", "url"})
        if (body.value(key, std::string()).empty())
            return fail(400, std::string(key) + " is required");
    r.record["name"] = body["name"];
    // Absent fields fall back to their defaults (generic, empty username, main) even on PATCH.
    // Only the token survives an omitted key, so a PATCH body must repeat every field it wants to
    // keep.
    r.record["provider"] = body.value("provider", std::string("generic"));
    r.record["url"] = body["url"];
    r.record["username"] = body.value("username", std::string());
    // A token of "" clears the stored token, and hasToken then turns false.
    if (body.contains("token"))
        r.token = body["token"].get<std::string>();
    r.record["hasToken"] = !r.token.empty();
    r.record["defaultBranch"] = body.value("defaultBranch", std::string("main"));
    // Status 200 here is what the POST route checks to tell success from a validation failure.
    return ok(r.record);
}

DJson refsOf(const Repository& r)
{
    const std::string branch = r.record["defaultBranch"].get<std::string>();
    const auto& c = r.commits;
    DJson branches
        = DJson::array({{{"name", branch}, {"commit", c[0]["hash"]}}, {{"name", "develop"}, {"commit", c[0]["hash"]}},
            {{"name", "release/1.x"}, {"commit", c[qMin<qsizetype>(2, c.size() - 1)]["hash"]}}});
    DJson tags = DJson::array({{{"name", "v1.1.0"}, {"commit", c[qMin<qsizetype>(1, c.size() - 1)]["hash"]}},
        {{"name", "v1.0.0"}, {"commit", c.last()["hash"]}}});
    return {{"branches", branches}, {"tags", tags}};
}

// Only the path's suffix matters. Any path ending in Dockerfile gets the fixed Dockerfile, and any
// .yml or .yaml path gets a Compose file whose image comes from the repository name, for example
// ghcr.io/acme/shop:latest. Any other path gives an empty string, which the routes treat as no
// file.
std::string fileContent(const Repository& r, const std::string& path)
{
    const QString p = QString::fromStdString(path);
    if (p.endsWith(QLatin1String("Dockerfile")))
        return "FROM node:20-alpine\nWORKDIR /app\nCOPY . .\nRUN npm ci --omit=dev\nEXPOSE 3000\n"
               "CMD [\"node\", \"server.js\"]\n";
    if (p.endsWith(QLatin1String(".yml")) || p.endsWith(QLatin1String(".yaml"))) {
        const std::string name = r.record["name"].get<std::string>();
        return "services:\n  app:\n    image: ghcr.io/" + name
            + ":latest\n    ports:\n      - \"8080:8080\"\n"
              "  cache:\n    image: redis:7-alpine\n";
    }
    return {};
}

// Builds one service named by body.name (default app) that maps the same port on host and
// container (default 8080). Each entry of envKeys becomes KEY: ${KEY}. For example, name api, port
// 3000 and envKeys [DB_URL] give "3000:3000" and DB_URL: ${DB_URL}.
std::string generatedCompose(const DJson& body)
{
    const std::string name = body.value("name", std::string("app"));
    const qint64 port = body.value("port", qint64(8080));
    std::string out = "services:\n  " + name
        + ":\n    build:\n      context: " + body.value("contextPath", std::string("."))
        + "\n      dockerfile: " + body.value("dockerfile", std::string("Dockerfile")) + "\n    image: " + name
        + ":latest\n    ports:\n      - \"" + std::to_string(port) + ":" + std::to_string(port) + "\"\n";
    if (body.contains("envKeys") && !body["envKeys"].empty()) {
        out += "    environment:\n";
        for (const auto& key : body["envKeys"])
            out += "      " + key.get<std::string>() + ": ${" + key.get<std::string>() + "}\n";
    }
    return out;
}

void routes(DemoRouter& r)
{
    // Forces the seed here, so the repositories exist before any handler runs.
    repositories();

    r.route("GET", "/api/git-repositories", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const auto& repo : repositories())
            list.push_back(repo.record);
        return ok(list);
    });
    r.route("POST", "/api/git-repositories", [](const DemoCall& c) {
        // The id, createdAt and a fresh secret are set before applyBody, which fills in the rest.
        Repository repo{{{"id", demoId("repo")}, {"createdAt", demoTime()}}, {}, newSecret(), {}};
        const HttpResponse answer = applyBody(repo, c.body());
        // On a validation failure the repository is dropped, and nothing is appended.
        if (answer.status != 200)
            return answer;
        // A new repository gets two commits, with "Add Compose file" as the newest.
        repo.commits = makeCommits(repo.record["id"].get<std::string>(), {"Add Compose file", "Initial commit"});
        repositories().append(repo);
        return created({{"repository", repo.record}, {"webhook", webhookOf(repo)}});
    });
    r.route("PATCH", "/api/git-repositories/{id}", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        return repo ? applyBody(*repo, c.body()) : notFound("repository");
    });
    // Removes the first matching repository. Compose files linked to it keep their
    // gitRepositoryId, so their commits route then answers 404 for the repository.
    r.route("DELETE", "/api/git-repositories/{id}", [](const DemoCall& c) {
        for (qsizetype i = 0; i < repositories().size(); ++i) {
            if (QString::fromStdString(repositories()[i].record["id"].get<std::string>()) == c.param("id")) {
                repositories().removeAt(i);
                return noContent();
            }
        }
        return notFound("repository");
    });
    r.route("GET", "/api/git-repositories/{id}/webhook", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        return repo ? ok(webhookOf(*repo)) : notFound("repository");
    });
    r.route("POST", "/api/git-repositories/{id}/webhook/rotate", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        if (!repo)
            return notFound("repository");
        // Only the secret changes. The webhook URL stays the same.
        repo->secret = newSecret();
        return ok(webhookOf(*repo));
    });
    r.route("GET", "/api/git-repositories/{id}/refs", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        return repo ? ok(refsOf(*repo)) : notFound("repository");
    });
    r.route("GET", "/api/git-repositories/{id}/file", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        if (!repo)
            return notFound("repository");
        // A missing path query reads as an empty string, which fileContent answers with nothing,
        // giving 404.
        const std::string path = c.request.queryValue(QStringLiteral("path")).toStdString();
        const std::string content = fileContent(*repo, path);
        if (content.empty())
            return fail(404, "no file at " + path);
        // The parse result is included for whatever file was found, next to the newest commit's
        // hash.
        return ok({{"commit", repo->commits[0]["hash"]}, {"content", content}, {"parse", demoParseCompose(content)}});
    });
    r.route("POST", "/api/git-repositories/{id}/import", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        if (!repo)
            return notFound("repository");
        const DJson body = c.body();
        const std::string path = body.value("path", std::string());
        const std::string content = fileContent(*repo, path);
        // Dockerfile paths are refused with 422, since only Compose content can be imported.
        if (content.empty() || QString::fromStdString(path).endsWith(QLatin1String("Dockerfile")))
            return fail(422, "no Compose file at " + path);
        // The name defaults to "imported" and the ref to "main". The link records the newest
        // commit and the time of the import.
        return created(demoAddComposeFile(body.value("name", std::string("imported")), content,
            {{"gitRepositoryId", repo->record["id"]}, {"gitRef", body.value("ref", std::string("main"))},
                {"gitPath", path}, {"gitCommit", repo->commits[0]["hash"]}, {"gitSyncedAt", demoTime()}}));
    });
    r.route("POST", "/api/git-repositories/{id}/generate-compose", [](const DemoCall& c) {
        Repository* repo = findRepository(c.param("id"));
        if (!repo)
            return notFound("repository");
        const DJson body = c.body();
        if (body.value("name", std::string()).empty())
            return fail(400, "name is required");
        // Here gitPath is the build context (default "."), not a file path.
        return created(demoAddComposeFile(body["name"].get<std::string>(), generatedCompose(body),
            {{"gitRepositoryId", repo->record["id"]}, {"gitRef", body.value("ref", std::string("main"))},
                {"gitPath", body.value("contextPath", std::string("."))}, {"gitCommit", repo->commits[0]["hash"]},
                {"gitSyncedAt", demoTime()}}));
    });
    // Answers 404 when the file is unknown, 409 when it has no Git link, and 404 again when the
    // linked repository has been deleted.
    r.route("GET", "/api/compose-files/{id}/git/commits", [](const DemoCall& c) {
        const DJson file = demoComposeFile(c.param("id"));
        if (file.is_null())
            return notFound("compose file");
        if (!file.contains("gitRepositoryId"))
            return fail(409, "this Compose file is not linked to a Git repository");
        Repository* repo = findRepository(QString::fromStdString(file["gitRepositoryId"].get<std::string>()));
        if (!repo)
            return notFound("repository");
        // toInt gives 0 for a missing or non-numeric limit, and 0 or less returns every commit.
        // With limit=3 the three newest are returned. The loop still walks the whole list but
        // stops pushing at the limit.
        const int limit = c.request.queryValue(QStringLiteral("limit")).toInt();
        DJson list = DJson::array();
        for (const auto& commit : repo->commits)
            if (limit <= 0 || int(list.size()) < limit)
                list.push_back(commit);
        return ok(list);
    });
}

} // namespace
} // namespace demo_git

// Shared with the preview area: the Git side of a deployment's drift, for a
// deployment that runs commit `deployedIndex` of the repository (0 is the newest).
DJson demoGitDrift(const std::string& repositoryId, int deployedIndex)
{
    using namespace demo_git;
    // deployedIndex counts back from the newest commit. An index past the oldest commit, or an
    // unknown repository, gives a null DJson.
    const Repository* repo = findRepository(QString::fromStdString(repositoryId));
    if (!repo || deployedIndex >= repo->commits.size())
        return DJson();
    const auto& c = repo->commits;
    DJson behind = DJson::array();
    // The commits behind are those newer than the deployed one, newest first. For index 2 that is
    // commits 0 and 1, with drifted true and deployedAt 48 hours back, which is two hours after
    // that commit's seeded date of 46 hours back.
    for (int i = 0; i < deployedIndex; ++i)
        behind.push_back(c[i]);
    return {{"deployedAt", demoTime(-3600 * (8 + 20 * deployedIndex))}, {"drifted", deployedIndex > 0},
        {"ref", repo->record["defaultBranch"]}, {"deployedCommit", c[deployedIndex]["hash"]},
        {"latestCommit", c[0]["hash"]}, {"deployedCommitInfo", c[deployedIndex]}, {"latestCommitInfo", c[0]},
        {"commitsBehind", behind}, {"moreCommitsBehind", false}, {"detailError", ""}, {"error", ""}};
}

namespace demo_git {
// A namespace-scope object, built during static initialisation, that pairs the area name with this
// file's routes.
DemoArea area("git", routes);
} // namespace demo_git

// The repository's name and its commit `index` back from the newest (clamped to the oldest); empty texts when
// there is no such repository.
std::string demoGitRepositoryName(const std::string& repositoryId)
{
    // Gives an empty string for an unknown repository.
    const demo_git::Repository* repo = demo_git::findRepository(QString::fromStdString(repositoryId));
    return repo ? repo->record["name"].get<std::string>() : std::string();
}

// Gives the hash's position, with 0 the newest, or -1 when the repository or the hash is unknown.
// For an index in range it undoes demoGitCommitAt.
int demoGitCommitIndex(const std::string& repositoryId, const std::string& hash)
{
    const demo_git::Repository* repo = demo_git::findRepository(QString::fromStdString(repositoryId));
    for (qsizetype i = 0; repo && i < repo->commits.size(); ++i)
        if (repo->commits[i]["hash"] == hash)
            return int(i);
    return -1;
}

std::string demoGitCommitAt(const std::string& repositoryId, qsizetype index)
{
    const demo_git::Repository* repo = demo_git::findRepository(QString::fromStdString(repositoryId));
    if (!repo || repo->commits.isEmpty())
        return {};
    // Out-of-range indexes are clamped: -3 gives the newest, and 99 on eight commits gives index
    // 7, the oldest.
    return repo->commits[std::clamp<qsizetype>(index, 0, repo->commits.size() - 1)]["hash"].get<std::string>();
}

// ---- Git report rows of the registered repositories, for the deployments area's report: one
// application in three environments on different commits (two servers in production), rows
// several commits behind (one with more than listed), one waiting for approval and one that
// cannot be checked.
DJson demoGitReportRows()
{
    using namespace demo_git;
    DJson rows = DJson::array();
    const Repository* shop = findRepository(QStringLiteral("repo-shop"));
    const Repository* monitoring = findRepository(QStringLiteral("repo-monitoring"));
    const Repository* docs = findRepository(QStringLiteral("repo-docs"));
    // If any of the three repositories has been deleted, the report is an empty array.
    if (!shop || !monitoring || !docs)
        return rows;
    // deployedAt is the deployed commit's index, listed caps how many newer commits go into
    // commitsBehind, and more sets moreCommitsBehind. The deploy time is 4 + 9·deployedAt hours
    // back.
    auto row = [](const Repository& repo, const std::string& id, const std::string& file, const std::string& source,
                   const std::string& env, const std::string& server, qsizetype deployedAt, qsizetype listed, bool more,
                   const std::string& status, int pending) {
        const auto& c = repo.commits;
        DJson behind = DJson::array();
        // For prod-a, deployed at 6 with listed 3, only the first three of its six newer commits
        // appear, and more is true.
        for (qsizetype i = 0; i < qMin(deployedAt, listed); ++i)
            behind.push_back(c[i]);
        return DJson{{"deploymentId", id}, {"composeFileId", file}, {"sourceName", source}, {"serverName", server},
            {"environment", env}, {"phase", "running"}, {"repository", repo.record["name"]},
            {"ref", repo.record["defaultBranch"]}, {"status", status}, {"pendingRequests", pending},
            {"deployedCommit", c[deployedAt]["hash"]}, {"deployedAt", demoTime(-3600 * (4 + 9 * deployedAt))},
            {"latestCommit", c[0]["hash"]}, {"deployedCommitInfo", c[deployedAt]}, {"latestCommitInfo", c[0]},
            {"commitsBehind", behind}, {"moreCommitsBehind", more}, {"detailError", ""}, {"error", ""}};
    };
    // The development row runs the newest commit, so nothing is listed behind it.
    rows.push_back(
        row(*shop, "dep-git-shop-dev", "cf-shop", "shop", "development", "build-02", 0, 0, false, "up_to_date", 0));
    rows.push_back(row(*shop, "dep-git-shop-stg", "cf-shop", "shop", "staging", "edge-01", 2, 2, false, "behind", 0));
    rows.push_back(
        row(*shop, "dep-git-shop-prod-a", "cf-shop", "shop", "production", "edge-01", 6, 3, true, "behind", 0));
    // The second production server is four commits behind and lists all four.
    rows.push_back(
        row(*shop, "dep-git-shop-prod-b", "cf-shop", "shop", "production", "db-04", 4, 4, false, "behind", 0));
    // The test row waits on one pending request.
    rows.push_back(row(*monitoring, "dep-git-monitoring-test", "cf-monitoring", "monitoring", "test", "build-02", 1, 1,
        false, "pending", 1));
    // listed is 0, so commitsBehind stays empty although the deployment sits one commit back. The
    // error text then replaces the empty error the lambda set.
    DJson failed
        = row(*docs, "dep-git-docs-prod", "cf-docs", "docs-site", "production", "edge-01", 1, 0, false, "error", 0);
    failed["error"] = "authentication failed for " + docs->record["url"].get<std::string>();
    rows.push_back(failed);
    return rows;
}
