#include "api/run_detached.h"

void runDetached(QCoro::Task<void> task)
{
    [](QCoro::Task<void> running) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
        }
    }(std::move(task));
}
