#pragma once
// Instants that the control plane sends as Unix times, in local time. A value
// beyond 100,000,000 days from the epoch is out of range (std::range_error).
#include "models/instant.h"

Instant instantFromUnixSeconds(qint64 seconds);
Instant instantFromUnixMicros(qint64 micros);
