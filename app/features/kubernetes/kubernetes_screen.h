#pragma once
#include <QWidget>

class ApiClient;

// The Kubernetes module page. For now it shows the module's title; the cluster list comes later.
class KubernetesScreen : public QWidget {
    Q_OBJECT

public:
    KubernetesScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
