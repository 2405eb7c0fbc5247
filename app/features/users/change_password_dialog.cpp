/*
 * Asks for the current password and a new one, and sends both to the API client's changePassword.
 * The FormDialog base is set up with the title, the button text, the failure prefix and width 360,
 * and runs the two overrides.
 */
#include "features/users/change_password_dialog.h"

#include "api/session_api.h"
#include "widgets/field_checks.h"
#include "widgets/text_field.h"

#include <QLineEdit>

ChangePasswordDialog::ChangePasswordDialog(ApiClient* client, QWidget* parent)
    : FormDialog(QStringLiteral("Change password"), QStringLiteral("Change"),
        QStringLiteral("Failed to change password: "), 360, parent)
    , client_(client)
{
    current_ = new TextField(QStringLiteral("Current password"));
    current_->edit()->setEchoMode(QLineEdit::Password);
    addField(current_);
    next_ = new TextField(QStringLiteral("New password"));
    next_->edit()->setEchoMode(QLineEdit::Password);
    addField(next_);
    current_->setFocus();
}

bool ChangePasswordDialog::validate()
{
    FieldChecks checks;
    checks.check(current_, current_->text().isEmpty() ? std::optional(QStringLiteral("Required")) : std::nullopt);
    // Only the new password's length is checked; it may be the same as the current one.
    checks.check(
        next_, next_->text().size() < 8 ? std::optional(QStringLiteral("At least 8 characters")) : std::nullopt);
    return checks.done();
}

QCoro::Task<FormDialog::Reply> ChangePasswordDialog::request()
{
    co_await client_->changePassword(current_->text(), next_->text());
    co_return Reply{};
}
