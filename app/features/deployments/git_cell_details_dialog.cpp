/*
 * Builds the details dialog for one application in one environment. For each deployment row it
 * shows a block with where the row runs, its repository and ref, a status pill, the deployed
 * commit (and the latest one when the row is behind), and a button that opens that deployment.
 * Below the rows it shows what promoting from the previous environment would ship, then the
 * commits on the first row's branch that are not yet deployed. The rows come from environmentRows
 * and the promotion text from promotionDiff, and the first row stands for the environment in both
 * comparisons. Everything sits in a scrolling column.
 */
#include "features/deployments/git_cell_details_dialog.h"
#include "features/deployments/deployment_page_parts.h"

#include "features/deployments/git_environment_matrix.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/commit_lines.h"
#include "widgets/dialog_placement.h"
#include "widgets/show_dialog.h"
#include "widgets/status_pill.h"
#include "widgets/value_label.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CellDetailsDialog::CellDetailsDialog(const GitReportApp& app, const QString& environment,
    const std::optional<QString>& previous, std::function<void(GitReportRow)> open, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(app.name + QStringLiteral(" · ") + environmentLabel(environment));
    // The dialog deletes itself when closed, so a caller can create it with new and not keep it.
    setAttribute(Qt::WA_DeleteOnClose);
    const QColor muted = AppTheme::current().colors.onSurfaceVariant;
    auto* outer = titledDialogColumn(this);
    // Lines wrap at the column's width: 560 and a scroll bar, narrower where the window leaves less.
    auto* scroll = columnScrollArea(this);
    const int scrollWidth = dialogColumnWidth(parent, 560 + 20, 48);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    const QList<GitReportRow> rows = environmentRows(app, environment);
    for (const GitReportRow& row : rows) {
        auto* head = new QHBoxLayout;
        QStringList parts;
        // An empty server name is left out, so a row without one reads only "repo @ ref".
        if (!row.serverName.isEmpty())
            parts << QStringLiteral("On ") + row.serverName;
        parts << row.repository + QStringLiteral(" @ ") + row.ref;
        head->addWidget(
            new ValueLabel(parts.join(QStringLiteral(" · ")), AppText::bodySmall().withColor(muted), content), 1,
            Qt::AlignVCenter);
        head->addWidget(new StatusPill(cellStatusText(row), gitStatusTone(row.status), content));
        column->addLayout(head);
        // A row whose check failed shows only the error, with no commit lines.
        if (!row.error.isEmpty()) {
            auto* e = AppText::label(QStringLiteral("Couldn't check: ") + row.error,
                AppText::bodySmall().withColor(toneColor(StatusTone::Failed)), content);
            e->setTextFormat(Qt::PlainText);
            e->setWordWrap(true);
            column->addWidget(e);
        } else {
            std::optional<QDateTime> deployedAt;
            // The row's deployment time is copied into the std::optional that CommitSummaryLine
            // takes.
            if (row.deployedAt)
                deployedAt = *row.deployedAt;
            column->addWidget(new CommitSummaryLine(
                QStringLiteral("Deployed"), row.deployedCommit, row.deployedCommitInfo, deployedAt, content));
            // The latest commit gets its own line only when the row is behind.
            if (isBehind(row))
                column->addWidget(new CommitSummaryLine(
                    QStringLiteral("Latest"), row.latestCommit, row.latestCommitInfo, std::nullopt, content));
        }
        auto* openButton = new QPushButton(QStringLiteral("Open deployment"), content);
        openButton->setIcon(AppIcons::icon(AppIcons::Ref("open_in_new"), AppTheme::current().colors.primary));
        AppTheme::setRole(openButton, "text");
        // The dialog closes before `open` is called. `open` and `row` are captured copies, so the
        // call uses none of the dialog's members.
        connect(openButton, &QPushButton::clicked, this, [this, open, row] {
            close();
            if (open)
                open(row);
        });
        column->addWidget(openButton, 0, Qt::AlignLeft);
        auto* line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1").arg(AppTheme::current().colors.outlineVariant.name()));
        column->addWidget(line);
    }
    // The promotion block needs a previous environment with a representative row and at least one
    // row here. The first row stands for this environment.
    if (previous) {
        const auto fromRow = app.representative(*previous);
        if (fromRow && !rows.isEmpty()) {
            const PromotionDiff diff = promotionDiff(*previous, environment, *fromRow, rows.first());
            // When there are no commits to list, the diff's text is the whole answer (same commit,
            // different branches, or nothing ahead).
            if (diff.commits.isEmpty()) {
                auto* text = AppText::label(diff.text, AppText::bodyMedium(), content);
                text->setTextFormat(Qt::PlainText);
                text->setWordWrap(true);
                column->addWidget(text);
            } else {
                column->addWidget(new CommitsBehindList(diff.commits, false, diff.text, content));
            }
            column->addSpacing(12);
        }
    }
    if (!rows.isEmpty()) {
        const GitReportRow& first = rows.first();
        // Lists the first row's commits that are on its branch but not deployed. When there are
        // none and the deployed commit has left the branch's history, a note explains why nothing
        // can be listed.
        if (!first.commitsBehind.isEmpty()) {
            column->addWidget(new CommitsBehindList(first.commitsBehind, first.moreCommitsBehind,
                QStringLiteral("On ") + first.ref + QStringLiteral(" but not in ") + environmentLabel(environment),
                content));
        } else if (deployedCommitMissing(first)) {
            auto* text = AppText::label(QStringLiteral("The deployed commit is no longer in ") + first.ref
                    + QStringLiteral("'s history (the branch may have been force-pushed), so the commits in "
                                     "between can't be listed."),
                AppText::bodySmall().withColor(muted), content);
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            column->addWidget(text);
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* closeButton = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    AppTheme::setRole(closeButton, "text");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // The height is the content's wanted height plus 140, capped at 640. For example, content
    // wanting 300 pixels gives a 440-tall dialog, and content wanting 600 pixels gives 640.
    resize(scrollWidth + 48, qMin(640, content->sizeHint().height() + 140));
    keepDialogPlaced(this);
}
