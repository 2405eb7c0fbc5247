// The status page's rollback choices and promotion.
#include "features/deployments/deployment_status_rollback.h"
#include "api/api_client.h"
#include "api/api_exception.h"

#include "api/compose_api.h"
#include "api/deployments_api.h"
#include "api/git_api.h"
#include "api/servers_api.h"
#include "features/deployments/deployment_dialogs.h"
#include "features/deployments/deployment_status_actions.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/open_deployment_status.h"
#include "models/compose.h"
#include "models/formatters.h"
#include "models/git.h"
#include "widgets/deployment_widgets.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QPointer>

namespace deployment_status_rollback {

// Formats a commit for option labels as " • " plus its first seven characters, or nothing when the
// commit is empty. For example, "abcdef123" gives " • abcdef1".
QString commitPart(const QString& commit)
{
    return commit.isEmpty() ? QString() : QStringLiteral(" • ") + commit.left(7);
}

} // namespace deployment_status_rollback

using namespace deployment_status_rollback;

DeploymentRollback::DeploymentRollback(ApiClient* client, QString deploymentId, bool manage,
    DeploymentStatusActions* actions, DeploymentStatusScreen* page)
    : QObject(page)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , manage_(manage)
    , actions_(actions)
    , page_(page)
{
}

void DeploymentRollback::snack(const QString& text)
{
    SnackBar::show(page_, text);
}

// The busy state lives on the actions' host, so rollback and the other page actions use one
// indicator.
void DeploymentRollback::setBusy(bool busy)
{
    actions_->host().setBusy(busy);
}

QCoro::Task<void> DeploymentRollback::confirmAndRollBack(QString title, QString text, GatedAction action)
{
    // The ask runs later, inside gated, so it holds a QPointer to the actions. If they are gone,
    // the answer is no.
    QPointer<DeploymentStatusActions> actions(actions_);
    auto ask = [actions, title, text]() -> QCoro::Task<bool> {
        if (!actions)
            co_return false;
        auto asking = actions->confirm(title, text, QStringLiteral("Roll back"), FootAction::Irreversible);
        co_return co_await std::move(asking);
    };
    // Passed as the ask, so the page action confirms before it marks the page busy and runs the
    // rollback.
    auto running = actions_->gated(std::move(action), QStringLiteral("Failed to roll back"), ask);
    co_await std::move(running);
}

QCoro::Task<void> DeploymentRollback::rollbackMenu()
{
    QPointer<DeploymentRollback> guard(this);
    // With no loaded detail there is no last good revision, and its option is left out.
    const std::optional<DeploymentRevision> target = page_->detail() ? page_->detail()->rollbackTarget : std::nullopt;
    QList<PickOption> options;
    // `answers` runs parallel to `options`, so the chosen index maps to a tag naming the flow to
    // take. This is needed because the set of options varies. With both a target and a Compose
    // file there are four options. With neither, only "revision" is offered.
    QStringList answers;
    if (target) {
        QStringList sub{humanizePhase(target->status)};
        if (!target->gitCommit.isEmpty())
            sub << QStringLiteral("commit ") + shortCommit(target->gitCommit);
        sub << formatTimestamp(target->createdAt);
        options.append({QStringLiteral("Last good revision (%1)").arg(target->revision),
            sub.join(QStringLiteral(" • ")), QStringLiteral("restore")});
        answers << QStringLiteral("target");
    }
    options.append({QStringLiteral("A specific revision..."), {}, QStringLiteral("history")});
    answers << QStringLiteral("revision");
    // Compose file versions and Git commits are offered only when the deployment is linked to a
    // Compose file.
    if (page_->composeFileId()) {
        options.append({QStringLiteral("A Compose file version..."), {}, QStringLiteral("layers")});
        answers << QStringLiteral("version");
        options.append({QStringLiteral("A Git commit..."), QStringLiteral("For Compose files imported from Git"),
            QStringLiteral("commit")});
        answers << QStringLiteral("commit");
    }
    const QString title = QStringLiteral("Roll back to...");
    auto picking = pickOption(page_, title, options);
    const std::optional<int> chosen = co_await std::move(picking);
    if (!chosen || !guard)
        co_return;
    const QString answer = answers.at(*chosen);
    // The "target" tag exists only when `target` was set, so dereferencing it here is valid.
    if (answer == QLatin1String("target"))
        co_await rollbackToRevision(target->revision);
    else if (answer == QLatin1String("revision"))
        co_await pickRevisionAndRollback();
    else if (answer == QLatin1String("version"))
        co_await rollbackToVersion();
    else
        co_await rollbackToCommit();
}

