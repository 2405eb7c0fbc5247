/*
 * Carries out the status page's commands by wrapping each one in a PageAction and passing it to
 * runPageAction with the page's host. A PageAction has an optional ask step, a run step that
 * returns a result text, and a failure text. Maintenance-gated changes go through gated, which
 * calls runGatedAction inside the run step. Request decisions go through decide, which first
 * prompts for a comment. The lambdas copy the client pointer and deployment id instead of
 * capturing this, and any coroutine that reads members after an await checks a QPointer first.
 */
#include "features/deployments/deployment_status_actions.h"

#include "api/api_client.h"
#include "features/deployments/deployment_status_screen.h"
#include "features/deployments/scale_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/show_dialog.h"

#include <QPointer>

DeploymentStatusActions::DeploymentStatusActions(
    ApiClient* client, QString deploymentId, PageActionHost host, DeploymentStatusScreen* page)
    : QObject(page)
    , client_(client)
    , deploymentId_(std::move(deploymentId))
    , host_(std::move(host))
    , page_(page)
{
}

QCoro::Task<bool> DeploymentStatusActions::gated(
    GatedAction action, QString errorPrefix, std::function<QCoro::Task<bool>()> ask)
{
    // Copies the page pointer so the run step never captures this.
    QWidget* page = page_;
    PageAction step;
    step.ask = std::move(ask);
    step.run = [page, action = std::move(action), errorPrefix]() -> QCoro::Task<PageActionResult> {
        // The task is made before the await: GCC 12 mishandles temporaries inside an awaited expression.
        auto running = runGatedAction(page, action, errorPrefix);
        const std::optional<DeploymentActionOutcome> outcome = co_await std::move(running);
        // The flag records whether runGatedAction returned an outcome. The text stays empty
        // because runGatedAction already shows the outcome and any failure.
        co_return PageActionResult{outcome.has_value(), {}};
    };
    auto running = runPageAction(host_, std::move(step));
    co_return co_await std::move(running);
}

QCoro::Task<bool> DeploymentStatusActions::confirm(QString title, QString text, QString confirmLabel, FootAction action)
{
    // Held as a QPointer because the page-parented dialog may be destroyed while the await is
    // pending.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(title, text, confirmLabel, action, page_);
    auto shown = showDialog(dialog.data());
    const int answer = co_await std::move(shown);
    // Uses deleteLater rather than delete, because the dialog's own signal may still be on the
    // stack when the await resumes.
    if (dialog)
        dialog->deleteLater();
    co_return answer == QDialog::Accepted;
}

