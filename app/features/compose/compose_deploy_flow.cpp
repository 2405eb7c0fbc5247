/*
 * Runs the whole deployment of one Compose file as a single coroutine: load the servers, let the
 * user pick one in ServerChoiceDialog, collect environment and metadata in the set-up dialog,
 * fetch a preview, confirm it, create the deployment through the gate and open its live status.
 * ServerChoiceDialog lists each server with an icon and an accessible label taken from
 * serverStatus, and accepts with the index of the row chosen. After every await the flow checks a
 * QPointer to the context widget and stops silently if it is gone. Dialogs whose answers are read
 * after the await are also held by QPointers and deleted later by the flow.
 */
#include "features/compose/compose_deploy_flow.h"

#include "api/api_exception.h"
#include "api/deployments_api.h"
#include "api/preview_drift_api.h"
#include "api/servers_api.h"
#include "features/compose/deploy_preview_dialog.h"
#include "features/compose/env_var_setup_dialog.h"
#include "features/deployments/open_deployment_status.h"
#include "models/server.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/deployment_widgets.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_helpers.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace compose_deploy_flow {
namespace {

// "Deploy <file> to...": one option per server; choosing one accepts with its row.
class ServerChoiceDialog final : public QDialog {
public:
    ServerChoiceDialog(const QString& fileName, const QList<Server>& servers, QWidget* parent)
        : QDialog(parent)
    {
        const QString title = QStringLiteral("Deploy ") + fileName + QStringLiteral(" to...");
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 24, 0, 12);
        layout->setSpacing(12);
        QLabel* heading = AppText::label(title, AppText::headlineSmall(), this);
        heading->setTextFormat(Qt::PlainText);
        heading->setContentsMargins(24, 0, 24, 0);
        layout->addWidget(heading);
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("serverChoices"));
        list_->setFrameShape(QFrame::NoFrame);
        // The icon is drawn 16 pixels in from the option's edge.
        list_->setIconSize({40, 24});
        list_->setUniformItemSizes(true);
        list_->setMinimumWidth(360);
        const QColor plain = AppTheme::current().colors.onSurfaceVariant;
        const qreal dpr = devicePixelRatioF();
        // Rows follow the order of servers, so a row index is also an index into that list.
        for (const Server& s : servers) {
            // Online as the Servers page says it: a server with a stale heartbeat or none is not.
            const StatusResult status = serverStatus(s);
            // Only the Healthy tone counts as online; every other tone gets the outlined icon in
            // the plain colour.
            const bool online = status.tone == StatusTone::Healthy;
            const QPixmap glyph = online
                ? AppIcons::pixmap(AppIcons::Ref("dns", AppIcons::Filled), QColor::fromRgba(0xFF4CC26A), 24, dpr)
                : AppIcons::pixmap(AppIcons::Ref("dns"), plain, 24, dpr);
            // The canvas is 40 by 24 logical pixels, scaled by the device pixel ratio. At a ratio
            // of 2 it holds 80 by 48 device pixels, and the glyph fills x 16 to 40.
            QPixmap padded(QSize(40, 24) * dpr);
            padded.setDevicePixelRatio(dpr);
            padded.fill(Qt::transparent);
            {
                QPainter p(&padded);
                p.drawPixmap(QRectF(16, 0, 24, 24), glyph, QRectF(glyph.rect()));
            }
            const QIcon icon(padded);
            auto* item = new QListWidgetItem(icon, s.name, list_);
            item->setSizeHint({0, 44});
            // The status is visible only through the icon, so screen readers get it as text, for
            // example the server name followed by the status label.
            item->setData(Qt::AccessibleTextRole, s.name + QStringLiteral(", ") + status.label);
        }
        // The first row starts current, so Return chooses it through itemActivated.
        list_->setCurrentRow(0);
        const int shown = std::min<int>(int(servers.size()), 8);
        // At most eight rows are shown without scrolling: 3 servers give 3 × 44 + 4 = 136, and 12
        // servers give 8 × 44 + 4 = 356 with a scroll bar.
        list_->setFixedHeight(shown * 44 + 4);
        layout->addWidget(list_);
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
        connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    }

    int chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }

private:
    // chosen_ stays -1 when the dialog closes without a choice.
    void choose(int row)
    {
        chosen_ = row;
        accept();
    }
    QListWidget* list_;
    int chosen_ = -1;
};

} // namespace
} // namespace compose_deploy_flow

