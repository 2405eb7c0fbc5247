#pragma once
// Work on Qt's global thread pool, so the UI thread never waits on a reply's or a file's size.
#include "api/http_reply.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// The one thread that decodes and prepares fleet-wide lists (thousands of records at each poll). The
// allocator gives each thread an arena of its own and keeps in it what that thread's work freed, so
// fleet-sized work spread over every pool thread would keep a fleet's worth of memory per thread. Its
// first use also makes blocks of a megabyte and more (reply bytes, lists of thousands) pages of their
// own, returned to the system when freed: nothing walks the arenas to give memory back.
QThreadPool* fleetThread();

// Lowers the calling thread's priority, so that the UI thread gets a core first whenever both want one:
// for the threads that do fleet-sized work beside it (decoding, preparing, reading megabytes of reply).
void lowerThreadPriority();

// Fleet-sized work (a reply of more than a megabyte, more than a thousand rows) runs on fleetThread(),
// the rest on Qt's global pool.
constexpr qsizetype fleetSizedReply = qsizetype(1) << 20;
constexpr qsizetype fleetSizedRows = 1000;
inline QThreadPool* threadForReply(const HttpReply& reply)
{
    return reply.body.size() > fleetSizedReply ? fleetThread() : QThreadPool::globalInstance();
}
inline QThreadPool* threadForRows(qsizetype rows)
{
    return rows > fleetSizedRows ? fleetThread() : QThreadPool::globalInstance();
}

template <typename T> struct OffThreadResult {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work` on the thread pool (or `pool`) and completes with its value on the caller's thread; an
// exception of `work` is raised here. `work` touches no QObject and no UI state.
template <typename F>
auto runOffThread(F work, QThreadPool* pool = QThreadPool::globalInstance()) -> QCoro::Task<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    // The value travels beside the future, not in it: a future's result is copied out, and the copy
    // left in its store (alive while the worker lets go of it) would make the caller's first change to
    // a large list copy the whole list on the UI thread.
    auto result = std::make_shared<OffThreadResult<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    pool->start([promise, result, work = std::move(work)]() mutable {
        try {
            result->value.emplace(work());
        } catch (...) {
            result->error = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (result->error)
        std::rethrow_exception(result->error);
    co_return std::move(*result->value);
}

// Runs `decode` over the reply on the thread pool and completes with its records on the caller's
// thread; a failure of `decode` (a format or type error, a refusal) is raised here. `decode` gets only
// the reply's bytes and returns plain records: it touches no QObject and no client state.
template <typename T> QCoro::Task<T> decodeOffThread(HttpReply reply, T (*decode)(const HttpReply&))
{
    QThreadPool* pool = threadForReply(reply);
    auto task = runOffThread([reply = std::move(reply), decode] { return decode(reply); }, pool);
    co_return co_await std::move(task);
}

// Lets go of `value` on the thread pool: when it holds the last reference to a large answer (rows,
// records, reply bytes), that memory is freed there rather than on the UI thread. `value` holds only
// what no thread changes any more (implicitly shared Qt values, shared pointers to immutable rows).
template <typename T> void releaseOffThread(T value, QThreadPool* pool = QThreadPool::globalInstance())
{
    pool->start([value = std::move(value)]() mutable { T gone = std::move(value); });
}
