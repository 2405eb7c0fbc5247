#pragma once
#include <QString>
#include <QWidget>

class ApiClient;

// A terminal pane on a container or, with `hostShell`, on the host of a server. For now it names
// what it is attached to; the live terminal comes later.
class ContainerTerminalScreen : public QWidget {
    Q_OBJECT

public:
    ContainerTerminalScreen(ApiClient* client, QString serverId, QString containerId, QString displayName,
        bool hostShell, QWidget* parent = nullptr);

    QString serverId() const { return serverId_; }
    QString containerId() const { return containerId_; }
    QString displayName() const { return displayName_; }
    bool hostShell() const { return hostShell_; }

private:
    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString displayName_;
    bool hostShell_;
};
