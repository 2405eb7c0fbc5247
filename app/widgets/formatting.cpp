/*
 * Turns time spans into short text labels and tells whether a window is compact; each function
 * stands alone and they share no state.
 */
#include "widgets/formatting.h"

#include <QWidget>

QString formatAgo(const Instant& time, const std::optional<Instant>& now)
{
    // Without `now` the current time is used; a time in the future gives a negative span, which
    // falls under s < 10 and reads "just now".
    const qint64 us = time.microsecondsTo(now.value_or(QDateTime::currentDateTime()));
    const qint64 s = us / 1'000'000, m = s / 60, h = m / 60, d = h / 24;
    if (s < 10)
        return QStringLiteral("just now");
    if (m < 1)
        return QStringLiteral("%1 s ago").arg(s);
    if (h < 1)
        return QStringLiteral("%1 min ago").arg(m);
    // Days are tested before hours: 90,000 s gives h = 25 and d = 1, so "1 d ago", while 7,200 s
    // gives "2 h ago".
    if (d >= 1)
        return QStringLiteral("%1 d ago").arg(d);
    return QStringLiteral("%1 h ago").arg(h);
}

QString goDuration(std::chrono::milliseconds duration)
{
    // duration_cast truncates, so 59 min 59 s gives "59m" and 90 min gives "1h".
    const auto h = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    if (h < 1)
        return QStringLiteral("%1m").arg(std::chrono::duration_cast<std::chrono::minutes>(duration).count());
    return QStringLiteral("%1h").arg(h);
}

QString formatRange(std::chrono::milliseconds duration)
{
    const auto h = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    if (h < 1)
        return QStringLiteral("%1 min").arg(std::chrono::duration_cast<std::chrono::minutes>(duration).count());
    return QStringLiteral("%1 h").arg(h);
}

bool isCompactWidth(double windowWidth)
{
    return windowWidth < 600;
}

bool isCompactWidth(const QWidget* widget)
{
    // A null widget counts as not compact.
    return widget && isCompactWidth(double(widget->window()->width()));
}
