/*
 * Reads and writes a container's four resource limits under the same keys, so toJson's output
 * decodes back to the same struct.
 */
#include "models/resource_limits.h"

#include "models/json_read.h"

ResourceLimits ResourceLimits::fromJson(const Json& o)
{
    return {jr::integer(o, "nanoCpus"), jr::integer(o, "memoryLimitBytes"), jr::integer(o, "memoryReservationBytes"),
        jr::integer(o, "pidsLimit")};
}

Json ResourceLimits::toJson() const
{
    return Json{{"nanoCpus", nanoCpus}, {"memoryLimitBytes", memoryLimitBytes},
        {"memoryReservationBytes", memoryReservationBytes}, {"pidsLimit", pidsLimit}};
}
