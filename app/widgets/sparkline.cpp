#include "widgets/sparkline.h"

#include "theme/app_theme.h"

#include <QAreaSeries>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

Sparkline::Sparkline(QWidget* parent)
    : QChartView(parent)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 1, 0, 1));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);

    // The fill under the curve, and the curve itself drawn on top of it (an area's own pen would
    // also outline its sides and base).
    fillEdge_ = new QLineSeries(chart);
    area_ = new QAreaSeries(fillEdge_);
    area_->setPen(Qt::NoPen);
    chart->addSeries(area_);
    line_ = new QLineSeries(chart);
    chart->addSeries(line_);

    const QColor grid = AppTheme::current().colors.outlineVariant;
    QPen gridPen(grid, 1);
    gridPen.setDashPattern({3, 4});
    gridPen.setCosmetic(true);
    xAxis_ = new QValueAxis(chart);
    xAxis_->setGridLineVisible(false);
    xAxis_->setLabelsVisible(false);
    xAxis_->setLineVisible(false);
    xAxis_->setMinorGridLineVisible(false);
    yAxis_ = new QValueAxis(chart);
    yAxis_->setRange(0, 100);
    yAxis_->setTickCount(3);
    yAxis_->setGridLinePen(gridPen);
    yAxis_->setLabelsVisible(false);
    yAxis_->setLineVisible(false);
    yAxis_->setMinorGridLineVisible(false);
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
        series->attachAxis(xAxis_);
        series->attachAxis(yAxis_);
    }

    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setInteractive(false);
    setContentsMargins(0, 0, 0, 0);
}

qreal Sparkline::xMax() const
{
    return xAxis_->max();
}

qreal Sparkline::yMax() const
{
    return yAxis_->max();
}

void Sparkline::setStyle(const QColor& lineColor, qreal width, float fillAlpha)
{
    if (lineColor == lineColor_ && width == lineWidth_)
        return;
    lineColor_ = lineColor;
    lineWidth_ = width;
    QPen pen(lineColor, width);
    // The chart strokes a solid line one segment at a time: square caps close the joints as round
    // ones would at this width, without two arcs per segment.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line_->setPen(pen);
    QColor fill = lineColor;
    fill.setAlphaF(fill.alphaF() * fillAlpha);
    area_->setBrush(fill);
}

void Sparkline::setValues(const QList<double>& values, double yMax, const QColor& lineColor)
{
    if (!indexed_) {
        indexed_ = true;
        yAxis_->setGridLineVisible(false);
    }
    setStyle(lineColor, 2, 0.15f);
    QList<QPointF> points;
    points.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            points.append(QPointF(double(i), values[i]));
    }
    const double xMax = std::max<double>(1, double(values.size() - 1));
    if (yAxis_->max() != yMax)
        yAxis_->setRange(0, yMax);
    if (points == points_ && xMax == xAxis_->max() && drawnColumns_ == columns())
        return;
    points_ = std::move(points);
    xAxis_->setRange(0, xMax);
    redraw(true);
}

void Sparkline::setData(const QList<MetricPoint>& samples, const QDateTime& windowStart,
    std::chrono::milliseconds window, const QColor& lineColor)
{
    // The window start is converted once: with a local time each conversion looks up the time zone.
    const qint64 start = windowStart.toMSecsSinceEpoch();
    QList<QPointF> points;
    points.reserve(samples.size());
    for (const MetricPoint& s : samples) {
        const qint64 seconds = (s.time.toMSecsSinceEpoch() - start) / 1000;
        points.append(QPointF(double(seconds), std::clamp(s.value, 0.0, 100.0)));
    }
    const double xMax = double(std::chrono::duration_cast<std::chrono::seconds>(window).count());

    setStyle(lineColor, 1.5, 0.05f);
    if (points == points_ && xMax == xAxis_->max() && drawnColumns_ == columns())
        return;
    // A new range moves the line to its new shape, as do values that change in place; a poll that adds a
    // sample draws at once: the transition between lines of different lengths grows the line in from
    // the left, and on every poll that reads as the chart emptying.
    const bool animate = xMax != xAxis_->max() || points.size() == points_.size();
    points_ = std::move(points);
    xAxis_->setRange(0, xMax);
    redraw(animate);
}

