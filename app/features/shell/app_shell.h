#pragma once
#include <QWidget>
#include <functional>

class ApiClient;

// The frame of a signed-in or locally admitted window.
class AppShell : public QWidget {
    Q_OBJECT

public:
    AppShell(ApiClient* client, std::function<void()> onLogout, bool localAccess,
             std::function<void(bool loginRequired)> onAccessModeChanged, QWidget* parent = nullptr);

private:
    ApiClient* client_;
    std::function<void()> onLogout_;
    bool localAccess_;
    std::function<void(bool)> onAccessModeChanged_;
};
