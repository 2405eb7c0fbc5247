#include "api/decode_off_thread.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

QThreadPool* fleetThread()
{
    static QThreadPool* const pool = [] {
        static QThreadPool one;
        one.setMaxThreadCount(1);
        // Its thread stays: a thread started anew could be given another arena.
        one.setExpiryTimeout(-1);
        return &one;
    }();
    return pool;
}

void trimFleetMemory()
{
#if defined(__GLIBC__)
    fleetThread()->start([] { malloc_trim(0); });
#endif
}
