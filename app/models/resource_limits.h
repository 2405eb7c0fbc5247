#pragma once
// A container's resource limits: what a container is given and what its insights suggest.
#include "models/json.h"

#include <QtGlobal>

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
