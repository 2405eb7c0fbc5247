#pragma once
#include <QWidget>

class ApiClient;

// The Deployment Management module page. For now it shows the module's title; the Compose stacks comes later.
class DockerComposeScreen : public QWidget {
    Q_OBJECT

public:
    DockerComposeScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
