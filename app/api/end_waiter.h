#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

// Awaits one emission of `signal` on `object`, or the object's destruction,
// whichever comes first, and resumes exactly once. A coroutine waiting on a
// reply or a dialog that is deleted under it thus resumes instead of leaking
// its frame; after resuming it checks whether the object still exists.
template <typename Object, typename Signal> class EndWaiter {
public:
    EndWaiter(Object* object, Signal signal)
        : object_(object)
        , signal_(signal)
    {
    }

    bool await_ready() const noexcept { return object_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        state_ = std::make_shared<State>();
        state_->handle = handle;
        auto resume = [state = state_](bool signalled) {
            if (state->done)
                return;
            state->done = true;
            state->signalled = signalled;
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            state->handle.resume();
        };
        state_->finished = QObject::connect(object_.data(), signal_, object_.data(), [resume] { resume(true); });
        // A widget emits destroyed() from ~QWidget, when its subclass parts are gone but guards to
        // it (and to the parent being deleted with it) are not yet cleared. So the waiting coroutine
        // resumes from the event loop, once the destruction is over and its guards read null.
        state_->destroyed = QObject::connect(object_.data(), &QObject::destroyed, [resume] {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [resume] { resume(false); }, Qt::QueuedConnection);
            else
                resume(false);
        });
    }

    // True when the signal came, false when the object was destroyed (or already gone).
    bool await_resume() const noexcept { return state_ && state_->signalled; }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool done = false;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
        bool signalled = false;
    };
    QPointer<Object> object_;
    std::shared_ptr<State> state_;
    Signal signal_;
};
