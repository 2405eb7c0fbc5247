#pragma once
// Container alert rules, alerts and resource insights.
#include "api/json.h"
#include "models/json_read.h"

// The four resource limits of a container; 0 means no limit (no reservation).
struct ResourceLimits {
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;
    qint64 memoryReservationBytes = 0;
    qint64 pidsLimit = 0;

    static ResourceLimits fromJson(const Json& o);
    // Always all four keys, zeros included.
    Json toJson() const;
};