QCoro::Task<void> DeploymentRollback::rollbackToRevision(qint64 revision)
{
    const QString title = QStringLiteral("Roll back to revision %1?").arg(revision);
    const QString text = QStringLiteral("This redeploys the whole stack exactly as revision %1 ran it — same Compose "
                                        "content, variables, and replica counts.")
                             .arg(revision);
    ApiClient* client = client_;
    const QString id = deploymentId_;
    // Only the revision is passed to the rollback; the version and commit stay unset.
    auto running = confirmAndRollBack(
        title, text, [client, id, revision](GateOptions g) { return client->rollbackDeployment(id, g, revision); });
    co_await std::move(running);
}

QCoro::Task<void> DeploymentRollback::pickRevisionAndRollback()
{
    QPointer<DeploymentRollback> guard(this);
    const QString id = deploymentId_;
    QList<DeploymentRevision> revisions;
    try {
        revisions = co_await client_->listDeploymentRevisions(id);
    } catch (const std::exception& e) {
        // The failure is shown only if this object still exists after the await.
        if (guard)
            snack(QStringLiteral("Failed to load revisions: ") + errorText(e));
        co_return;
    }
    if (!guard)
        co_return;
    // Drops the current revision and any revision that is not a rollback candidate. For example,
    // with revisions 1 to 5 and current 5, only candidates among 1 to 4 remain.
    QList<DeploymentRevision> kept;
    for (const DeploymentRevision& r : revisions) {
        // The page's detail is read fresh here, because it may have changed during the await.
        if (page_->detail() && r.revision == page_->detail()->deployment.currentRevision)
            continue;
        if (r.isRollbackCandidate())
            kept << r;
    }
    if (kept.isEmpty()) {
        snack(QStringLiteral("No earlier revision that ran successfully."));
        co_return;
    }
    QList<PickOption> options;
    // Labels read like "Revision 3 — <phase> • abcdef1 • <time>", with the commit part left out
    // when there is no commit.
    for (const DeploymentRevision& r : kept)
        options.append({QStringLiteral("Revision %1 — ").arg(r.revision) + humanizePhase(r.status)
                + commitPart(r.gitCommit) + QStringLiteral(" • ") + formatTimestamp(r.createdAt),
            {}, {}});
    const QString title = QStringLiteral("Roll back to which revision?");
    auto picking = pickOption(page_, title, options);
    const std::optional<int> chosen = co_await std::move(picking);
    if (!chosen || !guard)
        co_return;
    // `kept` and `options` share indices, so the chosen index picks the matching revision.
    co_await rollbackToRevision(kept.at(*chosen).revision);
}

QCoro::Task<void> DeploymentRollback::rollbackToVersion()
{
    const std::optional<QString> fileId = page_->composeFileId();
    if (!fileId)
        co_return;
    QPointer<DeploymentRollback> guard(this);
    const QString file = *fileId;
    QList<ComposeFileVersionSummary> versions;
    try {
        versions = co_await client_->listComposeFileVersions(file);
    } catch (const std::exception& e) {
        if (guard)
            snack(QStringLiteral("Failed to load version history: ") + errorText(e));
        co_return;
    }
    if (!guard)
        co_return;
    // An empty history ends the flow with a message instead of an empty picker.
    if (versions.isEmpty()) {
        snack(QStringLiteral("No past versions to roll back to yet."));
        co_return;
    }
    QList<PickOption> options;
    for (const ComposeFileVersionSummary& v : versions)
        options.append(
            {QStringLiteral("v%1 — ").arg(v.versionNumber) + formatTimestamp(v.createdAt) + commitPart(v.gitCommit), {},
                {}});
    const QString title = QStringLiteral("Roll back to which version?");
    auto picking = pickOption(page_, title, options);
    const std::optional<int> chosen = co_await std::move(picking);
    if (!chosen || !guard)
        co_return;
    // `versions` and `options` share indices, so the chosen index picks the matching version.
    const ComposeFileVersionSummary version = versions.at(*chosen);
    const QString confirmTitle = QStringLiteral("Roll back to v%1?").arg(version.versionNumber);
    const QString text = QStringLiteral(
        "This redeploys the whole stack using that version's Compose content. The Compose file itself is unchanged.");
    ApiClient* client = client_;
    const QString id = deploymentId_;
    const QString versionId = version.id;
    auto running = confirmAndRollBack(confirmTitle, text,
        [client, id, versionId](GateOptions g) { return client->rollbackDeployment(id, g, std::nullopt, versionId); });
    co_await std::move(running);
}

