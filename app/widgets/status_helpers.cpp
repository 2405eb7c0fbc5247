/*
 * Turns raw state strings from the container runtime and from server records into a label and a
 * StatusTone for display. containerStatusDetailed refines containerStatus for running containers
 * by reading their status line. serverStatusFrom weighs the reported status against the age of the
 * last heartbeat. usageTone buckets a percentage, and capitalize supplies the fallback label for
 * states that are not in the table. No state is kept between calls.
 */
#include "widgets/status_helpers.h"

#include <cmath>

QString capitalize(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Unknown");
    // Upper-cases only the first character and leaves the rest as it is, so "x" gives "X" and
    // "dEAD" gives "DEAD".
    return text.left(1).toUpper() + text.mid(1);
}

StatusResult containerStatus(const QString& state)
{
    struct Row {
        const char* state;
        const char* label;
        StatusTone tone;
    };
    // Matching is exact and case-sensitive, so "Running" is not found here; it falls through to
    // capitalize and is shown as neutral "Running".
    static const Row rows[] = {
        {"running", "Running", StatusTone::Healthy},
        {"paused", "Paused", StatusTone::Warning},
        {"restarting", "Restarting", StatusTone::Warning},
        {"exited", "Stopped", StatusTone::Neutral},
        {"created", "Created", StatusTone::Neutral},
        {"removing", "Removing", StatusTone::Neutral},
        {"dead", "Failed", StatusTone::Failed},
    };
    for (const Row& row : rows) {
        if (state == QLatin1String(row.state))
            return {QString::fromLatin1(row.label), row.tone};
    }
    return {capitalize(state), StatusTone::Neutral};
}

StatusResult containerStatusDetailed(const QString& state, const std::optional<QString>& statusText)
{
    if (state == QLatin1String("running")) {
        // A missing status line becomes an empty string, which holds neither marker, so the plain
        // running row applies. Unhealthy is tested first, so a line holding both markers reads as
        // "Unhealthy".
        const QString lowered = statusText.value_or(QString()).toLower();
        if (lowered.contains(QLatin1String("(unhealthy)")))
            return {QStringLiteral("Unhealthy"), StatusTone::Warning};
        if (lowered.contains(QLatin1String("health: starting")))
            return {QStringLiteral("Starting"), StatusTone::Warning};
    }
    return containerStatus(state);
}

StatusResult serverStatusFrom(
    const std::optional<Instant>& lastHeartbeat, const QString& status, const std::optional<Instant>& now)
{
    // Any status that is not exactly "online" is failed whatever the heartbeat says; an empty
    // status is shown as "Unknown".
    if (status != QLatin1String("online"))
        return {capitalize(status), StatusTone::Failed};
    if (!lastHeartbeat)
        return {QStringLiteral("Waiting for agent"), StatusTone::Neutral};
    const Instant reference = now.value_or(QDateTime::currentDateTime());
    // 180'000'000 µs is 180 s, and a heartbeat exactly 180 s old still counts as online. A
    // heartbeat later than the reference gives a negative span, which is also online.
    if (lastHeartbeat->microsecondsTo(reference) <= 180'000'000)
        return {QStringLiteral("Online"), StatusTone::Healthy};
    return {QStringLiteral("Disconnected"), StatusTone::Failed};
}

StatusTone usageTone(double percent)
{
    // For example, 89.5 rounds to 90 and is failed, while 74.4 rounds to 74 and is healthy.
    const double rounded = std::round(percent); // halves away from zero
    if (rounded >= 90)
        return StatusTone::Failed;
    if (rounded >= 75)
        return StatusTone::Warning;
    return StatusTone::Healthy;
}
