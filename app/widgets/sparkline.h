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
// A series with more than two samples per pixel column is drawn through the lowest and highest sample
// of each column instead, without smoothing or transition, and drawn again when the width changes.
class Sparkline : public QChartView {
    Q_OBJECT

public:
    explicit Sparkline(QWidget* parent = nullptr);

    void setData(const QList<MetricPoint>& samples, const QDateTime& windowStart, std::chrono::milliseconds window,
        const QColor& lineColor);

    // An index chart instead: the i-th value at x = i, straight segments, y from 0 to `yMax`, a line
    // 2 px wide over a 15 % fill, no grid. Values that are not numbers are left out of the line.
    void setValues(const QList<double>& values, double yMax, const QColor& lineColor);

    // The plotted samples (seconds, value limited to 0..100).
    QList<QPointF> points() const { return points_; }
    // The points the line runs through: the smoothed samples, or the thinned ones of a large series.
    QList<QPointF> drawnPoints() const { return drawn_; }
    QColor lineColor() const { return lineColor_; }
    // The x axis' upper end in seconds (the last index of an index chart).
    qreal xMax() const;
    // The y axis' upper end.
    qreal yMax() const;

    // The smooth curve through `points` (curve smoothness 0.35, flat tangents at turning points).
    static QList<QPointF> smoothCurve(const QList<QPointF>& points, int stepsPerSegment = 12);
    // `points` (x from 0 to `xMax`) cut to the lowest and highest point of each run of points in one of
    // `columns` equal slices of the x range, in their order, with the first and last points kept; points
    // sorted by x give at most 2 * columns + 2. Unchanged when it has at most 2 * columns points.
    static QList<QPointF> thinToColumns(const QList<QPointF>& points, qreal xMax, int columns);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns() const;
    void redraw(bool animate);
    void setStyle(const QColor& lineColor, qreal width, float fillAlpha);

    QLineSeries* fillEdge_;
    QAreaSeries* area_;
    QLineSeries* line_;
    QValueAxis* xAxis_;
    QValueAxis* yAxis_;
    QList<QPointF> points_;
    QList<QPointF> drawn_;
    int drawnColumns_ = 0;
    QColor lineColor_;
    qreal lineWidth_ = 0;
    bool indexed_ = false; // an index chart: straight segments, free maximum
};
