/*
 * Runs single and bulk container lifecycle actions for a page. A removal asks first in a
 * confirmation dialog, the request goes through the API client, and a failure or a summary appears
 * as a snack bar. Each coroutine holds a QPointer to the page and checks it after every await,
 * because the page can close while a dialog or request is pending; once it is gone, nothing is
 * shown and the result is false. bulkActionTargets turns selection keys into request targets in
 * the order they were selected.
 */
#include "features/containers/container_row_actions.h"

#include "api/api_exception.h"
#include "api/containers_api.h"
#include "features/containers/container_view.h"
#include "widgets/confirm_dialog.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <exception>

namespace {

// Asks on `page` before a removal: true when confirmed and `page` still stands.
QCoro::Task<bool> confirmRemoval(QWidget* page, QString title, QString text)
{
    QPointer<QWidget> guard(page);
    auto* dialog = new ConfirmDialog(title, text, QStringLiteral("Remove"), FootAction::Destroys, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    // A page closed while the dialog was open counts as not confirmed.
    co_return guard&& answer == QDialog::Accepted;
}

// What a bulk action's snack bar says: how many succeeded and, if any, how many failed.
QString bulkActionSummary(const QString& action, const QList<BulkActionResult>& results)
{
    int succeeded = 0;
    for (const BulkActionResult& r : results)
        succeeded += r.success;
    // Five results with three successes give "stop: 3 succeeded, 2 failed"; with no failures the
    // second part is left out.
    const int failed = int(results.size()) - succeeded;
    QString text = action + QStringLiteral(": %1 succeeded").arg(succeeded);
    if (failed > 0)
        text += QStringLiteral(", %1 failed").arg(failed);
    return text;
}

} // namespace

QCoro::Task<bool> runContainerRowAction(QWidget* page, ApiClient* client, FleetContainer container, QString action)
{
    QPointer<QWidget> guard(page);
    const bool remove = action == QLatin1String("remove");
    // Only removal is confirmed first; a declined dialog returns false before any request.
    if (remove) {
        QCoro::Task<bool> confirm = confirmRemoval(page, QStringLiteral("Remove container?"),
            QStringLiteral("This permanently deletes the container, stopping it first if running. Any data outside "
                           "a named volume is lost."));
        if (!co_await std::move(confirm))
            co_return false;
    }
    try {
        const ContainerOpResult result
            = co_await client->containerAction(container.serverId, container.container.containerId, action, remove);
        // A page that closed during the request gets no snack bar and a false result.
        if (!guard)
            co_return false;
        if (!result.success) {
            // The result's own error text is used when it has any; otherwise the text is "<action>
            // failed".
            SnackBar::show(
                page, result.error && !result.error->isEmpty() ? *result.error : action + QStringLiteral(" failed"));
            co_return false;
        }
        co_return true;
    } catch (...) {
        if (guard)
            SnackBar::show(page,
                QStringLiteral("Failed to ") + action + QStringLiteral(" container: ")
                    + errorText(std::current_exception()));
    }
    co_return false;
}

QList<BulkActionTarget> bulkActionTargets(const QList<FleetContainer>& shown, const QStringList& selectedOrder)
{
    // Only containers currently in `shown` become targets, so selected keys that aren't shown are
    // dropped.
    const QSet<QString> wanted(selectedOrder.cbegin(), selectedOrder.cend());
    QHash<QString, const FleetContainer*> byKey;
    for (const FleetContainer& c : shown)
        if (const QString key = selectionKey(c); wanted.contains(key))
            byKey.insert(key, &c);
    QList<BulkActionTarget> targets;
    // Output follows selectedOrder, so a key listed twice gives its target twice.
    for (const QString& key : selectedOrder)
        if (const FleetContainer* c = byKey.value(key))
            targets.append({c->serverId, c->container.containerId});
    return targets;
}

QCoro::Task<bool> runContainerBulkAction(
    QWidget* page, ApiClient* client, QList<BulkActionTarget> targets, QString action, std::function<void()> started)
{
    QPointer<QWidget> guard(page);
    const bool remove = action == QLatin1String("remove");
    if (remove) {
        QCoro::Task<bool> confirm = confirmRemoval(page, QStringLiteral("Remove %1 container(s)?").arg(targets.size()),
            QStringLiteral("This permanently deletes them, stopping any that are still running. Any data outside a "
                           "named volume is lost."));
        if (!co_await std::move(confirm))
            co_return false;
    }
    // Called only after any confirmation and before the request is sent.
    started();
    try {
        const QList<BulkActionResult> results = co_await client->bulkContainerAction(targets, action, remove);
        if (!guard)
            co_return false;
        SnackBar::show(page, bulkActionSummary(action, results));
        // True once the request returns, even if every result failed; the summary reports the
        // failures.
        co_return true;
    } catch (...) {
        if (guard)
            SnackBar::show(page,
                QStringLiteral("Bulk ") + action + QStringLiteral(" failed: ") + errorText(std::current_exception()));
    }
    co_return false;
}
