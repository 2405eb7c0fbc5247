#pragma once
#include "models/container.h"
#include "models/server.h"

#include <QScrollArea>
#include <optional>

class ContainerInspectedPanel;

// The container page's Overview tab: the stack notice, the disconnected server's banner, the status,
// the record's overview, ports, networks and mounts, and under "Details" the inspection's panel.
class ContainerOverviewTab : public QScrollArea {
    Q_OBJECT

public:
    // `server`: the container's server when known (a server not known counts as connected).
    ContainerOverviewTab(const ContainerInfo& container, const QString& serverName, const std::optional<Server>& server,
        bool isAdmin, QWidget* parent = nullptr);

    ContainerInspectedPanel* inspected() const { return inspected_; }

    // "—" without a creation time; else "3d 4h", "1h 1m" or "59m" as of `now`.
    static QString uptime(
        const std::optional<Instant>& created, const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    ContainerInspectedPanel* inspected_;
};
