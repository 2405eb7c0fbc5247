#pragma once
// Decoding a large answer on Qt's global thread pool, so the UI thread never waits on a reply's size.
#include "api/http_reply.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>

template <typename T> struct OffThreadResult {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `decode` over the reply on the thread pool and completes with its records on the caller's
// thread; a failure of `decode` (a format or type error, a refusal) is raised here. `decode` gets only
// the reply's bytes and returns plain records: it touches no QObject and no client state.
template <typename T> QCoro::Task<T> decodeOffThread(HttpReply reply, T (*decode)(const HttpReply&))
{
    auto promise = std::make_shared<QPromise<OffThreadResult<T>>>();
    QFuture<OffThreadResult<T>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, reply, decode] {
        OffThreadResult<T> result;
        try {
            result.value.emplace(decode(reply));
        } catch (...) {
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    OffThreadResult<T> result = co_await future;
    if (result.error)
        std::rethrow_exception(result.error);
    co_return std::move(*result.value);
}
