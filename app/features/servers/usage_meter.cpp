#include "features/servers/usage_meter.h"

#include "theme/app_colors.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

UsageMeter::UsageMeter(QString label, double value, bool stale, QWidget* parent)
    : QWidget(parent)
    , fill_(std::isfinite(value) ? std::clamp(value / 100.0, 0.0, 1.0) : 0.0)
{
    const ColorScheme& c = AppTheme::current().colors;
    if (stale) {
        barColor_ = toneColor(StatusTone::Neutral);
        barColor_.setAlphaF(0.5f);
        numberColor_ = AppColors::muted();
    } else {
        const StatusTone tone = usageTone(std::isfinite(value) ? value : 0.0);
        barColor_ = tone == StatusTone::Healthy ? AppColors::metricLine() : toneColor(tone);
        numberColor_ = tone == StatusTone::Healthy ? c.onSurface : toneColor(tone);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(AppText::label(label, AppText::bodySmall(), this));
    const double rounded = std::isfinite(value) ? std::round(value) + 0.0 : 0.0;
    value_ = AppText::label(
        QString::number(rounded, 'f', 0) + QStringLiteral("%"), AppText::titleMedium().withColor(numberColor_), this);
    layout->addWidget(value_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString UsageMeter::valueText() const
{
    return value_->text();
}

void UsageMeter::paintEvent(QPaintEvent*)
{
    // The bar: 4 pixels high, 4 below the number, corners of radius 2.
    const int top = value_->geometry().bottom() + 1 + 4;
    const QRectF track(0, top, width(), 4);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::current().colors.surfaceContainerHighest);
    p.drawRoundedRect(track, 2, 2);
    if (fill_ > 0) {
        p.setBrush(barColor_);
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fill_, 4), 2, 2);
    }
}
