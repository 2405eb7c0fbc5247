#include "widgets/name_prompt_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel, "text");
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(confirmLabel, this);
    AppTheme::setRole(confirm, "filled");
    confirm->setAutoDefault(false);
    // Return in the field reaches the dialog, which clicks its default button.
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    field_->edit()->setFocus();
}

QString NamePromptDialog::name() const
{
    return field_->text().trimmed();
}
