#pragma once
#include <QWidget>

class ApiClient;

// The Networks module page. For now it shows the module's title; the network list comes later.
class NetworkListScreen : public QWidget {
    Q_OBJECT

public:
    NetworkListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
