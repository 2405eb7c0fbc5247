#pragma once
#include <QWidget>

class ApiClient;

// The Alerts module page. For now it shows the module's title; the alert rules and alerts come later.
class AlertsScreen : public QWidget {
    Q_OBJECT

public:
    AlertsScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