void Sparkline::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    if (!points_.isEmpty() && columns() != drawnColumns_)
        redraw(false);
}

int Sparkline::columns() const
{
    return std::max(1, int(std::ceil(width() * devicePixelRatioF())));
}

void Sparkline::redraw(bool animate)
{
    drawnColumns_ = columns();
    const bool large = points_.size() > 2 * drawnColumns_;
    QList<QPointF> drawn;
    if (large) {
        drawn = thinToColumns(points_, xAxis_->max(), drawnColumns_);
    } else if (points_.size() > 1 && !indexed_) {
        // About one curve step per pixel column: finer steps do not show and only cost drawing time.
        const qreal span = std::abs(points_.constLast().x() - points_.constFirst().x());
        const qreal perSegment = xAxis_->max() > 0 ? span / xAxis_->max() * drawnColumns_ / (points_.size() - 1) : 0;
        drawn = smoothCurve(points_, std::clamp(int(std::ceil(perSegment)), 1, 12));
    } else {
        drawn = points_;
    }
    // A first line has nothing to move from: it is drawn at once.
    const auto animation = animate && !large && !drawn_.isEmpty() ? QChart::SeriesAnimations : QChart::NoAnimation;
    const bool newAnimations = chart()->animationOptions() != animation;
    if (newAnimations)
        chart()->setAnimationOptions(animation);
    // New animations drop the ones running or about to start, and with them the line they were moving
    // there (a resize while the line moves left it empty, or drawn at the width it had): the line is
    // handed over again.
    if (drawn != drawn_ || newAnimations) {
        drawn_ = std::move(drawn);
        fillEdge_->replace(drawn_);
        line_->replace(drawn_);
    }
}

QList<QPointF> Sparkline::thinToColumns(const QList<QPointF>& points, qreal xMax, int columns)
{
    if (points.size() <= 2 * qsizetype(columns) || xMax <= 0 || columns < 1)
        return points;
    const auto column = [&](qreal x) { return std::clamp(int(x / xMax * columns), 0, columns - 1); };
    QList<QPointF> out;
    out.reserve(2 * columns + 2);
    out.append(points.constFirst());
    const qsizetype last = points.size() - 1;
    qsizetype i = 1;
    while (i < last) {
        // One run of points in the same column: keep its lowest and its highest, in their order.
        const int c = column(points[i].x());
        qsizetype low = i, high = i, j = i + 1;
        for (; j < last && column(points[j].x()) == c; ++j) {
            if (points[j].y() < points[low].y())
                low = j;
            if (points[j].y() > points[high].y())
                high = j;
        }
        out.append(points[std::min(low, high)]);
        if (low != high)
            out.append(points[std::max(low, high)]);
        i = j;
    }
    out.append(points.constLast());
    return out;
}

QList<QPointF> Sparkline::smoothCurve(const QList<QPointF>& points, int stepsPerSegment)
{
    if (points.size() < 2)
        return points;
    constexpr qreal smoothness = 0.35;
    QList<QPointF> out{points.first()};
    QPointF carried; // tangent handed from one segment to the next
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF previous = points[i - 1];
        const QPointF current = points[i];
        const QPointF next = points[std::min(i + 1, points.size() - 1)];
        QPointF c1 = previous + carried;
        QPointF tangent = (next - previous) / 2 * smoothness;
        // At a turning point (or a flat stretch) the tangent is horizontal, so the curve never rises
        // above or dips below the samples around it.
        const qreal rise = current.y() - previous.y(), fall = next.y() - current.y();
        if (rise * fall <= 0)
            tangent.setY(0);
        QPointF c2 = current - tangent;
        carried = tangent;
        // Control points inside the segment's vertical span keep the curve between its two samples.
        const qreal low = std::min(previous.y(), current.y()), high = std::max(previous.y(), current.y());
        c1.setY(std::clamp(c1.y(), low, high));
        c2.setY(std::clamp(c2.y(), low, high));
        for (int step = 1; step <= stepsPerSegment; ++step) {
            const qreal t = qreal(step) / stepsPerSegment, u = 1 - t;
            out.append(u * u * u * previous + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * current);
        }
    }
    return out;
}
