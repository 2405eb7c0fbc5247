#include "features/users/add_user_dialog.h"

#include "api/api_client.h"
#include "widgets/busy_button.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AddUserDialog::AddUserDialog(ApiClient* client, QWidget* parent) : QDialog(parent), client_(client)
{
    setWindowTitle(QStringLiteral("Add user"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));

    auto* form = new QWidget(this);
    form->setFixedWidth(400);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    email_ = new TextField(QStringLiteral("Email"), form);
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    password_ = new TextField(QStringLiteral("Password"), form);
    password_->edit()->setEchoMode(QLineEdit::Password);
    auto* roleLabel = AppText::label(QStringLiteral("Role"), AppText::bodySmall(), form);
    role_ = new QComboBox(form);
    role_->setObjectName(QStringLiteral("role"));
    role_->setAccessibleName(QStringLiteral("Role"));
    role_->addItem(QStringLiteral("Admin"), QStringLiteral("admin"));
    role_->addItem(QStringLiteral("Viewer"), QStringLiteral("viewer"));
    role_->setCurrentIndex(1);
    roleLabel->setBuddy(role_);
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(QColor::fromRgba(0xFFF0625A)), form);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setWordWrap(true);
    error_->hide();
    fields->addWidget(email_);
    fields->addWidget(password_);
    auto* role = new QVBoxLayout;
    role->setSpacing(4);
    role->addWidget(roleLabel);
    role->addWidget(role_);
    fields->addLayout(role);
    fields->addWidget(error_);
    layout->addWidget(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    cancel_->setAutoDefault(false);
    create_ = new BusyButton(QStringLiteral("Create"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, [this] { submit(); });
    email_->setFocus();
}

void AddUserDialog::setBusy(bool busy)
{
    busy_ = busy;
    cancel_->setEnabled(!busy);
    create_->setBusy(busy);
}

QCoro::Task<void> AddUserDialog::submit()
{
    if (busy_)
        co_return;
    const QString email = email_->text();
    const QString password = password_->text();
    const QString role = role_->currentData().toString();
    email_->setError(email.isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt);
    password_->setError(password.size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    if (email_->error() || password_->error())
        co_return;
    setBusy(true);
    error_->hide();
    QPointer<AddUserDialog> guard(this);
    try {
        co_await client_->createUser(email.trimmed(), password, role);
        if (!guard)
            co_return;
        accept();
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        error_->setText(QStringLiteral("Failed to create user: ") + errorText(e));
        error_->show();
    }
    if (guard)
        setBusy(false);
}
