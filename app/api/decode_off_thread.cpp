#include "api/decode_off_thread.h"

#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// One thread that stays: a thread started anew could be given another arena.
struct FleetThread : QThreadPool {
    FleetThread()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
#if defined(__GLIBC__)
        // A fleet answer's large blocks (its bytes, its lists of thousands) get pages of their own, given
        // back to the system by whichever thread frees them. By default the allocator raises this bound
        // to the largest block freed so far, so such blocks came from the arenas and stayed there
        // (over 100 MiB kept free); giving that back meant walking every arena under its lock, the UI
        // thread's included, which stalled the UI thread for up to a few hundred milliseconds.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
        start(&lowerThreadPriority);
    }
};

} // namespace

void lowerThreadPriority()
{
#if defined(Q_OS_LINUX)
    // Qt's priorities leave a normal Linux thread as it is; its nice value is its own.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

QThreadPool* fleetThread()
{
    static FleetThread pool;
    return &pool;
}
