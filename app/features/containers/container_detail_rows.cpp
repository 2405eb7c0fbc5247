#include "features/containers/container_detail_rows.h"

#include "models/formatters.h"
#include "theme/app_text.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace container_detail_rows {
namespace {

// A word too wide for the label column (a key such as "com.docker.compose.project") gets break
// opportunities after its separators, so that it wraps instead of being cut.
QString breakable(const QString& text, const QFont& font, int width)
{
    static const QRegularExpression separators(QStringLiteral("([./_:-])"));
    const QFontMetrics metrics(font);
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) > width)
            word.replace(separators, QStringLiteral("\\1\u200B"));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QHBoxLayout* addHeading(QVBoxLayout* column, QWidget* parent, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 4);
    row->setSpacing(8);
    row->addWidget(AppText::label(title, AppText::titleSmall(), parent), 1);
    column->addLayout(row);
    return row;
}

void addRows(QVBoxLayout* column, QWidget* parent, const QList<DetailRow>& rows)
{
    for (const DetailRow& r : rows) {
        if (r.label.isEmpty()) {
            column->addWidget(AppText::selectableLabel(r.value, AppText::bodySmall(), parent));
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        const QString text = breakable(r.label, AppText::bodySmall().font, 140);
        auto* label = AppText::selectableLabel(text, AppText::bodySmall(), parent);
        label->setFixedWidth(140);
        if (text != r.label)
            label->setToolTip(plainToolTip(r.label));
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(AppText::selectableLabel(r.value, AppText::bodyMedium(), parent), 1);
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
