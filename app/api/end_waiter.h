#pragma once
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

// Awaits one emission of `signal` on `object`, or the object's destruction,
// whichever comes first, and resumes exactly once. A coroutine waiting on a
// reply or a dialog that is deleted under it thus resumes instead of leaking
// its frame; after resuming it checks whether the object still exists.
template <typename Object, typename Signal>
class EndWaiter {
public:
    EndWaiter(Object* object, Signal signal) : object_(object), signal_(signal) {}

    bool await_ready() const noexcept { return object_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        auto resume = [state]() {
            if (state->done)
                return;
            state->done = true;
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            state->handle.resume();
        };
        state->finished = QObject::connect(object_.data(), signal_, object_.data(), resume);
        state->destroyed = QObject::connect(object_.data(), &QObject::destroyed, resume);
    }

    // True when the signal came, false when the object was destroyed.
    bool await_resume() const noexcept { return !object_.isNull(); }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool done = false;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };
    QPointer<Object> object_;
    Signal signal_;
};
