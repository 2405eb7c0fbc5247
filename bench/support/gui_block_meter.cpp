#include "gui_block_meter.h"

#include <benchmark/benchmark.h>

#include "thread_cpu_time.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace gui_block_meter {
namespace {

qint64 longest = 0;
qint64 longestGap = 0;
qint64 longestHeld = 0;
// The time spent dispatching events since the last tick: what of a gap the thread was held rather
// than asleep in its loop.
qint64 eventsNs = 0;
QElapsedTimer sinceTick;
// For VORNICK_METER_TRACE: the GUI thread's CPU time at the last tick, and the events dispatched since.
qint64 cpuAtTick = 0;
int eventsSinceTick = 0;
qint64 longestSinceTick = 0;

int traceMs()
{
    static const int ms = qEnvironmentVariableIntValue("VORNICK_METER_TRACE");
    return ms;
}

} // namespace
} // namespace gui_block_meter

MeteredApplication::MeteredApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool MeteredApplication::notify(QObject* receiver, QEvent* event)
{
    // Other threads' events and events sent while one is dispatched are part of that one's time.
    if (depth_ > 0 || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    ++depth_;
    QElapsedTimer timer;
    timer.start();
    const bool result = QApplication::notify(receiver, event);
    const qint64 took = timer.nsecsElapsed();
    gui_block_meter::longest = std::max(gui_block_meter::longest, took);
    gui_block_meter::eventsNs += took;
    ++gui_block_meter::eventsSinceTick;
    gui_block_meter::longestSinceTick = std::max(gui_block_meter::longestSinceTick, took);
    // VORNICK_METER_TRACE=<ms> names every event that held the thread longer, to find what a figure is.
    const int traceMs = gui_block_meter::traceMs();
    if (traceMs > 0 && took > qint64(traceMs) * 1000000)
        qInfo("held %.1f ms: event %d to %s", double(took) / 1e6, int(event->type()),
            receiver ? receiver->metaObject()->className() : "?");
    --depth_;
    return result;
}

void MeteredApplication::resetMeter()
{
    gui_block_meter::longest = 0;
    gui_block_meter::longestGap = 0;
    gui_block_meter::longestHeld = 0;
    gui_block_meter::eventsNs = 0;
    gui_block_meter::sinceTick.start();
}

qint64 MeteredApplication::longestGapNs()
{
    return gui_block_meter::longestGap;
}

qint64 MeteredApplication::longestHeldNs()
{
    return gui_block_meter::longestHeld;
}

qint64 MeteredApplication::longestBlockNs()
{
    return gui_block_meter::longest;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Ticks every millisecond: a wait for more events ends at least this often, and the gaps between
    // ticks are the stalls an outside observer sees.
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [] {
        using namespace gui_block_meter;
        const qint64 gap = sinceTick.nsecsElapsed();
        longestGap = std::max(longestGap, gap);
        longestHeld = std::max(longestHeld, std::min(gap, std::exchange(eventsNs, 0)));
        sinceTick.start();
        // With tracing, a long gap tells whether the thread worked through it or waited (for a core, a
        // lock), and over how many events.
        if (traceMs() > 0) {
            const qint64 cpu = threadCpuNs();
            if (gap > qint64(traceMs()) * 1000000 && cpuAtTick > 0)
                qInfo("gap %.1f ms: on the CPU %.1f ms, %d events, the longest %.1f ms", double(gap) / 1e6,
                    double(cpu - cpuAtTick) / 1e6, eventsSinceTick, double(longestSinceTick) / 1e6);
            cpuAtTick = cpu;
            eventsSinceTick = 0;
            longestSinceTick = 0;
        }
    });
    if (!gui_block_meter::sinceTick.isValid())
        gui_block_meter::sinceTick.start();
    ticks.start(1);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // The repaints and deletions the last step posted.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ticks.stop();
    // Time spent outside the loop (the benchmark's own set-up) is no gap.
    gui_block_meter::sinceTick.invalidate();
    gui_block_meter::eventsNs = 0;
    return true;
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

double heldMs()
{
    const double gap = double(MeteredApplication::longestGapNs()) / 1e6 - 1.0;
    return std::max({0.0, gap, double(MeteredApplication::longestBlockNs()) / 1e6});
}

void record(benchmark::State& state, double blockMs)
{
    state.SetIterationTime(blockMs / 1000.0);
    const auto it = state.counters.find("worst_ms");
    if (it == state.counters.end() || it->second.value < blockMs)
        state.counters["worst_ms"] = blockMs;
}
