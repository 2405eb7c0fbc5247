#include "features/kubernetes/helm_review_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HelmReviewDialog::HelmReviewDialog(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Review Helm release");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(title, AppText::headlineSmall(), this));
    auto* body
        = AppText::label(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    body->setObjectName(QStringLiteral("reviewText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setMaximumWidth(420);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("Back"), this);
    AppTheme::setRole(back, "text");
    back->setAutoDefault(false);
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    AppTheme::setRole(apply, "filled");
    apply->setAutoDefault(false);
    buttons->addWidget(back);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
}