QCoro::Task<void> DeploymentRollback::rollbackToCommit()
{
    const std::optional<QString> fileId = page_->composeFileId();
    if (!fileId)
        co_return;
    QPointer<DeploymentRollback> guard(this);
    const QString file = *fileId;
    // Commits are listed on the deployment's Git ref, or with an empty ref when the page has no
    // detail.
    const QString ref = page_->detail() ? page_->detail()->deployment.gitRef : QString();
    // The page is busy while commits load. Both the error path and the success path clear it, and
    // the error path does so only if this object still exists.
    setBusy(true);
    QList<GitCommit> commits;
    try {
        commits = co_await client_->listComposeFileCommits(file, ref);
    } catch (const std::exception& e) {
        if (guard) {
            snack(QStringLiteral("Couldn't load commits: ") + errorMessage(e));
            setBusy(false);
        }
        co_return;
    }
    if (!guard)
        co_return;
    setBusy(false);
    if (commits.isEmpty()) {
        snack(QStringLiteral("No commits found for this file."));
        co_return;
    }
    QList<PickOption> options;
    for (const GitCommit& c : commits) {
        // Only the first line of each commit message is used in the option's label.
        QString message = c.message.section(QLatin1Char('\n'), 0, 0);
        options.append({c.hash.left(7) + QStringLiteral("  ") + message,
            c.author + QStringLiteral(" • ") + formatTimestamp(c.date), {}, true});
    }
    const QString title = QStringLiteral("Roll back to which commit?");
    auto picking = pickOption(page_, title, options);
    const std::optional<int> chosen = co_await std::move(picking);
    if (!chosen || !guard)
        co_return;
    const QString hash = commits.at(*chosen).hash;
    const QString confirmTitle = QStringLiteral("Roll back to commit ") + shortCommit(hash) + QLatin1Char('?');
    const QString text = QStringLiteral("This redeploys the whole stack using the Compose file as it was at that "
                                        "commit. The linked Compose file itself is unchanged.");
    ApiClient* client = client_;
    const QString id = deploymentId_;
    auto running = confirmAndRollBack(confirmTitle, text, [client, id, hash](GateOptions g) {
        // The hash goes in as the fifth argument, and the revision and version stay unset.
        return client->rollbackDeployment(id, g, std::nullopt, std::nullopt, hash);
    });
    co_await std::move(running);
}

QCoro::Task<void> DeploymentRollback::promote()
{
    // Promotion needs the loaded detail for its source server, environment and revision.
    if (!page_->detail())
        co_return;
    QPointer<DeploymentRollback> guard(this);
    // A current revision of 0 means nothing has been deployed yet, so there is nothing to promote.
    if (page_->detail()->deployment.currentRevision == 0) {
        snack(QStringLiteral("Deploy this first — there is no revision to promote yet."));
        co_return;
    }
    QList<Server> servers;
    try {
        servers = co_await client_->listServers();
    } catch (const std::exception& e) {
        if (guard)
            snack(QStringLiteral("Failed to load servers: ") + errorText(e));
        co_return;
    }
    // The detail is checked again because it may have been cleared while servers loaded.
    if (!guard || !page_->detail())
        co_return;
    // Copied, so the dialog's starting values do not depend on later reloads of the page.
    const Deployment source = page_->detail()->deployment;
    QPointer<PromoteDialog> dialog
        = new PromoteDialog(servers, source.serverId, source.deployEnvironment, source.currentRevision, page_);
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    std::optional<PromoteRequest> request;
    // The result is read only when the user accepted and the dialog still exists.
    if (dialog && answer == QDialog::Accepted)
        request = dialog->result();
    if (dialog)
        dialog->deleteLater();
    if (!request || !guard)
        co_return;
    // Busy covers both the promotion and the opening of the resulting deployment's page.
    setBusy(true);
    ApiClient* client = client_;
    const QString id = deploymentId_;
    const PromoteRequest target = *request;
    // Called directly rather than through gated, because the returned outcome carries the
    // deployment id to open next.
    auto running = runGatedAction(
        page_,
        [client, id, target](GateOptions g) {
            return client->promoteDeployment(id, target.environment, g, target.metadata, target.serverId);
        },
        QStringLiteral("Failed to promote"));
    const std::optional<DeploymentActionOutcome> outcome = co_await std::move(running);
    if (outcome && guard) {
        // Also a queued promotion opens its deployment; one without an id opens nothing.
        auto opening = openDeploymentStatus(page_, client_, outcome->deploymentId, {}, std::nullopt, manage_);
        co_await std::move(opening);
    }
    // Busy is cleared only if this object still exists after the awaits.
    if (guard)
        setBusy(false);
}
