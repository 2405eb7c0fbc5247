/*
 * Runs the actions a container page offers as detached coroutines against the API client, with
 * every dialog and snack bar parented to the page. Each coroutine keeps a QPointer to itself and
 * calls shown() after every await, so an answer that arrives after the page was deleted or popped
 * changes nothing. Outcomes reach the page only by signals: busyChanged brackets a request,
 * changed marks the container as modified, stale asks for a reload, and closeRequested asks the
 * page to close. menu() wires the lifecycle, rename, clone and schedules entries to these
 * coroutines.
 */
#include "features/containers/container_detail_actions.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/containers/clone_rename_dialogs.h"
#include "features/containers/container_schedules_screen.h"
#include "features/containers/create_container_sheet.h"
#include "features/containers/resource_limits_dialog.h"
#include "features/containers/restart_policy_dialog.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_navigator.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QMenu>
#include <QSet>

// Parented to the page, so it is deleted with the page; page_ is also held weakly, so a coroutine
// resuming after the page is gone finds it null.
ContainerDetailActions::ContainerDetailActions(
    ApiClient* client, QString serverId, QString containerId, QString name, QWidget* page)
    : QObject(page)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , name_(std::move(name))
    , page_(page)
{
}

// Results are applied only while the page is alive and not popped (a popped page is hidden first).
bool ContainerDetailActions::shown(const QPointer<ContainerDetailActions>& self)
{
    // self is tested first because page_ is read through it; a page that still exists but is
    // hidden counts as popped, and its late results are dropped.
    return self && self->page_ && !self->page_->isHidden();
}

