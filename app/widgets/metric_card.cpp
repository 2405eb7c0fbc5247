/*
 * Shows one percentage metric as a card whose layout the constructor builds once, with the pill,
 * value, summary, chart and footer left empty for setData to fill. setData can be called again at
 * any time and rewrites every one of those parts from the samples, the window, the reference time
 * and the staleness flag. The accessors read back what the card now shows, the text and which
 * chart page is current, so callers can check a card without painting it.
 */
#include "widgets/metric_card.h"

#include "theme/app_colors.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/formatting.h"
#include "widgets/sparkline.h"
#include "widgets/status_helpers.h"
#include "widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Rounds to a whole number for display, with no decimals.
QString whole(double v)
{
    // Adding 0.0 turns a rounded negative zero into a plain zero: -0.3 rounds to -0.0, and -0.0 +
    // 0.0 gives 0.0, which prints "0" and not "-0".
    return QString::number(std::round(v) + 0.0, 'f', 0);
}

} // namespace

// Builds the card from top to bottom: a header with the icon, title and pill, then the value with
// its "%", the summary, the chart area and the footer. setData at the end gives every part its
// first content.
MetricCard::MetricCard(QString title, AppIcons::Ref icon, QList<MetricPoint> points, std::chrono::milliseconds window,
    QDateTime now, bool stale, QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    AppTheme::setRole(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcons::pixmap(icon, c.onSurfaceVariant, 16, devicePixelRatioF()));
    iconLabel->setFixedSize(16, 16);
    header->addWidget(iconLabel);
    auto* titleLabel = AppText::label(title, AppText::labelLarge().withColor(c.onSurfaceVariant), this);
    header->addWidget(titleLabel, 1);
    // Created empty and neutral; setData gives it its text and tone, and hides it unless the data
    // are stale or high.
    pill_ = new StatusPill(QString(), StatusTone::Neutral, this);
    header->addWidget(pill_);
    layout->addLayout(header);
    layout->addSpacing(8);

    const TextStyle valueStyle = AppText::headlineMedium().withWeight(600);
    const TextStyle percentStyle = AppText::titleMedium().withColor(AppColors::muted());
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(0);
    value_ = AppText::label(QString(), valueStyle, this);
    percent_ = AppText::label(QStringLiteral("%"), percentStyle, this);
    // One baseline for the value and its "%".
    percent_->setContentsMargins(
        0, QFontMetrics(valueStyle.font).ascent() - QFontMetrics(percentStyle.font).ascent(), 0, 0);
    valueRow->addWidget(value_, 0, Qt::AlignTop);
    valueRow->addWidget(percent_, 0, Qt::AlignTop);
    valueRow->addStretch(1);
    layout->addLayout(valueRow);

    summary_ = AppText::label(QString(), AppText::bodySmall(), this);
    layout->addWidget(summary_);
    layout->addSpacing(12);

    // The fixed height keeps the card the same size whether the placeholder or the sparkline is on
    // top.
    chartArea_ = new QStackedWidget(this);
    chartArea_->setFixedHeight(56);
    placeholder_ = AppText::label(QString(), AppText::bodySmall().withColor(AppColors::muted()), chartArea_);
    placeholder_->setAlignment(Qt::AlignCenter);
    sparkline_ = new Sparkline(chartArea_);
    chartArea_->addWidget(placeholder_);
    chartArea_->addWidget(sparkline_);
    layout->addWidget(chartArea_);
    layout->addSpacing(4);

    auto* footer = new QHBoxLayout;
    const TextStyle footerStyle = AppText::labelSmall().withColor(AppColors::muted());
    footerLeft_ = AppText::label(QString(), footerStyle, this);
    footerRight_ = AppText::label(QString(), footerStyle, this);
    footer->addWidget(footerLeft_);
    footer->addStretch(1);
    footer->addWidget(footerRight_);
    layout->addLayout(footer);

    setData(std::move(points), window, std::move(now), stale);
}

