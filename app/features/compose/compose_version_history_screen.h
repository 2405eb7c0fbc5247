#pragma once
#include "models/compose.h"

#include <QWidget>

class ApiClient;

// The stored versions of one Compose file; popped with true after a restore. For now it shows its title.
class ComposeVersionHistoryScreen : public QWidget {
    Q_OBJECT

public:
    ComposeVersionHistoryScreen(ApiClient* client, ComposeFile file, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    ComposeFile file_;
};
