/*
 * Draws a turning three-quarter arc: a 16 ms timer, running only between show and hide, advances
 * the angle and repaints.
 */
#include "widgets/progress_spinner.h"

#include "theme/app_theme.h"

#include <QPainter>

ProgressSpinner::ProgressSpinner(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , color_(AppTheme::current().colors.primary)
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Loading"));
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 6 degrees per 16 ms tick is one turn in 60 ticks, about 0.96 s; the modulo keeps the
        // angle within 0 to 359.
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void ProgressSpinner::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = size_ >= 24 ? 4 : 2;
    QPen pen(color_, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Inset by the stroke on each side so the pen stays inside: at size 36 the arc's box is 28
    // wide.
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt takes angles in sixteenths of a degree; the negated start turns the arc clockwise.
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}
