#pragma once
#include <QWidget>

class ApiClient;

// The Deploy page's Git report tab: Git-linked deployments per environment. For now it shows its title.
class GitReportScreen : public QWidget {
    Q_OBJECT

public:
    GitReportScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool manage_;
};
