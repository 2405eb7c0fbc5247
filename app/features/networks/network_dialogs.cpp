/*
 * Provides two form dialogs for Docker networks and the coroutines that open them.
 * CreateNetworkDialog collects a server, a name, a driver and an internal flag, and its request
 * sends them to createNetwork. NetworkConnectDialog starts listing the server's containers from
 * its constructor, shows a spinner page meanwhile, then shows a container picker or a note that
 * none were found. Both requests turn an unsuccessful NetworkOpResult into a thrown
 * std::runtime_error through refuse. Each show function creates its dialog with delete-on-close
 * and completes with whether it was accepted.
 */
#include "features/networks/network_dialogs.h"

#include "api/containers_api.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "theme/app_text.h"
#include "widgets/field_checks.h"
#include "widgets/progress_spinner.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace network_dialogs {
namespace {

// The dialogs are 360 wide: the field column is that less the dialog's margins.
constexpr int fieldWidth = 312;

// A refused request: the control plane's error, or `fallback` when it gave none.
[[noreturn]] void refuse(const std::optional<QString>& error, const char* fallback)
{
    // An error that is present but empty counts as absent, so the user never gets a blank message:
    // error "" with fallback "Create failed" yields "Create failed".
    const QString text = error && !error->isEmpty() ? *error : QString::fromLatin1(fallback);
    throw std::runtime_error(text.toStdString());
}

} // namespace
} // namespace network_dialogs

CreateNetworkDialog::CreateNetworkDialog(
    ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName, QWidget* parent)
    : FormDialog(
        QStringLiteral("Create network"), QStringLiteral("Create"), QString(), network_dialogs::fieldWidth, parent)
    , client_(client)
{
    // serverBox() hands out the picker's own combo box, taken from the picker just below, rather
    // than a separate widget.
    picker_ = new ServerPicker(client, std::move(serverId), std::move(serverName), this);
    picker_->setObjectName(QStringLiteral("serverPicker"));
    servers_ = picker_->box();
    addField(picker_);
    name_ = new TextField(QStringLiteral("Name"), this);
    addField(name_);
    driver_ = new QComboBox(this);
    driver_->setObjectName(QStringLiteral("driverBox"));
    // QComboBox makes the first item added current, so "bridge" is preselected.
    driver_->addItems({QStringLiteral("bridge"), QStringLiteral("overlay"), QStringLiteral("macvlan")});
    addField(ServerPicker::labelled(QStringLiteral("Driver"), driver_, this));
    internal_ = new QCheckBox(QStringLiteral("Internal (no external connectivity)"), this);
    addField(internal_);
}

bool CreateNetworkDialog::validate()
{
    // Both the picker and the name field go through one shared check that reports the combined
    // message.
    return checkServerAndName(picker_, name_, QStringLiteral("Server and name are required"));
}

QCoro::Task<FormDialog::Reply> CreateNetworkDialog::request()
{
    // With no server chosen, an empty id is sent.
    const QString serverId = picker_->serverId().value_or(QString());
    // Surrounding spaces never reach the control plane.
    const QString name = name_->text().trimmed();
    const NetworkOpResult result
        = co_await client_->createNetwork(serverId, driver_->currentText(), internal_->isChecked(), name);
    // refuse always throws, so the co_return below is reached only on success.
    if (!result.success)
        network_dialogs::refuse(result.error, "Create failed");
    co_return Reply{};
}

NetworkConnectDialog::NetworkConnectDialog(
    ApiClient* client, QString serverId, QString networkId, QString networkName, QWidget* parent)
    : FormDialog(QStringLiteral("Connect a container to ") + networkName, QStringLiteral("Connect"), QString(),
        network_dialogs::fieldWidth, parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , networkId_(std::move(networkId))
{
    // The title carries the network's name: never read it as markup.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The stack's pages are used by index elsewhere: 0 is the spinner, 1 the labelled container
    // box, 2 the "none found" note. loadContainers and validate depend on this insertion order.
    area_ = new QStackedWidget(this);
    auto* loading = new QWidget(area_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(24, loading), 0, Qt::AlignCenter);
    area_->addWidget(loading);
    containers_ = new QComboBox;
    containers_->setObjectName(QStringLiteral("containerBox"));
    containers_->setPlaceholderText(QStringLiteral("Choose a container"));
    area_->addWidget(ServerPicker::labelled(QStringLiteral("Container"), containers_, area_));
    none_ = AppText::label(QStringLiteral("No containers found on this server."), AppText::bodyMedium(), area_);
    area_->addWidget(none_);
    addField(area_);
    // Loading starts while the dialog is being built, and page 0 stays shown until it finishes.
    runDetached(loadContainers());
}

QCoro::Task<void> NetworkConnectDialog::loadContainers()
{
    // The dialog deletes itself on close and may be gone when the listing returns; the guard then
    // reads null, and nothing touches the widgets.
    QPointer<NetworkConnectDialog> guard(this);
    QList<FleetContainer> list;
    // Built before the co_await: GCC 12 mishandles a braced temporary across a suspension point.
    ContainerListFilter filter;
    // The filter limits the listing to this dialog's server.
    filter.serverId = serverId_;
    try {
        list = co_await client_->listContainers(filter);
    } catch (...) {
        // A failed list reads as no containers.
    }
    if (!guard)
        co_return;
    for (const FleetContainer& c : list)
        containers_->addItem(c.container.name, c.container.containerId);
    // Nothing is preselected, so the placeholder shows and the user has to choose.
    containers_->setCurrentIndex(-1);
    // An empty list selects page 2, whether the server has no containers or the request failed.
    area_->setCurrentIndex(list.isEmpty() ? 2 : 1);
    // Also set when the list was empty or the request failed.
    loaded_ = true;
}

bool NetworkConnectDialog::validate()
{
    // missing holds a message only while no container is selected.
    const std::optional<QString> missing
        = containers_->currentIndex() < 0 ? std::optional(QStringLiteral("Select a container")) : std::nullopt;
    // While the list loads, or when it found none, there is no field to show it at.
    if (area_->currentIndex() != 1) {
        // The message goes to the dialog as a whole. While loading, currentIndex is -1, so
        // validate reports "Select a container" and returns false.
        if (missing)
            showFailure(*missing);
        return !missing;
    }
    // On page 1 the message is attached to the container box itself, and done() gives the overall
    // result.
    FieldChecks checks;
    checks.check(FieldMessage::of(containers_), missing);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> NetworkConnectDialog::request()
{
    // The id stored as item data when the list was filled.
    const QString containerId = containers_->currentData().toString();
    const NetworkOpResult result = co_await client_->connectContainerToNetwork(serverId_, networkId_, containerId);
    if (!result.success)
        network_dialogs::refuse(result.error, "Connect failed");
    co_return Reply{};
}

QCoro::Task<bool> showCreateNetworkDialog(
    QWidget* parent, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName)
{
    auto* dialog = new CreateNetworkDialog(client, std::move(serverId), std::move(serverName), parent);
    // The dialog deletes itself once closed, so neither function deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Completes with true only for QDialog::Accepted; a rejected or closed dialog gives false.
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}

QCoro::Task<bool> showNetworkConnectDialog(
    QWidget* parent, ApiClient* client, QString networkId, QString networkName, QString serverId)
{
    auto* dialog
        = new NetworkConnectDialog(client, std::move(serverId), std::move(networkId), std::move(networkName), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}
