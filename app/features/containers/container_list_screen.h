#pragma once
#include <QWidget>

class ApiClient;

// The Container Management module page. For now it shows the module's title; the container list comes later.
class ContainerListScreen : public QWidget {
    Q_OBJECT

public:
    ContainerListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
