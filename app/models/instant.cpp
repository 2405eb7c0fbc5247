/*
 * Implements Instant, which keeps a time as a QDateTime at millisecond precision plus the
 * microseconds below that millisecond. Converting from a microsecond count splits it with floor
 * division so that the extra part stays in 0 to 999 even before the epoch, and converting back
 * joins the two parts. Ordering compares the QDateTime part first and the microseconds only on a
 * tie.
 */
#include "models/instant.h"

#include <QDebug>

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    // Rounds toward negative infinity: floorDiv(-1500, 1000) has q = -1 and a remainder with the
    // other sign, so it gives -2.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

Instant::Instant(const QDateTime& time, int microsecond)
    : QDateTime(time)
    , micro_(microsecond)
{
    // The check runs only in debug builds.
    Q_ASSERT(microsecond >= 0 && microsecond < 1000);
}

Instant Instant::fromMicrosecondsSinceEpoch(qint64 micros, Qt::TimeSpec spec)
{
    const qint64 millis = floorDiv(micros, 1000);
    // With -1500 µs: millis is -2, and the part below is -1500 + 2000 = 500, so the time is two
    // milliseconds before the epoch plus 500 µs.
    return {QDateTime::fromMSecsSinceEpoch(millis, spec), int(micros - millis * 1000)};
}

qint64 Instant::toMicrosecondsSinceEpoch() const
{
    return toMSecsSinceEpoch() * 1000 + micro_;
}

qint64 Instant::microsecondsTo(const Instant& other) const
{
    return other.toMicrosecondsSinceEpoch() - toMicrosecondsSinceEpoch();
}

QDebug operator<<(QDebug debug, const Instant& t)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Instant(" << t.dateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                              << QStringLiteral("%1").arg(t.microsecond(), 3, 10, QLatin1Char('0')) << "Z)";
    return debug;
}

std::weak_ordering Instant::order(const Instant& a, const QDateTime& b, int bMicro)
{
    // QDateTime compares the instants, not the wall clock, so parts in different time specs
    // compare correctly.
    if (a.dateTime() < b)
        return std::weak_ordering::less;
    if (b < a.dateTime())
        return std::weak_ordering::greater;
    return a.micro_ <=> bMicro;
}

bool isWritableInstant(const QDateTime& t)
{
    if (!t.isValid())
        return false;
    // The year is taken in UTC, so a local time just after a new year can still be judged by the
    // previous UTC year.
    const int year = t.toUTC().date().year();
    return year >= 1 && year <= 9999;
}
