#include "models/unix_time.h"

#include <stdexcept>

namespace {
constexpr qint64 maxMillis = 8'640'000'000'000'000; // 100,000,000 days

QDateTime fromMillis(qint64 ms)
{
    if (ms > maxMillis || ms < -maxMillis)
        throw std::range_error("the Unix time is outside the range of instants");
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}
} // namespace

QDateTime instantFromUnixSeconds(qint64 seconds)
{
    if (seconds > maxMillis / 1000 || seconds < -maxMillis / 1000)
        throw std::range_error("the Unix time is outside the range of instants");
    return fromMillis(seconds * 1000);
}

QDateTime instantFromUnixMicros(qint64 micros)
{
    // QDateTime keeps milliseconds; the microseconds below them are dropped.
    return fromMillis(micros / 1000);
}
