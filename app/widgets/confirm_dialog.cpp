#include "widgets/confirm_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(
    const QString& title, const QString& text, const QString& confirmLabel, bool destructive, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Titles and texts carry names from the control plane: never read them as markup.
    auto* heading = AppText::label(title, AppText::headlineSmall(), this);
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    auto* body
        = AppText::label(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMaximumWidth(420);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel_, "text");
    cancel_->setAutoDefault(false);
    auto* confirm = new QPushButton(confirmLabel, this);
    AppTheme::setRole(confirm, destructive ? "danger" : "filled");
    confirm->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

void ConfirmDialog::setCancelLabel(const QString& label)
{
    cancel_->setText(label);
}
