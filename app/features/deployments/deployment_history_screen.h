#pragma once
#include <QWidget>

class ApiClient;

// The Deploy page's History tab: past and running deployments. For now it shows its title.
class DeploymentHistoryScreen : public QWidget {
    Q_OBJECT

public:
    DeploymentHistoryScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool manage_;
};