QMenu* ContainerDetailActions::menu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The first string of each pair is the action name sent to the server as is; the second is
    // only the menu label.
    const QList<std::pair<QString, QString>> lifecycle{
        {"start", "Start"}, {"stop", "Stop"}, {"restart", "Restart"}, {"pause", "Pause"}, {"resume", "Resume"}};
    // Each entry starts its coroutine with runDetached and returns at once; `this` is the context
    // object, so Qt drops the connection if this object is deleted first.
    for (const auto& [action, label] : lifecycle)
        menu->addAction(label, this, [this, action] { runDetached(runAction(action)); });
    menu->addAction(QStringLiteral("Force-kill"), this, [this] { runDetached(confirmAndRun("kill")); });
    // Remove always goes through the confirmation with force set to true, so the dialog shows the
    // forced wording and the request asks for a forced remove.
    menu->addAction(QStringLiteral("Remove"), this, [this] { runDetached(confirmAndRun("remove", true)); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Rename"), this, [this] { runDetached(renameContainer()); });
    menu->addAction(QStringLiteral("Clone"), this, [this] { runDetached(cloneContainer()); });
    menu->addAction(QStringLiteral("Schedules"), this, [this] { runDetached(openSchedules()); });
    return menu;
}

// Marks the page busy, sends the action and reports the result in a snack bar. A successful remove
// closes the page. Any other success marks the container stale so that it reloads.
QCoro::Task<void> ContainerDetailActions::runAction(QString action, bool force)
{
    QPointer<ContainerDetailActions> self(this);
    emit busyChanged(true);
    try {
        // The task is made in its own statement before the await, for the same GCC 12 reason noted
        // in changeRestartPolicy.
        QCoro::Task<ContainerOpResult> request = client_->containerAction(serverId_, containerId_, action, force);
        const ContainerOpResult result = co_await std::move(request);
        // The early return also skips the final busyChanged(false); a page that is gone has
        // nothing to re-enable.
        if (!shown(self))
            co_return;
        if (!result.success) {
            SnackBar::show(page_, result.error.value_or(QStringLiteral("Action failed")));
        } else {
            emit changed();
            SnackBar::show(page_, action + QStringLiteral(" succeeded"));
            if (action == QLatin1String("remove")) {
                // Busy is cleared before closeRequested, because that signal may pop the page,
                // after which shown() would fail and the final emit would be skipped.
                emit busyChanged(false);
                emit closeRequested();
                co_return;
            }
            // Only a success other than remove gets here; the container still exists, so its
            // record and inspection are reloaded.
            emit stale();
        }
    } catch (const std::exception& e) {
        if (!shown(self))
            co_return;
        // For example, a failed stop reads "Failed to stop container: " followed by the
        // exception's text from errorText.
        SnackBar::show(page_, QStringLiteral("Failed to ") + action + QStringLiteral(" container: ") + errorText(e));
    }
    // Reached after a refused result, an exception, or a success other than remove.
    if (shown(self))
        emit busyChanged(false);
}

QCoro::Task<void> ContainerDetailActions::confirmAndRun(QString action, bool force)
{
    QPointer<ContainerDetailActions> self(this);
    // Only "kill" gets the force-kill text; any other action gets the remove dialog.
    const bool kill = action == QLatin1String("kill");
    auto* dialog = kill
        ? new ConfirmDialog(QStringLiteral("Force-kill container?"),
            QStringLiteral("Sends SIGKILL immediately, with no graceful shutdown. Use for an unresponsive container."),
            QStringLiteral("Force-kill"), FootAction::Destroys, page_)
        : new ConfirmDialog(QStringLiteral("Remove container?"),
            QStringLiteral("This permanently deletes the container")
                + (force ? QStringLiteral(" (forced — it will be stopped first if running)") : QString())
                + QStringLiteral(". Any data outside a named volume is lost."),
            QStringLiteral("Remove"), FootAction::Destroys, page_);
    // The dialog deletes itself once it closes, so nothing here frees it after showDialog
    // resolves.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    // A rejected dialog or a page that went away while the dialog was open runs nothing.
    if (!shown(self) || answer != QDialog::Accepted)
        co_return;
    QCoro::Task<void> run = runAction(action, force);
    co_await std::move(run);
}

QCoro::Task<void> ContainerDetailActions::changeRestartPolicy(ContainerDetail detail)
{
    QPointer<ContainerDetailActions> self(this);
    // Arguments and task are made before the await: GCC 12 destroys temporaries of an awaited
    // expression twice.
    const QString policy = detail.restartPolicyName.isEmpty() ? QStringLiteral("no") : detail.restartPolicyName;
    // The dialog opens on the inspection's policy, with an empty name replaced by "no", and on its
    // maximum retry count.
    QCoro::Task<std::optional<bool>> dialog
        = showRestartPolicyDialog(page_, client_, containerId_, detail.restartPolicyMaxRetryCount, policy, serverId_);
    const std::optional<bool> saved = co_await std::move(dialog);
    // Only an explicit true counts as saved; both nullopt and false end here without signals.
    if (!shown(self) || saved != true)
        co_return;
    emit changed();
    emit stale();
}

QCoro::Task<void> ContainerDetailActions::resizeResources(ContainerDetail detail)
{
    // The container's four current limits are copied into ResourceLimits, so current and suggested
    // limits share one dialog path; the bool result is not used here.
    ResourceLimits limits;
    limits.nanoCpus = detail.nanoCpus;
    limits.memoryLimitBytes = detail.memoryLimitBytes;
    limits.memoryReservationBytes = detail.memoryReservationBytes;
    limits.pidsLimit = detail.pidsLimit;
    QCoro::Task<bool> resize = reviewSuggestedLimits(limits);
    co_await std::move(resize);
}

QCoro::Task<bool> ContainerDetailActions::reviewSuggestedLimits(ResourceLimits limits)
{
    QPointer<ContainerDetailActions> self(this);
    QCoro::Task<std::optional<bool>> dialog = showResourceLimitsDialog(page_, client_, containerId_,
        limits.memoryLimitBytes, limits.memoryReservationBytes, limits.nanoCpus, limits.pidsLimit, serverId_);
    const std::optional<bool> saved = co_await std::move(dialog);
    // A save still returns true when the page has gone; only the signals are skipped then.
    if (saved != true)
        co_return false;
    if (shown(self)) {
        emit changed();
        emit stale();
    }
    co_return true;
}

ContainerConfig ContainerDetailActions::recreatePrefill(
    const ContainerInfo& container, const QString& name, const ContainerDetail& detail)
{
    ContainerConfig config;
    config.image = container.image.value_or(QString());
    config.name = name;
    config.command = detail.command;
    config.env = detail.env;
    // Mappings are deduplicated on "private:public/type". For example, records 80→8080/tcp,
    // 80→8080/tcp and 443→0 with an empty type give two rows: 80→8080 tcp and 443→0 tcp.
    QSet<QString> seen;
    for (const ContainerPort& p : container.ports) {
        // A record with private port 0 has no container port to map and is skipped.
        if (p.privatePort == 0)
            continue;
        const QString key = QString::number(p.privatePort) + ":" + QString::number(p.publicPort) + "/" + p.type;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        config.ports.append({p.privatePort, p.publicPort, p.type.isEmpty() ? QStringLiteral("tcp") : p.type});
    }
    // Named volumes carry over; bind mounts cannot, and the sheet says so.
    for (const ContainerMountInfo& m : container.mounts) {
        // Only mounts with a name are copied, and read-only is the inverse of the record's
        // readWrite flag.
        if (!m.name.isEmpty())
            config.volumes.append({m.name, m.destination, !m.readWrite});
    }
    // An empty policy becomes "no", as in changeRestartPolicy.
    config.restartPolicyName = detail.restartPolicyName.isEmpty() ? QStringLiteral("no") : detail.restartPolicyName;
    config.restartPolicyMaxRetryCount = detail.restartPolicyMaxRetryCount;
    config.nanoCpus = detail.nanoCpus;
    config.memoryLimitBytes = detail.memoryLimitBytes;
    config.memoryReservationBytes = detail.memoryReservationBytes;
    config.pidsLimit = detail.pidsLimit;
    return config;
}

QCoro::Task<void> ContainerDetailActions::recreate(ContainerInfo container, ContainerDetail detail)
{
    QPointer<ContainerDetailActions> self(this);
    ContainerConfig prefill = recreatePrefill(container, name_, detail);
    // What recreating cannot keep is worked out from the inspection and the record's mounts, and
    // passed to the sheet to show.
    RecreateLosses losses = RecreateLosses::of(detail, container.mounts);
    QCoro::Task<std::optional<QString>> sheet
        = showRecreateContainerDialog(page_, client_, containerId_, std::move(prefill), serverId_, std::move(losses));
    const std::optional<QString> id = co_await std::move(sheet);
    // A returned id means the sheet made the new container; the page then closes instead of
    // reloading.
    if (!shown(self) || !id)
        co_return;
    emit changed();
    emit closeRequested();
}

QCoro::Task<void> ContainerDetailActions::rollback(QString previousImage)
{
    QPointer<ContainerDetailActions> self(this);
    auto* dialog = new ConfirmDialog(QStringLiteral("Rollback to previous image?"),
        QStringLiteral("Recreates this container on its previous image:\n\n") + previousImage
            + QStringLiteral("\n\nEvery other setting (name, ports, volumes, restart policy) stays the same."),
        QStringLiteral("Rollback"), FootAction::Irreversible, page_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    if (!shown(self) || answer != QDialog::Accepted)
        co_return;
    emit busyChanged(true);
    try {
        QCoro::Task<ContainerOpResult> request = client_->rollbackContainer(serverId_, containerId_);
        const ContainerOpResult result = co_await std::move(request);
        if (!shown(self))
            co_return;
        // As with remove, busy is cleared before closeRequested, because the close may hide the
        // page and make shown() fail.
        if (result.success) {
            emit changed();
            emit busyChanged(false);
            emit closeRequested();
            co_return;
        }
        SnackBar::show(page_, result.error.value_or(QStringLiteral("Rollback failed")));
    } catch (const std::exception& e) {
        if (!shown(self))
            co_return;
        SnackBar::show(page_, QStringLiteral("Rollback failed: ") + errorText(e));
    }
    if (shown(self))
        emit busyChanged(false);
}

QCoro::Task<void> ContainerDetailActions::cloneContainer()
{
    QPointer<ContainerDetailActions> self(this);
    QCoro::Task<std::optional<QString>> dialog
        = showCloneContainerDialog(page_, client_, containerId_, name_, serverId_);
    const std::optional<QString> id = co_await std::move(dialog);
    // A clone leaves this container unchanged, so the page stays open; it only marks a change and
    // shows a snack bar.
    if (!shown(self) || !id)
        co_return;
    emit changed();
    SnackBar::show(page_, QStringLiteral("Container cloned"));
}

QCoro::Task<void> ContainerDetailActions::renameContainer()
{
    QPointer<ContainerDetailActions> self(this);
    QCoro::Task<std::optional<bool>> dialog = showRenameContainerDialog(page_, client_, containerId_, name_, serverId_);
    const std::optional<bool> renamed = co_await std::move(dialog);
    // Only an explicit true counts as renamed.
    if (!shown(self) || renamed != true)
        co_return;
    emit changed();
    // After a rename the page closes instead of refreshing; name_ here still holds the old name.
    emit closeRequested();
}

QCoro::Task<void> ContainerDetailActions::openSchedules()
{
    PageNavigator* navigator = PageNavigator::of(page_);
    // Without a navigator above the page, the schedules screen is never created.
    if (!navigator)
        co_return;
    auto* schedules = new ContainerSchedulesScreen(client_, serverId_, containerId_, name_);
    QCoro::Task<QVariant> pushed = navigator->push(schedules);
    // The pushed screen's result is awaited but not used.
    co_await std::move(pushed);
}
