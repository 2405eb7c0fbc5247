/*
 * Lists a Deployment's retained revisions in a 420-wide view dialog. The current revision is shown
 * as a plain row marked "Current". Every other revision sits in a borderless button; clicking it
 * stores that revision in chosen_ and accepts the dialog, so an accepted result means chosen_
 * holds the picked revision.
 */
#include "features/kubernetes/workload_revisions_dialog.h"

#include "features/kubernetes/kubernetes_widgets.h"
#include "models/kubernetes.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WorkloadRevisionsDialog::WorkloadRevisionsDialog(
    const QString& deploymentName, const QList<Json>& revisions, QWidget* parent)
    : KubernetesViewDialog(deploymentName + QStringLiteral(" revisions"), 420, "filled", parent)
{
    // With no revisions, only a message and "Close" are shown, so the dialog can only end
    // rejected.
    if (revisions.isEmpty()) {
        setContent(AppText::label(QStringLiteral("No retained revisions found."), AppText::bodyMedium(), this));
    } else {
        const ColorScheme& c = AppTheme::current().colors;
        auto* list = new QWidget(this);
        list->setObjectName(QStringLiteral("revisions"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const Json& revision : revisions) {
            const QString subtitle = plainText(revision, "createdAt");
            // Only a JSON true marks the current revision; a missing or non-boolean "current"
            // makes the row choosable.
            const bool current = k8sui::isTrue(revision, "current");
            QWidget* trailing = nullptr;
            if (current) {
                trailing = AppText::label(QStringLiteral("Current"), AppText::labelLarge().withColor(c.primary));
            } else {
                auto* restore = new QLabel;
                // The icon is rendered at the dialog's device pixel ratio so the 24-pixel icon
                // stays sharp on high-density screens.
                restore->setPixmap(
                    AppIcons::pixmap(AppIcons::Ref("restore"), c.onSurfaceVariant, 24, devicePixelRatioF()));
                trailing = restore;
            }
            const QString rowTitle = QStringLiteral("Revision ") + plainText(revision, "revision")
                + QStringLiteral(" · ") + plainText(revision, "image");
            if (current) {
                rows->addWidget(k8sui::listRow(rowTitle, subtitle, nullptr, trailing, list));
                continue;
            }
            // The whole row is the button that chooses the revision.
            auto* pick = new QPushButton(list);
            pick->setObjectName(QStringLiteral("chooseRevision"));
            pick->setCursor(Qt::PointingHandCursor);
            pick->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; }"));
            pick->setAccessibleName(rowTitle);
            auto* inner = new QVBoxLayout(pick);
            inner->setContentsMargins(0, 0, 0, 0);
            QWidget* shown = k8sui::listRow(rowTitle, subtitle, nullptr, trailing, pick);
            // Mouse events pass through the shown row to the button underneath, so a click
            // anywhere on the row makes the choice.
            shown->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(shown);
            // As tall as the row it shows at its width (a long image wraps): a button's own size hint
            // knows nothing of its layout, and its fixed height would squeeze the row's lines together.
            pick->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
            // The revision is captured by value, because the loop variable is gone once the
            // constructor returns.
            connect(pick, &QPushButton::clicked, this, [this, revision] {
                chosen_ = revision;
                accept();
            });
            rows->addWidget(pick);
        }
        setContent(list);
    }
}
