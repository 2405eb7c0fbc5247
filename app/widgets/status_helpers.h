#pragma once
#include "models/instant.h"
#include "widgets/status_tone.h"

#include <optional>

// The runtime's container state as a label and tone ("exited" is "Stopped", unknown states neutral).
StatusResult containerStatus(const QString& state);
// containerStatus, except that a running container whose status line reports "(unhealthy)" or
// "health: starting" is "Unhealthy" or "Starting" in the warning tone.
StatusResult containerStatusDetailed(const QString& state, const std::optional<QString>& statusText = {});
// A server's state: status other than "online" is failed, no heartbeat "Waiting for agent", a heartbeat
// at most 180 s old "Online", else "Disconnected". `now` defaults to the current time.
StatusResult serverStatusFrom(
    const std::optional<Instant>& lastHeartbeat, const QString& status, const std::optional<Instant>& now = {});
// serverStatusFrom of a record with lastHeartbeatAt and status (a Server).
template <typename ServerRecord>
StatusResult serverStatus(const ServerRecord& server, const std::optional<Instant>& now = {})
{
    return serverStatusFrom(server.lastHeartbeatAt, server.status, now);
}
// Whether serverStatus of the server is healthy.
template <typename ServerRecord> bool isServerOnline(const ServerRecord& server, const std::optional<Instant>& now = {})
{
    return serverStatus(server, now).tone == StatusTone::Healthy;
}
// A server as a choice names it: its name and its state by serverStatus in brackets ("build-02 (Disconnected)").
template <typename ServerRecord>
QString serverChoiceLabel(const ServerRecord& server, const std::optional<Instant>& now = {})
{
    return server.name + QStringLiteral(" (") + serverStatus(server, now).label + QLatin1Char(')');
}
// A usage percentage (finite) rounded half away from zero: from 90 failed, from 75 warning, else healthy.
StatusTone usageTone(double percent);
// An empty text gives "Unknown"; otherwise the first character upper-cased.
QString capitalize(const QString& text);
