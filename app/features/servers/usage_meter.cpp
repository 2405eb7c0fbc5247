/*
 * Turns one percentage into a painted meter. The constructor fixes the bar fill, the colours and
 * the number text once; paint draws label, number and bar into the rectangle a card delegate gives
 * it, using the same fonts that height() measures. A non-finite value counts as 0 throughout.
 */
#include "features/servers/usage_meter.h"

#include "theme/app_colors.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_helpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Examples: 42 gives a fill of 0.42, 150 gives 1, -5 gives 0, and NaN or infinity gives 0.
UsageMeter::UsageMeter(QString label, double value, bool stale)
    : label_(std::move(label))
    , fill_(std::isfinite(value) ? std::clamp(value / 100.0, 0.0, 1.0) : 0.0)
{
    const ColorScheme& c = AppTheme::current().colors;
    // Stale data skip the usage tone: a half-transparent neutral bar and a muted number. Otherwise
    // a healthy tone uses the metric line colour with plain text, and any other tone colours both
    // bar and number.
    if (stale) {
        barColor_ = toneColor(StatusTone::Neutral);
        barColor_.setAlphaF(0.5f);
        numberColor_ = AppColors::muted();
    } else {
        const StatusTone tone = usageTone(std::isfinite(value) ? value : 0.0);
        barColor_ = tone == StatusTone::Healthy ? AppColors::metricLine() : toneColor(tone);
        numberColor_ = tone == StatusTone::Healthy ? c.onSurface : toneColor(tone);
    }
    // The text is not clamped: 150 reads "150%" and 42.6 reads "43%". Adding 0.0 turns the -0.0
    // from rounding a value like -0.3 into 0.0.
    const double rounded = std::isfinite(value) ? std::round(value) + 0.0 : 0.0;
    valueText_ = QString::number(rounded, 'f', 0) + QStringLiteral("%");
}

int UsageMeter::height()
{
    // Label line, number line, then 8 pixels: the 4-pixel gap and the 4-pixel bar that paint draws
    // below the number.
    return QFontMetrics(AppText::bodySmall().font).height() + QFontMetrics(AppText::titleMedium().font).height() + 8;
}

void UsageMeter::paint(QPainter* p, const QRect& rect) const
{
    const TextStyle small = AppText::bodySmall();
    const TextStyle number = AppText::titleMedium();
    const int labelHeight = QFontMetrics(small.font).height();
    const int numberHeight = QFontMetrics(number.font).height();
    // save/restore keeps the font, pen, brush and antialiasing set here from reaching the
    // delegate's other painting.
    p->save();
    p->setFont(small.font);
    p->setPen(small.color);
    p->drawText(QRect(rect.x(), rect.y(), rect.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small.font).elidedText(label_, Qt::ElideRight, rect.width()));
    p->setFont(number.font);
    p->setPen(numberColor_);
    p->drawText(QRect(rect.x(), rect.y() + labelHeight, rect.width(), numberHeight), Qt::AlignLeft | Qt::AlignVCenter,
        valueText_);
    // The bar: 4 pixels high, 4 below the number, corners of radius 2.
    const QRectF track(rect.x(), rect.y() + labelHeight + numberHeight + 4, rect.width(), 4);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(AppTheme::current().colors.surfaceContainerHighest);
    p->drawRoundedRect(track, 2, 2);
    // The filled part is drawn over the track: a fill of 0.42 on a 200-pixel track is 84 pixels
    // wide.
    if (fill_ > 0) {
        p->setBrush(barColor_);
        p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fill_, 4), 2, 2);
    }
    p->restore();
}
