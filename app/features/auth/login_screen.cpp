#include "features/auth/login_screen.h"

#include "api/api_client.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LoginScreen::LoginScreen(ApiClient* client, std::function<void(const QString&)> onLoggedIn,
                         std::function<void(const QString&)> onLocalAccess, std::optional<QString> notice,
                         QWidget* parent)
    : QWidget(parent), client_(client), onLoggedIn_(std::move(onLoggedIn)), onLocalAccess_(std::move(onLocalAccess))
{
    auto* column = new QWidget(this);
    column->setMaximumWidth(360);
    auto* layout = new QVBoxLayout(column);
    auto* title = new QLabel(QStringLiteral("Vornick"), column);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (notice) {
        auto* label = new QLabel(*notice, column);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* form = new QFormLayout;
    email_ = new QLineEdit(column);
    password_ = new QLineEdit(column);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Email"), email_);
    form->addRow(QStringLiteral("Password"), password_);
    layout->addLayout(form);
    error_ = new QLabel(column);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #F0625A"));
    error_->hide();
    layout->addWidget(error_);
    login_ = new QPushButton(QStringLiteral("Log in"), column);
    layout->addWidget(login_);
    if (onLocalAccess_) {
        local_ = new QPushButton(QStringLiteral("Use this computer without signing in"), column);
        local_->setFlat(true);
        layout->addWidget(local_);
        connect(local_, &QPushButton::clicked, this, &LoginScreen::useLocalAccess);
    }
    connect(login_, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(password_, &QLineEdit::returnPressed, this, &LoginScreen::submit);

    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
}

void LoginScreen::setBusy(bool busy)
{
    login_->setEnabled(!busy);
    if (local_)
        local_->setEnabled(!busy);
}

void LoginScreen::submit()
{
    if (email_->text().isEmpty() || password_->text().isEmpty()) {
        error_->setText(QStringLiteral("Required"));
        error_->show();
        return;
    }
    setBusy(true);
    error_->hide();
    [](QPointer<LoginScreen> self, ApiClient* client, QString email, QString password) -> QCoro::Task<void> {
        try {
            const QString token = co_await client->login(email, password);
            if (self && self->onLoggedIn_)
                self->onLoggedIn_(token);
        } catch (...) {
            const QString text = errorText(std::current_exception());
            if (self) {
                self->error_->setText(QStringLiteral("Login failed: ") + text);
                self->error_->show();
            }
        }
        if (self)
            self->setBusy(false);
    }(QPointer<LoginScreen>(this), client_, email_->text().trimmed(), password_->text());
}

void LoginScreen::useLocalAccess()
{
    setBusy(true);
    error_->hide();
    [](QPointer<LoginScreen> self, ApiClient* client) -> QCoro::Task<void> {
        try {
            const QString token = co_await client->localSession();
            if (self && self->onLocalAccess_)
                self->onLocalAccess_(token);
        } catch (const ApiException& e) {
            if (self) {
                self->error_->setText(e.error);
                self->error_->show();
            }
        } catch (...) {
            const QString text = errorText(std::current_exception());
            if (self) {
                self->error_->setText(QStringLiteral("Could not reach the control plane: ") + text);
                self->error_->show();
            }
        }
        if (self)
            self->setBusy(false);
    }(QPointer<LoginScreen>(this), client_);
}
