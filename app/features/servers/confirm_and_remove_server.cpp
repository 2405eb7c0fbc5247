/*
 * Asks for confirmation in a dialog that deletes itself on close, then sends the removal through
 * the client. A QPointer watches the calling widget across both awaits, so that nothing is sent or
 * shown once that widget is gone.
 */
#include "features/servers/confirm_and_remove_server.h"

#include "api/servers_api.h"
#include "widgets/confirm_dialog.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"

#include <QPointer>
#include <QStringList>

QCoro::Task<bool> confirmAndRemoveServer(QWidget* context, ApiClient* client, QString serverId, QString serverName)
{
    QPointer<QWidget> guard(context);
    const QString text = QStringList{
        QStringLiteral("• It disappears from Servers and Containers."),
        QStringLiteral("• Its container snapshot, metric history and container schedules are deleted."),
        QStringLiteral("• Past deployments keep a record of which server they ran on."),
        QStringLiteral("• Its agent can no longer connect. To add this machine back, enroll it again with Add server."),
    }.join(QLatin1Char('\n'));
    auto* confirm = new ConfirmDialog(QStringLiteral("Remove ") + serverName + QStringLiteral("?"), text,
        QStringLiteral("Remove server"), FootAction::Destroys, context);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is awaited rather than run modally, so the context may have been destroyed by the
    // time this resumes; the guard reports that.
    const int answer = co_await showDialog(confirm);
    if (!guard || answer != QDialog::Accepted)
        co_return false;
    try {
        co_await client->removeServer(serverId);
        co_return true;
    } catch (const std::exception& e) {
        if (guard) {
            // API errors carry their own message, and any other exception goes through errorText.
            const auto* api = dynamic_cast<const ApiException*>(&e);
            SnackBar::show(guard, QStringLiteral("Couldn't remove server: ") + (api ? api->error : errorText(e)));
        }
    }
    co_return false;
}
