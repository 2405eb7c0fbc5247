#pragma once
#include <QWidget>

class ApiClient;

// The Deploy page's Governance tab: approvals, environment policies and the audit trail. For now it shows its title.
class GovernanceScreen : public QWidget {
    Q_OBJECT

public:
    GovernanceScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool manage_;
};
