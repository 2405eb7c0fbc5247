#pragma once
#include <QWidget>
#include <functional>
#include <optional>

class ApiClient;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in page: e-mail and password, and local access when the control
// plane's address allows it.
class LoginScreen : public QWidget {
    Q_OBJECT

public:
    LoginScreen(ApiClient* client, std::function<void(const QString& token)> onLoggedIn,
                std::function<void(const QString& token)> onLocalAccess /* empty when local access is impossible */,
                std::optional<QString> notice, QWidget* parent = nullptr);

private:
    void submit();
    void useLocalAccess();
    void setBusy(bool busy);

    ApiClient* client_;
    std::function<void(const QString&)> onLoggedIn_;
    std::function<void(const QString&)> onLocalAccess_;
    QLineEdit* email_;
    QLineEdit* password_;
    QLabel* error_;
    QPushButton* login_;
    QPushButton* local_ = nullptr;
};
