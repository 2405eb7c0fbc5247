// Loaded into the running panel (LD_PRELOAD=libvornick_gap_probe.so), it measures the panel's own GUI
// thread as a user meets it: a 5 ms timer on that thread logs every gap between its ticks longer than a
// frame, with how much of it the thread spent on the CPU (the rest it waited), and once a minute the
// longest gap of that minute and the resident memory (VmRSS).
#include "resident_memory.h"
#include "thread_cpu_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <utility>

namespace {

// The GUI thread's CPU time (the probe's timer runs on it), to tell a gap of work from one of waiting.
double threadCpuMs()
{
    return double(threadCpuNs()) / 1e6;
}

void startProbe()
{
    auto* clock = new QElapsedTimer;
    auto* since = new QElapsedTimer;
    auto* minuteWorst = new double(0);
    auto* cpuAtTick = new double(threadCpuMs());
    clock->start();
    since->start();
    auto* ticks = new QTimer(QCoreApplication::instance());
    ticks->setTimerType(Qt::PreciseTimer);
    auto tick = [=] {
        const double gap = double(since->nsecsElapsed()) / 1e6 - 5.0;
        since->start();
        const double cpu = threadCpuMs();
        const double worked = cpu - std::exchange(*cpuAtTick, cpu);
        *minuteWorst = std::max(*minuteWorst, gap);
        if (gap > 16.0)
            std::fprintf(stderr, "gap_probe %.1f s: held %.1f ms, on the CPU %.1f ms of it\n",
                double(clock->elapsed()) / 1000.0, gap, worked);
    };
    QObject::connect(ticks, &QTimer::timeout, tick);
    ticks->start(5);
    auto* minutes = new QTimer(QCoreApplication::instance());
    QObject::connect(minutes, &QTimer::timeout, [=] {
        tick();
        // What the allocator holds: in use, and freed but kept (in its arenas, not given back).
        const struct mallinfo2 heap = mallinfo2();
        std::fprintf(stderr,
            "gap_probe %.1f s: minute worst %.1f ms, VmRSS %.1f MiB (heap in use %.1f, kept free %.1f)\n",
            double(clock->elapsed()) / 1000.0, *minuteWorst, double(residentBytes()) / 1048576.0,
            double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0);
        *minuteWorst = 0;
        // Reading the allocator's figures walks every arena: the probe's own time is not the panel's, so
        // the gap counts again from here (a stall before the report was counted by tick() above).
        since->start();
        *cpuAtTick = threadCpuMs();
    });
    minutes->start(60000);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
