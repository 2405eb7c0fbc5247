#pragma once
// Git repositories, their refs and commits, and the fleet-wide Git report.
#include "models/compose.h"
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <optional>

// A repository registered with the control plane. It never carries the access token.
struct GitRepository {
    QString id;
    QString name;
    QString provider;
    QString url;
    QString username;
    bool hasToken = false;
    QString defaultBranch;

    static GitRepository fromJson(const Json& o);
    // "GitHub", "GitLab", "Azure DevOps", "Bitbucket", "Other Git server"; unknown kinds unchanged.
    QString providerLabel() const;
};

// Where the Git host sends push events, and the secret that signs them.
// A repository to register; an empty token sends none.
struct CreateGitRepositoryRequest {
    QString name{};
    QString provider{};
    QString url{};
    QString username{};
    QString token{};
    QString defaultBranch{};
};

struct GitWebhookInfo {
    QString url;
    QString secret;

    static GitWebhookInfo fromJson(const Json& o);
};

// One branch or tag.
struct GitRef {
    QString name;

    static GitRef fromJson(const Json& o);
};

struct GitRefs {
    QList<GitRef> branches;
    QList<GitRef> tags;

    static GitRefs fromJson(const Json& o);
};

struct GitCommit {
    QString hash;
    QString message;
    QString author;
    Instant date;

    static GitCommit fromJson(const Json& o);
};

// A file read from a repository at a ref, with the control plane's parse of it.
struct GitFilePreview {
    QString commit;
    QString content;
    ComposeParseResult parse;

    static GitFilePreview fromJson(const Json& o);
};

// One Git-backed deployment compared with the ref it follows.
struct GitReportRow {
    QString deploymentId;
    QString composeFileId;
    QString sourceName;
    QString serverName;
    QString environment;
    QString phase;
    QString repository;
    QString ref;
    // "up_to_date", "behind", "pending", "not_deployed" or "error".
    QString status;
    qint64 pendingRequests = 0;
    QString deployedCommit;
    std::optional<Instant> deployedAt;
    QString latestCommit;
    std::optional<GitCommit> deployedCommitInfo;
    std::optional<GitCommit> latestCommitInfo;
    // Commits of the ref after the deployed one, newest first.
    QList<GitCommit> commitsBehind;
    bool moreCommitsBehind = false;
    QString detailError;
    QString error;

    static GitReportRow fromJson(const Json& o);
};

struct GitReport {
    Instant checkedAt;
    QList<GitReportRow> deployments;

    static GitReport fromJson(const Json& o);
};
