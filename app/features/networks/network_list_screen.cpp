/*
 * Builds the Networks screen: an app bar, then a ListPage that holds a table over a
 * NetworkTableModel, and for administrators a create action in both the bar and a floating button.
 * The page is given the model, the client, ApiClient::listNetworks and networkRows as its source,
 * and refresh starts the first load. Table row actions arrive at onAction, which acts only for
 * administrators. Connect and create go through dialogs whose tasks are handed to reloadAfter,
 * removal asks for confirmation first, and disconnect goes straight to the API through runAction.
 */
#include "features/networks/network_list_screen.h"

#include "api/api_client.h"
#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "features/networks/network_dialogs.h"
#include "features/networks/network_table_model.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/primary_action.h"
#include "widgets/show_dialog.h"
#include "widgets/table_frame.h"

#include <QPointer>
#include <QVBoxLayout>

NetworkListScreen::NetworkListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : ListScreen(client, isAdmin, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One PrimaryAction supplies both the app bar action and the floating button, and both call
    // openCreate.
    const PrimaryAction create(QStringLiteral("Create network"), AppIcons::Ref("add"), [this] { openCreate(); });
    auto* appBar = new AppBar(this, QStringLiteral("Networks"));
    if (isAdmin_)
        appBar->addTrailing(create.appBarAction(appBar));
    layout->addWidget(appBar);
    page_ = new ListPage(QStringLiteral("networks"),
        QStringLiteral("Docker networks on each server. Containers on the same network "
                       "can reach each other by name."),
        nullptr, this);
    model_ = new NetworkTableModel(this);
    // Non-administrators get a read-only model, which offers no row actions.
    model_->setReadOnly(!isAdmin_);
    // The name takes what the other columns leave; the scope, the internal flag, the driver and then the
    // number of containers give way on narrow tables, so the row actions stay in view down to 560 px.
    TableFrame* table = page_->addTable(model_,
        {.widths = {40, 0, 160, 110, 90, 90, 110, 80},
            .fill = NetworkTableModel::Name,
            .fillMinimum = 180,
            .givesWay = {NetworkTableModel::Scope, NetworkTableModel::Internal, NetworkTableModel::Driver,
                NetworkTableModel::Containers},
            .actions = NetworkTableModel::Actions},
        QStringLiteral("Networks"));
    table->setExpanderColumn(NetworkTableModel::Expander);
    // A long name keeps both its ends in view; its tooltip gives it whole.
    table->setTextElideMode(Qt::ElideMiddle);
    connect(table, &TableFrame::actionTriggered, this, &NetworkListScreen::onAction);
    // Called each time the page is empty, so the title follows the currently selected server.
    page_->setEmptyState([this] { return emptyState(); });
    // networkRows turns each answer into keyed rows; its header permits it on any thread.
    page_->setSource(model_, client_, &ApiClient::listNetworks, &networkRows);
    layout->addWidget(page_, 1);

    // Created after the layout is complete.
    if (isAdmin_)
        create.fab(this);
    refresh();
}

EmptyState NetworkListScreen::emptyState()
{
    // Non-administrators get no callback and no button label, so the empty state offers no create
    // button.
    std::function<void()> onCreate;
    if (isAdmin_)
        onCreate = [this] { openCreate(); };
    return {AppIcons::Ref("hub"),
        page_->selectedServer() ? QStringLiteral("No networks on this server") : QStringLiteral("No networks yet"),
        QStringLiteral("Custom networks let containers reach each other by name. Docker's built-in networks "
                       "appear once a server has reported in."),
        isAdmin_ ? std::optional(QStringLiteral("Create network")) : std::nullopt, AppIcons::Ref("add"),
        std::move(onCreate)};
}

void NetworkListScreen::onAction(const QModelIndex& index, const QString& key)
{
    const NetworkSummary* network = model_->networkAt(index);
    // Checked again here even though a read-only model offers no actions.
    if (!network || !isAdmin_)
        return;
    if (key == QLatin1String("connect"))
        page_->reloadAfter(showNetworkConnectDialog(this, client_, network->id, network->name, network->serverId));
    else if (key == QLatin1String("remove"))
        runDetached(removeNetwork(*network));
    else if (key == QLatin1String("disconnect"))
        page_->runAction(
            client_->disconnectContainerFromNetwork(network->serverId, network->id, model_->containerIdAt(index)),
            QStringLiteral("Disconnect failed"), QStringLiteral("Disconnect failed: "));
}

void NetworkListScreen::openCreate()
{
    // The page's selected server, when there is one, comes preselected in the dialog.
    page_->reloadAfter(showCreateNetworkDialog(this, client_, page_->selectedServer(), page_->selectedServerName()));
}

QCoro::Task<void> NetworkListScreen::removeNetwork(NetworkSummary network)
{
    // The screen can be destroyed while the confirmation is open; the guard is checked before the
    // page is used again.
    QPointer<NetworkListScreen> guard(this);
    QString text = QStringLiteral("This permanently deletes \"") + network.name + QStringLiteral("\" from ")
        + network.serverName + QLatin1Char('.');
    // Example: with 3 attached containers the text adds "It currently has 3 container(s)
    // attached".
    if (!network.containerIds.isEmpty())
        text += QStringLiteral("\n\nIt currently has ") + QString::number(network.containerIds.size())
            + QStringLiteral(" container(s) attached — removal will fail until they are disconnected.");
    auto* dialog = new ConfirmDialog(
        QStringLiteral("Remove network?"), text, QStringLiteral("Remove"), FootAction::Destroys, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showDialog(dialog);
    const int answer = co_await std::move(shown);
    // A screen destroyed meanwhile, or any answer other than Accepted, leaves the network in
    // place.
    if (guard && answer == QDialog::Accepted)
        page_->runAction(client_->removeNetwork(network.serverId, network.id), QStringLiteral("Remove failed"),
            QStringLiteral("Failed to remove network: "));
}
