#pragma once
#include <QWidget>

class ApiClient;

// The Deploy page's Config tab: where each kind of setting is edited, above the variable groups.
class ConfigurationTab : public QWidget {
    Q_OBJECT

public:
    explicit ConfigurationTab(ApiClient* client, QWidget* parent = nullptr);
};
