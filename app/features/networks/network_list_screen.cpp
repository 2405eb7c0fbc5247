#include "features/networks/network_list_screen.h"

#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "features/networks/network_dialogs.h"
#include "features/networks/network_table_model.h"
#include "models/share_unchanged.h"
#include "widgets/app_bar.h"
#include "widgets/column_fitter.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/state_message.h"
#include "widgets/table_frame.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace network_list_screen {
namespace {

// An answer made ready for the page on the thread pool.
struct Answer {
    QList<NetworkRow> rows;
    KnownServers servers; // the servers the networks name, in their order
};

} // namespace
} // namespace network_list_screen

NetworkListScreen::NetworkListScreen(ApiClient* client, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PrimaryAction create(
        QStringLiteral("Create network"), AppIcons::Ref("add"), [this] { runDetached(openCreate()); });
    auto* appBar = new AppBar(this, QStringLiteral("Networks"));
    if (isAdmin_)
        appBar->addTrailing(create.appBarAction(appBar));
    layout->addWidget(appBar);
    // The intro scrolls away with the list.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->addWidget(
        new PageIntro(QStringLiteral("Docker networks on each server. Containers on the same network "
                                     "can reach each other by name."),
            {}, nullptr, this));
    page->headerLayout()->addSpacing(12);

    body_ = new QStackedWidget(page);
    loading_ = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new ProgressSpinner(36, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);

    content_ = new QWidget(body_);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(16, 0, 16, 0);
    contentLayout->setSpacing(12);
    chips_ = new ServerChipRow([this](std::optional<QString> id) { choose(std::move(id)); }, content_);
    contentLayout->addWidget(chips_);
    listArea_ = new QStackedWidget(content_);
    model_ = new NetworkTableModel(this);
    model_->setReadOnly(!isAdmin_);
    table_ = new TableFrame(listArea_);
    table_->setModel(model_);
    table_->setExpanderColumn(NetworkTableModel::Expander);
    table_->setActionColumn(NetworkTableModel::Actions);
    fitColumnsToWidth(table_, {40, 0, 160, 110, 90, 90, 110, 100}, NetworkTableModel::Name, 220);
    connect(table_, &TableFrame::actionTriggered, this, &NetworkListScreen::onAction);
    listArea_->addWidget(table_);
    contentLayout->addWidget(listArea_, 1);
    body_->addWidget(content_);
    page->setBody(body_);
    page->follow(table_);
    layout->addWidget(page, 1);

    if (isAdmin_)
        create.fab(this);
    refresh();
}

void NetworkListScreen::refresh()
{
    runDetached(load());
}

void NetworkListScreen::choose(std::optional<QString> serverId)
{
    selected_ = std::move(serverId);
    refresh();
}

QCoro::Task<void> NetworkListScreen::load()
{
    QPointer<NetworkListScreen> guard(this);
    const LoadSlot::Ticket ticket = slot_.start();
    showResult();
    try {
        const QString serverId = selected_.value_or(QString());
        QList<NetworkSummary> networks = co_await client_->listNetworks(serverId);
        if (!guard)
            co_return;
        // The rows and the servers they name are worked out off the UI thread too.
        auto prepare = runOffThread([networks = std::move(networks), shown = model_->rows()]() mutable {
            network_list_screen::Answer answer;
            for (const NetworkSummary& n : std::as_const(networks))
                answer.servers.record(n.serverId, n.serverName);
            answer.rows = networkRows(std::move(networks));
            shareUnchanged(
                answer.rows, shown, [](const NetworkRow& r) -> const QString& { return r.key; },
                &NetworkTableModel::sameRow);
            shown = {};
            return answer;
        });
        network_list_screen::Answer answer = co_await std::move(prepare);
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            for (const auto& [id, name] : answer.servers.entries())
                known_.record(id, name);
            model_->setRows(std::move(answer.rows));
            error_ = nullptr;
        }
    } catch (...) {
        if (!guard)
            co_return;
        if (slot_.finish(ticket)) {
            error_ = std::current_exception();
        }
    }
    if (guard && slot_.isCurrent(ticket))
        showResult();
}

