#pragma once
#include <QtGlobal>

// Decides which of overlapping loads may apply its answer. Each load takes a ticket when it starts;
// "newest started wins": only the latest ticket may apply (isCurrent), older answers are dropped.
// Pages that keep the last finished answer instead simply apply every answer and use busy() alone.
class LoadSlot {
public:
    using Ticket = quint64;

    // Starts a load and returns its ticket.
    Ticket start()
    {
        ++running_;
        return ++generation_;
    }
    // Ends the load of `ticket`; true when its answer may be applied (no newer load has started).
    bool finish(Ticket ticket)
    {
        if (running_ > 0)
            --running_;
        return ticket == generation_;
    }
    // Whether `ticket` is still the newest load.
    bool isCurrent(Ticket ticket) const { return ticket == generation_; }
    // Makes every running load's answer stale (the page changed what it shows).
    void invalidate() { ++generation_; }
    // Whether any load is running.
    bool busy() const { return running_ > 0; }

private:
    Ticket generation_ = 0;
    int running_ = 0;
};
