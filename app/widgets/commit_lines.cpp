/*
 * Builds the read-only widgets that show commits on the deployment screens. Both classes stack
 * lines from two helpers: hashAndMessage draws one unwrapped hash-and-message row, and muted draws
 * a wrapping secondary line. CommitSummaryLine puts a label column beside one such row and its
 * commit and deploy times. CommitsBehindList repeats the row, with an author-and-time line, for
 * each commit under a title.
 */
#include "widgets/commit_lines.h"

#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/formatting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace commit_lines {
namespace {

// Wraps: a line of times and names is wider than a narrow dialog.
QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label
        = AppText::label(text, AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant), parent);
    label->setWordWrap(true);
    return label;
}

// One line that does not wrap: the hash in monospace, then the message in the normal font.
QWidget* hashAndMessage(const QString& hash, const QString& message, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* hashLabel = new QLabel(hash, row);
    hashLabel->setTextFormat(Qt::PlainText);
    AppText::apply(hashLabel, AppText::mono(12).withColor(AppTheme::current().colors.onSurface));
    layout->addWidget(hashLabel);
    if (!message.isEmpty()) {
        // The gap is two spaces measured in the hash's monospace font, so it scales with that
        // font.
        layout->addSpacing(hashLabel->fontMetrics().horizontalAdvance(QStringLiteral("  ")));
        auto* text = new EllipsisLabel(message, row);
        AppText::apply(text, AppText::bodyMedium());
        // Stretch 1 gives the message all the remaining width, and the ellipsis label then
        // shortens the message instead of widening the row.
        layout->addWidget(text, 1);
    } else {
        // Without a message, the stretch takes the spare width, so the hash stays at the left
        // edge.
        layout->addStretch(1);
    }
    return row;
}

} // namespace
} // namespace commit_lines

QString formatWhen(const QDateTime& time)
{
    // Joins the formatted timestamp and its age in the form "<time> (<age>)".
    return formatTimestamp(time) + QStringLiteral(" (") + formatAgo(time) + QLatin1Char(')');
}

CommitSummaryLine::CommitSummaryLine(const QString& label, const QString& commit,
    const std::optional<GitCommit>& details, const std::optional<QDateTime>& deployedAt, QWidget* parent)
    : QWidget(parent)
{
    using namespace commit_lines;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* labelText = AppText::label(label, AppText::labelMedium(), this);
    // A column of its own, wider where the font draws the label wider.
    labelText->setFixedWidth(std::max(72, labelText->sizeHint().width()));
    row->addWidget(labelText, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(hashAndMessage(
        commit.isEmpty() ? QStringLiteral("—") : shortCommit(commit), details ? details->message : QString(), this));
    QStringList when;
    if (details)
        when << QStringLiteral("committed ") + formatWhen(details->date);
    if (deployedAt)
        when << QStringLiteral("deployed ") + formatWhen(*deployedAt);
    // With neither date no muted line is added; with both they read "committed … · deployed …".
    if (!when.isEmpty())
        column->addWidget(muted(when.join(QStringLiteral(" · ")), this));
    row->addLayout(column, 1);
}

CommitsBehindList::CommitsBehindList(const QList<GitCommit>& commits, bool more, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    using namespace commit_lines;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* heading = AppText::label(title, AppText::titleSmall(), this);
    heading->setWordWrap(true);
    column->addWidget(heading);
    for (const GitCommit& commit : commits) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(hashAndMessage(
            commit.hash.left(7), commit.message.isEmpty() ? QStringLiteral("(no message)") : commit.message, this));
        QStringList meta;
        if (!commit.author.isEmpty())
            meta << commit.author;
        // The author is left out when empty, but the time always appears, so the meta line is
        // never empty.
        meta << formatWhen(commit.date);
        entry->addWidget(muted(meta.join(QStringLiteral(" · ")), this));
        column->addLayout(entry);
    }
    if (more) {
        QLabel* note = muted(QStringLiteral("…and older commits not shown."), this);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        column->addWidget(note);
    }
}
