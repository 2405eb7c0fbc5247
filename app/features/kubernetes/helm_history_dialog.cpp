/*
 * Builds a list with one button per Helm history entry inside a KubernetesViewDialog. Each button
 * shows the revision and chart version, then the status, on two plain-text lines. Clicking a
 * button stores its entry in chosen_ and accepts the dialog. The button whose revision equals
 * currentRevision is disabled and drawn in the muted title colour.
 */
#include "features/kubernetes/helm_history_dialog.h"

#include "models/kubernetes.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

HelmHistoryDialog::HelmHistoryDialog(
    const QString& releaseName, const QList<Json>& entries, const Json& currentRevision, QWidget* parent)
    : KubernetesViewDialog(releaseName + QStringLiteral(" history"), 392, "text", parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    // Helm keeps a short history (ten revisions by default), so the rows need no scrolling.
    auto* list = new QWidget(this);
    auto* rowsLayout = new QVBoxLayout(list);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const Json& entry : entries) {
        // Entries that are not objects, or that lack "revision", compare as a null Json, so they
        // match currentRevision only when that is null too.
        const Json revision = entry.is_object() && entry.contains("revision") ? entry.at("revision") : Json();
        const bool current = revision == currentRevision;
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("historyRow"));
        AppTheme::setRole(row, "text");
        row->setAutoDefault(false);
        row->setEnabled(!current);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(16, 10, 16, 10);
        rowLayout->setSpacing(2);
        const QColor titleColor = current ? c.onSurfaceVariant : c.onSurface;
        auto* rowTitle = AppText::label(QStringLiteral("Revision ") + plainText(entry, "revision")
                + QStringLiteral(" · ") + plainText(entry, "chartVersion"),
            AppText::bodyLarge().withColor(titleColor), row);
        auto* rowStatus
            = AppText::label(plainText(entry, "status"), AppText::bodyMedium().withColor(c.onSurfaceVariant), row);
        for (QLabel* label : {rowTitle, rowStatus}) {
            // Clicks pass through the labels to the row button, and plain-text format keeps a
            // status containing markup from being rendered.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setTextFormat(Qt::PlainText);
            rowLayout->addWidget(label);
        }
        // The style sheet sets a button's least height when it is polished, below what the two lines
        // need: the row's own height is set after that, from its lines.
        row->ensurePolished();
        // Every row is at least 64 px: e.g. a layout hint of 58 px still gives 64, while a hint of
        // 70 px gives 70.
        row->setFixedHeight(std::max(64, rowLayout->totalSizeHint().height()));
        connect(row, &QPushButton::clicked, this, [this, entry] {
            chosen_ = entry;
            accept();
        });
        rowsLayout->addWidget(row);
        rows_.append(row);
    }
    setContent(list);
}
