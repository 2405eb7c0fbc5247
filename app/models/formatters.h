#pragma once

#include "models/instant.h"

#include <QString>

// "512 B", "1.5 KB", "10 KB"; below 1 gives "0 B".
QString formatBytes(qint64 bytes);
// Local time as "2024-03-05 09:07".
QString formatTimestamp(const QDateTime& t);
// Local time to the millisecond, "2025-03-04 17:05:09.000", with the three
// further digits of the microseconds when they are not zero ("…09.000250").
QString formatExactTimestamp(const Instant& t);
// The first 7 characters of a commit id.
QString shortCommit(const QString& hash);
// "pids" without decimals, "cpu" as cores, anything else as a percentage.
QString formatMetricValue(const QString& metric, double value);
// A CPU percentage (100 per core) as "1.50 cores".
QString formatCores(double percent);
