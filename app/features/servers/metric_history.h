#pragma once
#include "models/server.h"

#include <QList>

// Joins a freshly loaded metric history with the samples held so far: the history in its own order,
// then the held samples recorded strictly after the history's last point (all of them when the
// history is empty), in their held order. Nothing is sorted, de-duplicated or capped.
QList<MetricSample> mergeMetricHistory(QList<MetricSample> history, const QList<MetricSample>& held);
