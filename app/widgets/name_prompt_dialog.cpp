/*
 * Builds a prompt for one name: a heading, a labelled field that starts with the proposal, and a
 * Cancel and confirm foot wired to reject and accept. name() reads the answer after the dialog
 * closes.
 */
#include "widgets/name_prompt_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NamePromptDialog::NamePromptDialog(const QString& title, const QString& fieldLabel, const QString& proposal,
    const QString& confirmLabel, int fieldWidth, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), this));
    field_ = new TextField(fieldLabel, this);
    field_->setMinimumWidth(fieldWidth);
    field_->edit()->setText(proposal);
    layout->addWidget(field_);
    const DialogFoot foot = dialogFoot(this, QStringLiteral("Cancel"), confirmLabel);
    layout->addLayout(foot.row);
    connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(foot.confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Focus starts in the field, so the user can edit the proposal at once.
    field_->edit()->setFocus();
}

QString NamePromptDialog::name() const
{
    // Spaces around the name are removed: "  app " gives "app", and a field of nothing but spaces
    // gives an empty name, which the caller has to reject itself.
    return field_->text().trimmed();
}