QCoro::Task<void> DeploymentStatusActions::runStackAction(QString action)
{
    PageAction step;
    // Only "remove" gets a confirmation. For start, stop and restart, `ask` stays unset and the
    // action runs straight away.
    if (action == QLatin1String("remove")) {
        QPointer<DeploymentStatusActions> self(this);
        // The ask runs later, inside runPageAction, so it holds a QPointer. If this object is gone
        // by then, the answer is no.
        step.ask = [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            auto asking = self->confirm(QStringLiteral("Remove this stack?"),
                QStringLiteral("This stops and removes every container in this deployment and its networks. Named "
                               "volumes are kept."),
                QStringLiteral("Remove"), FootAction::Destroys);
            co_return co_await std::move(asking);
        };
    }
    ApiClient* client = client_;
    const QString id = deploymentId_;
    step.run = [client, id, action]() -> QCoro::Task<PageActionResult> {
        const Json answer = co_await client->deploymentAction(id, action);
        bool ok = true;
        // A remove succeeds only if the reply's top-level "success" is the boolean true. A missing
        // or non-boolean value counts as failure.
        if (action == QLatin1String("remove")) {
            ok = answer.is_object() && answer.contains("success") && answer["success"].is_boolean()
                && answer["success"].get<bool>();
        } else if (answer.is_object() && answer.contains("results") && answer["results"].is_array()) {
            for (const Json& r : answer["results"])
                ok = ok && r.is_object() && r.contains("success") && r["success"].is_boolean()
                    && r["success"].get<bool>();
        }
        // The flag is true either way, so a partial failure shows up only in the message text.
        co_return PageActionResult{true,
            ok ? QStringLiteral("Stack %1 succeeded.").arg(action)
               : QStringLiteral("Stack %1 failed for one or more containers.").arg(action)};
    };
    // The action name goes into the prefix, for example "Failed to stop stack".
    step.failureText = failureAfter(QStringLiteral("Failed to %1 stack").arg(action));
    auto running = runPageAction(host_, std::move(step));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusActions::redeploy()
{
    ApiClient* client = client_;
    const QString id = deploymentId_;
    // The client and id are copied into the action, and runGatedAction supplies the gate options
    // when it calls it.
    auto running = gated([client, id](GateOptions g) { return client->redeployDeployment(id, g); },
        QStringLiteral("Failed to redeploy"));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusActions::redeployService(QString service)
{
    ApiClient* client = client_;
    const QString id = deploymentId_;
    auto running = gated([client, id, service](GateOptions g) { return client->redeployService(id, service, g); },
        QStringLiteral("Failed to redeploy \"%1\"").arg(service));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusActions::scaleService(QString service)
{
    QPointer<DeploymentStatusActions> guard(this);
    const std::optional<DeploymentDetail>& detail = page_->detail();
    // The dialog opens at the recorded scale. It falls back to 1 when the service has no recorded
    // scale or the page has no detail yet. For example, scales {web: 3} opens web at 3.
    const qint64 current = detail ? detail->deployment.scales.value(service, 1) : 1;
    QPointer<ScaleDialog> dialog = new ScaleDialog(service, current, page_);
    const int answer = co_await showDialog(dialog);
    // Read before the dialog is scheduled for deletion, and 0 when the dialog no longer exists.
    const qint64 replicas = dialog ? dialog->replicas() : 0;
    // Deleted later: the dialog's own button click is still on the stack when the await resumes.
    if (dialog)
        dialog->deleteLater();
    // Stops if this object was destroyed during the dialog or the user did not accept.
    if (!guard || answer != QDialog::Accepted)
        co_return;
    ApiClient* client = client_;
    const QString id = deploymentId_;
    auto running = gated(
        [client, id, service, replicas](GateOptions g) { return client->scaleService(id, service, replicas, g); },
        QStringLiteral("Failed to scale \"%1\"").arg(service));
    co_await std::move(running);
}

QCoro::Task<void> DeploymentStatusActions::approve(DeploymentRequest request)
{
    ApiClient* client = client_;
    auto deciding = decide(
        std::move(request), QStringLiteral("Approve: "), QStringLiteral("Approve"),
        QStringLiteral("Comment (optional)"), false,
        [client](QString id, QString comment) -> QCoro::Task<PageActionResult> {
            // Approve reports the server's outcome text, while reject and cancel report fixed
            // messages.
            const DeploymentActionOutcome outcome = co_await client->approveDeploymentRequest(id, comment);
            co_return PageActionResult{true, outcome.describe()};
        },
        QStringLiteral("Failed to approve"));
    co_await std::move(deciding);
}

QCoro::Task<void> DeploymentStatusActions::reject(DeploymentRequest request)
{
    ApiClient* client = client_;
    // Reject and cancel are marked destructive in the prompt, and approve is not.
    auto deciding = decide(
        std::move(request), QStringLiteral("Reject: "), QStringLiteral("Reject"), QStringLiteral("Reason"), true,
        [client](QString id, QString comment) -> QCoro::Task<PageActionResult> {
            co_await client->rejectDeploymentRequest(id, comment);
            co_return PageActionResult{true, QStringLiteral("Request rejected.")};
        },
        QStringLiteral("Failed"));
    co_await std::move(deciding);
}

QCoro::Task<void> DeploymentStatusActions::cancelRequest(DeploymentRequest request)
{
    ApiClient* client = client_;
    auto deciding = decide(
        std::move(request), QStringLiteral("Cancel: "), QStringLiteral("Cancel request"),
        QStringLiteral("Comment (optional)"), true,
        [client](QString id, QString comment) -> QCoro::Task<PageActionResult> {
            co_await client->cancelDeploymentRequest(id, comment);
            co_return PageActionResult{true, QStringLiteral("Request cancelled.")};
        },
        QStringLiteral("Failed"));
    co_await std::move(deciding);
}

QCoro::Task<void> DeploymentStatusActions::decide(DeploymentRequest request, QString verb, QString confirmLabel,
    QString hint, bool destructive, std::function<QCoro::Task<PageActionResult>(QString, QString)> decision,
    QString failurePrefix)
{
    QPointer<DeploymentStatusActions> guard(this);
    QString title;
    // If summary() throws, no prompt is shown and the decision is dropped without a message.
    try {
        title = verb + request.summary();
    } catch (const std::exception&) {
        co_return;
    }
    auto asking = promptComment(page_, confirmLabel, title, hint, destructive);
    const std::optional<QString> comment = co_await std::move(asking);
    // A missing comment means the prompt was dismissed. An empty but present comment still goes
    // ahead.
    if (!comment || !guard)
        co_return;
    PageAction step;
    // The request id and comment are copied into the step, so the step needs neither this object
    // nor the request. The step has no ask, because the comment prompt already served as the
    // confirmation.
    step.run = [decision = std::move(decision), id = request.id, text = *comment]() { return decision(id, text); };
    step.failureText = failureAfter(failurePrefix);
    auto running = runPageAction(host_, std::move(step));
    co_await std::move(running);
}
