/*
 * Asks for one new password for the user given at construction, whose e-mail also completes the
 * title.
 */
#include "features/users/reset_password_dialog.h"

#include "api/session_api.h"
#include "widgets/field_checks.h"
#include "widgets/text_field.h"

#include <QLineEdit>

ResetPasswordDialog::ResetPasswordDialog(ApiClient* client, AppUser user, QWidget* parent)
    : FormDialog(QStringLiteral("Reset password for ") + user.email, QStringLiteral("Reset"),
        QStringLiteral("Failed to reset password: "), 360, parent)
    , client_(client)
    , user_(std::move(user))
{
    password_ = new TextField(QStringLiteral("New password"));
    password_->edit()->setEchoMode(QLineEdit::Password);
    addField(password_);
    password_->setFocus();
}

bool ResetPasswordDialog::validate()
{
    FieldChecks checks;
    // The same 8-unit minimum as in the other password dialogs.
    checks.check(password_,
        password_->text().size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> ResetPasswordDialog::request()
{
    // user_ is held by value, so the id sent is the one from when the dialog opened, even if the
    // list reloads meanwhile.
    co_await client_->resetUserPassword(user_.id, password_->text());
    co_return Reply{};
}
