#pragma once
#include "models/compose.h"

#include <QWidget>
#include <optional>

class ApiClient;

// Writes a new Compose file (no file) or changes a stored one; popped with true after a save.
// For now it shows its title.
class ComposeEditorScreen : public QWidget {
    Q_OBJECT

public:
    ComposeEditorScreen(ApiClient* client, std::optional<ComposeFile> file, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    std::optional<ComposeFile> file_;
};