QCoro::Task<void> deployComposeFile(QWidget* context, ApiClient* client, ComposeFile file, bool manage)
{
    using compose_deploy_flow::ServerChoiceDialog;
    QPointer<QWidget> guard(context);
    try {
        // 1-2. The servers.
        QList<Server> servers;
        try {
            auto task = client->listServers();
            servers = co_await std::move(task);
        } catch (const std::exception& e) {
            if (guard)
                SnackBar::show(context, QStringLiteral("Failed to load servers: ") + errorText(e));
            co_return;
        }
        if (!guard)
            co_return;
        if (servers.isEmpty()) {
            SnackBar::show(context, QStringLiteral("No servers are enrolled yet."));
            co_return;
        }

        // 3. The server.
        // Dialogs whose answer is read after the await are deleted here, not on close.
        auto* choice = new ServerChoiceDialog(file.name, servers, context);
        // The dialog is a child of context and may be deleted during the await, so the choice is
        // read through the guard before the flow schedules its deletion.
        QPointer<ServerChoiceDialog> choiceGuard(choice);
        auto chooseTask = showDialog(choice);
        const int chooseResult = co_await std::move(chooseTask);
        const int chosen = choiceGuard ? choiceGuard->chosen() : -1;
        if (choiceGuard)
            choiceGuard->deleteLater();
        // The bounds check makes sure the row read from the dialog is a valid index into servers
        // before it is used.
        if (!guard || chooseResult != QDialog::Accepted || chosen < 0 || chosen >= servers.size())
            co_return;
        const Server server = servers.at(chosen);

        // 4. The set-up.
        auto* setupDialog = new EnvVarSetupDialog(client, file, context);
        QPointer<EnvVarSetupDialog> setupGuard(setupDialog);
        auto setupTask = showDialog(setupDialog);
        const int setupResult = co_await std::move(setupTask);
        // A result is read only if the dialog still exists; the flow continues only if it was
        // accepted and gave a setup.
        std::optional<DeploySetup> setup = setupGuard ? setupGuard->result() : std::nullopt;
        if (setupGuard)
            setupGuard->deleteLater();
        if (!guard || setupResult != QDialog::Accepted || !setup)
            co_return;

        // 5. The preview.
        DeploymentPreview preview;
        try {
            QString fileId = file.id;
            QMap<QString, QString> env = setup->env;
            QString serverId = server.id;
            auto task = client->previewDeployment(fileId, env, serverId);
            preview = co_await std::move(task);
        } catch (const std::exception& e) {
            if (guard)
                SnackBar::show(context, QStringLiteral("Failed to preview deployment: ") + errorText(e));
            co_return;
        }
        if (!guard)
            co_return;

        // 6. The confirmation.
        auto* previewDialog = new DeployPreviewDialog(preview, server.name, context);
        // Only the result code of this dialog is read, so it can delete itself on close.
        previewDialog->setAttribute(Qt::WA_DeleteOnClose);
        auto previewTask = showDialog(previewDialog);
        const int confirmed = co_await std::move(previewTask);
        if (!guard || confirmed != QDialog::Accepted)
            co_return;

        // 7. The create, through the gate.
        const QString fileId = file.id;
        const QString serverId = server.id;
        const DeploySetup chosenSetup = *setup;
        // The action captures copies of the ids and the setup, not references to this coroutine's
        // locals.
        GatedAction action = [client, fileId, serverId, chosenSetup](GateOptions gate) {
            return client->createComposeDeployment(fileId, chosenSetup.env, chosenSetup.metadata, serverId, gate);
        };
        QString prefix = QStringLiteral("Failed to start deployment");
        auto gated = runGatedAction(context, action, prefix, false);
        std::optional<DeploymentActionOutcome> outcome = co_await std::move(gated);
        // An empty outcome ends the flow here without a further message.
        if (!guard || !outcome)
            co_return;

        // 8. The outcome and the live status.
        if (outcome->isQueued())
            SnackBar::show(context, outcome->describe());
        // The service names shown in the preview are passed to the status page along with the
        // deployment id.
        QStringList names;
        for (const DeploymentPreviewService& s : preview.services)
            names.append(s.name);
        auto open = openDeploymentStatus(context, client, outcome->deploymentId, names, file.id, manage);
        co_await std::move(open);
    } catch (...) {
        // Nothing of a failed step may reach the event loop; each step reported its own failure.
    }
}
