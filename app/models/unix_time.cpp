/*
 * Converts Unix seconds or microseconds to instants in local time. Any value whose milliseconds
 * pass 100,000,000 days either side of the epoch raises std::range_error.
 */
#include "models/unix_time.h"

#include <stdexcept>

namespace {
constexpr qint64 maxMillis = 8'640'000'000'000'000; // 100,000,000 days

void checkMillis(qint64 ms)
{
    if (ms > maxMillis || ms < -maxMillis)
        throw std::range_error("the Unix time is outside the range of instants");
}
} // namespace

Instant instantFromUnixSeconds(qint64 seconds)
{
    // Seconds are bounded before they are multiplied by 1000, so the product cannot overflow
    // qint64.
    if (seconds > maxMillis / 1000 || seconds < -maxMillis / 1000)
        throw std::range_error("the Unix time is outside the range of instants");
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

Instant instantFromUnixMicros(qint64 micros)
{
    checkMillis(micros / 1000);
    return Instant::fromMicrosecondsSinceEpoch(micros, Qt::LocalTime);
}
