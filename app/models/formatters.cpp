/*
 * Turns raw values into display text: byte sizes, local timestamps, short commit ids, metric
 * values and CPU cores.
 */
#include "models/formatters.h"

#include <cmath>

QString formatBytes(qint64 bytes)
{
    // Zero and negative sizes both read "0 B".
    if (bytes < 1)
        return QStringLiteral("0 B");
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    // Divides by 1024 until below 1024 or at TB, so larger sizes show as big TB numbers.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // A decimal is shown only for scaled values under 10 that are not whole. For example, 1536
    // gives 1.5 KB, 2048 gives 2 KB, and a plain byte count never gets one.
    const bool decimal = unit > 0 && value < 10 && value != std::floor(value);
    return QStringLiteral("%1 %2").arg(value, 0, 'f', decimal ? 1 : 0).arg(QLatin1String(units[unit]));
}

QString formatTimestamp(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString formatExactTimestamp(const Instant& t)
{
    QString text = t.dateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The microsecond part is padded to three digits, so 5 appends "005".
    if (t.microsecond() != 0)
        text += QStringLiteral("%1").arg(t.microsecond(), 3, 10, QLatin1Char('0'));
    return text;
}

QString shortCommit(const QString& hash)
{
    return hash.left(7);
}

QString formatMetricValue(const QString& metric, double value)
{
    if (metric == QLatin1String("pids"))
        return QString::number(value, 'f', 0);
    if (metric == QLatin1String("cpu"))
        return formatCores(value);
    // Any metric other than pids and cpu gets one decimal and a percent sign.
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString formatCores(double percent)
{
    return QString::number(percent / 100.0, 'f', 2) + QStringLiteral(" cores");
}
