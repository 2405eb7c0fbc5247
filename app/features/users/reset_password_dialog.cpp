#include "features/users/reset_password_dialog.h"

#include "api/api_client.h"
#include "widgets/busy_button.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ResetPasswordDialog::ResetPasswordDialog(ApiClient* client, AppUser user, QWidget* parent)
    : QDialog(parent), client_(client), user_(std::move(user))
{
    setWindowTitle(QStringLiteral("Reset password for ") + user_.email);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* title = AppText::label(windowTitle(), AppText::headlineSmall(), this);
    title->setWordWrap(true);
    title->setMaximumWidth(360);
    layout->addWidget(title);

    auto* form = new QWidget(this);
    form->setFixedWidth(360);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    password_ = new TextField(QStringLiteral("New password"), form);
    password_->edit()->setEchoMode(QLineEdit::Password);
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(QColor::fromRgba(0xFFF0625A)), form);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setWordWrap(true);
    error_->hide();
    fields->addWidget(password_);
    fields->addWidget(error_);
    layout->addWidget(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    cancel_->setAutoDefault(false);
    reset_ = new BusyButton(QStringLiteral("Reset"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(reset_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, [this] { submit(); });
    connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    password_->setFocus();
}

void ResetPasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy);
    reset_->setBusy(busy);
}

QCoro::Task<void> ResetPasswordDialog::submit()
{
    if (busy_)
        co_return;
    const QString password = password_->text();
    password_->setError(password.size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    if (password_->error())
        co_return;
    setBusy(true);
    error_->hide();
    QPointer<ResetPasswordDialog> guard(this);
    try {
        co_await client_->resetUserPassword(user_.id, password);
        if (!guard)
            co_return;
        accept();
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        error_->setText(QStringLiteral("Failed to reset password: ") + errorText(e));
        error_->show();
    }
    if (guard)
        setBusy(false);
}
