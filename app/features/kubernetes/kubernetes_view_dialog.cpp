#include "features/kubernetes/kubernetes_view_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KubernetesViewDialog::KubernetesViewDialog(
    const QString& title, int contentWidth, const char* closeRole, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    // Titles carry a pod's, a Deployment's or a release's name.
    auto* heading = AppText::label(title, AppText::headlineSmall(), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    content_ = new QVBoxLayout;
    content_->setSpacing(12);
    layout->addLayout(content_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    AppTheme::setRole(close, closeRole);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    setFixedWidth(contentWidth + 48);
}

void KubernetesViewDialog::addContent(QWidget* widget, int stretch)
{
    content_->addWidget(widget, stretch);
}