void MetricCard::setData(QList<MetricPoint> points, std::chrono::milliseconds window, QDateTime now, bool stale)
{
    const ColorScheme& c = AppTheme::current().colors;
    // The window ends at `now` and reaches back `window` milliseconds: with a 15-minute window and
    // now at 12:15, samples from 12:00 on are kept, and a sample at exactly 12:00 counts.
    const QDateTime windowStart = now.addMSecs(-window.count());
    // Compared as instants: comparing a local time with a UTC one converts the local one every time.
    const qint64 start = windowStart.toMSecsSinceEpoch();
    QList<MetricPoint> inWindow;
    inWindow.reserve(points.size());
    // The filter keeps each sample on its own, so it does not rely on the order of the samples.
    for (const MetricPoint& p : points) {
        if (p.time.toMSecsSinceEpoch() >= start)
            inWindow.append(p);
    }
    // The latest value is the last of all samples, inside the window or not. That relies on the
    // samples coming oldest first, and it lets the card show the last known value even when the
    // window holds no sample.
    const std::optional<MetricPoint> latest = points.isEmpty() ? std::nullopt : std::optional(points.last());
    const std::optional<StatusTone> tone = latest ? std::optional(usageTone(latest->value)) : std::nullopt;
    // Staleness outranks the tone: a stale card never raises an alert. With no samples there is no
    // tone, so there is no alert.
    const bool alert = !stale && tone && *tone != StatusTone::Healthy;

    QColor lineColor = AppColors::metricLine();
    if (stale) {
        lineColor = toneColor(StatusTone::Neutral);
        lineColor.setAlphaF(0.6f);
    } else if (alert) {
        lineColor = toneColor(*tone);
    }

    if (stale) {
        pill_->setStatus(QStringLiteral("Stale"), StatusTone::Neutral);
    } else if (alert) {
        pill_->setStatus(*tone == StatusTone::Failed ? QStringLiteral("Critical") : QStringLiteral("High"), *tone);
    }
    // When hidden, the pill keeps whatever status it was given before; pill() reports nothing in
    // that case because it checks visibility.
    pill_->setVisible(stale || alert);

    value_->setText(latest ? whole(latest->value) : QStringLiteral("—"));
    QPalette valuePalette = value_->palette();
    valuePalette.setColor(QPalette::WindowText, stale ? AppColors::muted() : c.onSurface);
    value_->setPalette(valuePalette);
    // With no sample the value reads "—", and the "%" beside it is hidden.
    percent_->setVisible(latest.has_value());

    const QString range = formatRange(window);
    QString summary;
    // The cases are checked in this order: no samples at all, stale data, samples in the window,
    // and no samples in the window.
    if (points.isEmpty()) {
        summary = QStringLiteral("No data yet");
    } else if (stale) {
        summary = QStringLiteral("Last known value · ") + formatAgo(latest->time, now);
    } else if (!inWindow.isEmpty()) {
        // Peak starts from the first in-window value, so values that are all negative still give a
        // correct peak. With values 10, 20 and 31, the sum is 61 and the average 20.33, which
        // prints "Avg 20% · peak 31%".
        double sum = 0, peak = inWindow.first().value;
        for (const MetricPoint& p : inWindow) {
            sum += p.value;
            peak = std::max(peak, p.value);
        }
        summary = QStringLiteral("Avg %1% · peak %2% · last %3").arg(whole(sum / inWindow.size()), whole(peak), range);
    } else {
        summary = QStringLiteral("No samples in the last ") + range;
    }
    summary_->setText(summary);

    // A line needs at least two points, so a single in-window sample shows the placeholder, just
    // as none does.
    if (inWindow.size() > 1) {
        sparkline_->setData(inWindow, windowStart, window, lineColor);
        chartArea_->setCurrentWidget(sparkline_);
    } else {
        placeholder_->setText(stale ? QStringLiteral("Disconnected") : QStringLiteral("Waiting for data…"));
        chartArea_->setCurrentWidget(placeholder_);
    }

    footerLeft_->setText(range + QStringLiteral(" ago"));
    footerRight_->setText(stale ? QStringLiteral("disconnected") : QStringLiteral("now"));
}

QString MetricCard::valueText() const
{
    // isVisibleTo(this) looks at the "%" label's own state relative to the card, so the answer
    // holds before the card is shown and while it is hidden.
    return value_->text() + (percent_->isVisibleTo(this) ? percent_->text() : QString());
}

QString MetricCard::summaryText() const
{
    return summary_->text();
}

std::optional<StatusResult> MetricCard::pill() const
{
    // Visibility relative to the card decides the answer here too, so the status text left on a
    // hidden pill is never reported.
    if (!pill_->isVisibleTo(this))
        return std::nullopt;
    return StatusResult{pill_->label(), pill_->tone()};
}

QString MetricCard::chartPlaceholder() const
{
    // Which page of the stack is current tells the placeholder from the chart; the placeholder's
    // old text is ignored while the sparkline shows.
    return chartArea_->currentWidget() == placeholder_ ? placeholder_->text() : QString();
}

Sparkline* MetricCard::sparkline() const
{
    return chartArea_->currentWidget() == sparkline_ ? sparkline_ : nullptr;
}
