#pragma once
#include "widgets/metric_point.h"

#include <QChartView>
#include <QList>
#include <chrono>

class QAreaSeries;
class QLineSeries;
class QValueAxis;

// A small line chart of percentages: x in whole seconds from the window start, y fixed to 0..100,
// a smooth line that does not overshoot its samples, a faint fill, dashed grid lines at 0, 50 and 100.
class Sparkline : public QChartView {
    Q_OBJECT

public:
    explicit Sparkline(QWidget* parent = nullptr);

    void setData(const QList<MetricPoint>& samples, const QDateTime& windowStart, std::chrono::milliseconds window,
        const QColor& lineColor);

    // The plotted samples (seconds, value limited to 0..100).
    QList<QPointF> points() const { return points_; }
    QColor lineColor() const { return lineColor_; }
    // The x axis' upper end in seconds.
    qreal xMax() const;

    // The smooth curve through `points` (curve smoothness 0.35, flat tangents at turning points).
    static QList<QPointF> smoothCurve(const QList<QPointF>& points, int stepsPerSegment = 12);

private:
    QLineSeries* fillEdge_;
    QAreaSeries* area_;
    QLineSeries* line_;
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    QList<QPointF> points_;
    QColor lineColor_;
};
