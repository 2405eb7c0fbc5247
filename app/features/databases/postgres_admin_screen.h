#pragma once
#include "models/database.h"

#include <QWidget>

class ApiClient;

// The administration page of one managed PostgreSQL instance. For now it shows its title.
class PostgresAdminScreen : public QWidget {
    Q_OBJECT

public:
    PostgresAdminScreen(ApiClient* client, DatabaseInstance instance, bool manage, QWidget* parent = nullptr);

    const DatabaseInstance& instance() const { return instance_; }
    bool manage() const { return manage_; }

private:
    ApiClient* client_;
    DatabaseInstance instance_;
    bool manage_;
};
