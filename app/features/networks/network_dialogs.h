/*
 * Declares the dialog for creating a network and the dialog for connecting a container to one,
 * together with the coroutines that open them. Both derive from FormDialog and override validate,
 * for the input checks, and request, for the call to the control plane. Accessors expose the inner
 * widgets and, for the connect dialog, whether its container list has finished loading.
 */
#pragma once
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <optional>

class ApiClient;
class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class ServerPicker;
class TextField;

// Creates a network on one server: the given server, or one chosen from the server list.
class CreateNetworkDialog : public FormDialog {
    Q_OBJECT

public:
    CreateNetworkDialog(ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName,
        QWidget* parent = nullptr);

    QComboBox* serverBox() const { return servers_; }
    TextField* nameField() const { return name_; }
    QComboBox* driverBox() const { return driver_; }
    QCheckBox* internalBox() const { return internal_; }

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    ServerPicker* picker_;
    // Set in the constructor from the picker's box.
    QComboBox* servers_ = nullptr;
    TextField* name_;
    QComboBox* driver_;
    QCheckBox* internal_;
};

// Attaches one of a server's containers to a network.
class NetworkConnectDialog : public FormDialog {
    Q_OBJECT

public:
    NetworkConnectDialog(
        ApiClient* client, QString serverId, QString networkId, QString networkName, QWidget* parent = nullptr);

    QComboBox* containerBox() const { return containers_; }
    // True once the load has finished, including after an empty or failed listing.
    bool loaded() const { return loaded_; }

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    // Started from the constructor and not awaited there.
    QCoro::Task<void> loadContainers();

    ApiClient* client_;
    QString serverId_;
    QString networkId_;
    QStackedWidget* area_;
    QComboBox* containers_;
    QLabel* none_;
    // Becomes true only at the end of loadContainers, after the box is filled and the page chosen.
    bool loaded_ = false;
};

// Each completes with true when it created or connected something.
QCoro::Task<bool> showCreateNetworkDialog(
    QWidget* parent, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName);
QCoro::Task<bool> showNetworkConnectDialog(
    QWidget* parent, ApiClient* client, QString networkId, QString networkName, QString serverId);
