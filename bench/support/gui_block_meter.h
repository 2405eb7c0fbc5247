#pragma once
// How long the GUI thread is held: the application that the widget benchmarks run times every event
// it dispatches from the event loop (not the ones sent from inside another), so the longest one is the
// longest stretch in which the window could not paint or take input.
#include <QApplication>
#include <functional>

namespace benchmark {
class State;
}

class MeteredApplication final : public QApplication {
public:
    MeteredApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Forgets what was measured so far.
    static void resetMeter();
    // The longest event dispatched since the last reset, in nanoseconds.
    static qint64 longestBlockNs();
    // The longest gap between two ticks of a 1 ms timer on the GUI thread since the last reset, in
    // nanoseconds, as a panel's stall is seen from outside (runUntil runs the timer).
    static qint64 longestGapNs();
    // The most time spent dispatching events between two of those ticks since the last reset, in
    // nanoseconds: the part of a gap in which the thread was held, not asleep in its loop waiting to be
    // woken (a virtual machine can wake it many milliseconds late).
    static qint64 longestHeldNs();

private:
    int depth_ = 0;
};

// Runs the event loop until `done` holds, then until the posted events (repaints, deferred deletes)
// have been dispatched; false when `done` does not hold within `timeoutMs`.
bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000);

// Runs the event loop for `ms` as the panel's does, asleep until an event comes (a busy loop would make
// the GUI thread a CPU hog that the scheduler then preempts, which shows as gaps of its own).
void spin(int ms);

// The longest block since the meter was reset, in milliseconds: the longest gap between the ticks of the
// meter's 1 ms timer less its interval, or the longest event dispatched when that was longer (an event
// posted last runs after the final tick).
double heldMs();

// One iteration's longest block: the iteration's time, and the worst of all iterations as worst_ms.
void record(benchmark::State& state, double blockMs);
