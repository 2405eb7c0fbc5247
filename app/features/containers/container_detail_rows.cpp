/*
 * Builds the Overview tab's rows into a vertical layout. A heading is a stretching title row that
 * callers can add buttons to. Each labelled row is a horizontal line with a key column of fixed
 * width and a value that takes the rest. All widgets are parented to the given parent.
 */
#include "features/containers/container_detail_rows.h"

#include "models/formatters.h"
#include "theme/app_text.h"
#include "widgets/value_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace container_detail_rows {

QHBoxLayout* addHeading(QVBoxLayout* column, QWidget* parent, const QString& title)
{
    auto* row = new QHBoxLayout;
    // The 16 pixels above and 4 below set sections apart; the title's stretch factor of 1 pushes
    // buttons added later to the right.
    row->setContentsMargins(0, 16, 0, 4);
    row->setSpacing(8);
    row->addWidget(AppText::label(title, AppText::titleSmall(), parent), 1);
    column->addLayout(row);
    return row;
}

void addRows(QVBoxLayout* column, QWidget* parent, const QList<DetailRow>& rows)
{
    for (const DetailRow& r : rows) {
        // An empty label marks a free-text row, drawn small and selectable with no key column.
        if (r.label.isEmpty()) {
            column->addWidget(AppText::selectableLabel(r.value, AppText::bodySmall(), parent));
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // A key wider than its column (a label such as "com.docker.compose.project") wraps in it.
        auto* label = new ValueLabel(r.label, AppText::bodySmall(), parent);
        label->setColumnWidth(140);
        line->addWidget(label, 0, Qt::AlignTop);
        // With a stretch factor of 1 the value fills the width left after the key column.
        line->addWidget(r.identifier ? ValueLabel::identifier(r.value, parent)
                                     : new ValueLabel(r.value, AppText::bodyMedium(), parent),
            1);
        column->addLayout(line);
    }
}

void addSection(QVBoxLayout* column, QWidget* parent, const QString& title, const QList<DetailRow>& rows)
{
    if (!title.isEmpty())
        addHeading(column, parent, title);
    addRows(column, parent, rows);
}

QString exact(const std::optional<Instant>& t)
{
    return t ? formatExactTimestamp(*t) : QStringLiteral("—");
}

} // namespace container_detail_rows
