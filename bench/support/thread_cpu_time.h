#pragma once
// The calling thread's CPU time, to tell a stall the thread worked through from one it waited out.
#include <QtGlobal>
#include <ctime>

inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
