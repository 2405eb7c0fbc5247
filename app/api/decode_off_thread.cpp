#include "api/decode_off_thread.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

// One thread that stays: a thread started anew could be given another arena.
struct FleetThread : QThreadPool {
    FleetThread()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

} // namespace

QThreadPool* fleetThread()
{
    static FleetThread pool;
    return &pool;
}

void trimFleetMemory()
{
#if defined(__GLIBC__)
    fleetThread()->start([] { malloc_trim(0); });
#endif
}
