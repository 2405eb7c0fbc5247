#pragma once
#include <QString>
#include <QWidget>

class ApiClient;

// The application catalog for deploying to one server, titled "Deploy to " + the server's name. For now
// it shows its title; leaving it yields no deployment.
class CatalogScreen : public QWidget {
    Q_OBJECT

public:
    CatalogScreen(ApiClient* client, QString serverId, QString serverName, QWidget* parent = nullptr);

    QString serverId() const { return serverId_; }

private:
    ApiClient* client_;
    QString serverId_;
};
