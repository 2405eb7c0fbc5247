// Git repositories: registration, webhook, refs, reading files, importing and
// generating Compose files; and the commits of a Git-linked Compose file.
#include "api/git_api.h"

// Shared by create and update so both send the same shape. name, provider, url, username and
// defaultBranch are always written, even when empty; token is written only when the optional holds
// a value.
static Json gitRepositoryBody(const QString& name, const QString& provider, const QString& url, const QString& username,
    const std::optional<QString>& token, const QString& defaultBranch)
{
    Json body = Json::object();
    body["name"] = jw::str(name);
    body["provider"] = jw::str(provider);
    body["url"] = jw::str(url);
    body["username"] = jw::str(username);
    if (token)
        body["token"] = jw::str(*token);
    body["defaultBranch"] = jw::str(defaultBranch);
    return body;
}

QCoro::Task<QList<GitRepository>> ApiClient::listGitRepositories()
{
    const HttpReply r = co_await get("/api/git-repositories");
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<GitRepository>(r.json());
}

QCoro::Task<std::pair<GitRepository, GitWebhookInfo>> ApiClient::createGitRepository(CreateGitRepositoryRequest request)
{
    // An empty token becomes nullopt, so create never sends a token key for it. update below
    // passes its optional straight through, so an engaged empty token is still sent there.
    const std::optional<QString> sentToken
        = request.token.isEmpty() ? std::nullopt : std::optional<QString>(request.token);
    const HttpReply r = co_await sendJson("POST", "/api/git-repositories",
        gitRepositoryBody(
            request.name, request.provider, request.url, request.username, sentToken, request.defaultBranch));
    // The 201 reply is one object holding two records, read by the keys repository and webhook
    // into the returned pair.
    expectStatus(r, {201}, Failure::Structured);
    const Json o = r.json();
    co_return std::pair{jr::reqRecord<GitRepository>(o, "repository"), jr::reqRecord<GitWebhookInfo>(o, "webhook")};
}

QCoro::Task<GitRepository> ApiClient::updateGitRepository(QString repositoryId, QString defaultBranch, QString name,
    QString provider, std::optional<QString> token, QString url, QString username)
{
    const HttpReply r = co_await sendJson("PATCH", "/api/git-repositories/" + api::seg(repositoryId),
        gitRepositoryBody(name, provider, url, username, token, defaultBranch));
    expectStatus(r, {200}, Failure::Structured);
    co_return GitRepository::fromJson(r.json());
}

QCoro::Task<void> ApiClient::deleteGitRepository(QString repositoryId)
{
    const HttpReply r = co_await del("/api/git-repositories/" + api::seg(repositoryId));
    expectStatus(r, {204}, Failure::Structured);
}

QCoro::Task<GitWebhookInfo> ApiClient::getGitWebhook(QString repositoryId)
{
    const HttpReply r = co_await get("/api/git-repositories/" + api::seg(repositoryId) + "/webhook");
    expectStatus(r, {200}, Failure::Structured);
    co_return GitWebhookInfo::fromJson(r.json());
}

QCoro::Task<GitWebhookInfo> ApiClient::rotateGitWebhookSecret(QString repositoryId)
{
    // A POST with no body; the reply is parsed as the repository's webhook info.
    const HttpReply r = co_await send("POST", "/api/git-repositories/" + api::seg(repositoryId) + "/webhook/rotate");
    expectStatus(r, {200}, Failure::Structured);
    co_return GitWebhookInfo::fromJson(r.json());
}

QCoro::Task<GitRefs> ApiClient::listGitRefs(QString repositoryId)
{
    const HttpReply r = co_await get("/api/git-repositories/" + api::seg(repositoryId) + "/refs");
    expectStatus(r, {200}, Failure::Structured);
    co_return GitRefs::fromJson(r.json());
}

QCoro::Task<GitFilePreview> ApiClient::previewGitFile(QString repositoryId, QString path, QString ref)
{
    api::Query query;
    // Both ref and path are sent as query values, even when empty, so the file path never becomes
    // part of the URL path.
    query.add(QStringLiteral("ref"), ref).add(QStringLiteral("path"), path);
    const HttpReply r = co_await get("/api/git-repositories/" + api::seg(repositoryId) + "/file", query);
    expectStatus(r, {200}, Failure::Structured);
    co_return GitFilePreview::fromJson(r.json());
}

QCoro::Task<ComposeFile> ApiClient::importGitComposeFile(QString repositoryId, QString name, QString path, QString ref)
{
    Json body = Json::object();
    body["name"] = jw::str(name);
    body["ref"] = jw::str(ref);
    body["path"] = jw::str(path);
    const HttpReply r
        = co_await sendJson("POST", "/api/git-repositories/" + api::seg(repositoryId) + "/import", std::move(body));
    // Only 201 is accepted, and the reply is parsed as the resulting ComposeFile.
    expectStatus(r, {201}, Failure::Structured);
    co_return ComposeFile::fromJson(r.json());
}

QCoro::Task<ComposeFile> ApiClient::generateGitComposeFile(QString repositoryId, QString contextPath,
    QString dockerfile, QStringList envKeys, QString name, qint64 port, QString ref)
{
    Json body = Json::object();
    body["name"] = jw::str(name);
    body["ref"] = jw::str(ref);
    body["contextPath"] = jw::str(contextPath);
    body["dockerfile"] = jw::str(dockerfile);
    // port is sent as a JSON number and envKeys as a JSON array of texts.
    body["port"] = port;
    body["envKeys"] = jw::texts(envKeys);
    const HttpReply r = co_await sendJson(
        "POST", "/api/git-repositories/" + api::seg(repositoryId) + "/generate-compose", std::move(body));
    expectStatus(r, {201}, Failure::Structured);
    co_return ComposeFile::fromJson(r.json());
}

QCoro::Task<QList<GitCommit>> ApiClient::listComposeFileCommits(QString composeFileId, QString ref)
{
    api::Query query;
    // ref is optional and dropped when empty. limit is always 30, so each call asks for at most 30
    // commits and sends no cursor.
    if (!ref.isEmpty())
        query.add(QStringLiteral("ref"), ref);
    query.add(QStringLiteral("limit"), QStringLiteral("30"));
    const HttpReply r = co_await get("/api/compose-files/" + api::seg(composeFileId) + "/git/commits", query);
    expectStatus(r, {200}, Failure::Structured);
    co_return jr::listOf<GitCommit>(r.json());
}
