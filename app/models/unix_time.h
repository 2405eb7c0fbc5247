#pragma once
// Instants that the control plane sends as Unix times, in local time. A value
// beyond 100,000,000 days from the epoch is out of range (std::range_error).
#include <QDateTime>

QDateTime instantFromUnixSeconds(qint64 seconds);
QDateTime instantFromUnixMicros(qint64 micros);
