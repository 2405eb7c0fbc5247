/*
 * Holds one inspection's single answer: settle stores it once and emits settled, and wait lets
 * coroutines suspend until then.
 */
#include "features/containers/container_inspection.h"

#include "api/end_waiter.h"

void ContainerInspection::settle(std::optional<ContainerDetail> detail, std::optional<QString> error)
{
    // Only the first settle counts; later calls are ignored.
    if (!pending_)
        return;
    pending_ = false;
    detail_ = std::move(detail);
    error_ = std::move(error);
    emit settled();
}

QCoro::Task<std::optional<ContainerDetail>> ContainerInspection::wait(QPointer<ContainerInspection> inspection)
{
    if (inspection && inspection->pending()) {
        EndWaiter waiter(inspection.data(), &ContainerInspection::settled);
        co_await waiter;
    }
    if (!inspection)
        co_return std::nullopt;
    co_return inspection->detail();
}
