#pragma once
#include "models/json.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class ApiClient;
class QLabel;
class QStackedWidget;
class ToggleSwitch;

// The Settings module: whether users on the control plane's own computer must sign in. A change
// on a local listener ends the session through the session gate's access-mode callback.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    SettingsScreen(
        ApiClient* client, std::function<void(bool loginRequired)> onAccessModeChanged, QWidget* parent = nullptr);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> change(bool requireLogin);
    void showSettings(const Json& settings);
    void updateSwitch();

    ApiClient* client_;
    std::function<void(bool)> onAccessModeChanged_;
    Json settings_;
    bool busy_ = false;
    // The settings are loaded once, when the page opens.
    LoadSlot load_{LoadWinner::NewestStarted};

    QStackedWidget* body_;
    QLabel* loading_;
    QLabel* failed_;
    QLabel* subtitle_;
    ToggleSwitch* switch_;
};
