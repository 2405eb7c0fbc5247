#pragma once
// A request a test ends by hand: with a value or with a failure named `text`.
#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <memory>
#include <stdexcept>

namespace test {

template <typename T> class Held {
public:
    Held() { promise_.start(); }
    QCoro::Task<T> task()
    {
        QFuture<T> future = promise_.future();
        const std::shared_ptr<bool> read = read_;
        try {
            co_await future;
        } catch (...) {
            *read = true;
            throw;
        }
        *read = true;
        co_return future.result();
    }
    // Whether the request's end has been read (its task resumed).
    bool read() const { return *read_; }
    void answer(T value)
    {
        promise_.addResult(value);
        promise_.finish();
    }
    void refuse(const char* text = "refused")
    {
        promise_.setException(std::make_exception_ptr(std::runtime_error(text)));
        promise_.finish();
    }

private:
    QPromise<T> promise_;
    // Shared, so that a task still running never writes into a gone request.
    std::shared_ptr<bool> read_ = std::make_shared<bool>(false);
};

} // namespace test
