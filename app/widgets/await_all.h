#pragma once
#include <QCoroTask>

#include <exception>
#include <optional>
#include <tuple>
#include <utility>

// Awaits tasks that were started together, each to its end (none outlives the caller unseen), and
// completes with all their values, or with the failure of the first of them (in argument order)
// that failed. Build the call into a named task, then co_await it.
template <typename T, typename... Rest>
QCoro::Task<std::tuple<T, Rest...>> awaitAll(QCoro::Task<T> first, QCoro::Task<Rest>... rest)
{
    std::exception_ptr failure;
    std::optional<T> value;
    try {
        value = co_await std::move(first);
    } catch (...) {
        failure = std::current_exception();
    }
    if constexpr (sizeof...(Rest) == 0) {
        if (failure)
            std::rethrow_exception(failure);
        co_return std::tuple<T>(std::move(*value));
    } else {
        std::optional<std::tuple<Rest...>> others;
        try {
            auto tail = awaitAll(std::move(rest)...);
            others = co_await std::move(tail);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return std::tuple_cat(std::tuple<T>(std::move(*value)), std::move(*others));
    }
}
