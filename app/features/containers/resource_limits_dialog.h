#pragma once
#include "features/containers/container_limit_input.h"
#include "models/alert.h"
#include "widgets/form_dialog.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class ApiClient;
class TextField;

// Sets a running container's CPU limit, memory limit, memory reservation and process limit in one
// partial update. All four are always sent; a blank field removes that limit.
class ResourceLimitsDialog : public FormDialog {
    Q_OBJECT

public:
    ResourceLimitsDialog(ApiClient* client, QString containerId, qint64 memoryLimitBytes, qint64 memoryReservationBytes,
        qint64 nanoCpus, qint64 pidsLimit, QString serverId, QWidget* parent = nullptr);
    ~ResourceLimitsDialog() override;

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    QString containerId_;
    QString serverId_;
    std::unique_ptr<ContainerLimitInput> cpu_;
    std::unique_ptr<ContainerLimitInput> memLimit_;
    std::unique_ptr<ContainerLimitInput> memReservation_;
    std::unique_ptr<ContainerLimitInput> pids_;
    ResourceLimits limits_;
};

// True after a save, false after "Cancel", none when dismissed.
QCoro::Task<std::optional<bool>> showResourceLimitsDialog(QWidget* context, ApiClient* client, QString containerId,
    qint64 memoryLimitBytes, qint64 memoryReservationBytes, qint64 nanoCpus, qint64 pidsLimit, QString serverId);
