#include "api/decode_off_thread.h"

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
