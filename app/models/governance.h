#pragma once
// Change governance: environment policies with their weekly maintenance windows,
// and the audit trail.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One weekly window in UTC; an end not after the start runs into the next day.
struct MaintenanceWindow {
    QList<qint64> days; // 0 Sunday … 6 Saturday
    QString start = QStringLiteral("00:00");
    QString end = QStringLiteral("00:00");

    static MaintenanceWindow fromJson(const Json& o);
    Json toJson() const;
    // "Mon, Fri 22:00–02:00 UTC"
    QString describe() const;
};

struct EnvironmentPolicy {
    QString environment;
    bool requireApproval = false;
    bool allowSelfApproval = true;
    bool requireChangeRequest = false;
    bool requireRollbackPlan = false;
    bool enforceMaintenanceWindow = false;
    QList<MaintenanceWindow> maintenanceWindows;
    bool inMaintenanceWindow = false;
    std::optional<Instant> nextWindow;

    static EnvironmentPolicy fromJson(const Json& o);
    // The rules only: the path names the environment, and the control plane
    // alone knows whether a window is open.
    Json toJson() const;
    // The rules in force, in a fixed order.
    QStringList ruleLabels() const;
};

// One entry of the audit trail.
struct AuditEvent {
    qint64 id = 0;
    std::optional<QString> actorEmail; // absent when the control plane itself acted
    bool localSession = false;
    QString action;
    QString entityType;
    QString summary;
    Instant createdAt;

    static AuditEvent fromJson(const Json& o);
    // "system", the address, or the address with " (local session)".
    QString actor() const;
};
