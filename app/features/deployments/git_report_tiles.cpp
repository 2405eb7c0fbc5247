/*
 * Builds each Git report tile's layout on demand and uses that one layout to size, paint and
 * hit-test the tile, so height, drawing and click targets always agree. tileLayout stacks a title
 * line with status and environment pills, a where line, and the deployed and latest lines, plus,
 * when opened, the pending note, commit summaries, a missing-commit warning, unshipped commits and
 * an "Open deployment" button tagged "open". The delegate rebuilds the layout in sizeHint, paint
 * and editorEvent, and asks its isExpanded callback, by deployment id, whether to build the tile
 * opened. The list's keys trigger the same toggle and open actions as clicks.
 */
#include "features/deployments/git_report_tiles.h"

#include "features/deployments/git_environment_matrix.h"
#include "features/deployments/git_report_screen.h"
#include "features/deployments/tile_painting.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/commit_lines.h"
#include "widgets/deployment_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace git_report_tiles {

// Colour of the "Couldn't check" line shown for a row that reported an error.
const QColor failedRed = QColor::fromRgba(0xFFF0625A);

// Lays out one labelled commit: the label in a 72 px column, then the short hash and message. A
// dated second line is indented by indent + 72, so it starts under the hash.
void commitSummary(TileLayout& l, const QString& label, const QString& commit, const std::optional<GitCommit>& details,
    const std::optional<QDateTime>& deployedAt, int indent)
{
    const QColor muted = tile_fonts::muted();
    l.line(0, indent);
    l.text(label, tile_fonts::label(), tile_fonts::onSurface(), false, 72);
    // An empty commit shows a dash, so the row keeps its shape.
    const QString hash = commit.isEmpty() ? QStringLiteral("—") : shortCommit(commit);
    l.text(hash, tile_fonts::mono(12), tile_fonts::onSurface());
    if (details && !details->message.isEmpty())
        l.text(QStringLiteral("  ") + details->message, tile_fonts::body(), tile_fonts::onSurface(), true);
    QStringList when;
    if (details)
        when << QStringLiteral("committed ") + formatWhen(details->date);
    if (deployedAt)
        when << QStringLiteral("deployed ") + formatWhen(*deployedAt);
    // The dated line appears only when something is known: with no details and no deployedAt it is
    // left out entirely.
    if (!when.isEmpty()) {
        l.line(0, indent + 72);
        l.text(when.join(QStringLiteral(" · ")), tile_fonts::small(), muted, true);
    }
    l.gap(4);
}

// Lists the commits under a title, two lines each. The second line of each commit is indented 64
// px under the message. When `more` is set, an italic note says that older commits were left out.
void commitsList(TileLayout& l, const QList<GitCommit>& commits, bool more, const QString& title, int indent)
{
    const QColor muted = tile_fonts::muted();
    l.line(0, indent);
    l.text(title, AppText::labelLarge().font, tile_fonts::onSurface(), true);
    l.gap(4);
    for (const GitCommit& c : commits) {
        l.line(8, indent);
        // Hashes longer than 7 characters are cut to 7; shorter ones are shown whole.
        l.text(c.hash.size() > 7 ? c.hash.left(7) : c.hash, tile_fonts::mono(12), tile_fonts::onSurface());
        l.text(c.message.isEmpty() ? QStringLiteral("(no message)") : c.message, tile_fonts::body(),
            tile_fonts::onSurface(), true);
        QStringList meta;
        if (!c.author.isEmpty())
            meta << c.author;
        // The date is always shown; the author is added only when known, giving "date" or "author
        // · date".
        meta << formatWhen(c.date);
        l.line(0, indent + 64);
        l.text(meta.join(QStringLiteral(" · ")), tile_fonts::small(), muted, true);
        l.gap(4);
    }
    if (more) {
        QFont italic = tile_fonts::small();
        italic.setItalic(true);
        l.line(0, indent);
        l.text(QStringLiteral("…and older commits not shown."), italic, muted, true);
    }
}

