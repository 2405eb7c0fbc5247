/*
 * Builds the review dialog for a Helm dry run on ConfirmDialog; an upgrade gets the irreversible
 * footer action.
 */
#include "features/kubernetes/helm_review_dialog.h"

#include <QLabel>

HelmReviewDialog::HelmReviewDialog(const QString& text, bool upgrade, QWidget* parent)
    : ConfirmDialog(QStringLiteral("Review Helm release"), text, QStringLiteral("Apply"),
        upgrade ? FootAction::Irreversible : FootAction::Confirms, parent)
{
    setCancelLabel(QStringLiteral("Back"));
    // After this rename, callers find the dry-run text as "reviewText".
    findChild<QLabel*>(QStringLiteral("dialogText"))->setObjectName(QStringLiteral("reviewText"));
}