void NetworkListScreen::showResult()
{
    if (message_) {
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
    if (slot_.busy()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (error_) {
        message_ = StateMessage::error(
            error_, [this] { refresh(); }, QStringLiteral("networks"), body_);
        body_->addWidget(message_);
        body_->setCurrentWidget(message_);
        return;
    }
    chips_->setServers(known_, selected_);
    table_->resetView();
    if (model_->rowCount() == 0) {
        std::function<void()> onCreate;
        if (isAdmin_)
            onCreate = [this] { runDetached(openCreate()); };
        message_ = new StateMessage(AppIcons::Ref("hub"),
            selected_ ? QStringLiteral("No networks on this server") : QStringLiteral("No networks yet"),
            QStringLiteral("Custom networks let containers reach each other by name. Docker's built-in networks "
                           "appear once a server has reported in."),
            isAdmin_ ? std::optional(QStringLiteral("Create network")) : std::nullopt, AppIcons::Ref("add"),
            std::move(onCreate), false, listArea_);
        listArea_->addWidget(message_);
        listArea_->setCurrentWidget(message_);
    } else {
        listArea_->setCurrentWidget(table_);
    }
    body_->setCurrentWidget(content_);
}

void NetworkListScreen::onAction(const QModelIndex& index, const QString& key)
{
    const NetworkSummary* network = model_->networkAt(index);
    if (!network || !isAdmin_)
        return;
    if (key == QLatin1String("connect"))
        runDetached(openConnect(*network));
    else if (key == QLatin1String("remove"))
        runDetached(removeNetwork(*network));
    else if (key == QLatin1String("disconnect"))
        runDetached(disconnect(*network, model_->containerIdAt(index)));
}

QCoro::Task<void> NetworkListScreen::openCreate()
{
    QPointer<NetworkListScreen> guard(this);
    std::optional<QString> name;
    if (selected_)
        name = known_.nameOf(*selected_);
    const bool created = co_await showCreateNetworkDialog(this, client_, selected_, name);
    if (guard && created)
        refresh();
}

QCoro::Task<void> NetworkListScreen::openConnect(NetworkSummary network)
{
    QPointer<NetworkListScreen> guard(this);
    const bool connected = co_await showNetworkConnectDialog(this, client_, network.id, network.name, network.serverId);
    if (guard && connected)
        refresh();
}

QCoro::Task<void> NetworkListScreen::removeNetwork(NetworkSummary network)
{
    QPointer<NetworkListScreen> guard(this);
    QString text = QStringLiteral("This permanently deletes \"") + network.name + QStringLiteral("\" from ")
        + network.serverName + QLatin1Char('.');
    if (!network.containerIds.isEmpty())
        text += QStringLiteral("\n\nIt currently has ") + QString::number(network.containerIds.size())
            + QStringLiteral(" container(s) attached — removal will fail until they are disconnected.");
    auto* dialog = new ConfirmDialog(QStringLiteral("Remove network?"), text, QStringLiteral("Remove"), true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int answer = co_await showDialog(dialog);
    if (!guard || answer != QDialog::Accepted)
        co_return;
    try {
        const NetworkOpResult result = co_await client_->removeNetwork(network.serverId, network.id);
        if (!guard)
            co_return;
        if (!result.success) {
            SnackBar::show(this, result.error.value_or(QStringLiteral("Remove failed")));
            co_return;
        }
        refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to remove network: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> NetworkListScreen::disconnect(NetworkSummary network, QString containerId)
{
    QPointer<NetworkListScreen> guard(this);
    try {
        const NetworkOpResult result
            = co_await client_->disconnectContainerFromNetwork(network.serverId, network.id, containerId);
        if (!guard)
            co_return;
        if (!result.success) {
            SnackBar::show(this, result.error.value_or(QStringLiteral("Disconnect failed")));
            co_return;
        }
        refresh();
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Disconnect failed: ") + errorText(std::current_exception()));
    }
}
