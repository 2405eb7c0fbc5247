#pragma once
#include <QDateTime>

// One sample of a percentage metric.
struct MetricPoint {
    QDateTime time;
    double value = 0; // percent
};
