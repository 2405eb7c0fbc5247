#include "features/users/change_password_dialog.h"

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

ChangePasswordDialog::ChangePasswordDialog(ApiClient* client, QWidget* parent) : QDialog(parent), client_(client)
{
    setWindowTitle(QStringLiteral("Change password"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));

    auto* form = new QWidget(this);
    form->setFixedWidth(360);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    current_ = new TextField(QStringLiteral("Current password"), form);
    current_->edit()->setEchoMode(QLineEdit::Password);
    next_ = new TextField(QStringLiteral("New password"), form);
    next_->edit()->setEchoMode(QLineEdit::Password);
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(QColor::fromRgba(0xFFF0625A)), form);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setWordWrap(true);
    error_->hide();
    fields->addWidget(current_);
    fields->addWidget(next_);
    fields->addWidget(error_);
    layout->addWidget(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    cancel_->setAutoDefault(false);
    change_ = new BusyButton(QStringLiteral("Change"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(change_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(change_, &QPushButton::clicked, this, [this] { submit(); });
    connect(next_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    current_->setFocus();
}

void ChangePasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy);
    change_->setBusy(busy);
}

QCoro::Task<void> ChangePasswordDialog::submit()
{
    if (busy_)
        co_return;
    const QString current = current_->text();
    const QString next = next_->text();
    current_->setError(current.isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt);
    next_->setError(next.size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    if (current_->error() || next_->error())
        co_return;
    setBusy(true);
    error_->hide();
    QPointer<ChangePasswordDialog> guard(this);
    try {
        co_await client_->changePassword(current, next);
        if (!guard)
            co_return;
        accept();
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        error_->setText(QStringLiteral("Failed to change password: ") + errorText(e));
        error_->show();
    }
    if (guard)
        setBusy(false);
}
