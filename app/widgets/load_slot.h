#pragma once
#include "widgets/press_guard.h"

#include <QCoroTask>
#include <QPointer>
#include <QtGlobal>

#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

// Which of overlapping loads applies its answer, named at each page's slot.
enum class LoadWinner {
    NewestStarted,  // only the load started last applies; older answers are dropped
    EveryAnswer,    // every answer applies as it finishes (the last to finish stays shown)
    NewerThanShown, // an answer applies unless a load started after it has applied already
};

// Decides which of overlapping loads may apply its answer. Each load takes a ticket when it starts;
// the slot's winner rule says whether its answer still applies when it finishes. A load started by a
// click (a Refresh) holds the button clicked until it finishes: a double click sends one request.
class LoadSlot {
public:
    using Ticket = quint64;

    explicit LoadSlot(LoadWinner winner = LoadWinner::NewestStarted)
        : winner_(winner)
    {
    }

    // Starts a load and returns its ticket.
    Ticket start()
    {
        ++running_;
        ++generation_;
        if (PressHold press = PressGuard::holdPressedTrigger())
            presses_.emplace_back(generation_, std::move(press));
        return generation_;
    }
    // Ends the load of `ticket`; true when its answer may be applied.
    bool finish(Ticket ticket)
    {
        if (running_ > 0)
            --running_;
        std::erase_if(presses_, [ticket](const auto& press) { return press.first == ticket; });
        const bool applies = isCurrent(ticket);
        if (applies)
            shown_ = ticket;
        return applies;
    }
    // Whether `ticket`'s answer may still be applied.
    bool isCurrent(Ticket ticket) const
    {
        if (ticket <= invalidated_)
            return false;
        switch (winner_) {
        case LoadWinner::NewestStarted:
            return ticket == generation_;
        case LoadWinner::EveryAnswer:
            return true;
        case LoadWinner::NewerThanShown:
            return ticket >= shown_;
        }
        return false;
    }
    // Makes every running load's answer stale (the page changed what it shows).
    void invalidate() { invalidated_ = generation_; }
    // Whether any load is running.
    bool busy() const { return running_ > 0; }
    LoadWinner winner() const { return winner_; }

private:
    LoadWinner winner_;
    Ticket generation_ = 0;
    Ticket invalidated_ = 0;
    Ticket shown_ = 0; // the newest ticket whose answer was applied
    int running_ = 0;
    // The buttons whose clicks started the running loads.
    std::vector<std::pair<Ticket, PressHold>> presses_;
};

// How one load run on a slot ended.
enum class LoadOutcome {
    Applied,    // the answer was handed to `apply`
    Failed,     // the failure was handed to `fail`
    Superseded, // the owner is gone or the slot's winner rule dropped the answer or failure
};

namespace load_slot_detail {

// What a void load yields, so that one path runs loads with and without a value.
struct NoValue { };

template <typename T> QCoro::Task<T> withValue(QCoro::Task<T> load)
{
    return load;
}

inline QCoro::Task<NoValue> withValue(QCoro::Task<void> load)
{
    co_await std::move(load);
    co_return NoValue{};
}

template <typename Apply, typename V> void applyValue(Apply& apply, V&& value)
{
    if constexpr (std::is_same_v<std::decay_t<V>, NoValue>)
        apply();
    else
        apply(std::forward<V>(value));
}

} // namespace load_slot_detail

// Runs `load` as one load of `slot`, which belongs to `owner`: when it ends, and only while `owner`
// lives and the slot's winner rule keeps this load, its value goes to `apply` (no argument for a
// void load) or its failure to `fail(std::exception_ptr)`. Nothing escapes: a throwing `apply` is
// reported to `fail` as well. Build the call into a named task, then co_await it.
template <typename Owner, typename T, typename Apply, typename Fail>
QCoro::Task<LoadOutcome> runLoad(LoadSlot& slot, Owner* owner, QCoro::Task<T> load, Apply apply, Fail fail)
{
    QPointer<Owner> guard(owner);
    const LoadSlot::Ticket ticket = slot.start();
    bool finished = false;
    std::exception_ptr error;
    try {
        auto awaited = load_slot_detail::withValue(std::move(load));
        auto value = co_await std::move(awaited);
        if (!guard)
            co_return LoadOutcome::Superseded;
        finished = true;
        if (!slot.finish(ticket))
            co_return LoadOutcome::Superseded;
        load_slot_detail::applyValue(apply, std::move(value));
        co_return LoadOutcome::Applied;
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return LoadOutcome::Superseded;
    // A throwing `apply` has finished its ticket already; it still reports as this load's failure.
    const bool current = finished ? slot.isCurrent(ticket) : slot.finish(ticket);
    if (!current)
        co_return LoadOutcome::Superseded;
    fail(error);
    co_return LoadOutcome::Failed;
}
