/*
 * Builds the confirmation dialog: a heading taken from the window title, an explanation, a masked
 * password field and a Cancel / Require login footer. Cancel rejects; the confirm button or Return
 * in the field accepts, and password() then reads the field's current text.
 */
#include "features/settings/require_login_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RequireLoginDialog::RequireLoginDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Require login on this computer?"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // The heading reuses the window title, so the two always match.
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));
    auto* text = AppText::label(QStringLiteral("Enter your admin password to confirm you can sign in. If you do not "
                                               "know it, reset your password in Users first."),
        AppText::bodyMedium(), this);
    text->setWordWrap(true);
    text->setMaximumWidth(400);
    layout->addWidget(text);
    auto* field = new TextField(QStringLiteral("Admin password"), this);
    password_ = field->edit();
    password_->setObjectName(QStringLiteral("adminPassword"));
    password_->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);

    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), QStringLiteral("Require login"));
    layout->addLayout(foot.row);

    connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(foot.confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Return accepts even with an empty field; the dialog does not check the password, it only
    // hands the text to the caller.
    connect(password_, &QLineEdit::returnPressed, this, &QDialog::accept);
    password_->setFocus();
}

QString RequireLoginDialog::password() const
{
    return password_->text();
}
