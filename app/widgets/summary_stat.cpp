/*
 * Builds a small outlined counter. Two theme-styled labels sit side by side on a shared baseline,
 * over a rounded box that paintEvent draws. The texts are fixed at construction; value() and
 * label() read them back from the labels.
 */
#include "widgets/summary_stat.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SummaryStat::SummaryStat(QString value, QString label, std::optional<QColor> valueColor, QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    const TextStyle valueStyle = AppText::titleMedium().withColor(valueColor.value_or(c.onSurface));
    const TextStyle labelStyle = AppText::bodySmall();
    value_ = AppText::label(value, valueStyle, this);
    label_ = AppText::label(label, labelStyle, this);
    // Both texts sit on one baseline: push the smaller one down by the difference of the ascents.
    const int drop = QFontMetrics(valueStyle.font).ascent() - QFontMetrics(labelStyle.font).ascent();
    label_->setContentsMargins(0, std::max(drop, 0), 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    // Both labels are top-aligned, so the top margin on the label is what lines up the two
    // baselines.
    layout->addWidget(value_, 0, Qt::AlignTop);
    layout->addWidget(label_, 0, Qt::AlignTop);
    setAccessibleName(value + QLatin1Char(' ') + label);
}

QString SummaryStat::value() const
{
    return value_->text();
}

QString SummaryStat::label() const
{
    return label_->text();
}

void SummaryStat::paintEvent(QPaintEvent*)
{
    const ColorScheme& c = AppTheme::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.outlineVariant, 1));
    p.setBrush(c.surfaceContainer);
    // The box is inset half a pixel so its 1-px outline is crisp, and it has an 8-px corner
    // radius.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
