/*
 * Collects an e-mail, a password and a role for a new account and sends them to the API client's
 * createUser. The FormDialog base is built with the title, the button text, the failure prefix and
 * width 400, and supplies the frame. This class adds the three fields and overrides the validate()
 * and request() hooks.
 */
#include "features/users/add_user_dialog.h"

#include "api/session_api.h"
#include "theme/app_text.h"
#include "widgets/field_checks.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AddUserDialog::AddUserDialog(ApiClient* client, QWidget* parent)
    : FormDialog(
        QStringLiteral("Add user"), QStringLiteral("Create"), QStringLiteral("Failed to create user: "), 400, parent)
    , client_(client)
{
    email_ = new TextField(QStringLiteral("Email"));
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addField(email_);
    password_ = new TextField(QStringLiteral("Password"));
    password_->edit()->setEchoMode(QLineEdit::Password);
    addField(password_);

    auto* role = new QWidget;
    auto* roleLayout = new QVBoxLayout(role);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    roleLayout->setSpacing(4);
    auto* roleLabel = AppText::label(QStringLiteral("Role"), AppText::bodySmall(), role);
    role_ = new QComboBox(role);
    role_->setObjectName(QStringLiteral("role"));
    role_->setAccessibleName(QStringLiteral("Role"));
    // The item data, not the visible text, is what request() sends as the role, so "Viewer" goes
    // out as "viewer".
    role_->addItem(QStringLiteral("Admin"), QStringLiteral("admin"));
    role_->addItem(QStringLiteral("Viewer"), QStringLiteral("viewer"));
    // Index 1 makes Viewer the role a new account starts with.
    role_->setCurrentIndex(1);
    roleLabel->setBuddy(role_);
    roleLayout->addWidget(roleLabel);
    roleLayout->addWidget(role_);
    addField(role);
    email_->setFocus();
}

bool AddUserDialog::validate()
{
    FieldChecks checks;
    // The e-mail only has to be non-empty; its form is not checked here.
    checks.check(email_, email_->text().isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt);
    checks.check(password_,
        password_->text().size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> AddUserDialog::request()
{
    // The e-mail is trimmed, but the password is sent exactly as typed, spaces included. If
    // createUser throws, the exception leaves request() before the empty Reply is returned.
    co_await client_->createUser(email_->text().trimmed(), password_->text(), role_->currentData().toString());
    co_return Reply{};
}
