#pragma once
#include <QWidget>

class ApiClient;

// The Servers module page. For now it shows the module's title; the server list comes later.
class ServerListScreen : public QWidget {
    Q_OBJECT

public:
    ServerListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
