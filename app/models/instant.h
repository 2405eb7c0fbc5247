#pragma once
// An instant with microsecond precision. The QDateTime part holds the time cut
// to the millisecond (so every QDateTime reader works on it); the microseconds
// below that millisecond (0 to 999) are kept beside it. Comparisons are exact to
// the microsecond; a plain QDateTime compares as an instant without microseconds.
#include <QDateTime>
#include <compare>

class QDebug;

class Instant : public QDateTime {
public:
    Instant() = default;
    // The time as it is, without microseconds below its millisecond.
    Instant(const QDateTime& time)
        : QDateTime(time)
    {
    }
    // `microsecond` is the part below the millisecond, 0 to 999.
    Instant(const QDateTime& time, int microsecond);

    // Local time unless another spec is given; negative values lie before the epoch.
    static Instant fromMicrosecondsSinceEpoch(qint64 micros, Qt::TimeSpec spec = Qt::LocalTime);

    // The microseconds below the millisecond, 0 to 999.
    int microsecond() const { return micro_; }
    qint64 toMicrosecondsSinceEpoch() const;
    // Microseconds from this instant to `other` (negative when `other` is earlier).
    qint64 microsecondsTo(const Instant& other) const;

    // The same instant in another spec; the microseconds stay.
    Instant toLocalTime() const { return {QDateTime::toLocalTime(), micro_}; }
    Instant toUTC() const { return {QDateTime::toUTC(), micro_}; }
    Instant toTimeSpec(Qt::TimeSpec spec) const { return {QDateTime::toTimeSpec(spec), micro_}; }

    const QDateTime& dateTime() const { return *this; }

    friend bool operator==(const Instant& a, const Instant& b)
    {
        return a.dateTime() == b.dateTime() && a.micro_ == b.micro_;
    }
    friend bool operator==(const Instant& a, const QDateTime& b) { return a.dateTime() == b && a.micro_ == 0; }
    friend std::weak_ordering operator<=>(const Instant& a, const Instant& b) { return order(a, b, b.micro_); }
    friend std::weak_ordering operator<=>(const Instant& a, const QDateTime& b) { return order(a, b, 0); }

private:
    static std::weak_ordering order(const Instant& a, const QDateTime& b, int bMicro);

    int micro_ = 0;
};

// Whether `t` is valid and its UTC year lies in 1 to 9999: only those are written with the four
// year digits the control plane reads. Places where the user picks a time offer no other.
bool isWritableInstant(const QDateTime& t);

// UTC ISO-8601 to the microsecond, for logs and test failures.
QDebug operator<<(QDebug debug, const Instant& t);
