#pragma once
#include <QWidget>

class ApiClient;

// The Databases module page. For now it shows the module's title; the database catalog comes later.
class DatabaseMarketplaceScreen : public QWidget {
    Q_OBJECT

public:
    DatabaseMarketplaceScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    bool isAdmin_;
};
