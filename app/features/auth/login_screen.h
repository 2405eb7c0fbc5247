#pragma once
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class BusyButton;
class QLabel;
class QPushButton;
class TextField;

// The sign-in page: e-mail and password, and local access when the control
// plane's address allows it. Failures stay on the page until the next attempt.
class LoginScreen : public QWidget {
    Q_OBJECT

public:
    LoginScreen(ApiClient* client, std::function<void(const QString& token)> onLoggedIn,
        std::function<void(const QString& token)> onLocalAccess /* empty when local access is impossible */,
        std::optional<QString> notice, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> submit();
    QCoro::Task<void> useLocalAccess();
    bool validate();
    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);

    ApiClient* client_;
    std::function<void(const QString&)> onLoggedIn_;
    std::function<void(const QString&)> onLocalAccess_;
    TextField* email_;
    TextField* password_;
    QLabel* error_;
    BusyButton* login_;
    QPushButton* local_ = nullptr;
    bool busy_ = false;
};