TileLayout tileLayout(const GitReportRow& row, bool expanded, const QRect& r, qreal dpr)
{
    const QColor muted = tile_fonts::muted();
    const ColorScheme& colors = AppTheme::current().colors;
    // Content starts 16 px in from the left. The width loses 16 px on each side plus 32 more,
    // which keeps text clear of the chevron that paint draws at the right: a 400 px tile gets 336
    // px of text.
    TileLayout l(r.left() + 16, r.top() + 12, r.width() - 32 - 32);
    l.line(8);
    // A deployment with no source name is titled by its id.
    l.text(row.sourceName.isEmpty() ? row.deploymentId : row.sourceName, tile_fonts::title(), colors.onSurface, true);
    l.pill(gitReportStatusLabel(row.status), gitStatusTone(row.status));
    if (!row.environment.isEmpty())
        l.pill(environmentLabel(row.environment), StatusTone::Neutral);
    const QString note = GitReportScreen::titleNote(row, QDateTime::currentDateTime());
    if (!note.isEmpty())
        l.secondaryText(note, tile_fonts::small(), muted);
    l.gap(4);
    QStringList where;
    if (!row.serverName.isEmpty())
        where << QStringLiteral("On ") + row.serverName;
    where << row.repository + QStringLiteral(" @ ") + row.ref;
    if (!row.phase.isEmpty())
        where << humanizePhase(row.phase);
    l.line();
    l.text(where.join(QStringLiteral(" · ")), tile_fonts::small(), muted, true);
    // A row with an error shows the error instead of the deployed and latest lines; its expanded
    // part skips both commit summaries too.
    if (row.error.isEmpty()) {
        l.line();
        l.text(GitReportScreen::deployedLine(row), tile_fonts::small(), muted, true);
        if (isBehind(row)) {
            l.line();
            l.text(GitReportScreen::latestLine(row), tile_fonts::small(), muted, true);
        }
    } else {
        l.line();
        l.text(QStringLiteral("Couldn't check: ") + row.error, tile_fonts::small(), failedRed, true);
    }
    if (expanded) {
        const int indent = 16;
        l.gap(10);
        if (row.pendingRequests > 0) {
            l.wrapped(GitReportScreen::pendingNote(row.pendingRequests), tile_fonts::body(), colors.onSurface, indent);
            l.gap(6);
        }
        if (row.error.isEmpty()) {
            std::optional<QDateTime> deployedAt;
            if (row.deployedAt)
                deployedAt = *row.deployedAt;
            commitSummary(
                l, QStringLiteral("Deployed"), row.deployedCommit, row.deployedCommitInfo, deployedAt, indent);
            if (isBehind(row))
                commitSummary(
                    l, QStringLiteral("Latest"), row.latestCommit, row.latestCommitInfo, std::nullopt, indent);
        }
        if (deployedCommitMissing(row)) {
            l.wrapped(QStringLiteral("The deployed commit is no longer in ") + row.ref
                    + QStringLiteral("'s history (the branch may have been force-pushed), so the commits in between "
                                     "can't be listed."),
                tile_fonts::small(), muted, indent);
            l.gap(6);
        }
        if (!row.commitsBehind.isEmpty()) {
            l.gap(4);
            commitsList(l, row.commitsBehind, row.moreCommitsBehind, QStringLiteral("Not deployed yet"), indent);
            l.gap(6);
        }
        if (!row.detailError.isEmpty()) {
            l.wrapped(
                QStringLiteral("Commit details unavailable: ") + row.detailError, tile_fonts::small(), muted, indent);
            l.gap(6);
        }
        // The button line sits at indent - 12, 4 px in, left of the text above it.
        l.line(0, indent - 12);
        // The "open" tag is what editorEvent compares the hit result against.
        l.button(QStringLiteral("Open deployment"),
            AppIcons::pixmap(AppIcons::Ref("open_in_new"), colors.primary, 18, dpr), QStringLiteral("open"),
            colors.primary);
    }
    l.finish();
    return l;
}

} // namespace git_report_tiles

using namespace git_report_tiles;

// Acts only when an item is current. Ctrl+Enter opens the deployment, Enter or Space alone opens
// or closes the tile, and every other key goes to the list view.
void GitReportTileList::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (currentIndex().isValid() && (enter || event->key() == Qt::Key_Space)) {
        if (enter && (event->modifiers() & Qt::ControlModifier))
            open(currentIndex());
        else
            toggle(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

GitReportTileDelegate::GitReportTileDelegate(
    const GitReportTileModel* model, std::function<bool(const QString&)> isExpanded, QListView* view)
    : QStyledItemDelegate(view)
    , model_(model)
    , isExpanded_(std::move(isExpanded))
    , view_(view)
{
}

// The width is the viewport's, but at least 320. The height comes from laying the tile out in a
// 4000 px tall rect at the origin: its bottom plus 12 px of padding gives the row height.
QSize GitReportTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int w = qMax(320, view_->viewport()->width());
    const GitReportRow& row = model_->row(index.row());
    return {w, tileLayout(row, isExpanded_(row.deploymentId), QRect(0, 0, w, 4000), 1.0).bottom() + 12};
}

// The hover tint is a 10-alpha wash of the text colour. The layout is painted at the device's
// pixel ratio so its icons stay sharp. The chevron sits in the top-right corner and shows the
// opened state, and a 2 px primary frame marks the focused tile.
void GitReportTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme& c = AppTheme::current().colors;
    const GitReportRow& row = model_->row(index.row());
    const bool expanded = isExpanded_(row.deploymentId);
    const QRect r = option.rect;
    p->save();
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = c.onSurface;
        hover.setAlpha(10);
        p->fillRect(r, hover);
    }
    p->restore();
    tileLayout(row, expanded, r, p->device()->devicePixelRatioF()).paint(p);
    const QPixmap chevron = AppIcons::pixmap(AppIcons::Ref(expanded ? "expand_less" : "expand_more"),
        c.onSurfaceVariant, 24, p->device()->devicePixelRatioF());
    p->drawPixmap(QRect(r.right() - 16 - 24, r.top() + 12, 24, 24), chevron);
    p->save();
    p->setPen(c.outlineVariant);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(c.primary, 2));
        p->drawRect(r.adjusted(1, 1, -1, -1));
    }
    p->restore();
}

// Reacts only to a left-button release. The layout is rebuilt on option.rect, the tile's painted
// rect, so the hit test uses the same geometry as the paint. A hit on the "open" button opens the
// deployment; any other point toggles the tile. Returning true consumes the click.
bool GitReportTileDelegate::editorEvent(
    QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const GitReportRow& row = model_->row(index.row());
    const bool expanded = isExpanded_(row.deploymentId);
    const QString hit = tileLayout(row, expanded, option.rect, 1.0).hit(mouse->position().toPoint());
    if (hit == QLatin1String("open"))
        onOpen(index);
    else
        onToggle(index);
    return true;
}
