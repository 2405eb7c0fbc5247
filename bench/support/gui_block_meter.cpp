#include "gui_block_meter.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace gui_block_meter {
namespace {

qint64 longest = 0;
qint64 longestGap = 0;
QElapsedTimer sinceTick;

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
    // VORNICK_METER_TRACE=<ms> names every event that held the thread longer, to find what a figure is.
    static const int traceMs = qEnvironmentVariableIntValue("VORNICK_METER_TRACE");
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
    gui_block_meter::sinceTick.start();
}

qint64 MeteredApplication::longestGapNs()
{
    return gui_block_meter::longestGap;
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
        gui_block_meter::longestGap = std::max(gui_block_meter::longestGap, gui_block_meter::sinceTick.nsecsElapsed());
        gui_block_meter::sinceTick.start();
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
    return true;
}
