/*
 * Builds the shared frame of the Kubernetes view dialogs. The constructor lays out a column with a
 * plain-text heading. A subclass then calls setContent once to add its content and the "Close"
 * foot under that heading.
 */
#include "features/kubernetes/kubernetes_view_dialog.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KubernetesViewDialog::KubernetesViewDialog(
    const QString& title, int contentWidth, const char* closeRole, QWidget* parent)
    : QDialog(parent)
    , closeRole_(closeRole)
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
    // The fixed width adds the 24-pixel left and right margins, so a content width of 420 gives a
    // 468-wide dialog.
    if (contentWidth > 0)
        setFixedWidth(contentWidth + 48);
}

void KubernetesViewDialog::setContent(QWidget* content)
{
    // The static_cast relies on the constructor having installed a QVBoxLayout on this dialog.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(content, 1);
    const DialogFoot foot = closeFoot(this, QStringLiteral("Close"), closeRole_);
    connect(foot.dismiss, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(foot.row);
}
