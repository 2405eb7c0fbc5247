#pragma once
#include "models/server.h"

#include <QString>
#include <QWidget>

class ApiClient;

// One container's detail and actions, opened on a tab. For now it shows its title.
class ContainerDetailScreen : public QWidget {
    Q_OBJECT

public:
    ContainerDetailScreen(ApiClient* client, QString serverId, QString serverName, ContainerInfo container,
        bool isAdmin, int initialTab = 0, QWidget* parent = nullptr);

    const ContainerInfo& container() const { return container_; }
    QString serverId() const { return serverId_; }

private:
    ApiClient* client_;
    QString serverId_;
    QString serverName_;
    ContainerInfo container_;
    bool isAdmin_;
    int initialTab_;
};
