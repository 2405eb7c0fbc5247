/*
 * Decodes the control plane's Git answers into plain records and maps repository provider kinds to
 * display names. Repositories, refs, commits and file previews are each read from one object. A
 * GitReport holds GitReportRows, and each row nests optional GitCommit records and a list of them.
 * Several readers check fields such as createdAt or commit and then drop them.
 */
#include "models/git.h"

GitRepository GitRepository::fromJson(const Json& o)
{
    GitRepository r;
    r.id = jr::reqText(o, "id");
    r.name = jr::reqText(o, "name");
    // An absent provider reads as "generic", which providerLabel shows as "Other Git server".
    r.provider = jr::text(o, "provider", QStringLiteral("generic"));
    r.url = jr::reqText(o, "url");
    r.username = jr::text(o, "username");
    r.hasToken = jr::boolean(o, "hasToken");
    r.defaultBranch = jr::text(o, "defaultBranch", QStringLiteral("main"));
    // createdAt must be present and readable, but GitRepository does not store it.
    jr::reqInstant(o, "createdAt");
    return r;
}

QString GitRepository::providerLabel() const
{
    if (provider == QLatin1String("github"))
        return QStringLiteral("GitHub");
    if (provider == QLatin1String("gitlab"))
        return QStringLiteral("GitLab");
    if (provider == QLatin1String("azure_devops"))
        return QStringLiteral("Azure DevOps");
    if (provider == QLatin1String("bitbucket"))
        return QStringLiteral("Bitbucket");
    if (provider == QLatin1String("generic"))
        return QStringLiteral("Other Git server");
    // An unknown provider kind is shown as its raw value.
    return provider;
}

GitWebhookInfo GitWebhookInfo::fromJson(const Json& o)
{
    return {jr::reqText(o, "url"), jr::reqText(o, "secret")};
}

GitRef GitRef::fromJson(const Json& o)
{
    GitRef r{jr::reqText(o, "name")};
    // The commit must be present, but GitRef keeps only the name.
    jr::reqText(o, "commit");
    return r;
}

GitRefs GitRefs::fromJson(const Json& o)
{
    return {jr::list<GitRef>(o, "branches"), jr::list<GitRef>(o, "tags")};
}

GitCommit GitCommit::fromJson(const Json& o)
{
    // The braced list fills fields in declaration order, so the arguments must follow GitCommit's
    // order: hash, message, author, date.
    return {jr::reqText(o, "hash"), jr::text(o, "message"), jr::text(o, "author"), jr::reqInstant(o, "date")};
}

GitFilePreview GitFilePreview::fromJson(const Json& o)
{
    return {jr::reqText(o, "commit"), jr::reqText(o, "content"), jr::reqRecord<ComposeParseResult>(o, "parse")};
}

GitReportRow GitReportRow::fromJson(const Json& o)
{
    // The arguments follow GitReportRow's field order. An absent status reads as "error", which
    // ranks such a row like a failed one only if error is also set.
    return {jr::reqText(o, "deploymentId"), jr::text(o, "composeFileId"), jr::text(o, "sourceName"),
        jr::text(o, "serverName"), jr::text(o, "environment"), jr::text(o, "phase"), jr::text(o, "repository"),
        jr::text(o, "ref"), jr::text(o, "status", QStringLiteral("error")), jr::integer(o, "pendingRequests"),
        jr::text(o, "deployedCommit"), jr::optInstant(o, "deployedAt"), jr::text(o, "latestCommit"),
        jr::optRecord<GitCommit>(o, "deployedCommitInfo"), jr::optRecord<GitCommit>(o, "latestCommitInfo"),
        jr::list<GitCommit>(o, "commitsBehind"), jr::boolean(o, "moreCommitsBehind"), jr::text(o, "detailError"),
        jr::text(o, "error")};
}

GitReport GitReport::fromJson(const Json& o)
{
    return {jr::reqInstant(o, "checkedAt"), jr::list<GitReportRow>(o, "deployments")};
}
